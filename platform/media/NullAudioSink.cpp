/*
 * Each tick pulls from the engine the stereo frames the clock says are due since start, in blocks,
 * and records their peak and, if asked, the latest frames.
 */
#include "platform/media/NullAudioSink.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Runtime.h"
#include "platform/media/AudioEngine.h"

namespace rt {

NullAudioSink::NullAudioSink(int sampleRate) : rate_(sampleRate) {}

NullAudioSink::~NullAudioSink() {
    stop();
}

void NullAudioSink::start(AudioEngine& engine) {
    // Restarting first removes the earlier tick hook, so only one hook counts frames from the new
    // origin.
    stop();
    engine_ = &engine;
    originMs_ = Runtime::nowMs();
    consumed_ = 0;
    hook_ = Runtime::addTickHook([this](double now) { advanceTo(now); });
}

void NullAudioSink::stop() {
    if (hook_) Runtime::removeTickHook(hook_);
    hook_ = 0;
    engine_ = nullptr;
}

void NullAudioSink::advanceTo(double nowMs) {
    if (!engine_) return;
    // Counted from the origin, not per tick, so rounding never drifts.
    int64_t target = int64_t(std::floor((nowMs - originMs_) * rate_ / 1000.0 + 1e-9));
    // Capping each pull at 4096 frames bounds buffer_ after a long gap between ticks.
    constexpr int64_t kBlock = 4096;
    // At 44100 Hz, 10 ms after the origin the target is 441 frames.
    while (consumed_ < target) {
        size_t n = size_t(std::min(kBlock, target - consumed_));
        buffer_.resize(n * 2);
        engine_->mix(buffer_.data(), n);
        for (float v : buffer_) peak_ = std::max(peak_, std::fabs(v));
        if (keep_) {
            kept_.insert(kept_.end(), buffer_.begin(), buffer_.end());
            // Drops the oldest frames so only the newest keep_ stay.
            if (kept_.size() > keep_ * 2) kept_.erase(kept_.begin(), kept_.end() - std::ptrdiff_t(keep_ * 2));
        }
        consumed_ += int64_t(n);
    }
}

}  // namespace rt
