#include "IntText.h"

#include <cstdint>

namespace {

[[noreturn]] void RaiseNotInteger(const UnicodeString &S)
{
    throw EConvertError(u"''" + S + u"'' is not a valid integer value");
}

int HexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

} // namespace

std::int32_t StrToInt(const UnicodeString &S)
{
    const std::size_t n = S.size();
    std::size_t p = 0;
    // Only U+0020 is skipped: a tab or any other white space is refused like
    // any other stray character.
    while (p < n && S[p] == u' ')
        ++p;

    bool negative = false;
    if (p < n && (S[p] == u'+' || S[p] == u'-')) {
        negative = S[p] == u'-';
        ++p;
    }

    bool hex = false;
    if (p < n && (S[p] == u'$' || S[p] == u'x' || S[p] == u'X')) {
        hex = true;
        ++p;
    } else if (p + 1 < n && S[p] == u'0' && (S[p + 1] == u'x' || S[p + 1] == u'X')) {
        hex = true;
        p += 2;
    }

    const std::size_t firstDigit = p;
    // Accumulated in unsigned 32-bit arithmetic so that a "-" on the largest
    // values wraps around instead of overflowing a signed type.
    std::uint32_t magnitude = 0;
    if (hex) {
        int significant = 0;
        for (; p < n; ++p) {
            const int d = HexDigitValue(S[p]);
            if (d < 0)
                break;
            if (significant > 0 || d != 0)
                ++significant;
            if (significant > 8)
                RaiseNotInteger(S);
            magnitude = (magnitude << 4) | static_cast<std::uint32_t>(d);
        }
    } else {
        // One beyond the largest positive value is allowed for the minus side only.
        const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
        std::uint64_t value = 0;
        for (; p < n && S[p] >= u'0' && S[p] <= u'9'; ++p) {
            value = value * 10 + static_cast<std::uint64_t>(S[p] - u'0');
            if (value > limit)
                RaiseNotInteger(S);
        }
        magnitude = static_cast<std::uint32_t>(value);
    }

    if (p == firstDigit || p != n)
        RaiseNotInteger(S);

    if (negative)
        magnitude = 0u - magnitude;
    return static_cast<std::int32_t>(magnitude);
}

UnicodeString IntToHex(std::int32_t Value, int Digits)
{
    static constexpr char16_t digitChars[] = u"0123456789ABCDEF";
    auto bits = static_cast<std::uint32_t>(Value);
    UnicodeString reversed;
    do {
        reversed += digitChars[bits & 0xFu];
        bits >>= 4;
    } while (bits != 0);
    while (reversed.size() < static_cast<std::size_t>(Digits < 0 ? 0 : Digits))
        reversed += u'0';
    return UnicodeString(reversed.rbegin(), reversed.rend());
}
