#pragma once

// What every fuzz target shares: how the fuzz bytes become UTF-16 text, and
// how a broken property is reported so that libFuzzer keeps the input.
//
// Input layout: the bytes are read as UTF-16LE code units. When their count is
// odd, the last byte is not text but a control byte that each target uses for
// its settings (decimal separator, rounding mode, default colour...). A seed
// that is plain UTF-16LE text therefore runs with every setting at its default.

#include "SysUtils.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

struct Input
{
    UnicodeString Text;
    unsigned Control = 0; // 0 when the input has no control byte
};

inline Input Decode(const std::uint8_t *data, std::size_t size)
{
    Input in;
    if (size % 2 == 1) {
        in.Control = data[size - 1];
        --size;
    }
    in.Text.reserve(size / 2);
    for (std::size_t i = 0; i + 1 < size; i += 2)
        in.Text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    return in;
}

// A text in double quotes with every unit outside printable ASCII written as
// \uXXXX, so that blanks, tabs and stray surrogates can be read in a report.
inline std::string Show(const UnicodeString &text)
{
    std::string out = "\"";
    for (char16_t c : text) {
        if (c >= 0x20 && c < 0x7F && c != u'"' && c != u'\\') {
            out += static_cast<char>(c);
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(c));
            out += buffer;
        }
    }
    return out + "\"";
}

inline std::string Show(long double value)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%La (%.21Lg)", value, value);
    return buffer;
}

// Reports a broken property and aborts, which libFuzzer records as a crash
// with the input that caused it.
[[noreturn]] inline void Fail(const std::string &what)
{
    std::fprintf(stderr, "\n*** property broken: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

inline void Check(bool ok, const std::string &what)
{
    if (!ok)
        Fail(what);
}

inline UnicodeString Ascii(const std::string &text)
{
    return UnicodeString(text.begin(), text.end());
}

} // namespace fuzz
