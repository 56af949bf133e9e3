#pragma once
// The music switch: frame 1 shows the music on, frame 2 off. A click asks the sound player to
// pause or resume the music; the frame follows only what the sound player reports about it,
// for the whole run.
#include "platform/display/MovieClip.h"
#include "platform/events/MouseEvent.h"
#include "soundPlayer/SoundPlayerEvent.h"

namespace contents::displayElements {

class SoundButton : public rt::MovieClip {
public:
    SoundButton();

private:
    void switchMusic(rt::MouseEvent& e);
    void musicPlayed(soundPlayer::SoundPlayerEvent& e);
    void musicStoped(soundPlayer::SoundPlayerEvent& e);
};

}  // namespace contents::displayElements
