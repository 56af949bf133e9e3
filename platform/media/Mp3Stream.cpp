#include "platform/media/Mp3Stream.h"

#include <mad.h>

#include <algorithm>
#include <cstring>

namespace rt {

struct Mp3Stream::Mad {
    mad_stream stream;
    mad_frame frame;
    mad_synth synth;
    Mad() {
        mad_stream_init(&stream);
        mad_frame_init(&frame);
        mad_synth_init(&synth);
    }
    ~Mad() {
        mad_synth_finish(&synth);
        mad_frame_finish(&frame);
        mad_stream_finish(&stream);
    }
};

static_assert(sizeof(mad_fixed_t) == sizeof(int32_t), "libmad samples are 32-bit fixed point");

namespace {
constexpr size_t kInputBytes = 8192;  // several frames even at 320 kbit/s
constexpr float kFixedToFloat = 1.0f / float(MAD_F_ONE);
}  // namespace

Mp3Stream::Mp3Stream(std::shared_ptr<const Mp3Info> info, std::shared_ptr<const BookFile> file, int64_t startSample)
    : info_(std::move(info)),
      file_(std::move(file)),
      mad_(std::make_unique<Mad>()),
      input_(kInputBytes + MAD_BUFFER_GUARD),
      ring_(kRingFrames * size_t(std::max(1, info_->channels))) {
    const auto& offsets = info_->frameOffsets;
    const int64_t spf = info_->samplesPerFrame;
    startSample = std::clamp<int64_t>(startSample, 0, info_->totalSamples);
    firstRaw_ = info_->skipSamples + startSample;
    endRaw_ = info_->skipSamples + info_->totalSamples;
    if (spf <= 0 || offsets.empty() || firstRaw_ >= endRaw_) {
        decodeDone_ = true;
        return;
    }
    // Start a little before the wanted frame: a layer III frame may take its data from up to
    // 511 bytes of earlier frames, and the filter banks need a frame or two to settle. The
    // samples of those frames fall before firstRaw_ and are dropped.
    size_t k = size_t(firstRaw_ / spf);
    size_t target = k >= 2 ? k - 2 : 0;
    size_t j = target;
    while (j > 0 && offsets[target] - offsets[j] < 600) --j;
    frameIndex_ = j;
    if (!file_ || !*file_) {
        decodeDone_ = true;
        return;
    }
    inputOffset_ = offsets[j];
    readOffset_ = offsets[j];
}

Mp3Stream::~Mp3Stream() = default;

uint64_t Mp3Stream::offsetOf(const unsigned char* p) const {
    return inputOffset_ + uint64_t(p - input_.data());
}

bool Mp3Stream::refillLocked() {
    if (eofGuard_) return false;
    mad_stream& s = mad_->stream;
    size_t keep = 0;
    if (s.next_frame) {
        size_t used = size_t(s.next_frame - input_.data());
        keep = inputLen_ - used;
        std::memmove(input_.data(), input_.data() + used, keep);
        inputOffset_ += used;
    }
    long got = file_->readAt(readOffset_, input_.data() + keep, kInputBytes - keep);
    size_t n = got > 0 ? size_t(got) : 0;
    readOffset_ += n;
    inputLen_ = keep + n;
    if (n == 0) {
        // libmad needs zero bytes behind the last frame to finish decoding it.
        std::memset(input_.data() + inputLen_, 0, MAD_BUFFER_GUARD);
        inputLen_ += MAD_BUFFER_GUARD;
        eofGuard_ = true;
    }
    mad_stream_buffer(&s, input_.data(), inputLen_);
    s.error = MAD_ERROR_NONE;
    return true;
}

void Mp3Stream::emitLocked(int64_t frameIndex, const int32_t* left, const int32_t* right, int count) {
    const int64_t spf = info_->samplesPerFrame;
    int64_t raw = frameIndex * spf;
    int64_t from = std::max<int64_t>(0, firstRaw_ - raw);
    int64_t to = std::min<int64_t>(count, endRaw_ - raw);
    if (to <= from) return;
    const size_t ch = size_t(info_->channels);
    size_t frames = size_t(to - from);
    std::lock_guard lock(ringMutex_);
    size_t cap = ring_.size() / ch;
    if (cap - ringCount_ < frames) {
        // Decoding waits for room before every frame; this only keeps unread samples should
        // a frame ever come without it.
        std::vector<float> bigger((ringCount_ + frames) * 2 * ch);
        for (size_t i = 0; i < ringCount_; ++i)
            for (size_t c = 0; c < ch; ++c) bigger[i * ch + c] = ring_[((ringHead_ + i) % cap) * ch + c];
        ring_ = std::move(bigger);
        ringHead_ = 0;
        cap = ring_.size() / ch;
    }
    // Converted straight from the decoder's planes into the ring, in at most two runs.
    auto run = [&](float* dst, const int32_t* l, const int32_t* r, size_t n) {
        if (!l) {
            std::fill(dst, dst + n * ch, 0.0f);
        } else if (ch == 1) {
            if (r)
                for (size_t j = 0; j < n; ++j) dst[j] = (float(l[j]) + float(r[j])) * (0.5f * kFixedToFloat);
            else
                for (size_t j = 0; j < n; ++j) dst[j] = float(l[j]) * kFixedToFloat;
        } else {
            const int32_t* rr = r ? r : l;
            for (size_t j = 0; j < n; ++j) {
                dst[2 * j] = float(l[j]) * kFixedToFloat;
                dst[2 * j + 1] = float(rr[j]) * kFixedToFloat;
            }
        }
    };
    size_t tail = (ringHead_ + ringCount_) % cap;
    size_t first = std::min(frames, cap - tail);
    const int32_t* l = left ? left + from : nullptr;
    const int32_t* r = right ? right + from : nullptr;
    run(&ring_[tail * ch], l, r, first);
    if (first < frames) run(&ring_[0], l ? l + first : nullptr, r ? r + first : nullptr, frames - first);
    ringCount_ += frames;
    decoded_ += int64_t(frames);
}

bool Mp3Stream::roomForFrame() const {
    std::lock_guard lock(ringMutex_);
    size_t cap = ring_.size() / size_t(info_->channels);
    return cap - ringCount_ >= size_t(info_->samplesPerFrame);
}

bool Mp3Stream::silenceBeforeLocked(uint64_t end) {
    const auto& offsets = info_->frameOffsets;
    while (frameIndex_ < offsets.size() && offsets[frameIndex_] < end) {
        if (!roomForFrame()) return false;
        emitLocked(int64_t(frameIndex_), nullptr, nullptr, info_->samplesPerFrame);
        ++frameIndex_;
    }
    return true;
}

bool Mp3Stream::decodeFrameLocked() {
    if (decodeDone_) return false;
    const auto& offsets = info_->frameOffsets;
    const int64_t spf = info_->samplesPerFrame;
    mad_stream& s = mad_->stream;
    auto finish = [this] {
        decodeDone_ = true;
        return false;
    };
    for (;;) {
        if (frameIndex_ >= offsets.size() || int64_t(frameIndex_) * spf >= endRaw_) return finish();
        // Silence still owed for a stretch the decoder went past comes before anything new.
        if (!silenceBeforeLocked(steppedTo_)) return true;
        if (!s.buffer && !refillLocked()) return finish();
        int rc = mad_frame_decode(&mad_->frame, &s);
        if (rc == -1 && s.error == MAD_ERROR_BUFLEN) {
            if (!refillLocked()) return finish();
            continue;
        }
        if (rc == -1 && !MAD_RECOVERABLE(s.error)) return finish();
        if (!s.this_frame) continue;
        uint64_t off = offsetOf(s.this_frame);
        // Frames the decoder stepped over come out as silence, so later samples keep their
        // place; anything that is not one of the scanned frames is junk and ignored. The
        // decoder may step over the rest of the file at once: the silence comes a ringful at
        // a time, the rest on the next calls.
        steppedTo_ = std::max(steppedTo_, off);
        if (!silenceBeforeLocked(off)) return true;
        if (frameIndex_ >= offsets.size() || offsets[frameIndex_] != off) continue;
        if (!roomForFrame()) {
            // The silence filled the ring: this frame is past the decoder too, and follows as
            // silence.
            steppedTo_ = off + 1;
            return true;
        }
        if (rc == -1) {
            // A damaged frame (or one whose reservoir lies before a seek point).
            emitLocked(int64_t(frameIndex_), nullptr, nullptr, int(spf));
            ++frameIndex_;
            return true;
        }
        mad_synth_frame(&mad_->synth, &mad_->frame);
        const mad_pcm& pcm = mad_->synth.pcm;
        int n = std::min<int>(pcm.length, int(spf));
        emitLocked(int64_t(frameIndex_), pcm.samples[0], pcm.channels > 1 ? pcm.samples[1] : nullptr, n);
        ++frameIndex_;
        return true;
    }
}

size_t Mp3Stream::read(float* out, size_t frames, bool mayDecode) {
    const size_t ch = size_t(info_->channels);
    size_t got = 0;
    for (;;) {
        {
            std::lock_guard lock(ringMutex_);
            size_t cap = ring_.size() / ch;
            size_t take = std::min(ringCount_, frames - got);
            size_t first = std::min(take, cap - ringHead_);
            std::memcpy(out + got * ch, &ring_[ringHead_ * ch], first * ch * sizeof(float));
            if (first < take) std::memcpy(out + (got + first) * ch, &ring_[0], (take - first) * ch * sizeof(float));
            ringHead_ = (ringHead_ + take) % cap;
            ringCount_ -= take;
            got += take;
            if (got == frames) return got;
            if (decodeDone_) return got;  // the worker cannot add more: all is read
        }
        if (!mayDecode) return got;
        std::lock_guard lock(decodeMutex_);
        // The worker may have filled the ring meanwhile: then read what it decoded.
        if (roomForFrame()) decodeFrameLocked();
    }
}

bool Mp3Stream::finished() const {
    std::lock_guard lock(ringMutex_);
    return decodeDone_ && ringCount_ == 0;
}

bool Mp3Stream::decodeAhead() {
    std::lock_guard lock(decodeMutex_);
    if (!roomForFrame()) return false;
    return decodeFrameLocked();
}

size_t Mp3Stream::ringCapacity() const {
    std::lock_guard lock(ringMutex_);
    return ring_.size() / size_t(info_->channels);
}

bool Mp3Stream::wantsData() const {
    if (decodeDone_) return false;
    std::lock_guard lock(ringMutex_);
    return ringCount_ < kRingFrames / 2;
}

}  // namespace rt
