#include <gtest/gtest.h>

#include "BookRun.h"
#include "app/MainAnim.h"
#include "app/events/PageEvent.h"
#include "pageManager/PageAnim.h"
#include "pageManager/PageManager.h"
#include "pageManager/pageTypes/PageMenus.h"
#include "pageManager/pageTypes/TextPage.h"
#include "platform/core/Trace.h"
#include "platform/system/RecordingWebViewBackend.h"
#include "platform/system/StageWebView.h"
#include "soundPlayer/SoundPlayer.h"
#include "systemMenu/SystemMenu.h"

using app::events::PageEvent;

namespace {

bool onPage(const char* id) {
    auto shown = pageManager::PageManager::myPage;
    return shown && shown->id == rt::u(id) && pageManager::PageAnim::ME &&
           pageManager::PageAnim::ME->currentFrame() == pageManager::PageAnim::ME->totalFrames();
}

bool atHome() {
    return PageEvent::currentPage() == u"homePage" && !pageManager::PageAnim::ME->visible();
}

// The text pages' shared web view, as the headless run records it.
const rt::RecordingWebViewBackend& webView() {
    auto& view = rt::checked(pageManager::pageTypes::TextPage::webView(), "web view");
    return dynamic_cast<const rt::RecordingWebViewBackend&>(*view->backend());
}

}  // namespace

TEST(Book, StartsPlaysTheIntroAndBecomesReadyWithMusic) {
    rt::TraceCapture cap;
    BookRun book;
    ASSERT_TRUE(book.find(u"intro_mc"));
    ASSERT_TRUE(book.tickUntil([] { return Vorel::appIsReady; })) << "never became ready";
    EXPECT_TRUE(cap.hasTrace("data loaded"));
    EXPECT_EQ(book.find(u"intro_mc"), nullptr);  // the intro left the stage
    EXPECT_FALSE(soundPlayer::SoundPlayer::getStatuse_pause(1));
    auto* bar = systemMenu::SystemMenu::ME.get();
    ASSERT_TRUE(book.tickUntil([&] { return bar->alpha() >= 1; }, 60));
    EXPECT_TRUE(bar->mouseEnabled());
    EXPECT_FALSE(pageManager::PageAnim::ME->visible());
}

TEST(Book, MainMenuThenARowThenBackStepByStep) {
    BookRun book;
    ASSERT_TRUE(book.tickUntil([] { return Vorel::appIsReady; }));
    book.player.tick(30);
    auto* button = book.find(u"MainMenu");
    ASSERT_TRUE(button);
    book.tapOn(button);
    ASSERT_TRUE(book.tickUntil([] { return onPage("MainMenu"); }, 200));
    auto* menu = dynamic_cast<pageManager::pageTypes::PageMenus*>(pageManager::PageManager::ME->currentBody());
    ASSERT_TRUE(menu);
    book.player.tick(60);  // rows ease into place

    // A drag of more than 30 units starting on a row scrolls, and opens nothing.
    auto* list = dynamic_cast<rt::DisplayObjectContainer*>(menu->getChildAt(0));
    ASSERT_TRUE(list);
    ASSERT_GT(list->numChildren(), 1);
    // Each new row goes under the earlier ones: the first row is the top child.
    rt::DisplayObject* firstRow = list->getChildAt(list->numChildren() - 1);
    rt::Rectangle row = firstRow->getBounds(&book.player.stage());
    double x = row.x + row.width / 2, y = row.y + row.height / 2;
    book.player.mouseDown(x, y);
    for (int i = 1; i <= 8; ++i) {
        book.player.mouseMove(x, y - i * 6);
        book.player.tick();
    }
    book.player.mouseUp(x, y - 48);
    book.player.tick(40);
    EXPECT_TRUE(onPage("MainMenu"));

    // A tap on a row opens its page; the text page fills the web view with an RTL document.
    auto firstLink = (*pageManager::PageManager::myPage->links1)[0];
    row = firstRow->getBounds(&book.player.stage());
    book.player.tap(row.x + row.width / 2, row.y + row.height / 2);
    ASSERT_TRUE(book.tickUntil([&] { return onPage(rt::toUtf8(*firstLink->id).c_str()); }, 200));
    auto* body = pageManager::PageManager::ME->currentBody();
    ASSERT_TRUE(dynamic_cast<pageManager::pageTypes::TextPage*>(body));

    // The main menu's link has level 0, so the history is [main menu, text page]. Back returns
    // to the menu; the home button closes the page area.
    ASSERT_EQ(PageEvent::history->size(), 2u);
    EXPECT_TRUE(webView().showing());
    auto* back = book.find(u"backButtonDispatcher");
    ASSERT_TRUE(back);
    book.tapOn(back);
    // The web view goes as the area starts to switch, not when the menu replaces the text page.
    book.player.tick();
    EXPECT_FALSE(webView().showing());
    EXPECT_TRUE(dynamic_cast<pageManager::pageTypes::TextPage*>(pageManager::PageManager::ME->currentBody()));
    ASSERT_TRUE(book.tickUntil([] { return onPage("MainMenu"); }, 200));
    EXPECT_FALSE(webView().showing());
    EXPECT_EQ(PageEvent::history->size(), 1u);
    auto* home = book.find(u"homePage");
    ASSERT_TRUE(home);
    book.tapOn(home);
    ASSERT_TRUE(book.tickUntil([] { return !pageManager::PageAnim::ME->visible(); }, 200));
    EXPECT_EQ(PageEvent::currentPage(), u"homePage");
    EXPECT_EQ(app::MainAnim::ME->currentLabel(), app::MainAnim::ME->currentLabels()[0].name);
}

TEST(Book, SoundButtonPausesAndResumesTheMusic) {
    BookRun book;
    ASSERT_TRUE(book.tickUntil([] { return Vorel::appIsReady; }));
    book.player.tick(30);
    auto* button = dynamic_cast<rt::MovieClip*>(book.find(u"soundButton"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->currentFrame(), 1);
    book.tapOn(button);
    ASSERT_TRUE(book.tickUntil([] { return soundPlayer::SoundPlayer::getStatuse_pause(1); }, 10));
    ASSERT_TRUE(book.tickUntil([&] { return button->currentFrame() == 2; }, 60));
    book.tapOn(button);
    ASSERT_TRUE(book.tickUntil([] { return !soundPlayer::SoundPlayer::getStatuse_pause(1); }, 10));
    ASSERT_TRUE(book.tickUntil([&] { return button->currentFrame() == 1; }, 60));
}

TEST(Book, RequestsDuringTheIntroFollowTheirLevel) {
    BookRun book;
    // Wait for the content, still well inside the intro.
    ASSERT_TRUE(book.tickUntil([] { return contents::Contents::pageList() != nullptr; }, 20));
    ASSERT_FALSE(Vorel::appIsReady);
    auto link = [](const char* id, int level) {
        auto l = std::make_shared<contents::LinkData>();
        l->id = rt::u(id);
        l->name = rt::u(id);
        l->level = level;
        return l;
    };
    // Level -1 appends; the step back drops it.
    book.doc->dispatchEvent(PageEvent(PageEvent::PAGE_CHANGED, link("spring", -1)));
    // Level 0 leaves a single entry, which the step back keeps: it opens once ready.
    book.doc->dispatchEvent(PageEvent(PageEvent::PAGE_CHANGED, link("winter", 0)));
    ASSERT_TRUE(book.tickUntil([] { return Vorel::appIsReady; }));
    ASSERT_TRUE(book.tickUntil([] { return onPage("winter"); }, 200));
}

TEST(Book, HomeFromATextPageHidesTheWebViewAndTheMainButtonStillOpensTheMenu) {
    BookRun book;
    ASSERT_TRUE(book.tickUntil([] { return Vorel::appIsReady; }));
    book.player.tick(30);
    book.tapOn(book.find(u"aboutBook"));
    ASSERT_TRUE(book.tickUntil([] { return onPage("aboutBook"); }, 200));
    ASSERT_TRUE(webView().showing());

    auto* home = book.find(u"homePage");
    ASSERT_TRUE(home);
    book.tapOn(home);
    book.player.tick();  // the area starts closing
    EXPECT_FALSE(webView().showing());
    ASSERT_TRUE(book.tickUntil(atHome, 200));
    EXPECT_FALSE(webView().showing());
    book.player.tick(30);
    EXPECT_FALSE(webView().showing());  // the closed area's body stays, and the view stays hidden

    book.tapOn(book.find(u"MainMenu"));
    ASSERT_TRUE(book.tickUntil([] { return onPage("MainMenu"); }, 200));
    EXPECT_FALSE(webView().showing());
}

TEST(Book, ATextPageClosedAndOpenedAgainShowsTheSameDocumentInTheSamePlace) {
    BookRun book;
    ASSERT_TRUE(book.tickUntil([] { return Vorel::appIsReady; }));
    book.player.tick(30);
    // The system bar's button: the home screen's may be under the closing page area.
    auto* about = book.find(u"aboutBook", systemMenu::SystemMenu::ME.get());
    ASSERT_TRUE(about);
    book.tapOn(about);
    ASSERT_TRUE(book.tickUntil([] { return onPage("aboutBook"); }, 200));
    auto* body = pageManager::PageManager::ME->currentBody();
    const size_t loads = webView().loadCount();
    const rt::Rectangle place = *webView().viewPort();

    // Home, then the same page again while the area is still closing: it turns back without a swap.
    book.tapOn(book.find(u"homePage"));
    book.player.tick(3);
    ASSERT_FALSE(webView().showing());
    ASSERT_TRUE(pageManager::PageAnim::ME->visible());
    book.tapOn(about);
    ASSERT_TRUE(book.tickUntil([] { return onPage("aboutBook"); }, 200));
    EXPECT_TRUE(webView().showing());

    // And once it has closed completely.
    book.tapOn(book.find(u"homePage"));
    ASSERT_TRUE(book.tickUntil(atHome, 200));
    book.tapOn(about);
    ASSERT_TRUE(book.tickUntil([] { return webView().showing(); }, 200));
    EXPECT_FALSE(onPage("aboutBook"));  // shown as the area opens, not only once it is open
    ASSERT_TRUE(book.tickUntil([] { return onPage("aboutBook"); }, 200));
    EXPECT_EQ(pageManager::PageManager::ME->currentBody(), body);
    EXPECT_EQ(webView().loadCount(), loads);
    EXPECT_EQ(*webView().viewPort(), place);
}
