#include "CreditMarkup.h"

#include "IntText.h"

TCreditLine ParseCreditLine(const UnicodeString &Line, TColor DefaultColor)
{
    TCreditLine result;
    result.ColorText = ColorToString(DefaultColor);

    const std::size_t n = Line.size();
    std::size_t p = 0;
    while (p < n) {
        const char16_t c = Line[p];
        if (c != u'&') {
            result.Text += c;
            ++p;
            continue;
        }
        ++p;
        // A trailing '&' has nothing after it; it is dropped like an unknown code.
        const char16_t code = p < n ? Line[p] : u'\0';
        switch (code) {
        case u'&':
            result.Text += u'&';
            break;
        case u'b':
        case u'B':
            result.Bold = true;
            break;
        case u'i':
        case u'I':
            result.Italic = true;
            break;
        case u'u':
        case u'U':
            result.Underline = true;
            break;
        case u'c':
        case u'C': {
            ++p;
            UnicodeString component[3];
            std::size_t k = 0;
            while (p < n && Line[p] != u';') {
                // Only three components exist: a comma after the second one
                // stays in the blue text, which the integer parse then refuses,
                // so a mistyped clause is reported instead of silently dropped.
                if (Line[p] == u',' && k < 2)
                    ++k;
                else
                    component[k] += Line[p];
                ++p;
            }
            // Blue first: the first refused component in this order is the one reported.
            const std::int32_t blue = StrToInt(component[2]);
            const std::int32_t green = StrToInt(component[1]);
            const std::int32_t red = StrToInt(component[0]);
            // Not clamped: a number beyond 255 widens its hex and shifts the
            // digits before it, and the result is read back as one number.
            result.ColorText = u"$00" + IntToHex(blue, 2) + IntToHex(green, 2) + IntToHex(red, 2);
            break;
        }
        default:
            break;
        }
        ++p;
    }

    // Only once, after the whole line: a first clause's text is never read back.
    result.Color = StringToColor(result.ColorText);
    return result;
}
