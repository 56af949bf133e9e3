#pragma once
// A timer on the player's clock. Timers never fire by themselves: at each frame tick the
// player calls Timer::fireDue(now) before running queued tasks, and every running timer whose
// time has come fires then, in due order.
//
// A timer fires at most once per tick. Its next firing is due one period after the one that
// was due, so ticks that fall between due times (24 frames a second against 100 ms) keep the
// timer's pace. When that time has passed as well, the clock has jumped (a stalled frame, a
// suspended machine): the missed periods are dropped, and the next firing is due one period
// after this tick. Every firing is one step of whatever the timer drives (the sound player's
// fades move the volume by 0.1 per firing); firing all missed periods at once would make a
// fade jump, and catching them up one per tick would run it at the frame rate, several times
// too fast. Dropping them lets the fade go on at its own pace once the clock runs again.
#include <cstdint>

#include "platform/events/EventDispatcher.h"

namespace rt {

class Timer : public EventDispatcher {
public:
    // `delay` in ms; `repeatCount` 0 repeats without end. Throws RangeError for a delay that
    // is negative or not finite.
    explicit Timer(double delay, int repeatCount = 0);
    ~Timer() override;

    void start();
    void stop();
    // Stops and sets currentCount back to 0.
    void reset();
    bool running() const { return running_; }
    int currentCount() const { return currentCount_; }
    double delay() const { return delay_; }
    // A running timer starts its period again from now.
    void setDelay(double delay);
    int repeatCount() const { return repeatCount_; }
    void setRepeatCount(int count);

    // Fires every due timer up to `nowMs`, each at most once. A timer started during the call
    // first fires a period later.
    static void fireDue(double nowMs);

private:
    void fire(double nowMs);
    double delay_;
    int repeatCount_;
    int currentCount_ = 0;
    bool running_ = false;
    double due_ = 0;
    uint64_t order_ = 0;  // when it was (re)started, to break ties between equal due times
};

}  // namespace rt
