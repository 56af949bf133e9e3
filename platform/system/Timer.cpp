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
    if (!std::isfinite(delay) || delay < 0)
        throw RangeError("Timer: the delay must be a finite number of ms, 0 or more");
}
}  // namespace

Timer::Timer(double delay, int repeatCount) : delay_(delay), repeatCount_(std::max(0, repeatCount)) {
    checkDelay(delay);
    registry().timers.push_back(this);
}

Timer::~Timer() {
    std::erase(registry().timers, this);
}

void Timer::start() {
    if (running_) return;
    running_ = true;
    due_ = Runtime::nowMs() + delay_;
    order_ = registry().nextOrder++;
}

void Timer::stop() {
    running_ = false;
}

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

void Timer::fire(double nowMs) {
    ++currentCount_;
    const double period = std::max(delay_, 1.0);
    due_ += period;
    if (due_ <= nowMs) due_ = nowMs + period;  // the clock jumped: drop the missed periods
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
    // timers (their own included) safely. `fired` only compares addresses.
    std::vector<const Timer*> fired;
    for (;;) {
        Timer* next = nullptr;
        for (Timer* t : registry().timers) {
            if (!t->running_ || t->due_ > nowMs) continue;
            if (std::find(fired.begin(), fired.end(), t) != fired.end()) continue;
            if (!next || t->due_ < next->due_ || (t->due_ == next->due_ && t->order_ < next->order_)) next = t;
        }
        if (!next) return;
        fired.push_back(next);
        next->fire(nowMs);
    }
}

}  // namespace rt
