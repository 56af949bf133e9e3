// The page area: walking back to frame 1 to swap the body and titles, forward to show them,
// back to close; and the page manager that builds the body by the page's type.
#include <gtest/gtest.h>

#include <algorithm>

#include "pageManager/PageAnim.h"
#include "pageManager/PageManager.h"
#include "pageManager/pageTypes/PageMenus.h"
#include "pageManager/pageTypes/TextPage.h"
#include "platform/core/Trace.h"
#include "tests/pageManager/PageArea.h"

namespace {

using page_area_test::link;

class PageAnimTest : public page_area_test::PageAreaTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(start()); }

    // The area's frames after each of n ticks; its visibility and body after each tick go to
    // `shown` and `bodies`.
    std::vector<int> frames(int n) {
        shown.clear();
        bodies.clear();
        return framesOf(*area, n, [this] {
            shown.push_back(area->visible());
            bodies.push_back(manager->currentBody());
        });
    }
    // Opens a page from the closed area and lets it rest on its last frame.
    void openFromClosed(const char* id) {
        area->setUp(link(id));
        player.tick(6);
        ASSERT_EQ(area->currentFrame(), 5);
        ASSERT_EQ(pageManager::PageManager::myPage->id, rt::u(id));
    }
    static long count(const rt::TraceCapture& cap, const char* line) {
        auto t = cap.traces();
        return std::count(t.begin(), t.end(), std::string(line));
    }

    std::vector<bool> shown;
    std::vector<const rt::DisplayObject*> bodies;
};

TEST_F(PageAnimTest, ARequestWhileClosedBuildsTheBodyOnFrameOneInTheNextTickThenOpens) {
    EXPECT_EQ(area->currentFrame(), 1);
    EXPECT_FALSE(area->visible());
    rt::TraceCapture cap;
    area->setUp(link("menuA"));
    // Only recorded: the area acts at its next step.
    EXPECT_EQ(cap.traces(), std::vector<std::string>{"change the page"});
    EXPECT_EQ(manager->currentBody(), nullptr);

    player.tick();
    EXPECT_EQ(area->currentFrame(), 1);
    EXPECT_FALSE(area->visible());
    EXPECT_TRUE(dynamic_cast<pageManager::pageTypes::PageMenus*>(manager->currentBody()));
    EXPECT_EQ(count(cap, "switch the page"), 1);
    EXPECT_TRUE(cap.hasTrace("set up the page : menu"));

    EXPECT_EQ(frames(5), (std::vector<int>{2, 3, 4, 5, 5}));
    EXPECT_EQ(shown, std::vector<bool>(5, true));
    EXPECT_EQ(count(cap, "switch the page"), 1);
}

TEST_F(PageAnimTest, ASwitchWalksBackSwapsOnFrameOneAndWalksForward) {
    ASSERT_NO_FATAL_FAILURE(openFromClosed("menuA"));
    // Kept alive, so that B's body cannot take its address.
    auto keepA = manager->currentBody()->sharedFromThis();
    auto* bodyA = keepA.get();
    rt::TraceCapture cap;
    area->setUp(link("menuB"));
    EXPECT_EQ(frames(9), (std::vector<int>{4, 3, 2, 1, 2, 3, 4, 5, 5}));
    EXPECT_EQ(shown, std::vector<bool>(9, true));  // the swap keeps the area's visibility
    // A's body until the tick that lands on frame 1; B's from that tick on.
    EXPECT_EQ(std::count(bodies.begin(), bodies.end(), bodyA), 3);
    EXPECT_NE(bodies[3], bodyA);
    EXPECT_EQ(pageManager::PageManager::myPage->id, u"menuB");
    EXPECT_EQ(count(cap, "switch the page"), 1);
    EXPECT_TRUE(cap.hasTrace(rt::toUtf8(u"page title is : menu ب 12")));
}

// Requests that end on the page shown: the area turns toward its last frame again and never
// swaps; closing keeps the body, hidden with the area. Each case starts and ends open on A.
TEST_F(PageAnimTest, RequestsThatEndOnTheShownPageMakeNoSwap) {
    struct Step {
        const char* request;  // null: close
        std::vector<int> frames;
        std::vector<bool> shown;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const bool T = true, F = false;
    const Case cases[] = {
        {"the shown page again", {{"menuA", {5, 5, 5}, {T, T, T}}}},
        {"closed, then the same page",
         {{nullptr, {4, 3, 2, 1, 1, 1}, {T, T, T, F, F, F}}, {"menuA", {2, 3, 4, 5, 5}, {T, T, T, T, T}}}},
        {"A, B, then A before frame 1", {{"menuB", {4, 3, 2}, {T, T, T}}, {"menuA", {3, 4, 5, 5}, {T, T, T, T}}}},
    };
    ASSERT_NO_FATAL_FAILURE(openFromClosed("menuA"));
    const rt::DisplayObject* body = manager->currentBody();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt::TraceCapture cap;
        for (const Step& step : c.steps) {
            area->setUp(step.request ? link(step.request) : nullptr);  // a new link object each time
            EXPECT_EQ(frames(static_cast<int>(step.frames.size())), step.frames);
            EXPECT_EQ(shown, step.shown);
            EXPECT_EQ(bodies, std::vector<const rt::DisplayObject*>(step.frames.size(), body));
        }
        EXPECT_EQ(pageManager::PageManager::myPage->id, u"menuA");
        EXPECT_EQ(count(cap, "switch the page"), 0);
        EXPECT_FALSE(cap.hasTrace(rt::toUtf8(u"page title is : menu سلام")));
    }
}

// The page's ADDED event reaches the page manager as the new body goes in: what the zoom
// stands at then is what the body is built under.
struct AddedWatch : rt::Trackable {
    rt::DisplayObject* manager = nullptr;
    std::vector<std::array<double, 4>> atAdd;  // x, y, scaleX, scaleY
    void on(rt::Event& e) {
        if (e.target() && e.target()->asDisplayObject() && e.target()->asDisplayObject()->parent() == manager)
            atAdd.push_back({manager->x(), manager->y(), manager->scaleX(), manager->scaleY()});
    }
};

TEST_F(PageAnimTest, EachSwapResetsTheZoomBeforeTheNewBodyIsBuilt) {
    ASSERT_NO_FATAL_FAILURE(openFromClosed("menuA"));
    // Pinch the body to twice its size about a point near its top-left corner: the page manager
    // stands at stage (100, 270).
    player.touchBegin(1, 110, 280);
    player.touchBegin(2, 160, 280);
    player.tick(2);
    player.touchMove(2, 210, 280);
    player.tick(3);
    player.touchEnd(2, 210, 280);
    player.touchEnd(1, 110, 280);
    player.tick();
    ASSERT_EQ(manager->scaleX(), 2);
    ASSERT_NE(manager->x(), 0);

    AddedWatch watch;
    watch.manager = manager;
    manager->addEventListener(rt::Event::ADDED, &watch, &AddedWatch::on);
    area->setUp(link("menuB"));
    player.tick(4);
    ASSERT_EQ(watch.atAdd.size(), 1u);
    EXPECT_EQ(watch.atAdd[0], (std::array<double, 4>{0, 0, 1, 1}));
    player.tick(4);
    EXPECT_EQ(manager->x(), 0);
    EXPECT_EQ(manager->y(), 0);
    EXPECT_EQ(manager->scaleX(), 1);
}

TEST_F(PageAnimTest, TheBodyFollowsThePageTypeAndIsSetUpOnTheStage) {
    struct Case {
        const char* id;
        const char* kind;
        const char16_t* titleLog;
    };
    const Case cases[] = {
        {"menuA", "menu", u"page title is : menu سلام"},
        {"text1", "textPage", u"page title is : textPage متن"},
        {"other", "none", u"page title is : gallery سلام"},  // a type without a body
        {"nowhere", "none", u"page title is :  "},           // no page has that id: an empty record
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        rt::TraceCapture cap;
        area->setUp(link(c.id));
        player.tick(12);
        ASSERT_EQ(area->currentFrame(), 5);
        EXPECT_TRUE(area->visible());
        auto* body = manager->currentBody();
        std::string kind = !body                                                    ? "none"
                           : dynamic_cast<pageManager::pageTypes::PageMenus*>(body) ? "menu"
                           : dynamic_cast<pageManager::pageTypes::TextPage*>(body)  ? "textPage"
                                                                                    : "other";
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(manager->numChildren(), body ? 1 : 0);
        if (body) {
            EXPECT_EQ(body->stage(), &player.stage());
        }
        // A menu body set up off the stage would have failed in its scroller; its rows exist.
        if (auto* menu = dynamic_cast<pageManager::pageTypes::PageMenus*>(body)) {
            EXPECT_EQ(dynamic_cast<rt::DisplayObjectContainer*>(menu->getChildAt(0))->numChildren(), 2);
        }
        for (const auto& t : cap.traces()) EXPECT_EQ(t.find("Error"), std::string::npos) << t;
        EXPECT_TRUE(cap.hasTrace(rt::toUtf8(c.titleLog)));
    }
}

TEST_F(PageAnimTest, PagesWithoutARecordCountAsTheSamePage) {
    area->setUp(link("nowhere"));
    player.tick(6);
    ASSERT_EQ(area->currentFrame(), 5);
    rt::TraceCapture cap;
    area->setUp(link("elsewhere"));
    EXPECT_EQ(frames(2), (std::vector<int>{5, 5}));
    EXPECT_EQ(count(cap, "switch the page"), 0);
}

TEST_F(PageAnimTest, SettingUpNoPageRemovesTheBodyAndKeepsTheShownPage) {
    ASSERT_NO_FATAL_FAILURE(openFromClosed("menuA"));
    auto before = pageManager::PageManager::myPage;
    rt::TraceCapture cap;
    manager->setUp(nullptr);
    EXPECT_EQ(cap.traces(), std::vector<std::string>{"no page available"});
    EXPECT_EQ(manager->currentBody(), nullptr);
    EXPECT_EQ(manager->numChildren(), 0);
    EXPECT_EQ(pageManager::PageManager::myPage, before);
}

}  // namespace
