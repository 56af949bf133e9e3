#pragma once
// The global transform over every sound (mute at deactivation, restore at activation).
#include "platform/media/SoundTransform.h"

namespace rt {

class SoundMixer {
public:
    static SoundTransform soundTransform();
    // Copies the transform; it acts on every channel from the next mixed block on.
    static void setSoundTransform(const SoundTransform& t);
    // Back to full volume, centred (the engine's copy is reset with the engine).
    static void resetStatics();
};

}  // namespace rt
