/*
 * Most public calls only set per-sound flags, and the timer step acts on them. A sound not held is
 * started at volume 0 and faded up to its target, while a held or background-silenced one is faded
 * down and then stopped with its position saved. playSound and deactiveSound start and stop
 * channels, each gated by the stop flag so that a repeated call does nothing. Lookups by ID or
 * event target go through gI, which finds nothing before setUp. Entries are addressed by index, so
 * every insertion or removal must touch all twelve lists in step.
 */
#include "soundPlayer/SoundPlayer.h"

#include <cmath>
#include <string>

#include "URLCorrector.h"
#include "platform/core/Errors.h"
#include "platform/core/Trace.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/media/SoundMixer.h"
#include "platform/net/URLRequest.h"
#include "platform/system/Keyboard.h"
#include "platform/system/NativeApplication.h"
#include "soundPlayer/SoundPlayerEvent.h"

namespace soundPlayer {

namespace {

// List access as the content's typed lists behave: an index outside raises a RangeError
// (which a guard or the event dispatch then absorbs), never undefined behaviour.
template <class V>
auto at(V& list, long long i) -> decltype(list[0]) {
    // The index is signed so that a -1 from gI is caught here and raises, instead of wrapping to a
    // huge size_t.
    if (i < 0 || size_t(i) >= list.size())
        throw rt::RangeError("index " + std::to_string(i) + " is out of range (" + std::to_string(list.size()) +
                             " entries)");
    // Returns the element by reference (a proxy for the bool lists), so callers can assign through
    // it.
    return list[size_t(i)];
}

template <class V>
void eraseAt(V& list, long long i) {
    // Out-of-range indexes are skipped silently, unlike at.
    if (i < 0 || size_t(i) >= list.size()) return;
    list.erase(list.begin() + std::ptrdiff_t(i));
}

// Math.min / Math.max: NaN in, NaN out.
double numMin(double a, double b) {
    return std::isnan(a) || std::isnan(b) ? NAN : (a < b ? a : b);
}
double numMax(double a, double b) {
    return std::isnan(a) || std::isnan(b) ? NAN : (a > b ? a : b);
}

// The calls the player makes on the platform's channels drop their errors and go on.
template <class F>
void guarded(F&& f) {
    // Only std::exception and its subclasses are swallowed; anything else still propagates.
    try {
        f();
    } catch (const std::exception&) {
    }
}

}  // namespace

void SoundPlayer::setUp(rt::Stage* MyStage, bool dicativeAllOnBackGround, bool handleBackBTNOnAndroid) {
    rt::trace("setUp !");
    myStage = MyStage;
    // myStage is a raw pointer, so the life token is what lets dispathcEvent tell later whether
    // the stage object is gone.
    myStageToken = MyStage ? MyStage->lifeToken() : std::weak_ptr<void>();
    diactiveAllOnBack = dicativeAllOnBackGround;
    isActive = true;

    auto& app = rt::NativeApplication::nativeApplication();
    // Removing before adding keeps repeated set-ups from attaching each listener twice. The
    // back-key listener is touched only when asked for, so one left by an earlier set-up with true
    // stays when this one passes false.
    app.removeEventListener(rt::Event::ACTIVATE, &SoundPlayer::activate);
    app.removeEventListener(rt::Event::DEACTIVATE, &SoundPlayer::deActivate);
    if (handleBackBTNOnAndroid) app.removeEventListener(rt::KeyboardEvent::KEY_DOWN, &SoundPlayer::checkExit);
    app.addEventListener(rt::Event::ACTIVATE, &SoundPlayer::activate);
    app.addEventListener(rt::Event::DEACTIVATE, &SoundPlayer::deActivate);
    if (handleBackBTNOnAndroid) app.addEventListener(rt::KeyboardEvent::KEY_DOWN, &SoundPlayer::checkExit);

    // Every sound registered before this set-up is forgotten.
    clearTable();

    // A second set-up replaces the timer rather than adding one: two timers would step
    // every fade twice as fast.
    tim = std::make_unique<rt::Timer>(timSpeed, 0);
    // The delay is timSpeed (100 ms) with a repeat count of 0, and each tick runs timing.
    tim->addEventListener(rt::TimerEvent::TIMER, &SoundPlayer::timing);
    tim->start();
}

void SoundPlayer::addSound(const rt::String& TargetURL, uint32_t ID, bool Loop, double maxVolume, double callerID,
                           bool silentONBackGorund) {
    if (!myStage) {
        rt::trace("soundPlayer Class , addSound : " + rt::Error("SetUp this Class First").toString());
        return;
    }
    // Any entry with the same ID is removed first, which keeps IDs unique, so gI's first match is
    // the only one.
    removeSound(ID);
    // Made shared before it loads, so that it stays alive to report its load even after
    // it has been forgotten.
    auto sound = std::make_shared<rt::Sound>();
    sound->load(rt::URLRequest{URLCorrector::correct(TargetURL)});
    sound->addEventListener(rt::Event::COMPLETE, &SoundPlayer::SoundLoadCompleted);
    sound->addEventListener(rt::IOErrorEvent::IO_ERROR, &SoundPlayer::soundNOtFounded);
    // The new entry starts held and stopped at position 0, with length 0 until its load completes.
    // Its transform starts at the target volume, which the timer fades down to 0 until play clears
    // the hold.
    mySound.push_back(sound);
    myChan.push_back(std::make_shared<rt::SoundChannel>());
    myTrans.push_back(std::make_shared<rt::SoundTransform>(maxVolume, 0));
    myID.push_back(ID);
    myMaxVolume.push_back(maxVolume);
    myLoop.push_back(Loop);
    myPaused.push_back(true);
    silentOnBack.push_back(silentONBackGorund);
    myStop.push_back(true);
    myPosition.push_back(0);
    myLength.push_back(0);
    myCallerID.push_back(callerID);
}

void SoundPlayer::removeSound(uint32_t soundID) {
    int I = gI(soundID);
    if (I == -1) return;
    // A pause without fade stops a running channel, sending PAUSED and STOPED, while the entry
    // still exists.
    pause(soundID, true);
    // Its load-error listener stays and its load goes on.
    at(mySound, I)->removeEventListener(rt::Event::COMPLETE, &SoundPlayer::SoundLoadCompleted);
    eraseAt(mySound, I);
    eraseAt(myChan, I);
    eraseAt(myTrans, I);
    eraseAt(myID, I);
    eraseAt(myMaxVolume, I);
    eraseAt(myLoop, I);
    eraseAt(myPaused, I);
    eraseAt(silentOnBack, I);
    eraseAt(myStop, I);
    eraseAt(myPosition, I);
    eraseAt(myLength, I);
    eraseAt(myCallerID, I);
}

void SoundPlayer::play(uint32_t soundID, bool withOutFadeIn, bool resetPosition, double newPosition) {
    int I = gI(soundID);
    if (I == -1) return;
    // Repositioning first stops a running channel, then sets the resume point as a fraction of the
    // length clamped to [0, length]. For example, length 60000 and newPosition 0.5 give 30000.
    // Before the load completes the length is 0, so the point is 0.
    if (resetPosition) {
        deactiveSound(uint32_t(I), false);
        at(myPosition, I) = numMin(at(myLength, I), numMax(0, newPosition * at(myLength, I)));
    }
    // Clearing the hold must follow deactiveSound, which sets it. The timer then starts the sound
    // at volume 0 and fades it in.
    at(myPaused, I) = false;
    // Without a fade a stopped channel starts at once at the target volume, and playSound sends
    // its own PLAYED besides the one below.
    if (withOutFadeIn) playSound(uint32_t(I), at(myMaxVolume, I));
    dispathcEvent(SoundPlayerEvent::PLAYED, soundID);
}

void SoundPlayer::pause(uint32_t soundID, bool withOutFadeOut) {
    int I = gI(soundID);
    if (I == -1) return;
    // The hold makes the timer fade the sound out and then stop it; with no fade it stops now.
    at(myPaused, I) = true;
    if (withOutFadeOut) deactiveSound(uint32_t(I), false);
    dispathcEvent(SoundPlayerEvent::PAUSED, soundID);
}

void SoundPlayer::volumeContril(uint32_t soundID, double newVolume) {
    // The volume is clamped to [0, 1], though NaN passes through as NaN. The timer then fades the
    // running volume toward the new target.
    newVolume = numMax(0, numMin(newVolume, 1));
    int I = gI(soundID);
    if (I != -1) at(myMaxVolume, I) = newVolume;
}

void SoundPlayer::deactiveAll() {
    // The mixer is muted for all sounds, and the flag keeps activate from unmuting it when the
    // application returns.
    deactivated = true;
    rt::SoundMixer::setSoundTransform(rt::SoundTransform(0, 0));
}

void SoundPlayer::activateAll() {
    deactivated = false;
    rt::SoundMixer::setSoundTransform(rt::SoundTransform(1, 0));
}

bool SoundPlayer::getStatuse_pause(uint32_t ID) {
    int I = gI(ID);
    // An unknown ID counts as held.
    return I == -1 ? true : bool(at(myPaused, I));
}

double SoundPlayer::getVolume(uint32_t soundID) {
    int I = gI(soundID);
    return I == -1 ? -1 : at(myMaxVolume, I);
}

rt::String SoundPlayer::getMusicTarget(uint32_t soundID) {
    int I = gI(soundID);
    return I == -1 ? rt::String() : at(mySound, I)->url();
}

std::shared_ptr<rt::SoundChannel> SoundPlayer::getSoundChannle(uint32_t soundID) {
    int I = gI(soundID);
    return I == -1 ? nullptr : at(myChan, I);
}

double SoundPlayer::getMusicTime(uint32_t soundID) {
    int I = gI(soundID);
    // Returns the length from the completed load, or 0 before that or for an unknown ID.
    return I == -1 ? 0 : at(myLength, I);
}

// Returns a fraction from 0 to 1: the saved position while stopped, the channel's live position
// while playing, and 0 while the length is unknown.
double SoundPlayer::getPlayedPrecent(uint32_t soundID) {
    int I = gI(soundID);
    if (I == -1) return 0;
    double length = at(myLength, I);
    if (length == 0) return 0;
    if (at(myStop, I)) return at(myPosition, I) / length;
    return rt::checked(at(myChan, I), "sound channel")->position() / length;
}

double SoundPlayer::getLoadedSoundPrecent(uint32_t soundID) {
    int I = gI(soundID);
    if (I == -1) return 0;
    const auto& sound = at(mySound, I);
    // Loaded bytes over total bytes, or 0 while the total is not known.
    return sound->bytesTotal() > 0 ? double(sound->bytesLoaded()) / double(sound->bytesTotal()) : 0;
}

void SoundPlayer::timing(rt::TimerEvent&) {
    for (size_t i = 0; i < mySound.size(); ++i) {
        const long long n = (long long)i;
        double vol = at(myTrans, n)->volume();
        // A sound is silenced when held, or when the application is in the background and the
        // sound asks for background silence.
        bool silenced = at(myPaused, n) || (!isActive && at(silentOnBack, n));
        if (silenced) {
            // Fading from 1 by volSpeed 0.1 takes ten 100 ms steps, and the step after reaching 0
            // stops the channel.
            if (vol > 0) {
                auto& trans = *at(myTrans, n);
                trans.setVolume(vol - volSpeed);
                if (trans.volume() < 0) trans.setVolume(0);
                guarded([&] { rt::checked(at(myChan, n), "sound channel")->setSoundTransform(*at(myTrans, n)); });
            } else {
                // In the background the hold is left as it was, so a sound that was playing
                // resumes on return instead of staying held.
                deactiveSound(uint32_t(i), !isActive);
            }
        } else {
            // Does nothing for a running channel; a stopped one restarts from its saved position
            // at volume 0.
            playSound(uint32_t(i), 0);
            double target = at(myMaxVolume, n);
            if (vol < target) {
                auto& trans = *at(myTrans, n);
                trans.setVolume(vol + volSpeed);
                if (trans.volume() > at(myMaxVolume, n)) trans.setVolume(at(myMaxVolume, n));
                guarded([&] { rt::checked(at(myChan, n), "sound channel")->setSoundTransform(*at(myTrans, n)); });
            } else if (vol > target) {
                // No clamp at the target: a volume that passes below it rises again next step.
                at(myTrans, n)->setVolume(vol - volSpeed);
                guarded([&] { rt::checked(at(myChan, n), "sound channel")->setSoundTransform(*at(myTrans, n)); });
            }
        }
    }
}

void SoundPlayer::activate(rt::Event&) {
    isActive = true;
    // The mixer is unmuted only when set-up asked for background muting and deactiveAll is not in
    // force. Background-silenced sounds resume through the timer either way.
    if (diactiveAllOnBack && !deactivated) rt::SoundMixer::setSoundTransform(rt::SoundTransform(1, 0));
}

void SoundPlayer::deActivate(rt::Event&) {
    isActive = false;
    if (diactiveAllOnBack) rt::SoundMixer::setSoundTransform(rt::SoundTransform(0, 0));
}

void SoundPlayer::checkExit(rt::Event& e) {
    auto* key = dynamic_cast<rt::KeyboardEvent*>(&e);
    // Any key other than the back key is ignored; the back key exits the application.
    if (key && key->keyCode == rt::Keyboard::BACK) rt::NativeApplication::nativeApplication().exit(0);
}

void SoundPlayer::soundNOtFounded(rt::Event& e) {
    // A load failure is only traced, and the entry stays with length 0.
    rt::trace(rt::printable(rt::toUtf8(e.toString())));
}

void SoundPlayer::SoundLoadCompleted(rt::Event& e) {
    // The entry is found by the sound that finished loading, and its length is known only from
    // here on.
    int I = gI(e.currentTarget());
    auto sound = at(mySound, I);
    at(myLength, I) = sound->length();
    sound->removeEventListener(rt::Event::COMPLETE, &SoundPlayer::SoundLoadCompleted);
    // A sound already released from its hold starts now, unless the timer has started it first.
    if (!at(myPaused, I)) playSound(uint32_t(I), 0);
}

void SoundPlayer::mySoundIsCompleted(rt::Event& e) {
    int I = gI(e.currentTarget());
    // Setting the stop flag lets playSound open a new channel. A looping sound restarts from 0 at
    // its present volume, with no fade. Any other sound stays held at its end, so getPlayedPrecent
    // reads 1, and it reports STOPED.
    at(myPaused, I) = true;
    at(myStop, I) = true;
    if (at(myLoop, I)) {
        at(myPosition, I) = 0;
        playSound(uint32_t(I), at(myTrans, I)->volume());
    } else {
        at(myPosition, I) = at(myLength, I);
        dispathcEvent(SoundPlayerEvent::STOPED, at(myID, I));
    }
}

void SoundPlayer::playSound(uint32_t I, double beginVolume) {
    // Runs only for a stopped sound, so repeated calls from the timer do nothing. The start volume
    // is capped at the target.
    if (!at(myStop, I)) return;
    at(myPaused, I) = false;
    at(myStop, I) = false;
    at(myTrans, I)->setVolume(numMin(at(myMaxVolume, I), beginVolume));
    guarded([&] {
        // Sound::play yields a new channel, which replaces the old one and gets the completion
        // listener. A failure here is swallowed.
        at(myChan, I) = at(mySound, I)->play(at(myPosition, I));
        auto& channel = *rt::checked(at(myChan, I), "sound channel");
        channel.setSoundTransform(*at(myTrans, I));
        channel.addEventListener(rt::Event::SOUND_COMPLETE, &SoundPlayer::mySoundIsCompleted);
    });
    dispathcEvent(SoundPlayerEvent::PLAYED, at(myID, I));
}

void SoundPlayer::deactiveSound(uint32_t I, bool isDeactivatedBecauseAppDeactived) {
    // Runs only for a running sound. The channel's position is saved before stopping so the next
    // playSound resumes there. The hold is set unless the stop is for the background.
    if (at(myStop, I)) return;
    if (!isDeactivatedBecauseAppDeactived) at(myPaused, I) = true;
    at(myStop, I) = true;
    guarded([&] {
        auto& channel = *rt::checked(at(myChan, I), "sound channel");
        at(myPosition, I) = channel.position();
        channel.stop();
    });
    dispathcEvent(SoundPlayerEvent::STOPED, at(myID, I));
}

int SoundPlayer::gI(uint32_t snd) {
    // Returns -1 before setUp and for unknown IDs.
    if (!myStage) return -1;
    for (size_t i = 0; i < myID.size(); ++i)
        if (myID[i] == snd) return int(i);
    return -1;
}

// Events arrive with either the sound or its channel as target, and the dynamic type picks which
// list to search.
int SoundPlayer::gI(const rt::EventDispatcher* snd) {
    if (!myStage || !snd) return -1;
    if (dynamic_cast<const rt::Sound*>(snd)) {
        for (size_t i = 0; i < mySound.size(); ++i)
            if (mySound[i].get() == snd) return int(i);
        return -1;
    }
    if (dynamic_cast<const rt::SoundChannel*>(snd)) {
        for (size_t i = 0; i < myChan.size(); ++i)
            if (myChan[i].get() == snd) return int(i);
        return -1;
    }
    return -1;
}

void SoundPlayer::dispathcEvent(const rt::String& soundEvent, uint32_t ID) {
    int index = gI(ID);
    // The caller ID is looked up by sound ID, so the entry must still exist. Two separate event
    // objects are built, one per dispatch.
    double callerID = at(myCallerID, index);
    SoundPlayerEvent onStage(soundEvent, ID, callerID);
    // A stage that no longer exists (its player has gone) gets no copy.
    if (!myStageToken.expired()) rt::checked(myStage, "stage")->dispatchEvent(onStage);
    SoundPlayerEvent onHub(soundEvent, ID, callerID);
    eventsDispatch->dispatchEvent(onHub);
}

// Stops and detaches the channel, removes the load listener, then erases the entry from all twelve
// lists.
void SoundPlayer::deletThisSound(int I) {
    guarded([&] { rt::checked(at(myChan, I), "sound channel")->stop(); });
    if (auto& channel = at(myChan, I))
        channel->removeEventListener(rt::Event::SOUND_COMPLETE, &SoundPlayer::mySoundIsCompleted);
    at(mySound, I)->removeEventListener(rt::Event::COMPLETE, &SoundPlayer::SoundLoadCompleted);
    // The lists in their fixed order: sound, transform, channel, ID, target volume, loop,
    // hold, background silence, stop, position, caller ID, length.
    eraseAt(mySound, I);
    eraseAt(myTrans, I);
    eraseAt(myChan, I);
    eraseAt(myID, I);
    eraseAt(myMaxVolume, I);
    eraseAt(myLoop, I);
    eraseAt(myPaused, I);
    eraseAt(silentOnBack, I);
    eraseAt(myStop, I);
    eraseAt(myPosition, I);
    eraseAt(myCallerID, I);
    eraseAt(myLength, I);
}

void SoundPlayer::clearTable() {
    mySound.clear();
    myTrans.clear();
    myChan.clear();
    myID.clear();
    myCallerID.clear();
    silentOnBack.clear();
    myMaxVolume.clear();
    myLoop.clear();
    myPaused.clear();
    myStop.clear();
    myPosition.clear();
    myLength.clear();
}

void SoundPlayer::resetStatics() {
    // Channels are stopped before the table is cleared. Releasing the timer further down ends the
    // fades.
    for (auto& channel : myChan) guarded([&] { channel->stop(); });
    auto& app = rt::NativeApplication::nativeApplication();
    app.removeEventListener(rt::Event::ACTIVATE, &SoundPlayer::activate);
    app.removeEventListener(rt::Event::DEACTIVATE, &SoundPlayer::deActivate);
    app.removeEventListener(rt::KeyboardEvent::KEY_DOWN, &SoundPlayer::checkExit);
    eventsDispatch->removeAllListeners();
    volSpeed = 0.1;
    isActive = false;
    diactiveAllOnBack = false;
    deactivated = false;
    myStage = nullptr;
    myStageToken.reset();
    tim.reset();
    clearTable();
}

}  // namespace soundPlayer
