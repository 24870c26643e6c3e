#include "FloatText.h"

#include <cerrno>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <locale.h>
#include <string>

#if defined(__GLIBC__) && (defined(__x86_64__) || defined(__i386__))
#include <fpu_control.h>
#define CALORIMO_HAVE_FPU_CONTROL 1
#endif

namespace {

// Holds the caller's floating-point environment for the lifetime of a
// conversion: exceptions masked, flags cleared, rounding to nearest. The
// destructor puts everything back, flags included, on return and on throw.
class FloatEnvironmentGuard
{
public:
    FloatEnvironmentGuard()
    {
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
    ~FloatEnvironmentGuard() { fesetenv(&FSaved); }
    FloatEnvironmentGuard(const FloatEnvironmentGuard &) = delete;
    FloatEnvironmentGuard &operator=(const FloatEnvironmentGuard &) = delete;

private:
    fenv_t FSaved;
};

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

long double ExactPowerOfTen(int n)
{
    long double p = 1.0L;
    for (int i = 0; i < n; ++i)
        p *= 10.0L;
    return p;
}

// The extended value nearest to digits x 10^exp10, digits being a non-empty
// run of decimal digits without leading zeros. Returns false on overflow.
bool NearestExtended(const std::string &digits, long long exp10, long double &result)
{
    const long long decimalExponent = static_cast<long long>(digits.size()) - 1 + exp10;
    // Beyond both ends the answer is known without reading a digit; this also
    // keeps absurd exponents (a pasted fraction of a million digits) away
    // from the library.
    if (decimalExponent >= 4933)
        return false;
    if (decimalExponent < -4960) {
        result = 0.0L;
        return true;
    }

    if (digits.size() <= 19 && exp10 >= -MaxExactPowerOfTen && exp10 <= MaxExactPowerOfTen) {
        std::uint64_t n = 0;
        for (char d : digits)
            n = n * 10 + static_cast<std::uint64_t>(d - '0');
        // Both operands are exact in extended, so the single multiply or divide
        // is correctly rounded: the nearest value, ties to even.
        const long double mantissa = static_cast<long double>(n);
        const long double scale = ExactPowerOfTen(static_cast<int>(exp10 < 0 ? -exp10 : exp10));
        result = exp10 < 0 ? mantissa / scale : mantissa * scale;
        return true;
    }

    std::string text = digits;
    text += 'e';
    text += std::to_string(exp10);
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
    FloatEnvironmentGuard environment;

    const std::size_t length = S.size();
    std::size_t i = 0;
    while (i < length && S[i] == u' ')
        ++i;

    bool negative = false;
    if (i < length && (S[i] == u'+' || S[i] == u'-')) {
        negative = S[i] == u'-';
        ++i;
    }

    // Every integer and fraction digit, leading zeros dropped, and the number
    // of fraction digits among those written.
    std::string digits;
    long long fractionDigits = 0;
    bool consumed = false;
    while (i < length && IsDigit(S[i])) {
        if (!digits.empty() || S[i] != u'0')
            digits += static_cast<char>(S[i]);
        consumed = true;
        ++i;
    }
    if (i < length && S[i] == Settings.DecimalSeparator) {
        consumed = true;
        ++i;
        while (i < length && IsDigit(S[i])) {
            if (!digits.empty() || S[i] != u'0')
                digits += static_cast<char>(S[i]);
            ++fractionDigits;
            ++i;
        }
    }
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
    if (!digits.empty() && !NearestExtended(digits, exponent - fractionDigits, value))
        RaiseNotAFloat(S);
    return negative ? -value : value;
}

namespace {

// Sign, up to 18 significant digits without trailing zeros, and E with the
// magnitude being 0.digits x 10^E. Empty digits stand for zero.
struct DecimalForm
{
    bool Negative = false;
    std::string Digits;
    int Exponent = 0;
};

DecimalForm ToDecimalForm(long double value, int precision)
{
    DecimalForm form;
    const long double magnitude = std::fabs(value);
    if (magnitude < LDBL_MIN)
        return form;

    // The 18-digit step must round ties to even whatever the caller's mode.
    char buffer[64];
    std::to_chars_result written;
    {
        FloatEnvironmentGuard environment;
        written = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                std::chars_format::scientific, 17);
    }
    // "d.ddddddddddddddddde+X": one digit, the point, 17 digits, the exponent.
    std::string digits;
    digits += buffer[0];
    digits.append(buffer + 2, 17);
    int exponent = 0;
    const char *e = buffer + 19;
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), written.ptr, exponent);
    form.Exponent = exponent + 1;

    if (precision < 18) {
        const bool up = digits[static_cast<std::size_t>(precision)] >= '5';
        digits.resize(static_cast<std::size_t>(precision));
        if (up) {
            std::size_t pos = digits.size();
            while (pos > 0 && digits[pos - 1] == '9') {
                digits[pos - 1] = '0';
                --pos;
            }
            if (pos == 0) {
                // The carry ran out of the first digit: every digit is now '0',
                // and 0.99..9 x 10^E became 0.1 x 10^(E+1).
                digits.front() = '1';
                ++form.Exponent;
            } else {
                ++digits[pos - 1];
            }
        }
    }
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();

    form.Negative = value < 0;
    form.Digits = std::move(digits);
    return form;
}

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
    if (form.Digits.empty())
        return u"0";

    UnicodeString out;
    if (form.Negative)
        out += u'-';

    const std::u16string g(form.Digits.begin(), form.Digits.end());
    const int E = form.Exponent;
    const int length = static_cast<int>(g.size());

    if (E > Precision || E < -3) {
        out += g[0];
        if (length > 1) {
            out += Settings.DecimalSeparator;
            out.append(g, 1);
        }
        out += u'E';
        int shown = E - 1;
        if (shown < 0) {
            out += u'-';
            shown = -shown;
        }
        const std::string exponentText = std::to_string(shown);
        for (int pad = static_cast<int>(exponentText.size()); pad < Digits; ++pad)
            out += u'0';
        out.append(exponentText.begin(), exponentText.end());
    } else if (E <= 0) {
        out += u'0';
        out += Settings.DecimalSeparator;
        out.append(static_cast<std::size_t>(-E), u'0');
        out += g;
    } else if (length <= E) {
        out += g;
        out.append(static_cast<std::size_t>(E - length), u'0');
    } else {
        out.append(g, 0, static_cast<std::size_t>(E));
        out += Settings.DecimalSeparator;
        out.append(g, static_cast<std::size_t>(E));
    }
    return out;
}

UnicodeString FloatToStr(long double Value, const TFormatSettings &Settings)
{
    return FloatToStrF(Value, ffGeneral, 15, 0, Settings);
}
