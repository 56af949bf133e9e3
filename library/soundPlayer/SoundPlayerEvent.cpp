/*
 * Builds an always-bubbling sound player event, converting ID through toUint32 and keeping
 * callerID unchanged.
 */
#include "soundPlayer/SoundPlayerEvent.h"

#include "platform/core/Number.h"

namespace soundPlayer {

SoundPlayerEvent::SoundPlayerEvent(const rt::String& type, double ID, double callerID)
    : rt::Event(type, true, false), SoundID(rt::toUint32(ID)), CallerID(callerID) {}

}  // namespace soundPlayer
