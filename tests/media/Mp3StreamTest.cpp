#include "platform/media/Mp3Stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include "SoundClock.h"

using rt::Mp3Info;
using rt::Mp3Stream;
using soundtest::fixtures;

namespace {

std::shared_ptr<const Mp3Info> scan(const char* file) {
    auto info = std::make_shared<Mp3Info>();
    std::string error;
    EXPECT_TRUE(Mp3Info::scan(fixtures() / file, *info, error)) << error;
    return info;
}

std::vector<float> decodeAll(const std::shared_ptr<const Mp3Info>& info, const char* file, int64_t start = 0) {
    Mp3Stream s(info, fixtures() / file, start);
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

TEST(Mp3Stream, DecodesExactlyTheSourceSamples) {
    const char* files[] = {"beep_44k.mp3", "sweep_22k_vbr.mp3", "notag_id3.mp3", "truncated.mp3"};
    for (const char* f : files) {
        SCOPED_TRACE(f);
        auto info = scan(f);
        EXPECT_EQ(int64_t(decodeAll(info, f).size()), info->totalSamples);
    }
}

TEST(Mp3Stream, ToneStartsWhereTheSourceHasIt) {
    // beep_44k: 22050 samples of silence, then a 440 Hz tone of amplitude 0.5.
    auto info = scan("beep_44k.mp3");
    auto pcm = decodeAll(info, "beep_44k.mp3");
    ASSERT_EQ(pcm.size(), 44100u);
    size_t onset = 0;
    while (onset < pcm.size() && std::fabs(pcm[onset]) < 0.05f) ++onset;
    // Lossy coding smears the onset a little (pre-echo), but the delay is gone.
    EXPECT_GT(onset, 22050u - 200);
    EXPECT_LT(onset, 22050u + 20);
    float peak = 0;
    for (size_t i = 30000; i < 40000; ++i) peak = std::max(peak, std::fabs(pcm[i]));
    EXPECT_NEAR(peak, 0.5f, 0.08f);
}

TEST(Mp3Stream, StartingInTheMiddleGivesTheSameSamplesAsDecodingFromTheTop) {
    for (const char* f : {"beep_44k.mp3", "notag_id3.mp3", "sweep_22k_vbr.mp3"}) {
        SCOPED_TRACE(f);
        auto info = scan(f);
        auto whole = decodeAll(info, f);
        for (int64_t start : {int64_t(1), int64_t(1151), int64_t(20000), info->totalSamples - 1000}) {
            auto part = decodeAll(info, f, start);
            ASSERT_EQ(int64_t(part.size()), info->totalSamples - start);
            double maxDiff = 0;
            for (size_t i = 0; i < part.size(); ++i)
                maxDiff = std::max(maxDiff, double(std::fabs(part[i] - whole[size_t(start) + i])));
            EXPECT_LT(maxDiff, 1e-6) << "from " << start;
        }
    }
}

TEST(Mp3Stream, DecodesOnlyAsFarAsRead) {
    auto info = scan("notag_id3.mp3");
    Mp3Stream s(info, fixtures() / "notag_id3.mp3", 0);
    float buf[2000];
    ASSERT_EQ(s.read(buf, 2000, true), 2000u);
    EXPECT_LE(s.decodedSamples(), 2000 + 1152);
    EXPECT_LT(s.decodedSamples(), info->totalSamples);
    EXPECT_FALSE(s.finished());
}

TEST(Mp3Stream, WithoutDecodingInPlaceAReaderGetsOnlyWhatIsAhead) {
    auto info = scan("beep_44k.mp3");
    Mp3Stream s(info, fixtures() / "beep_44k.mp3", 0);
    float buf[4096];
    EXPECT_EQ(s.read(buf, 4096, false), 0u);
    EXPECT_TRUE(s.wantsData());
    while (s.decodeAhead()) {
    }
    // The ring holds a bounded stretch, not the whole sound.
    EXPECT_LE(s.decodedSamples(), int64_t(Mp3Stream::kRingFrames));
    EXPECT_EQ(s.read(buf, 4096, false), 4096u);
}

TEST(Mp3Stream, StartAtOrBeyondTheEndYieldsNothing) {
    auto info = scan("beep_44k.mp3");
    Mp3Stream s(info, fixtures() / "beep_44k.mp3", info->totalSamples + 5);
    float buf[16];
    EXPECT_EQ(s.read(buf, 16, true), 0u);
    EXPECT_TRUE(s.finished());
}

}  // namespace
