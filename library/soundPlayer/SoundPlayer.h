#pragma once
// Keeps sounds under IDs chosen by the caller, loads them by URL, and starts, pauses, stops
// and loops them. Every change of volume is a fade in steps of volSpeed on one 100 ms timer.
// In the background the sounds that ask for it fade out and stop, and come back on return.
// Each start, pause and stop is reported twice: on the stage given at set-up, then on the
// hub eventsDispatch. Static only; the sound table is twelve parallel lists.
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/display/Stage.h"
#include "platform/events/Event.h"
#include "platform/media/Sound.h"
#include "platform/media/SoundChannel.h"
#include "platform/media/SoundTransform.h"
#include "platform/system/Timer.h"
#include "soundPlayer/SoundEventDispatcher.h"

namespace soundPlayer {

class SoundPlayer {
public:
    SoundPlayer() = default;

    // Exists from start-up on; listeners may be added at any time.
    inline static const std::shared_ptr<SoundEventDispatcher> eventsDispatch = std::make_shared<SoundEventDispatcher>();
    // Volume change per timer step, for fades both ways.
    inline static double volSpeed = 0.1;

    static void setUp(rt::Stage* MyStage, bool dicativeAllOnBackGround = false, bool handleBackBTNOnAndroid = true);

    static void addSound(const rt::String& TargetURL, uint32_t ID, bool Loop, double maxVolume,
                         double callerID = std::numeric_limits<double>::infinity(), bool silentONBackGorund = true);
    static void removeSound(uint32_t soundID);

    static void play(uint32_t soundID, bool withOutFadeIn = false, bool resetPosition = false, double newPosition = 0);
    static void pause(uint32_t soundID, bool withOutFadeOut = false);
    static void volumeContril(uint32_t soundID, double newVolume);
    static void deactiveAll();
    static void activateAll();

    static bool getStatuse_pause(uint32_t ID);
    static double getVolume(uint32_t soundID);
    static rt::String getMusicTarget(uint32_t soundID);
    static std::shared_ptr<rt::SoundChannel> getSoundChannle(uint32_t soundID);
    static double getMusicTime(uint32_t soundID);
    static double getPlayedPrecent(uint32_t soundID);
    static double getLoadedSoundPrecent(uint32_t soundID);

    // Back to the state before set-up: every sound stopped and forgotten, no timer, no
    // listeners on the hub or the application, the default fade speed.
    static void resetStatics();

private:
    static constexpr double timSpeed = 100;

    static void timing(rt::TimerEvent& e);
    static void activate(rt::Event& e);
    static void deActivate(rt::Event& e);
    static void checkExit(rt::Event& e);
    static void soundNOtFounded(rt::Event& e);
    static void SoundLoadCompleted(rt::Event& e);
    static void mySoundIsCompleted(rt::Event& e);
    static void playSound(uint32_t I, double beginVolume = 0);
    static void deactiveSound(uint32_t I, bool isDeactivatedBecauseAppDeactived);
    static int gI(uint32_t snd);
    static int gI(const rt::EventDispatcher* snd);
    static void dispathcEvent(const rt::String& soundEvent, uint32_t ID);
    static void deletThisSound(int I);
    // Empties the twelve lists of the sound table.
    static void clearTable();

    inline static bool isActive = false;
    inline static bool diactiveAllOnBack = false;
    inline static bool deactivated = false;
    // Also the sign that setUp has run. The token tells whether the stage still exists.
    inline static rt::Stage* myStage = nullptr;
    inline static std::weak_ptr<void> myStageToken;
    inline static std::unique_ptr<rt::Timer> tim;

    inline static std::vector<std::shared_ptr<rt::Sound>> mySound;
    inline static std::vector<std::shared_ptr<rt::SoundTransform>> myTrans;
    inline static std::vector<std::shared_ptr<rt::SoundChannel>> myChan;
    inline static std::vector<uint32_t> myID;
    inline static std::vector<double> myCallerID;
    inline static std::vector<bool> silentOnBack;
    inline static std::vector<double> myMaxVolume;
    inline static std::vector<bool> myLoop;
    inline static std::vector<bool> myPaused;
    inline static std::vector<bool> myStop;
    inline static std::vector<double> myPosition;
    inline static std::vector<double> myLength;
};

}  // namespace soundPlayer
