#pragma once
// A sink without a device: at every frame tick it consumes exactly the frames that the
// player's clock says have passed since it started, and throws them away. Positions, ends
// and loops are so exact and repeatable on a virtual clock.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/media/AudioSink.h"

namespace rt {

class NullAudioSink : public AudioSink {
public:
    explicit NullAudioSink(int sampleRate = 44100);
    ~NullAudioSink() override;

    int sampleRate() const override { return rate_; }
    bool pullsOnMainThread() const override { return true; }
    void start(AudioEngine& engine) override;
    void stop() override;

    // Consumes up to the given clock time (the tick hook calls this).
    void advanceTo(double nowMs);
    // Frames consumed so far, and the largest absolute sample value among them.
    int64_t framesConsumed() const { return consumed_; }
    float peak() const { return peak_; }
    // Keeps the last `frames` frames pulled (stereo interleaved) for inspection; 0 keeps none.
    void keepLast(size_t frames) { keep_ = frames; }
    const std::vector<float>& kept() const { return kept_; }

private:
    int rate_;
    AudioEngine* engine_ = nullptr;
    int hook_ = 0;
    double originMs_ = 0;
    int64_t consumed_ = 0;
    float peak_ = 0;
    size_t keep_ = 0;
    std::vector<float> buffer_;
    std::vector<float> kept_;
};

}  // namespace rt
