/*
 * Loads a sound's file information away from the main thread and turns play() calls into audio
 * engine voices. startLoad opens the file on the main thread and posts a job: the job scans the
 * file on the media worker, then returns a closure that runs back on the main thread and calls
 * loaded or failed, unless the Sound's life token has expired. Channels asked for during the load
 * wait in waiting_ with their start times. loaded starts each one, and failed removes their
 * voices. Each playback gets its own Mp3Stream, which starts at a sample derived from the
 * requested milliseconds.
 */
#include "platform/media/Sound.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"
#include "platform/core/Trace.h"
#include "platform/media/AudioEngine.h"
#include "platform/media/MediaWorker.h"
#include "platform/media/Mp3Stream.h"

namespace rt {

Sound::Sound() = default;

Sound::Sound(const URLRequest& request) {
    startLoad(request, nullptr);
}

Sound::Sound(const String& url) {
    startLoad(URLRequest{url}, nullptr);
}

Sound::~Sound() = default;

void Sound::load(const URLRequest& request) {
    // weak_from_this() is empty unless a shared_ptr owns the Sound, so only shared-owned sounds
    // keep themselves alive during the load; the constructors pass null because weak_from_this is
    // always empty inside a constructor.
    startLoad(request, weak_from_this().lock());
}

void Sound::startLoad(const URLRequest& request, std::shared_ptr<Sound> keepAlive) {
    // Any state other than Empty throws, so a failed sound cannot be loaded again, nor can one
    // whose constructor already started a load.
    if (state_ != State::Empty) throw Error("Sound: a sound loads only once");
    state_ = State::Loading;
    url_ = request.url;
    // Opened here, on the main thread, where the book folder is set (opening never blocks: see
    // BookFile); scanned on the media worker.
    auto file = std::make_shared<const BookFile>(BookFile::open(url_, BookFile::Kind::Music));
    file_ = file;
    std::weak_ptr<void> token = lifeToken();
    // The Sound is only touched on the main thread, and its keepAlive reaches the main thread
    // with the answer, so that the last reference is never dropped on the worker.
    Job job;
    // The worker code never touches this: only the returned closure does, on the main thread,
    // after the token check; the captured file shared_ptr keeps the file open for the scan.
    job.work = [this, token, file = std::move(file), keepAlive]() -> std::function<void()> {
        auto info = std::make_shared<Mp3Info>();
        std::string error;
        bool ok = Mp3Info::scan(*file, *info, error);
        // The size goes to failed as well, so bytesLoaded and bytesTotal show the size that was
        // found even when the scan fails.
        uint64_t size = info->fileSize;
        return [this, token, ok, info, error, size, keepAlive] {
            if (token.expired()) return;
            if (ok)
                loaded(info);
            else
                failed(error, size);
        };
    };
    // This path reports a size of 0, and it still holds keepAlive until it has run.
    job.failed = [this, token, keepAlive](const std::string& reason) {
        if (!token.expired()) failed(reason, 0);
    };
    MediaWorker::instance().post(std::move(job));
}

double Sound::length() const {
    return info_ ? info_->lengthMs() : 0.0;
}

void Sound::loaded(std::shared_ptr<const Mp3Info> info) {
    info_ = std::move(info);
    state_ = State::Loaded;
    bytesTotal_ = bytesLoaded_ = uint32_t(info_->fileSize);
    // The loop walks a moved-out copy, and waiting_ is cleared explicitly because a moved-from
    // vector is only valid, not guaranteed empty.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& [weak, startMs] : waiting)
        if (auto ch = weak.lock(); ch && !ch->stopped_) startVoice(ch, startMs);
    Event e(Event::COMPLETE);
    dispatchEvent(e);
}

void Sound::failed(const std::string& reason, uint64_t size) {
    state_ = State::Failed;
    // Channels asked for while loading will never play: they stay silent and never complete.
    for (auto& [weak, startMs] : waiting_)
        if (auto ch = weak.lock()) AudioEngine::instance().remove(ch->voice_);
    waiting_.clear();
    bytesTotal_ = bytesLoaded_ = uint32_t(size);
    std::string shown = toUtf8(url_);
    std::string resolved = url_.empty() ? std::string() : " (" + file_->path().string() + ")";
    warn(printable("sound \"" + shown + "\"" + resolved + " not loaded: " + reason));
    IOErrorEvent e(IOErrorEvent::IO_ERROR, false, false, u"Sound not loaded: " + fromUtf8(reason) + u". URL: " + url_);
    dispatchEvent(e);
}

void Sound::startVoice(const std::shared_ptr<SoundChannel>& channel, double startMs) {
    const int rate = info_->sampleRate;
    // Example: 1500 ms at 44100 Hz gives at = 66150; a start at or past totalSamples is set to the
    // end, so the voice ends at once.
    double at = startMs * rate / 1000.0;
    int64_t start = at >= double(info_->totalSamples) ? info_->totalSamples : std::max<int64_t>(0, std::llround(at));
    auto stream = std::make_shared<Mp3Stream>(info_, file_, start);
    MediaWorker::instance().addStream(stream);
    AudioEngine::instance().attach(channel->voice_, std::move(stream), start, info_->totalSamples, rate);
}

std::shared_ptr<SoundChannel> Sound::play(double startTime, const SoundTransform* transform) {
    if (state_ == State::Empty) throw Error("Sound: nothing to play, no URL was loaded");
    if (state_ == State::Failed) throw Error("Sound: nothing to play, " + toUtf8(url_) + " did not load");
    // NaN and negative start times both play from the beginning.
    if (std::isnan(startTime) || startTime < 0) startTime = 0;
    auto channel = std::make_shared<SoundChannel>();
    auto voice = std::make_shared<AudioEngine::Voice>();
    std::weak_ptr<SoundChannel> weak = channel;
    // onEnd only posts to the main-thread queue, and the channel is held weakly there, so a
    // channel nobody keeps is not held alive for its completion.
    voice->onEnd = [weak] {
        Runtime::queue().post([weak] {
            if (auto ch = weak.lock()) ch->voiceEnded();
        });
    };
    channel->bind(voice, startTime);
    if (transform) channel->setSoundTransform(*transform);
    // The voice joins the engine before it has a stream, so a waiting channel already has a voice
    // for stop() or failed() to remove.
    AudioEngine::instance().add(voice);
    if (state_ == State::Loaded)
        startVoice(channel, startTime);
    else
        waiting_.emplace_back(channel, startTime);
    return channel;
}

}  // namespace rt
