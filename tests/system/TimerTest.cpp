#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"
#include "platform/system/Timer.h"

using rt::Timer;
using rt::TimerEvent;

namespace {

struct Clock {
    double now = 0;
    Clock() {
        rt::Runtime::setClock([this] { return now; });
    }
    ~Clock() { rt::Runtime::setClock(nullptr); }
    void fireAt(double t) {
        now = t;
        Timer::fireDue(t);
    }
};

// Records which timer fired, with its count, in order.
struct TimerLog : rt::Trackable {
    std::vector<std::string> lines;
    void listen(Timer& t, const std::string& name) {
        t.addListener(TimerEvent::TIMER, rt::ListenerKey{this, name}, lifeToken(),
                      [this, name, &t](rt::Event&) { lines.push_back(name + std::to_string(t.currentCount())); });
        t.addListener(TimerEvent::TIMER_COMPLETE, rt::ListenerKey{this, name + "!"}, lifeToken(),
                      [this, name](rt::Event&) { lines.push_back(name + " done"); });
    }
};

TEST(Timer, FiresOnThePlayersClockOncePerPeriod) {
    Clock clock;
    Timer t(100);
    TimerLog log;
    log.listen(t, "t");
    EXPECT_FALSE(t.running());
    clock.fireAt(500);
    EXPECT_TRUE(log.lines.empty());  // not started
    t.start();                       // at 500: due at 600, 700, ...
    EXPECT_TRUE(t.running());
    clock.fireAt(599);
    EXPECT_TRUE(log.lines.empty());
    clock.fireAt(600);
    EXPECT_EQ(log.lines, std::vector<std::string>{"t1"});
    clock.fireAt(699);
    clock.fireAt(700);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"t1", "t2"}));
    EXPECT_EQ(t.currentCount(), 2);
}

TEST(Timer, TicksThatDoNotMeetThePeriodKeepItsPace) {
    // 24 frames a second: a tick every 41.67 ms. The 100 ms timer fires in the first tick at
    // or after each due time (125, 208, 333, 417, 500, ...), and the next due time counts
    // from the one that was due, not from the late tick: 12 firings in 1.2 s, not 9.
    Clock clock;
    Timer t(100);
    t.start();
    std::vector<double> firedAt;
    t.addListener(TimerEvent::TIMER, rt::ListenerKey{&firedAt, "f"}, {},
                  [&](rt::Event&) { firedAt.push_back(clock.now); });
    for (int k = 1; k * 1000.0 / 24 <= 1210; ++k) clock.fireAt(k * 1000.0 / 24);
    ASSERT_EQ(firedAt.size(), 12u);
    EXPECT_NEAR(firedAt[0], 125, 0.01);
    EXPECT_NEAR(firedAt[1], 208.33, 0.01);
    EXPECT_NEAR(firedAt[2], 333.33, 0.01);
    EXPECT_NEAR(firedAt[11], 1208.33, 0.01);
}

TEST(Timer, AfterAClockJumpFiresOnceAndThenKeepsItsPeriod) {
    // A stalled frame or a suspended machine: 5 s pass between two ticks. The periods missed
    // meanwhile are dropped, so a fade driven by the timer goes on one step at a time.
    Clock clock;
    Timer t(100);
    t.start();
    clock.fireAt(100);
    clock.fireAt(5120);
    EXPECT_EQ(t.currentCount(), 2);
    clock.fireAt(5140);
    clock.fireAt(5200);
    EXPECT_EQ(t.currentCount(), 2);  // the next is due a period after the late firing
    clock.fireAt(5220);
    EXPECT_EQ(t.currentCount(), 3);
    clock.fireAt(5320);
    EXPECT_EQ(t.currentCount(), 4);
}

TEST(Timer, SeveralTimersDueInOneTickFireInDueOrderOnceEach) {
    Clock clock;
    Timer a(50), b(30), c(40);
    TimerLog log;
    log.listen(a, "a");
    log.listen(b, "b");
    log.listen(c, "c");
    a.start();
    c.start();
    b.start();
    clock.fireAt(40);  // b due at 30, c at 40
    EXPECT_EQ(log.lines, (std::vector<std::string>{"b1", "c1"}));
    log.lines.clear();
    clock.fireAt(150);  // each is a whole period or more behind: once each, in due order
    EXPECT_EQ(log.lines, (std::vector<std::string>{"a1", "b2", "c2"}));
    log.lines.clear();
    clock.fireAt(200);  // each counts its period from 150: b at 180, c at 190, a at 200
    EXPECT_EQ(log.lines, (std::vector<std::string>{"b3", "c3", "a2"}));
}

TEST(Timer, EqualDueTimesFireInStartOrder) {
    Clock clock;
    Timer a(50), b(50);
    TimerLog log;
    log.listen(a, "a");
    log.listen(b, "b");
    b.start();
    a.start();
    clock.fireAt(50);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"b1", "a1"}));
}

TEST(Timer, RepeatCountEndsWithTimerComplete) {
    Clock clock;
    Timer t(10, 3);
    TimerLog log;
    log.listen(t, "t");
    t.start();
    for (double now = 10; now <= 100; now += 10) clock.fireAt(now);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"t1", "t2", "t3", "t done"}));
    EXPECT_FALSE(t.running());
    EXPECT_EQ(t.currentCount(), 3);
}

TEST(Timer, StopResetAndRestart) {
    Clock clock;
    Timer t(100);
    TimerLog log;
    log.listen(t, "t");
    t.start();
    clock.fireAt(100);
    clock.fireAt(250);
    t.start();  // already running: keeps its period
    clock.fireAt(299);
    EXPECT_EQ(t.currentCount(), 2);
    clock.fireAt(300);
    EXPECT_EQ(t.currentCount(), 3);
    t.stop();
    clock.fireAt(1000);
    EXPECT_EQ(t.currentCount(), 3);
    t.start();  // a fresh period from 1000
    clock.fireAt(1099);
    EXPECT_EQ(t.currentCount(), 3);
    clock.fireAt(1100);
    EXPECT_EQ(t.currentCount(), 4);
    t.reset();
    EXPECT_FALSE(t.running());
    EXPECT_EQ(t.currentCount(), 0);
}

TEST(Timer, HandlersMayStopOrDestroyOtherTimers) {
    Clock clock;
    auto victim = std::make_unique<Timer>(10);
    Timer killer(10);
    TimerLog log;
    log.listen(*victim, "v");
    killer.addListener(TimerEvent::TIMER, rt::ListenerKey{&log, "k"}, {}, [&](rt::Event&) {
        log.lines.push_back("k");
        victim.reset();
    });
    killer.start();  // started first: fires first at 10
    victim->start();
    for (double now = 10; now <= 50; now += 10) clock.fireAt(now);
    EXPECT_EQ(log.lines.front(), "k");
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "k"), 5);
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "v1"), 0);
}

TEST(Timer, AStopInsideItsOwnHandlerEndsTheFiring) {
    Clock clock;
    Timer t(10);
    int fired = 0;
    t.addListener(TimerEvent::TIMER, rt::ListenerKey{&fired, "f"}, {}, [&](rt::Event&) {
        ++fired;
        if (fired == 2) t.stop();
    });
    t.start();
    for (double now = 10; now <= 100; now += 10) clock.fireAt(now);
    EXPECT_EQ(fired, 2);
}

TEST(Timer, ZeroDelayFiresOncePerCall) {
    Clock clock;
    Timer t(0);
    t.start();
    clock.fireAt(0);
    EXPECT_EQ(t.currentCount(), 1);
    clock.fireAt(500);  // not 500 catch-up calls: once per tick
    EXPECT_EQ(t.currentCount(), 2);
    clock.fireAt(501);
    EXPECT_EQ(t.currentCount(), 3);
}

TEST(Timer, RejectsDelaysThatAreNotTimes) {
    for (double d : {-1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(Timer t(d), rt::RangeError) << d;
    }
}

}  // namespace
