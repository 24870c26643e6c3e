#pragma once

// The 80-bit extended type that the number texts and the conversions work on
// (sign, 15-bit exponent, 64-bit significand with its integer bit written
// out), and the few operations on it that they need, each rounded to nearest,
// ties to even, to the 64-bit significand, with gradual underflow.
//
// TExtended holds the bits, so that a value means the same on every machine.
// The arithmetic has two implementations, chosen when the core is configured
// (CALORIMO_EXTENDED in core/CMakeLists.txt):
//   - x87: the compiler's long double where it is this very format (x86 and
//     x86-64 with GCC or Clang, MinGW-w64);
//   - MPFR: GNU MPFR at precision 64 with this format's exponent range and
//     subnormals, everywhere else (arm64's long double has 113 bits, MSVC's 53).
// Both give the same bits for every operation. Each implementation lives in
// its own inline namespace, so that a test program can link both side by side;
// everyone else just calls Multiply, StrToFloat and so on.
//
// An operation leaves the caller's floating-point environment (rounding mode,
// precision, exception flags and traps) as it found it, on every path. A
// computation of several operations holds one TExtendedScope around them all,
// so that the environment is switched once for the whole, not at every step.

#include <cstddef>
#include <cstdint>

#if defined(CALORIMO_EXTENDED_MPFR)
#define CALORIMO_EXTENDED_NAMESPACE ExtendedMpfr
#elif defined(CALORIMO_EXTENDED_X87)
#define CALORIMO_EXTENDED_NAMESPACE ExtendedX87
#else
#error "core/CMakeLists.txt defines CALORIMO_EXTENDED_X87 or CALORIMO_EXTENDED_MPFR"
#endif

#if defined(CALORIMO_EXTENDED_X87)
#include <cfenv>
#endif

struct TExtended
{
    std::uint64_t Significand = 0;  // the integer bit is bit 63 for normal values
    std::uint16_t SignExponent = 0; // the sign in bit 15, the biased exponent below

    // Equal bits: tells 0 from -0.
    friend bool operator==(const TExtended &, const TExtended &) = default;
};

namespace ExtendedFormat {
constexpr int Bias = 16383;
constexpr std::uint16_t ExponentMask = 0x7FFF;
constexpr std::uint16_t SignBit = 0x8000;
constexpr std::uint64_t IntegerBit = std::uint64_t(1) << 63;
} // namespace ExtendedFormat

constexpr bool IsNegative(TExtended X)
{
    return (X.SignExponent & ExtendedFormat::SignBit) != 0;
}

constexpr int BiasedExponent(TExtended X)
{
    return X.SignExponent & ExtendedFormat::ExponentMask;
}

// Zero or below the smallest normal magnitude 2^-16382.
constexpr bool IsZeroOrSubnormal(TExtended X)
{
    return BiasedExponent(X) == 0;
}

constexpr bool IsInfinite(TExtended X)
{
    return BiasedExponent(X) == ExtendedFormat::ExponentMask && (X.Significand << 1) == 0;
}

constexpr bool IsNan(TExtended X)
{
    return BiasedExponent(X) == ExtendedFormat::ExponentMask && (X.Significand << 1) != 0;
}

constexpr TExtended Negate(TExtended X)
{
    return {X.Significand, static_cast<std::uint16_t>(X.SignExponent ^ ExtendedFormat::SignBit)};
}

constexpr TExtended Abs(TExtended X)
{
    return {X.Significand, static_cast<std::uint16_t>(X.SignExponent & ExtendedFormat::ExponentMask)};
}

constexpr TExtended ExtendedZero(bool Negative = false)
{
    return {0, Negative ? ExtendedFormat::SignBit : std::uint16_t(0)};
}

constexpr TExtended ExtendedInfinity(bool Negative = false)
{
    return {ExtendedFormat::IntegerBit,
            static_cast<std::uint16_t>(ExtendedFormat::ExponentMask
                                       | (Negative ? ExtendedFormat::SignBit : 0))};
}

// The quiet NaN that x87 arithmetic itself produces (0/0, inf - inf).
constexpr TExtended ExtendedNan()
{
    return {ExtendedFormat::IntegerBit | (ExtendedFormat::IntegerBit >> 1),
            ExtendedFormat::ExponentMask | ExtendedFormat::SignBit};
}

// The largest finite magnitude, (2 - 2^-63) x 2^16383.
constexpr TExtended ExtendedMax()
{
    return {~std::uint64_t(0), ExtendedFormat::ExponentMask - 1};
}

// The smallest normal magnitude, 2^-16382.
constexpr TExtended ExtendedMinNormal()
{
    return {ExtendedFormat::IntegerBit, 1};
}

// N x 2^Exponent, exact when N has at most 64 significant bits and the result
// is a normal value; used for the integers and powers of ten the number parse
// and the conversions need.
constexpr TExtended ExtendedFromInteger(std::uint64_t N, int Exponent = 0)
{
    if (N == 0)
        return ExtendedZero();
    int top = 63;
    while ((N >> top) == 0)
        --top;
    return {N << (63 - top), static_cast<std::uint16_t>(ExtendedFormat::Bias + top + Exponent)};
}

// The single value X widened, exactly (subnormal singles included).
TExtended ExtendedFromSingle(float X);

// For tests and for comparisons with the C library: exact in both directions
// where long double holds every extended value (the x87 type and the 128-bit
// types); elsewhere the conversion to long double rounds.
TExtended ExtendedFromLongDouble(long double X);
long double LongDoubleFromExtended(TExtended X);

// The magnitude of X (finite, normal) rounded to 18 significant decimal
// digits, ties to even: writes d1 ... d18 (d1 not '0') into Digits and
// returns E with the magnitude being 0.d1...d18 x 10^E. Reads no locale.
int EighteenDigits(TExtended X, char (&Digits)[18]);

// Adds one in the last place of the decimal digits Digits[0, Length); true
// when the carry ran out of the first digit (every digit is then '0').
bool IncrementDecimal(char *Digits, std::size_t Length);

// The extended value nearest to N x 10^Exponent10 (ties to even) for N not 0
// and Exponent10 from -27 to 27, in integer arithmetic; false where the
// compiler has no 128-bit integer or the exponent lies outside.
bool NearestExtendedShort(std::uint64_t N, int Exponent10, TExtended &Result);

// The extended value nearest to the decimal number Digits x 10^Exponent10,
// ties to even, where Digits holds Count decimal digits (the first not '0');
// a subnormal or zero below the range. Returns false on overflow. Correctly
// rounded for any length and exponent, through MPFR on every platform; reads
// no locale.
bool NearestExtendedDecimal(const char *Digits, std::size_t Count, long long Exponent10,
                            TExtended &Result);

inline namespace CALORIMO_EXTENDED_NAMESPACE {

// For its lifetime, the floating-point environment that the operations below
// run in: on the x87, exceptions masked, rounding to nearest and the full
// 64-bit precision. The caller's environment, flags included, is back when
// the scope ends, on every path (an exception leaving it too). Scopes nest,
// and only the outermost of a thread switches the environment; an operation
// outside any scope holds one for itself. The emulation touches no
// floating-point unit, so there the scope does nothing.
class TExtendedScope
{
public:
    TExtendedScope();
    ~TExtendedScope();
    TExtendedScope(const TExtendedScope &) = delete;
    TExtendedScope &operator=(const TExtendedScope &) = delete;

#if defined(CALORIMO_EXTENDED_X87)
private:
    bool FOutermost;
    std::fenv_t FSaved;
    unsigned int FSavedPrecision = 0; // where the precision is set apart (32-bit Windows)
    unsigned int FSavedMxcsr = 0;     // where fesetenv leaves the SSE unit alone (32-bit Windows)
#endif
};

// The name of the implementation in use, for reports: "x87" or "MPFR".
const char *ExtendedImplementation();

// The four operations, each rounded once; a result beyond the range is an
// infinity, one below it a subnormal or zero. Nothing is raised.
TExtended Add(TExtended A, TExtended B);
TExtended Subtract(TExtended A, TExtended B);
TExtended Multiply(TExtended A, TExtended B);
TExtended Divide(TExtended A, TExtended B);

// X rounded once to single precision (subnormal singles included) into
// Result; false when the magnitude rounds beyond the largest single.
bool ToSingle(TExtended X, float &Result);

} // inline namespace CALORIMO_EXTENDED_NAMESPACE
