#pragma once

// Event types of the widgets: each an optional callback bound to an object.
// Handlers take the sender first; the program's own handlers ignore it.

#include "SysUtils.h"

#include <QString>
#include <Qt>

#include <functional>

class QObject;

using TNotifyEvent = std::function<void(QObject *Sender)>;
// Key is the character about to be inserted; set it to another character to
// insert that one instead, or to u'\0' to insert nothing.
using TKeyPressEvent = std::function<void(QObject *Sender, char16_t &Key)>;
using TShiftState = Qt::KeyboardModifiers;
// Key is the released key's code (a Qt::Key value).
using TKeyEvent = std::function<void(QObject *Sender, int &Key, TShiftState Shift)>;
using TCreditEvent = std::function<void(QObject *Sender, const QString &CreditText)>;

inline QString ToQString(const UnicodeString &text)
{
    return QString::fromStdU16String(text);
}

inline UnicodeString ToUnicodeString(const QString &text)
{
    return text.toStdU16String();
}
