#include "FloatText.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

#if defined(__GLIBC__) && (defined(__x86_64__) || defined(__i386__))
#include <fpu_control.h>
#define CALORIMO_HAVE_FPU_CONTROL 1
#endif

// On x86-64 every caller has SSE, and the environment can be held through the
// two control words (see FloatEnvironmentGuard).
#if defined(CALORIMO_HAVE_FPU_CONTROL) && defined(__x86_64__) && defined(__GNUC__)
#include <xmmintrin.h>
#define CALORIMO_HAVE_CONTROL_WORDS 1
#endif

namespace {

// Holds the caller's floating-point environment for the lifetime of a
// conversion: exceptions masked, rounding to nearest, full x87 precision. The
// destructor puts everything back, flags included, on return and on throw.
//
// Saving and loading the whole x87 environment costs more than a short parse
// itself. Where the caller already masks every exception (the usual state),
// the control words alone are set and put back, and only the x87 flags that
// the conversion newly raised are cleared; the whole environment is loaded
// only when the caller's own x87 flags must survive beside new ones.
class FloatEnvironmentGuard
{
public:
    // X87Only: the guarded code does x87 arithmetic and nothing else, so the
    // SSE control and status register is left alone (reading and writing it
    // costs as much as a short parse's arithmetic).
    enum TUnits { X87AndSse, X87Only };

    explicit FloatEnvironmentGuard(TUnits Units = X87AndSse)
    {
#ifdef CALORIMO_HAVE_CONTROL_WORDS
        FSse = Units == X87AndSse;
        _FPU_GETCW(FSavedControl);
        if (FSse)
            FSavedMxcsr = _mm_getcsr();
        FLight = (FSavedControl & X87ExceptionMasks) == X87ExceptionMasks
                 && (!FSse || (FSavedMxcsr & SseExceptionMasks) == SseExceptionMasks);
        if (FLight) {
            FSavedStatus = X87Status();
            // Rounding to nearest; one rounding to the full 64-bit significand
            // is what makes the exact fast path exact.
            const fpu_control_t control
                = static_cast<fpu_control_t>((FSavedControl & ~X87RoundingBits) | _FPU_EXTENDED);
            FControlSet = control != FSavedControl;
            if (FControlSet)
                _FPU_SETCW(control);
            const unsigned mxcsr = FSavedMxcsr & ~SseModeBits;
            if (FSse && mxcsr != FSavedMxcsr)
                _mm_setcsr(mxcsr);
            return;
        }
        FSse = true;
#endif
        feholdexcept(&FSaved);
        fesetround(FE_TONEAREST);
#ifdef CALORIMO_HAVE_FPU_CONTROL
        // A caller may have narrowed the x87 precision control; one rounding
        // to the full 64-bit significand is what makes the exact fast path exact.
        fpu_control_t cw;
        _FPU_GETCW(cw);
        cw = static_cast<fpu_control_t>(cw | _FPU_EXTENDED);
        _FPU_SETCW(cw);
#endif
    }

    ~FloatEnvironmentGuard()
    {
#ifdef CALORIMO_HAVE_CONTROL_WORDS
        if (FLight) {
            const unsigned short raised = X87Status() & ~FSavedStatus;
            if (raised != 0 && FSavedStatus == 0) {
                __asm__ __volatile__("fnclex" ::: "memory");
            } else if (raised != 0) {
                fenv_t environment;
                fegetenv(&environment);
                environment.__status_word = static_cast<unsigned short>(
                    (environment.__status_word & ~X87FlagBits) | FSavedStatus);
                fesetenv(&environment);
            }
            // The SSE control word carries its flags: one store restores both.
            if (FSse && _mm_getcsr() != FSavedMxcsr)
                _mm_setcsr(FSavedMxcsr);
            // Nothing in a conversion writes the x87 control word but the guard.
            if (FControlSet)
                _FPU_SETCW(FSavedControl);
            return;
        }
#endif
        fesetenv(&FSaved);
    }

    FloatEnvironmentGuard(const FloatEnvironmentGuard &) = delete;
    FloatEnvironmentGuard &operator=(const FloatEnvironmentGuard &) = delete;

private:
#ifdef CALORIMO_HAVE_CONTROL_WORDS
    static constexpr fpu_control_t X87ExceptionMasks = 0x3F;
    static constexpr fpu_control_t X87RoundingBits = 0xC00;
    // The six exception flags and the stack fault.
    static constexpr unsigned short X87FlagBits = 0x7F;
    static constexpr unsigned SseExceptionMasks = 0x1F80;
    // Rounding, flush to zero and denormals are zero.
    static constexpr unsigned SseModeBits = 0x6000 | 0x8000 | 0x40;

    static unsigned short X87Status()
    {
        unsigned short status;
        __asm__ __volatile__("fnstsw %0" : "=am"(status)::"memory");
        return static_cast<unsigned short>(status & X87FlagBits);
    }

    bool FLight = false;
    bool FSse = true;
    bool FControlSet = false;
    fpu_control_t FSavedControl = 0;
    unsigned FSavedMxcsr = 0;
    unsigned short FSavedStatus = 0;
#endif
    fenv_t FSaved;
};

// The x87 and SSE instructions that read the flags are ordered among
// themselves, not with plain arithmetic; a value that must be complete before
// the guard looks at the flags passes through memory here first.
template<class T>
void Materialise([[maybe_unused]] T &Value)
{
#ifdef __GNUC__
    __asm__ __volatile__("" : "+m"(Value)::"memory");
#endif
}

// The application object calls setlocale(LC_ALL, ""), after which the C
// library's own locale may read a decimal comma; the text handed over carries
// no decimal point, but its reading should not hang on the user's locale at all.
locale_t ClassicLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return loc;
}

[[noreturn]] void RaiseNotAFloat(const UnicodeString &S)
{
    throw EConvertError(u"'" + S + u"' is not a valid floating point value");
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Powers of ten that an 80-bit significand holds exactly: 10^27 = 5^27 * 2^27
// and 5^27 < 2^64, so every one up to 10^27 is exact.
constexpr int MaxExactPowerOfTen = 27;

constexpr std::array<long double, MaxExactPowerOfTen + 1> ExactPowersOfTen = [] {
    std::array<long double, MaxExactPowerOfTen + 1> powers{};
    long double p = 1.0L;
    for (long double &power : powers) {
        power = p;
        p *= 10.0L;
    }
    return powers;
}();

// The significant digits of a number text: those of the integer and the
// fraction part, leading zeros dropped. The first 19 are kept as an integer;
// a longer run is read again from the text only if the C library needs it.
struct SignificandDigits
{
    std::uint64_t Leading = 0; // the first min(Count, 19) digits
    long long Count = 0;
    // Where the digits (and perhaps the separator) stand in the text.
    std::size_t Begin = 0;
    std::size_t End = 0;

    void Add(char16_t Digit)
    {
        if (Count == 0 && Digit == u'0')
            return;
        if (Count < 19)
            Leading = Leading * 10 + static_cast<std::uint64_t>(Digit - u'0');
        ++Count;
    }

    std::string Text(const UnicodeString &S) const
    {
        std::string text;
        text.reserve(static_cast<std::size_t>(Count));
        for (std::size_t i = Begin; i < End; ++i)
            if (IsDigit(S[i]) && (!text.empty() || S[i] != u'0'))
                text += static_cast<char>(S[i]);
        return text;
    }
};

// The extended value nearest to N x 10^exp10, N being the integer that the
// significant digits of S write. Returns false on overflow.
bool NearestExtended(const UnicodeString &S, const SignificandDigits &digits, long long exp10,
                     long double &result)
{
    const long long decimalExponent = digits.Count - 1 + exp10;
    // Beyond both ends the answer is known without reading a digit; this also
    // keeps absurd exponents (a pasted fraction of a million digits) away
    // from the library.
    if (decimalExponent >= 4933)
        return false;
    if (decimalExponent < -4960) {
        result = 0.0L;
        return true;
    }

    if (digits.Count <= 19 && exp10 >= -MaxExactPowerOfTen && exp10 <= MaxExactPowerOfTen) {
        // Both operands are exact in extended, so the single multiply or divide
        // is correctly rounded: the nearest value, ties to even.
        const long double mantissa = static_cast<long double>(digits.Leading);
        const long double scale
            = ExactPowersOfTen[static_cast<std::size_t>(exp10 < 0 ? -exp10 : exp10)];
        result = exp10 < 0 ? mantissa / scale : mantissa * scale;
        return true;
    }

    std::string text = digits.Text(S);
    text += 'e';
    text += std::to_string(exp10);
    // The library's reading may use the SSE unit, which the parse's own guard
    // leaves alone.
    FloatEnvironmentGuard library;
    errno = 0;
    const long double value = strtold_l(text.c_str(), nullptr, ClassicLocale());
    if (errno == ERANGE && std::isinf(value))
        return false;
    // An underflow also sets ERANGE; its zero or subnormal result stands.
    result = value;
    return true;
}

} // namespace

long double StrToFloat(const UnicodeString &S, const TFormatSettings &Settings)
{
    FloatEnvironmentGuard environment(FloatEnvironmentGuard::X87Only);

    const std::size_t length = S.size();
    std::size_t i = 0;
    while (i < length && S[i] == u' ')
        ++i;

    bool negative = false;
    if (i < length && (S[i] == u'+' || S[i] == u'-')) {
        negative = S[i] == u'-';
        ++i;
    }

    // Every integer and fraction digit, and the number of fraction digits
    // among those written.
    SignificandDigits digits;
    digits.Begin = i;
    long long fractionDigits = 0;
    bool consumed = false;
    while (i < length && IsDigit(S[i])) {
        digits.Add(S[i]);
        consumed = true;
        ++i;
    }
    if (i < length && S[i] == Settings.DecimalSeparator) {
        consumed = true;
        ++i;
        while (i < length && IsDigit(S[i])) {
            digits.Add(S[i]);
            ++fractionDigits;
            ++i;
        }
    }
    digits.End = i;
    if (!consumed)
        RaiseNotAFloat(S);

    long long exponent = 0;
    if (i < length && (S[i] == u'E' || S[i] == u'e')) {
        ++i;
        bool exponentNegative = false;
        if (i < length && (S[i] == u'+' || S[i] == u'-')) {
            exponentNegative = S[i] == u'-';
            ++i;
        }
        // Reading stops at 500 even with digits left; those then fail below
        // as trailing characters, which is why 1E5000 is rejected.
        while (i < length && IsDigit(S[i]) && exponent < 500) {
            exponent = exponent * 10 + (S[i] - u'0');
            ++i;
        }
        if (exponentNegative)
            exponent = -exponent;
    }

    while (i < length && S[i] == u' ')
        ++i;
    if (i != length)
        RaiseNotAFloat(S);

    long double value = 0.0L;
    if (digits.Count > 0 && !NearestExtended(S, digits, exponent - fractionDigits, value))
        RaiseNotAFloat(S);
    Materialise(value);
    return negative ? -value : value;
}

namespace {

// Sign, up to 18 significant digits without trailing zeros, and E with the
// magnitude being 0.digits x 10^E. No digits stand for zero.
struct DecimalForm
{
    bool Negative = false;
    char Digits[18] = {};
    std::size_t Length = 0;
    int Exponent = 0;
};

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
std::size_t ExactDecimalDigits(long double magnitude, char (&out)[40], int &exponent)
{
    std::uint64_t significand;
    std::uint16_t signAndExponent;
    std::memcpy(&significand, &magnitude, sizeof significand);
    std::memcpy(&signAndExponent, reinterpret_cast<const char *>(&magnitude) + 8,
                sizeof signAndExponent);
    if (significand == 0)
        return 0;
    int binaryExponent = int(signAndExponent & 0x7FFF) - 16383 - 63;
    const int trailingZeros = std::countr_zero(significand);
    significand >>= trailingZeros;
    binaryExponent += trailingZeros;

    UInt128 integer;
    int fractionDigits = 0;
    if (binaryExponent >= 0) {
        if (binaryExponent + std::bit_width(significand) > 125)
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

// Adds one in the last place of digits[0, length); true when the carry ran out
// of the first digit (every digit is then '0').
bool RoundUp(char *digits, std::size_t length)
{
    std::size_t pos = length;
    while (pos > 0 && digits[pos - 1] == '9') {
        digits[pos - 1] = '0';
        --pos;
    }
    if (pos == 0)
        return true;
    ++digits[pos - 1];
    return false;
}

// The magnitude rounded to 18 significant digits, ties to even: the digits
// into d18 and E with the magnitude being 0.d18 x 10^E.
int EighteenDigits(long double magnitude, char (&d18)[18])
{
#ifdef __SIZEOF_INT128__
    char exact[40];
    int exponent = 0;
    if (const std::size_t count = ExactDecimalDigits(magnitude, exact, exponent)) {
        if (count <= 18) {
            std::memcpy(d18, exact, count);
            std::memset(d18 + count, '0', 18 - count);
            return exponent;
        }
        std::memcpy(d18, exact, 18);
        bool up = exact[18] > '5';
        if (exact[18] == '5') {
            bool beyondHalf = false;
            for (std::size_t i = 19; i < count && !beyondHalf; ++i)
                beyondHalf = exact[i] != '0';
            up = beyondHalf || (exact[17] - '0') % 2 != 0;
        }
        if (up && RoundUp(d18, 18)) {
            d18[0] = '1';
            ++exponent;
        }
        return exponent;
    }
#endif
    // The C library's correctly rounded digits, which follow the rounding
    // mode: held at nearest for the call.
    char buffer[64];
    std::to_chars_result written;
    {
        FloatEnvironmentGuard environment;
        written = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                std::chars_format::scientific, 17);
    }
    // "d.ddddddddddddddddde+X": one digit, the point, 17 digits, the exponent.
    d18[0] = buffer[0];
    std::memcpy(d18 + 1, buffer + 2, 17);
    int exponent10 = 0;
    const char *e = buffer + 19;
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), written.ptr, exponent10);
    return exponent10 + 1;
}

DecimalForm ToDecimalForm(long double value, int precision)
{
    DecimalForm form;
    const long double magnitude = std::fabs(value);
    if (magnitude < LDBL_MIN)
        return form;

    char *digits = form.Digits;
    form.Exponent = EighteenDigits(magnitude, form.Digits);
    std::size_t length = 18;

    if (precision < 18) {
        length = static_cast<std::size_t>(precision);
        if (digits[length] >= '5' && RoundUp(digits, length)) {
            // The carry ran out of the first digit: 0.99..9 x 10^E became
            // 0.1 x 10^(E+1).
            digits[0] = '1';
            ++form.Exponent;
        }
    }
    while (length > 0 && digits[length - 1] == '0')
        --length;

    form.Negative = value < 0;
    form.Length = length;
    return form;
}

// The text of a form, put together in place so that the string is made once,
// at its final length. The longest (sign, 18 digits, separator, E, sign, four
// exponent digits and up to four of padding) has 30 characters.
class FormText
{
public:
    void Put(char16_t c) { FText[FLength++] = c; }
    void Put(std::size_t count, char16_t c)
    {
        for (std::size_t i = 0; i < count; ++i)
            Put(c);
    }
    void PutDigits(const char *digits, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            Put(static_cast<char16_t>(digits[i]));
    }
    UnicodeString Text() const { return UnicodeString(FText, FLength); }

private:
    char16_t FText[32];
    std::size_t FLength = 0;
};

} // namespace

UnicodeString FloatToStrF(long double Value, TFloatFormat Format, int Precision, int Digits,
                          const TFormatSettings &Settings)
{
    (void)Format; // ffGeneral is the only format there is.

    if (std::isnan(Value))
        return u"NAN";
    if (std::isinf(Value))
        return Value < 0 ? u"-INF" : u"INF";

    if (Precision < 1)
        Precision = 1;
    if (Precision > 18)
        Precision = 18;

    const DecimalForm form = ToDecimalForm(Value, Precision);
    if (form.Length == 0)
        return u"0";

    FormText out;
    if (form.Negative)
        out.Put(u'-');

    const char *g = form.Digits;
    const int E = form.Exponent;
    const int length = static_cast<int>(form.Length);

    if (E > Precision || E < -3) {
        out.Put(static_cast<char16_t>(g[0]));
        if (length > 1) {
            out.Put(Settings.DecimalSeparator);
            out.PutDigits(g + 1, form.Length - 1);
        }
        out.Put(u'E');
        int shown = E - 1;
        if (shown < 0) {
            out.Put(u'-');
            shown = -shown;
        }
        char exponentText[8];
        const std::size_t exponentLength = static_cast<std::size_t>(
            std::to_chars(exponentText, exponentText + sizeof exponentText, shown).ptr
            - exponentText);
        const std::size_t padding
            = Digits > int(exponentLength) ? static_cast<std::size_t>(Digits) - exponentLength : 0;
        if (padding > 4) {
            // Wider than any exponent: no caller of ours asks for that.
            UnicodeString text = out.Text();
            text.append(padding, u'0');
            text.append(exponentText, exponentText + exponentLength);
            return text;
        }
        out.Put(padding, u'0');
        out.PutDigits(exponentText, exponentLength);
    } else if (E <= 0) {
        out.Put(u'0');
        out.Put(Settings.DecimalSeparator);
        out.Put(static_cast<std::size_t>(-E), u'0');
        out.PutDigits(g, form.Length);
    } else if (length <= E) {
        out.PutDigits(g, form.Length);
        out.Put(static_cast<std::size_t>(E - length), u'0');
    } else {
        out.PutDigits(g, static_cast<std::size_t>(E));
        out.Put(Settings.DecimalSeparator);
        out.PutDigits(g + E, form.Length - static_cast<std::size_t>(E));
    }
    return out.Text();
}

UnicodeString FloatToStr(long double Value, const TFormatSettings &Settings)
{
    return FloatToStrF(Value, ffGeneral, 15, 0, Settings);
}
