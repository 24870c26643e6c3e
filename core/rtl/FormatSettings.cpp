/*
 * Judges the setting by length alone, so any single UTF-16 unit passes.
 */
#include "FormatSettings.h"

char16_t SeparatorFromSetting(const UnicodeString &setting, char16_t fallback)
{
    return setting.size() == 1 ? setting.front() : fallback;
}
