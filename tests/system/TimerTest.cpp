#include "platform/system/Timer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"

using rt::Timer;
using rt::TimerEvent;

namespace {

struct Clock {
    double now = 0;
    Clock() { rt::Runtime::setClock([this] { return now; }); }
    ~Clock() { rt::Runtime::setClock(nullptr); }
    void fireAt(double t) {
        now = t;
        Timer::fireDue(t);
    }
};

// Records which timer fired, with its count, in order.
struct Log : rt::Trackable {
    std::vector<std::string> lines;
    void listen(Timer& t, const std::string& name) {
        t.addListener(TimerEvent::TIMER, rt::ListenerKey{this, name}, lifeToken(),
                      [this, name, &t](rt::Event&) { lines.push_back(name + std::to_string(t.currentCount())); });
        t.addListener(TimerEvent::TIMER_COMPLETE, rt::ListenerKey{this, name + "!"}, lifeToken(),
                      [this, name](rt::Event&) { lines.push_back(name + " done"); });
    }
};

TEST(Timer, FiresOnThePlayersClockOncePerElapsedPeriod) {
    Clock clock;
    Timer t(100);
    Log log;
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
    clock.fireAt(950);  // 700, 800, 900 have passed
    EXPECT_EQ(log.lines, (std::vector<std::string>{"t1", "t2", "t3", "t4"}));
    EXPECT_EQ(t.currentCount(), 4);
}

TEST(Timer, SeveralTimersFireInDueOrder) {
    Clock clock;
    Timer a(50), b(30);
    Log log;
    log.listen(a, "a");
    log.listen(b, "b");
    a.start();
    b.start();
    clock.fireAt(150);  // b 30, a 50, b 60, b 90, a 100, b 120, a 150 and b 150 (a started first)
    EXPECT_EQ(log.lines, (std::vector<std::string>{"b1", "a1", "b2", "b3", "a2", "b4", "a3", "b5"}));
}

TEST(Timer, RepeatCountEndsWithTimerComplete) {
    Clock clock;
    Timer t(10, 3);
    Log log;
    log.listen(t, "t");
    t.start();
    clock.fireAt(100);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"t1", "t2", "t3", "t done"}));
    EXPECT_FALSE(t.running());
    EXPECT_EQ(t.currentCount(), 3);
}

TEST(Timer, StopResetAndRestart) {
    Clock clock;
    Timer t(100);
    Log log;
    log.listen(t, "t");
    t.start();
    clock.fireAt(250);
    t.start();  // already running: keeps its period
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
    Log log;
    log.listen(*victim, "v");
    killer.addListener(TimerEvent::TIMER, rt::ListenerKey{&log, "k"}, {}, [&](rt::Event&) {
        log.lines.push_back("k");
        victim.reset();
    });
    killer.start();  // started first: fires first at 10
    victim->start();
    clock.fireAt(50);
    EXPECT_EQ(log.lines.front(), "k");
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "k"), 5);
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "v1"), 0);
}

TEST(Timer, AStopInsideItsOwnHandlerEndsTheCatchUp) {
    Clock clock;
    Timer t(10);
    int fired = 0;
    t.addListener(TimerEvent::TIMER, rt::ListenerKey{&fired, "f"}, {}, [&](rt::Event&) {
        ++fired;
        if (fired == 2) t.stop();
    });
    t.start();
    clock.fireAt(100);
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
