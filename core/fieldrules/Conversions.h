#pragma once

// The two conversion functions of the converter fields, and the rounding to
// single precision that the live conversion applies to what it reads.

#include "Extended.h"

inline namespace CALORIMO_EXTENDED_NAMESPACE {

// Single precision, every step in extended precision in this order, the result
// rounded once to single: (x * 9) / 5 + 32 and ((x - 32) * 5) / 9. Raise
// EOverflow when the rounded result exceeds the single range.
float CelsiusToFahrenheit(float x);
float FahrenheitToCelsius(float x);

// Rounds to the nearest single (ties to even); raises EOverflow when the
// magnitude rounds beyond the largest single. Tiny values become zero or
// subnormal silently.
float RoundToSingle(TExtended x);

} // inline namespace CALORIMO_EXTENDED_NAMESPACE
