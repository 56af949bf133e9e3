#pragma once
#include <cstdint>
#include <limits>

#include "platform/events/Event.h"

namespace soundPlayer {

// A report of the sound player: a sound started, was paused or stopped. Always bubbling.
class SoundPlayerEvent : public rt::Event {
public:
    // `ID` is taken as an unsigned 32-bit integer, `callerID` as a number.
    SoundPlayerEvent(const rt::String& type, double ID, double callerID);
    std::unique_ptr<rt::Event> clone() const override { return std::make_unique<SoundPlayerEvent>(*this); }

    uint32_t SoundID = 0;
    double CallerID = std::numeric_limits<double>::quiet_NaN();

    inline static const rt::String PAUSED = u"soundPasued";
    inline static const rt::String STOPED = u"soundStoped";
    inline static const rt::String PLAYED = u"soundPlayed";
};

}  // namespace soundPlayer
