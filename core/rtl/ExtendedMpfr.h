#pragma once

// Inside the core only: TExtended values in MPFR variables, and the exponent
// range of the 80-bit format that every MPFR computation of ours runs in.

#include "Extended.h"

#include <cstdint> // before mpfr.h, which then declares its intmax_t functions
#include <mpfr.h>

namespace ExtendedMpfrSupport {

// MPFR writes a value as 0.1b...b x 2^e. The smallest subnormal extended
// value 2^-16445 is 0.1 x 2^-16444; the largest finite is just below 2^16384.
constexpr mpfr_exp_t EMin = -16444;
constexpr mpfr_exp_t EMax = 16384;
constexpr mpfr_prec_t Precision = 64;

// Holds MPFR in the 80-bit format's exponent range for its lifetime and then
// puts back the caller's range and MPFR's flags.
class TScopedRange
{
public:
    TScopedRange();
    ~TScopedRange();
    TScopedRange(const TScopedRange &) = delete;
    TScopedRange &operator=(const TScopedRange &) = delete;

private:
    mpfr_exp_t FEMin;
    mpfr_exp_t FEMax;
    mpfr_flags_t FFlags;
};

// Exact: Result must have at least 64 bits of precision, inside TScopedRange.
void ToMpfr(mpfr_t Result, TExtended X);

// Exact for a value of at most 64 bits inside the range, as a rounded result
// in TScopedRange after mpfr_subnormalize is.
TExtended FromMpfr(const mpfr_t X);

// Rounds the result of one MPFR operation, whose ternary value is Ternary,
// to the subnormal grid where it lies below the normal range.
TExtended Finish(mpfr_t X, int Ternary);

} // namespace ExtendedMpfrSupport
