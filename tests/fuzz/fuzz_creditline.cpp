// The credit line markup on arbitrary lines, against a plain model of it.
//
// The text is the line; the control byte picks the default colour.

#include "Colors.h"
#include "CreditMarkup.h"
#include "FuzzSupport.h"
#include "IntText.h"

#include <optional>
#include <string>

using fuzz::Check;
using fuzz::Fail;
using fuzz::Show;

namespace {

// The control byte indexes this list modulo 8, so its length and the modulus in
// LLVMFuzzerTestOneInput must change together. A line without a control byte has control 0 and
// gets clBlack.
const TColor defaultColors[] = {clBlack, clWhite, clSkyBlue, clWindowText,
                                clBtnFace, 0x00123456, clNone, TColor(-1)};

// The refused text stands between doubled single quotes, so x gives ''x'' is not a valid integer
// value.
UnicodeString IntegerMessage(const UnicodeString &s)
{
    return u"''" + s + u"'' is not a valid integer value";
}

// Checks only the shape of the message, which is all that can be asked when the model leaves the
// refused text open.
bool IsIntegerMessage(const UnicodeString &m)
{
    const UnicodeString tail = u"'' is not a valid integer value";
    // The size test keeps the opening quotes and the tail from sharing units: the tail alone both
    // starts with two quotes and ends with itself, and would pass without it.
    return m.starts_with(u"''") && m.size() >= 2 + tail.size() && m.ends_with(tail);
}

// What Reference expects of one line. When Refused is set, an error is expected and Line is only
// as far as the reading got.
struct Model
{
    TCreditLine Line;
    std::optional<UnicodeString> Refused; // the text the integer parse refuses
    bool Open = false; // a clause had a third comma: its fate is the implementation's
};

// The markup read one code unit at a time. The integer parse and the hex
// digits are the library's (fuzz_inttext holds them to their own model); the
// markup around them is written out here.
Model Reference(const UnicodeString &s, TColor defaultColor)
{
    Model m;
    m.Line.ColorText = ColorToString(defaultColor);
    const std::size_t n = s.size();
    // Keeps only the first refused text, since a parser that throws reports just one.
    auto read = [&m](const UnicodeString &text) -> std::optional<std::int32_t> {
        try {
            return StrToInt(text);
        } catch (const EConvertError &) {
            if (!m.Refused)
                m.Refused = text;
            return std::nullopt;
        }
    };
    for (std::size_t p = 0; p < n; ++p) {
        if (s[p] != u'&') {
            m.Line.Text += s[p];
            continue;
        }
        // A lone '&' at the end of the line adds nothing to the text.
        if (++p == n)
            break;
        switch (s[p]) {
        case u'&': m.Line.Text += u'&'; break;
        case u'b': case u'B': m.Line.Bold = true; break;
        case u'i': case u'I': m.Line.Italic = true; break;
        case u'u': case u'U': m.Line.Underline = true; break;
        case u'c': case u'C': {
            UnicodeString component[3];
            int k = 0;
            // The clause runs to ';' or, without one, to the end of the line, and an '&' inside it
            // is an ordinary unit of a component. Stopping on the ';' lets the outer loop step
            // past it.
            for (++p; p < n && s[p] != u';'; ++p) {
                if (s[p] == u',') {
                    // Units after a third comma belong to no component and are dropped, as k is
                    // then 3 or more.
                    if (++k > 2)
                        m.Open = true;
                } else if (k < 3) {
                    component[k] += s[p];
                }
            }
            if (m.Refused)
                break;
            // Blue is read first, then green, then red, and a refusal stops the rest. The order
            // decides which text the error names: in &cx,y,5; the 5 is read, y is refused and x is
            // never tried. A missing component is read as an empty text.
            const auto b = read(component[2]);
            const auto g = b ? read(component[1]) : std::nullopt;
            const auto r = g ? read(component[0]) : std::nullopt;
            // Red comes first in the markup but last in the hex digits: &c255,128,0; gives
            // $000080FF.
            if (r)
                m.Line.ColorText = u"$00" + IntToHex(*b, 2) + IntToHex(*g, 2) + IntToHex(*r, 2);
            break;
        }
        default: break;
        }
    }
    // The colour text is itself read as an integer at the end. A refusal here is forgiven only if
    // the text is still the default colour's, and the reset is reached only when no component was
    // refused before.
    if (!m.Refused) {
        if (const auto c = read(m.Line.ColorText))
            m.Line.Color = *c;
        else if (m.Line.ColorText == ColorToString(defaultColor))
            m.Line.Color = defaultColor, m.Refused.reset(); // a colour name
    }
    return m;
}

std::string Describe(const TCreditLine &l)
{
    return "Text " + Show(l.Text) + (l.Bold ? " bold" : "") + (l.Italic ? " italic" : "")
        + (l.Underline ? " underline" : "") + " ColorText " + Show(l.ColorText) + " Color "
        + std::to_string(l.Color);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const fuzz::Input in = fuzz::Decode(data, size);
    const UnicodeString &line = in.Text;
    const TColor defaultColor = defaultColors[in.Control % 8];
    const std::string call =
        "ParseCreditLine(" + Show(line) + ", " + std::to_string(defaultColor) + ")";

    const Model model = Reference(line, defaultColor);
    TCreditLine got;
    std::optional<UnicodeString> message;
    try {
        got = ParseCreditLine(line, defaultColor);
    } catch (const EConvertError &e) {
        message = e.Message();
    } catch (...) {
        // Fail aborts, so the checks below run only after a result or an EConvertError.
        Fail(call + ": threw something other than EConvertError");
    }

    if (message) {
        Check(IsIntegerMessage(*message), call + ": message " + Show(*message));
        // A third comma excuses a refusal only; a line that is accepted is still held to the model
        // below.
        if (!model.Open) {
            // Has to come before the next check, which dereferences Refused.
            Check(model.Refused.has_value(), call + ": refused (" + Show(*message) + "), expected "
                                                 + Describe(model.Line));
            Check(*message == IntegerMessage(*model.Refused),
                  call + ": message " + Show(*message) + ", expected the one for " + Show(*model.Refused));
        }
        return 0;
    }

    // The report is built even when the check passes, hence value_or for the usual case of no
    // refused text.
    Check(!model.Refused, call + ": gave " + Describe(got) + ", expected the error for "
                              + Show(model.Refused.value_or(u"")));
    // Markup can only shorten a line: && is two units and leaves one.
    Check(got.Text.size() <= line.size(), call + ": Text longer than the line");
    Check(got.Text == model.Line.Text && got.Bold == model.Line.Bold && got.Italic == model.Line.Italic
              && got.Underline == model.Line.Underline && got.ColorText == model.Line.ColorText
              && got.Color == model.Line.Color,
          call + ": gave " + Describe(got) + ", expected " + Describe(model.Line));
    // Holds without the model, so a mistake shared by Reference and the parser would still show
    // here.
    if (line.find(u'&') == UnicodeString::npos)
        Check(got.Text == line && !got.Bold && !got.Italic && !got.Underline && got.Color == defaultColor,
              call + ": a line without markup changed");
    return 0;
}
