#pragma once

#include "SysUtils.h"

// The user's number format. The application object holds the program's one
// record, reads it from the locale at start and again when the system
// announces a change of regional settings, and hands it to whoever needs it.
// Only the decimal separator is used by the number forms; the thousands
// separator is read but never used.
struct TFormatSettings
{
    char16_t DecimalSeparator = u'.';
    char16_t ThousandSeparator = u',';
};

// One locale setting as a separator: its only character, or `fallback` when the
// setting is missing (empty) or longer than one character.
char16_t SeparatorFromSetting(const UnicodeString &setting, char16_t fallback);
