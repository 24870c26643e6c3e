#include "FloatText.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

[[noreturn]] void RaiseNotAFloat(const UnicodeString &S)
{
    // The text comes from the user (a paste): a newline or a right-to-left
    // override in it must not break or turn round the sentence.
    throw EConvertError(u"'" + QuotedText(S) + u"' is not a valid floating point value");
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Powers of ten that an 80-bit significand holds exactly: 10^27 = 5^27 * 2^27
// and 5^27 < 2^64, so every one up to 10^27 is exact.
constexpr int MaxExactPowerOfTen = 27;

constexpr std::array<TExtended, MaxExactPowerOfTen + 1> ExactPowersOfTen = [] {
    std::array<TExtended, MaxExactPowerOfTen + 1> powers{};
    std::uint64_t fives = 1;
    for (int k = 0; k <= MaxExactPowerOfTen; ++k) {
        powers[static_cast<std::size_t>(k)] = ExtendedFromInteger(fives, k);
        fives *= 5;
    }
    return powers;
}();

// The significant digits of a number text: those of the integer and the
// fraction part, leading zeros dropped. The first 19 are kept as an integer;
// a longer run is read again from the text only if the slow reading needs it.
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
                     TExtended &result)
{
    const long long decimalExponent = digits.Count - 1 + exp10;
    // Beyond both ends the answer is known without reading a digit; this also
    // keeps absurd exponents (a pasted fraction of a million digits) away
    // from the slow reading.
    if (decimalExponent >= 4933)
        return false;
    if (decimalExponent < -4960) {
        result = ExtendedZero();
        return true;
    }

    if (digits.Count <= 19 && exp10 >= -MaxExactPowerOfTen && exp10 <= MaxExactPowerOfTen) {
        if (NearestExtendedShort(digits.Leading, static_cast<int>(exp10), result))
            return true;
        // Both operands are exact in extended, so the single multiply or divide
        // is correctly rounded: the nearest value, ties to even.
        const TExtended mantissa = ExtendedFromInteger(digits.Leading);
        const TExtended scale
            = ExactPowersOfTen[static_cast<std::size_t>(exp10 < 0 ? -exp10 : exp10)];
        result = exp10 < 0 ? Divide(mantissa, scale) : Multiply(mantissa, scale);
        return true;
    }

    const std::string text = digits.Text(S);
    return NearestExtendedDecimal(text.data(), text.size(), exp10, result);
}

} // namespace

inline namespace CALORIMO_EXTENDED_NAMESPACE {

TExtended StrToFloat(const UnicodeString &S, const TFormatSettings &Settings)
{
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

    TExtended value = ExtendedZero();
    if (digits.Count > 0 && !NearestExtended(S, digits, exponent - fractionDigits, value))
        RaiseNotAFloat(S);
    return negative ? Negate(value) : value;
}

} // inline namespace CALORIMO_EXTENDED_NAMESPACE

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

DecimalForm ToDecimalForm(TExtended value, int precision)
{
    DecimalForm form;
    if (IsZeroOrSubnormal(value))
        return form;

    char *digits = form.Digits;
    form.Exponent = EighteenDigits(value, form.Digits);
    std::size_t length = 18;

    if (precision < 18) {
        length = static_cast<std::size_t>(precision);
        if (digits[length] >= '5' && IncrementDecimal(digits, length)) {
            // The carry ran out of the first digit: 0.99..9 x 10^E became
            // 0.1 x 10^(E+1).
            digits[0] = '1';
            ++form.Exponent;
        }
    }
    while (length > 0 && digits[length - 1] == '0')
        --length;

    form.Negative = IsNegative(value);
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

inline namespace CALORIMO_EXTENDED_NAMESPACE {

UnicodeString FloatToStrF(TExtended Value, TFloatFormat Format, int Precision, int Digits,
                          const TFormatSettings &Settings)
{
    (void)Format; // ffGeneral is the only format there is.

    if (IsNan(Value))
        return u"NAN";
    if (IsInfinite(Value))
        return IsNegative(Value) ? u"-INF" : u"INF";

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

UnicodeString FloatToStr(TExtended Value, const TFormatSettings &Settings)
{
    return FloatToStrF(Value, ffGeneral, 15, 0, Settings);
}

} // inline namespace CALORIMO_EXTENDED_NAMESPACE
