/*
 * Converts text between UTF-16 and UTF-8 and shapes strings for display. The converters put U+FFFD
 * in place of a lone surrogate or a broken sequence instead of reporting an error. An exception
 * runs its message through one of them at construction and so holds both encodings.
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
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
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
            if (i + len > text.size()) {
                c = 0xFFFD;
                // A sequence cut off by the end gives up only its lead byte; the bytes left are
                // then decoded by themselves.
                len = 1;
            } else {
                for (std::size_t k = 1; k < len; ++k) {
                    const unsigned char cb = static_cast<unsigned char>(text[i + k]);
                    if ((cb & 0xC0) != 0x80) {
                        c = 0xFFFD;
                        // Stops before the offending byte, which is read again as a lead: E2 41
                        // gives U+FFFD, then "A".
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
            out += (c > 0x10FFFF) ? u'\uFFFD' : char16_t(c);
        }
        i += len;
    }
    return out;
}

// FWhat converts FMessage because the parameter is already moved from; FMessage must therefore be
// declared before FWhat.
Exception::Exception(UnicodeString message)
    : FMessage(std::move(message))
    , FWhat(Utf16ToUtf8(FMessage))
{
}

UnicodeString ErrorBoxText(const UnicodeString &message)
{
    UnicodeString text = message;
    // Compares code units: letters and digits lie above the period and gain one, while "!" and ")"
    // lie below it and do not.
    if (!text.empty() && text.back() > u'.')
        text += u'.';
    return text;
}

UnicodeString TitleFromFileName(const UnicodeString &path)
{
    const auto slash = path.find_last_of(u"/\\");
    UnicodeString name = slash == UnicodeString::npos ? path : path.substr(slash + 1);
    // Cuts at the first dot, so "READ.ME.TXT" leaves "READ", and the loop from index 1 makes it
    // "Read". Only ASCII capitals are lowered.
    const auto dot = name.find(u'.');
    if (dot != UnicodeString::npos)
        name.resize(dot);
    for (std::size_t i = 1; i < name.size(); ++i) {
        if (name[i] >= u'A' && name[i] <= u'Z')
            name[i] = char16_t(name[i] + (u'a' - u'A'));
    }
    return name;
}
