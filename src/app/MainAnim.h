#pragma once
// The background clip: rests on its home frame (home screen) or its inner frame (behind every
// other page), walks one frame per tick toward the frame it was sent to, and announces its
// arrival one step early so the page can open as it lands.
#include <cstdint>
#include <memory>

#include "platform/display/MovieClip.h"

namespace app {

class MainAnim : public rt::MovieClip {
public:
    MainAnim();

    void goHome();
    void goInternalPage();

    // The art's page button of that name; children are found by name, this only mirrors it.
    rt::MovieClip* MainMenu = nullptr;

    inline static std::shared_ptr<MainAnim> ME;
    static void resetStatics() { ME = nullptr; }

private:
    void anim(rt::Event& e);
    void sendReady();

    uint32_t currentPage = 1;
    uint32_t frame_home = 0;
    uint32_t frame_internal = 0;
};

}  // namespace app
