// The extended arithmetic emulated with GNU MPFR: precision 64, the 80-bit
// format's exponent range, and every result rounded once more onto the
// subnormal grid where it lies below the normal range (mpfr_subnormalize,
// which uses the first rounding's direction, so the result is rounded once).
// No floating-point unit is touched, so the caller's environment stays as
// it is.

#include "Extended.h"
#include "ExtendedMpfr.h"

#ifndef CALORIMO_EXTENDED_MPFR
#error "ExtendedMpfr.cpp is built only with CALORIMO_EXTENDED_MPFR"
#endif

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

using namespace ExtendedMpfrSupport;

namespace {

using TOperation = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

TExtended Apply(TOperation Operation, TExtended A, TExtended B)
{
    TScopedRange range;
    MPFR_DECL_INIT(a, Precision);
    MPFR_DECL_INIT(b, Precision);
    MPFR_DECL_INIT(result, Precision);
    ToMpfr(a, A);
    ToMpfr(b, B);
    return Finish(result, Operation(result, a, b, MPFR_RNDN));
}

} // namespace

inline namespace CALORIMO_EXTENDED_NAMESPACE {

// Each operation holds the 80-bit format's exponent range for itself
// (TScopedRange), and no floating-point unit is involved.
TExtendedScope::TExtendedScope() = default;
TExtendedScope::~TExtendedScope() = default;

const char *ExtendedImplementation()
{
    return "MPFR";
}

TExtended Add(TExtended A, TExtended B)
{
    return Apply(mpfr_add, A, B);
}

TExtended Subtract(TExtended A, TExtended B)
{
    return Apply(mpfr_sub, A, B);
}

TExtended Multiply(TExtended A, TExtended B)
{
    return Apply(mpfr_mul, A, B);
}

TExtended Divide(TExtended A, TExtended B)
{
    return Apply(mpfr_div, A, B);
}

// Rounding to single works on the bits alone: the 64-bit significand is cut
// to the single's grid at that magnitude (24 bits for normal singles, the
// 2^-149 grid below them), to nearest, ties to even.
bool ToSingle(TExtended X, float &Result)
{
    const bool negative = IsNegative(X);
    if (IsNan(X)) {
        // A NaN keeps its sign, as the x87 store does.
        Result = std::copysign(std::numeric_limits<float>::quiet_NaN(), negative ? -1.0f : 1.0f);
        return true;
    }
    if (IsInfinite(X)) {
        Result = negative ? -std::numeric_limits<float>::infinity()
                          : std::numeric_limits<float>::infinity();
        return false;
    }
    const std::uint64_t significand = X.Significand;
    if (significand == 0) {
        Result = negative ? -0.0f : 0.0f;
        return true;
    }
    // X = significand x 2^low, and lies in [2^top, 2^(top + 1)).
    const int low = std::max(BiasedExponent(X), 1) - ExtendedFormat::Bias - 63;
    const int top = low + 63 - std::countl_zero(significand);
    if (top > 127)
        return false;
    const int unit = std::max(top - 23, -149); // the single's last place there
    const int drop = unit - low;               // bits of the significand below it
    std::uint64_t units;
    if (drop <= 0) {
        units = significand << -drop;
    } else if (drop > 64) {
        units = 0; // below half the last place
    } else if (drop == 64) {
        units = significand > ExtendedFormat::IntegerBit ? 1 : 0; // a tie goes to even 0
    } else {
        units = significand >> drop;
        const std::uint64_t rest = significand & ((std::uint64_t(1) << drop) - 1);
        const std::uint64_t half = std::uint64_t(1) << (drop - 1);
        if (rest > half || (rest == half && (units & 1) != 0))
            ++units;
    }
    if (unit == 104 && units == (std::uint64_t(1) << 24))
        return false; // rounded up to 2^128
    // units has at most 24 bits and the scaled value is a single: exact.
    const float magnitude = std::ldexp(static_cast<float>(units), unit);
    Result = negative ? -magnitude : magnitude;
    return true;
}

} // inline namespace CALORIMO_EXTENDED_NAMESPACE
