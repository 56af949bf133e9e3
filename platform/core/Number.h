#pragma once
// The number conversions the content relies on: Number is a double, int and uint are
// 32-bit with wrap-around.
#include <cstdint>

#include "platform/core/String.h"

namespace rt {

// Text to Number: white space at both ends ignored; empty gives 0; decimal with sign,
// fraction and exponent, "0x" hexadecimal and "Infinity" are read; anything else is NaN.
double toNumber(const String& text);
// ToUint32 / ToInt32: NaN and infinities give 0, fractions are cut toward zero, modulo 2^32.
uint32_t toUint32(double v);
int32_t toInt32(double v);
// Integral values without a decimal point, others in the shortest form that reads back
// as the same double; "NaN", "Infinity", "-Infinity".
String numberToString(double v);
std::string numberToUtf8(double v);
// Nearest integer, halves toward positive infinity.
double mathRound(double v);

}  // namespace rt
