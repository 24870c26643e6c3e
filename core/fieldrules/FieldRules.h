#pragma once

// The rules of the two converter fields, on texts alone: the keystroke filter,
// the live conversion (minus key, then conversion into the partner) and the
// exit normalisation, with the two conversion functions they use.

#include "Conversions.h"
#include "FormatSettings.h"
#include "SysUtils.h"

#include <optional>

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
    // Live conversion on a key release in Field. Before is the field's text
    // before the keys being released changed it: a '-' that is not in it is
    // one the minus key typed, and flips the sign even right after an E.
    void KeyUp(TScale Field, const UnicodeString &Before);
    // Live conversion of a text that the user changed without a key (a
    // paste, a drop, the menu's Undo): every '-' in it is taken as written,
    // so an exponent's sign stays one.
    void Edited(TScale Field);
    // Exit normalisation when Field loses the focus.
    void Exit(TScale Field);

private:
    TFieldText &FieldOf(TScale Field) const;
    // The minus rule and the conversion into the partner, for the text read.
    void Convert(TScale Field, UnicodeString Text, const UnicodeString &Before);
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
