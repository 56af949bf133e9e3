// The reader's view of the bundled book, kept as golden images: the home screen and the main
// menu page. VOREL_UPDATE_GOLDEN=1 rewrites them (look at them before committing).
#include <gtest/gtest.h>

#include "BookRun.h"
#include "pageManager/PageAnim.h"
#include "pageManager/PageManager.h"
#include "platform/render/Renderer.h"
#include "tests/render/GoldenImage.h"

namespace {

void compareWithGolden(const rt::Stage& stage, const char* name) {
    golden::expectMatches(rt::render::renderStage(stage, 0.5), std::string("tests/e2e/golden/") + name);
}

// Opens the main menu page and waits until its rows have eased into place.
void openMainMenu(BookRun& book) {
    ASSERT_TRUE(book.tickUntil([] { return Vorel::appIsReady; }));
    book.player.tick(30);
    book.tapOn(book.find(u"MainMenu"));
    ASSERT_TRUE(book.tickUntil(
        [] {
            auto& area = pageManager::PageAnim::ME;
            return pageManager::PageManager::myPage && area->currentFrame() == area->totalFrames();
        },
        200));
    book.player.tick(60);
}

}  // namespace

TEST(BookGolden, HomeScreen) {
    BookRun book;
    ASSERT_TRUE(book.tickUntil([] { return Vorel::appIsReady; }));
    book.player.tick(48);
    compareWithGolden(book.player.stage(), "home.png");
}

TEST(BookGolden, MainMenuPage) {
    BookRun book;
    ASSERT_NO_FATAL_FAILURE(openMainMenu(book));
    compareWithGolden(book.player.stage(), "menu.png");
}

// The comparison itself: the menu page with its title or a row's text missing or a few units
// lower does not pass; drawn a fraction of a pixel aside, as another machine's antialiasing
// might, it does.
TEST(BookGolden, AMissingOrMovedLineOfTextFailsAndAFractionOfAPixelDoesNot) {
    BookRun book;
    ASSERT_NO_FATAL_FAILURE(openMainMenu(book));
    std::string error;
    auto expected = golden::load("tests/e2e/golden/menu.png", &error);
    ASSERT_TRUE(expected) << error;
    const rt::Stage& stage = book.player.stage();
    auto compared = [&] { return golden::compare(rt::render::renderStage(stage, 0.5), *expected); };
    ASSERT_TRUE(compared().matches()) << compared().describe();

    auto* title = book.find(u"title_txt");   // the clip holding the title's text
    auto* rowText = book.find(u"menu_txt");  // the first row's
    ASSERT_TRUE(title && rowText);
    for (rt::DisplayObject* line : {title, rowText}) {
        SCOPED_TRACE(rt::toUtf8(line->name()));
        line->setVisible(false);
        EXPECT_FALSE(compared().matches());
        line->setVisible(true);
        line->setY(line->y() + 4);
        EXPECT_FALSE(compared().matches());
        line->setY(line->y() - 4);
    }
    for (double aside : {0.25, 0.5}) {
        auto img = rt::render::renderObject(stage, 512, 384, rt::Matrix(0.5, 0, 0, 0.5, aside, aside));
        auto c = golden::compare(img, *expected);
        EXPECT_TRUE(c.matches()) << aside << ": " << c.describe();
    }
}
