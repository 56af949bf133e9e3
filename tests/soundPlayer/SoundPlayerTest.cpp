#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/Trace.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/media/AudioEngine.h"
#include "platform/media/NullAudioSink.h"
#include "platform/media/SoundMixer.h"
#include "platform/system/Keyboard.h"
#include "platform/system/NativeApplication.h"
#include "soundPlayer/SoundPlayer.h"
#include "soundPlayer/SoundPlayerEvent.h"
#include "tests/media/SoundClock.h"

using soundPlayer::SoundPlayer;
using soundPlayer::SoundPlayerEvent;
using soundtest::SoundClock;

namespace {

const double kInfinite = std::numeric_limits<double>::infinity();

// Every sound event, as "<where> <TYPE> <SoundID>", in the order sent.
struct PlayerRecorder : rt::Trackable {
    std::vector<std::string> all;  // stage and hub copies
    std::vector<std::string> hub;  // "<TYPE> <SoundID>" of the hub copies
    std::vector<double> hubTimes;
    std::vector<double> callerIDs;
    SoundClock* clock = nullptr;
    rt::EventDispatcher* stage = nullptr;

    static std::string name(const rt::String& type) {
        if (type == SoundPlayerEvent::PLAYED) return "PLAYED";
        if (type == SoundPlayerEvent::PAUSED) return "PAUSED";
        if (type == SoundPlayerEvent::STOPED) return "STOPED";
        return "?";
    }
    void onStage(SoundPlayerEvent& e) {
        EXPECT_EQ(e.target(), stage);
        EXPECT_TRUE(e.bubbles());
        all.push_back("stage " + name(e.type()) + " " + std::to_string(e.SoundID));
    }
    void onHub(SoundPlayerEvent& e) {
        all.push_back("hub " + name(e.type()) + " " + std::to_string(e.SoundID));
        hub.push_back(name(e.type()) + " " + std::to_string(e.SoundID));
        hubTimes.push_back(clock->now);
        callerIDs.push_back(e.CallerID);
    }
    void listen(rt::EventDispatcher& stageObj, SoundClock& c) {
        clock = &c;
        stage = &stageObj;
        for (auto* t : {&SoundPlayerEvent::PLAYED, &SoundPlayerEvent::PAUSED, &SoundPlayerEvent::STOPED}) {
            stageObj.addEventListener(*t, this, &PlayerRecorder::onStage);
            SoundPlayer::eventsDispatch->addEventListener(*t, this, &PlayerRecorder::onHub);
        }
    }
    // The hub outlives every test: leave it as found.
    ~PlayerRecorder() override {
        for (auto* t : {&SoundPlayerEvent::PLAYED, &SoundPlayerEvent::PAUSED, &SoundPlayerEvent::STOPED})
            SoundPlayer::eventsDispatch->removeEventListener(*t, this, &PlayerRecorder::onHub);
    }
    std::vector<std::string> take() {
        auto out = std::move(hub);
        hub.clear();
        hubTimes.clear();
        callerIDs.clear();
        all.clear();
        return out;
    }
};

using PlayerEvents = std::vector<std::string>;

class SoundPlayerTest : public ::testing::Test {
protected:
    SoundClock clock;
    std::shared_ptr<rt::Stage> stage = std::make_shared<rt::Stage>();
    PlayerRecorder rec;

    void SetUp() override {
        rt::AudioEngine::instance().setSink(std::make_unique<rt::NullAudioSink>());
        rec.listen(*stage, clock);
    }
    // n steps of the player's 100 ms timer, in frame ticks of 20 ms. The timer fires in the
    // last tick; a sound it starts is first mixed in the tick after.
    void step(int n = 1) { clock.runUntil(clock.now + 100.0 * n); }
    // The volume the channel of a sound was last given.
    static double vol(uint32_t id) { return SoundPlayer::getSoundChannle(id)->soundTransform().volume(); }
    // A looping or single sound registered and loaded, and held at volume 0.
    void addLoaded(uint32_t id, bool loop, double maxVolume = 1.0, bool silentOnBack = true,
                   const char16_t* url = u"beep_44k.mp3") {
        SoundPlayer::addSound(url, id, loop, maxVolume, kInfinite, silentOnBack);
        SoundClock::settleLoads();
        step(12);
        ASSERT_EQ(vol(id), 0.0);
    }
    // Playing at its full target volume.
    void playFull(uint32_t id) {
        SoundPlayer::play(id, true);
        rec.take();
    }
    static void sendApp(const rt::String& type) {
        rt::Event e(type);
        rt::NativeApplication::nativeApplication().dispatchEvent(e);
    }
};

// Must run before any set-up in its process (each test has its own process under ctest).
TEST(SoundPlayerBeforeSetUp, OperationsAreInertAndQueriesAnswerDefaults) {
    SoundClock clock;
    rt::TraceCapture cap;
    PlayerRecorder rec;
    auto stage = std::make_shared<rt::Stage>();
    rec.listen(*stage, clock);
    SoundPlayer::addSound(u"beep_44k.mp3", 1, true, 1.0);
    EXPECT_EQ(cap.traces(), std::vector<std::string>{"soundPlayer Class , addSound : Error: SetUp this Class First"});
    SoundPlayer::play(1);
    SoundPlayer::pause(1);
    SoundPlayer::volumeContril(1, 0.5);
    SoundPlayer::removeSound(1);
    clock.runUntil(500);
    EXPECT_TRUE(rec.all.empty());
    EXPECT_TRUE(SoundPlayer::getStatuse_pause(1));
    EXPECT_EQ(SoundPlayer::getVolume(1), -1);
    EXPECT_EQ(SoundPlayer::getMusicTarget(1), u"");
    EXPECT_EQ(SoundPlayer::getSoundChannle(1), nullptr);
    EXPECT_EQ(SoundPlayer::getMusicTime(1), 0);
    EXPECT_EQ(SoundPlayer::getPlayedPrecent(1), 0);
    EXPECT_EQ(SoundPlayer::getLoadedSoundPrecent(1), 0);
    // The global mute works at any time.
    SoundPlayer::deactiveAll();
    EXPECT_EQ(rt::SoundMixer::soundTransform().volume(), 0);
    SoundPlayer::activateAll();
    EXPECT_EQ(rt::SoundMixer::soundTransform().volume(), 1);
    EXPECT_EQ(cap.traces().size(), 1u);
}

TEST_F(SoundPlayerTest, SetUpLogsAndListensToTheApplicationOnce) {
    rt::TraceCapture cap;
    auto& app = rt::NativeApplication::nativeApplication();
    SoundPlayer::setUp(stage.get(), true, false);
    SoundPlayer::setUp(stage.get(), true, true);
    EXPECT_EQ(cap.traces(), (std::vector<std::string>{"setUp !", "setUp !"}));
    EXPECT_EQ(app.listenerCount(rt::Event::ACTIVATE), 1u);
    EXPECT_EQ(app.listenerCount(rt::Event::DEACTIVATE), 1u);
    EXPECT_EQ(app.listenerCount(rt::KeyboardEvent::KEY_DOWN), 1u);
}

TEST_F(SoundPlayerTest, RegisteredSoundIsHeldAndItsUnheardVolumeFalls) {
    SoundPlayer::setUp(stage.get(), true, false);
    SoundPlayer::addSound(u"  beep_44k.mp3 ", 1, true, 1.0);
    EXPECT_TRUE(rec.all.empty());
    EXPECT_EQ(SoundPlayer::getMusicTarget(1), u"beep_44k.mp3");
    EXPECT_TRUE(SoundPlayer::getStatuse_pause(1));
    EXPECT_EQ(SoundPlayer::getVolume(1), 1.0);
    EXPECT_EQ(SoundPlayer::getMusicTime(1), 0);
    EXPECT_EQ(SoundPlayer::getLoadedSoundPrecent(1), 0);  // bytesTotal not known yet
    auto idle = SoundPlayer::getSoundChannle(1);
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->position(), 0);
    SoundClock::settleLoads();
    EXPECT_EQ(SoundPlayer::getMusicTime(1), 1000);
    EXPECT_EQ(SoundPlayer::getLoadedSoundPrecent(1), 1);
    EXPECT_EQ(SoundPlayer::getPlayedPrecent(1), 0);
    step();
    EXPECT_DOUBLE_EQ(vol(1), 0.9);
    step(9);
    EXPECT_GT(vol(1), 0);  // 1 - 0.1 x 10 is a hair above 0
    EXPECT_LT(vol(1), 1e-12);
    step();
    EXPECT_EQ(vol(1), 0);
    step(3);
    EXPECT_TRUE(rec.all.empty());  // a held sound that reaches 0 was never running: no STOPED
    EXPECT_EQ(SoundPlayer::getSoundChannle(1), idle);
}

TEST_F(SoundPlayerTest, PlayStartsAtTheNextStepAndFadesIn) {
    SoundPlayer::setUp(stage.get(), true, false);
    addLoaded(1, true, 1.0, true, u"notag_id3.mp3");
    SoundPlayer::play(1);
    EXPECT_EQ(rec.all, (PlayerEvents{"stage PLAYED 1", "hub PLAYED 1"}));
    EXPECT_EQ(rec.callerIDs, std::vector<double>{kInfinite});
    EXPECT_FALSE(SoundPlayer::getStatuse_pause(1));
    rec.take();
    double before = clock.now;
    step();
    EXPECT_EQ(rec.hub, PlayerEvents{"PLAYED 1"});
    EXPECT_DOUBLE_EQ(rec.hubTimes[0], before + 100);
    // Started in the step with vol 0, then raised at once in the same step.
    EXPECT_DOUBLE_EQ(vol(1), 0.1);
    std::vector<double> seen;
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(SoundPlayer::getVolume(1), 1.0);  // the target, not the fading volume
        step();
        seen.push_back(vol(1));
    }
    for (size_t i = 0; i + 1 < 9; ++i) EXPECT_NEAR(seen[i], 0.2 + 0.1 * double(i), 1e-9);
    EXPECT_EQ(seen.back(), 1.0);
    auto channel = SoundPlayer::getSoundChannle(1);
    EXPECT_DOUBLE_EQ(channel->position(), 1000.0);  // started 10 steps ago
    EXPECT_DOUBLE_EQ(SoundPlayer::getPlayedPrecent(1), 1000.0 / SoundPlayer::getMusicTime(1));
}

TEST_F(SoundPlayerTest, PauseFadesOutAndStopsOnTheTwelfthStep) {
    SoundPlayer::setUp(stage.get(), true, false);
    addLoaded(1, true, 1.0, true, u"notag_id3.mp3");  // long enough not to loop meanwhile
    playFull(1);
    step(2);
    double pausedAt = clock.now;
    SoundPlayer::pause(1);
    EXPECT_EQ(rec.take(), PlayerEvents{"PAUSED 1"});
    EXPECT_TRUE(SoundPlayer::getStatuse_pause(1));
    step(11);
    EXPECT_TRUE(rec.hub.empty());
    EXPECT_EQ(vol(1), 0);
    auto channel = SoundPlayer::getSoundChannle(1);
    step();
    EXPECT_EQ(rec.hub, PlayerEvents{"STOPED 1"});
    EXPECT_DOUBLE_EQ(rec.hubTimes[0], pausedAt + 1200);
    EXPECT_FALSE(channel->isPlaying());
    // Position saved: the channel's position at the stop.
    EXPECT_DOUBLE_EQ(channel->position(), 1400.0);
    EXPECT_DOUBLE_EQ(SoundPlayer::getPlayedPrecent(1), 1400.0 / SoundPlayer::getMusicTime(1));
    rec.take();
    step(5);
    EXPECT_TRUE(rec.hub.empty());
}

TEST_F(SoundPlayerTest, AFadeGoesOnOneStepAtATimeAfterTheClockJumps) {
    SoundPlayer::setUp(stage.get(), true, false);
    addLoaded(1, true, 1.0, true, u"notag_id3.mp3");
    SoundPlayer::play(1);
    step(2);
    EXPECT_NEAR(vol(1), 0.2, 1e-9);
    // One frame stalls for 5 s (or the machine sleeps): the fade takes one step in it, not
    // the fifty steps that would have been due. (The music loops meanwhile, at the volume
    // it has.)
    clock.tickAt(clock.now + 5000);
    EXPECT_NEAR(vol(1), 0.3, 1e-9);
    // The rest of the fade as without the jump, a step each 100 ms, the target reached in
    // the eleventh step counted from the start, the jump's included.
    std::vector<double> seen;
    for (int i = 0; i < 8; ++i) {
        step();
        seen.push_back(vol(1));
    }
    for (size_t i = 0; i < 7; ++i) EXPECT_NEAR(seen[i], 0.4 + 0.1 * double(i), 1e-9);
    EXPECT_EQ(seen.back(), 1.0);
}

TEST_F(SoundPlayerTest, PlayDuringTheFadeOutRaisesTheVolumeAgainWithoutARestart) {
    SoundPlayer::setUp(stage.get(), true, false);
    addLoaded(1, false);
    playFull(1);
    auto channel = SoundPlayer::getSoundChannle(1);
    SoundPlayer::pause(1);
    step(3);
    EXPECT_NEAR(vol(1), 0.7, 1e-9);
    SoundPlayer::play(1);
    step();
    EXPECT_NEAR(vol(1), 0.8, 1e-9);
    EXPECT_EQ(rec.take(), (PlayerEvents{"PAUSED 1", "PLAYED 1"}));
    EXPECT_EQ(SoundPlayer::getSoundChannle(1), channel);
    EXPECT_TRUE(channel->isPlaying());
}

TEST_F(SoundPlayerTest, PauseWithoutFadeOutStopsAtOnceAndLeavesTheVolume) {
    SoundPlayer::setUp(stage.get(), true, false);
    addLoaded(1, true);
    playFull(1);
    step(3);
    SoundPlayer::pause(1, true);
    EXPECT_EQ(rec.all, (PlayerEvents{"stage STOPED 1", "hub STOPED 1", "stage PAUSED 1", "hub PAUSED 1"}));
    EXPECT_EQ(vol(1), 1.0);
    EXPECT_FALSE(SoundPlayer::getSoundChannle(1)->isPlaying());
    EXPECT_NEAR(SoundPlayer::getPlayedPrecent(1), 0.3, 1e-9);
    step();
    EXPECT_NEAR(vol(1), 0.9, 1e-9);  // held: the timer lowers it
}

TEST_F(SoundPlayerTest, PlayWithoutFadeInStartsAtOnceAtTheTarget) {
    SoundPlayer::setUp(stage.get(), true, false);
    addLoaded(1, false, 0.6);
    SoundPlayer::play(1, true);
    EXPECT_EQ(rec.take(), (PlayerEvents{"PLAYED 1", "PLAYED 1"}));
    EXPECT_DOUBLE_EQ(vol(1), 0.6);
    step();
    EXPECT_DOUBLE_EQ(vol(1), 0.6);
    EXPECT_TRUE(rec.hub.empty());
}

TEST_F(SoundPlayerTest, LoopingSoundStartsAgainAtEachEnd) {
    SoundPlayer::setUp(stage.get(), true, false);
    addLoaded(1, true);
    double start = clock.now;
    playFull(1);
    clock.runUntil(start + 3020);
    EXPECT_EQ(rec.hub, (PlayerEvents{"PLAYED 1", "PLAYED 1", "PLAYED 1"}));
    EXPECT_EQ(rec.hubTimes, (std::vector<double>{start + 1000, start + 2000, start + 3000}));
    EXPECT_NEAR(SoundPlayer::getSoundChannle(1)->position(), 20.0, 1e-9);
    EXPECT_FALSE(SoundPlayer::getStatuse_pause(1));
}

TEST_F(SoundPlayerTest, LoopingSoundThatEndsDuringAFadeOutPlaysOnUnheld) {
    SoundPlayer::setUp(stage.get(), true, false);
    addLoaded(1, true);
    double start = clock.now;
    playFull(1);
    clock.runUntil(start + 600);
    SoundPlayer::pause(1);
    clock.runUntil(start + 1000);
    EXPECT_EQ(rec.take(), (PlayerEvents{"PAUSED 1", "PLAYED 1"}));
    EXPECT_FALSE(SoundPlayer::getStatuse_pause(1));
    double v = vol(1);
    EXPECT_NEAR(v, 0.6, 1e-9);  // restarted at its current volume
    step();
    EXPECT_NEAR(vol(1), 0.7, 1e-9);  // and rising again toward the target
}

TEST_F(SoundPlayerTest, SingleSoundEndsHeldAtItsLength) {
    SoundPlayer::setUp(stage.get(), true, false);
    addLoaded(1, false);
    double start = clock.now;
    playFull(1);
    clock.runUntil(start + 1000);
    EXPECT_EQ(rec.take(), PlayerEvents{"STOPED 1"});
    EXPECT_TRUE(SoundPlayer::getStatuse_pause(1));
    EXPECT_EQ(SoundPlayer::getPlayedPrecent(1), 1.0);
    // Played again without a new position: it starts at its end and ends at once.
    SoundPlayer::play(1);
    EXPECT_EQ(rec.take(), PlayerEvents{"PLAYED 1"});
    step();
    clock.tickAt(clock.now + 20);
    EXPECT_EQ(rec.take(), (PlayerEvents{"PLAYED 1", "STOPED 1"}));
    EXPECT_TRUE(SoundPlayer::getStatuse_pause(1));
}

TEST_F(SoundPlayerTest, PlayWithResetPositionMovesToAFractionOfTheLength) {
    SoundPlayer::setUp(stage.get(), true, false);
    addLoaded(1, false);
    struct Case {
        double fraction, expectMs;
    };
    for (const Case& c : {Case{0.5, 500}, Case{-1, 0}, Case{2, 1000}, Case{0.25, 250}}) {
        SCOPED_TRACE(c.fraction);
        SoundPlayer::pause(1, true);
        rec.take();
        SoundPlayer::play(1, false, true, c.fraction);
        SoundPlayer::pause(1);  // keep it from starting, to read the position it was given
        EXPECT_DOUBLE_EQ(SoundPlayer::getPlayedPrecent(1), c.expectMs / 1000.0);
    }
    // On a playing sound: STOPED, PLAYED, and PLAYED again at the next step, from there.
    SoundPlayer::play(1, true);
    step(2);
    rec.take();
    SoundPlayer::play(1, false, true, 0.5);
    EXPECT_EQ(rec.take(), (PlayerEvents{"STOPED 1", "PLAYED 1"}));
    step();
    EXPECT_EQ(rec.take(), PlayerEvents{"PLAYED 1"});
    double pos = SoundPlayer::getSoundChannle(1)->position();
    EXPECT_GE(pos, 500.0);
    EXPECT_LE(pos, 600.0);
    SoundPlayer::play(1, true, true, 0.1);
    EXPECT_EQ(rec.take(), (PlayerEvents{"STOPED 1", "PLAYED 1", "PLAYED 1"}));
    EXPECT_DOUBLE_EQ(SoundPlayer::getSoundChannle(1)->position(), 100.0);
}

TEST_F(SoundPlayerTest, ResetPositionBeforeTheLengthIsKnownGivesTheBeginning) {
    SoundPlayer::setUp(stage.get(), true, false);
    SoundPlayer::addSound(u"beep_44k.mp3", 1, false, 1.0);
    SoundPlayer::play(1, false, true, 0.7);
    SoundPlayer::pause(1);
    SoundClock::settleLoads();
    EXPECT_EQ(SoundPlayer::getPlayedPrecent(1), 0);
}

TEST_F(SoundPlayerTest, PlayBeforeTheLoadEndsStartsOnceOnly) {
    SoundPlayer::setUp(stage.get(), true, false);
    // Waiting when the load ends: the end of loading starts it.
    SoundPlayer::addSound(u"beep_44k.mp3", 1, false, 1.0);
    SoundPlayer::play(1);
    SoundClock::settleLoads();
    EXPECT_EQ(rec.take(), (PlayerEvents{"PLAYED 1", "PLAYED 1"}));
    step(3);
    EXPECT_TRUE(rec.take().empty());
    EXPECT_TRUE(SoundPlayer::getSoundChannle(1)->isPlaying());

    // Started by the timer while the data is still on its way: the load does not start it again.
    SoundPlayer::addSound(u"sweep_22k_vbr.mp3", 2, false, 1.0);
    SoundPlayer::play(2);
    SoundPlayer::getSoundChannle(2);
    rt::MediaWorker::instance().waitIdle();  // the result waits in the queue until a tick runs it
    step();
    auto events = rec.take();
    EXPECT_EQ(std::count(events.begin(), events.end(), "PLAYED 2"), 2);
    step(3);
    EXPECT_TRUE(rec.take().empty());
    EXPECT_EQ(SoundPlayer::getMusicTime(2), 2500);
}

TEST_F(SoundPlayerTest, BackgroundWithSilenceFadesStopsAndComesBack) {
    SoundPlayer::setUp(stage.get(), true, false);
    addLoaded(1, true);
    // A 1 s loop would restart during the fade; the longer file shows the stop.
    SoundPlayer::addSound(u"notag_id3.mp3", 2, false, 1.0);
    SoundClock::settleLoads();
    step(12);
    playFull(2);
    step(2);
    sendApp(rt::Event::DEACTIVATE);
    EXPECT_EQ(rt::SoundMixer::soundTransform().volume(), 0);  // muted at once
    step(11);
    EXPECT_EQ(vol(2), 0);
    EXPECT_TRUE(rec.hub.empty());
    step();
    EXPECT_EQ(rec.take(), PlayerEvents{"STOPED 2"});
    EXPECT_FALSE(SoundPlayer::getStatuse_pause(2));  // stopped for the background, not held
    double saved = SoundPlayer::getPlayedPrecent(2) * SoundPlayer::getMusicTime(2);
    step(5);
    EXPECT_TRUE(rec.hub.empty());  // waits while in the background
    sendApp(rt::Event::ACTIVATE);
    EXPECT_EQ(rt::SoundMixer::soundTransform().volume(), 1);
    step();
    EXPECT_EQ(rec.take(), PlayerEvents{"PLAYED 2"});
    EXPECT_DOUBLE_EQ(vol(2), 0.1);
    EXPECT_DOUBLE_EQ(SoundPlayer::getSoundChannle(2)->position(), saved);  // starts where it stopped
}

TEST_F(SoundPlayerTest, ReturnBeforeTheFadeEndsRaisesTheVolumeWithoutARestart) {
    SoundPlayer::setUp(stage.get(), true, false);
    SoundPlayer::addSound(u"notag_id3.mp3", 1, true, 1.0);
    SoundClock::settleLoads();
    step(12);
    playFull(1);
    auto channel = SoundPlayer::getSoundChannle(1);
    sendApp(rt::Event::DEACTIVATE);
    step(4);
    EXPECT_NEAR(vol(1), 0.6, 1e-9);
    sendApp(rt::Event::ACTIVATE);
    step();
    EXPECT_NEAR(vol(1), 0.7, 1e-9);
    EXPECT_TRUE(rec.hub.empty());
    EXPECT_EQ(SoundPlayer::getSoundChannle(1), channel);
}

TEST_F(SoundPlayerTest, APauseMadeBeforeTheBackgroundStaysAfterTheReturn) {
    SoundPlayer::setUp(stage.get(), true, false);
    addLoaded(1, true, 1.0, true, u"notag_id3.mp3");
    playFull(1);
    SoundPlayer::pause(1);
    sendApp(rt::Event::DEACTIVATE);
    step(15);
    sendApp(rt::Event::ACTIVATE);
    step(5);
    EXPECT_EQ(rec.take(), (PlayerEvents{"PAUSED 1", "STOPED 1"}));
    EXPECT_TRUE(SoundPlayer::getStatuse_pause(1));
    EXPECT_FALSE(SoundPlayer::getSoundChannle(1)->isPlaying());
}

TEST_F(SoundPlayerTest, BackgroundWithoutSilenceLeavesMixerAndSoundAlone) {
    SoundPlayer::setUp(stage.get(), false, false);
    addLoaded(1, true, 1.0, false);
    playFull(1);
    sendApp(rt::Event::DEACTIVATE);
    EXPECT_EQ(rt::SoundMixer::soundTransform().volume(), 1);
    SoundPlayer::volumeContril(1, 0.5);
    step(5);
    EXPECT_NEAR(vol(1), 0.5, 1e-9);  // keeps moving toward its target in the background
    EXPECT_TRUE(SoundPlayer::getSoundChannle(1)->isPlaying());
    EXPECT_TRUE(rec.hub.empty());
}

TEST_F(SoundPlayerTest, GlobalMuteOutlastsTheBackground) {
    SoundPlayer::setUp(stage.get(), true, false);
    SoundPlayer::deactiveAll();
    sendApp(rt::Event::DEACTIVATE);
    sendApp(rt::Event::ACTIVATE);
    EXPECT_EQ(rt::SoundMixer::soundTransform().volume(), 0);
    SoundPlayer::activateAll();
    EXPECT_EQ(rt::SoundMixer::soundTransform().volume(), 1);
    sendApp(rt::Event::DEACTIVATE);
    EXPECT_EQ(rt::SoundMixer::soundTransform().volume(), 0);
    sendApp(rt::Event::ACTIVATE);
    EXPECT_EQ(rt::SoundMixer::soundTransform().volume(), 1);
}

TEST_F(SoundPlayerTest, RegisteringAnIdAgainReplacesTheSoundAtTheEndOfTheLists) {
    SoundPlayer::setUp(stage.get(), true, false);
    addLoaded(1, true);
    addLoaded(2, true);
    playFull(1);
    auto old = SoundPlayer::getSoundChannle(1);
    SoundPlayer::addSound(u"sweep_22k_vbr.mp3", 1, false, 0.8, 7);
    EXPECT_EQ(rec.take(), (PlayerEvents{"STOPED 1", "PAUSED 1"}));
    EXPECT_FALSE(old->isPlaying());
    EXPECT_EQ(SoundPlayer::getMusicTarget(1), u"sweep_22k_vbr.mp3");
    EXPECT_EQ(SoundPlayer::getVolume(1), 0.8);
    EXPECT_TRUE(SoundPlayer::getStatuse_pause(1));
    SoundClock::settleLoads();
    EXPECT_EQ(SoundPlayer::getMusicTime(1), 2500);
    // Both waiting: the timer starts them in list order, and 1 now comes after 2.
    SoundPlayer::play(2);
    SoundPlayer::play(1);
    rec.take();
    step();
    EXPECT_EQ(rec.hub, (PlayerEvents{"PLAYED 2", "PLAYED 1"}));
    EXPECT_EQ(rec.callerIDs, (std::vector<double>{kInfinite, 7}));
}

TEST_F(SoundPlayerTest, RemoveSoundStopsItAndForgetsIt) {
    SoundPlayer::setUp(stage.get(), true, false);
    addLoaded(1, true);
    playFull(1);
    auto channel = SoundPlayer::getSoundChannle(1);
    SoundPlayer::removeSound(1);
    EXPECT_EQ(rec.take(), (PlayerEvents{"STOPED 1", "PAUSED 1"}));
    EXPECT_FALSE(channel->isPlaying());
    EXPECT_EQ(SoundPlayer::getSoundChannle(1), nullptr);
    EXPECT_EQ(SoundPlayer::getVolume(1), -1);
    SoundPlayer::play(1);
    SoundPlayer::removeSound(1);
    step(3);
    EXPECT_TRUE(rec.hub.empty());
}

TEST_F(SoundPlayerTest, TargetVolumeIsClampedAndReachedInSteps) {
    SoundPlayer::setUp(stage.get(), true, false);
    addLoaded(1, true);
    SoundPlayer::volumeContril(1, 1.5);
    EXPECT_EQ(SoundPlayer::getVolume(1), 1);
    SoundPlayer::volumeContril(1, -1);
    EXPECT_EQ(SoundPlayer::getVolume(1), 0);
    SoundPlayer::volumeContril(1, 1);
    playFull(1);
    // Lowered to 0.95: one step of 0.1 overshoots to 0.9, the next settles on the target.
    SoundPlayer::volumeContril(1, 0.95);
    step();
    EXPECT_NEAR(vol(1), 0.9, 1e-9);
    step();
    EXPECT_DOUBLE_EQ(vol(1), 0.95);
    step();
    EXPECT_DOUBLE_EQ(vol(1), 0.95);
    // A target of 0: falls to 0 and goes on playing, neither held nor stopped.
    SoundPlayer::volumeContril(1, 0);
    step(12);
    EXPECT_LE(vol(1), 1e-12);
    EXPECT_FALSE(SoundPlayer::getStatuse_pause(1));
    EXPECT_TRUE(SoundPlayer::getSoundChannle(1)->isPlaying());
    EXPECT_TRUE(rec.hub.empty() ||
                std::all_of(rec.hub.begin(), rec.hub.end(), [](auto& s) { return s == "PLAYED 1"; }));
}

TEST_F(SoundPlayerTest, BackKeyEndsTheApplicationOnlyWhenAskedFor) {
    auto& app = rt::NativeApplication::nativeApplication();
    std::vector<int> exits;
    app.setExitHandler([&](int code) { exits.push_back(code); });
    auto press = [&](uint32_t key) {
        rt::KeyboardEvent e(rt::KeyboardEvent::KEY_DOWN, true, false, 0, key);
        app.dispatchEvent(e);
    };
    SoundPlayer::setUp(stage.get(), true, false);
    press(rt::Keyboard::BACK);
    EXPECT_TRUE(exits.empty());
    SoundPlayer::setUp(stage.get(), true, true);
    press(65);
    EXPECT_TRUE(exits.empty());
    press(rt::Keyboard::BACK);
    EXPECT_EQ(exits, std::vector<int>{0});
    app.setExitHandler(nullptr);
}

TEST_F(SoundPlayerTest, FailedLoadIsLoggedAndPlayIsAbsorbed) {
    rt::TraceCapture cap;
    SoundPlayer::setUp(stage.get(), true, false);
    SoundPlayer::addSound(u"Data\\missing.mp3", 1, true, 1.0);
    SoundClock::settleLoads();
    ASSERT_EQ(cap.warnings().size(), 1u);
    EXPECT_NE(cap.warnings()[0].find("Data/missing.mp3"), std::string::npos);
    ASSERT_EQ(cap.traces().size(), 2u);
    EXPECT_EQ(cap.traces()[0], "setUp !");
    EXPECT_EQ(cap.traces()[1].rfind("[IOErrorEvent type=\"ioError\"", 0), 0u) << cap.traces()[1];
    EXPECT_EQ(SoundPlayer::getMusicTime(1), 0);
    EXPECT_EQ(SoundPlayer::getVolume(1), 1);  // still registered
    SoundPlayer::play(1);
    step();
    // The start fails inside the player's guard; PLAYED is sent all the same.
    EXPECT_EQ(rec.take(), (PlayerEvents{"PLAYED 1", "PLAYED 1"}));
    EXPECT_FALSE(SoundPlayer::getStatuse_pause(1));
    SoundPlayer::pause(1, true);
    EXPECT_EQ(rec.take(), (PlayerEvents{"STOPED 1", "PAUSED 1"}));
    EXPECT_EQ(cap.traces().size(), 2u);
}

TEST_F(SoundPlayerTest, AForgottenSoundStillReportsItsLoadFailure) {
    rt::TraceCapture cap;
    SoundPlayer::setUp(stage.get(), true, false);
    SoundPlayer::addSound(u"missing.mp3", 1, true, 1.0);
    SoundPlayer::removeSound(1);
    SoundClock::settleLoads();
    EXPECT_EQ(cap.traces().size(), 2u);  // "setUp !" and the error event
    EXPECT_EQ(cap.warnings().size(), 1u);
}

TEST_F(SoundPlayerTest, TheMusicOfThisApplication) {
    // setUp(stage, true, false); the home page's music as sound 1, looping, silent in the
    // background; played at the end of the intro.
    SoundPlayer::setUp(stage.get(), true, false);
    SoundPlayer::addSound(u"notag_id3.mp3", 1, true, 1.0, kInfinite, true);
    SoundClock::settleLoads();
    step(3);
    SoundPlayer::play(1, false, false, 0);
    step();
    EXPECT_EQ(rec.take(), (PlayerEvents{"PLAYED 1", "PLAYED 1"}));
    double started = clock.now;
    step(10);
    EXPECT_EQ(vol(1), 1.0);
    EXPECT_EQ(rec.hubTimes.size(), 0u);
    // The music loops from its start at once when it ends (in the first tick at or after
    // its length: 1529 ms, 59 whole frames less the decoder's delay, as it has no encoder info).
    double length = SoundPlayer::getMusicTime(1);
    EXPECT_NEAR(length, (59 * 1152 - 529) / 44.1, 0.01);
    clock.runUntil(started + 1520);
    EXPECT_TRUE(rec.hub.empty());
    clock.runUntil(started + 1540);
    EXPECT_EQ(rec.hub, PlayerEvents{"PLAYED 1"});
    EXPECT_DOUBLE_EQ(rec.hubTimes[0], started + 1540);
    rec.take();
    SoundPlayer::pause(1, false);
    step(12);
    EXPECT_EQ(rec.take(), (PlayerEvents{"PAUSED 1", "STOPED 1"}));
    EXPECT_TRUE(SoundPlayer::getStatuse_pause(1));
}

}  // namespace
