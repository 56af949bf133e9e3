// The menu page: one row per link, the name shaped and wrapped, rows stacked by their height
// plus 4 and centred, a touch-scrolled list whose rows open their pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "MenuCreate.h"
#include "ScrollerZQ.h"
#include "app/events/PageEvent.h"
#include "pageManager/pageTypes/MenuElement.h"
#include "pageManager/pageTypes/PageMenus.h"
#include "platform/core/Trace.h"
#include "platform/display/Sprite.h"
#include "platform/text/FixedAdvanceFontProvider.h"
#include "platform/text/FontProvider.h"
#include "platform/text/TextField.h"
#include "tests/pageManager/PageArea.h"

namespace {

using pageManager::pageTypes::MenuElement;
using pageManager::pageTypes::PageMenus;

struct Requests : rt::Trackable {
    std::vector<std::shared_ptr<contents::LinkData>> links;
    void on(app::events::PageEvent& e) { links.push_back(e.linkData); }
};

// The menu area is 400 by 300 at stage (100, 50); names are measured with fixed advances of
// 10 units at the rows' size 20, so a row's field (204 wide) holds 20 characters a line and
// each line is 20 high.
class PageMenusTest : public page_area_test::PageAreaTest {
protected:
    void SetUp() override {
        rt::FixedAdvanceFontProvider::install(0.5);
        ASSERT_NO_FATAL_FAILURE(start());
        holder = rt::make<rt::Sprite>();
        holder->setX(100);
        holder->setY(50);
        player.stage().addChild(holder);
        holder->addEventListener(app::events::PageEvent::PAGE_CHANGED, &requests, &Requests::on);
    }
    void TearDown() override {
        page_area_test::PageAreaTest::TearDown();
        rt::FontProvider::setCurrent(nullptr);
    }
    // A menu page of these link names (link i goes to page "p<i>"), shown as the page area
    // shows a body: added, then set up.
    PageMenus* show(const std::vector<rt::String>& names) {
        page = std::make_shared<contents::PageData>();
        page->id = u"menu";
        page->type = u"menu";
        page->links1 = std::make_shared<contents::LinkList>();
        for (size_t i = 0; i < names.size(); ++i) {
            auto l = page_area_test::link(("p" + std::to_string(i)).c_str());
            l->name = names[i];
            page->links1->push_back(l);
        }
        body = rt::make<PageMenus>();
        holder->addChild(body);
        body->setUp(page);
        return body.get();
    }
    // Row i: each new row goes under the earlier ones.
    rt::DisplayObject* row(int i) const {
        auto* list = body->list();
        return list->getChildAt(list->numChildren() - 1 - i);
    }
    rt::Point centreOf(int i) {
        rt::Rectangle b = row(i)->getBounds(&player.stage());
        return {b.x + b.width / 2, b.y + b.height / 2};
    }

    std::shared_ptr<rt::Sprite> holder;
    std::shared_ptr<contents::PageData> page;
    std::shared_ptr<PageMenus> body;
    Requests requests;
};

// Three words of 15 letters, 150 units each: a line holds one of them, so the name takes three
// lines however the breaker fills them.
const rt::String kThreeLines = u"ببببببببببببببب پپپپپپپپپپپپپپپ تتتتتتتتتتتتتتت";

// Worked by hand: a row's field is its text's height (20 a line) + 20; its background is the
// field + 2 x the field's y (5). So one line gives a row 50 high, three lines 90.
TEST_F(PageMenusTest, ALongNameWrapsAndTheRowsStackAtTheirHeightPlusFourCentred) {
    show({u"یک", kThreeLines, u"دو"});
    auto* list = body->list();
    ASSERT_EQ(list->numChildren(), 3);
    EXPECT_EQ(list->x(), 200);  // the centre of the 400-wide area
    const double heights[] = {50, 90, 50};
    const double targets[] = {0, 54, 148};
    for (int i = 0; i < 3; ++i) {
        auto* r = dynamic_cast<MenuElement*>(row(i));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->x(), 0) << i;
        EXPECT_NEAR(r->back_mc->height(), heights[i], 1e-9) << i;
        EXPECT_NEAR(r->height(), heights[i], 1e-9) << i;
    }
    // The name is shaped: یک as its joined forms in visual order.
    auto* first = dynamic_cast<MenuElement*>(row(0));
    auto* field = dynamic_cast<rt::TextField*>(first->menu_txt->getChildByName(u"menu_txt"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), u"\uFB8F\uFBFE");
    // Each row starts at 80 % of its place and closes a tenth of the distance a frame.
    EXPECT_DOUBLE_EQ(row(1)->y(), 43.2);
    EXPECT_DOUBLE_EQ(row(2)->y(), 118.4);
    player.tick();
    EXPECT_DOUBLE_EQ(row(1)->y(), 44.28);
    EXPECT_DOUBLE_EQ(row(2)->y(), 121.36);
    player.tick(300);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(row(i)->y(), targets[i], 1e-6) << i;
}

TEST_F(PageMenusTest, ATapOnARowRequestsItsLinksPageAndADragOpensNothing) {
    show({u"یک", u"دو", u"سه"});
    player.tick(300);
    // A drag of 60 units starting on the second row scrolls nothing here (the list fits) and
    // opens no page.
    rt::Point p = centreOf(1);
    player.mouseDown(p.x, p.y);
    for (int i = 1; i <= 6; ++i) player.mouseMove(p.x, p.y - 10 * i);
    player.mouseUp(p.x, p.y - 60);
    EXPECT_TRUE(requests.links.empty());
    player.tick(60);
    p = centreOf(2);
    player.tap(p.x, p.y);
    ASSERT_EQ(requests.links.size(), 1u);
    EXPECT_EQ(requests.links[0], (*page->links1)[2]);
}

TEST_F(PageMenusTest, TheListScrollsToItsLastRowWhichOpensItsPage) {
    // Twelve rows of 50 with gaps of 4 end 644 below the list's origin, and the list's own
    // invisible disc (radius 10) reaches 10 above it: 654 high in a 300-high area, so the list
    // can go up by 354.
    std::vector<rt::String> names(12, u"باغ");
    show(names);
    player.tick(300);
    ASSERT_EQ(body->list()->y(), 0);
    // The last row lies below the area, hidden: a tap there reaches nothing.
    rt::Point last = centreOf(11);
    ASSERT_NEAR(last.y, 50 + 11 * 54 + 25, 1e-9);
    player.tap(last.x, last.y);
    EXPECT_TRUE(requests.links.empty());

    // Drag the list up from its third row, further than it can go.
    rt::Point p = centreOf(2);
    player.mouseDown(p.x, p.y);
    for (int i = 1; i <= 8; ++i) {
        player.mouseMove(p.x, p.y - 50 * i);
        player.tick();
    }
    player.mouseUp(p.x, p.y - 400);
    EXPECT_LT(body->list()->y(), -100);  // it moved with the finger
    player.tick(200);
    EXPECT_NEAR(body->list()->y(), -354, 1e-3);
    EXPECT_TRUE(requests.links.empty());

    // Now the last row stands near the bottom of the area: stage y 290 to 340.
    last = centreOf(11);
    EXPECT_NEAR(last.y, 315, 1e-3);
    player.tap(last.x, last.y);
    ASSERT_EQ(requests.links.size(), 1u);
    EXPECT_EQ(requests.links[0], (*page->links1)[11]);
}

// A menu page without links: an empty area that says nothing, and a drag across it leaves the
// empty list where it was.
TEST_F(PageMenusTest, APageWithoutLinksGivesAnEmptyAreaThatStaysPut) {
    {
        rt::TraceCapture cap;
        show({});
        player.tick(30);
        // The page record made here without a content file says so, and the scroller tells
        // its size as it does on every menu page; the empty list adds nothing.
        EXPECT_EQ(cap.traces(),
                  (std::vector<std::string>{"page data is not generated", "scroller height is : 300 vs 300"}));
        EXPECT_TRUE(cap.warnings().empty());
    }
    EXPECT_EQ(body->list()->numChildren(), 0);
    player.mouseDown(300, 200);
    for (int i = 1; i <= 6; ++i) {
        player.mouseMove(300, 200 - 20 * i);
        player.tick();
    }
    player.mouseUp(300, 80);
    player.tick(200);
    EXPECT_EQ(body->list()->y(), 0);
    EXPECT_TRUE(requests.links.empty());
}

TEST_F(PageMenusTest, ANameLongerThanTheLongestRowIsCutToItWithOneWarning) {
    // The documented limit, so that moving it fails here.
    const size_t longest = 4096;
    // Behs without a space, so that every line holds 20 and the row stays within the tallest
    // picture its snapshot can take; a surrogate pair (a face) at the limit where asked for.
    auto name = [](size_t units, bool pairAtLimit) {
        rt::String s(units, u'\u0628');
        if (pairAtLimit) s.replace(4096 - 1, 2, u"\U0001F600");
        return s;
    };
    struct Case {
        size_t units;
        bool pairAtLimit;
        size_t shown;  // characters the row shows
    };
    const Case cases[] = {
        {longest, false, longest},
        {longest + 500, false, longest},
        // The cut would split the pair: the row stops before it.
        {longest + 1, true, longest - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        rt::TraceCapture captured;
        show({name(c.units, c.pairAtLimit)});
        auto* r = dynamic_cast<MenuElement*>(row(0));
        ASSERT_TRUE(r);
        auto* field = dynamic_cast<rt::TextField*>(r->menu_txt->getChildByName(u"menu_txt"));
        ASSERT_TRUE(field);
        const rt::String& text = field->text();
        EXPECT_EQ(text.size() - static_cast<size_t>(std::count(text.begin(), text.end(), u'\n')), c.shown);
        const std::string warning = "a menu row's name of " + std::to_string(c.units) +
                                    " UTF-16 units is cut to its first " + std::to_string(c.shown);
        if (c.units > longest) {
            EXPECT_EQ(captured.warnings().size(), 1u);
            EXPECT_TRUE(captured.hasWarningContaining(warning));
        } else {
            EXPECT_TRUE(captured.warnings().empty());
        }
        holder->removeChild(body.get());
    }
}

TEST_F(PageMenusTest, AMenuShapesAHundredThousandUnitsOfNamesAndLeavesOutTheRowsPastThem) {
    // 23 names of 4,000 units, one of 10,000 that counts as the 4,096 its row shows, and one
    // of 3,904: 100,000 units, the documented most, all shown. One unit more leaves out the
    // row that brings it.
    std::vector<rt::String> names(23, rt::String(4000, u'\u0628'));
    names.push_back(rt::String(10000, u'\u0628'));
    names.push_back(rt::String(3904, u'\u0628'));
    struct Case {
        bool oneMore;
        int rows;
    };
    for (const Case c : {Case{false, 25}, Case{true, 25}}) {
        SCOPED_TRACE(c.oneMore);
        std::vector<rt::String> shown = names;
        if (c.oneMore) shown.push_back(u"x");
        rt::TraceCapture captured;
        show(shown);
        EXPECT_EQ(body->list()->numChildren(), c.rows);
        // The one long name is cut as a row, and the left-out row is said once.
        const auto& lines = captured.warnings();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& w) { return w.find("menu") != std::string::npos; }),
                  c.oneMore ? 2 : 1);
        EXPECT_TRUE(captured.hasWarningContaining("a menu row's name of 10000 UTF-16 units is cut to its first 4096"));
        EXPECT_EQ(
            captured.hasWarningContaining(
                "page \"menu\": its menu's names pass 100000 UTF-16 units; the menu shows its first 25 of 26 rows"),
            c.oneMore);
        holder->removeChild(body.get());
    }
}

}  // namespace
