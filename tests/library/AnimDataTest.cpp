/*
 * Tests AnimData's fades and timeline stepping, which advance on each Player::tick while the clip
 * holds an ENTER_FRAME listener. The cases check the step a fade chooses from its time and the
 * tick on which it ends. They also check that the completion runs once, that fade out hides the
 * clip and fade in shows it, and that a new fade replaces the running one. Leaving the stage or
 * calling cansel stops a fade without completion. forward and rewind move one frame per tick and
 * stop at either end of the timeline.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "AnimData.h"
#include "platform/art/ArtFile.h"
#include "platform/core/Trace.h"
#include "platform/display/ArtBuilder.h"
#include "platform/player/Player.h"

namespace {

// Each TEST_F gets a fresh Player, so listeners left by one test cannot tick in another.
struct Fades : ::testing::Test {
    // Clips go on the stage because a fade stops once its clip leaves it, as the last fade test
    // shows.
    std::shared_ptr<rt::MovieClip> clipOnStage() {
        auto c = rt::make<rt::MovieClip>();
        player.stage().addChild(c);
        return c;
    }
    // The alphas a fade reaches, tick by tick, until it ends or n ticks have passed.
    std::vector<double> run(rt::MovieClip& c, int n) {
        std::vector<double> seen;
        // The loop ends when the fade drops its ENTER_FRAME listener. n caps a fade that never
        // ends, so the size check then fails instead of hanging.
        for (int i = 0; i < n && c.hasEventListener(rt::Event::ENTER_FRAME); ++i) {
            player.tick();
            seen.push_back(c.alpha());
        }
        return seen;
    }
    rt::Player player;
};

}  // namespace

TEST_F(Fades, StepChoiceByFadeTime) {
    // A fade in from 0 or out from 1: the step each tick, and the tick at which the alpha
    // passes 1 (or 0) and the fade ends. Twenty steps of 0.05 add up to 1.0000000000000002 in
    // doubles, just past 1, and take 1 down to -3e-16: both end on the 20th tick.
    struct Case {
        bool in;
        double fadeTime;
        double step;
        int ticks;
    };
    // fadeTime is used as the step when it lies in the range the cases show: 0.5, 0.25 and 0.999,
    // and 1 for a fade in. Other values fall back to 0.05, among them 0, negatives, 1.5, and 1 for
    // a fade out. A fade ends on the first tick that passes beyond the end; reaching the end
    // exactly is not enough. For example, step 0.5 gives 0.5, then 1.0, and the third tick passes
    // 1 and ends.
    const Case cases[] = {
        {true, 1, 1, 2},       {false, 1, 0.05, 20},     {true, 0, 0.05, 20},   {false, 0, 0.05, 20},
        {true, -2, 0.05, 20},  {false, -2, 0.05, 20},    {true, 0.5, 0.5, 3},   {false, 0.5, 0.5, 3},
        {true, 1.5, 0.05, 20}, {false, 0.999, 0.999, 2}, {true, 0.25, 0.25, 5}, {false, 0.25, 0.25, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.in ? "in " : "out ") + std::to_string(c.fadeTime));
        auto clip = clipOnStage();
        // Starting at 0 or 1 makes every expected alpha k times the step, counted from that end.
        double from = c.in ? 0 : 1;
        clip->setAlpha(from);
        int done = 0;
        if (c.in)
            AnimData::fadeIn(
                clip.get(), [&] { ++done; }, c.fadeTime);
        else
            AnimData::fadeOut(
                clip.get(), [&] { ++done; }, c.fadeTime);
        auto seen = run(*clip, 100);
        ASSERT_EQ(static_cast<int>(seen.size()), c.ticks);
        // Only the ticks before the last are compared with k times the step. The last tick is
        // clamped exactly to 1 or 0.
        for (int k = 1; k < c.ticks; ++k)
            EXPECT_NEAR(seen[k - 1], c.in ? k * c.step : 1 - k * c.step, 1e-12) << "tick " << k;
        EXPECT_EQ(seen.back(), c.in ? 1 : 0);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(clip->visible(), c.in);
    }
}

TEST_F(Fades, FadeInWithStepOneEndsOnTheSecondTick) {
    auto clip = clipOnStage();
    clip->setAlpha(0);
    clip->setVisible(false);
    bool done = false;
    AnimData::fadeIn(
        clip.get(), [&] { done = true; }, 1);
    // fadeIn shows the clip at once, before any tick.
    EXPECT_TRUE(clip->visible());
    player.tick();
    EXPECT_EQ(clip->alpha(), 1);
    EXPECT_FALSE(done);
    player.tick();
    EXPECT_EQ(clip->alpha(), 1);
    EXPECT_TRUE(done);
    // Ending removes both listeners the fade added, the frame one and the one that watches for
    // leaving the stage.
    EXPECT_FALSE(clip->hasEventListener(rt::Event::ENTER_FRAME));
    EXPECT_FALSE(clip->hasEventListener(rt::Event::REMOVED_FROM_STAGE));
}

TEST_F(Fades, FromWhereTheClipStands) {
    auto full = clipOnStage();
    int done = 0;
    // Alpha starts at 1 by default, so the first 0.05 step passes 1 and the fade ends on that
    // tick.
    AnimData::fadeIn(full.get(), [&] { ++done; });
    player.tick();
    EXPECT_EQ(full->alpha(), 1);
    EXPECT_EQ(done, 1);

    auto half = clipOnStage();
    half->setAlpha(0.5);
    AnimData::fadeIn(half.get());
    player.tick();
    // Without a fadeTime the step is 0.05, added to where the clip stands: 0.5 + 0.05.
    EXPECT_DOUBLE_EQ(half->alpha(), 0.55);

    auto out = clipOnStage();
    out->setAlpha(0.12);
    AnimData::fadeOut(out.get(), nullptr, 0.05);
    // Two steps of 0.05 from 0.12 give 0.02. The third tick would give -0.03, which is clamped to
    // 0 and hides the clip.
    player.tick(2);
    EXPECT_TRUE(out->visible());
    EXPECT_NEAR(out->alpha(), 0.02, 1e-12);
    player.tick();
    EXPECT_FALSE(out->visible());
    EXPECT_EQ(out->alpha(), 0);
}

TEST_F(Fades, ANewFadeReplacesTheRunningOne) {
    auto clip = clipOnStage();
    clip->setAlpha(0);
    std::vector<std::string> calls;
    AnimData::fadeIn(
        clip.get(), [&] { calls.push_back("in"); }, 0.1);
    player.tick(3);
    EXPECT_NEAR(clip->alpha(), 0.3, 1e-12);
    AnimData::fadeOut(
        clip.get(), [&] { calls.push_back("out"); }, 0.1);
    player.tick();
    // The fade out starts from the 0.3 the fade in reached. The fade in's completion never runs,
    // and only one frame listener remains.
    EXPECT_NEAR(clip->alpha(), 0.2, 1e-12);
    player.tick(10);
    EXPECT_EQ(calls, std::vector<std::string>{"out"});
    EXPECT_FALSE(clip->visible());
    EXPECT_EQ(clip->listenerCount(rt::Event::ENTER_FRAME), 0u);
}

TEST_F(Fades, TwoClipsKeepTheirOwnStepAndCompletion) {
    auto a = clipOnStage();
    auto b = clipOnStage();
    a->setAlpha(0);
    b->setAlpha(0);
    std::vector<std::string> calls;
    AnimData::fadeIn(
        a.get(), [&] { calls.push_back("a"); }, 0.5);
    AnimData::fadeIn(
        b.get(), [&] { calls.push_back("b"); }, 0.25);
    player.tick();
    // Each clip keeps its own step. a ends on its third tick (0.5, 1, past 1) and b on its fifth.
    EXPECT_EQ(a->alpha(), 0.5);
    EXPECT_EQ(b->alpha(), 0.25);
    player.tick(2);
    EXPECT_EQ(calls, std::vector<std::string>{"a"});
    player.tick(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
}

TEST_F(Fades, ACompletionThatThrowsIsDroppedAndLaterFadesWork) {
    auto clip = clipOnStage();
    rt::TraceCapture cap;
    // Starting from alpha 1 with step 0.5, the fade ends on the third tick and calls the throwing
    // completion.
    AnimData::fadeOut(
        clip.get(), [] { throw std::runtime_error("broken"); }, 0.5);
    player.tick(3);
    EXPECT_FALSE(clip->visible());
    // The exception is dropped without any trace output, and the clip is still hidden.
    EXPECT_TRUE(cap.traces().empty());
    bool done = false;
    AnimData::fadeIn(
        clip.get(), [&] { done = true; }, 0.5);
    player.tick(3);
    EXPECT_TRUE(done);
    EXPECT_EQ(clip->alpha(), 1);
}

TEST_F(Fades, ACompletionMayStartTheNextFadeOnTheSameClip) {
    auto clip = clipOnStage();
    clip->setAlpha(0);
    std::vector<std::string> calls;
    AnimData::fadeIn(
        clip.get(),
        [&] {
            calls.push_back("in");
            // The fade started here must survive the cleanup of the fade that is ending.
            AnimData::fadeOut(
                clip.get(), [&] { calls.push_back("out"); }, 0.5);
        },
        0.5);
    player.tick(3);
    EXPECT_EQ(calls, std::vector<std::string>{"in"});
    player.tick(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"in", "out"}));
}

TEST_F(Fades, LeavingTheStageOrCanselStopsWithoutCompletion) {
    auto holder = rt::make<rt::MovieClip>();
    player.stage().addChild(holder);
    auto inner = rt::make<rt::MovieClip>();
    holder->addChild(inner);
    inner->setAlpha(0);
    bool done = false;
    AnimData::fadeIn(
        inner.get(), [&] { done = true; }, 0.3);
    player.tick();
    // Removing an ancestor from the stage counts as leaving it. Alpha stays at the one step of 0.3
    // already taken, and adding the holder back does not resume the fade.
    player.stage().removeChild(holder.get());
    player.tick(5);
    EXPECT_NEAR(inner->alpha(), 0.3, 1e-12);
    EXPECT_FALSE(done);
    player.stage().addChild(holder);
    player.tick(5);
    EXPECT_NEAR(inner->alpha(), 0.3, 1e-12);

    auto other = clipOnStage();
    AnimData::fadeOut(
        other.get(), [&] { done = true; }, 0.1);
    player.tick(2);
    // After two steps down from 1, alpha is 0.8. cansel also removes the leave-the-stage listener
    // and calls no completion.
    AnimData::cansel(other.get());
    player.tick(20);
    EXPECT_NEAR(other->alpha(), 0.8, 1e-12);
    EXPECT_TRUE(other->visible());
    EXPECT_FALSE(done);
    EXPECT_FALSE(other->hasEventListener(rt::Event::REMOVED_FROM_STAGE));
}

namespace {
// Document Doc holds one child named steps, an instance of the five-frame symbol Steps.
const char* kStepArt = R"(<art width="100" height="100" fps="10" document="Doc">
  <symbol name="Doc"><child name="steps" symbol="Steps"/></symbol>
  <symbol name="Steps" frames="5"/>
</art>)";
}

TEST_F(Fades, TimelineSteppingBackAndForward) {
    std::string err;
    auto art = rt::ArtFile::parse(kStepArt, &err);
    ASSERT_TRUE(art) << err;
    player.useArt(std::move(*art));
    // startDocument's result is cast to a container so its children can be looked up by name.
    auto doc = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(player.startDocument());
    auto* clip = dynamic_cast<rt::MovieClip*>(doc->getChildByName(u"steps"));
    ASSERT_TRUE(clip);
    clip->gotoAndStop(2);

    AnimData::forward(clip);
    std::vector<int> frames;
    for (int i = 0; i < 4; ++i) {
        player.tick();
        frames.push_back(clip->currentFrame());
    }
    // From frame 2 each tick moves one frame. The tick that finds the clip already at 5 removes
    // the listener.
    EXPECT_EQ(frames, (std::vector<int>{3, 4, 5, 5}));
    EXPECT_FALSE(clip->hasEventListener(rt::Event::ENTER_FRAME));

    // Already at the end: one tick, then the listener is gone.
    AnimData::forward(clip);
    player.tick();
    EXPECT_FALSE(clip->hasEventListener(rt::Event::ENTER_FRAME));

    AnimData::rewind(clip);
    player.tick(2);
    EXPECT_EQ(clip->currentFrame(), 3);
    // Starting the other direction cancels this one.
    AnimData::forward(clip);
    // forward cancels the running rewind, so one ENTER_FRAME listener remains rather than two.
    EXPECT_EQ(clip->listenerCount(rt::Event::ENTER_FRAME), 1u);
    player.tick();
    EXPECT_EQ(clip->currentFrame(), 4);
    AnimData::rewind(clip);
    player.tick(10);
    EXPECT_EQ(clip->currentFrame(), 1);
    EXPECT_FALSE(clip->hasEventListener(rt::Event::ENTER_FRAME));
    AnimData::rewind(clip);
    // rewind at frame 1 stays there and is gone after a single tick.
    player.tick();
    EXPECT_EQ(clip->currentFrame(), 1);
    EXPECT_FALSE(clip->hasEventListener(rt::Event::ENTER_FRAME));
}

TEST_F(Fades, FadeAndSteppingRunTogether) {
    std::string err;
    auto art = rt::ArtFile::parse(kStepArt, &err);
    ASSERT_TRUE(art) << err;
    player.useArt(std::move(*art));
    auto doc = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(player.startDocument());
    auto* clip = dynamic_cast<rt::MovieClip*>(doc->getChildByName(u"steps"));
    clip->gotoAndStop(1);
    clip->setAlpha(0);
    // The fade and the stepping each keep their own listener, so both advance on the same tick:
    // two ticks give frame 3 and alpha 0.5.
    AnimData::fadeIn(clip, nullptr, 0.25);
    AnimData::forward(clip);
    player.tick(2);
    EXPECT_EQ(clip->currentFrame(), 3);
    EXPECT_EQ(clip->alpha(), 0.5);
}
