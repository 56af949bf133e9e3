/*
 * Default construction only; all dispatching comes from the platform's EventDispatcher base.
 */
#include "soundPlayer/SoundEventDispatcher.h"

namespace soundPlayer {

SoundEventDispatcher::SoundEventDispatcher() = default;

}  // namespace soundPlayer
