/*
 * Stores volume and pan unchecked; channels and the mixer correct them.
 */
#include "platform/media/SoundTransform.h"

namespace rt {

SoundTransform::SoundTransform(double volume, double pan) : volume_(volume), pan_(pan) {}

}  // namespace rt
