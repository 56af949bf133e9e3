#pragma once
// What a quick pass over an MPEG audio file tells before any decoding: the format, where
// every audio frame starts (so playback can begin anywhere without decoding from the top),
// and the exact number of samples once the encoder's delay and padding are cut away.
#include <cstdint>
#include <string>
#include <vector>

namespace rt {

class BookFile;

struct Mp3Info {
    int sampleRate = 0;
    int channels = 0;         // of the first audio frame: 1 or 2
    int samplesPerFrame = 0;  // 384, 576 or 1152
    uint64_t fileSize = 0;
    // Byte offset of each audio frame; the encoder's info frame (Xing, Info, VBRI) is not one.
    std::vector<uint32_t> frameOffsets;
    // Decoded samples to drop at the start (encoder delay plus the decoder's own delay).
    int64_t skipSamples = 0;
    // Samples per channel that playback yields after the cut.
    int64_t totalSamples = 0;
    bool hasEncoderInfo = false;  // delay and padding were read from the info frame

    double lengthMs() const { return sampleRate > 0 ? double(totalSamples) * 1000.0 / sampleRate : 0.0; }

    // Scans the file. On failure returns false and puts the reason into `error`
    // (why it was not opened, "not MPEG audio", ...). A file cut short gives the frames it has.
    static bool scan(const BookFile& file, Mp3Info& out, std::string& error);
};

}  // namespace rt
