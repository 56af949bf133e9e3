#pragma once
// The system bar: hidden and deaf until the application is ready, then fades in; its timeline
// walks forward for inner pages and back for the home page.
#include <cstdint>
#include <memory>

#include "platform/display/MovieClip.h"

namespace systemMenu {

class SystemMenu : public rt::MovieClip {
public:
    SystemMenu();

    void setUp();
    void mode0();
    void mode1();

    // The art's back button; children are found by name, this only mirrors it.
    rt::MovieClip* backButtonDispatcher = nullptr;

    inline static std::shared_ptr<SystemMenu> ME;
    static void resetStatics() { ME = nullptr; }

private:
    void anim(rt::Event& e);
    uint32_t mode = 0;
};

}  // namespace systemMenu
