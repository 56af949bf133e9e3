#include "platform/media/SoundChannel.h"

#include <algorithm>
#include <cmath>

namespace rt {

SoundChannel::SoundChannel() = default;

// A channel that goes away does not silence its sound (nothing could stop it any more, as
// with any playback nobody keeps); only its completion goes unheard.
SoundChannel::~SoundChannel() = default;

double SoundChannel::position() const {
    if (!voice_) return 0;
    if (stopped_) return stoppedAt_;
    if (voice_->sourceRate <= 0) return startMs_;
    return double(voice_->startSample + voice_->consumed.load()) * 1000.0 / voice_->sourceRate;
}

void SoundChannel::stop() {
    if (!voice_ || stopped_) return;
    stoppedAt_ = position();
    stopped_ = true;
    AudioEngine::instance().remove(voice_);
}

void SoundChannel::setSoundTransform(const SoundTransform& t) {
    transform_ = t;
    if (!voice_) return;
    voice_->volume = std::isnan(t.volume()) ? 0.0f : float(std::max(0.0, t.volume()));
    voice_->pan = std::isnan(t.pan()) ? 0.0f : float(std::clamp(t.pan(), -1.0, 1.0));
}

bool SoundChannel::isPlaying() const {
    return voice_ && !stopped_ && !completed_ && !voice_->ended;
}

void SoundChannel::bind(std::shared_ptr<AudioEngine::Voice> voice, double startMs) {
    voice_ = std::move(voice);
    startMs_ = startMs;
}

void SoundChannel::voiceEnded() {
    if (stopped_ || completed_) return;
    completed_ = true;
    Event e(Event::SOUND_COMPLETE);
    dispatchEvent(e);
}

}  // namespace rt
