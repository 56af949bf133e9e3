#pragma once
// The device output for hosts, through SDL2's audio. When no device opens, SDL's dummy
// driver takes over (silent, but the sound still runs in real time); when even that fails,
// the null sink does. Either way one diagnostic line says so, and playing never fails.
#include <memory>

#include "platform/media/AudioSink.h"

namespace rt {

class SdlAudioSink : public AudioSink {
public:
    // The best output there is, as described above.
    static std::unique_ptr<AudioSink> open(int sampleRate = 44100);
    ~SdlAudioSink() override;

    int sampleRate() const override { return rate_; }
    bool pullsOnMainThread() const override { return false; }
    void start(AudioEngine& engine) override;
    void stop() override;
    // The SDL driver in use ("pulseaudio", "alsa", "dummy", ...).
    const char* driver() const;

private:
    SdlAudioSink() = default;
    static void callback(void* self, unsigned char* stream, int len);
    bool openDevice(int sampleRate);

    // How SDL's audio was started for this sink; the sink stops it again when it goes, so that
    // the next sink starts from the driver the environment names.
    enum class Started { No, Subsystem, Dummy };

    unsigned device_ = 0;
    Started started_ = Started::No;
    int rate_ = 44100;
    AudioEngine* engine_ = nullptr;
};

}  // namespace rt
