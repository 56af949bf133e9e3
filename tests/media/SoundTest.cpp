/*
 * Tests loading and playing sounds against a virtual clock. Each test builds a SoundClock, which
 * routes the runtime clock to its `now` and makes the sound fixtures the book folder. Most tests
 * then install a NullAudioSink, so that each tick consumes samples without a device. Load results
 * come from the media worker and reach listeners only when the main-thread queue is drained, so
 * tests call settleLoads or tick before they check. Recorder collects the events a Sound or
 * SoundChannel sends, with the virtual time of each, so a test can check both which events came
 * and when.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "SoundClock.h"
#include "platform/core/Errors.h"
#include "platform/core/Trace.h"
#include "platform/media/AudioEngine.h"
#include "platform/media/NullAudioSink.h"
#include "platform/media/Sound.h"
#include "platform/media/SoundMixer.h"

using rt::Event;
using rt::IOErrorEvent;
using rt::Sound;
using rt::SoundChannel;
using rt::URLRequest;
using soundtest::SoundClock;

namespace {

// Counts the events a dispatcher sends, by type, in order.
struct Recorder : rt::Trackable {
    // Event types in arrival order; `at` holds, at the same index, the clock time at which each
    // one came.
    std::vector<std::u16string> types;
    std::vector<double> at;
    // Null until watch() is called; until then on() records 0 as the time.
    SoundClock* clock = nullptr;
    void on(Event& e) {
        types.push_back(e.type());
        at.push_back(clock ? clock->now : 0);
    }
    // One handler serves all three types, so a single ordered list shows their interleaving.
    // Calling watch on several dispatchers merges their events into the same list, and the last
    // clock given is the one used.
    void watch(rt::EventDispatcher& d, SoundClock& c) {
        clock = &c;
        d.addEventListener(Event::COMPLETE, this, &Recorder::on);
        d.addEventListener(IOErrorEvent::IO_ERROR, this, &Recorder::on);
        d.addEventListener(Event::SOUND_COMPLETE, this, &Recorder::on);
    }
    // Counts matches anywhere in the list, whatever their order.
    size_t count(const std::u16string& type) const { return size_t(std::count(types.begin(), types.end(), type)); }
};

// The engine takes ownership; the raw pointer is kept only to read the sink's counters and kept
// output while it stays installed.
rt::NullAudioSink* installNullSink() {
    auto sink = std::make_unique<rt::NullAudioSink>();
    auto* raw = sink.get();
    rt::AudioEngine::instance().setSink(std::move(sink));
    return raw;
}

// settleLoads waits for the worker and drains the queue without moving the clock, so on return the
// load has completed or failed at time 0.
std::shared_ptr<Sound> loaded(const char* url) {
    auto s = std::make_shared<Sound>();
    s->load(URLRequest{rt::u(url)});
    SoundClock::settleLoads();
    return s;
}

TEST(Sound, LoadsAsynchronouslyAndReportsLengthAndBytes) {
    SoundClock clock;
    auto s = std::make_shared<Sound>();
    Recorder rec;
    rec.watch(*s, clock);
    s->load(URLRequest{u"beep_44k.mp3"});
    EXPECT_TRUE(rec.types.empty());  // never inside the call
    EXPECT_EQ(s->length(), 0);
    EXPECT_EQ(s->bytesTotal(), 0u);
    EXPECT_EQ(s->url(), u"beep_44k.mp3");
    SoundClock::settleLoads();
    ASSERT_EQ(rec.types, std::vector<std::u16string>{Event::COMPLETE});
    EXPECT_DOUBLE_EQ(s->length(), 1000.0);
    auto size = std::filesystem::file_size(soundtest::fixtures() / "beep_44k.mp3");
    EXPECT_EQ(s->bytesTotal(), size);
    EXPECT_EQ(s->bytesLoaded(), size);
    // A Sound that has loaded refuses a second load().
    EXPECT_THROW(s->load(URLRequest{u"beep_44k.mp3"}), rt::Error);
}

TEST(Sound, ConstructorWithRequestOrUrlStartsLoading) {
    SoundClock clock;
    Sound s(URLRequest{u"sweep_22k_vbr.mp3"});
    Sound t(rt::String(u"beep_44k.mp3"));
    Recorder rec;
    rec.watch(s, clock);
    rec.watch(t, clock);
    SoundClock::settleLoads();
    EXPECT_EQ(rec.count(Event::COMPLETE), 2u);
    EXPECT_DOUBLE_EQ(s.length(), 2500.0);
    EXPECT_DOUBLE_EQ(t.length(), 1000.0);
}

TEST(Sound, PlaysToTheEndInExactlyItsSamplesOnTheClock) {
    SoundClock clock;
    auto* sink = installNullSink();
    auto s = loaded("beep_44k.mp3");
    auto ch = s->play(0);
    Recorder rec;
    rec.watch(*ch, clock);
    // 49 ticks of 20 ms; 980 ms at 44100 Hz is 43218 samples, leaving the last 882 for the tick at
    // 1000.
    clock.runUntil(980);
    EXPECT_DOUBLE_EQ(ch->position(), 980.0);
    EXPECT_EQ(rec.count(Event::SOUND_COMPLETE), 0u);
    EXPECT_TRUE(ch->isPlaying());
    clock.tickAt(1000);  // 44100 samples have gone out: the end comes in this tick
    ASSERT_EQ(rec.count(Event::SOUND_COMPLETE), 1u);
    EXPECT_DOUBLE_EQ(rec.at[0], 1000.0);
    EXPECT_DOUBLE_EQ(ch->position(), 1000.0);
    // Exactly one second of frames: the sink took no more than the sound had.
    EXPECT_EQ(sink->framesConsumed(), 44100);
    clock.runUntil(1500);
    EXPECT_EQ(rec.count(Event::SOUND_COMPLETE), 1u);
    // The ended voice is gone from the engine, and further ticks send no second end.
    EXPECT_EQ(rt::AudioEngine::instance().voiceCount(), 0u);
}

TEST(Sound, OutputFollowsTheContentAndTheVolumes) {
    SoundClock clock;
    auto* sink = installNullSink();
    // Keeps the last 44100 frames, one second; kept() holds two interleaved values per frame.
    sink->keepLast(44100);
    auto s = loaded("beep_44k.mp3");
    auto ch = s->play(0);
    clock.runUntil(400);
    // Up to 400 ms the kept second holds only output from the silent first half.
    EXPECT_LT(sink->peak(), 0.02f);  // the first half of the file is silence
    clock.runUntil(900);
    EXPECT_NEAR(sink->peak(), 0.5f, 0.08f);
    // Half volume on the channel, then the global mixer muted: the position goes on.
    auto peakOfLastTick = [&] {
        float p = 0;
        const auto& k = sink->kept();
        // 2 × 882 values: one 20 ms tick at 44100 Hz, two channels per frame.
        for (size_t i = k.size() - 2 * 882; i < k.size(); ++i) p = std::max(p, std::fabs(k[i]));
        return p;
    };
    rt::SoundTransform half(0.5);
    ch->setSoundTransform(half);
    half.setVolume(1.0);  // a copy was taken: this changes nothing
    EXPECT_DOUBLE_EQ(ch->soundTransform().volume(), 0.5);
    clock.tickAt(920);
    clock.tickAt(940);
    // Channel volume 0.5 on a tone of amplitude 0.5 gives about 0.25; only the tick at 940 is
    // measured.
    EXPECT_NEAR(peakOfLastTick(), 0.25f, 0.05f);
    // A global volume of 0 silences everything, yet the channel's position still moves on to 980.
    rt::SoundMixer::setSoundTransform(rt::SoundTransform(0, 0));
    clock.tickAt(960);
    clock.tickAt(980);
    EXPECT_EQ(peakOfLastTick(), 0.0f);
    EXPECT_DOUBLE_EQ(ch->position(), 980.0);
    rt::SoundMixer::setSoundTransform(rt::SoundTransform(1, 0));
    clock.tickAt(1000);
    clock.tickAt(1020);
    EXPECT_EQ(peakOfLastTick(), 0.0f);  // ended: nothing more comes out
}

TEST(Sound, StereoSoundReachesEachSideOfTheOutput) {
    SoundClock clock;
    auto* sink = installNullSink();
    sink->keepLast(4410);
    auto s = loaded("stereo_44k.mp3");
    EXPECT_DOUBLE_EQ(s->length(), 1000.0);
    auto ch = s->play(0);
    Recorder rec;
    rec.watch(*ch, clock);
    clock.runUntil(500);
    float left = 0, right = 0;
    const auto& k = sink->kept();
    // keepLast(4410) counts frames, so 8820 values: even indices left, odd ones right.
    ASSERT_EQ(k.size(), 2u * 4410u);
    for (size_t i = 0; i < k.size(); i += 2) {
        left = std::max(left, std::fabs(k[i]));
        right = std::max(right, std::fabs(k[i + 1]));
    }
    EXPECT_NEAR(left, 0.5f, 0.05f);
    EXPECT_NEAR(right, 0.25f, 0.04f);
    clock.runUntil(1000);
    EXPECT_EQ(rec.count(Event::SOUND_COMPLETE), 1u);
    EXPECT_EQ(sink->framesConsumed(), 44100);
}

TEST(Sound, PlayFromAPositionAndFromBeyondTheEnd) {
    SoundClock clock;
    installNullSink();
    auto s = loaded("beep_44k.mp3");
    // Playing from 500 ms leaves 500 ms to play: the position is the start plus the time played,
    // 980 after 480 ms, and the end comes at the tick at 500.
    auto ch = s->play(500);
    Recorder rec;
    rec.watch(*ch, clock);
    EXPECT_DOUBLE_EQ(ch->position(), 500.0);
    clock.runUntil(480);
    EXPECT_DOUBLE_EQ(ch->position(), 980.0);
    clock.tickAt(500);
    EXPECT_EQ(rec.count(Event::SOUND_COMPLETE), 1u);

    // A start beyond the 1000 ms length ends on the next tick, with the position set to the
    // length.
    auto late = s->play(5000);
    Recorder rec2;
    rec2.watch(*late, clock);
    clock.tickAt(520);
    EXPECT_EQ(rec2.count(Event::SOUND_COMPLETE), 1u);
    EXPECT_DOUBLE_EQ(late->position(), 1000.0);
}

TEST(Sound, StopFreezesThePositionAndSilencesTheEndEvenWhenItIsOnItsWay) {
    SoundClock clock;
    installNullSink();
    auto s = loaded("beep_44k.mp3");
    auto a = s->play(0);
    Recorder recA;
    recA.watch(*a, clock);
    clock.runUntil(300);
    a->stop();
    // stop() freezes the position where the channel was, and no end event follows even past the
    // sound's end.
    EXPECT_DOUBLE_EQ(a->position(), 300.0);
    EXPECT_FALSE(a->isPlaying());
    clock.runUntil(1400);
    EXPECT_DOUBLE_EQ(a->position(), 300.0);
    EXPECT_EQ(recA.count(Event::SOUND_COMPLETE), 0u);

    // The end is reached in the tick's mixing, and stop() comes before the queue runs.
    auto b = s->play(0);
    Recorder recB;
    recB.watch(*b, clock);
    clock.runUntil(2380);
    // tickAt done by hand: b started at 1400, so the mixing in the tick hooks at 2400 reaches its
    // end and queues the event; stop() then runs before the drain, and the queued end must not
    // reach b's listeners.
    clock.now = 2400;
    rt::Runtime::runTickHooks(clock.now);
    b->stop();
    rt::Runtime::queue().drain();
    clock.runUntil(2600);
    EXPECT_EQ(recB.count(Event::SOUND_COMPLETE), 0u);
}

TEST(Sound, LoopsByPlayingAgainAtEachEnd) {
    SoundClock clock;
    installNullSink();
    auto s = loaded("beep_44k.mp3");
    std::vector<double> ends;
    std::shared_ptr<SoundChannel> ch;
    // A std::function so that the listener can call start() again: each end records its time and
    // replaces ch with a new channel from 0.
    std::function<void()> start = [&] {
        ch = s->play(0);
        ch->addListener(Event::SOUND_COMPLETE, rt::ListenerKey{&ends, "loop"}, {}, [&](Event&) {
            ends.push_back(clock.now);
            start();
        });
    };
    start();
    clock.runUntil(3100);
    // Ends at 1000, 2000 and 3000; at 3100 the fourth channel has played 100 ms.
    EXPECT_EQ(ends, (std::vector<double>{1000, 2000, 3000}));
    EXPECT_DOUBLE_EQ(ch->position(), 100.0);
}

TEST(Sound, ResampledSoundKeepsItsOwnClock) {
    SoundClock clock;
    auto* sink = installNullSink();
    auto s = loaded("sweep_22k_vbr.mp3");
    auto ch = s->play(0);
    Recorder rec;
    rec.watch(*ch, clock);
    clock.runUntil(1000);
    // The 22 kHz sweep is played at the sink's rate, yet its position follows real time and its
    // end comes at its own 2500 ms.
    EXPECT_NEAR(ch->position(), 1000.0, 0.1);
    EXPECT_GT(sink->peak(), 0.3f);
    clock.runUntil(2480);
    EXPECT_EQ(rec.count(Event::SOUND_COMPLETE), 0u);
    clock.tickAt(2500);
    EXPECT_EQ(rec.count(Event::SOUND_COMPLETE), 1u);
    EXPECT_DOUBLE_EQ(ch->position(), 2500.0);
}

TEST(Sound, PlayWhileLoadingStartsWhenTheDataIsThere) {
    SoundClock clock;
    installNullSink();
    auto s = std::make_shared<Sound>();
    s->load(URLRequest{u"beep_44k.mp3"});
    auto ch = s->play(200);  // the load has not completed: nothing has been posted yet
    Recorder rec;
    rec.watch(*ch, clock);
    EXPECT_DOUBLE_EQ(ch->position(), 200.0);
    EXPECT_TRUE(ch->isPlaying());
    clock.tickAt(20);  // the load may or may not be done by now; play starts at its delivery
    SoundClock::settleLoads();
    // Playing from 200 leaves 800 ms after the delivery: no end at 780 ms, one by 820 ms.
    double started = clock.now;
    clock.runUntil(started + 780);
    EXPECT_EQ(rec.count(Event::SOUND_COMPLETE), 0u);
    clock.runUntil(started + 820);
    EXPECT_EQ(rec.count(Event::SOUND_COMPLETE), 1u);
}

TEST(Sound, BadInputGivesIoErrorAndOneDiagnosticLine) {
    struct Case {
        const char16_t* url;
        const char* named;
        const char* reason;
    };
    // `named` is what the warning must contain; an empty name and "." appear quoted.
    const Case cases[] = {
        {u"missing.mp3", "missing.mp3", "No such file"},
        {u"", "\"\"", "an empty name"},
        {u"text.mp3", "text.mp3", "not MPEG audio"},
        {u"wav_named.mp3", "wav_named.mp3", "not MPEG audio"},
        {u"empty.mp3", "empty.mp3", "empty file"},
        {u".", "\".\"", "not a regular file"},
        // Outside the book folder: refused before anything is opened.
        {u"../content/good/Data/data.xml", "data.xml", "refused: leads out of the book"},
        {u"/usr/share/sounds/none.mp3", "none.mp3", "refused: an absolute path"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rt::toUtf8(c.url));
        SoundClock clock;
        rt::TraceCapture cap;
        auto s = std::make_shared<Sound>();
        Recorder rec;
        rec.watch(*s, clock);
        s->load(URLRequest{c.url});
        SoundClock::settleLoads();
        EXPECT_EQ(rec.types, std::vector<std::u16string>{IOErrorEvent::IO_ERROR});
        ASSERT_EQ(cap.warnings().size(), 1u);
        EXPECT_NE(cap.warnings()[0].find(c.named), std::string::npos) << cap.warnings()[0];
        EXPECT_NE(cap.warnings()[0].find(c.reason), std::string::npos) << cap.warnings()[0];
        EXPECT_EQ(s->length(), 0);
        // A Sound whose load failed cannot play.
        EXPECT_THROW(s->play(0), rt::Error);
    }
}

TEST(Sound, ChannelAskedForWhileLoadingAFileThatFailsStaysSilent) {
    SoundClock clock;
    rt::TraceCapture cap;
    installNullSink();
    auto s = std::make_shared<Sound>();
    s->load(URLRequest{u"text.mp3"});
    auto ch = s->play(100);
    Recorder rec;
    rec.watch(*ch, clock);
    // A channel asked for during the load already counts as a voice; delivering the failure
    // removes it, and the channel keeps its start of 100 and sends nothing.
    EXPECT_EQ(rt::AudioEngine::instance().voiceCount(), 1u);
    SoundClock::settleLoads();
    EXPECT_EQ(rt::AudioEngine::instance().voiceCount(), 0u);
    clock.runUntil(500);
    EXPECT_TRUE(rec.types.empty());
    EXPECT_DOUBLE_EQ(ch->position(), 100.0);
    ch->stop();
    // Only the load's warning: stopping the silent channel writes none.
    EXPECT_EQ(cap.warnings().size(), 1u);
}

TEST(Sound, TruncatedFileIsAShorterSound) {
    SoundClock clock;
    rt::TraceCapture cap;
    installNullSink();
    auto s = loaded("truncated.mp3");
    EXPECT_GT(s->length(), 900.0);
    // The truncated file plays as what it holds, without a warning, and ends at its own length.
    EXPECT_LT(s->length(), 1400.0);  // of the source's 2000 ms
    auto ch = s->play(0);
    Recorder rec;
    rec.watch(*ch, clock);
    clock.runUntil(1500);
    EXPECT_EQ(rec.count(Event::SOUND_COMPLETE), 1u);
    EXPECT_DOUBLE_EQ(ch->position(), s->length());
    EXPECT_TRUE(cap.warnings().empty());
}

TEST(Sound, ASharedSoundStaysAliveToReportItsLoad) {
    SoundClock clock;
    rt::TraceCapture cap;
    // Static because F::onError is a plain function with no captures; reset so that a repeated run
    // starts from zero.
    static int failures;
    failures = 0;
    struct F {
        static void onError(IOErrorEvent&) { ++failures; }
    };
    {
        // The only shared_ptr ends here while the load is in flight; the IO_ERROR still arrives at
        // the listener after this scope.
        auto s = std::make_shared<Sound>();
        s->addEventListener(IOErrorEvent::IO_ERROR, &F::onError);
        s->load(URLRequest{u"missing.mp3"});
    }
    SoundClock::settleLoads();
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(cap.warnings().size(), 1u);
}

TEST(Sound, ASoundPlayedBeforeLoadingThrows) {
    Sound s;
    EXPECT_THROW(s.play(0), rt::Error);
}

TEST(SoundChannel, ABareChannelPlaysNothing) {
    SoundClock clock;
    auto ch = std::make_shared<SoundChannel>();
    Recorder rec;
    rec.watch(*ch, clock);
    ch->setSoundTransform(rt::SoundTransform(0.3));
    EXPECT_DOUBLE_EQ(ch->soundTransform().volume(), 0.3);
    ch->stop();
    clock.runUntil(200);
    // A channel made without a Sound keeps its transform but never moves or sends events, and
    // stop() on it does nothing visible.
    EXPECT_EQ(ch->position(), 0);
    EXPECT_FALSE(ch->isPlaying());
    EXPECT_TRUE(rec.types.empty());
}

}  // namespace
