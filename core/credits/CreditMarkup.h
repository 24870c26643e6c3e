#pragma once

// The markup of one credit line: "&b", "&i", "&u" switch the whole line to bold,
// italic or underlined, "&cR,G,B;" gives it a colour, "&&" is one '&'.

#include "Colors.h"
#include "SysUtils.h"

struct TCreditLine
{
    UnicodeString Text;      // the line without its markup: drawn and reported
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    UnicodeString ColorText; // the colour's text: DefaultColor's, or the last clause's
    TColor Color = clBlack;  // ColorText read back
};

// Reads Line; DefaultColor is the colour of a line without a colour clause.
// Raises EConvertError "''X'' is not a valid integer value" when a clause's
// component (third, then second, then first) or the built colour text is
// refused by the integer parse. Keeps no state.
TCreditLine ParseCreditLine(const UnicodeString &Line, TColor DefaultColor);
