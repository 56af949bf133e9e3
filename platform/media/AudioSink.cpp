#include "platform/media/AudioSink.h"

namespace rt {

AudioSink::~AudioSink() = default;

}  // namespace rt
