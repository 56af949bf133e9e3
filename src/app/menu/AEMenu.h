#pragma once
// The icon menus of a page: every icon of the page's links is loaded, and once the last has
// arrived two bars are built for the device (larger icons on phones), then shown and hidden
// by mode. Exists once; an instance comes from the art, and a caller starts it with setUp.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/menu/IconClass.h"
#include "app/menu/MainMenuForTablets.h"
#include "contents/PageData.h"
#include "platform/display/MovieClip.h"

namespace app::menu {

class AEMenu : public rt::MovieClip {
public:
    AEMenu();

    // Starts loading the icons of pageData's first links; onIconsReady runs once all have
    // arrived, right before the bars are built. An instance must exist by then.
    static void setUp(std::shared_ptr<contents::PageData> pageData, std::function<void()> onIconsReady);
    // The loaded-function of every icon: acts only for the last one.
    static void iconLoaded();
    // Modes, once the bars exist (not from inside onIconsReady): 0 hides every bar, 1 shows
    // the main bars, 2 the pages bars (and hides nothing).
    static void mode_init();
    static void mode_home();
    static void mode_externalPages();
    // Forgets the instance, the page, the icons and the mode.
    static void resetStatics();

private:
    friend class AEMenuTestPeer;

    void generateMenus();
    void manageModeds();

    std::shared_ptr<MainMenuForTablets> menu_main_tablet;
    std::shared_ptr<MainMenuForTablets> menu_main_small;
    std::shared_ptr<MainMenuForTablets> menu_pages_tablet;
    std::shared_ptr<MainMenuForTablets> menu_pages_small;

    inline static std::shared_ptr<AEMenu> ME;
    inline static std::shared_ptr<contents::PageData> myPageData;
    inline static uint32_t mode = 0;
    inline static std::shared_ptr<std::vector<std::shared_ptr<IconClass>>> Icons;
    inline static std::function<void()> onIconsLoaded;
};

}  // namespace app::menu
