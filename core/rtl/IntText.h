#pragma once

// Integer texts: the integer parse and hexadecimal digits.

#include "SysUtils.h"

#include <cstdint>

// Reads a 32-bit signed integer: leading blanks (U+0020), at most one sign, then
// a decimal number in range, or a hexadecimal one introduced by "$", "x", "X",
// "0x" or "0X" with at most eight significant digits (its 32 bits taken as they
// are), and nothing after the last digit. Raises EConvertError
// "''S'' is not a valid integer value" on anything else.
std::int32_t StrToInt(const UnicodeString &S);

// The value's hexadecimal digits as an unsigned 32-bit number, upper case,
// without leading zeros but at least Digits long: (15, 2) -> "0F", (-1, 2) -> "FFFFFFFF".
UnicodeString IntToHex(std::int32_t Value, int Digits);
