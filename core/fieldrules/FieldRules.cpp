#include "FieldRules.h"

#include "FloatText.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>

inline namespace CALORIMO_EXTENDED_NAMESPACE {

namespace {

constexpr char16_t Backspace = u'\b';

// The minus key keeps this many characters of the long form of the negated
// value: the field shows as many digits as fit, truncated rather than rounded.
constexpr std::size_t NegatedLength = 8;

std::size_t IndexOf(TScale Field) { return static_cast<std::size_t>(Field); }

TScale PartnerOf(TScale Field)
{
    return Field == TScale::Celsius ? TScale::Fahrenheit : TScale::Celsius;
}

UnicodeString ShortForm(TExtended Value, const TFormatSettings &Settings)
{
    return FloatToStrF(Value, ffGeneral, 5, 2, Settings);
}

bool IsExponentMark(char16_t c) { return c == u'E' || c == u'e'; }

// The '-' that the minus rule removes: the first one after the leading sign
// that the minus key typed, or that is not an exponent's sign. A short form
// such as 5.5556E-06 carries its own '-'; taking that one would negate the
// value and scale it by 10^12 on a mere arrow key, and a pasted 1E-5, or an
// Undo back to -3.9291E-05, would become -100000 or 392910. A '-' typed
// right after an E is a typed minus all the same (1.2346E05 and a minus
// before the 05 is -1.2346E05, not a value ten billion times smaller): only
// the field knows which characters its keys typed, so it says where they
// stand, and a text that merely holds a '-' there is never enough.
std::size_t MinusToFlip(const UnicodeString &Text, std::span<const std::size_t> Typed)
{
    const auto WasTyped = [Typed](std::size_t i) {
        return std::find(Typed.begin(), Typed.end(), i) != Typed.end();
    };
    for (std::size_t i = 1; i < Text.size(); ++i) {
        if (Text[i] == u'-' && (!IsExponentMark(Text[i - 1]) || WasTyped(i)))
            return i;
    }
    return UnicodeString::npos;
}

// What the minus key writes for the negated value. The cut of the long form
// only ever truncates fraction digits (and perhaps the separator before
// them); where it would cut off an exponent (-9.99999 for -1E-05) or integer
// digits (-1234567 for -123456792) the value would change by orders of
// magnitude, so the short form is written instead.
UnicodeString NegatedText(float Negated, const TFormatSettings &Settings)
{
    const UnicodeString Long = FloatToStr(ExtendedFromSingle(Negated), Settings);
    if (Long.size() <= NegatedLength)
        return Long;
    const std::size_t Separator = Long.find(Settings.DecimalSeparator);
    const bool CutsFractionOnly = Long.find(u'E') == UnicodeString::npos
                                  && Separator != UnicodeString::npos
                                  && Separator <= NegatedLength;
    return CutsFractionOnly ? Long.substr(0, NegatedLength) : ShortForm(ExtendedFromSingle(Negated), Settings);
}

} // namespace

char16_t FilterKeystroke(const UnicodeString &Text, char16_t Key, char16_t DecimalSeparator)
{
    if ((Key >= u'0' && Key <= u'9') || Key == u'-' || Key == Backspace)
        return Key;
    // Both marks give the locale's separator, so either key works whatever the
    // locale; the whole text is checked, selection or not, so a second one can
    // never get in.
    if (Key == u',' || Key == u'.')
        return Text.find(DecimalSeparator) == UnicodeString::npos ? DecimalSeparator : u'\0';
    return u'\0';
}

TConverterRules::TConverterRules(TFieldText &Celsius, TFieldText &Fahrenheit,
                                 const TFormatSettings &Settings)
    : FFields{&Celsius, &Fahrenheit}
    , FSettings(Settings)
{
}

void TConverterRules::Settle()
{
    for (const TScale Field : {TScale::Celsius, TScale::Fahrenheit}) {
        Settle(Field);
        FAgreed[IndexOf(Field)] = FSettled[IndexOf(Field)];
    }
}

void TConverterRules::Settle(TScale Field)
{
    FSettled[IndexOf(Field)] = FieldOf(Field).GetText();
}

TFieldText &TConverterRules::FieldOf(TScale Field) const
{
    return *FFields[IndexOf(Field)];
}

// Every text a rule writes is settled as the field holds it afterwards, which
// may differ from what was written if the field shortens it; that text is
// what the rule goes on with.
UnicodeString TConverterRules::Write(TScale Field, const UnicodeString &Text)
{
    FieldOf(Field).SetText(Text);
    Settle(Field);
    return *FSettled[IndexOf(Field)];
}

void TConverterRules::KeyPress(TScale Field, char16_t &Key) const
{
    Key = FilterKeystroke(FieldOf(Field).GetText(), Key, FSettings.DecimalSeparator);
}

// A text that nobody has converted or written yet converts. A text that
// fails to read (pasted abc, 1E39, or the 5- that the minus key leaves of
// 5--) is settled as the failing rule left it: the error has been shown
// once, and the release of the Enter or Escape that closed the error box,
// Shift or an arrow key does not show it again; the next edit, or leaving
// the field, reads it anew. A text the partner agreed with converts again
// only while the partner holds something else (a pasted text, one whose
// reading failed), which the conversion repairs.
bool TConverterRules::InStep(TScale Field, const UnicodeString &Text) const
{
    const auto &Settled = FSettled[IndexOf(Field)];
    if (!Settled || Text != *Settled)
        return false;
    const auto &Agreed = FAgreed[IndexOf(Field)];
    if (!Agreed || Text != *Agreed)
        return true;
    const auto &PartnerAgreed = FAgreed[IndexOf(PartnerOf(Field))];
    return PartnerAgreed && FieldOf(PartnerOf(Field)).GetText() == *PartnerAgreed;
}

void TConverterRules::KeyUp(TScale Field, std::span<const std::size_t> Typed)
{
    // Read once: nothing but a rule's own writes changes the field while the
    // rule runs, and each write hands back what the field then holds.
    const UnicodeString Text = FieldOf(Field).GetText();
    if (InStep(Field, Text))
        return;
    // Settled before converting, so that a failure leaves the text settled
    // as far as the rule got (each write settles what it wrote), and agreed
    // only once the conversion has gone through.
    FSettled[IndexOf(Field)] = Text;
    FAgreed[IndexOf(Field)].reset();
    Convert(Field, Text, Typed);
}

void TConverterRules::Convert(TScale Field, UnicodeString Text, std::span<const std::size_t> Typed)
{
    // The minus key flips the sign of the whole value, wherever it was typed
    // after the first character; a '-' in front is the value's own sign.
    const std::size_t Minus = MinusToFlip(Text, Typed);
    if (Minus != UnicodeString::npos) {
        Text.erase(Minus, 1);
        Text = Write(Field, Text);
        if (Text == u"-")
            Text = Write(Field, u"0");
        const float Negated = RoundToSingle(Negate(StrToFloat(Text, FSettings)));
        Text = Write(Field, NegatedText(Negated, FSettings));
    }

    // A field being cleared, or just given its sign, reads as zero so that the
    // partner follows while the user is still typing.
    const float Value = Text.empty() || Text == u"-" ? 0.0f : RoundToSingle(StrToFloat(Text, FSettings));
    const float Converted =
        Field == TScale::Celsius ? CelsiusToFahrenheit(Value) : FahrenheitToCelsius(Value);
    FAgreed[IndexOf(PartnerOf(Field))] =
        Write(PartnerOf(Field), ShortForm(ExtendedFromSingle(Converted), FSettings));
    FSettled[IndexOf(Field)] = Text;
    FAgreed[IndexOf(Field)] = Text;
}

// Leaving a field tidies it in the short form from the value as read, never
// rounded to single, so even a value beyond the single range is written.
void TConverterRules::Exit(TScale Field)
{
    const UnicodeString Text = FieldOf(Field).GetText();
    if (Text == u"-" || Text.empty()
        || (Text.size() == 1 && Text.front() == FSettings.DecimalSeparator))
        Write(Field, u"0");
    FAgreed[IndexOf(Field)] =
        Write(Field, ShortForm(StrToFloat(FieldOf(Field).GetText(), FSettings), FSettings));
}

} // inline namespace CALORIMO_EXTENDED_NAMESPACE
