#pragma once
// Conversions between the content file's UTF-8 and the program's UTF-16, tuned for the one
// large read of the content file. They give exactly what rt::fromUtf8 / rt::toUtf8 give
// (U+FFFD for each malformed sequence or unpaired surrogate), only faster on long Persian
// and ASCII runs.
#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/core/String.h"

namespace contents {

class XmlText {
public:
    static rt::String toString(std::string_view utf8);

    // The UTF-8 form of `text` in a new buffer (not zero-terminated); `size` gets its length.
    static std::unique_ptr<char[]> toUtf8Buffer(std::u16string_view text, size_t& size);
};

}  // namespace contents
