// The document class: ready at the background's first arrival, then every page request routed
// by its page (home or inner); requests made before that follow their level.
#include <gtest/gtest.h>

#include "Vorel.h"
#include "app/MainAnim.h"
#include "app/events/PageEvent.h"
#include "myAsCSS/MyAsCSS.h"
#include "platform/core/Trace.h"
#include "platform/system/DeviceProfile.h"
#include "systemMenu/SystemMenu.h"
#include "tests/pageManager/PageArea.h"

namespace {

using app::events::PageEvent;
using page_area_test::link;
using pageManager::PageAnim;

// The fixture book: intro of 3 frames, background home on frame 3 and inner on frame 8, system
// bar of 5 frames, page area open on frame 5.
class VorelTest : public page_area_test::PageAreaTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(start("Book")); }
    void TearDown() override {
        page_area_test::PageAreaTest::TearDown();
        app::MainAnim::ME.reset();
        systemMenu::SystemMenu::ME.reset();
    }
    // Ticks until the condition holds, at most n ticks.
    bool tickUntil(const std::function<bool()>& done, int n = 100) {
        for (int i = 0; i < n && !done(); ++i) player.tick();
        return done();
    }
    void request(const char* id, int level = -1) {
        PageEvent e(PageEvent::PAGE_CHANGED, link(id, level));
        area->dispatchEvent(e);  // bubbles up to the document
    }
    static app::MainAnim& background() { return *app::MainAnim::ME; }
    static systemMenu::SystemMenu& bar() { return *systemMenu::SystemMenu::ME; }
    static rt::String requested() { return PageAnim::currentPage ? PageAnim::currentPage->id : u"(none)"; }
};

TEST_F(VorelTest, ReadyAtTheBackgroundsArrivalThenRequestsAreRoutedByTheirPage) {
    ASSERT_TRUE(tickUntil([] { return Vorel::appIsReady; }));
    EXPECT_EQ(background().currentFrame(), 3);
    EXPECT_TRUE(bar().mouseEnabled());  // the bar was set up at the first ready event
    EXPECT_FALSE(area->visible());

    // Two inner pages while the background walks to its inner frame: only the one current at
    // its arrival opens, in the tick of its last step (7 -> 8).
    rt::TraceCapture cap;
    request("menuA");
    request("menuB");
    EXPECT_EQ(cap.traces(), (std::vector<std::string>{"it is internal page", "it is internal page"}));
    EXPECT_EQ(requested(), u"(none)");
    std::vector<int> backgroundFrames;
    for (int i = 0; i < 20 && !PageAnim::currentPage; ++i) {
        player.tick();
        backgroundFrames.push_back(background().currentFrame());
    }
    EXPECT_EQ(backgroundFrames, (std::vector<int>{4, 5, 6, 7, 8}));
    EXPECT_EQ(requested(), u"menuB");
    ASSERT_TRUE(tickUntil([&] { return area->currentFrame() == 5; }));
    EXPECT_EQ(pageManager::PageManager::myPage->id, u"menuB");
    EXPECT_EQ(bar().currentFrame(), 5);  // stepped forward
    EXPECT_FALSE(cap.hasTrace(rt::toUtf8(u"page title is : menu سلام")));

    // From one inner page to another the background already stands there: the page is asked
    // for at once, inside the routing.
    request("text1");
    EXPECT_EQ(requested(), u"text1");

    // Home: the area closes, the background goes home, the bar steps back; the ready event that
    // follows opens nothing.
    cap.clear();
    request("homePage", 0);
    EXPECT_TRUE(cap.hasTrace("it is home"));
    EXPECT_EQ(requested(), u"(none)");
    player.tick(20);
    EXPECT_EQ(background().currentFrame(), 3);
    EXPECT_EQ(bar().currentFrame(), 1);
    EXPECT_FALSE(area->visible());
    EXPECT_EQ(area->currentFrame(), 1);
    EXPECT_EQ(requested(), u"(none)");
}

// A request made during the intro has already moved the history; the document steps it back
// once. From the initial history [home], a level of -1 or of 1 and more left [home, X], which
// the step back returns to home; a level of 0 left [X], a single entry that stays and opens as
// soon as the application is ready.
struct IntroCase {
    int level;
    bool opens;
};

class VorelIntroRequest : public VorelTest, public ::testing::WithParamInterface<IntroCase> {};

TEST_P(VorelIntroRequest, FollowsItsLevel) {
    ASSERT_TRUE(tickUntil([] { return contents::Contents::pageList() != nullptr; }));
    ASSERT_FALSE(Vorel::appIsReady);
    request("menuA", GetParam().level);
    ASSERT_TRUE(tickUntil([] { return Vorel::appIsReady; }));
    player.tick(10);
    if (GetParam().opens) {
        EXPECT_EQ(PageEvent::currentPage(), u"menuA");
        EXPECT_EQ(requested(), u"menuA");
        EXPECT_EQ(area->currentFrame(), 5);
        EXPECT_TRUE(area->visible());
    } else {
        EXPECT_EQ(PageEvent::currentPage(), u"homePage");
        EXPECT_EQ(PageEvent::history->size(), 1u);
        EXPECT_EQ(requested(), u"(none)");
        EXPECT_FALSE(area->visible());
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, VorelIntroRequest,
                         ::testing::Values(IntroCase{-1, false}, IntroCase{0, true}, IntroCase{1, false},
                                           IntroCase{3, false}),
                         [](const ::testing::TestParamInfo<IntroCase>& param) {
                             int l = param.param.level;
                             return l < 0 ? "LevelMinus" + std::to_string(-l) : "Level" + std::to_string(l);
                         });

// The application caps its layout area at 1400 by 768: on a 2436x1125 screen the area widened to
// the screen's shape would be 1663 wide.
class VorelOnAWideScreen : public VorelTest {
protected:
    void SetUp() override {
        rt::DeviceProfile wide = rt::DeviceProfile::phone();
        wide.screenWidth = 2436;
        wide.screenHeight = 1125;
        ASSERT_NO_FATAL_FAILURE(start("Book", wide));
    }
};

TEST_F(VorelOnAWideScreen, TheLayoutAreaKeepsTheApplicationsWidthCap) {
    EXPECT_EQ(myAsCSS::MyAsCSS::stageWidth, 1400);
    EXPECT_EQ(myAsCSS::MyAsCSS::stageHeight, 768);
}

}  // namespace
