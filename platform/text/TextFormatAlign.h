/*
 * String constants for paragraph alignment, the values that TextFormat::align holds.
 */
#pragma once
#include "platform/core/String.h"

namespace rt {

struct TextFormatAlign {
    inline static const String LEFT = u"left";
    inline static const String CENTER = u"center";
    inline static const String RIGHT = u"right";
    inline static const String JUSTIFY = u"justify";
};

}  // namespace rt
