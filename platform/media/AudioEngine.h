#pragma once
// The mixer: every playing channel is a voice; the sink pulls mixed stereo frames at its rate
// and the engine reads each voice's decoder, resamples it to the sink's rate, applies the
// voice's volume and pan and the global mixer transform, and sums. The pull may come from
// the device's thread, so the voice list and each voice's settings are guarded here.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/media/AudioSink.h"

namespace rt {

class Mp3Stream;

class AudioEngine {
public:
    struct Voice {
        // Set at the start, or later for a sound that was still loading when asked to play.
        std::shared_ptr<Mp3Stream> stream;
        int64_t startSample = 0;   // where playback began, in source samples
        int64_t totalSamples = 0;  // the sound's length in source samples
        int sourceRate = 0;
        std::atomic<int64_t> consumed{0};  // source samples played since the start
        std::atomic<float> volume{1.0f};
        std::atomic<float> pan{0.0f};
        std::atomic<bool> ended{false};
        // Called once, on the mixing thread with the engine locked, when the sound runs out.
        std::function<void()> onEnd;

        // Mixer-side state (touched only while mixing).
        std::vector<float> src;
        size_t srcPos = 0, srcLen = 0;
        int64_t fetched = 0;  // published to `consumed` once per block
        float a[2] = {0, 0}, b[2] = {0, 0};
        double frac = 0;
        bool primed = false, needB = false;
        float gainL = -1, gainR = -1;
    };

    static AudioEngine& instance();
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Replaces the output (the old sink stops first). Without a call, the first voice brings
    // up a null sink on the player's clock.
    void setSink(std::unique_ptr<AudioSink> sink);
    AudioSink& sink();

    // Adds a voice; it is heard from the next pull on.
    void add(const std::shared_ptr<Voice>& voice);
    // Removes a voice; after the call it is never mixed again and its onEnd never runs.
    void remove(const std::shared_ptr<Voice>& voice);
    // Gives a waiting voice its decoder.
    void attach(const std::shared_ptr<Voice>& voice, std::shared_ptr<Mp3Stream> stream, int64_t startSample,
                int64_t totalSamples, int sourceRate);
    size_t voiceCount();

    void setGlobal(double volume, double pan);

    // Back to the state at start, if the engine was ever made (never makes it): no output
    // (the old one stops), no voices, full global volume.
    static void resetStatics();

    // Fills `frames` stereo frames (interleaved) at the sink's rate.
    void mix(float* out, size_t frames);

private:
    AudioEngine();
    void ensureSink();
    // Adds one voice into out; returns true when the voice has reached its end.
    bool mixVoice(Voice& v, float* out, size_t frames, int outRate, bool mayDecode, float globalL, float globalR);
    bool nextFrame(Voice& v, float frame[2], bool mayDecode, bool& starved);

    std::recursive_mutex mutex_;
    std::unique_ptr<AudioSink> sink_;
    std::vector<std::shared_ptr<Voice>> voices_;
    std::atomic<float> globalVolume_{1.0f};
    std::atomic<float> globalPan_{0.0f};
};

}  // namespace rt
