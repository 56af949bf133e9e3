#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "SoundClock.h"
#include "platform/media/Mp3Stream.h"
#include "tests/TempFolder.h"

using rt::Mp3Info;
using rt::Mp3Stream;
using soundtest::fixtures;

namespace {

std::shared_ptr<const Mp3Info> scan(const char* file) {
    auto info = std::make_shared<Mp3Info>();
    std::string error;
    EXPECT_TRUE(Mp3Info::scan(*soundtest::fixture(file), *info, error)) << error;
    return info;
}

std::vector<float> decodeAll(const std::shared_ptr<const Mp3Info>& info, const char* file, int64_t start = 0) {
    Mp3Stream s(info, soundtest::fixture(file), start);
    std::vector<float> all;
    float buf[700 * 2];
    for (;;) {
        size_t n = s.read(buf, 700, true);
        all.insert(all.end(), buf, buf + n * size_t(s.channels()));
        if (n < 700) break;
    }
    EXPECT_TRUE(s.finished());
    return all;
}

// The largest of |a[i]| over [from, to) of every `step`-th value starting at `first`.
float peak(const std::vector<float>& a, size_t from, size_t to, size_t first = 0, size_t step = 1) {
    float p = 0;
    for (size_t i = from * step + first; i < to * step; i += step) p = std::max(p, std::fabs(a[i]));
    return p;
}

// The first sample (of channel 0) louder than 0.05.
size_t onset(const std::vector<float>& pcm) {
    size_t i = 0;
    while (i < pcm.size() && std::fabs(pcm[i]) < 0.05f) ++i;
    return i;
}

TEST(Mp3Stream, DecodesExactlyTheSourceSamples) {
    struct Case {
        const char* file;
        int channels;
    };
    const Case cases[] = {{"beep_44k.mp3", 1},       {"sweep_22k_vbr.mp3", 1}, {"notag_id3.mp3", 1},
                          {"truncated.mp3", 1},      {"stereo_44k.mp3", 2},    {"beep_44k_free.mp3", 1},
                          {"beep_44k_noinfo.mp3", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto info = scan(c.file);
        ASSERT_EQ(info->channels, c.channels);
        EXPECT_EQ(int64_t(decodeAll(info, c.file).size()), info->totalSamples * c.channels);
    }
}

TEST(Mp3Stream, ToneStartsWhereTheSourceHasIt) {
    // beep_44k: 22050 samples of silence, then a 440 Hz tone of amplitude 0.5.
    auto info = scan("beep_44k.mp3");
    auto pcm = decodeAll(info, "beep_44k.mp3");
    ASSERT_EQ(pcm.size(), 44100u);
    // Lossy coding smears the onset a little (pre-echo), but the delay is gone.
    EXPECT_GT(onset(pcm), 22050u - 200);
    EXPECT_LT(onset(pcm), 22050u + 20);
    EXPECT_NEAR(peak(pcm, 30000, 40000), 0.5f, 0.08f);
}

TEST(Mp3Stream, WithoutAnInfoFrameOnlyTheEncodersDelayIsLeftInFront) {
    // The same frames with and without the info frame. Without it nothing tells the encoder's
    // 576 samples, but the decoder's own 529 are cut as with it: sample for sample, the
    // untagged file is the tagged one 576 samples later.
    auto tagged = decodeAll(scan("beep_44k.mp3"), "beep_44k.mp3");
    auto bare = decodeAll(scan("beep_44k_noinfo.mp3"), "beep_44k_noinfo.mp3");
    ASSERT_EQ(tagged.size(), 44100u);
    ASSERT_GE(bare.size(), 576u + 44100u);
    EXPECT_LT(peak(bare, 0, 576), 0.001f);
    double maxDiff = 0;
    for (size_t i = 0; i < tagged.size(); ++i)
        maxDiff = std::max(maxDiff, double(std::fabs(bare[576 + i] - tagged[i])));
    EXPECT_LT(maxDiff, 1e-6);
    EXPECT_GT(onset(bare), 22050u + 576 - 200);
    EXPECT_LT(onset(bare), 22050u + 576 + 20);
}

TEST(Mp3Stream, FreeFormatPlaysLikeAnyOther) {
    // The beep at 100 kbit/s in free format: 44100 samples, the tone where the source has it.
    auto pcm = decodeAll(scan("beep_44k_free.mp3"), "beep_44k_free.mp3");
    ASSERT_EQ(pcm.size(), 44100u);
    EXPECT_LT(peak(pcm, 0, 21800), 0.01f);
    EXPECT_GT(onset(pcm), 22050u - 200);
    EXPECT_LT(onset(pcm), 22050u + 20);
    EXPECT_NEAR(peak(pcm, 30000, 40000), 0.5f, 0.08f);
}

TEST(Mp3Stream, StereoKeepsItsChannelsApartAndInOrder) {
    // Left 440 Hz at 0.5, right 660 Hz at 0.25, for the whole second.
    auto pcm = decodeAll(scan("stereo_44k.mp3"), "stereo_44k.mp3");
    ASSERT_EQ(pcm.size(), 2u * 44100u);
    EXPECT_NEAR(peak(pcm, 2000, 42000, 0, 2), 0.5f, 0.05f);
    EXPECT_NEAR(peak(pcm, 2000, 42000, 1, 2), 0.25f, 0.04f);
    // A 440 Hz wave crosses zero 880 times a second, a 660 Hz one 1320 times.
    auto crossings = [&](size_t ch) {
        int n = 0;
        for (size_t i = 1; i < 44100; ++i) n += (pcm[2 * (i - 1) + ch] < 0) != (pcm[2 * i + ch] < 0);
        return n;
    };
    EXPECT_NEAR(crossings(0), 880, 10);
    EXPECT_NEAR(crossings(1), 1320, 10);
}

TEST(Mp3Stream, StartingInTheMiddleGivesTheSameSamplesAsDecodingFromTheTop) {
    for (const char* f :
         {"beep_44k.mp3", "notag_id3.mp3", "sweep_22k_vbr.mp3", "stereo_44k.mp3", "beep_44k_free.mp3"}) {
        SCOPED_TRACE(f);
        auto info = scan(f);
        const auto ch = size_t(info->channels);
        auto whole = decodeAll(info, f);
        for (int64_t start : {int64_t(1), int64_t(1151), int64_t(20000), info->totalSamples - 1000}) {
            auto part = decodeAll(info, f, start);
            ASSERT_EQ(int64_t(part.size()), (info->totalSamples - start) * int64_t(ch));
            double maxDiff = 0;
            for (size_t i = 0; i < part.size(); ++i)
                maxDiff = std::max(maxDiff, double(std::fabs(part[i] - whole[size_t(start) * ch + i])));
            EXPECT_LT(maxDiff, 1e-6) << "from " << start;
        }
    }
}

TEST(Mp3Stream, TheBundledMusicLoopsWithoutASilentRun) {
    // The player loops the music by starting it again at its end: its last second and its
    // first, as the player plays them one after the other, must sound as one.
    const auto file = std::make_shared<const rt::BookFile>(rt::BookFile::openIn(
        std::filesystem::path(VOREL_SOURCE_DIR) / "assets", "media/music/garden-theme.mp3", rt::BookFile::Kind::Music));
    auto info = std::make_shared<Mp3Info>();
    std::string error;
    ASSERT_TRUE(Mp3Info::scan(*file, *info, error)) << error;
    EXPECT_TRUE(info->hasEncoderInfo);  // so the encoder's delay and padding are cut
    ASSERT_EQ(info->channels, 1);
    const auto second = size_t(info->sampleRate);
    std::vector<float> seam(2 * second);
    Mp3Stream end(info, file, info->totalSamples - int64_t(second));
    ASSERT_EQ(end.read(seam.data(), second, true), second);
    Mp3Stream start(info, file, 0);
    ASSERT_EQ(start.read(seam.data() + second, second, true), second);
    // No run of a millisecond below -60 dB (an encoder's delay and padding left in would make
    // tens of ms of nothing, fades far more), and no step across the seam larger than the
    // music makes elsewhere.
    size_t run = 0, longest = 0;
    float largestStep = 0;
    for (size_t i = 0; i < seam.size(); ++i) {
        run = std::fabs(seam[i]) < 1e-3f ? run + 1 : 0;
        longest = std::max(longest, run);
        if (i > 0 && i != second) largestStep = std::max(largestStep, std::fabs(seam[i] - seam[i - 1]));
    }
    EXPECT_LT(longest, second / 1000);
    EXPECT_LE(std::fabs(seam[second] - seam[second - 1]), largestStep);
}

TEST(Mp3Stream, DecodesOnlyAsFarAsRead) {
    auto info = scan("notag_id3.mp3");
    Mp3Stream s(info, soundtest::fixture("notag_id3.mp3"), 0);
    float buf[2000];
    ASSERT_EQ(s.read(buf, 2000, true), 2000u);
    EXPECT_LE(s.decodedSamples(), 2000 + 1152);
    EXPECT_LT(s.decodedSamples(), info->totalSamples);
    EXPECT_FALSE(s.finished());
}

TEST(Mp3Stream, WithoutDecodingInPlaceAReaderGetsOnlyWhatIsAhead) {
    auto info = scan("beep_44k.mp3");
    Mp3Stream s(info, soundtest::fixture("beep_44k.mp3"), 0);
    float buf[4096];
    EXPECT_EQ(s.read(buf, 4096, false), 0u);
    EXPECT_TRUE(s.wantsData());
    while (s.decodeAhead()) {
    }
    // The ring holds a bounded stretch, not the whole sound.
    EXPECT_LE(s.decodedSamples(), int64_t(Mp3Stream::kRingFrames));
    EXPECT_EQ(s.read(buf, 4096, false), 4096u);
}

// Two chains of frames woven into each other, 576 bytes apart each: layer III frames (32 kHz,
// 128 kbit/s, mono, all zero, so silent) that the scan follows, and behind a few junk bytes
// layer II frames of the same length whose headers lie inside `woven` of them. The scan takes
// the layer III stream back up after the junk; the decoder, once it has lost step there, keeps
// to the first chain it finds, the layer II one, and steps over every scanned frame it covers,
// to find the stream again in the `after` frames that follow.
std::string wovenChains(int woven, int after) {
    constexpr size_t kLen = 576, kJunk = 16, kLayer2At = 2;  // layer II headers: 14 bytes early
    const unsigned char layer3[4] = {0xFF, 0xFB, 0x98, 0xC0}, layer2[4] = {0xFF, 0xFD, 0x88, 0xC0};
    const size_t clean = 3;  // enough to be found as a stream
    std::string bytes(clean * kLen + kJunk + size_t(woven + after) * kLen, '\0');
    const size_t start = clean * kLen + kJunk;
    for (size_t i = 0; i < clean; ++i) std::memcpy(&bytes[i * kLen], layer3, 4);
    for (size_t i = 0; i < size_t(woven + after); ++i) std::memcpy(&bytes[start + i * kLen], layer3, 4);
    for (size_t i = 0; i < size_t(woven); ++i) std::memcpy(&bytes[start - kJunk + kLayer2At + i * kLen], layer2, 4);
    return bytes;
}

TEST(Mp3Stream, AStretchTheDecoderStepsOverKeepsItsPlaceWithoutGrowingTheRing) {
    struct Case {
        int woven, after;
    };
    // The decoder steps over the rest of the file; and shorter stretches whose silence fills
    // the 16384-frame ring just as the decoder finds the stream again, when it decodes ahead
    // (11) and in place (14).
    const Case cases[] = {{80, 0}, {11, 10}, {14, 10}};
    testsupport::TempFolder folder("vorel-mp3stream");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.woven << " woven frames, " << c.after << " after");
        const std::string name = "woven" + std::to_string(c.woven) + ".mp3";
        {
            std::ofstream out(folder.path() / name, std::ios::binary);
            const std::string bytes = wovenChains(c.woven, c.after);
            out.write(bytes.data(), std::streamsize(bytes.size()));
        }
        auto file =
            std::make_shared<const rt::BookFile>(rt::BookFile::openIn(folder.path(), name, rt::BookFile::Kind::Music));
        auto info = std::make_shared<Mp3Info>();
        std::string error;
        ASSERT_TRUE(Mp3Info::scan(*file, *info, error)) << error;
        ASSERT_EQ(info->frameOffsets.size(), size_t(3 + c.woven + c.after));
        // As the worker fills it and the sink drains it, and as a reader that decodes in place.
        for (bool inPlace : {false, true}) {
            SCOPED_TRACE(inPlace ? "decoding in place" : "decoding ahead");
            Mp3Stream s(info, file, 0);
            std::vector<float> buf(4096);
            int64_t total = 0;
            size_t largest = s.ringCapacity();
            for (int round = 0; round < 1000 && !s.finished(); ++round) {
                if (!inPlace)
                    while (s.decodeAhead()) largest = std::max(largest, s.ringCapacity());
                total += int64_t(s.read(buf.data(), buf.size(), inPlace));
                largest = std::max(largest, s.ringCapacity());
            }
            EXPECT_TRUE(s.finished());
            EXPECT_EQ(total, info->totalSamples);  // every frame in its place, as silence
            EXPECT_EQ(largest, Mp3Stream::kRingFrames);
        }
    }
}

TEST(Mp3Stream, StartAtOrBeyondTheEndYieldsNothing) {
    auto info = scan("beep_44k.mp3");
    Mp3Stream s(info, soundtest::fixture("beep_44k.mp3"), info->totalSamples + 5);
    float buf[16];
    EXPECT_EQ(s.read(buf, 16, true), 0u);
    EXPECT_TRUE(s.finished());
}

}  // namespace
