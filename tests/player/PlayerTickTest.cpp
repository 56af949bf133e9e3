/*
 * Tests the player's tick: the order of phases within one tick, that advance() runs every frame
 * that falls due in the time given, and that a listener which drops its own object mid-broadcast
 * does no harm. TickRecorder appends its tag to a shared log so that the order of calls can be
 * compared.
 */
#include <gtest/gtest.h>

#include "platform/core/Runtime.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Sprite.h"
#include "platform/player/Player.h"
#include "platform/system/Timer.h"

namespace {

struct TickRecorder : rt::Trackable {
    TickRecorder(std::vector<std::string>* l, std::string t) : log(l), tag(std::move(t)) {}
    std::vector<std::string>* log;
    std::string tag;
    // Records only which listener ran; the event itself is ignored.
    void on(rt::Event&) { log->push_back(tag); }
};

}  // namespace

TEST(PlayerTick, PhasesRunInTheWrittenOrder) {
    rt::Player player;  // 24 fps by default
    std::vector<std::string> log;
    rt::Timer timer(10);
    TickRecorder onTimer(&log, "timer");
    timer.addEventListener(rt::TimerEvent::TIMER, &onTimer, &TickRecorder::on);
    timer.start();
    rt::Runtime::queue().post([&] { log.push_back("task"); });
    auto offStage = rt::make<rt::Sprite>();  // ENTER_FRAME reaches objects off the stage too
    auto onStage = rt::make<rt::Sprite>();
    player.stage().addChild(onStage);
    TickRecorder first(&log, "frame off"), second(&log, "frame on");
    offStage->addEventListener(rt::Event::ENTER_FRAME, &first, &TickRecorder::on);
    onStage->addEventListener(rt::Event::ENTER_FRAME, &second, &TickRecorder::on);
    player.tick();
    // 41.7 ms passed: the 10 ms timer fell due four times and fires once (a timer fires at
    // most once per tick), before the tasks.
    EXPECT_EQ(log, (std::vector<std::string>{"timer", "task", "frame off", "frame on"}));
    EXPECT_EQ(player.frameCount(), 1);
}

TEST(PlayerTick, AdvanceRunsEveryTickThatFallsDue) {
    rt::Player player;
    player.stage().setFrameRate(10);
    int frames = 0;
    struct F : rt::Trackable {
        int* n;
        void on(rt::Event&) { ++*n; }
    } f;
    f.n = &frames;
    player.stage().addEventListener(rt::Event::ENTER_FRAME, &f, &F::on);
    // At 10 fps a frame falls due every 100 ms, so 250 ms runs the frames at 100 and 200.
    player.advance(250);
    EXPECT_EQ(frames, 2);
    // The extra 50 ms reaches 300 ms, which runs the third frame; the player's clock and the
    // runtime's clock both read 300.
    player.advance(50);
    EXPECT_EQ(frames, 3);
    EXPECT_DOUBLE_EQ(player.now(), 300);
    EXPECT_DOUBLE_EQ(rt::Runtime::nowMs(), 300);
}

TEST(PlayerTick, ListenerRemovingItsObjectDuringBroadcastIsSafe) {
    rt::Player player;
    auto clip = rt::make<rt::MovieClip>();
    player.stage().addChild(clip);
    struct Remover : rt::Trackable {
        std::shared_ptr<rt::MovieClip> clip;
        int calls = 0;
        void on(rt::Event&) {
            ++calls;
            clip->removeEventListener(rt::Event::ENTER_FRAME, this, &Remover::on);
            if (clip->parent()) clip->parent()->removeChild(clip.get());
            clip.reset();  // the last reference goes while its listener runs
        }
    } r;
    // The remover now holds the only reference once the test drops its own below.
    r.clip = clip;
    clip->addEventListener(rt::Event::ENTER_FRAME, &r, &Remover::on);
    clip.reset();
    player.tick(3);
    // The listener removed itself during the first tick, so the two ticks after it do not call it
    // again.
    EXPECT_EQ(r.calls, 1);
}
