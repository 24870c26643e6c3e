#pragma once

// The program's strings (UTF-16, as the core keeps them) and Qt's, one into
// the other without loss: both are sequences of UTF-16 code units.

#include "SysUtils.h"

#include <QString>

inline QString ToQString(const UnicodeString &Text)
{
    return QString::fromStdU16String(Text);
}

inline UnicodeString ToUnicodeString(const QString &Text)
{
    return Text.toStdU16String();
}
