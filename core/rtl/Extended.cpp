#include "Extended.h"
#include "ExtendedMpfr.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

using namespace ExtendedMpfrSupport;

TExtended ExtendedFromSingle(float X)
{
    const auto bits = std::bit_cast<std::uint32_t>(X);
    const bool negative = (bits >> 31) != 0;
    const int exponent = int((bits >> 23) & 0xFF);
    const std::uint32_t fraction = bits & 0x7FFFFF;
    TExtended result;
    if (exponent == 0xFF)
        result = fraction == 0 ? ExtendedInfinity() : ExtendedNan();
    else if (exponent == 0)
        result = ExtendedFromInteger(fraction, -149); // zero or a subnormal single
    else
        result = ExtendedFromInteger(fraction | 0x800000, exponent - 150);
    return negative ? Negate(Abs(result)) : Abs(result);
}

namespace {

// Where long double is the x87 type its bytes are TExtended's, and copying
// them is exact whatever the precision control says.
constexpr bool LongDoubleIsExtended = LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384;

} // namespace

TExtended ExtendedFromLongDouble(long double X)
{
    if constexpr (LongDoubleIsExtended) {
        TExtended x;
        std::memcpy(&x.Significand, &X, sizeof x.Significand);
        std::memcpy(&x.SignExponent, reinterpret_cast<const char *>(&X) + sizeof x.Significand,
                    sizeof x.SignExponent);
        return x;
    }
    if (std::isnan(X))
        return ExtendedNan();
    const bool negative = std::signbit(X);
    TExtended result = ExtendedZero();
    if (std::isinf(X)) {
        result = ExtendedInfinity();
    } else if (X != 0) {
        int exponent = 0;
        const long double fraction = std::frexp(std::fabs(X), &exponent); // in [1/2, 1)
        int biased = exponent - 1 + ExtendedFormat::Bias;
        // 64 significant bits, fewer below the normal range; a wider long
        // double is rounded to them, to nearest, ties to even.
        const int bits = biased >= 1 ? 64 : 64 - (1 - biased);
        if (biased < 1)
            biased = 0;
        const long double scaled = std::ldexp(fraction, bits);
        long double whole = std::floor(scaled);
        const long double rest = scaled - whole;
        if (rest > 0.5L || (rest == 0.5L && std::fmod(whole, 2.0L) != 0))
            whole += 1;
        if (whole >= 0x1p64L) { // rounded up to the next power of two
            whole = 0x1p63L;
            ++biased;
        } else if (biased == 0 && whole >= 0x1p63L) { // up to the smallest normal
            biased = 1;
        }
        result = biased >= ExtendedFormat::ExponentMask
                     ? ExtendedInfinity()
                     : TExtended{static_cast<std::uint64_t>(whole), static_cast<std::uint16_t>(biased)};
    }
    return negative ? Negate(result) : result;
}

long double LongDoubleFromExtended(TExtended X)
{
    if constexpr (LongDoubleIsExtended) {
        long double value = 0.0L;
        std::memcpy(&value, &X.Significand, sizeof X.Significand);
        std::memcpy(reinterpret_cast<char *>(&value) + sizeof X.Significand, &X.SignExponent,
                    sizeof X.SignExponent);
        return value;
    }
    long double magnitude;
    if (IsNan(X))
        return std::nanl("");
    if (IsInfinite(X))
        magnitude = HUGE_VALL;
    else
        magnitude = std::ldexp(static_cast<long double>(X.Significand),
                               std::max(BiasedExponent(X), 1) - ExtendedFormat::Bias - 63);
    return IsNegative(X) ? -magnitude : magnitude;
}

namespace {

#ifdef __SIZEOF_INT128__
using UInt128 = unsigned __int128;

constexpr int MaxPowerOfFive = 54; // 5^54 < 2^126

constexpr std::array<UInt128, MaxPowerOfFive + 1> PowersOfFive = [] {
    std::array<UInt128, MaxPowerOfFive + 1> powers{};
    UInt128 p = 1;
    for (UInt128 &power : powers) {
        power = p;
        p *= 5;
    }
    return powers;
}();

// The exact decimal digits of a magnitude whose binary fraction is short.
// m x 2^-n is (m x 5^n) x 10^-n, an integer times a power of ten, and while
// that integer stays below 2^126 it is exact in 128 bits: so for every
// single-precision value of the converter's range and most everyday values.
// Writes the digits (no leading zero) and gives their count and E with the
// magnitude being 0.digits x 10^E; gives 0 when more bits would be needed.
std::size_t ExactDecimalDigits(TExtended magnitude, char (&out)[40], int &exponent)
{
    std::uint64_t significand = magnitude.Significand;
    if (significand == 0)
        return 0;
    int binaryExponent = BiasedExponent(magnitude) - ExtendedFormat::Bias - 63;
    const int trailingZeros = std::countr_zero(significand);
    significand >>= trailingZeros;
    binaryExponent += trailingZeros;

    UInt128 integer;
    int fractionDigits = 0;
    if (binaryExponent >= 0) {
        if (binaryExponent + static_cast<int>(std::bit_width(significand)) > 125)
            return 0;
        integer = UInt128(significand) << binaryExponent;
    } else {
        fractionDigits = -binaryExponent;
        if (fractionDigits > MaxPowerOfFive
            || __builtin_mul_overflow(UInt128(significand),
                                      PowersOfFive[static_cast<std::size_t>(fractionDigits)],
                                      &integer)
            || (integer >> 126) != 0)
            return 0;
    }

    // Below 2^126 the quotient by 10^19 fits in 64 bits.
    constexpr std::uint64_t TenTo19 = 10000000000000000000ULL;
    char *end;
    if ((integer >> 64) == 0) {
        end = std::to_chars(out, out + 20, static_cast<std::uint64_t>(integer)).ptr;
    } else {
        end = std::to_chars(out, out + 20, static_cast<std::uint64_t>(integer / TenTo19)).ptr;
        char low[20];
        const char *lowEnd
            = std::to_chars(low, low + sizeof low, static_cast<std::uint64_t>(integer % TenTo19)).ptr;
        const std::size_t lowLength = static_cast<std::size_t>(lowEnd - low);
        std::memset(end, '0', 19 - lowLength);
        std::memcpy(end + (19 - lowLength), low, lowLength);
        end += 19;
    }
    const std::size_t count = static_cast<std::size_t>(end - out);
    exponent = static_cast<int>(count) - fractionDigits;
    return count;
}
#endif

} // namespace

bool IncrementDecimal(char *Digits, std::size_t Length)
{
    std::size_t pos = Length;
    while (pos > 0 && Digits[pos - 1] == '9') {
        Digits[pos - 1] = '0';
        --pos;
    }
    if (pos == 0)
        return true;
    ++Digits[pos - 1];
    return false;
}

bool NearestExtendedShort(std::uint64_t N, int Exponent10, TExtended &Result)
{
#ifdef __SIZEOF_INT128__
    // 5^27 < 2^63: N x 5^k stays below 2^127, and so does N shifted up.
    constexpr int MaxExponent = 27;
    if (N == 0 || Exponent10 < -MaxExponent || Exponent10 > MaxExponent)
        return false;
    // N x 10^k = N x 5^k x 2^k. The integer part Q (and for a division the
    // remainder R of the divisor D) is exact in 128 bits; the significand is
    // Q cut to 64 bits, rounded to nearest, ties to even, with R deciding
    // whatever lies below Q's last bit.
    const int k = Exponent10;
    UInt128 q;
    UInt128 r = 0;
    UInt128 d = 1;
    int exponent; // of Q's lowest bit
    if (k >= 0) {
        q = UInt128(N) * PowersOfFive[static_cast<std::size_t>(k)]; // below 2^127
        exponent = k;
    } else {
        d = PowersOfFive[static_cast<std::size_t>(-k)]; // below 2^63
        const int shift = 127 - static_cast<int>(std::bit_width(N));
        const UInt128 numerator = UInt128(N) << shift;
        q = numerator / d;
        r = numerator % d;
        exponent = k - shift;
    }
    const int bits = 128 - (static_cast<std::uint64_t>(q >> 64) != 0
                                ? std::countl_zero(static_cast<std::uint64_t>(q >> 64))
                                : 64 + std::countl_zero(static_cast<std::uint64_t>(q)));
    std::uint64_t significand;
    bool up = false;
    if (bits <= 64) {
        significand = static_cast<std::uint64_t>(q) << (64 - bits);
        // Only a division leaves a remainder, and its quotient has at least
        // 64 bits: exactly 64 for the largest divisor, 5^27 (a value times
        // 10^-27), where the remainder alone decides the rounding below.
    } else {
        const int drop = bits - 64;
        significand = static_cast<std::uint64_t>(q >> drop);
        const UInt128 rest = q & ((UInt128(1) << drop) - 1);
        const UInt128 half = UInt128(1) << (drop - 1);
        up = rest > half || (rest == half && (r != 0 || (significand & 1) != 0));
    }
    int top = exponent + bits - 1;
    if (bits == 64 && r != 0)
        up = 2 * r > d || (2 * r == d && (significand & 1) != 0);
    if (up && ++significand == 0) {
        significand = ExtendedFormat::IntegerBit;
        ++top;
    }
    Result = {significand, static_cast<std::uint16_t>(ExtendedFormat::Bias + top)};
    return true;
#else
    (void)N;
    (void)Exponent10;
    (void)Result;
    return false;
#endif
}

int EighteenDigits(TExtended X, char (&Digits)[18])
{
    const TExtended magnitude = Abs(X);
#ifdef __SIZEOF_INT128__
    char exact[40];
    int exponent = 0;
    if (const std::size_t count = ExactDecimalDigits(magnitude, exact, exponent)) {
        if (count <= 18) {
            std::memcpy(Digits, exact, count);
            std::memset(Digits + count, '0', 18 - count);
            return exponent;
        }
        std::memcpy(Digits, exact, 18);
        bool up = exact[18] > '5';
        if (exact[18] == '5') {
            bool beyondHalf = false;
            for (std::size_t i = 19; i < count && !beyondHalf; ++i)
                beyondHalf = exact[i] != '0';
            up = beyondHalf || (exact[17] - '0') % 2 != 0;
        }
        if (up && IncrementDecimal(Digits, 18)) {
            Digits[0] = '1';
            ++exponent;
        }
        return exponent;
    }
#endif
    // MPFR's correctly rounded digits (its nearest is ties to even); they
    // come without a decimal point, so no locale is read.
    TScopedRange range;
    MPFR_DECL_INIT(value, Precision);
    ToMpfr(value, magnitude);
    char text[18 + 2];
    mpfr_exp_t exponent10 = 0;
    mpfr_get_str(text, &exponent10, 10, 18, value, MPFR_RNDN);
    std::memcpy(Digits, text, 18);
    return static_cast<int>(exponent10);
}

bool NearestExtendedDecimal(const char *Digits, std::size_t Count, long long Exponent10,
                            TExtended &Result)
{
    // Digits and an exponent, no decimal point: MPFR would take the point
    // from the C library's locale.
    std::string text(Digits, Count);
    text += 'e';
    text += std::to_string(Exponent10);
    TScopedRange range;
    MPFR_DECL_INIT(value, Precision);
    const int ternary = mpfr_strtofr(value, text.c_str(), nullptr, 10, MPFR_RNDN);
    Result = Finish(value, ternary);
    return !IsInfinite(Result);
}

namespace ExtendedMpfrSupport {

TScopedRange::TScopedRange()
    : FEMin(mpfr_get_emin())
    , FEMax(mpfr_get_emax())
    , FFlags(mpfr_flags_save())
{
    mpfr_set_emin(EMin);
    mpfr_set_emax(EMax);
}

TScopedRange::~TScopedRange()
{
    mpfr_set_emin(FEMin);
    mpfr_set_emax(FEMax);
    mpfr_flags_restore(FFlags, MPFR_FLAGS_ALL);
}

void ToMpfr(mpfr_t Result, TExtended X)
{
    const int sign = IsNegative(X) ? -1 : 1;
    if (IsNan(X)) {
        mpfr_set_nan(Result);
    } else if (IsInfinite(X)) {
        mpfr_set_inf(Result, sign);
    } else if (X.Significand == 0) {
        mpfr_set_zero(Result, sign);
    } else {
        mpfr_set_uj_2exp(Result, X.Significand,
                         std::max(BiasedExponent(X), 1) - ExtendedFormat::Bias - 63, MPFR_RNDN);
        if (sign < 0)
            mpfr_neg(Result, Result, MPFR_RNDN);
    }
}

TExtended FromMpfr(const mpfr_t X)
{
    const bool negative = mpfr_signbit(X) != 0;
    TExtended result;
    if (mpfr_nan_p(X))
        return ExtendedNan();
    if (mpfr_inf_p(X)) {
        result = ExtendedInfinity();
    } else if (mpfr_zero_p(X)) {
        result = ExtendedZero();
    } else {
        // |X| = m x 2^e with m in [1/2, 1): the integer bit has weight 2^(e-1).
        const mpfr_exp_t exponent = mpfr_get_exp(X);
        long biased = static_cast<long>(exponent) - 1 + ExtendedFormat::Bias;
        MPFR_DECL_INIT(scaled, Precision);
        mpfr_abs(scaled, X, MPFR_RNDN);
        if (biased >= 1) {
            mpfr_mul_2si(scaled, scaled, 64 - exponent, MPFR_RNDN);
        } else {
            mpfr_mul_2si(scaled, scaled, ExtendedFormat::Bias - 1 + 63, MPFR_RNDN);
            biased = 0;
        }
        result = {static_cast<std::uint64_t>(mpfr_get_uj(scaled, MPFR_RNDZ)),
                  static_cast<std::uint16_t>(biased)};
    }
    return negative ? Negate(result) : result;
}

TExtended Finish(mpfr_t X, int Ternary)
{
    mpfr_subnormalize(X, Ternary, MPFR_RNDN);
    return FromMpfr(X);
}

} // namespace ExtendedMpfrSupport
