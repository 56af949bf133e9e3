/*
 * Tests MenuCreate, the list that builds items from values, eases them to their places and turns
 * presses into taps. A player stands in for the runtime: it ticks frames and sends pointer events
 * to a stage. The peer reads the list's targets, index order and armed state. SizedItem and
 * PlainItem draw a rectangle whose origin is at its top centre; only SizedItem has selected and
 * param. The fixture puts the list at 400, 100 on the stage, so stage positions in the cases are
 * the list's own positions plus that offset.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "MenuCreate.h"
#include "platform/core/Trace.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/player/Player.h"

// Reaches the list's private state for checks only.
class MenuCreateTestPeer {
public:
    // Each item's target x, in item order.
    static const std::vector<double>& targetsX(const MenuCreate& m) { return m.menuX; }
    static const std::vector<double>& targetsY(const MenuCreate& m) { return m.menuY; }
    static const std::vector<int32_t>& indexes(const MenuCreate& m) { return m.indexs; }
    // True from a press on an item until the release or cancel that ends it.
    static bool armed(const MenuCreate& m) { return m.selectAcssepted; }
    // Calls the list's cancel handler directly; an event of any type reaches it.
    static void cancelTap(MenuCreate& m) {
        rt::Event e(u"anything");
        m.premevtSelectiom(e);
    }
};

namespace {

using Peer = MenuCreateTestPeer;

// The width and height an item draws itself with.
struct Size {
    double w, h;
};

// An item whose origin is at its horizontal centre and top edge, sized by its value.
struct SizedItem : rt::Sprite {
    // Records each call so a case can check which item was chosen and which values reached param.
    static inline std::vector<std::pair<SizedItem*, int>> selections;
    static inline std::vector<double> params;
    // The list measures and spaces items by these bounds: w centred on the origin, h below it.
    void setUp(const Size& s) {
        graphics().beginFill(0x336699);
        graphics().drawRect(-s.w / 2, 0, s.w, s.h);
        graphics().endFill();
    }
    void selected() { selections.push_back({this, 1}); }
    void param(double p) { params.push_back(p); }
};

// An item that offers only what every item must offer.
struct PlainItem : rt::Sprite {
    void setUp(const Size& s) {
        graphics().beginFill(0x000000);
        graphics().drawRect(-s.w / 2, 0, s.w, s.h);
        graphics().endFill();
    }
};

// An item whose own selected() fails.
struct FailingItem : PlainItem {
    // An item whose selected throws must be logged by the list just like an item without selected.
    void selected() { throw rt::Error("broken item"); }
};

// Wraps each size as one list value; the item's setUp takes it.
MenuCreate::Array sizes(std::vector<Size> v) {
    MenuCreate::Array a;
    for (auto& s : v) a.emplace_back(s);
    return a;
}

class MenuCreateTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = rt::make<rt::Sprite>();
        player.stage().addChild(root);
        list = rt::make<MenuCreate>();
        list->setX(400);
        list->setY(100);
        root->addChild(list);
    }
    // A column of equal rows 200 by 50, 10 apart, at their places at once: row i covers stage
    // x 300..500 and y 100 + 60 i .. 150 + 60 i.
    void column(int rows, double lastActive = MenuCreate::kInfinity) {
        std::vector<Size> v(static_cast<size_t>(rows), Size{200, 50});
        // Arguments: start on the target (1), active up to lastActive, dx 0, dy 10, x direction 0,
        // y direction down, origin 0, 0, speed 1 so items arrive in one frame.
        list->setUp(
            sizes(v), [this](int32_t i) { taps.push_back(i); }, MenuCreate::itemsClass<SizedItem>(), 1, lastActive, 0,
            10, 0, 1, 0, 0, 1);
    }
    // The vertical middle of row i on the stage: 100 + 60 i + 25.
    static double rowY(int i) { return 125 + 60 * i; }
    rt::DisplayObject* item(int index) const {
        // Items are inserted at the bottom, so item i is child n - 1 - i.
        return list->getChildAt(list->numChildren() - 1 - index);
    }

    rt::Player player;
    std::shared_ptr<rt::Sprite> root;
    std::shared_ptr<MenuCreate> list;
    std::vector<int32_t> taps;
};

TEST_F(MenuCreateTest, EmptyListKeepsOnlyItsInvisibleDiscAndTapsDoNothing) {
    list->setUp(
        {}, [this](int32_t i) { taps.push_back(i); }, MenuCreate::itemsClass<SizedItem>());
    EXPECT_EQ(list->numChildren(), 0);
    // With no items, the list's bounds are those of its 20 by 20 disc alone.
    EXPECT_DOUBLE_EQ(list->width(), 20);
    EXPECT_DOUBLE_EQ(list->height(), 20);
    ASSERT_EQ(list->graphics().shapes().size(), 1u);
    EXPECT_EQ(list->graphics().shapes()[0].fillAlpha, 0);
    // The invisible disc still takes the press at the list's origin, but with no item there is no
    // tap and nothing is armed.
    EXPECT_EQ(player.hitTarget(400, 100), list.get());
    player.tap(400, 100);
    EXPECT_TRUE(taps.empty());
    EXPECT_FALSE(Peer::armed(*list));
}

TEST_F(MenuCreateTest, DefaultsMakeARowRunningLeftwardSpacedByHalfWidthsPlusTwenty) {
    list->setUp(sizes({{40, 10}, {60, 20}, {100, 30}}), nullptr, MenuCreate::itemsClass<SizedItem>(), 1,
                MenuCreate::kInfinity, MenuCreate::kInfinity, MenuCreate::kInfinity, -10, -10, 500);
    // Directions of -10 and -10 come out as a row running left: x -1, y 0.
    EXPECT_EQ(list->directionX, -1);
    EXPECT_EQ(list->directionY, 0);
    // Each step is half the previous width plus half the next plus 20: 500 − (20 + 30 + 20) = 430,
    // then 430 − (30 + 50 + 20) = 330.
    EXPECT_EQ(Peer::targetsX(*list), (std::vector<double>{500, 500 - (30 + 20 + 20), 430 - (50 + 30 + 20)}));
    EXPECT_EQ(Peer::targetsY(*list), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(Peer::indexes(*list), (std::vector<int32_t>{0, 1, 2}));
    // A factor of 1 puts each item on its target at once.
    EXPECT_DOUBLE_EQ(item(2)->x(), 330);
    // Each new item lies beneath the ones made before it, and presses reach the item itself.
    EXPECT_EQ(list->getChildAt(0), item(2));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(static_cast<rt::Sprite*>(item(i))->mouseChildren());
}

TEST_F(MenuCreateTest, ColumnTargetsStackTopToTopByHeightPlusGap) {
    // The menu page's arguments: start at 80 % of the target, ease down 1/10 of the rest a frame.
    list->setUp(sizes({{100, 30}, {100, 45}, {100, 12}}), nullptr, MenuCreate::itemsClass<SizedItem>(), 0.8,
                MenuCreate::kInfinity, 0, 4, 0, 1, 0, 0, -1);
    // Top to top is the previous height plus dy: 30 + 4 = 34, then 34 + 45 + 4 = 83.
    EXPECT_EQ(Peer::targetsY(*list), (std::vector<double>{0, 34, 83}));
    EXPECT_EQ(Peer::targetsX(*list), (std::vector<double>{0, 0, 0}));
    EXPECT_DOUBLE_EQ(item(1)->y(), 0.8 * 34);
    EXPECT_DOUBLE_EQ(item(2)->y(), 0.8 * 83);
    player.tick();
    // One frame closes a tenth of the gap: 27.2 + 6.8 / 10 = 27.88.
    EXPECT_DOUBLE_EQ(item(1)->y(), 0.8 * 34 + (34 - 0.8 * 34) / 10);
    EXPECT_DOUBLE_EQ(item(0)->y(), 0);
    player.tick(200);
    EXPECT_NEAR(item(2)->y(), 83, 1e-6);
}

TEST_F(MenuCreateTest, ItemsLandOnTheirPlacesAndThenChangeNothingPerFrame) {
    // From 80 % of the way, 1/10 of the rest a frame: the last item is 16.6 units short, within
    // a twentieth of a unit after 56 frames (16.6 * 0.9^56 = 0.045), and lands exactly there.
    list->setUp(sizes({{100, 30}, {100, 45}, {100, 12}}), nullptr, MenuCreate::itemsClass<SizedItem>(), 0.8,
                MenuCreate::kInfinity, 0, 4, 0, 1, 0, 0, -1);
    player.tick(55);
    EXPECT_GT(std::abs(item(2)->y() - 83), 0.05);
    player.tick();
    EXPECT_EQ(item(2)->y(), 83);
    player.tick(20);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(item(i)->y(), Peer::targetsY(*list)[static_cast<size_t>(i)]) << i;
    // No change to the tree over further frames shows that a landed list writes no positions.
    const uint64_t seen = list->treeChangedAt();
    player.tick(5);
    EXPECT_EQ(list->treeChangedAt(), seen);
    // A landed list still brings back an item moved off its place.
    item(1)->setY(item(1)->y() + 30);
    player.tick();
    // The item pushed 30 past its place eases back a tenth of that in one frame: 30 − 3 = 27.
    EXPECT_EQ(item(1)->y(), Peer::targetsY(*list)[1] + 27);
}

TEST_F(MenuCreateTest, ZeroDirectionsStackEveryItemOnTheFirstPlace) {
    list->setUp(sizes({{10, 10}, {20, 20}, {30, 30}}), nullptr, MenuCreate::itemsClass<SizedItem>(), 1,
                MenuCreate::kInfinity, 7, 7, 0, 0, 15, 25);
    // With both directions at 0, every target is the origin 15, 25, whatever dx, dy and the sizes
    // are.
    EXPECT_EQ(Peer::targetsX(*list), (std::vector<double>{15, 15, 15}));
    EXPECT_EQ(Peer::targetsY(*list), (std::vector<double>{25, 25, 25}));
}

TEST_F(MenuCreateTest, FirstPositionFactorSetsWhereItemsStart) {
    struct Case {
        double multy;
        double startY1;
    };
    // The second target is 50 + 10 = 60, and a factor m starts the item at 60 m: 60, 0 and 48.
    for (Case c : {Case{1, 60}, Case{0, 0}, Case{0.8, 48}}) {
        list->setUp(sizes({{10, 50}, {10, 50}}), nullptr, MenuCreate::itemsClass<SizedItem>(), c.multy,
                    MenuCreate::kInfinity, 0, 10, 0, 1, 0, 0);
        EXPECT_DOUBLE_EQ(item(1)->y(), c.startY1) << c.multy;
        EXPECT_DOUBLE_EQ(Peer::targetsY(*list)[1], 60);
    }
}

TEST_F(MenuCreateTest, AnimSpeedOneArrivesInOneFrameAndNonPositiveKeepsThePrevious) {
    list->setUp(sizes({{10, 50}, {10, 50}}), nullptr, MenuCreate::itemsClass<SizedItem>(), 0, MenuCreate::kInfinity, 0,
                10, 0, 1, 0, 0, 0);
    // A speed of 0 keeps the default of 10, so the first frame moves a tenth of 60, to 6.
    EXPECT_EQ(list->animSpeed, 10);
    player.tick();
    EXPECT_DOUBLE_EQ(item(1)->y(), 6);

    list->setUp(sizes({{10, 50}, {10, 50}}), nullptr, MenuCreate::itemsClass<SizedItem>(), 0, MenuCreate::kInfinity, 0,
                10, 0, 1, 0, 0, 1);
    player.tick();
    // Speed 1 closes the whole gap in one frame.
    EXPECT_DOUBLE_EQ(item(1)->y(), 60);

    list->setUp(sizes({{10, 50}}), nullptr, MenuCreate::itemsClass<SizedItem>(), 1, MenuCreate::kInfinity,
                MenuCreate::kInfinity, MenuCreate::kInfinity, -10, -10, MenuCreate::kInfinity, MenuCreate::kInfinity,
                -5);
    // -5 keeps the 1 set by the previous setUp.
    EXPECT_EQ(list->animSpeed, 1);
}

TEST_F(MenuCreateTest, LastActiveMenuDimsAndDisablesTheItemsFromThatIndexOn) {
    struct Case {
        double lastActive;
        int enabled;
    };
    // Item i stays active only while i is below lastActive: 2.5 leaves items 0, 1 and 2 on, 2
    // leaves 0 and 1, and 0 leaves none.
    for (Case c : {Case{0, 0}, Case{MenuCreate::kInfinity, 4}, Case{2.5, 3}, Case{2, 2}}) {
        column(4, c.lastActive);
        for (int i = 0; i < 4; ++i) {
            auto* s = static_cast<rt::Sprite*>(item(i));
            bool on = i < c.enabled;
            EXPECT_EQ(s->buttonMode(), on) << c.lastActive << " item " << i;
            EXPECT_EQ(s->mouseEnabled(), on) << c.lastActive << " item " << i;
            EXPECT_DOUBLE_EQ(s->alpha(), on ? 1 : 0.7) << c.lastActive << " item " << i;
            EXPECT_TRUE(s->visible());
        }
    }
    // A disabled item cannot be tapped.
    column(4, 2);
    // Row 3 is disabled, so only the later tap on row 1 is recorded.
    player.tap(400, rowY(3));
    player.tap(400, rowY(1));
    EXPECT_EQ(taps, (std::vector<int32_t>{1}));
}

TEST_F(MenuCreateTest, SecondSetUpReusesLayoutValuesAndDropsOldItems) {
    list->setUp(sizes({{10, 10}, {10, 10}}), nullptr, MenuCreate::itemsClass<SizedItem>(), 1, MenuCreate::kInfinity, 5,
                6, 1, -1, 11, 12, 3);
    std::weak_ptr<rt::DisplayObject> old = item(0)->sharedFromThis();
    // Called without layout arguments, the second setUp keeps dx, dy, the directions, the origin
    // and the speed from the first.
    list->setUp(sizes({{20, 20}, {20, 20}, {20, 20}}), nullptr, MenuCreate::itemsClass<SizedItem>());
    EXPECT_EQ(list->dx, 5);
    EXPECT_EQ(list->dy, 6);
    EXPECT_EQ(list->directionX, 1);
    EXPECT_EQ(list->directionY, -1);
    EXPECT_EQ(list->X0, 11);
    EXPECT_EQ(list->Y0, 12);
    EXPECT_EQ(list->animSpeed, 3);
    EXPECT_EQ(list->numChildren(), 3);
    EXPECT_TRUE(old.expired());
    // x steps by the two half widths plus dx, 10 + 10 + 5 = 25; y steps upward by the height plus
    // dy, 20 + 6 = 26.
    EXPECT_EQ(Peer::targetsX(*list), (std::vector<double>{11, 36, 61}));
    EXPECT_EQ(Peer::targetsY(*list), (std::vector<double>{12, -14, -40}));
}

TEST_F(MenuCreateTest, PointerMovesUpToThirtyUnitsKeepTheTap) {
    struct Case {
        double moveX, moveY;
        bool taps;
    };
    // The limit is checked per axis and 30 itself is allowed: 30 on both axes keeps the tap, while
    // 30.5 on either axis cancels it.
    for (Case c : {Case{30, 30, true}, Case{-30, -30, true}, Case{30.5, 0, false}, Case{0, -30.5, false},
                   Case{-31, 31, false}}) {
        column(3);
        taps.clear();
        rt::TraceCapture cap;
        player.mouseDown(400, rowY(1));
        player.mouseMove(400 + c.moveX, rowY(1) + c.moveY);
        if (!c.taps) player.mouseMove(400 + c.moveX * 2, rowY(1) + c.moveY * 2);
        player.mouseMove(400, rowY(1));  // coming back does not re-arm
        player.mouseUp(400, rowY(1));
        EXPECT_EQ(taps, c.taps ? std::vector<int32_t>{1} : std::vector<int32_t>{}) << c.moveX << "," << c.moveY;
        if (c.taps) {
            EXPECT_FALSE(cap.hasTrace("dont let click"));
        } else {
            // A cancelled press logs exactly once, even when more than one move passes the limit.
            EXPECT_EQ(cap.traces(), (std::vector<std::string>{"dont let click"}));
        }
        EXPECT_FALSE(Peer::armed(*list));
    }
}

TEST_F(MenuCreateTest, PressOnTwoReleaseOnThreeWithinThirtyTapsThree) {
    column(4);
    player.mouseDown(400, rowY(2) + 20);
    player.mouseMove(400, rowY(2) + 45);
    player.mouseUp(400, rowY(2) + 45);  // 25 below the press: row 3's top part
    // The row under the release decides the tap: the release at stage y 290 lies in row 3
    // (280..330), not in the pressed row 2.
    EXPECT_EQ(taps, (std::vector<int32_t>{3}));
}

TEST_F(MenuCreateTest, ReleaseOffTheListKeepsTheTapArmedAndReleaseOnTheDiscDisarms) {
    column(2);
    player.mouseDown(400, rowY(0));
    player.mouseUp(50, 50);  // on the stage, outside the list
    EXPECT_TRUE(taps.empty());
    EXPECT_TRUE(Peer::armed(*list));
    player.mouseUp(400, rowY(1));  // a later release on an item completes the armed tap
    EXPECT_EQ(taps, (std::vector<int32_t>{1}));

    // The rows sit below the disc here: a release on the disc itself reaches the list, not an item.
    list->setUp(
        sizes({{200, 50}}), [this](int32_t i) { taps.push_back(i); }, MenuCreate::itemsClass<SizedItem>(), 1,
        MenuCreate::kInfinity, 0, 10, 0, 1, 0, 20, 1);
    taps.clear();
    player.mouseDown(400, 140);
    // With Y0 20 the row starts at stage y 120, so 95, above it, hits the list's disc.
    EXPECT_EQ(player.hitTarget(400, 95), list.get());
    player.mouseUp(400, 95);
    EXPECT_FALSE(Peer::armed(*list));
    // After the disarm, a release on the row taps nothing.
    player.mouseUp(400, 140);
    EXPECT_TRUE(taps.empty());
}

TEST_F(MenuCreateTest, ANewPressWhileArmedRearmsFromTheNewPosition) {
    column(3);
    player.mouseDown(400, rowY(0));
    // The second press re-arms from its own point, so the move counts as 5 from there and not 125
    // from the first press.
    player.mouseDown(400, rowY(2));
    player.mouseMove(400, rowY(2) + 5);  // 125 from the first press, 5 from the second
    player.mouseUp(400, rowY(2) + 5);
    EXPECT_EQ(taps, (std::vector<int32_t>{2}));
}

TEST_F(MenuCreateTest, ListSetUpOffTheStageTapsEvenAfterADrag) {
    root->removeChild(list.get());
    column(3);
    root->addChild(list);
    // A list set up off the stage does not add the stage move listener, so it never sees drags.
    EXPECT_FALSE(player.stage().hasEventListener(rt::MouseEvent::MOUSE_MOVE));
    player.mouseDown(400, rowY(0));
    player.mouseMove(400, rowY(0) + 100);
    player.mouseUp(400, rowY(0));
    // The 100-unit drag goes unseen, so the release still taps row 0.
    EXPECT_EQ(taps, (std::vector<int32_t>{0}));
}

TEST_F(MenuCreateTest, LeavingTheStageStopsEasingAndTapsUntilTheNextSetUp) {
    list->setUp(
        sizes({{200, 50}, {200, 50}}), [this](int32_t i) { taps.push_back(i); }, MenuCreate::itemsClass<SizedItem>(), 0,
        MenuCreate::kInfinity, 0, 10, 0, 1, 0, 0, 2);
    EXPECT_TRUE(player.stage().hasEventListener(rt::MouseEvent::MOUSE_MOVE));
    player.tick();
    // Speed 2 halves the gap in a frame: 60 / 2 = 30.
    EXPECT_DOUBLE_EQ(item(1)->y(), 30);

    root->removeChild(list.get());
    // Leaving the stage drops the stage move and frame listeners and keeps only the removal
    // listener.
    EXPECT_FALSE(player.stage().hasEventListener(rt::MouseEvent::MOUSE_MOVE));
    EXPECT_FALSE(list->hasEventListener(rt::Event::ENTER_FRAME));
    EXPECT_TRUE(list->hasEventListener(rt::Event::REMOVED_FROM_STAGE));
    player.tick();
    EXPECT_DOUBLE_EQ(item(1)->y(), 30);
    EXPECT_EQ(list->numChildren(), 2);  // the items stay

    root->addChild(list);
    player.tap(400, 100 + 30 + 10);
    // Back on the stage, the rows are still there, but taps stay off and the items stay still
    // until the next setUp.
    EXPECT_TRUE(taps.empty());
    player.tick();
    EXPECT_DOUBLE_EQ(item(1)->y(), 30);

    // A fresh setUp brings back taps and the stage move listener.
    column(2);
    player.tap(400, rowY(1));
    EXPECT_EQ(taps, (std::vector<int32_t>{1}));
    EXPECT_TRUE(player.stage().hasEventListener(rt::MouseEvent::MOUSE_MOVE));
}

TEST_F(MenuCreateTest, AnOffStageListAlreadyEases) {
    auto loose = rt::make<MenuCreate>();
    loose->setUp(sizes({{10, 10}, {10, 10}}), nullptr, MenuCreate::itemsClass<SizedItem>(), 0, MenuCreate::kInfinity, 0,
                 10, 0, 1, 0, 0, 4);
    player.tick();
    // Child 0 is the last item, with target 10 + 10 = 20; speed 4 moves it a quarter of the way in
    // one frame, to 5.
    EXPECT_DOUBLE_EQ(loose->getChildAt(0)->y(), 5);
}

TEST_F(MenuCreateTest, SelectedAndParamReachTheItemOrLogWhyNot) {
    column(3);
    SizedItem::selections.clear();
    SizedItem::params.clear();
    {
        rt::TraceCapture cap;
        list->selected(1);
        EXPECT_EQ(cap.traces(), (std::vector<std::string>{"select this item"}));
        ASSERT_EQ(SizedItem::selections.size(), 1u);
        EXPECT_EQ(SizedItem::selections[0].first, item(1));
    }
    {
        rt::TraceCapture cap;
        // An index with no item logs the same line as an item that has no selected.
        list->selected(5);
        EXPECT_EQ(cap.traces(), (std::vector<std::string>{"select this item", "item has not selected Function"}));
    }
    {
        rt::TraceCapture cap;
        list->param(2.5, 2);
        // Index 5 and a value that is not a number both log and reach no item; only 2.5 reaches
        // item 2.
        list->param(7.0, 5);
        list->param(rt::String(u"not a number"), 0);
        EXPECT_EQ(SizedItem::params, (std::vector<double>{2.5}));
        EXPECT_EQ(cap.traces(),
                  (std::vector<std::string>{"specified item is not existed", "specified item is not existed"}));
    }
    struct Case {
        MenuCreate::ItemClass cls;
        const char* name;
    };
    for (const Case& c :
         {Case{MenuCreate::itemsClass<PlainItem>(), "plain"}, Case{MenuCreate::itemsClass<FailingItem>(), "failing"}}) {
        list->setUp(sizes({{10, 10}}), nullptr, c.cls);
        rt::TraceCapture cap;
        list->selected(0);
        list->param(1.0, 0);
        // An item without selected and an item whose selected throws leave the same three lines.
        EXPECT_EQ(cap.traces(), (std::vector<std::string>{"select this item", "item has not selected Function",
                                                          "specified item is not existed"}))
            << c.name;
    }
}

TEST_F(MenuCreateTest, CancelledTapLogsAndDisarms) {
    column(2);
    player.mouseDown(400, rowY(0));
    ASSERT_TRUE(Peer::armed(*list));
    rt::TraceCapture cap;
    Peer::cancelTap(*list);
    // The cancel logs once and disarms, so the release that follows taps nothing.
    EXPECT_EQ(cap.traces(), (std::vector<std::string>{"cilick prevented"}));
    player.mouseUp(400, rowY(0));
    EXPECT_TRUE(taps.empty());
}

TEST_F(MenuCreateTest, ValuesOfAnotherTypeThanTheItemTakesAreATypeError) {
    MenuCreate::Array values{rt::String(u"text")};
    // SizedItem's setUp takes a Size, so a string value makes setUp throw TypeError.
    EXPECT_THROW(list->setUp(values, nullptr, MenuCreate::itemsClass<SizedItem>()), rt::TypeError);
}

}  // namespace
