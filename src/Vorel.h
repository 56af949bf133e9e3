#pragma once
// The document class: starts everything in order (layout, content, intro, music, background),
// becomes ready at the background's first arrival, and routes every page request.
#include <memory>

#include "platform/display/MovieClip.h"
#include "platform/display/Sprite.h"

namespace app {
class MainAnim;
namespace events {
class AppEvents;
class PageEvent;
}  // namespace events
}  // namespace app
namespace systemMenu {
class SystemMenu;
}
namespace pageManager {
class PageAnim;
}

class Vorel : public rt::Sprite {
public:
    Vorel();

    // The classes the book's art links its symbols to, by name.
    static void registerArtClasses();

    // Every static of the application's classes back to its value at start (between tests,
    // before rt::Runtime::reset). A class that keeps statics gives itself a static
    // resetStatics() that restores them, and is called from here: this is the one list.
    static void resetStatics();

    void onDatasLoaded();
    void iconsLoaded();
    void appStarted();
    void mangeMenus(app::events::AppEvents& e);
    void onPageChange(app::events::PageEvent& e);

    pageManager::PageAnim* page_manager_css = nullptr;
    rt::MovieClip* intro_mc = nullptr;
    systemMenu::SystemMenu* system_menu_css = nullptr;

    static constexpr bool NO_INTRO = false;
    static constexpr bool FULL_SCREEN = false;
    inline static bool appIsReady = false;

private:
    rt::MovieClip* introMC = nullptr;
    app::MainAnim* mainAnim = nullptr;
    systemMenu::SystemMenu* systemMenuMC = nullptr;
    pageManager::PageAnim* pageManagerME = nullptr;
    // Keeps the intro alive after it leaves the display list, so it can still be stopped.
    std::shared_ptr<rt::DisplayObject> introKeep;
};
