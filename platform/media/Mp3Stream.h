#pragma once
// One playback's decoder: decodes an MPEG audio file with libmad from any sample on, a frame
// at a time, into a small ring of float samples. The media worker keeps the ring filled
// ahead of playback; a reader that runs on the player's clock (the null sink) may also decode
// in its own thread when the ring runs dry, so what it hears never depends on thread timing.
// Only the ring and a few frames of input are held, never the whole recording.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/BookFile.h"
#include "platform/media/Mp3Info.h"

namespace rt {

class Mp3Stream {
public:
    // `startSample` counts samples per channel after the encoder delay (0 = the beginning).
    // The stream reads `file` where it wants, beside any other stream of the same file.
    Mp3Stream(std::shared_ptr<const Mp3Info> info, std::shared_ptr<const BookFile> file, int64_t startSample);
    ~Mp3Stream();
    Mp3Stream(const Mp3Stream&) = delete;
    Mp3Stream& operator=(const Mp3Stream&) = delete;

    int channels() const { return info_->channels; }
    int sampleRate() const { return info_->sampleRate; }
    const Mp3Info& info() const { return *info_; }

    // Copies up to `frames` interleaved frames (channels() floats each) into `out`; returns how
    // many. Fewer than asked means the end, or, when `mayDecode` is false, that decoding has
    // fallen behind (the caller plays silence and asks again later).
    size_t read(float* out, size_t frames, bool mayDecode);
    // Every sample has been decoded and read.
    bool finished() const;
    // Decodes one frame into the ring when there is room; false when there is nothing to do.
    bool decodeAhead();
    // The ring is below its low mark (the worker should decode).
    bool wantsData() const;
    // Samples per channel decoded so far, warm-up excluded (how far ahead decoding has run).
    int64_t decodedSamples() const { return decoded_.load(); }
    // Frames the ring can hold now.
    size_t ringCapacity() const;
    static constexpr size_t kRingFrames = 16384;

private:
    struct Mad;
    bool decodeFrameLocked();  // with decodeMutex_ held
    bool refillLocked();
    // Silence for the scanned frames before file offset `end` that the decoder went past, as
    // far as the ring has room; false when some are still owed.
    bool silenceBeforeLocked(uint64_t end);
    bool roomForFrame() const;  // the ring can take one more frame
    // One frame's samples (planar, 28-bit fixed point; right null for mono, left null for
    // silence), cut to what lies between the start and the end.
    void emitLocked(int64_t frameIndex, const int32_t* left, const int32_t* right, int count);
    uint64_t offsetOf(const unsigned char* p) const;

    std::shared_ptr<const Mp3Info> info_;
    std::shared_ptr<const BookFile> file_;

    // Decoder side.
    std::mutex decodeMutex_;
    std::unique_ptr<Mad> mad_;
    std::vector<unsigned char> input_;
    size_t inputLen_ = 0;
    uint64_t inputOffset_ = 0;  // file offset of input_[0]
    uint64_t readOffset_ = 0;   // where the next read of the file starts
    bool eofGuard_ = false;
    size_t frameIndex_ = 0;   // the next frame of the table that decoding expects
    uint64_t steppedTo_ = 0;  // the frames of the table before this offset are past the decoder
    int64_t firstRaw_ = 0;    // first raw sample (counted from the first audio frame) to keep
    int64_t endRaw_ = 0;      // one past the last
    std::atomic<bool> decodeDone_{false};
    std::atomic<int64_t> decoded_{0};

    // Ring side.
    mutable std::mutex ringMutex_;
    std::vector<float> ring_;
    size_t ringHead_ = 0, ringCount_ = 0;  // in frames
};

}  // namespace rt
