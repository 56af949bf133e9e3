#include <gtest/gtest.h>

#include "SoundClock.h"
#include "platform/media/Mp3Info.h"

using rt::Mp3Info;
using soundtest::fixtures;

namespace {

struct Good {
    const char* file;
    int rate, channels;
    int64_t minSamples, maxSamples;  // the source's sample count is in make.sh's output
    bool encoderInfo;
};

// lame puts 576 samples of its own in front of the source; the decoder's synthesis adds 529.
constexpr int64_t kLameDelay = 576;
constexpr int64_t kDecoderDelay = 529;

TEST(Mp3Info, ReadsFormatAndExactLengthOfGoodFiles) {
    const Good cases[] = {
        // The encoder's info frame gives delay and padding: the exact source length.
        {"beep_44k.mp3", 44100, 1, 44100, 44100, true},
        {"sweep_22k_vbr.mp3", 22050, 1, 55125, 55125, true},
        {"stereo_44k.mp3", 44100, 2, 44100, 44100, true},
        // Free format: no header names the bitrate; the frames are found all the same.
        {"beep_44k_free.mp3", 44100, 1, 44100, 44100, true},
        // No info frame: the encoder's delay stays in front of the source and its padding
        // behind it, less the decoder's delay; less than a frame more than both.
        {"notag_id3.mp3", 44100, 1, 66150 + kLameDelay, 66150 + kLameDelay + 1152, false},
        {"beep_44k_noinfo.mp3", 44100, 1, 44100 + kLameDelay, 44100 + kLameDelay + 1152, false},
        // Cut after 60% of its bytes: shorter than the source's 88200 samples.
        {"truncated.mp3", 44100, 1, 40000, 60000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Mp3Info info;
        std::string error;
        ASSERT_TRUE(Mp3Info::scan(*soundtest::fixture(c.file), info, error)) << error;
        EXPECT_EQ(info.sampleRate, c.rate);
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_GE(info.totalSamples, c.minSamples);
        EXPECT_LE(info.totalSamples, c.maxSamples);
        EXPECT_EQ(info.hasEncoderInfo, c.encoderInfo);
        EXPECT_NEAR(info.lengthMs(), double(info.totalSamples) * 1000.0 / c.rate, 1e-9);
        EXPECT_FALSE(info.frameOffsets.empty());
        for (size_t i = 1; i < info.frameOffsets.size(); ++i) ASSERT_LT(info.frameOffsets[i - 1], info.frameOffsets[i]);
    }
}

TEST(Mp3Info, WithoutInfoFrameOnlyTheDecodersDelayIsCut) {
    Mp3Info info;
    std::string error;
    ASSERT_TRUE(Mp3Info::scan(*soundtest::fixture("notag_id3.mp3"), info, error));
    EXPECT_EQ(info.skipSamples, kDecoderDelay);
    EXPECT_EQ(info.totalSamples, int64_t(info.frameOffsets.size()) * 1152 - kDecoderDelay);
    // The ID3v2 tag in front is skipped: the first frame is not at offset 0.
    EXPECT_GT(info.frameOffsets.front(), 10u);

    // With the info frame both delays are cut, and the frames are the same ones.
    Mp3Info tagged;
    ASSERT_TRUE(Mp3Info::scan(*soundtest::fixture("beep_44k.mp3"), tagged, error));
    EXPECT_EQ(tagged.skipSamples, kLameDelay + kDecoderDelay);
    ASSERT_TRUE(Mp3Info::scan(*soundtest::fixture("beep_44k_noinfo.mp3"), info, error));
    EXPECT_EQ(info.skipSamples, kDecoderDelay);
    EXPECT_EQ(info.frameOffsets.size(), tagged.frameOffsets.size());
}

TEST(Mp3Info, FreeFormatFramesFollowEachOtherAtTheirOwnLength) {
    // 100 kbit/s at 44.1 kHz: 144 * 100000 / 44100 = 326.5 bytes, so frames of 326 bytes and
    // of 327 (with the padding byte) alternate.
    Mp3Info info;
    std::string error;
    ASSERT_TRUE(Mp3Info::scan(*soundtest::fixture("beep_44k_free.mp3"), info, error)) << error;
    ASSERT_GT(info.frameOffsets.size(), 30u);
    for (size_t i = 1; i < info.frameOffsets.size(); ++i) {
        uint32_t len = info.frameOffsets[i] - info.frameOffsets[i - 1];
        ASSERT_TRUE(len == 326 || len == 327) << "frame " << i << ": " << len;
    }
    // The info frame in front is not audio: the first audio frame follows it.
    EXPECT_GE(info.frameOffsets.front(), 326u);
}

TEST(Mp3Info, RejectsWhatIsNotMpegAudio) {
    struct Bad {
        const char* file;
        const char* reason;
    };
    const Bad cases[] = {
        {"missing.mp3", "No such file"},     {"empty.mp3", "empty file"}, {"text.mp3", "not MPEG audio"},
        {"wav_named.mp3", "not MPEG audio"}, {".", "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Mp3Info info;
        std::string error;
        EXPECT_FALSE(Mp3Info::scan(*soundtest::fixture(c.file), info, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(info.totalSamples, 0);
    }
}

}  // namespace
