// The window's change tracker. The hosts are programs, not a library, so the tracker's source is
// compiled into this test directly.
#include "hosts/desktop/DamageTracker.cpp"

#include <gtest/gtest.h>

#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/text/TextField.h"

namespace {

using desktop::DamageTracker;

// Whether the damage covers every point of r.
bool covers(const DamageTracker::Damage& d, const rt::Rectangle& r) {
    // everything stands for the whole window. Otherwise each of r's four corners must lie in some
    // area, with the far corners pulled in by 0.01 so that a point exactly on a right or bottom
    // edge is not tested. Only the corners are checked, which suffices for the single rectangles
    // these tests expect.
    if (d.everything) return true;
    const rt::Point corners[] = {{r.x, r.y}, {r.right() - 0.01, r.y}, {r.x, r.bottom() - 0.01},
                                 {r.right() - 0.01, r.bottom() - 0.01}};
    for (const rt::Point& p : corners) {
        bool in = false;
        for (const rt::Rectangle& a : d.areas) in = in || a.contains(p.x, p.y);
        if (!in) return false;
    }
    return true;
}

// Whether the damage reaches into r at all.
bool touches(const DamageTracker::Damage& d, const rt::Rectangle& r) {
    if (d.everything) return true;
    // Strict overlap on both axes is required, so an area that only shares an edge with r does not
    // count as touching it.
    for (const rt::Rectangle& a : d.areas)
        if (a.x < r.right() && r.x < a.right() && a.y < r.bottom() && r.y < a.bottom()) return true;
    return false;
}

// A red 50x40 box at (100,100) and a blue 30x30 square at (600,400) sit far apart, so damage from
// the box must never reach the other shape. The constructor ends with one update, so the next
// update reports only what a test changed afterwards.
struct Scene {
    std::shared_ptr<rt::Stage> stage = rt::make<rt::Stage>();
    std::shared_ptr<rt::Shape> box = rt::make<rt::Shape>();
    std::shared_ptr<rt::Shape> other = rt::make<rt::Shape>();
    DamageTracker tracker;
    Scene() {
        box->graphics().beginFill(0xff0000);
        box->graphics().drawRect(0, 0, 50, 40);
        box->setX(100);
        box->setY(100);
        other->graphics().beginFill(0x0000ff);
        other->graphics().drawRect(0, 0, 30, 30);
        other->setX(600);
        other->setY(400);
        stage->addChild(box);
        stage->addChild(other);
        tracker.update(*stage);
    }
};

TEST(DamageTracker, TheFirstLookIsEverythingAndAStillSceneIsNothing) {
    auto stage = rt::make<rt::Stage>();
    DamageTracker t;
    // The first look knows nothing yet, so it reports everything. An unchanged second look reports
    // none, and reset forgets what was seen, so the next look is everything again.
    EXPECT_TRUE(t.update(*stage).everything);
    EXPECT_TRUE(t.update(*stage).none());
    t.reset();
    EXPECT_TRUE(t.update(*stage).everything);
}

TEST(DamageTracker, AMovedObjectMarksWhereItWasAndWhereItIsAndNothingElse) {
    Scene s;
    // Moving from x 100 to 300 must mark both (100,100,50,40) and (300,100,50,40). The following
    // update is none because the new position is now the recorded one.
    s.box->setX(300);
    auto d = s.tracker.update(*s.stage);
    EXPECT_FALSE(d.everything);
    EXPECT_TRUE(covers(d, rt::Rectangle(100, 100, 50, 40)));
    EXPECT_TRUE(covers(d, rt::Rectangle(300, 100, 50, 40)));
    EXPECT_FALSE(touches(d, rt::Rectangle(600, 400, 30, 30)));
    EXPECT_TRUE(s.tracker.update(*s.stage).none());
}

TEST(DamageTracker, ChangesOfLookWithoutMovementAreSeen) {
    struct Change {
        const char* what;
        std::function<void(Scene&)> apply;
    };
    const Change changes[] = {
        {"alpha", [](Scene& s) { s.box->setAlpha(0.5); }},
        {"hidden", [](Scene& s) { s.box->setVisible(false); }},
        {"removed", [](Scene& s) { s.stage->removeChild(s.box.get()); }},
        {"scaled", [](Scene& s) { s.box->setScaleX(2); }},
        // Cleared and drawn again with as many shapes: only the colour differs.
        {"redrawn",
         [](Scene& s) {
             s.box->graphics().clear();
             s.box->graphics().beginFill(0x00ff00);
             s.box->graphics().drawRect(0, 0, 50, 40);
         }},
        {"restacked", [](Scene& s) { s.stage->setChildIndex(s.box.get(), 1); }},
    };
    // Each change gets a fresh Scene, so one case's change cannot show up in the next. In every
    // case the box's old area must be covered, whether the box vanished, grew (a scale of 2 covers
    // 100..200), changed colour or moved above the other shape in the stacking order.
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        Scene s;
        c.apply(s);
        auto d = s.tracker.update(*s.stage);
        EXPECT_TRUE(covers(d, rt::Rectangle(100, 100, 50, 40)));
    }
}

TEST(DamageTracker, AnAddedObjectAndAParentsMoveMarkTheChildrensAreas) {
    Scene s;
    auto group = rt::make<rt::Sprite>();
    auto inner = rt::make<rt::Shape>();
    inner->graphics().beginFill(0);
    inner->graphics().drawRect(0, 0, 10, 10);
    group->addChild(inner);
    group->setX(200);
    s.stage->addChild(group);
    // The inner shape sits at (0,0) inside a group at x 200, so adding the group marks
    // (200,0,10,10). Moving only the group down by 50 then marks the child at both its old and new
    // stage positions.
    EXPECT_TRUE(covers(s.tracker.update(*s.stage), rt::Rectangle(200, 0, 10, 10)));
    group->setY(50);
    auto d = s.tracker.update(*s.stage);
    EXPECT_TRUE(covers(d, rt::Rectangle(200, 0, 10, 10)));
    EXPECT_TRUE(covers(d, rt::Rectangle(200, 50, 10, 10)));
}

TEST(DamageTracker, ATextFieldsNewTextMarksItsBox) {
    Scene s;
    auto field = rt::make<rt::TextField>();
    field->setX(20);
    field->setY(30);
    s.stage->addChild(field);
    s.tracker.update(*s.stage);
    // Changing only the text, with no movement, must mark the field's whole box as sized by
    // boxWidth and boxHeight, while the far shape stays untouched.
    field->setText(u"changed");
    auto d = s.tracker.update(*s.stage);
    EXPECT_TRUE(covers(d, rt::Rectangle(20, 30, field->boxWidth(), field->boxHeight())));
    EXPECT_FALSE(touches(d, rt::Rectangle(600, 400, 30, 30)));
}

TEST(DamageTracker, AMovedMaskMarksWhatItShows) {
    Scene s;
    auto mask = rt::make<rt::Shape>();
    mask->graphics().beginFill(0);
    mask->graphics().drawRect(0, 0, 20, 20);
    mask->setX(100);
    mask->setY(100);
    s.stage->addChild(mask);
    s.box->setMask(mask);
    s.tracker.update(*s.stage);
    // The 20x20 mask moves from x 100 to 120, so the part of the box it lets show moves from
    // 100..120 to 120..140. Together that is (100,100,40,20).
    mask->setX(120);
    auto d = s.tracker.update(*s.stage);
    EXPECT_TRUE(covers(d, rt::Rectangle(100, 100, 40, 20)));
}

TEST(DamageTracker, MergeJoinsNeighboursAndKeepsDistantAreasApart) {
    std::vector<rt::Rectangle> areas = {{0, 0, 100, 50}, {2, 0, 100, 50}, {500, 500, 10, 10}, {0, 0, 0, 0}};
    // merge works in place. The first two rectangles overlap (0..100 and 2..102) and join into x
    // 0, width 102, the distant one stays on its own, and the empty one is dropped, which leaves
    // 2.
    DamageTracker::merge(areas);
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0].x, 0);
    EXPECT_EQ(areas[0].width, 102);
    EXPECT_EQ(areas[1].x, 500);
}

TEST(DamageTracker, MergeNeverDrawsMuchMoreThanWhatChanged) {
    // A large page card and a small cloud above it: a rectangle around both would redraw a wide
    // strip that did not change.
    std::vector<rt::Rectangle> apart = {{100, 200, 700, 500}, {120, 100, 100, 60}};
    // A rectangle around both would be 700x600, or 420000, against 350000 + 6000 = 356000 actually
    // changed, and the test requires the two to stay apart.
    DamageTracker::merge(apart);
    EXPECT_EQ(apart.size(), 2u);
    // Neighbours a little apart join two by two, but a chain of them does not grow into one
    // rectangle with all the gaps.
    std::vector<rt::Rectangle> chain;
    // Ten 100x10 strips lie 4 apart, at y 0, 14, …, 126, so 10000 changed. One rectangle around
    // all of them (100x136 = 13600) would break the 12500 limit, while joining them in five pairs
    // (100x24 each, 12000 in all) would fit. Ending with fewer than 10 shows that some joining did
    // happen.
    for (int i = 0; i < 10; ++i) chain.push_back(rt::Rectangle(0, i * 14.0, 100, 10));
    DamageTracker::merge(chain);
    double drawn = 0;
    for (const rt::Rectangle& r : chain) drawn += r.width * r.height;
    EXPECT_LE(drawn, 1.25 * 10 * 100 * 10);
    EXPECT_LT(chain.size(), 10u);
}

}  // namespace
