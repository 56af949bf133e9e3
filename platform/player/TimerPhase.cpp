#include "platform/system/Timer.h"

namespace rt {

// The tick's timer phase; kept apart so the player's order reads in one place.
void fireTimers(double nowMs) {
    Timer::fireDue(nowMs);
}

}  // namespace rt
