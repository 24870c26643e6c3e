/*
 * Converts text between UTF-16 and UTF-8 and shapes the strings that messages and titles are made
 * of. The functions share no state: each takes its text by const reference and returns a new
 * string, so they can be called in any order. Malformed input never stops a conversion but turns
 * into U+FFFD. An exception runs its message through the UTF-8 conversion once, when it is built.
 */
#include "SysUtils.h"

std::string Utf16ToUtf8(const UnicodeString &text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] <= 0xDFFF) {
            // Each half carries ten bits above the first 0x10000 code points: D83D DE00 gives
            // 0x10000 + 0xF400 + 0x200 = U+1F600. The low half is then skipped, or it would be
            // read again as unpaired.
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

UnicodeString Utf8ToUtf16(const std::string &text)
{
    UnicodeString out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        // Stays U+FFFD for a byte that cannot start a sequence: a stray continuation byte, or 0xF8
        // and above.
        char32_t c = 0xFFFD;
        std::size_t len = 1;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2;
            c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
            c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
            c = b & 0x07;
        }
        if (len > 1) {
            // A sequence cut off by the end of the text gives up only its first byte, so E2 82 at
            // the end becomes two U+FFFD.
            if (i + len > text.size()) {
                c = 0xFFFD;
                len = 1;
            } else {
                for (std::size_t k = 1; k < len; ++k) {
                    const unsigned char cb = static_cast<unsigned char>(text[i + k]);
                    if ((cb & 0xC0) != 0x80) {
                        c = 0xFFFD;
                        // Resumes at the byte that broke the sequence, so a good character there
                        // is kept: E2 82 41 gives one U+FFFD and then "A".
                        len = k;
                        break;
                    }
                    c = (c << 6) | (cb & 0x3F);
                }
            }
        }
        if (c >= 0x10000 && c <= 0x10FFFF) {
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            // A four-byte sequence can carry up to 0x1FFFFF, more than a surrogate pair can hold.
            out += (c > 0x10FFFF) ? u'\uFFFD' : char16_t(c);
        }
        i += len;
    }
    return out;
}

// FWhat is made from FMessage, since the parameter has been moved from by then; this relies on
// FMessage being declared first.
Exception::Exception(UnicodeString message)
    : FMessage(std::move(message))
    , FWhat(Utf16ToUtf8(FMessage))
{
}

namespace {

// Shown as symbols: what would end the line or the isolate around the text.
bool ShownAsSymbol(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029
           || (c >= 0x2066 && c <= 0x2069);
}

// Whether c (a code point) sets the direction of what follows it: a
// right-to-left letter (Hebrew, Arabic, Syriac, Thaana, NKo and the like,
// their presentation forms, and the right-to-left scripts beyond the basic
// plane) or a directional mark, embedding or override. The Arabic-Indic
// digits are numbers, which follow the text around them.
bool SetsDirection(char32_t c)
{
    const bool arabicDigit = (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9);
    return (c >= 0x0590 && c <= 0x08FF && !arabicDigit) || (c >= 0xFB1D && c <= 0xFDFF)
           || (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x10800 && c <= 0x10FFF)
           || (c >= 0x1E800 && c <= 0x1EFFF) || c == 0x061C || c == 0x200E || c == 0x200F
           || (c >= 0x202A && c <= 0x202E);
}

} // namespace

UnicodeString QuotedText(const UnicodeString &text)
{
    UnicodeString quoted;
    quoted.reserve(text.size());
    bool isolate = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // This test and the next must precede ShownAsSymbol, which accepts these characters too
        // and would give them the longer "<U+XXXX>" form.
        if (c < 0x20) {
            quoted += char16_t(0x2400 + c);
        } else if (c == 0x7F) {
            quoted += char16_t(0x2421);
        } else if (ShownAsSymbol(c)) {
            static constexpr char16_t hex[] = u"0123456789ABCDEF";
            quoted += u"<U+";
            for (int shift = 12; shift >= 0; shift -= 4)
                quoted += hex[(c >> shift) & 0xF];
            quoted += u'>';
        } else {
            char32_t point = c;
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
                && text[i + 1] <= 0xDFFF)
                point = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            // The pair is joined only for this test. Its halves are still copied one per turn, and
            // a low half alone is in none of the ranges.
            isolate = isolate || SetsDirection(point);
            quoted += c;
        }
    }
    return isolate ? u"\u2068" + quoted + u"\u2069" : quoted;
}

UnicodeString ErrorBoxText(const UnicodeString &message)
{
    UnicodeString text = message;
    // The empty test comes first because back() needs at least one character.
    if (!text.empty() && text.back() > u'.')
        text += u'.';
    return text;
}

UnicodeString TitleFromFileName(const UnicodeString &path)
{
    const auto slash = path.find_last_of(u"/\\");
    UnicodeString name = slash == UnicodeString::npos ? path : path.substr(slash + 1);
    // The search runs on the bare name, so a dot in a directory does not cut it. A name that
    // starts with a dot becomes empty.
    const auto dot = name.find(u'.');
    if (dot != UnicodeString::npos)
        name.resize(dot);
    // Only A to Z are lowered; other letters keep their case.
    for (std::size_t i = 1; i < name.size(); ++i) {
        if (name[i] >= u'A' && name[i] <= u'Z')
            name[i] = char16_t(name[i] + (u'a' - u'A'));
    }
    return name;
}
