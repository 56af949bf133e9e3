/*
 * Builds the application's bubbling, non-cancelable event of the given type.
 */
#include "app/events/AppEvents.h"

namespace app::events {

AppEvents::AppEvents(const rt::String& type) : rt::Event(type, true, false) {}

}  // namespace app::events
