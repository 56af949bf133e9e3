#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <limits>
#include <memory>
#include <thread>

#include "contents/Contents.h"
#include "contents/displayElements/SoundButton.h"
#include "platform/art/ArtFile.h"
#include "platform/core/Runtime.h"
#include "platform/core/Trace.h"
#include "platform/media/SoundChannel.h"
#include "platform/player/Player.h"
#include "platform/system/NativeApplication.h"
#include "soundPlayer/SoundPlayer.h"
#include "soundPlayer/SoundPlayerEvent.h"

namespace {

using contents::displayElements::SoundButton;
using soundPlayer::SoundPlayer;
using soundPlayer::SoundPlayerEvent;

const char* kSoundButtonArt = R"(<?xml version="1.0"?>
<art width="1024" height="768" fps="10" document="Main">
  <symbol name="Main"/>
  <symbol name="SoundButton" class="SoundButton" frames="2">
    <rect width="60" height="60" fill="#335577"/>
    <shapes name="on" from="1" to="1"><ellipse x="10" y="10" width="40" height="40" fill="#ffffff"/></shapes>
    <shapes name="off" from="2" to="2"><rect x="10" y="25" width="40" height="10" fill="#ffffff"/></shapes>
  </symbol>
</art>)";

const std::filesystem::path kMusic = std::filesystem::path(VOREL_SOURCE_DIR) / "tests/fixtures/sound/beep_44k.mp3";

class SoundButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string err;
        auto art = rt::ArtFile::parse(kSoundButtonArt, &err);
        ASSERT_TRUE(art) << err;
        player.useArt(std::move(*art));
    }
    std::shared_ptr<SoundButton> place() {
        auto b = rt::make<SoundButton>();
        player.stage().addChild(b);
        return b;
    }
    void sendOnHub(const rt::String& type, double id) {
        SoundPlayerEvent e(type, id, 0);
        SoundPlayer::eventsDispatch->dispatchEvent(e);
    }
    static double musicVolume() { return SoundPlayer::getSoundChannle(1)->soundTransform().volume(); }

    rt::Player player;
};

TEST_F(SoundButtonTest, BuiltBeforeTheMusicExistsItShowsOffAndRests) {
    auto b = place();
    EXPECT_EQ(b->currentFrame(), 2);
    EXPECT_FALSE(b->isPlaying());
    EXPECT_TRUE(b->buttonMode());
    player.tick(5);
    EXPECT_EQ(b->currentFrame(), 2);
}

TEST_F(SoundButtonTest, BuiltWhileTheMusicPlaysItShowsOn) {
    SoundPlayer::setUp(&player.stage());
    SoundPlayer::addSound(rt::fromUtf8(kMusic.string()), 1, true, 1);
    SoundPlayer::play(1);
    auto b = place();
    EXPECT_EQ(b->currentFrame(), 1);
    EXPECT_FALSE(b->isPlaying());
}

TEST_F(SoundButtonTest, FollowsOnlyTheMusicsEvents) {
    auto b = place();
    struct Step {
        const rt::String& type;
        double id;
        int frame;
    };
    for (const Step& s : {Step{SoundPlayerEvent::PLAYED, 1, 1}, Step{SoundPlayerEvent::PAUSED, 2, 1},
                          Step{SoundPlayerEvent::STOPED, 7, 1}, Step{SoundPlayerEvent::PAUSED, 1, 2},
                          Step{SoundPlayerEvent::PLAYED, 3, 2}, Step{SoundPlayerEvent::PLAYED, 1, 1},
                          Step{SoundPlayerEvent::STOPED, 1, 2}}) {
        sendOnHub(s.type, s.id);
        EXPECT_EQ(b->currentFrame(), s.frame) << rt::toUtf8(s.type) << " of " << s.id;
    }
    // Events on the stage are not the button's business.
    SoundPlayerEvent onStage(SoundPlayerEvent::PLAYED, 1, 0);
    player.stage().dispatchEvent(onStage);
    EXPECT_EQ(b->currentFrame(), 2);
}

TEST_F(SoundButtonTest, AClickAsksThePlayerAndTheFrameFollowsItsReport) {
    // A music file that cannot load: the player keeps its volume steps all the same, and no
    // loop restart can interleave its own reports with the clicks.
    SoundPlayer::setUp(&player.stage());
    {
        rt::TraceCapture cap;
        SoundPlayer::addSound(u"no-such-music.mp3", 1, true, 1);
        for (int i = 0; i < 500 && cap.traces().empty(); ++i) {
            player.tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_FALSE(cap.traces().empty()) << "the failed load should have been reported";
    }
    auto b = place();
    SoundPlayer::play(1);
    player.advance(1200);
    EXPECT_NEAR(musicVolume(), 1, 1e-9);
    ASSERT_EQ(b->currentFrame(), 1);

    player.tap(30, 30);
    EXPECT_EQ(b->currentFrame(), 2);
    EXPECT_TRUE(SoundPlayer::getStatuse_pause(1));
    player.advance(300);
    double faded = musicVolume();
    EXPECT_NEAR(faded, 0.7, 1e-9);

    // Clicked again before the fade-out ends: the music rises from where it is.
    player.tap(30, 30);
    EXPECT_EQ(b->currentFrame(), 1);
    EXPECT_FALSE(SoundPlayer::getStatuse_pause(1));
    player.advance(100);
    EXPECT_NEAR(musicVolume(), faded + 0.1, 1e-9);
    player.advance(1000);
    EXPECT_NEAR(musicVolume(), 1, 1e-9);
    EXPECT_EQ(b->currentFrame(), 1);

    // Paused to the end of the fade: PAUSED, then STOPED; both leave it off.
    player.tap(30, 30);
    player.advance(1500);
    EXPECT_EQ(b->currentFrame(), 2);
    EXPECT_NEAR(musicVolume(), 0, 1e-9);
}

// The player in the background stops the music without holding it (it is not paused, so that the
// return brings it back), and the button follows the stop and the return all the same.
TEST_F(SoundButtonTest, TheMusicStoppedInTheBackgroundShowsOffAndItsReturnShowsOn) {
    auto sendApp = [](const rt::String& type) {
        rt::Event e(type);
        rt::NativeApplication::nativeApplication().dispatchEvent(e);
    };
    rt::Runtime::setBookDir(kMusic.parent_path());
    // As the application registers its music: looping, silent in the background. The file is
    // 1.5 s long, longer than it plays below, so no loop restart reports in between.
    SoundPlayer::setUp(&player.stage(), true, false);
    SoundPlayer::addSound(u"notag_id3.mp3", 1, true, 1, std::numeric_limits<double>::infinity(), true);
    // Held while the intro plays, its volume down to 0; then started at the intro's end.
    player.advance(1200);
    ASSERT_GT(SoundPlayer::getMusicTime(1), 0) << "the music did not load";
    auto b = place();
    SoundPlayer::play(1);
    player.advance(300);
    ASSERT_TRUE(SoundPlayer::getSoundChannle(1)->isPlaying());
    ASSERT_EQ(b->currentFrame(), 1);

    sendApp(rt::Event::DEACTIVATE);
    player.advance(600);  // the fade out from the volume of three steps, and the stop
    EXPECT_FALSE(SoundPlayer::getSoundChannle(1)->isPlaying());
    EXPECT_FALSE(SoundPlayer::getStatuse_pause(1));
    EXPECT_EQ(b->currentFrame(), 2);

    sendApp(rt::Event::ACTIVATE);
    player.advance(200);
    EXPECT_TRUE(SoundPlayer::getSoundChannle(1)->isPlaying());
    EXPECT_EQ(b->currentFrame(), 1);
}

TEST_F(SoundButtonTest, WithoutTheMusicAClickChangesNothing) {
    SoundPlayer::setUp(&player.stage());
    auto b = place();
    player.tap(30, 30);
    EXPECT_EQ(b->currentFrame(), 2);
    sendOnHub(SoundPlayerEvent::PLAYED, 1);
    player.tap(30, 30);  // asks to pause a music the player does not know: no report
    EXPECT_EQ(b->currentFrame(), 1);
}

}  // namespace
