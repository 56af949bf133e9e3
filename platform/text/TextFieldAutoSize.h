/*
 * String constants for the auto size modes that TextField::setAutoSize accepts; any other string
 * counts as none.
 */
#pragma once
#include "platform/core/String.h"

namespace rt {

struct TextFieldAutoSize {
    inline static const String NONE = u"none";
    inline static const String LEFT = u"left";
    inline static const String CENTER = u"center";
    inline static const String RIGHT = u"right";
};

}  // namespace rt
