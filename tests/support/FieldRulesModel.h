#pragma once

// The two converter fields as their rules promise to keep them, told from
// what a user sees: the texts of Celsius and Fahrenheit, what each rule
// writes where, and the errors shown. The tests that drive the rules (the
// window by keyboard and mouse, the soak run, the fuzzer on texts alone)
// tell it what the user did and compare what it says with what the program
// did. Qt-free, so that the fuzzer builds it as it builds the core.
//
// The promises:
// - The keystroke filter: digits, '-' and Backspace pass; ',' and '.' become
//   the decimal separator unless the field already holds one anywhere;
//   everything else is refused.
// - On a key release the minus rule runs, then the conversion into the
//   partner. The minus rule takes the first '-' after the first character
//   that the minus key typed, or that is no exponent's sign (right after an
//   E or e), out of the text, a lone "-" left becoming "0", and writes the
//   negated value, rounded to single: the first 8 characters of its long
//   form where that cuts only fraction digits, its short form where the cut
//   would lose an exponent or integer digits. One '-' per release. The
//   conversion reads the field (empty or "-" is 0), rounds to single,
//   converts and writes the short form into the partner.
// - Leaving a field writes the short form of its value, unrounded; "-", an
//   empty text and a lone separator are 0. The partner is left alone.
// - A failure (a text that cannot be read, a value beyond the single range)
//   shows one error and stops the rule where it stands: what it wrote stays.
// - A release that finds nothing new converts nothing: so that Tab, Shift
//   and the arrows never replace what the user typed with a rounded round
//   trip, and an error shows once rather than at every key. Nothing is new
//   while the field shows what the rules last left in it (or last read from
//   it) and either that text failed, or the partner shows, readable, what the
//   rules last left in the partner. A partner that the user changed since,
//   or whose own text failed, is converted into again (the repair of a
//   pasted abc).
//
// What the user typed is told to the model: which characters keys typed
// since the field last converted (a '-' among them is the minus key's) and
// which came otherwise (pasted, dropped, brought back by Undo).

#include "Conversions.h"
#include "FloatText.h"
#include "FormatSettings.h"
#include "SysUtils.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

class TFieldRulesModel
{
public:
    static constexpr int Celsius = 0;
    static constexpr int Fahrenheit = 1;

    // What a key release or the leaving of a field did.
    struct TOutcome
    {
        // False where the release found nothing new.
        bool Ran = false;
        // The message of the error it showed.
        std::optional<UnicodeString> Error;
        // The value that the release converted for the partner, also one
        // whose conversion overflowed.
        std::optional<float> Converted;
    };

    explicit TFieldRulesModel(const TFormatSettings &Settings) : FSettings(Settings)
    {
        FFields[Celsius].Text = u"0";
        FFields[Fahrenheit].Text = u"32";
        for (TField &field : FFields)
            field.Left = field.Text;
    }

    const UnicodeString &Text(int Field) const { return FFields[Field].Text; }
    char16_t DecimalSeparator() const { return FSettings.DecimalSeparator; }
    // Every error shown so far, in order.
    const std::vector<UnicodeString> &Errors() const { return FErrors; }
    // Where keys typed into the field since it last converted.
    const std::vector<std::size_t> &TypedPositions(int Field) const { return FFields[Field].Typed; }

    // The character that Key typed into Field becomes, u'\0' for refused.
    char16_t Filter(int Field, char16_t Key) const
    {
        if ((Key >= u'0' && Key <= u'9') || Key == u'-' || Key == u'\b')
            return Key;
        if (Key == u',' || Key == u'.')
            return Holds(FFields[Field].Text, FSettings.DecimalSeparator) ? u'\0' : FSettings.DecimalSeparator;
        return u'\0';
    }

    // The user replaced Removed characters at At with Inserted; KeyTyped:
    // a key typed it (one character, through the filter).
    void Edit(int Field, std::size_t At, std::size_t Removed, const UnicodeString &Inserted, bool KeyTyped)
    {
        TField &field = FFields[Field];
        std::erase_if(field.Typed, [&](std::size_t i) { return i >= At && i < At + Removed; });
        for (std::size_t &i : field.Typed)
            if (i >= At + Removed)
                i = i - Removed + Inserted.size();
        if (KeyTyped)
            field.Typed.push_back(At);
        field.Text.replace(At, Removed, Inserted);
    }
    // The user's change left Text in Field, at places not known (Undo, a
    // drop): nothing in it counts as typed.
    void EditWhole(int Field, const UnicodeString &Text)
    {
        FFields[Field].Text = Text;
        ForgetTyped(Field);
    }
    // What keys typed into Field no longer counts as typed (the focus went
    // to a popup menu, or the keys' place is lost).
    void ForgetTyped(int Field) { FFields[Field].Typed.clear(); }

    // A key released in Field, or a change announced there without a key.
    TOutcome KeyUp(int Field)
    {
        TField &own = FFields[Field];
        TField &partner = FFields[1 - Field];
        TOutcome outcome;
        const bool nothingNew = own.Text == own.Left && (own.Failed || (partner.Text == partner.Left && !partner.Failed));
        if (!nothingNew) {
            outcome.Ran = true;
            outcome.Error = Failure([&] { Convert(Field, outcome); });
            own.Left = own.Text;
            own.Failed = outcome.Error.has_value();
        }
        own.Typed.clear();
        return outcome;
    }

    // The focus leaves Field.
    TOutcome Exit(int Field)
    {
        TField &own = FFields[Field];
        TOutcome outcome;
        outcome.Ran = true;
        own.Typed.clear();
        const UnicodeString &text = own.Text;
        const bool zero = text.empty() || text == u"-" || (text.size() == 1 && text[0] == FSettings.DecimalSeparator);
        outcome.Error = Failure([&] {
            // Read before anything is written: an unreadable text stays.
            const TExtended value = StrToFloat(zero ? UnicodeString(u"0") : text, FSettings);
            Write(Field, ShortForm(value));
        });
        if (!outcome.Error)
            own.Failed = false;
        return outcome;
    }

private:
    struct TField
    {
        UnicodeString Text;
        // What the rules last left in the field, or last read from it.
        UnicodeString Left;
        // Whether that text failed when the field last converted.
        bool Failed = false;
        std::vector<std::size_t> Typed;
    };

    static bool Holds(const UnicodeString &Text, char16_t C) { return Text.find(C) != UnicodeString::npos; }
    static bool IsExponentMark(char16_t C) { return C == u'E' || C == u'e'; }

    UnicodeString ShortForm(TExtended Value) const { return FloatToStrF(Value, ffGeneral, 5, 2, FSettings); }

    void Write(int Field, const UnicodeString &Text)
    {
        FFields[Field].Text = Text;
        FFields[Field].Left = Text;
    }

    template<class F>
    std::optional<UnicodeString> Failure(F &&Rule)
    {
        try {
            Rule();
            return std::nullopt;
        } catch (const Exception &e) {
            FErrors.push_back(e.Message());
            return e.Message();
        }
    }

    // The minus key's text for the negated value.
    UnicodeString NegatedText(float Value) const
    {
        const UnicodeString longForm = FloatToStr(ExtendedFromSingle(Value), FSettings);
        if (longForm.size() <= 8)
            return longForm;
        const std::size_t separator = longForm.find(FSettings.DecimalSeparator);
        if (!Holds(longForm, u'E') && separator != UnicodeString::npos && separator <= 8)
            return longForm.substr(0, 8);
        return ShortForm(ExtendedFromSingle(Value));
    }

    void Convert(int Field, TOutcome &Outcome)
    {
        TField &own = FFields[Field];
        // The minus rule.
        for (std::size_t i = 1; i < own.Text.size(); ++i) {
            const bool typed = std::find(own.Typed.begin(), own.Typed.end(), i) != own.Typed.end();
            if (own.Text[i] != u'-' || (IsExponentMark(own.Text[i - 1]) && !typed))
                continue;
            Write(Field, UnicodeString(own.Text).erase(i, 1));
            if (own.Text == u"-")
                Write(Field, u"0");
            const float negated = RoundToSingle(Negate(StrToFloat(own.Text, FSettings)));
            Write(Field, NegatedText(negated));
            break;
        }
        // The conversion into the partner.
        const UnicodeString &text = own.Text;
        const float value = text.empty() || text == u"-" ? 0.0f : RoundToSingle(StrToFloat(text, FSettings));
        Outcome.Converted = value;
        const float converted = Field == Celsius ? CelsiusToFahrenheit(value) : FahrenheitToCelsius(value);
        Write(1 - Field, ShortForm(ExtendedFromSingle(converted)));
        FFields[1 - Field].Failed = false;
    }

    TFormatSettings FSettings;
    std::array<TField, 2> FFields;
    std::vector<UnicodeString> FErrors;
};
