// The number parse and the two general forms on arbitrary text, on the x87
// build (the caller's x87 environment is part of the input); values travel as
// long double, which is the extended type there.
//
// Control byte: bit 0 picks ',' as the decimal separator instead of '.';
// bits 1-2 the caller's rounding mode; bits 3-4 the caller's x87 precision;
// bits 5-6 the exception flags already raised; bit 7 unmasks the traps for
// the exceptions that are not raised. The parse must work the same under all
// of them and hand the caller's environment back untouched.

#include "FloatText.h"
#include "FuzzSupport.h"

#include <cerrno>
#include <cfenv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

using fuzz::Check;
using fuzz::Fail;
using fuzz::Show;

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// What the grammar alone says of a text, and the decimal number it writes.
struct Reading
{
    bool Syntax = false;   // the text has the form of a number
    bool Negative = false;
    std::string Digits;    // integer and fraction digits, leading zeros dropped
    long long Scale = 0;   // the value is Digits x 10^Scale
};

Reading Read(const UnicodeString &s, char16_t separator)
{
    Reading r;
    std::size_t p = 0;
    const std::size_t n = s.size();
    while (p < n && s[p] == u' ')
        ++p;
    if (p < n && (s[p] == u'+' || s[p] == u'-'))
        r.Negative = s[p++] == u'-';
    bool any = false;
    long long fraction = 0;
    for (; p < n && IsDigit(s[p]); ++p, any = true)
        if (!r.Digits.empty() || s[p] != u'0')
            r.Digits += static_cast<char>(s[p]);
    if (p < n && s[p] == separator) {
        any = true;
        for (++p; p < n && IsDigit(s[p]); ++p, ++fraction)
            if (!r.Digits.empty() || s[p] != u'0')
                r.Digits += static_cast<char>(s[p]);
    }
    if (!any)
        return r;
    long long x = 0;
    bool xNegative = false;
    if (p < n && (s[p] == u'E' || s[p] == u'e')) {
        ++p;
        if (p < n && (s[p] == u'+' || s[p] == u'-'))
            xNegative = s[p++] == u'-';
        // The 500th step stops the reading even with digits left over.
        while (p < n && IsDigit(s[p])) {
            x = x * 10 + (s[p++] - u'0');
            if (x >= 500)
                break;
        }
    }
    while (p < n && s[p] == u' ')
        ++p;
    r.Syntax = p == n;
    r.Scale = (xNegative ? -x : x) - fraction;
    return r;
}

// The caller's floating-point state as the hardware holds it: both control
// words in full and both sets of sticky flags.
struct FpState
{
    unsigned short X87Control;
    unsigned short X87Flags;
    unsigned Mxcsr;
    bool operator==(const FpState &) const = default;
};

FpState Capture()
{
    FpState s{};
    unsigned short status = 0;
    // The no-wait forms: a pending unmasked x87 exception must not trap here.
    asm volatile("fnstcw %0" : "=m"(s.X87Control));
    asm volatile("fnstsw %0" : "=m"(status));
    asm volatile("stmxcsr %0" : "=m"(s.Mxcsr));
    // The denormal-operand flag (0x02 in both) is left out: it is no IEEE
    // flag, fenv cannot read or restore it, and merely comparing a subnormal
    // sets it.
    s.X87Flags = static_cast<unsigned short>(status & FE_ALL_EXCEPT & ~0x02);
    s.Mxcsr &= ~0x02u;
    return s;
}

std::string ShowState(const FpState &s)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "x87 cw %04X flags %02X, mxcsr %08X", s.X87Control,
                  s.X87Flags, s.Mxcsr);
    return buffer;
}

void SetCallerEnvironment(unsigned control)
{
    // The x87 control word's precision field (bits 8-9): 64, 53 and 24 bits.
    static const unsigned short precision[] = {0x300, 0x200, 0x000, 0x300};
    static const int rounding[] = {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO};
    static const int raised[] = {0, FE_INEXACT, FE_OVERFLOW | FE_INEXACT,
                                 FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW | FE_INEXACT};
    fesetenv(FE_DFL_ENV);
    fesetround(rounding[(control >> 1) & 3]);
    unsigned short cw;
    asm volatile("fnstcw %0" : "=m"(cw));
    cw = static_cast<unsigned short>((cw & ~0x300u) | precision[(control >> 3) & 3]);
    asm volatile("fldcw %0" : : "m"(cw));
    const int flags = raised[(control >> 5) & 3];
    feraiseexcept(flags);
    // An unmasked x87 exception whose flag is already set traps at the next
    // instruction, so only the exceptions not raised are unmasked. The
    // exception bits are the same in the x87 control word's masks and, seven
    // places up, in the MXCSR's.
    if (control & 0x80) {
        const unsigned unmask = (FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) & ~flags;
        asm volatile("fnstcw %0" : "=m"(cw));
        cw = static_cast<unsigned short>(cw & ~unmask);
        asm volatile("fldcw %0" : : "m"(cw));
        unsigned mxcsr;
        asm volatile("stmxcsr %0" : "=m"(mxcsr));
        mxcsr &= ~(unmask << 7);
        asm volatile("ldmxcsr %0" : : "m"(mxcsr));
    }
}

// The correctly rounded value of r, by the C library, in the default environment.
long double Reference(const Reading &r)
{
    if (r.Digits.empty())
        return r.Negative ? -0.0L : 0.0L;
    const std::string text = r.Digits + "e" + std::to_string(r.Scale);
    const long double v = std::strtold(text.c_str(), nullptr);
    return r.Negative ? -v : v;
}

long double PowerOfTen(long long n) { return std::pow(10.0L, static_cast<long double>(n)); }

// A form as written: sign, significant digits G and E with |value| = 0.G x 10^E.
struct Shown
{
    bool Negative = false;
    std::string G;
    long long E = 0;
    bool Scientific = false;
};

// Checks that `text` is laid out as the general format at precision P with at
// least M exponent digits, and reads it.
Shown ParseForm(const UnicodeString &text, int P, int M, char16_t separator, const std::string &where)
{
    Shown f;
    const std::string bad = where + " is not a general form: " + Show(text);
    std::size_t p = 0;
    const std::size_t n = text.size();
    if (p < n && text[p] == u'-') {
        f.Negative = true;
        ++p;
    }
    std::string intPart, fracPart;
    bool hasSeparator = false;
    while (p < n && IsDigit(text[p]))
        intPart += static_cast<char>(text[p++]);
    if (p < n && text[p] == separator) {
        hasSeparator = true;
        for (++p; p < n && IsDigit(text[p]); ++p)
            fracPart += static_cast<char>(text[p]);
        Check(!fracPart.empty() && fracPart.back() != '0', bad + " (fraction)");
    }
    if (p < n && text[p] == u'E') {
        f.Scientific = true;
        ++p;
        bool negative = false;
        if (p < n && text[p] == u'-') {
            negative = true;
            ++p;
        }
        std::string x;
        while (p < n && IsDigit(text[p]))
            x += static_cast<char>(text[p++]);
        Check(p == n && !x.empty() && x.size() < 6, bad + " (exponent)");
        const long long shown = std::stoll(x);
        const std::size_t natural = std::to_string(shown).size();
        Check(x.size() == std::max<std::size_t>(natural, static_cast<std::size_t>(std::max(M, 1))),
              bad + " (exponent digits)");
        Check(!(negative && shown == 0), bad + " (E-0)");
        Check(intPart.size() == 1 && intPart != "0", bad + " (leading digit)");
        f.G = intPart + fracPart;
        f.E = (negative ? -shown : shown) + 1;
        Check(f.E > P || f.E < -3, bad + " (scientific for a fixed exponent)");
    } else {
        Check(p == n && !intPart.empty(), bad);
        if (intPart == "0") {
            Check(hasSeparator, bad + " (a lone 0 for a nonzero value)");
            const std::size_t zeros = fracPart.find_first_not_of('0');
            f.G = fracPart.substr(zeros);
            f.E = -static_cast<long long>(zeros);
        } else {
            Check(intPart[0] != '0', bad + " (leading zero)");
            f.G = intPart + fracPart;
            f.E = static_cast<long long>(intPart.size());
        }
        while (!f.G.empty() && f.G.back() == '0')
            f.G.pop_back();
        Check(f.E >= -3 && f.E <= P, bad + " (fixed for a scientific exponent)");
    }
    Check(!f.G.empty() && f.G.size() <= static_cast<std::size_t>(P), bad + " (digit count)");
    return f;
}

// The form of `value` at precision P: laid out right, with the value's sign,
// and read back it agrees with `value` to half a unit of its last shown place;
// formatting what it reads back gives the same text again.
void CheckForm(long double value, int P, int M, const TFormatSettings &fs)
{
    const UnicodeString text = FloatToStrF(ExtendedFromLongDouble(value), ffGeneral, P, M, fs);
    const std::string where = "FloatToStrF(" + Show(value) + ", " + std::to_string(P) + ", "
        + std::to_string(M) + ") = " + Show(text);
    if (value == 0 || std::fabs(value) < LDBL_MIN) {
        Check(text == u"0", where + ": zero and subnormals are written 0");
        return;
    }
    const Shown f = ParseForm(text, P, M, fs.DecimalSeparator, where);
    Check(f.Negative == (value < 0), where + ": sign");

    long double back = 0;
    try {
        back = LongDoubleFromExtended(StrToFloat(text, fs));
    } catch (const Exception &e) {
        Fail(where + ": does not parse back: " + Utf16ToUtf8(e.Message()));
    }
    Check(std::signbit(back) == std::signbit(value), where + ": sign lost when parsed back");
    // |back - value| <= half a unit in the P-th digit, which is 10^(E-P), plus
    // half a unit in the 18th: the digits are rounded to 18 first, so
    // 43143112014.50034999985 is judged as ...5003500 and shows ...5004. The
    // scale is applied in two halves to stay inside the extended range.
    const long long k = P - f.E;
    const long double scaled = std::fabs(back - value) * PowerOfTen(k / 2) * PowerOfTen(k - k / 2);
    Check(scaled <= 0.5L * (1 + PowerOfTen(P - 18)) * (1 + 1e-9L),
          where + ": parsed back as " + Show(back) + ", off by " + Show(scaled) + " units of the last digit");

    // Near the bottom of the normal range the text may read back as a subnormal,
    // which is written 0; everywhere else the form is a fixed point.
    if (std::fabs(back) >= LDBL_MIN) {
        const UnicodeString again = FloatToStrF(ExtendedFromLongDouble(back), ffGeneral, P, M, fs);
        Check(again == text, where + ": parsed back and written again gives " + Show(again));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const fuzz::Input in = fuzz::Decode(data, size);
    const UnicodeString &s = in.Text;
    TFormatSettings fs;
    fs.DecimalSeparator = (in.Control & 1) ? u',' : u'.';
    const std::string call = "StrToFloat(" + Show(s) + ", '" + static_cast<char>(fs.DecimalSeparator) + "')";

    fesetenv(FE_DFL_ENV);
    const Reading r = Read(s, fs.DecimalSeparator);
    const long double reference = r.Syntax ? Reference(r) : 0;

    SetCallerEnvironment(in.Control);
    const FpState before = Capture();
    long double value = 0;
    bool parsed = false;
    bool wrongException = false;
    UnicodeString message;
    try {
        value = LongDoubleFromExtended(StrToFloat(s, fs));
        parsed = true;
    } catch (const EConvertError &e) {
        message = e.Message();
    } catch (...) {
        wrongException = true;
    }
    const FpState after = Capture();
    fesetenv(FE_DFL_ENV);

    Check(!wrongException, call + ": threw something other than EConvertError");
    Check(after == before, call + ": changed the caller's floating-point state from " + ShowState(before)
                               + " to " + ShowState(after));
    if (!parsed) {
        // The whole text between the quotes, shown as text (tst_floattext
        // checks how QuotedText shows controls and directions).
        const UnicodeString expected = u"'" + QuotedText(s) + u"' is not a valid floating point value";
        Check(message == expected, call + ": message " + Show(message));
    }

    // The grammar decides except near the top of the range, where the value
    // may or may not round beyond the largest extended value.
    if (!r.Syntax) {
        Check(!parsed, call + ": accepted a text outside the grammar, giving " + Show(value));
        return 0;
    }
    const long long leading = r.Digits.empty() ? LLONG_MIN
                                               : static_cast<long long>(r.Digits.size()) - 1 + r.Scale;
    if (leading < 4932)
        Check(parsed, call + ": refused a number in range");
    if (leading >= 4933)
        Check(!parsed, call + ": accepted a number beyond the extended range: " + Show(value));
    if (!parsed)
        return 0;

    Check(std::isfinite(value), call + ": not finite: " + Show(value));
    Check(std::signbit(value) == r.Negative, call + ": wrong sign: " + Show(value));
    // Nearest (ties to even) for up to 19 digits scaled by at most 10^27;
    // a few units in the last place beyond that.
    const bool exact = r.Digits.size() < 19
        || (r.Digits.size() == 19 && r.Digits <= "18446744073709551615");
    if (r.Digits.empty() || (exact && r.Scale >= -27 && r.Scale <= 27)) {
        Check(value == reference, call + " = " + Show(value) + ", nearest is " + Show(reference));
    } else if (std::isfinite(reference)) {
        long double ulp = std::nextafter(std::fabs(reference), HUGE_VALL) - std::fabs(reference);
        if (!std::isfinite(ulp))
            ulp = std::fabs(reference) - std::nextafter(std::fabs(reference), 0.0L);
        Check(std::fabs(value - reference) <= 4 * ulp,
              call + " = " + Show(value) + ", nearest is " + Show(reference));
    }

    CheckForm(value, 5, 2, fs);  // the short form
    CheckForm(value, 15, 0, fs); // the long form
    Check(FloatToStr(ExtendedFromLongDouble(value), fs) == FloatToStrF(ExtendedFromLongDouble(value), ffGeneral, 15, 0, fs),
          "FloatToStr differs from the general format at 15 digits for " + Show(value));

    // The forms too give the same text whatever the caller's environment, and
    // hand it back untouched.
    const UnicodeString shortForm = FloatToStrF(ExtendedFromLongDouble(value), ffGeneral, 5, 2, fs);
    const UnicodeString longForm = FloatToStr(ExtendedFromLongDouble(value), fs);
    SetCallerEnvironment(in.Control);
    const FpState beforeForms = Capture();
    const UnicodeString shortThere = FloatToStrF(ExtendedFromLongDouble(value), ffGeneral, 5, 2, fs);
    const UnicodeString longThere = FloatToStr(ExtendedFromLongDouble(value), fs);
    const FpState afterForms = Capture();
    fesetenv(FE_DFL_ENV);
    const std::string forms = "the forms of " + Show(value);
    Check(afterForms == beforeForms, forms + " changed the caller's floating-point state from "
                                        + ShowState(beforeForms) + " to " + ShowState(afterForms));
    Check(shortThere == shortForm && longThere == longForm,
          forms + " depend on the caller's environment: " + Show(shortThere) + " and " + Show(longThere));
    return 0;
}
