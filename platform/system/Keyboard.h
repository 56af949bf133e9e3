#pragma once
#include <cstdint>

namespace rt {

// Key codes the content names.
struct Keyboard {
    static constexpr uint32_t BACK = 0x01000016;  // the hardware back key of phones
    static constexpr uint32_t ESCAPE = 27;
    static constexpr uint32_t ENTER = 13;
};

}  // namespace rt
