#include "contents/displayElements/SoundButton.h"

#include "contents/Contents.h"
#include "soundPlayer/SoundPlayer.h"

namespace contents::displayElements {

using soundPlayer::SoundPlayer;
using soundPlayer::SoundPlayerEvent;

SoundButton::SoundButton() : rt::MovieClip(u"SoundButton") {
    stop();
    // Before the music has started the player reports it paused, so the button shows off.
    if (SoundPlayer::getStatuse_pause(Contents::id_music)) gotoAndStop(2);
    SoundPlayer::eventsDispatch->addEventListener(SoundPlayerEvent::PAUSED, this, &SoundButton::musicStoped);
    SoundPlayer::eventsDispatch->addEventListener(SoundPlayerEvent::STOPED, this, &SoundButton::musicStoped);
    SoundPlayer::eventsDispatch->addEventListener(SoundPlayerEvent::PLAYED, this, &SoundButton::musicPlayed);
    addEventListener(rt::MouseEvent::CLICK, this, &SoundButton::switchMusic);
    setButtonMode(true);
}

void SoundButton::musicStoped(SoundPlayerEvent& e) {
    if (e.SoundID == Contents::id_music) gotoAndStop(2);
}

void SoundButton::musicPlayed(SoundPlayerEvent& e) {
    if (e.SoundID == Contents::id_music) gotoAndStop(1);
}

void SoundButton::switchMusic(rt::MouseEvent&) {
    // The frame changes when the player reports the change, not here.
    if (currentFrame() == 1) {
        SoundPlayer::pause(Contents::id_music, false);
    } else {
        SoundPlayer::play(Contents::id_music, false, false, 0);
    }
}

}  // namespace contents::displayElements
