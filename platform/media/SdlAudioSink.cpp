#include "platform/media/SdlAudioSink.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <cstring>
#include <string>

#include "platform/core/Trace.h"
#include "platform/media/AudioEngine.h"
#include "platform/media/NullAudioSink.h"

namespace rt {

namespace {
void unheard(const char*, int, const char*, int, const char*, ...) {}

// Where there is no sound card, ALSA writes eight lines of its own on stderr as SDL looks for
// one, before SDL gives up; the program says it once, in its own line, with SDL's reason.
void quietAlsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    // Kept open: ALSA keeps the handler only as long as it stays loaded.
    static void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&unheard);
}
}  // namespace

std::unique_ptr<AudioSink> SdlAudioSink::open(int sampleRate) {
    std::unique_ptr<SdlAudioSink> sink(new SdlAudioSink());
    std::string why;
    quietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        if (sink->openDevice(sampleRate)) {
            sink->started_ = Started::Subsystem;
            return sink;
        }
        why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    } else {
        why = SDL_GetError();
    }
    // No device: SDL's dummy driver keeps the sound running in real time, unheard.
    if (SDL_AudioInit("dummy") == 0) {
        if (sink->openDevice(sampleRate)) {
            sink->started_ = Started::Dummy;
            warn("no audio output device (" + why + "); sound plays silently on SDL's dummy driver");
            return sink;
        }
        SDL_AudioQuit();
    }
    warn("no audio output device (" + why + "); sound plays silently");
    return std::make_unique<NullAudioSink>(sampleRate);
}

bool SdlAudioSink::openDevice(int sampleRate) {
    SDL_AudioSpec want, have;
    std::memset(&want, 0, sizeof want);
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioSink::callback;
    want.userdata = this;
    // SDL converts to whatever the device wants; only the rate is taken as the device's own.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) return false;
    rate_ = have.freq;
    return true;
}

SdlAudioSink::~SdlAudioSink() {
    stop();
    if (device_) SDL_CloseAudioDevice(device_);
    if (started_ == Started::Subsystem)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    else if (started_ == Started::Dummy)
        SDL_AudioQuit();
}

const char* SdlAudioSink::driver() const {
    const char* d = SDL_GetCurrentAudioDriver();
    return d ? d : "";
}

void SdlAudioSink::start(AudioEngine& engine) {
    SDL_LockAudioDevice(device_);
    engine_ = &engine;
    SDL_UnlockAudioDevice(device_);
    SDL_PauseAudioDevice(device_, 0);
}

void SdlAudioSink::stop() {
    if (!device_) return;
    SDL_PauseAudioDevice(device_, 1);
    SDL_LockAudioDevice(device_);
    engine_ = nullptr;
    SDL_UnlockAudioDevice(device_);
}

void SdlAudioSink::callback(void* self, unsigned char* stream, int len) {
    auto* sink = static_cast<SdlAudioSink*>(self);
    auto* out = reinterpret_cast<float*>(stream);
    size_t frames = size_t(len) / (2 * sizeof(float));
    if (sink->engine_)
        sink->engine_->mix(out, frames);
    else
        std::memset(stream, 0, size_t(len));
}

}  // namespace rt
