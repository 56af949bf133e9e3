#include "platform/system/Timer.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"

namespace rt {

namespace {
struct Registry {
    std::vector<Timer*> timers;
    uint64_t nextOrder = 1;
};
// Never destroyed: timers held in statics elsewhere may be destroyed after this file's
// statics at exit, and still unregister themselves.
Registry& registry() {
    static Registry* r = new Registry();
    return *r;
}
void checkDelay(double delay) {
    if (!std::isfinite(delay) || delay < 0) throw RangeError("Timer: the delay must be a finite number of ms, 0 or more");
}
}  // namespace

Timer::Timer(double delay, int repeatCount) : delay_(delay), repeatCount_(std::max(0, repeatCount)) {
    checkDelay(delay);
    registry().timers.push_back(this);
}

Timer::~Timer() { std::erase(registry().timers, this); }

void Timer::start() {
    if (running_) return;
    running_ = true;
    due_ = Runtime::nowMs() + delay_;
    order_ = registry().nextOrder++;
}

void Timer::stop() { running_ = false; }

void Timer::reset() {
    running_ = false;
    currentCount_ = 0;
}

void Timer::setDelay(double delay) {
    checkDelay(delay);
    delay_ = delay;
    if (running_) {
        due_ = Runtime::nowMs() + delay_;
        order_ = registry().nextOrder++;
    }
}

void Timer::setRepeatCount(int count) {
    repeatCount_ = std::max(0, count);
    if (running_ && repeatCount_ > 0 && currentCount_ >= repeatCount_) running_ = false;
}

void Timer::fire() {
    ++currentCount_;
    due_ += std::max(delay_, 1.0);
    bool last = repeatCount_ > 0 && currentCount_ >= repeatCount_;
    if (last) running_ = false;
    TimerEvent tick(TimerEvent::TIMER);
    dispatchEvent(tick);
    if (last) {
        TimerEvent done(TimerEvent::TIMER_COMPLETE);
        dispatchEvent(done);
    }
}

void Timer::fireDue(double nowMs) {
    // Each round picks the earliest due timer afresh, so handlers may start, stop or destroy
    // timers (their own included) safely.
    std::vector<Timer*> firedShort;
    for (;;) {
        Timer* next = nullptr;
        for (Timer* t : registry().timers) {
            if (!t->running_ || t->due_ > nowMs) continue;
            if (t->delay_ < 1.0 && std::find(firedShort.begin(), firedShort.end(), t) != firedShort.end()) continue;
            if (!next || t->due_ < next->due_ || (t->due_ == next->due_ && t->order_ < next->order_)) next = t;
        }
        if (!next) return;
        if (next->delay_ < 1.0) firedShort.push_back(next);
        next->fire();
    }
}

}  // namespace rt
