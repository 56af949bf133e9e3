#pragma once
// One playback of a sound. A channel made with `new`/make_shared directly plays nothing:
// its position stays 0, stop() does nothing and it never completes.
#include <memory>

#include "platform/events/EventDispatcher.h"
#include "platform/media/AudioEngine.h"
#include "platform/media/SoundTransform.h"

namespace rt {

class Sound;

class SoundChannel : public EventDispatcher {
public:
    SoundChannel();
    ~SoundChannel() override;

    // Playback position in ms: where it stood at stop(), the length after the end.
    double position() const;
    // Ends playback at once; no SOUND_COMPLETE follows, not even one already on its way.
    void stop();
    SoundTransform soundTransform() const { return transform_; }
    // Copies the values: later changes of the caller's transform act only when assigned again.
    void setSoundTransform(const SoundTransform& t);

    // True while the channel is playing or waiting for its sound to finish loading.
    bool isPlaying() const;

private:
    friend class Sound;
    void bind(std::shared_ptr<AudioEngine::Voice> voice, double startMs);
    void voiceEnded();  // on the main thread

    std::shared_ptr<AudioEngine::Voice> voice_;
    double startMs_ = 0;
    bool stopped_ = false;
    bool completed_ = false;
    double stoppedAt_ = 0;
    SoundTransform transform_;
};

}  // namespace rt
