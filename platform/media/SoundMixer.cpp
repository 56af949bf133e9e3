/*
 * Keeps the process-wide transform in a function-local static and sends the engine a checked copy:
 * NaN becomes 0, volume is floored at 0 and pan is clamped to -1..1.
 */
#include "platform/media/SoundMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Runtime.h"
#include "platform/media/AudioEngine.h"

namespace rt {

namespace {
SoundTransform& global() {
    static SoundTransform t;
    return t;
}
}  // namespace

SoundTransform SoundMixer::soundTransform() {
    return global();
}

void SoundMixer::setSoundTransform(const SoundTransform& t) {
    global() = t;
    double v = std::isnan(t.volume()) ? 0.0 : std::max(0.0, t.volume());
    double p = std::isnan(t.pan()) ? 0.0 : std::clamp(t.pan(), -1.0, 1.0);
    AudioEngine::instance().setGlobal(v, p);
}

void SoundMixer::resetStatics() {
    global() = SoundTransform();
}

namespace {
// This static registers resetStatics with Runtime::OnReset when the program starts.
const Runtime::OnReset kReset(&SoundMixer::resetStatics);
}  // namespace

}  // namespace rt
