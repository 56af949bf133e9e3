#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/Trace.h"
#include "platform/media/AudioEngine.h"
#include "platform/media/SdlAudioSink.h"

// Without a device the output falls back quietly: one diagnostic line, a working sink, no
// error. (What a real device plays is not something a test here can hear.)
TEST(SdlAudioSink, AnUnknownDriverFallsBackWithOneLine) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    rt::TraceCapture cap;
    auto sink = rt::SdlAudioSink::open();
    ASSERT_TRUE(sink);
    ASSERT_EQ(cap.warnings().size(), 1u);
    EXPECT_NE(cap.warnings()[0].find("no audio output device"), std::string::npos) << cap.warnings()[0];
    EXPECT_GT(sink->sampleRate(), 0);
    rt::AudioEngine::instance().setSink(std::move(sink));
    rt::AudioEngine::instance().setSink(nullptr);
}

TEST(SdlAudioSink, TheDummyDriverOpensWithoutComplaint) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    rt::TraceCapture cap;
    auto sink = rt::SdlAudioSink::open(48000);
    ASSERT_TRUE(sink);
    EXPECT_TRUE(cap.warnings().empty());
    auto* sdl = dynamic_cast<rt::SdlAudioSink*>(sink.get());
    ASSERT_NE(sdl, nullptr);
    EXPECT_STREQ(sdl->driver(), "dummy");
    EXPECT_FALSE(sdl->pullsOnMainThread());
    rt::AudioEngine::instance().setSink(std::move(sink));
    rt::AudioEngine::instance().setSink(nullptr);
}
