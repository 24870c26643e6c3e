#pragma once

#include "SysUtils.h"

// The user's number format, read from the locale at start and re-read when the
// system announces a change of regional settings. Only the decimal separator is
// used by the number forms; the thousands separator is read but never used.
struct TFormatSettings
{
    char16_t DecimalSeparator = u'.';
    char16_t ThousandSeparator = u',';
};

extern TFormatSettings FormatSettings;

// One locale setting as a separator: its only character, or `fallback` when the
// setting is missing (empty) or longer than one character.
char16_t SeparatorFromSetting(const UnicodeString &setting, char16_t fallback);
