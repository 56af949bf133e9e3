/*
 * Loads a page's icons through Syncer counter 0 and, once the last one arrives, builds the icon
 * bars for the device; the mode calls then show or hide them. setUp, iconLoaded and the modes are
 * static and reach the bars through the instance held in ME, so that instance must exist before
 * the last icon arrives.
 */
#include "app/menu/AEMenu.h"

#include "DevicePrefrence.h"
#include "com/tesmarok/Syncer.h"
#include "platform/core/Errors.h"
#include "platform/core/Trace.h"

namespace app::menu {

using com::tesmarok::Syncer;

AEMenu::AEMenu() : rt::MovieClip(u"AEMenu") {
    ME = sharedAs<AEMenu>();
}

void AEMenu::setUp(std::shared_ptr<contents::PageData> pageData, std::function<void()> onIconsReady) {
    myPageData = std::move(pageData);
    onIconsLoaded = std::move(onIconsReady);
    Icons = std::make_shared<std::vector<std::shared_ptr<IconClass>>>();
    // The page data and its links1 list are both checked, so a null for either fails here before
    // any icon is counted.
    const auto& links = *rt::checked(rt::checked(myPageData, "pageData")->links1, "links1");
    // Every icon is counted before any can arrive, so the count ends with the last.
    for (const auto& link : links) {
        Syncer::wait(0);
        Icons->push_back(rt::make<IconClass>(link, &AEMenu::iconLoaded));
    }
}

void AEMenu::iconLoaded() {
    // With no links, no icon ever calls here, so onIconsReady never runs and no bars are built.
    if (Syncer::isFinished(0)) {
        rt::checked(onIconsLoaded, "onIconsLoaded")();
        rt::checked(ME, "AEMenu.ME")->generateMenus();
    }
}

void AEMenu::generateMenus() {
    // All four bars are made whatever the device, so manageModeds can address each of them; only
    // the pair for this device is added to the display list.
    menu_main_tablet = rt::make<MainMenuForTablets>();
    menu_pages_tablet = rt::make<MainMenuForTablets>();
    menu_main_small = rt::make<MainMenuForTablets>();
    menu_pages_small = rt::make<MainMenuForTablets>();
    const auto& icons = *rt::checked(Icons, "Icons");
    if (DevicePrefrence::isTablet()) {
        addChild(menu_main_tablet);
        menu_main_tablet->setUp(icons, 1);
        addChild(menu_pages_tablet);
        // The pages bar sits 20 units below the main bar; both are laid out from the same icons,
        // and phones use scale 1.2.
        menu_pages_tablet->setY(menu_pages_tablet->y() + 20);
        menu_pages_tablet->setUp(icons, 1);
    } else {
        addChild(menu_main_small);
        menu_main_small->setUp(icons, 1.2);
        addChild(menu_pages_small);
        menu_pages_small->setY(menu_pages_small->y() + 20);
        menu_pages_small->setUp(icons, 1.2);
    }
}

void AEMenu::mode_init() {
    mode = 0;
    rt::trace(u"hide all menus");
    rt::checked(ME, "AEMenu.ME")->manageModeds();
}

void AEMenu::mode_home() {
    mode = 1;
    rt::trace(u"show the home page menu");
    rt::checked(ME, "AEMenu.ME")->manageModeds();
}

void AEMenu::mode_externalPages() {
    mode = 2;
    rt::trace(u"show the pages menu");
    rt::checked(ME, "AEMenu.ME")->manageModeds();
}

void AEMenu::manageModeds() {
    // The bars of the other device kind are never on the display list but follow the modes.
    switch (mode) {
        case 0:
            rt::checked(menu_main_small, "menu_main_small")->hide();
            rt::checked(menu_main_tablet, "menu_main_tablet")->hide();
            rt::checked(menu_pages_small, "menu_pages_small")->hide();
            rt::checked(menu_pages_tablet, "menu_pages_tablet")->hide();
            break;
        case 1:
            rt::checked(menu_main_small, "menu_main_small")->show();
            rt::checked(menu_main_tablet, "menu_main_tablet")->show();
            break;
        case 2:
            rt::checked(menu_pages_small, "menu_pages_small")->show();
            rt::checked(menu_pages_tablet, "menu_pages_tablet")->show();
            break;
        default:
            break;
    }
}

void AEMenu::resetStatics() {
    ME = nullptr;
    myPageData = nullptr;
    mode = 0;
    Icons = nullptr;
    onIconsLoaded = nullptr;
}

}  // namespace app::menu
