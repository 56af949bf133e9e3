#pragma once
// The rich text field of the text layout framework. Nothing here creates one; the content only
// recognises it by type, so it exists as a type.
#include "platform/display/DisplayObject.h"

namespace rt {

class TLFTextField : public InteractiveObject {};

}  // namespace rt
