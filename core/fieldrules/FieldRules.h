#pragma once

// The rules of the two converter fields, on texts alone: the keystroke filter,
// the live conversion (minus key, then conversion into the partner) and the
// exit normalisation, with the two conversion functions they use.

#include "Conversions.h"
#include "FormatSettings.h"
#include "SysUtils.h"

#include <cstddef>
#include <optional>
#include <span>

// A field as the rules see it: its current text, read and written whole.
// Writing must not run any rule.
class TFieldText
{
public:
    virtual ~TFieldText() = default;
    virtual UnicodeString GetText() const = 0;
    virtual void SetText(const UnicodeString &Text) = 0;
};

enum class TScale { Celsius, Fahrenheit };

// What follows is built once for each extended arithmetic, in its namespace,
// so that a program may link both builds (as the comparison fuzzer does).
inline namespace CALORIMO_EXTENDED_NAMESPACE {

// The keystroke filter for the character Key about to be typed into a field
// whose whole text is Text: digits, '-' and Backspace pass; ',' and '.' become
// the decimal separator unless Text holds it already; anything else gives
// u'\0' (refused).
char16_t FilterKeystroke(const UnicodeString &Text, char16_t Key, char16_t DecimalSeparator);

// The two fields and their rules. Each field remembers the text it was left
// with by the last rule that wrote or read it (or by the window's set-up),
// and the text it held when the two fields last agreed (a rule wrote it, or
// converted it into the partner). A key release that finds its field's text
// unchanged converts nothing, so Tab, Shift and arrows never overwrite what
// the user typed with a rounded round trip, as long as the partner still
// shows what it agreed with: a partner that holds something else (a pasted
// abc) is repaired by the next key.
// A text whose live conversion failed (pasted abc, or the 5- that the minus
// key leaves of 5--) is settled too: the error shows once, and again on the
// next edit or on leaving.
// Errors are raised as exceptions and leave whatever a rule already wrote.
// The rules read the decimal separator from Settings at every use, so a
// change of the record (a new regional setting) applies to the next key.
class TConverterRules
{
public:
    TConverterRules(TFieldText &Celsius, TFieldText &Fahrenheit, const TFormatSettings &Settings);

    // Takes both fields' present texts as settled and agreed (the window's
    // set-up).
    void Settle();

    // Keystroke filter (the field's text is only read).
    void KeyPress(TScale Field, char16_t &Key) const;
    // Live conversion on a key release in Field, or after an input method's
    // commit. Typed holds the positions (from 0, in any order) in the field's
    // present text of the characters that keys typed into it since the last
    // conversion: each passed the keystroke filter and was inserted there.
    // A '-' at one of them is one the minus key typed, and flips the sign
    // wherever it stands after the first character, even right after an E.
    // Every other '-' was written (pasted, dropped, brought back by Undo or
    // Redo, left by a rule): the first one after the first character flips
    // the sign unless it directly follows an E or e, an exponent's sign.
    // Positions that hold no '-', or lie beyond the text, are ignored.
    // A text that the user changed without typing (a paste, a drop, the
    // menu's Undo) converts with nothing typed: every '-' in it is written.
    void KeyUp(TScale Field, std::span<const std::size_t> Typed = {});
    // Exit normalisation when Field loses the focus.
    void Exit(TScale Field);

private:
    TFieldText &FieldOf(TScale Field) const;
    // The minus rule and the conversion into the partner, for the text read.
    void Convert(TScale Field, UnicodeString Text, std::span<const std::size_t> Typed);
    UnicodeString Write(TScale Field, const UnicodeString &Text);
    void Settle(TScale Field);
    // Whether a release in Field with Text has nothing to convert.
    bool InStep(TScale Field, const UnicodeString &Text) const;

    TFieldText *FFields[2];
    const TFormatSettings &FSettings;
    // Empty until the window's set-up or a rule first writes the field, so an
    // empty field is not taken as settled before anyone has looked at it.
    std::optional<UnicodeString> FSettled[2];
    std::optional<UnicodeString> FAgreed[2];
};

} // inline namespace CALORIMO_EXTENDED_NAMESPACE
