/*
 * Tests the menu controller AEMenu. setUp, given a page of links, loads each link's icon and calls
 * the ready function once all have loaded. It then builds a main bar and a pages bar as children
 * of the last controller made, choosing the small or tablet pair by device. Static mode functions
 * show, hide and fade whole bars, and a tap on an icon makes the controller send a PAGE_CHANGED
 * event carrying that icon's link. A peer class reads the private bars, mode and icon list for the
 * checks.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "IconBook.h"
#include "app/events/PageEvent.h"
#include "app/menu/AEMenu.h"
#include "com/tesmarok/Syncer.h"
#include "myAsCSS/MyAsCSS.h"
#include "platform/core/Trace.h"
#include "platform/system/DeviceProfile.h"

namespace app::menu {

// Reaches the controller's private bars and state for checks only.
class AEMenuTestPeer {
public:
    // All four bars are read through these. On a phone the tablet pair exists but stays off the
    // display list and empty.
    static MainMenuForTablets* mainSmall() { return AEMenu::ME->menu_main_small.get(); }
    static MainMenuForTablets* mainTablet() { return AEMenu::ME->menu_main_tablet.get(); }
    static MainMenuForTablets* pagesSmall() { return AEMenu::ME->menu_pages_small.get(); }
    static MainMenuForTablets* pagesTablet() { return AEMenu::ME->menu_pages_tablet.get(); }
    static std::vector<MainMenuForTablets*> all() { return {mainSmall(), mainTablet(), pagesSmall(), pagesTablet()}; }
    static uint32_t mode() { return AEMenu::mode; }
    static const std::vector<std::shared_ptr<IconClass>>& icons() { return *AEMenu::Icons; }
};

}  // namespace app::menu

namespace {

using app::events::PageEvent;
using app::menu::AEMenu;
using app::menu::IconClass;
using app::menu::MainMenuForTablets;
using icontest::IconBook;
using myAsCSS::MyAsCSS;
using AEPeer = app::menu::AEMenuTestPeer;

class AEMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        menu = rt::make<AEMenu>();
        // The controller's bars are built as its children; on the stage they can take the player's
        // taps.
        book.player.stage().addChild(menu);
        // Collects, in order, the link of every page request the controller sends out.
        menu->addListener(PageEvent::PAGE_CHANGED, rt::ListenerKey{this, "request"}, {},
                          [this](rt::Event& e) { requests.push_back(dynamic_cast<PageEvent&>(e).linkData); });
    }
    // Three links whose icons differ in size, so that the order can be told.
    std::vector<std::shared_ptr<contents::LinkData>> threeLinks() {
        book.image("big.png", 400, 400);
        book.image("small.png", 10, 10);
        book.image("mid.png", 40, 40);
        return {IconBook::link("first", "big.png"), IconBook::link("second", "small.png"),
                IconBook::link("third", "mid.png")};
    }
    void startAndWait(const std::vector<std::shared_ptr<contents::LinkData>>& links) {
        AEMenu::setUp(IconBook::page(links), [this] {
            ++ready;
            // Counting children here shows whether the bars exist yet when the ready function
            // runs.
            barsWhenReady = menu->numChildren();
        });
        ASSERT_TRUE(book.tickUntil([&] { return ready > 0; }));
    }
    // Left edge of the layout area: it is centred in the original stage width, so half the spare
    // width lies on each side.
    static double left() { return (MyAsCSS::stageOrgWidth() - MyAsCSS::stageWidth) / 2; }

    IconBook book;
    std::shared_ptr<AEMenu> menu;
    std::vector<std::shared_ptr<contents::LinkData>> requests;
    int ready = 0;
    int barsWhenReady = -1;
};

TEST_F(AEMenuTest, ThreeLinksOnAPhoneBuildTwoBarsOfLargerIconsAfterTheLastLoad) {
    auto links = threeLinks();
    startAndWait(links);
    book.settle(5);
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(barsWhenReady, 0);  // the ready function runs before the bars are built
    ASSERT_EQ(menu->numChildren(), 2);
    EXPECT_EQ(menu->getChildAt(0), AEPeer::mainSmall());
    EXPECT_EQ(menu->getChildAt(1), AEPeer::pagesSmall());
    EXPECT_EQ(AEPeer::mainSmall()->y(), 0);
    EXPECT_EQ(AEPeer::pagesSmall()->y(), 20);
    EXPECT_EQ(AEPeer::mainTablet()->parent(), nullptr);
    EXPECT_EQ(AEPeer::pagesTablet()->parent(), nullptr);
    EXPECT_EQ(AEPeer::mainTablet()->numChildren(), 0);

    double W = MyAsCSS::stageWidth;
    double sizes[] = {400, 10, 40};
    for (auto* bar : {AEPeer::mainSmall(), AEPeer::pagesSmall()}) {
        ASSERT_EQ(bar->numChildren(), 3);
        for (int i = 0; i < 3; ++i) {
            auto* icon = bar->getChildAt(i);
            EXPECT_DOUBLE_EQ(icon->scaleX(), 1.2);
            // With n icons, icon i sits at (i+1)/(n+1) of the width: quarters here, so with W of
            // 1000 the first icon is at left plus 250.
            EXPECT_DOUBLE_EQ(icon->x(), left() + (i + 1) * W / 4) << i;
            EXPECT_DOUBLE_EQ(icon->height(), sizes[i] * 1.2) << i;  // link order, whatever the load order
        }
    }
    ASSERT_EQ(AEPeer::icons().size(), 3u);
    for (auto* bar : AEPeer::all()) EXPECT_FALSE(bar->mouseEnabled());
}

TEST_F(AEMenuTest, ATabletGetsTheTabletBarsAtFullSize) {
    book.useDevice(rt::DeviceProfile::tablet());
    book.image("a.png", 40, 40);
    startAndWait({IconBook::link("a", "a.png")});
    ASSERT_EQ(menu->numChildren(), 2);
    EXPECT_EQ(menu->getChildAt(0), AEPeer::mainTablet());
    EXPECT_EQ(menu->getChildAt(1), AEPeer::pagesTablet());
    EXPECT_EQ(AEPeer::pagesTablet()->y(), 20);
    EXPECT_DOUBLE_EQ(AEPeer::mainTablet()->getChildAt(0)->scaleX(), 1);
    // One icon: (0+1)/(1+1) of the width, the middle.
    EXPECT_DOUBLE_EQ(AEPeer::mainTablet()->getChildAt(0)->x(), left() + MyAsCSS::stageWidth / 2);
}

TEST_F(AEMenuTest, ModesShowAndHideWholeBarsAndOnlyModeZeroHides) {
    startAndWait(threeLinks());
    book.player.tick();
    rt::TraceCapture cap;
    AEMenu::mode_home();
    EXPECT_EQ(AEPeer::mode(), 1u);
    EXPECT_TRUE(AEPeer::mainSmall()->visible());
    EXPECT_TRUE(AEPeer::mainTablet()->visible());  // off the display list, shown all the same
    EXPECT_FALSE(AEPeer::pagesSmall()->visible());
    AEMenu::mode_externalPages();
    EXPECT_EQ(AEPeer::mode(), 2u);
    for (auto* bar : AEPeer::all()) {
        EXPECT_TRUE(bar->visible());
        EXPECT_TRUE(bar->mouseEnabled());
    }
    book.player.tick(4);
    double shownAlpha = AEPeer::mainSmall()->alpha();
    // Four ticks of fade at 0.05 each, starting from 0, give 0.2.
    EXPECT_NEAR(shownAlpha, 0.2, 1e-9);

    // Hiding while fading in: the fade turns where it stands, and taps stop at once.
    AEMenu::mode_init();
    EXPECT_EQ(AEPeer::mode(), 0u);
    for (auto* bar : AEPeer::all()) EXPECT_FALSE(bar->mouseEnabled());
    book.player.tick();
    EXPECT_NEAR(AEPeer::mainSmall()->alpha(), shownAlpha - 0.05, 1e-9);
    // From 0.15 the fade reaches 0 within three ticks; ten ticks are ample for every bar to end
    // hidden.
    book.player.tick(10);
    for (auto* bar : AEPeer::all()) EXPECT_FALSE(bar->visible());
    EXPECT_EQ(cap.traces(),
              (std::vector<std::string>{"show the home page menu", "show the pages menu", "hide all menus"}));
}

TEST_F(AEMenuTest, EitherCopyOfAnIconRequestsTheSamePage) {
    auto links = threeLinks();
    startAndWait(links);
    double W = MyAsCSS::stageWidth;
    double x = left() + 3 * W / 4;         // the third icon, 40 by 40 at scale 1.2
    double y = MyAsCSS::stageHeight - 48;  // its centre in the main bar
    ASSERT_GT(x, 0);

    AEMenu::mode_home();
    book.player.tap(x, y);
    AEMenu::mode_init();
    book.player.tick(30);
    book.player.tap(x, y);  // hidden bars take no taps
    AEMenu::mode_externalPages();
    // The pages bar stands 20 below the main bar (its y is 20), so its copy of the same icon is
    // hit 20 lower.
    book.player.tap(x, y + 20);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], links[2]);
    EXPECT_EQ(requests[1], links[2]);
}

TEST_F(AEMenuTest, AnIconThatNeverArrivesKeepsTheBarsFromBeingBuilt) {
    book.image("a.png", 40, 40);
    AEMenu::setUp(IconBook::page({IconBook::link("a", "a.png"), IconBook::link("b", "missing.png")}),
                  [this] { ++ready; });
    // The missing image never loads, so the ready function never runs and no bar is made, although
    // a.png did load.
    book.settle();
    EXPECT_EQ(ready, 0);
    EXPECT_EQ(menu->numChildren(), 0);
    EXPECT_THROW(AEMenu::mode_home(), rt::TypeError);  // no bars to show
}

TEST_F(AEMenuTest, APageWithoutLinksLoadsNothing) {
    // No links: no icon load starts, Icons stays empty and ready is never called.
    AEMenu::setUp(IconBook::page({}), [this] { ++ready; });
    book.settle(10);
    EXPECT_EQ(ready, 0);
    EXPECT_EQ(menu->numChildren(), 0);
    EXPECT_TRUE(AEPeer::icons().empty());
}

TEST_F(AEMenuTest, TheLastControllerMadeIsTheOne) {
    // Made after the fixture's controller, this one receives the bars: setUp works on the most
    // recently made AEMenu.
    auto second = rt::make<AEMenu>();
    book.image("a.png", 40, 40);
    AEMenu::setUp(IconBook::page({IconBook::link("a", "a.png")}), [this] { ++ready; });
    ASSERT_TRUE(book.tickUntil([&] { return ready > 0; }));
    EXPECT_EQ(menu->numChildren(), 0);
    EXPECT_EQ(second->numChildren(), 2);
}

}  // namespace
