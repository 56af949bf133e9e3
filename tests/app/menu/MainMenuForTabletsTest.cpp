/*
 * Checks the tablet bar, which lays out copies of loaded icons along the bottom of the layout area
 * and fades in and out. Icons are loaded first, since a copy needs the loaded image.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "IconBook.h"
#include "app/menu/IconClass.h"
#include "app/menu/MainMenuForTablets.h"
#include "myAsCSS/MyAsCSS.h"

namespace {

using app::menu::IconClass;
using app::menu::MainMenuForTablets;
using icontest::IconBook;
using myAsCSS::MyAsCSS;

class MainMenuForTabletsTest : public ::testing::Test {
protected:
    // Writes one image per size as i0.png, i1.png and so on, then waits, bounded, until every
    // icon's callback has run.
    std::vector<std::shared_ptr<IconClass>> loadIcons(const std::vector<std::pair<int, int>>& sizes) {
        std::vector<std::shared_ptr<IconClass>> icons;
        int loaded = 0;
        for (size_t i = 0; i < sizes.size(); ++i) {
            std::string file = "i" + std::to_string(i) + ".png";
            book.image(file, sizes[i].first, sizes[i].second);
            icons.push_back(rt::make<IconClass>(IconBook::link("p" + std::to_string(i), file), [&] { ++loaded; }));
        }
        EXPECT_TRUE(book.tickUntil([&] { return loaded == static_cast<int>(sizes.size()); }));
        return icons;
    }
    // The stage x of the layout area's left edge: half of the original width less the layout
    // width, negative when the layout is wider.
    static double left() { return (MyAsCSS::stageOrgWidth() - MyAsCSS::stageWidth) / 2; }

    IconBook book;
};

TEST_F(MainMenuForTabletsTest, ABarStartsHiddenAndRefusingTaps) {
    auto bar = rt::make<MainMenuForTablets>();
    EXPECT_EQ(bar->alpha(), 0);
    EXPECT_FALSE(bar->mouseEnabled());
    EXPECT_FALSE(bar->mouseChildren());
    book.player.tick();
    EXPECT_FALSE(bar->visible());
    EXPECT_EQ(bar->alpha(), 0);
}

TEST_F(MainMenuForTabletsTest, IconCopiesAreSpacedEvenlyAcrossTheLayoutWidth) {
    // The phone's layout area is wider than the authored stage: its left edge is off-stage.
    ASSERT_LT(left(), 0);
    auto icons = loadIcons({{40, 40}, {60, 20}, {30, 50}});
    auto bar = rt::make<MainMenuForTablets>();
    // With n icons the copies stand at left() + (i + 1) * W / (n + 1); for three that is W/4, W/2
    // and 3W/4.
    bar->setUp(icons, 1.2);
    ASSERT_EQ(bar->numChildren(), 3);
    double W = MyAsCSS::stageWidth;
    double heights[] = {40, 20, 50};
    for (int i = 0; i < 3; ++i) {
        auto* copy = dynamic_cast<IconClass*>(bar->getChildAt(i));
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, icons[static_cast<size_t>(i)].get());  // a copy, not the icon itself
        EXPECT_DOUBLE_EQ(copy->scaleX(), 1.2);
        EXPECT_DOUBLE_EQ(copy->scaleY(), 1.2);
        EXPECT_DOUBLE_EQ(copy->x(), left() + (i + 1) * W / 4) << i;
        // Each copy's y is the stage height less its image height times the scale: the 20-high
        // image at 1.2 gives stageHeight - 24.
        EXPECT_DOUBLE_EQ(copy->y(), MyAsCSS::stageHeight - heights[i] * 1.2) << i;
    }
    // The bar holds copies, so the originals stay unattached.
    EXPECT_EQ(icons[0]->parent(), nullptr);
}

TEST_F(MainMenuForTabletsTest, OneIconSitsInTheMiddle) {
    auto icons = loadIcons({{40, 40}});
    auto bar = rt::make<MainMenuForTablets>();
    bar->setUp(icons);
    EXPECT_DOUBLE_EQ(bar->getChildAt(0)->x(), left() + MyAsCSS::stageWidth / 2);
    EXPECT_DOUBLE_EQ(bar->getChildAt(0)->scaleX(), 1);
}

TEST_F(MainMenuForTabletsTest, ShowAndHideFadeFromWhereTheBarStands) {
    auto bar = rt::make<MainMenuForTablets>();
    book.player.tick();
    bar->show();
    EXPECT_TRUE(bar->visible());
    EXPECT_TRUE(bar->mouseEnabled());
    EXPECT_TRUE(bar->mouseChildren());
    book.player.tick(4);
    // The fade steps 0.05 per tick, so four ticks from 0 give 0.2.
    EXPECT_NEAR(bar->alpha(), 0.2, 1e-9);
    bar->hide();
    EXPECT_FALSE(bar->mouseEnabled());
    EXPECT_FALSE(bar->mouseChildren());
    book.player.tick();
    // Hiding fades from the current 0.2, not from 1; after one tick the bar is still visible.
    EXPECT_NEAR(bar->alpha(), 0.15, 1e-9);
    EXPECT_TRUE(bar->visible());
    book.player.tick(4);
    EXPECT_FALSE(bar->visible());
    bar->show();
    // Thirty ticks are more than the twenty a full fade from 0 takes at 0.05.
    book.player.tick(30);
    EXPECT_EQ(bar->alpha(), 1);
}

}  // namespace
