#pragma once
// A timer on the player's clock. Timers never fire by themselves: at each frame tick the
// player calls Timer::fireDue(now) before running queued tasks, and every running timer whose
// time has come fires then, as many times as whole periods have passed, in due order.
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

    // Fires every due timer up to `nowMs`. A timer started during the call first fires a
    // period later; one with a delay below 1 ms fires at most once per call.
    static void fireDue(double nowMs);

private:
    void fire();
    double delay_;
    int repeatCount_;
    int currentCount_ = 0;
    bool running_ = false;
    double due_ = 0;
    uint64_t order_ = 0;  // when it was (re)started, to break ties between equal due times
};

}  // namespace rt
