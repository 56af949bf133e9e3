/*
 * Implements the mixer singleton. Voices are added, given a decoder and removed under a recursive
 * mutex, while the sink calls mix from its own thread or from the main thread. mix zeroes the
 * buffer and lets mixVoice add each voice at the sink's rate. It then retires the voices that ran
 * out and calls each one's onEnd with the lock held. mixVoice pulls source frames through
 * nextFrame, which refills a per-voice block from the stream, and either copies them straight or
 * interpolates them linearly to the output rate. resetStatics, registered as a runtime reset,
 * returns an engine that was made to silence.
 */
#include "platform/media/AudioEngine.h"

#include <algorithm>

#include "platform/core/Runtime.h"
#include "platform/media/MediaWorker.h"
#include "platform/media/Mp3Stream.h"
#include "platform/media/NullAudioSink.h"

namespace rt {

namespace {
constexpr size_t kSourceBlock = 1024;
// Lets resetStatics tell whether the engine exists without calling instance, which would create
// it.
std::atomic<bool> g_made{false};
}  // namespace

AudioEngine& AudioEngine::instance() {
    // The worker is made first so that it outlives the engine (voices wake it).
    MediaWorker::instance();
    static AudioEngine engine;
    return engine;
}

AudioEngine::AudioEngine() {
    g_made = true;
}

AudioEngine::~AudioEngine() {
    g_made = false;
    // The sink is taken out and stopped before the voices are cleared, so that the last pull has
    // ended before the voices go.
    std::unique_ptr<AudioSink> old;
    {
        std::lock_guard lock(mutex_);
        old = std::move(sink_);
    }
    if (old) old->stop();
    std::lock_guard lock(mutex_);
    voices_.clear();
}

void AudioEngine::setSink(std::unique_ptr<AudioSink> sink) {
    std::unique_ptr<AudioSink> old;
    {
        std::lock_guard lock(mutex_);
        old = std::move(sink_);
    }
    // Stopped outside the lock: a device sink waits for its last pull, which takes the lock.
    if (old) old->stop();
    // The old sink has stopped and been destroyed before the new one starts, so two sinks never
    // pull at the same time.
    old.reset();
    if (sink) sink->start(*this);
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

void AudioEngine::ensureSink() {
    // Callers hold mutex_; the null sink keeps voices advancing when no device is set.
    if (sink_) return;
    sink_ = std::make_unique<NullAudioSink>();
    sink_->start(*this);
}

AudioSink& AudioEngine::sink() {
    std::lock_guard lock(mutex_);
    ensureSink();
    return *sink_;
}

void AudioEngine::add(const std::shared_ptr<Voice>& voice) {
    std::lock_guard lock(mutex_);
    ensureSink();
    voices_.push_back(voice);
}

void AudioEngine::remove(const std::shared_ptr<Voice>& voice) {
    std::lock_guard lock(mutex_);
    std::erase(voices_, voice);
    // onEnd and the stream are dropped as well, which releases the decoder even while other
    // holders keep the voice.
    voice->onEnd = nullptr;
    voice->stream.reset();
}

void AudioEngine::attach(const std::shared_ptr<Voice>& voice, std::shared_ptr<Mp3Stream> stream, int64_t startSample,
                         int64_t totalSamples, int sourceRate) {
    std::lock_guard lock(mutex_);
    // Set under the lock, so a pull never sees the stream without its start and length; mixVoice
    // skips the voice until the stream is set.
    voice->startSample = startSample;
    voice->totalSamples = totalSamples;
    voice->sourceRate = sourceRate;
    voice->stream = std::move(stream);
}

size_t AudioEngine::voiceCount() {
    std::lock_guard lock(mutex_);
    return voices_.size();
}

void AudioEngine::resetStatics() {
    if (!g_made) return;
    AudioEngine& engine = instance();
    engine.setSink(nullptr);
    std::lock_guard lock(engine.mutex_);
    for (auto& v : engine.voices_) {
        v->onEnd = nullptr;
        v->stream.reset();
    }
    engine.voices_.clear();
    // Back to full volume and centre pan.
    engine.setGlobal(1, 0);
}

namespace {
const Runtime::OnReset kReset(&AudioEngine::resetStatics);
}  // namespace

void AudioEngine::setGlobal(double volume, double pan) {
    globalVolume_ = float(volume);
    globalPan_ = float(pan);
}

bool AudioEngine::nextFrame(Voice& v, float frame[2], bool mayDecode, bool& starved) {
    // The voice ends once startSample plus the frames fetched reaches the sound's length; for
    // example, start 1000 and length 5000 allow 4000 frames.
    if (v.startSample + v.fetched >= v.totalSamples) return false;
    if (v.srcPos == v.srcLen) {
        const size_t ch = size_t(v.stream->channels());
        v.src.resize(kSourceBlock * ch);
        int64_t left = v.totalSamples - v.startSample - v.fetched;
        // Reads at most one block and never past the end: with 300 samples left, want is 300, not
        // 1024.
        size_t want = size_t(std::min<int64_t>(int64_t(kSourceBlock), left));
        v.srcLen = v.stream->read(v.src.data(), want, mayDecode);
        v.srcPos = 0;
        if (v.srcLen == 0) {
            // An empty read counts as starvation while the stream is unfinished, and as the end
            // once it has finished.
            starved = !v.stream->finished();
            return false;
        }
    }
    const size_t ch = size_t(v.stream->channels());
    const float* f = &v.src[v.srcPos * ch];
    frame[0] = f[0];
    // A mono source feeds the same sample to both sides.
    frame[1] = ch == 2 ? f[1] : f[0];
    ++v.srcPos;
    ++v.fetched;
    return true;
}

bool AudioEngine::mixVoice(Voice& v, float* out, size_t frames, int outRate, bool mayDecode, float globalL,
                           float globalR) {
    if (!v.stream) return false;  // its sound is still loading
    float vol = v.volume.load();
    float pan = v.pan.load();
    // Pan lowers only the opposite side: at volume 1, pan 0.5 gives left 0.5 and right 1, and pan
    // -0.5 gives left 1 and right 0.5.
    float gl = vol * (pan > 0 ? 1 - pan : 1) * globalL;
    float gr = vol * (pan < 0 ? 1 + pan : 1) * globalR;
    // A negative gain marks a voice that has never been mixed, so its first block starts at the
    // target gain instead of gliding up from -1.
    if (v.gainL < 0) {
        v.gainL = gl;
        v.gainR = gr;
    }
    // Volume changes glide over the block instead of stepping (no clicks at fades).
    const float dl = (gl - v.gainL) / float(frames), dr = (gr - v.gainR) / float(frames);
    float curL = v.gainL, curR = v.gainR;
    bool starved = false, ended = false;
    float f[2];
    if (v.sourceRate == outRate) {
        for (size_t i = 0; i < frames; ++i) {
            if (!nextFrame(v, f, mayDecode, starved)) {
                // When data runs out mid-block, the rest of the block stays silent for this voice;
                // starvation keeps the voice, while the end retires it.
                ended = !starved;
                break;
            }
            curL += dl;
            curR += dr;
            out[2 * i] += f[0] * curL;
            out[2 * i + 1] += f[1] * curR;
        }
    } else {
        // Linear interpolation between source frames a and b, frac of the way from a to b.
        const double step = double(v.sourceRate) / double(outRate);
        for (size_t i = 0; i < frames && !ended && !starved; ++i) {
            // The interpolation state lives in the voice, so it carries across blocks without
            // dropping or repeating a source frame.
            if (!v.primed) {
                if (!nextFrame(v, v.a, mayDecode, starved)) {
                    ended = !starved;
                    break;
                }
                v.primed = true;
                v.needB = true;
                v.frac = 0;
            }
            if (v.needB) {
                if (!nextFrame(v, v.b, mayDecode, starved)) {
                    ended = !starved;
                    break;
                }
                v.needB = false;
            }
            curL += dl;
            curR += dr;
            out[2 * i] += (v.a[0] + (v.b[0] - v.a[0]) * float(v.frac)) * curL;
            out[2 * i + 1] += (v.a[1] + (v.b[1] - v.a[1]) * float(v.frac)) * curR;
            v.frac += step;
            // A step above 1, when downsampling, may pass several source frames per output frame;
            // each pass moves b into a and fetches a new b.
            while (v.frac >= 1.0) {
                v.frac -= 1.0;
                v.a[0] = v.b[0];
                v.a[1] = v.b[1];
                v.needB = true;
                if (!nextFrame(v, v.b, mayDecode, starved)) {
                    ended = !starved;
                    break;
                }
                v.needB = false;
            }
        }
    }
    v.gainL = gl;
    v.gainR = gr;
    // Published once per block with relaxed ordering, so readers see the playback position advance
    // in block-sized jumps.
    v.consumed.store(v.fetched, std::memory_order_relaxed);
    // A sound whose last sample went out in this block ends now, not at the next pull.
    if (!ended && !starved && v.startSample + v.fetched >= v.totalSamples) ended = true;
    return ended;
}

void AudioEngine::mix(float* out, size_t frames) {
    std::fill(out, out + 2 * frames, 0.0f);
    if (frames == 0) return;
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        // With no sink, mix behaves like a main-thread pull at 44100 Hz.
        const bool mayDecode = sink_ ? sink_->pullsOnMainThread() : true;
        const int outRate = sink_ ? sink_->sampleRate() : 44100;
        const float gv = globalVolume_.load(), gp = globalPan_.load();
        const float globalL = gv * (gp > 0 ? 1 - gp : 1), globalR = gv * (gp < 0 ? 1 + gp : 1);
        std::vector<std::shared_ptr<Voice>> ended;
        for (auto& v : voices_)
            if (mixVoice(*v, out, frames, outRate, mayDecode, globalL, globalR)) ended.push_back(v);
        // Voices are retired after the mixing loop, not during it, so voices_ is not changed while
        // it is being iterated.
        for (auto& v : ended) {
            std::erase(voices_, v);
            v->ended = true;
            // onEnd is moved out and cleared before it runs, so it runs at most once; the
            // recursive mutex lets it call back into the engine.
            auto onEnd = std::move(v->onEnd);
            v->onEnd = nullptr;
            v->stream.reset();
            if (onEnd) onEnd();
        }
        // Only pulls off the main thread wake the worker, since a main-thread pull decodes in
        // place.
        if (!mayDecode)
            for (auto& v : voices_)
                if (v->stream && v->stream->wantsData()) wake = true;
    }
    // Clamped after all voices are summed, so several loud voices saturate at ±1 instead of
    // leaving the range.
    for (size_t i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    // The worker is woken only after the engine lock has been released.
    if (wake) MediaWorker::instance().wake();
}

}  // namespace rt
