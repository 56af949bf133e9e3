// What the display list says changed: the stage areas to draw again (Stage::takeChangedAreas),
// the change stamps it finds them by, and the kept bounds.
#include <gtest/gtest.h>

#include <functional>

#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Create.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/text/TextField.h"

namespace {

using Areas = rt::Stage::ChangedAreas;

// Whether the areas cover every point of r.
bool covers(const Areas& d, const rt::Rectangle& r) {
    // An area that is everything covers any r. Otherwise each corner of r must lie in some area.
    // The far corners are pulled in by 0.01 so that the points tested lie inside r and not on its
    // right or bottom edge.
    if (d.everything) return true;
    const rt::Point corners[] = {
        {r.x, r.y}, {r.right() - 0.01, r.y}, {r.x, r.bottom() - 0.01}, {r.right() - 0.01, r.bottom() - 0.01}};
    for (const rt::Point& p : corners) {
        bool in = false;
        for (const rt::Rectangle& a : d.areas) in = in || a.contains(p.x, p.y);
        if (!in) return false;
    }
    return true;
}

// Whether the areas reach into r at all.
bool touches(const Areas& d, const rt::Rectangle& r) {
    if (d.everything) return true;
    for (const rt::Rectangle& a : d.areas)
        if (a.x < r.right() && r.x < a.right() && a.y < r.bottom() && r.y < a.bottom()) return true;
    return false;
}

// The summed size of all areas, with overlaps counted twice. For example, one 10 x 10 area gives
// 100. It bounds how much is drawn again, not what is covered.
double total(const Areas& d) {
    double n = 0;
    for (const rt::Rectangle& a : d.areas) n += a.width * a.height;
    return n;
}

// The fill is drawn at the shape's own origin and the shape is then placed at (x, y). Put on an
// unscaled parent at the stage origin, its stage bounds are exactly (x, y, w, h).
std::shared_ptr<rt::Shape> box(double x, double y, double w, double h) {
    auto s = rt::make<rt::Shape>();
    s->graphics().beginFill(0xff0000);
    s->graphics().drawRect(0, 0, w, h);
    s->setX(x);
    s->setY(y);
    return s;
}

// Two boxes far apart, at (100, 100, 50, 40) and (600, 400, 30, 30). The constructor takes the
// first look, which is everything, so each test starts from a stage with nothing pending.
struct Scene {
    std::shared_ptr<rt::Stage> stage = rt::make<rt::Stage>();
    std::shared_ptr<rt::Shape> box = ::box(100, 100, 50, 40);
    std::shared_ptr<rt::Shape> other = ::box(600, 400, 30, 30);
    Scene() {
        stage->addChild(box);
        stage->addChild(other);
        stage->takeChangedAreas();
    }
    // Taking the areas also clears them, so a second look with no change in between is none.
    Areas look() { return stage->takeChangedAreas(); }
};

// Only the first take after building is everything. forgetChangedAreas drops what is known, so the
// next take is everything again and the one after it is none.
TEST(ChangedAreas, TheFirstLookIsEverythingAndAStillSceneIsNothing) {
    auto stage = rt::make<rt::Stage>();
    stage->addChild(box(0, 0, 10, 10));
    EXPECT_TRUE(stage->takeChangedAreas().everything);
    EXPECT_TRUE(stage->takeChangedAreas().none());
    stage->forgetChangedAreas();
    EXPECT_TRUE(stage->takeChangedAreas().everything);
    EXPECT_TRUE(stage->takeChangedAreas().none());
}

TEST(ChangedAreas, AMovedObjectMarksWhereItWasAndWhereItIsAndNothingElse) {
    Scene s;
    s.box->setX(300);
    auto d = s.look();
    EXPECT_FALSE(d.everything);
    // The box's old place, 100 to 150 across.
    EXPECT_TRUE(covers(d, rt::Rectangle(100, 100, 50, 40)));
    // Its new place, 300 to 350 across. The other box, far away, must not be touched.
    EXPECT_TRUE(covers(d, rt::Rectangle(300, 100, 50, 40)));
    EXPECT_FALSE(touches(d, rt::Rectangle(600, 400, 30, 30)));
    EXPECT_TRUE(s.look().none());
    // Set to what it already is, nothing changes.
    s.box->setX(300);
    s.box->setAlpha(1);
    s.box->setVisible(true);
    EXPECT_TRUE(s.look().none());
}

// Each change runs in a fresh Scene, so changes never add up. Only the box's current place is
// required: for removal, hiding or a lower alpha, that is where it was.
TEST(ChangedAreas, ChangesOfLookWithoutMovementAreSeen) {
    struct Change {
        const char* what;
        std::function<void(Scene&)> apply;
    };
    const Change changes[] = {
        {"alpha", [](Scene& s) { s.box->setAlpha(0.5); }},
        {"hidden", [](Scene& s) { s.box->setVisible(false); }},
        {"removed", [](Scene& s) { s.stage->removeChild(s.box.get()); }},
        {"scaled", [](Scene& s) { s.box->setScaleX(2); }},
        {"rotated", [](Scene& s) { s.box->setRotation(10); }},
        // Cleared and drawn again with as many shapes: only the colour differs.
        {"redrawn",
         [](Scene& s) {
             s.box->graphics().clear();
             s.box->graphics().beginFill(0x00ff00);
             s.box->graphics().drawRect(0, 0, 50, 40);
         }},
        {"restacked", [](Scene& s) { s.stage->setChildIndex(s.box.get(), 1); }},
        {"swapped", [](Scene& s) { s.stage->swapChildrenAt(0, 1); }},
        {"masked", [](Scene& s) { s.box->setMask(s.other); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        Scene s;
        c.apply(s);
        auto d = s.look();
        EXPECT_FALSE(d.everything);
        EXPECT_TRUE(covers(d, rt::Rectangle(100, 100, 50, 40)));
        EXPECT_TRUE(s.look().none());
    }
}

// The inner box is at (0, 0) in a group at x 200, so on the stage it is at (200, 0, 10, 10).
// Adding the group marks where its child is.
TEST(ChangedAreas, AnAddedObjectAndAParentsMoveMarkTheChildrensAreas) {
    Scene s;
    auto group = rt::make<rt::Sprite>();
    auto inner = box(0, 0, 10, 10);
    group->addChild(inner);
    group->setX(200);
    s.stage->addChild(group);
    EXPECT_TRUE(covers(s.look(), rt::Rectangle(200, 0, 10, 10)));
    // The group moves and the child moves with it: y 0 becomes y 50, and both places are marked.
    group->setY(50);
    auto d = s.look();
    EXPECT_TRUE(covers(d, rt::Rectangle(200, 0, 10, 10)));
    EXPECT_TRUE(covers(d, rt::Rectangle(200, 50, 10, 10)));
    // A child that leaves the group's former bounds after the group moved: both places.
    inner->setX(300);
    d = s.look();
    EXPECT_TRUE(covers(d, rt::Rectangle(200, 50, 10, 10)));
    EXPECT_TRUE(covers(d, rt::Rectangle(500, 50, 10, 10)));
    // The group goes, with the child where it went.
    s.stage->removeChild(group.get());
    // After removal, the area marked is where the child last was, (500, 50).
    EXPECT_TRUE(covers(s.look(), rt::Rectangle(500, 50, 10, 10)));
}

// The group's bounds span from (0, 0) to (910, 710). Removing the left box marks only its own 10 x
// 10, far less than those bounds. The total stays under two boxes' worth.
TEST(ChangedAreas, ARemovedChildLeavesOnlyItsOwnArea) {
    Scene s;
    auto group = rt::make<rt::Sprite>();
    auto left = box(0, 0, 10, 10), right = box(900, 700, 10, 10);
    group->addChild(left);
    group->addChild(right);
    s.stage->addChild(group);
    s.look();
    group->removeChild(left.get());
    auto d = s.look();
    EXPECT_TRUE(covers(d, rt::Rectangle(0, 0, 10, 10)));
    EXPECT_FALSE(touches(d, rt::Rectangle(900, 700, 10, 10)));
    EXPECT_LT(total(d), 200);
    // Added and taken away again between two looks, it never showed.
    group->addChild(left);
    group->removeChild(left.get());
    EXPECT_TRUE(s.look().none());
}

TEST(ChangedAreas, WhatIsHiddenChangesNothingUntilItShows) {
    Scene s;
    auto group = rt::make<rt::Sprite>();
    auto inner = box(10, 10, 10, 10);
    group->addChild(inner);
    s.stage->addChild(group);
    // The group is hidden before the look, so the child's move at 394 happens out of sight.
    group->setVisible(false);
    s.look();
    inner->setX(40);
    EXPECT_TRUE(s.look().none());
    // Showing the group marks only where the child is now, x 40. Its place while hidden was never
    // drawn.
    group->setVisible(true);
    EXPECT_TRUE(covers(s.look(), rt::Rectangle(40, 10, 10, 10)));
    // Shown in the meantime, the child's next move clears where it was.
    inner->setX(70);
    auto d = s.look();
    EXPECT_TRUE(covers(d, rt::Rectangle(40, 10, 10, 10)));
    EXPECT_TRUE(covers(d, rt::Rectangle(70, 10, 10, 10)));
}

// The field's box from (20, 30) is marked both for new text and for a border being switched on.
// The far box stays untouched.
TEST(ChangedAreas, ATextFieldsNewTextMarksItsBox) {
    Scene s;
    auto field = rt::make<rt::TextField>();
    field->setX(20);
    field->setY(30);
    s.stage->addChild(field);
    s.look();
    field->setText(u"changed");
    auto d = s.look();
    EXPECT_TRUE(covers(d, rt::Rectangle(20, 30, field->boxWidth(), field->boxHeight())));
    EXPECT_FALSE(touches(d, rt::Rectangle(600, 400, 30, 30)));
    field->setBorder(true);
    EXPECT_TRUE(covers(s.look(), rt::Rectangle(20, 30, field->boxWidth(), field->boxHeight())));
}

// The mask, 20 x 20 in a holder at (100, 100), cuts the box at (100, 100, 50, 40). Moving the mask
// to x 20 moves what shows from 100..120 to 120..140 across, so 100..140 is marked.
TEST(ChangedAreas, AMaskMovedByItselfOrByItsParentMarksWhatItShows) {
    Scene s;
    auto holder = rt::make<rt::Sprite>();
    auto mask = box(0, 0, 20, 20);
    holder->addChild(mask);
    holder->setX(100);
    holder->setY(100);
    s.stage->addChild(holder);
    s.box->setMask(mask);
    s.look();
    mask->setX(20);
    auto d = s.look();
    EXPECT_TRUE(covers(d, rt::Rectangle(100, 100, 40, 20)));
    // The mask's own place stays; what moves it is its parent.
    holder->setY(110);
    d = s.look();
    EXPECT_TRUE(covers(d, rt::Rectangle(120, 100, 20, 30)));
    // What shows through the mask is cut to it.
    s.box->setX(101);
    d = s.look();
    EXPECT_TRUE(covers(d, rt::Rectangle(120, 110, 20, 20)));
    EXPECT_FALSE(touches(d, rt::Rectangle(100, 100, 10, 5)));
}

// A bitmap much larger than the changes made to its pixels: each change marks its own pixels.
TEST(ChangedAreas, ChangedPixelsOfALargeBitmapAreMarkedWhereTheyAre) {
    struct Change {
        const char* what;
        std::function<void(rt::BitmapData&)> apply;
        rt::Rectangle where;  // in the bitmap's pixels
    };
    const Change changes[] = {
        {"setPixel32", [](rt::BitmapData& d) { d.setPixel32(1500, 900, 0xFF00FF00); }, {1500, 900, 1, 1}},
        {"fillRect",
         [](rt::BitmapData& d) { d.fillRect(rt::Rectangle(10, 20, 30, 40), 0xFF0000FF); },
         {10, 20, 30, 40}},
        {"dispose", [](rt::BitmapData& d) { d.dispose(); }, {0, 0, 2000, 1000}},
        {"draw",
         [](rt::BitmapData& d) {
             auto dot = box(0, 0, 4, 4);
             d.draw(*dot);
         },
         // With room for the edges of what was drawn.
         {0, 0, 6, 6}},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        Scene s;
        // 2000 x 1000 pixels shown at (10, 5) at half scale, so a pixel at (x, y) lands at (10 +
        // x/2, 5 + y/2).
        auto data = std::make_shared<rt::BitmapData>(2000, 1000, true, 0xFF808080);
        auto bitmap = rt::make<rt::Bitmap>(data);
        bitmap->setX(10);
        bitmap->setY(5);
        bitmap->setScaleX(0.5);
        bitmap->setScaleY(0.5);
        s.stage->addChild(bitmap);
        s.look();
        // Each change of the pixels must raise the tree stamp of the bitmap showing them and of
        // the stage above it.
        const uint64_t before = bitmap->treeChangedAt();
        c.apply(*data);
        EXPECT_GT(bitmap->treeChangedAt(), before);
        EXPECT_GT(s.stage->treeChangedAt(), before);
        auto d = s.look();
        EXPECT_FALSE(d.everything);
        // A worked case: setPixel32 at (1500, 900) shows at (760, 455, 0.5, 0.5), and its total
        // may reach 1.5 x 1.5. fillRect shows at (15, 15, 15, 20). dispose shows as the whole (10,
        // 5, 1000, 500).
        const rt::Rectangle shown(10 + c.where.x / 2, 5 + c.where.y / 2, c.where.width / 2, c.where.height / 2);
        EXPECT_TRUE(covers(d, shown));
        // With the neighbours that a smoothed drawing blends them into.
        EXPECT_LE(total(d), (shown.width + 1) * (shown.height + 1));
        EXPECT_TRUE(s.look().none());
    }
}

// Both bitmaps share one BitmapData, one at x 0 and one at x 500. A pixel at (2, 3) must be marked
// at (2, 3) and at (502, 3).
TEST(ChangedAreas, ABitmapsPixelsChangeEveryBitmapThatShowsThem) {
    Scene s;
    auto data = std::make_shared<rt::BitmapData>(10, 10, true, 0);
    auto a = rt::make<rt::Bitmap>(data), b = rt::make<rt::Bitmap>(data);
    b->setX(500);
    s.stage->addChild(a);
    s.stage->addChild(b);
    s.look();
    data->setPixel32(2, 3, 0xFFFFFFFF);
    auto d = s.look();
    EXPECT_TRUE(covers(d, rt::Rectangle(2, 3, 1, 1)));
    EXPECT_TRUE(covers(d, rt::Rectangle(502, 3, 1, 1)));
    // A bitmap that shows other pixels now is no longer told.
    b->setBitmapData(std::make_shared<rt::BitmapData>(10, 10, true, 0));
    s.look();
    data->setPixel32(2, 3, 0);
    d = s.look();
    EXPECT_FALSE(touches(d, rt::Rectangle(500, 0, 10, 10)));
    // The version of the pixels grows with every change, here a fillRect.
    const uint64_t v = data->version();
    data->fillRect(rt::Rectangle(0, 0, 1, 1), 0xFF000000);
    EXPECT_GT(data->version(), v);
}

// Every change of a bitmap's pixels asks for a drawing of the stage that shows them.
TEST(ChangedAreas, ChangedPixelsAskForADrawing) {
    auto stage = rt::make<rt::Stage>();
    auto data = std::make_shared<rt::BitmapData>(300, 300, true, 0);
    stage->addChild(rt::make<rt::Bitmap>(data));
    const std::function<void()> changes[] = {
        [&] { data->setPixel32(7, 7, 0xFF000000); },
        [&] { data->fillRect(rt::Rectangle(0, 0, 2, 2), 0xFFFFFFFF); },
        [&] { data->dispose(); },
        [&] { data->draw(*box(0, 0, 3, 3)); },
    };
    for (const auto& change : changes) {
        // The flag is cleared first, so the check after each change sees only what that change
        // set.
        rt::DisplayObject::takeChanged();
        change();
        EXPECT_TRUE(rt::DisplayObject::takeChanged());
    }
}

// changeCounter is a single counter for all objects. Changing a raises its own changedAt, and the
// treeChangedAt of each ancestor up to the stage. The group's own changedAt and the sibling b stay
// at or below the value seen.
TEST(ChangeStamps, AChangeStampsTheObjectAndItsAncestorsOnly) {
    auto stage = rt::make<rt::Stage>();
    auto group = rt::make<rt::Sprite>();
    auto a = box(0, 0, 10, 10), b = box(20, 0, 10, 10);
    group->addChild(a);
    stage->addChild(group);
    stage->addChild(b);
    const uint64_t seen = rt::DisplayObject::changeCounter();
    a->setY(5);
    EXPECT_GT(a->changedAt(), seen);
    EXPECT_GT(group->treeChangedAt(), seen);
    EXPECT_GT(stage->treeChangedAt(), seen);
    EXPECT_LE(group->changedAt(), seen);
    EXPECT_LE(b->treeChangedAt(), seen);
    // What a mask lets show is its object's look.
    group->setMask(b);
    const uint64_t masked = rt::DisplayObject::changeCounter();
    b->graphics().drawRect(0, 0, 1, 1);
    EXPECT_GT(group->changedAt(), masked);
}

// Each step reads the outer bounds again, so bounds kept from before must follow every change
// below. Leaf at x 30 with 50 wide of drawing gives a right edge of 80. Scaling the middle's y by
// 2 doubles the leaf's height of 10 to a bottom of 20.
TEST(KeptBounds, BoundsFollowEveryChangeBelow) {
    auto outer = rt::make<rt::Sprite>();
    auto middle = rt::make<rt::Sprite>();
    auto leaf = box(0, 0, 10, 10);
    middle->addChild(leaf);
    outer->addChild(middle);
    auto right = [&] { return outer->getBounds(outer.get()).right(); };
    EXPECT_EQ(right(), 10);
    leaf->setX(30);
    EXPECT_EQ(right(), 40);
    leaf->graphics().drawRect(0, 0, 50, 5);
    EXPECT_EQ(right(), 80);
    middle->setScaleY(2);
    EXPECT_EQ(outer->getBounds(outer.get()).bottom(), 20);
    auto text = rt::make<rt::TextField>();
    text->setWidth(200);
    // A text field 200 wide at x 0 takes the right edge to 200. Removing it brings the edge back
    // to 80.
    middle->addChild(text);
    EXPECT_EQ(right(), 200);
    text->setWidth(250);
    EXPECT_EQ(right(), 250);
    middle->removeChild(text.get());
    EXPECT_EQ(right(), 80);
    // A bitmap with no pixels adds nothing to the bounds until it is given data 300 wide.
    auto bitmap = rt::make<rt::Bitmap>();
    middle->addChild(bitmap);
    EXPECT_EQ(right(), 80);
    bitmap->setBitmapData(std::make_shared<rt::BitmapData>(300, 2, true, 0));
    EXPECT_EQ(right(), 300);
}

}  // namespace
