/*
 * Drives the background and system bar classes through a small art document. The fixture registers
 * both classes, builds the document in a player, and logs the background's frame each time it
 * sends its ready event. The tests tick the player and check three things: the background steps
 * one frame per tick towards its target label, it announces its arrival one step early, and the
 * bar fades in and steps between its first and last frames by mode.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "AnimData.h"
#include "app/MainAnim.h"
#include "app/events/AppEvents.h"
#include "platform/art/ArtFile.h"
#include "platform/display/ArtBuilder.h"
#include "platform/player/Player.h"
#include "systemMenu/SystemMenu.h"

namespace {

// Home at frame 3, inner at frame 8.
const char* kArt = R"(<art document="Doc" fps="24">
  <symbol name="Doc"><child name="bg" symbol="Bg"/><child name="bar" symbol="Bar"/></symbol>
  <symbol name="Bg" class="MainAnim" frames="10">
    <label name="home" frame="3"/><label name="inner" frame="8"/>
  </symbol>
  <symbol name="Bar" class="SystemMenu" frames="5"><rect width="100" height="20"/></symbol>
</art>)";

// Records the background's frame at each ready event, so a test can tell whether the event went
// out before or after the last step.
struct ReadyLog : rt::Trackable {
    std::vector<int> framesAtEvent;
    void on(rt::Event& e) {
        framesAtEvent.push_back(static_cast<app::MainAnim*>(e.target()->asDisplayObject())->currentFrame());
    }
};

class Background : public ::testing::Test {
protected:
    void SetUp() override {
        std::string err;
        auto art = rt::ArtFile::parse(kArt, &err);
        ASSERT_TRUE(art) << err;
        // Registered before the document starts, so the Bg and Bar symbols, whose class attributes
        // name these classes, are built as them; ME then holds the built background.
        rt::ArtBuilder::registerClass(u"MainAnim", [] { return rt::make<app::MainAnim>(); });
        rt::ArtBuilder::registerClass(u"SystemMenu", [] { return rt::make<systemMenu::SystemMenu>(); });
        player.useArt(std::move(*art));
        player.startDocument();
        bg = app::MainAnim::ME.get();
        ASSERT_TRUE(bg);
        bg->addEventListener(app::events::AppEvents::MAIN_ANIM_READY, &log, &ReadyLog::on);
    }
    rt::Player player;
    app::MainAnim* bg = nullptr;
    ReadyLog log;
};

}  // namespace

// Traced: resting on 1, goHome sends nothing at once, steps to 2 in the first tick, and sends the
// event on 2 in the second tick before landing on 3. A second goHome on 3 sends at once.
TEST_F(Background, SettlesOnFrameOneThenWalksHomeAnnouncingOneStepEarly) {
    // Its own timeline ran it to frame 2 in the first tick; the step then brings it back.
    player.tick(1);
    EXPECT_EQ(bg->currentFrame(), 1);
    log.framesAtEvent.clear();
    player.tick(3);
    EXPECT_EQ(bg->currentFrame(), 1);  // target 1: it rests
    bg->goHome();
    EXPECT_TRUE(log.framesAtEvent.empty());
    player.tick(1);
    EXPECT_TRUE(log.framesAtEvent.empty());
    player.tick(1);
    EXPECT_EQ(log.framesAtEvent, std::vector<int>{2});  // sent before the last step
    EXPECT_EQ(bg->currentFrame(), 3);
    bg->goHome();  // already there: at once, without moving
    EXPECT_EQ(log.framesAtEvent, (std::vector<int>{2, 3}));
    player.tick(5);
    EXPECT_EQ(bg->currentFrame(), 3);
    EXPECT_EQ(log.framesAtEvent.size(), 2u);
}

TEST_F(Background, ChangingTargetMidTripReversesAndOnlyTheFinalArrivalIsAnnounced) {
    player.tick(1);
    bg->goHome();
    player.tick(2);
    log.framesAtEvent.clear();
    bg->goInternalPage();
    player.tick(2);  // 3 -> 5
    // Turned back on 5, it walks to 4 and then 3. It sends its one event on 4, a step before home;
    // the trip towards inner never arrived, so that trip sent nothing.
    bg->goHome();
    player.tick(10);
    EXPECT_EQ(bg->currentFrame(), 3);
    EXPECT_EQ(log.framesAtEvent, std::vector<int>{4});
}

TEST_F(Background, SystemBarIsDeafUntilSetUpAndFollowsItsMode) {
    auto* bar = systemMenu::SystemMenu::ME.get();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->alpha(), 0);
    EXPECT_FALSE(bar->mouseEnabled());
    EXPECT_FALSE(bar->mouseChildren());
    bar->setUp();
    EXPECT_TRUE(bar->mouseEnabled());
    player.tick(25);
    EXPECT_GE(bar->alpha(), 1);
    bar->mode1();
    player.tick(2);
    // One frame a tick from frame 1: two ticks reach 3, and five more stop on the last frame, 5.
    EXPECT_EQ(bar->currentFrame(), 3);
    player.tick(5);
    EXPECT_EQ(bar->currentFrame(), 5);
    bar->mode0();
    player.tick(10);
    EXPECT_EQ(bar->currentFrame(), 1);
}

// The bar fades in over the frames after its set-up, one fade step a frame, rather than showing
// at once.
TEST_F(Background, SystemBarFadesInFrameByFrameAfterItsSetUp) {
    auto* bar = systemMenu::SystemMenu::ME.get();
    ASSERT_TRUE(bar);
    bar->setUp();
    EXPECT_EQ(bar->alpha(), 0);
    std::vector<double> seen;
    for (int i = 0; i < 100 && bar->alpha() < 1; ++i) {
        player.tick();
        seen.push_back(bar->alpha());
    }
    ASSERT_FALSE(seen.empty());
    // Alpha after the k-th frame is k times AnimData::alphaV, capped at 1. With a step of 0.25,
    // for instance, it runs 0.25, 0.5, 0.75, 1.
    for (size_t k = 0; k < seen.size(); ++k)
        EXPECT_NEAR(seen[k], std::min(1.0, double(k + 1) * AnimData::alphaV), 1e-9) << "after frame " << k + 1;
    EXPECT_EQ(seen.back(), 1);
}
