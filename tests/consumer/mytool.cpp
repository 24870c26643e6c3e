// Reads a number text with a decimal comma and writes it back in the long
// form with a point, through nothing but the library's public header; ends
// with status 1 if the text that comes back is not the expected one.

#include "FloatText.h"

#include <cstdio>
#include <string>

int main()
{
    TFormatSettings comma;
    comma.DecimalSeparator = u',';
    const TFormatSettings point;
    const UnicodeString text = FloatToStr(StrToFloat(u" -37,5E-1 ", comma), point);
    const std::string shown(text.begin(), text.end());
    std::printf("mytool: \"-37,5E-1\" reads as %s\n", shown.c_str());
    return text == u"-3.75" ? 0 : 1;
}
