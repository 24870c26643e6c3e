/*
 * Converts colour values to text and back through one constant table of names. Writing looks a
 * value up by exact equality and falls back to a hexadecimal number; reading looks a name up
 * without regard to ASCII case and falls back to parsing an integer. Nothing is changed at run
 * time, so calls need no order or set-up.
 */
#include "Colors.h"

#include "IntText.h"

#include <string_view>

namespace {

struct ColorName
{
    TColor Value;
    // Views a string literal, which lives as long as the program, so the table owns no memory.
    std::u16string_view Name;
};

// One table for both directions, so every name reads back as the value it is
// written for. Values are unique: a value with two names would not round-trip.
constexpr ColorName colorNames[] = {
    {clBlack, u"clBlack"},
    {clMaroon, u"clMaroon"},
    {clGreen, u"clGreen"},
    {clOlive, u"clOlive"},
    {clNavy, u"clNavy"},
    {clPurple, u"clPurple"},
    {clTeal, u"clTeal"},
    {clGray, u"clGray"},
    {clSilver, u"clSilver"},
    {clRed, u"clRed"},
    {clLime, u"clLime"},
    {clYellow, u"clYellow"},
    {clBlue, u"clBlue"},
    {clFuchsia, u"clFuchsia"},
    {clAqua, u"clAqua"},
    {clWhite, u"clWhite"},
    {clMoneyGreen, u"clMoneyGreen"},
    {clSkyBlue, u"clSkyBlue"},
    {clCream, u"clCream"},
    {clMedGray, u"clMedGray"},
    {clScrollBar, u"clScrollBar"},
    {clBackground, u"clBackground"},
    {clActiveCaption, u"clActiveCaption"},
    {clInactiveCaption, u"clInactiveCaption"},
    {clMenu, u"clMenu"},
    {clWindow, u"clWindow"},
    {clWindowFrame, u"clWindowFrame"},
    {clMenuText, u"clMenuText"},
    {clWindowText, u"clWindowText"},
    {clCaptionText, u"clCaptionText"},
    {clActiveBorder, u"clActiveBorder"},
    {clInactiveBorder, u"clInactiveBorder"},
    {clAppWorkSpace, u"clAppWorkSpace"},
    {clHighlight, u"clHighlight"},
    {clHighlightText, u"clHighlightText"},
    {clBtnFace, u"clBtnFace"},
    {clBtnShadow, u"clBtnShadow"},
    {clGrayText, u"clGrayText"},
    {clBtnText, u"clBtnText"},
    {clInactiveCaptionText, u"clInactiveCaptionText"},
    {clBtnHighlight, u"clBtnHighlight"},
    {cl3DDkShadow, u"cl3DDkShadow"},
    {cl3DLight, u"cl3DLight"},
    {clInfoText, u"clInfoText"},
    {clInfoBk, u"clInfoBk"},
    {clNone, u"clNone"},
    {clDefault, u"clDefault"},
};

// Names are ASCII, so folding ASCII letters is enough; anything else must match
// exactly, which no name then does.
bool SameNameIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    // Must come first: the loop indexes b by the length of a, and clMenu would otherwise match the
    // start of clMenuText.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i];
        char16_t y = b[i];
        // Both sides fold to upper case, so b (98) becomes B (66) and clblack finds clBlack.
        if (x >= u'a' && x <= u'z')
            x = char16_t(x - (u'a' - u'A'));
        if (y >= u'a' && y <= u'z')
            y = char16_t(y - (u'a' - u'A'));
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

UnicodeString ColorToString(TColor Color)
{
    for (const ColorName &entry : colorNames) {
        if (entry.Value == Color)
            return UnicodeString(entry.Name);
    }
    // Eight digits keep leading zeros: an unnamed 0x123456 is written as $00123456.
    return u"$" + IntToHex(Color, 8);
}

TColor StringToColor(const UnicodeString &S)
{
    for (const ColorName &entry : colorNames) {
        if (SameNameIgnoringCase(S, entry.Name))
            return entry.Value;
    }
    // Any text that is no name ends here, the empty one included, and an exception from the parse
    // reaches the caller.
    return StrToInt(S);
}
