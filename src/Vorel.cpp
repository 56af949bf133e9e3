/*
 * Root sprite of the application, which runs start-up in a fixed chain. The constructor prepares
 * text and layout, finds the intro and page parts, starts content loading and holds the intro on
 * its first frame. Loaded data leads to onDatasLoaded, which sets up sound and plays or skips the
 * intro. The intro's last frame calls appStarted, which waits for the background's ready event.
 * mangeMenus then sets up the system bar once and sets appIsReady. Page changes before that flag
 * are undone; after it, they switch the background and bar between home and internal modes.
 */
#include "Vorel.h"

#include <limits>

#include "AnimData.h"
#include "DevicePrefrence.h"
#include "Obj.h"
#include "TextPutter.h"
#include "UnicodeStatic.h"
#include "app/MainAnim.h"
#include "app/events/AppEvents.h"
#include "app/events/PageEvent.h"
#include "app/menu/AEMenu.h"
#include "app/menu/IconClass.h"
#include "app/menu/MainMenuForTablets.h"
#include "back_button.h"
#include "com/tesmarok/Syncer.h"
#include "contents/Contents.h"
#include "contents/displayElements/ExitButton.h"
#include "contents/displayElements/NameDispatcher.h"
#include "contents/displayElements/SoundButton.h"
#include "home_button.h"
#include "info_button.h"
#include "mainMenu_button.h"
#include "multiMediaManager/MultiMediaManager.h"
#include "myAsCSS/MyAsCSS.h"
#include "myMultiTouch/zoomer.h"
#include "pageManager/PageAnim.h"
#include "pageManager/PageManager.h"
#include "pageManager/pageTypes/MenuElement.h"
#include "pageManager/pageTypes/PageMenus.h"
#include "pageManager/pageTypes/TextPage.h"
#include "platform/core/Trace.h"
#include "platform/display/ArtBuilder.h"
#include "soundPlayer/SoundPlayer.h"
#include "systemMenu/SystemMenu.h"
#include "vorel/pageTitle/ImageTitle.h"
#include "vorel/pageTitle/PageTitles.h"
#include "vorel/pageTitle/TextTitle.h"

using app::events::AppEvents;
using app::events::PageEvent;
using contents::Contents;
using soundPlayer::SoundPlayer;

Vorel::Vorel() : rt::Sprite(u"Vorel") {
    // Fonts and memory get ready while the intro plays, not in the first page's frame.
    TextPutter::prepare();
    // Lays out against a 1400 by 768 design size.
    myAsCSS::MyAsCSS::beginCSSWorks(stage(), 1400, 768, -1, -1);
    myAsCSS::MyAsCSS::managePlace(u"main_title_css", true, false);
    myAsCSS::MyAsCSS::managePlace(u"page_manager_css", true, false);
    if (FULL_SCREEN) multiMediaManager::MultiMediaManager::setUpFullSvreenApp(stage());
    introMC = Obj::get<rt::MovieClip>(u"intro_mc", this);
    // Both names refer to the same clip.
    intro_mc = introMC;
    page_manager_css = Obj::get<pageManager::PageAnim>(u"page_manager_css", this);
    system_menu_css = Obj::get<systemMenu::SystemMenu>(u"system_menu_css", this);
    // These are the classes' static instances, not children found by name; each later use goes
    // through rt::checked.
    mainAnim = app::MainAnim::ME.get();
    systemMenuMC = systemMenu::SystemMenu::ME.get();
    pageManagerME = pageManager::PageAnim::ME.get();
    Contents::setUp([this] { onDatasLoaded(); });
    // Held still until data has loaded, when iconsLoaded plays or skips it.
    rt::checked(introMC, "intro_mc")->stop();
    // The script sits at index totalFrames() - 1, the last frame when frames are counted from 0.
    introMC->addFrameScript(introMC->totalFrames() - 1, [this] { appStarted(); });
    addEventListener(PageEvent::PAGE_CHANGED, this, &Vorel::onPageChange);
}

void Vorel::onDatasLoaded() {
    rt::trace("data loaded");
    iconsLoaded();
    SoundPlayer::setUp(stage(), true, false);
    // The home page's music is registered with an unbounded repeat count.
    SoundPlayer::addSound(Contents::getPage(Contents::homeID)->musicURL, Contents::id_music, true, 1,
                          std::numeric_limits<double>::infinity(), true);
}

void Vorel::iconsLoaded() {
    auto* intro = rt::checked(introMC, "intro_mc");
    if (NO_INTRO)
        intro->gotoAndStop(intro->totalFrames());
    else
        intro->play();
}

void Vorel::appStarted() {
    SoundPlayer::play(Contents::id_music, false, false, 0);
    auto* intro = rt::checked(introMC, "intro_mc");
    // Keeps the clip alive after Obj::remove, since this code runs from its frame script and still
    // calls stop on it.
    introKeep = intro->sharedFromThis();
    Obj::remove(intro);
    intro->stop();
    // The listener is added before goHome so that the ready event goHome leads to is not missed.
    rt::checked(mainAnim, "background")->addEventListener(AppEvents::MAIN_ANIM_READY, this, &Vorel::mangeMenus);
    mainAnim->goHome();
}

void Vorel::mangeMenus(AppEvents&) {
    // Only the first ready event sets up the system bar; later ones only reopen the page area.
    if (!appIsReady) rt::checked(systemMenuMC, "system bar")->setUp();
    appIsReady = true;
    // A page asked for before the background was ready is opened now with the current link.
    if (PageEvent::currentPage() != u"homePage") rt::checked(pageManagerME, "page area")->setUp(PageEvent::currentLink);
}

void Vorel::onPageChange(PageEvent& e) {
    if (!appIsReady) {
        // Before start-up finishes, a page change is reverted rather than shown.
        PageEvent::lastPage();
        return;
    }
    auto link = rt::checked(e.linkData, "link");
    // A link with no id, or any other id, counts as an internal page.
    if (link->id && *link->id == u"homePage") {
        rt::trace("it is home");
        rt::checked(mainAnim, "background")->goHome();
        rt::checked(systemMenuMC, "system bar")->mode0();
        // A null link empties the page area.
        rt::checked(pageManagerME, "page area")->setUp(nullptr);
    } else {
        rt::trace("it is internal page");
        rt::checked(mainAnim, "background")->goInternalPage();
        rt::checked(systemMenuMC, "system bar")->mode1();
    }
}

void Vorel::registerArtClasses() {
    using rt::ArtBuilder;
    // Each name maps to a factory that makes a fresh instance of that class.
    ArtBuilder::registerClass(u"Vorel", [] { return rt::make<Vorel>(); });
    ArtBuilder::registerClass(u"MainAnim", [] { return rt::make<app::MainAnim>(); });
    ArtBuilder::registerClass(u"SystemMenu", [] { return rt::make<systemMenu::SystemMenu>(); });
    ArtBuilder::registerClass(u"PageAnim", [] { return rt::make<pageManager::PageAnim>(); });
    ArtBuilder::registerClass(u"PageManager", [] { return rt::make<pageManager::PageManager>(); });
    ArtBuilder::registerClass(u"PageMenus", [] { return rt::make<pageManager::pageTypes::PageMenus>(); });
    ArtBuilder::registerClass(u"MenuElement", [] { return rt::make<pageManager::pageTypes::MenuElement>(); });
    ArtBuilder::registerClass(u"TextPage", [] { return rt::make<pageManager::pageTypes::TextPage>(); });
    ArtBuilder::registerClass(u"PageTitles", [] { return rt::make<vorel::pageTitle::PageTitles>(); });
    ArtBuilder::registerClass(u"TextTitle", [] { return rt::make<vorel::pageTitle::TextTitle>(); });
    ArtBuilder::registerClass(u"ImageTitle", [] { return rt::make<vorel::pageTitle::ImageTitle>(); });
    ArtBuilder::registerClass(u"NameDispatcher", [] { return rt::make<contents::displayElements::NameDispatcher>(); });
    ArtBuilder::registerClass(u"back_button", [] { return rt::make<back_button>(); });
    ArtBuilder::registerClass(u"home_button", [] { return rt::make<home_button>(); });
    ArtBuilder::registerClass(u"info_button", [] { return rt::make<info_button>(); });
    ArtBuilder::registerClass(u"mainMenu_button", [] { return rt::make<mainMenu_button>(); });
    ArtBuilder::registerClass(u"SoundButton", [] { return rt::make<contents::displayElements::SoundButton>(); });
    ArtBuilder::registerClass(u"ExitButton", [] { return rt::make<contents::displayElements::ExitButton>(); });
    ArtBuilder::registerClass(u"AEMenu", [] { return rt::make<app::menu::AEMenu>(); });
    ArtBuilder::registerClass(u"IconClass", [] { return rt::make<app::menu::IconClass>(); });
    ArtBuilder::registerClass(u"MainMenuForTablets", [] { return rt::make<app::menu::MainMenuForTablets>(); });
}

void Vorel::resetStatics() {
    // Page changes in the next run are refused until its background is ready again.
    appIsReady = false;
    // The page machinery first: its instances hold display objects that the library's
    // lists below may also hold.
    app::menu::AEMenu::resetStatics();
    app::MainAnim::resetStatics();
    systemMenu::SystemMenu::resetStatics();
    pageManager::PageAnim::resetStatics();
    pageManager::PageManager::resetStatics();
    pageManager::pageTypes::TextPage::resetStatics();
    PageEvent::resetStatics();
    Contents::resetStatics();
    // The shaper and its open cache store go with the app's state, so the next use sets them up
    // anew.
    UnicodeStatic::resetStatics();
    // The authors' library.
    SoundPlayer::resetStatics();
    AnimData::resetStatics();
    Obj::resetStatics();
    myAsCSS::MyAsCSS::resetStatics();
    myMultiTouch::zoomer::resetStatics();
    multiMediaManager::MultiMediaManager::resetStatics();
    DevicePrefrence::resetStatics();
    TextPutter::resetStatics();
    com::tesmarok::Syncer::resetStatics();
}
