#pragma once
#include "platform/events/EventDispatcher.h"

namespace soundPlayer {

// The hub on which the sound player sends every sound event (SoundPlayer::eventsDispatch).
class SoundEventDispatcher : public rt::EventDispatcher {
public:
    SoundEventDispatcher();
};

}  // namespace soundPlayer
