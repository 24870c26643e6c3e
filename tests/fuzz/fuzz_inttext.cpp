// The integer parse, hexadecimal digits and colour texts on arbitrary text.
//
// The text goes to StrToInt and StringToColor. The colour for the round trip
// through ColorToString is the first two code units (low unit first); the
// control byte picks the minimum width given to IntToHex (1 to 8).

#include "Colors.h"
#include "FuzzSupport.h"
#include "IntText.h"

#include <cstdint>
#include <optional>
#include <string>

using fuzz::Check;
using fuzz::Fail;
using fuzz::Show;

namespace {

int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// The integer parse as the format describes it, written plainly.
std::optional<std::int32_t> ReferenceStrToInt(const UnicodeString &s)
{
    // Only leading spaces are skipped. A trailing one stays among the digits and is refused there,
    // so " 12" gives 12 but "12 " gives no value.
    std::size_t p = 0;
    const std::size_t n = s.size();
    while (p < n && s[p] == u' ')
        ++p;
    bool negative = false;
    // At most one sign is taken; a second one, as in "--1", is left for the digit loops to refuse.
    if (p < n && (s[p] == u'+' || s[p] == u'-'))
        negative = s[p++] == u'-';
    const UnicodeString rest = s.substr(p);
    std::size_t digitsAt = 0;
    bool hex = true;
    // The prefix is looked for after the sign, so "-$10" is accepted and gives -16. A lone "0"
    // matches no prefix and goes on as decimal.
    if (rest.starts_with(u"0x") || rest.starts_with(u"0X"))
        digitsAt = 2;
    else if (rest.starts_with(u"$") || rest.starts_with(u"x") || rest.starts_with(u"X"))
        digitsAt = 1;
    else
        hex = false;
    const UnicodeString digits = rest.substr(digitsAt);
    // Catches the empty text, spaces alone, a bare sign and a bare prefix such as "$" or "0x".
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    if (hex) {
        // Leading zeros are not counted, so "$0000000001" is 1 while a ninth significant digit is
        // refused. That limit also keeps value within 32 bits.
        int significant = 0;
        for (char16_t c : digits) {
            const int d = HexValue(c);
            if (d < 0)
                return std::nullopt;
            if (significant > 0 || d != 0)
                ++significant;
            if (significant > 8)
                return std::nullopt;
            value = value * 16 + static_cast<unsigned>(d);
        }
        // Hexadecimal digits give a bit pattern, not a magnitude: "$FFFFFFFF" is -1. The sign is
        // applied in unsigned arithmetic, which wraps, so "-$FFFFFFFF" is 1 and "-$80000000" stays
        // -2147483648.
        std::uint32_t bits = static_cast<std::uint32_t>(value);
        if (negative)
            bits = 0u - bits;
        return static_cast<std::int32_t>(bits);
    }
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - u'0');
        // Tested at each digit, so a very long text cannot overflow the 64-bit value. The bound is
        // one above the largest positive result because "-2147483648" is valid; the sign is
        // considered after the loop.
        if (value > 2147483648u)
            return std::nullopt;
    }
    if (!negative && value > 2147483647u)
        return std::nullopt;
    // Negated in 64 bits, since 2147483648 does not fit in the 32-bit result until it has its
    // minus sign.
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(value)
                                              : static_cast<std::int64_t>(value));
}

// The text is enclosed in two apostrophes on each side, not in double quotes; Outcome compares the
// message exactly.
UnicodeString IntegerMessage(const UnicodeString &s)
{
    return u"''" + s + u"'' is not a valid integer value";
}

// Runs f, which must either give a value or raise EConvertError with the
// integer message for `refused`.
template <typename F>
std::optional<std::int32_t> Outcome(const std::string &call, const UnicodeString &refused, F f)
{
    try {
        return f();
    } catch (const EConvertError &e) {
        Check(e.Message() == IntegerMessage(refused), call + ": message " + Show(e.Message()));
        // A refusal becomes an empty optional, the same form ReferenceStrToInt uses, so the
        // callers can compare results and refusals with one ==.
        return std::nullopt;
    } catch (...) {
        Fail(call + ": threw something other than EConvertError");
    }
}

UnicodeString ReferenceHex(std::int32_t value, int digits)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    // Unsigned, so the shift brings in zeros and the loop ends for negative values too: -1 gives
    // "FFFFFFFF".
    std::uint32_t bits = static_cast<std::uint32_t>(value);
    UnicodeString out;
    // The body runs once even for 0, which gives "0" before padding.
    do {
        out.insert(out.begin(), static_cast<char16_t>(hexDigits[bits & 15]));
        bits >>= 4;
    } while (bits != 0);
    // The width is a minimum: 10 at width 2 gives "0A", but 4660 at width 2 keeps all of "1234".
    while (out.size() < static_cast<std::size_t>(digits))
        out.insert(out.begin(), u'0');
    return out;
}

bool SameIgnoringAsciiCase(const UnicodeString &a, const UnicodeString &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z')
            x = static_cast<char16_t>(x - 32);
        if (y >= u'a' && y <= u'z')
            y = static_cast<char16_t>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

void CheckHex(std::int32_t value, int digits)
{
    const UnicodeString hex = IntToHex(value, digits);
    const std::string call = "IntToHex(" + std::to_string(value) + ", " + std::to_string(digits) + ")";
    Check(hex == ReferenceHex(value, digits), call + " = " + Show(hex));
    // Negative values survive the trip because eight hexadecimal digits are read as a bit pattern.
    Check(StrToInt(u"$" + hex) == value, call + " does not read back with '$'");
    Check(StrToInt(u"0x" + hex) == value, call + " does not read back with '0x'");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const fuzz::Input in = fuzz::Decode(data, size);
    const UnicodeString &s = in.Text;
    const int width = 1 + static_cast<int>(in.Control % 8);

    const std::optional<std::int32_t> expected = ReferenceStrToInt(s);
    const std::string call = "StrToInt(" + Show(s) + ")";
    const std::optional<std::int32_t> got = Outcome(call, s, [&] { return StrToInt(s); });
    // Two empty optionals are equal, so this covers both the value and the decision to refuse.
    Check(got == expected, call + " gives " + (got ? std::to_string(*got) : "an error") + ", expected "
                               + (expected ? std::to_string(*expected) : "an error"));
    if (got) {
        const std::string decimal = std::to_string(*got);
        Check(StrToInt(fuzz::Ascii(decimal)) == *got, "decimal " + decimal + " does not read back");
        CheckHex(*got, width);
        CheckHex(*got, 2);
    }

    // The colour named by the text, or the integer it reads as; the integer
    // parse's error otherwise.
    const std::string colourCall = "StringToColor(" + Show(s) + ")";
    const std::optional<std::int32_t> colour =
        Outcome(colourCall, s, [&] { return static_cast<std::int32_t>(StringToColor(s)); });
    if (expected) {
        Check(colour == expected, colourCall + " differs from StrToInt");
    } else if (colour) {
        // Only a colour name reads where the integer parse refuses.
        Check(SameIgnoringAsciiCase(ColorToString(*colour), s),
              colourCall + " = " + std::to_string(*colour) + ", which is not that name");
    }

    // Units missing from a short text count as zero: "AB" gives 0x00420041 and an empty text gives
    // 0.
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < 2; ++i)
        bits |= static_cast<std::uint32_t>(i < s.size() ? s[i] : 0) << (16 * i);
    const TColor c = static_cast<TColor>(bits);
    const UnicodeString name = ColorToString(c);
    const std::string nameCall = "ColorToString(" + std::to_string(c) + ") = " + Show(name);
    // Either a name ("cl...") or "$" and exactly eight upper-case digits.
    Check(name.starts_with(u"cl") || name == u"$" + ReferenceHex(c, 8), nameCall);
    // The text being read is now name, so a refusal must quote name and not s.
    const std::optional<std::int32_t> back =
        Outcome(nameCall + " read back", name, [&] { return static_cast<std::int32_t>(StringToColor(name)); });
    // An empty optional never equals c, so a refusal fails here as well.
    Check(back == c, nameCall + " reads back as " + (back ? std::to_string(*back) : "an error"));
    return 0;
}
