#include "platform/media/Mp3Info.h"

#include <cstring>

#include "platform/core/BookFile.h"

namespace rt {

namespace {

// The polyphase synthesis of every MPEG audio decoder lags the input by this many samples;
// the encoder's stored delay does not include it. It is cut from every file, as common
// decoders do, also from one without the encoder's info frame: only the encoder's own delay,
// which such a file does not tell, stays in front of its sound.
constexpr int64_t kDecoderDelay = 529;

// Reads a file through a sliding window, so that scanning a long recording never holds
// the whole file in memory.
class WindowReader {
public:
    explicit WindowReader(const BookFile& f, uint64_t size) : f_(f), size_(size), buf_(kWindow) {}

    // Pointer to n bytes at `offset`, or null when they are not all inside the file.
    const uint8_t* at(uint64_t offset, size_t n) {
        if (offset + n > size_) return nullptr;
        if (offset >= start_ && offset + n <= start_ + len_) return buf_.data() + (offset - start_);
        long got = f_.readAt(offset, buf_.data(), kWindow);
        if (got < 0) return nullptr;
        start_ = offset;
        len_ = size_t(got);
        if (offset + n > start_ + len_) return nullptr;
        return buf_.data();
    }

private:
    static constexpr size_t kWindow = 64 * 1024;
    const BookFile& f_;
    uint64_t size_;
    std::vector<uint8_t> buf_;
    uint64_t start_ = 0;
    size_t len_ = 0;
};

struct Header {
    int versionBits = 0;  // 3 = MPEG 1, 2 = MPEG 2, 0 = MPEG 2.5
    int layer = 0;        // 1, 2, 3
    int sampleRate = 0;
    int channels = 0;
    bool freeFormat = false;  // the bitrate is in no header (index 0)
    int length = 0;           // bytes, header included
    int samplesPerFrame = 0;
    bool mpeg1() const { return versionBits == 3; }
};

const int kBitrates[2][3][16] = {
    // MPEG 1: layers I, II, III
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, -1},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, -1},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, -1}},
    // MPEG 2 and 2.5
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, -1},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, -1},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, -1}},
};
const int kRates[3] = {44100, 48000, 32000};

// The longest free-format frame looked for: layer III at libmad's limit of 640 kbit/s and
// the lowest rate, 8 kHz, is 5760 bytes.
constexpr int kMaxFreeFrame = 5760;

// A frame header. A free-format frame's length is in no header: `freeBytes` is the stream's
// frame length without the padding, once learnt from the distance between two frames (0
// while unknown, and then such headers are refused).
bool parseHeader(const uint8_t* p, Header& h, int freeBytes = 0) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
    int versionBits = (p[1] >> 3) & 3;
    int layerBits = (p[1] >> 1) & 3;
    int bitrateIndex = p[2] >> 4;
    int rateIndex = (p[2] >> 2) & 3;
    if (versionBits == 1 || layerBits == 0 || bitrateIndex == 15 || rateIndex == 3) return false;
    if (bitrateIndex == 0 && freeBytes <= 0) return false;
    h.versionBits = versionBits;
    h.layer = 4 - layerBits;
    h.sampleRate = kRates[rateIndex] >> (versionBits == 3 ? 0 : versionBits == 2 ? 1 : 2);
    h.freeFormat = bitrateIndex == 0;
    int padding = (p[2] >> 1) & 1;
    h.channels = ((p[3] >> 6) & 3) == 3 ? 1 : 2;
    h.samplesPerFrame = h.layer == 1 ? 384 : (h.layer == 2 || h.mpeg1()) ? 1152 : 576;
    if (h.freeFormat) {
        h.length = freeBytes + padding * (h.layer == 1 ? 4 : 1);
    } else {
        int bps = kBitrates[versionBits == 3 ? 0 : 1][h.layer - 1][bitrateIndex] * 1000;
        if (h.layer == 1)
            h.length = (12 * bps / h.sampleRate + padding) * 4;
        else
            h.length = (h.samplesPerFrame / 8) * bps / h.sampleRate + padding;  // bits to bytes
    }
    return h.length >= 8;
}

bool sameStream(const Header& a, const Header& b) {
    return a.versionBits == b.versionBits && a.layer == b.layer && a.sampleRate == b.sampleRate &&
           a.freeFormat == b.freeFormat;
}

// A frame at `pos` that the following frames confirm: stray 0xFF bytes in tags or in other
// kinds of files rarely form a chain of consistent headers.
bool chainAt(WindowReader& r, uint64_t pos, uint64_t size, Header& first, int needed, int freeBytes) {
    const uint8_t* p = r.at(pos, 4);
    if (!p || !parseHeader(p, first, freeBytes)) return false;
    uint64_t next = pos + uint64_t(first.length);
    for (int i = 1; i < needed; ++i) {
        if (next == size) return true;  // a file that ends right after the frame
        if (next > size) return i > 1;  // a cut last frame only after a confirmed one
        const uint8_t* q = r.at(next, 4);
        Header h;
        if (!q || !parseHeader(q, h, freeBytes) || !sameStream(first, h)) return false;
        next += uint64_t(h.length);
    }
    return true;
}

// For a free-format header at `pos`: the stream's frame length without padding, found as
// libmad finds it, from the distance to the next header of the same stream (confirmed by a
// chain of frames); 0 when there is none.
int freeFrameBytes(WindowReader& r, uint64_t pos, uint64_t size, Header& first) {
    const uint8_t* p = r.at(pos, 4);
    if (!p || p[0] != 0xFF || (p[1] & 0xE0) != 0xE0 || (p[2] >> 4) != 0) return 0;
    const int padBytes = ((p[2] >> 1) & 1) * (((p[1] >> 1) & 3) == 3 ? 4 : 1);
    for (int d = 8 + padBytes; d <= kMaxFreeFrame + padBytes && pos + uint64_t(d) + 4 <= size; ++d) {
        const uint8_t* q = r.at(pos + uint64_t(d), 4);
        if (!q || q[0] != 0xFF || (q[1] & 0xE0) != 0xE0 || (q[2] >> 4) != 0) continue;
        if (chainAt(r, pos, size, first, 3, d - padBytes)) return d - padBytes;
    }
    return 0;
}

uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

struct EncoderInfo {
    bool present = false;  // an info frame (not audio)
    int64_t frames = 0;    // frame count it states, 0 when absent
    bool hasDelay = false;
    int64_t delay = 0, padding = 0;
};

// The first frame may be the encoder's info frame rather than audio: "Xing"/"Info" after the
// side information (with the LAME extension holding delay and padding), or "VBRI".
EncoderInfo readEncoderInfo(WindowReader& r, uint64_t pos, const Header& h) {
    EncoderInfo info;
    const uint8_t* f = r.at(pos, size_t(h.length));
    if (!f) return info;
    int side = h.mpeg1() ? (h.channels == 1 ? 17 : 32) : (h.channels == 1 ? 9 : 17);
    size_t x = 4 + size_t(side);
    if (x + 8 <= size_t(h.length) && (std::memcmp(f + x, "Xing", 4) == 0 || std::memcmp(f + x, "Info", 4) == 0)) {
        info.present = true;
        uint32_t flags = be32(f + x + 4);
        size_t at = x + 8;
        if (flags & 1) {
            if (at + 4 <= size_t(h.length)) info.frames = be32(f + at);
            at += 4;
        }
        if (flags & 2) at += 4;
        if (flags & 4) at += 100;
        if (flags & 8) at += 4;
        if (at + 24 <= size_t(h.length)) {
            const uint8_t* l = f + at;
            if (std::memcmp(l, "LAME", 4) == 0 || std::memcmp(l, "Lavf", 4) == 0 || std::memcmp(l, "Lavc", 4) == 0) {
                info.hasDelay = true;
                info.delay = int64_t(l[21]) << 4 | int64_t(l[22] >> 4);
                info.padding = int64_t(l[22] & 0x0F) << 8 | int64_t(l[23]);
            }
        }
        return info;
    }
    if (4 + 32 + 18 <= size_t(h.length) && std::memcmp(f + 36, "VBRI", 4) == 0) {
        info.present = true;
        info.frames = be32(f + 36 + 14);
    }
    return info;
}

// Size of the ID3v2 tags at the start of the file (several may follow each other).
uint64_t skipId3v2(WindowReader& r) {
    uint64_t pos = 0;
    for (;;) {
        const uint8_t* p = r.at(pos, 10);
        if (!p || std::memcmp(p, "ID3", 3) != 0) return pos;
        if ((p[6] | p[7] | p[8] | p[9]) & 0x80) return pos;
        uint64_t size = uint64_t(p[6]) << 21 | uint64_t(p[7]) << 14 | uint64_t(p[8]) << 7 | p[9];
        pos += 10 + size + ((p[5] & 0x10) ? 10 : 0);
    }
}

}  // namespace

bool Mp3Info::scan(const BookFile& file, Mp3Info& out, std::string& error) {
    out = Mp3Info();
    if (!file) {
        error = file.reason();
        return false;
    }
    const uint64_t size = file.size();
    if (size == 0) {
        error = "empty file";
        return false;
    }
    if (size >= 0xFFFFFFFFull) {
        error = "file too large";
        return false;
    }
    out.fileSize = size;
    WindowReader r(file, size);

    // The first frame: within the first 64 KiB after the tags.
    uint64_t start = skipId3v2(r);
    Header first;
    uint64_t pos = start;
    bool found = false;
    int freeBytes = 0;  // the frame length of a free-format stream
    for (; pos < size && pos < start + 64 * 1024; ++pos) {
        if (chainAt(r, pos, size, first, 3, 0) || (freeBytes = freeFrameBytes(r, pos, size, first)) > 0) {
            found = true;
            break;
        }
    }
    if (!found) {
        error = "not MPEG audio (no frame found)";
        return false;
    }
    out.sampleRate = first.sampleRate;
    out.channels = first.channels;
    out.samplesPerFrame = first.samplesPerFrame;

    EncoderInfo enc = readEncoderInfo(r, pos, first);
    if (enc.present) pos += uint64_t(first.length);

    for (;;) {
        const uint8_t* p = r.at(pos, 4);
        Header h;
        if (p && parseHeader(p, h, freeBytes) && sameStream(first, h)) {
            if (pos + uint64_t(h.length) > size) break;  // the last frame is cut
            out.frameOffsets.push_back(uint32_t(pos));
            pos += uint64_t(h.length);
            continue;
        }
        // Junk between frames: look a little further for the stream to go on; tags at the
        // end (ID3v1, APE) end the search.
        bool resync = false;
        for (uint64_t q = pos + 1; q < size && q < pos + 8192; ++q) {
            Header g;
            if (chainAt(r, q, size, g, 2, freeBytes) && sameStream(first, g)) {
                pos = q;
                resync = true;
                break;
            }
        }
        if (!resync) break;
    }

    if (enc.frames > 0 && int64_t(out.frameOffsets.size()) > enc.frames) out.frameOffsets.resize(size_t(enc.frames));
    int64_t frames = int64_t(out.frameOffsets.size());
    int64_t end = frames * out.samplesPerFrame;
    out.skipSamples = kDecoderDelay;
    if (enc.hasDelay) {
        out.hasEncoderInfo = true;
        out.skipSamples += enc.delay;
        bool complete = enc.frames == 0 || frames == enc.frames;
        if (complete && enc.padding > kDecoderDelay) end -= enc.padding - kDecoderDelay;
    }
    out.totalSamples = end - out.skipSamples;
    if (frames == 0 || out.totalSamples <= 0) {
        out.totalSamples = 0;
        error = "no audio frames";
        return false;
    }
    return true;
}

}  // namespace rt
