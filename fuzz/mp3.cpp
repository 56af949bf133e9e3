// The MP3 loader: the bytes as a sound file, scanned for its frames and then decoded to the
// end, once from the beginning and once from a point inside (chosen by the last byte), as
// playback and seeking do.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/media/Mp3Info.h"
#include "platform/media/Mp3Stream.h"

namespace {

// Reads the stream to its end; the number of frames it gave.
int64_t drain(rt::Mp3Stream& stream, const rt::Mp3Info& info) {
    std::vector<float> buffer(1024 * static_cast<size_t>(info.channels));
    int64_t total = 0;
    for (int guard = 0; guard < 1 << 20; ++guard) {
        const size_t got = stream.read(buffer.data(), 1024, true);
        for (size_t i = 0; i < got * static_cast<size_t>(info.channels); ++i)
            if (!std::isfinite(buffer[i])) fuzz::fail("a decoded sample that is not a number");
        total += static_cast<int64_t>(got);
        if (got < 1024) break;
    }
    if (!stream.finished()) fuzz::fail("a stream that stopped giving samples before its end");
    return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static testsupport::TempFolder folder("vorel-fuzz");
    const auto file = folder.path() / "fuzz.mp3";
    fuzz::writeFile(file, data, size);

    auto info = std::make_shared<rt::Mp3Info>();
    std::string error;
    auto opened = std::make_shared<const rt::BookFile>(
        rt::BookFile::openIn(folder.path(), "fuzz.mp3", rt::BookFile::Kind::Music));
    if (!rt::Mp3Info::scan(*opened, *info, error)) {
        if (error.empty()) fuzz::fail("a sound refused without a reason");
        return 0;
    }
    if (info->channels < 1 || info->channels > 2 || info->sampleRate <= 0 || info->totalSamples <= 0 ||
        info->frameOffsets.empty())
        fuzz::fail("a scanned sound with an impossible format");
    for (size_t i = 1; i < info->frameOffsets.size(); ++i)
        if (info->frameOffsets[i] <= info->frameOffsets[i - 1] || info->frameOffsets[i] >= info->fileSize)
            fuzz::fail("frame offsets that do not rise within the file");

    {
        rt::Mp3Stream whole(info, opened, 0);
        const int64_t got = drain(whole, *info);
        if (got > info->totalSamples) fuzz::fail("more samples than the scan counted");
    }
    {
        const int64_t start = info->totalSamples * data[size - 1] / 255;
        rt::Mp3Stream rest(info, opened, start);
        const int64_t got = drain(rest, *info);
        if (got > info->totalSamples - start) fuzz::fail("more samples after a seek than are left");
    }
    return 0;
}
