#include "platform/media/Mp3Info.h"

#include <gtest/gtest.h>
#include "SoundClock.h"

using rt::Mp3Info;
using soundtest::fixtures;

namespace {

struct Good {
    const char* file;
    int rate;
    int64_t minSamples, maxSamples;  // the source's sample count is in make.sh's output
    bool encoderInfo;
};

TEST(Mp3Info, ReadsFormatAndExactLengthOfGoodFiles) {
    const Good cases[] = {
        // The encoder's info frame gives delay and padding: the exact source length.
        {"beep_44k.mp3", 44100, 44100, 44100, true},
        {"sweep_22k_vbr.mp3", 22050, 55125, 55125, true},
        // No info frame: whole frames, at least the source's 66150 samples.
        {"notag_id3.mp3", 44100, 66150, 66150 + 2 * 1152, false},
        // Cut after 60% of its bytes: shorter than the source's 88200 samples.
        {"truncated.mp3", 44100, 40000, 60000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Mp3Info info;
        std::string error;
        ASSERT_TRUE(Mp3Info::scan(fixtures() / c.file, info, error)) << error;
        EXPECT_EQ(info.sampleRate, c.rate);
        EXPECT_EQ(info.channels, 1);
        EXPECT_GE(info.totalSamples, c.minSamples);
        EXPECT_LE(info.totalSamples, c.maxSamples);
        EXPECT_EQ(info.hasEncoderInfo, c.encoderInfo);
        EXPECT_NEAR(info.lengthMs(), double(info.totalSamples) * 1000.0 / c.rate, 1e-9);
        EXPECT_FALSE(info.frameOffsets.empty());
        for (size_t i = 1; i < info.frameOffsets.size(); ++i) ASSERT_LT(info.frameOffsets[i - 1], info.frameOffsets[i]);
    }
}

TEST(Mp3Info, FrameScanWithoutInfoFrameCountsWholeFrames) {
    Mp3Info info;
    std::string error;
    ASSERT_TRUE(Mp3Info::scan(fixtures() / "notag_id3.mp3", info, error));
    EXPECT_EQ(info.skipSamples, 0);
    EXPECT_EQ(info.totalSamples, int64_t(info.frameOffsets.size()) * 1152);
    // The ID3v2 tag in front is skipped: the first frame is not at offset 0.
    EXPECT_GT(info.frameOffsets.front(), 10u);
}

TEST(Mp3Info, RejectsWhatIsNotMpegAudio) {
    struct Bad {
        const char* file;
        const char* reason;
    };
    const Bad cases[] = {
        {"missing.mp3", "file not found"},
        {"empty.mp3", "empty file"},
        {"text.mp3", "not MPEG audio"},
        {"wav_named.mp3", "not MPEG audio"},
        {".", "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Mp3Info info;
        std::string error;
        EXPECT_FALSE(Mp3Info::scan(fixtures() / c.file, info, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(info.totalSamples, 0);
    }
}

}  // namespace
