#pragma once

// Small helpers of the tests: UTF-16 <-> QString for table rows and
// comparisons, values printed as hexadecimal bits, and the integer parse's
// message.

#include "SysUtils.h"

#include <QString>

#include <cstdint>
#include <cstdio>

inline UnicodeString U(const QString &s)
{
    return s.toStdU16String();
}

inline QString Q(const UnicodeString &s)
{
    return QString::fromStdU16String(s);
}

inline QString Hex(std::int32_t v)
{
    return QStringLiteral("0x%1").arg(static_cast<std::uint32_t>(v), 8, 16, QLatin1Char('0'));
}

// A single in hexadecimal floating point, so that a failing comparison shows
// its bits.
inline QString Hex(float v)
{
    char text[48];
    std::snprintf(text, sizeof text, "%a", double(v));
    return QString::fromLatin1(text);
}

inline QString NotInteger(const QString &s)
{
    return QStringLiteral("''%1'' is not a valid integer value").arg(s);
}
