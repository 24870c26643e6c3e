// The converter's field rules driven by random editing sessions on two
// in-memory fields that behave like the window's (at most 10 characters typed
// or pasted, what does not fit refused whole, the caret at the end after a
// rule rewrites the text).
//
// The text is a script, one code unit per action:
//   U+0009 (Tab)      the focus moves to the other field (Exit of the one left)
//   U+E000 + n        the caret moves to n (mod length + 1)
//   U+E100 + n        the next n & 0xF units are pasted at the caret (no
//                     filter), and the field converts (Edited)
//   U+E200            a key is released without typing (Shift, an arrow)
//   U+E300            select all
//   U+E400            hold: typed keys repeat without being released, until
//                     the next U+E400 or Tab (keys still down when the focus
//                     leaves are released in the field before its Exit)
//   any other unit    typed into the focused field: KeyPress, inserted unless
//                     refused, then released (KeyUp)
// Control byte: bit 0 makes ',' the decimal separator; bit 1 starts in the
// Fahrenheit field.

#include "FloatText.h"
#include "FormatSettings.h"
#include "FieldRules.h"
#include "FieldRulesModel.h"
#include "FuzzSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using fuzz::Check;
using fuzz::Fail;
using fuzz::Show;

namespace {

constexpr std::size_t MaxLength = 10;

class TMemoryField : public TFieldText
{
public:
    UnicodeString Text;
    bool Written = false; // a rule wrote the text since the flag was cleared

    UnicodeString GetText() const override { return Text; }
    void SetText(const UnicodeString &text) override
    {
        Text = text;
        Written = true;
    }
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// What the keystroke filter may make of Key typed into Text: a digit, '-' and
// Backspace pass as they are; ',' and '.' become the separator while the text
// holds none; nothing else gets in, so typing alone never puts a second
// separator, a letter or a blank into a field.
std::string FilterFault(const UnicodeString &text, char16_t key, char16_t separator, char16_t result)
{
    const bool hasSeparator = text.find(separator) != UnicodeString::npos;
    if (IsDigit(key) || key == u'-' || key == u'\b')
        return result == key ? "" : "a digit, '-' or Backspace did not pass as it is";
    if (key == u',' || key == u'.') {
        if (hasSeparator)
            return result == u'\0' ? "" : "a second separator got in";
        return result == separator ? "" : "',' or '.' did not become the separator";
    }
    if (result == u'\0')
        return "";
    if (result != separator && result != key)
        return "the key became another character";
    if (result == separator)
        return "the separator came from another key than ',' or '.'";
    return "a character that is no digit, sign or separator got in";
}

// Rounds to single in the default environment; nullopt beyond the single range.
std::optional<float> ToSingle(long double x)
{
    const float f = static_cast<float>(x);
    if (std::isinf(f))
        return std::nullopt;
    return f;
}

// The conversion in extended precision, step by step, rounded once.
std::optional<float> ReferenceConvert(TScale field, float x)
{
    long double t = x;
    if (field == TScale::Celsius) {
        t = t * 9;
        t = t / 5;
        t = t + 32;
    } else {
        t = t - 32;
        t = t * 5;
        t = t / 9;
    }
    return ToSingle(t);
}

const char *Name(TScale f) { return f == TScale::Celsius ? "Celsius" : "Fahrenheit"; }
int IndexOf(TScale f) { return static_cast<int>(f); }

// The rules on two memory fields, beside the model of what they promise
// (FieldRulesModel.h): after every rule both fields and the error must be
// the model's.
struct Session
{
    explicit Session(char16_t separator)
        : Settings(WithSeparator(separator))
        , Model(Settings)
    {
        Fields[0].Text = u"0";
        Fields[1].Text = u"32";
        Rules.Settle();
    }

    TMemoryField Fields[2];
    TFormatSettings Settings;
    TConverterRules Rules{Fields[0], Fields[1], Settings};
    TFieldRulesModel Model;
    std::string Log; // the actions so far, for the report

    static TFormatSettings WithSeparator(char16_t separator)
    {
        TFormatSettings settings;
        settings.DecimalSeparator = separator;
        return settings;
    }

    TMemoryField &Of(TScale f) { return Fields[IndexOf(f)]; }

    std::string State()
    {
        return " [Celsius " + Show(Fields[0].Text) + ", Fahrenheit " + Show(Fields[1].Text) + "] after"
            + Log;
    }

    // Runs one rule; gives the message of the error it raised, if any, and
    // fails on any exception other than the two the rules may raise.
    template <typename F>
    std::optional<UnicodeString> Run(const std::string &what, F rule)
    {
        Fields[0].Written = Fields[1].Written = false;
        std::optional<UnicodeString> message;
        try {
            rule();
        } catch (const EConvertError &e) {
            message = e.Message();
        } catch (const EOverflow &e) {
            message = e.Message();
            Check(*message == u"Floating point overflow", what + ": overflow message " + Show(*message) + State());
        } catch (...) {
            Fail(what + ": threw something other than EConvertError or EOverflow" + State());
        }
        return message;
    }

    // The rule's message for the text it failed on, which it left in f.
    void CheckConvertError(const std::string &what, const UnicodeString &message, TScale f)
    {
        if (message == u"Floating point overflow")
            return;
        const UnicodeString expected = u"'" + QuotedText(Of(f).Text) + u"' is not a valid floating point value";
        Check(message == expected, what + ": message " + Show(message) + ", expected " + Show(expected) + State());
    }

    // The conversion functions against the arithmetic done here in long
    // double, overflow included.
    void CheckConversion(TScale f, float value)
    {
        const auto converted = ReferenceConvert(f, value);
        float library = 0;
        bool overflow = false;
        try {
            library = f == TScale::Celsius ? CelsiusToFahrenheit(value) : FahrenheitToCelsius(value);
        } catch (const EOverflow &) {
            overflow = true;
        }
        const std::string call = std::string(f == TScale::Celsius ? "CelsiusToFahrenheit(" : "FahrenheitToCelsius(")
            + Show(static_cast<long double>(value)) + ")";
        Check(overflow == !converted, call + (overflow ? " overflows" : " does not overflow"));
        if (converted)
            Check(std::memcmp(&library, &*converted, sizeof library) == 0,
                  call + " = " + Show(static_cast<long double>(library)) + ", expected "
                      + Show(static_cast<long double>(*converted)));
    }

    // What the rule did against what the model says it does.
    void Compare(const std::string &what, TScale f, const std::optional<UnicodeString> &message,
                 const TFieldRulesModel::TOutcome &expected)
    {
        if (message)
            CheckConvertError(what, *message, f);
        if (message != expected.Error)
            Fail(what + ": " + (message ? "raised " + Show(*message) : std::string("raised nothing")) + ", expected "
                 + (expected.Error ? Show(*expected.Error) : std::string("nothing")) + State());
        for (const TScale field : {TScale::Celsius, TScale::Fahrenheit})
            Check(Of(field).Text == Model.Text(IndexOf(field)),
                  what + ": " + Name(field) + " shows " + Show(Of(field).Text) + ", expected "
                      + Show(Model.Text(IndexOf(field))) + State());
        if (!expected.Ran)
            Check(!Fields[0].Written && !Fields[1].Written, what + ": wrote although nothing was new" + State());
        if (expected.Converted)
            CheckConversion(f, *expected.Converted);
    }

    // A key release in f, passing where keys typed since the last one; typed
    // false: a change announced without a key, in which nothing counts as
    // typed.
    void KeyUp(TScale f, bool typed)
    {
        const std::string what = std::string(typed ? "KeyUp(" : "Edited(") + Name(f) + ")";
        if (!typed)
            Model.ForgetTyped(IndexOf(f));
        const std::vector<std::size_t> positions = Model.TypedPositions(IndexOf(f));
        const auto message = Run(what, [&] { Rules.KeyUp(f, positions); });
        Log += typed ? " keyup" : " edited";
        Compare(what, f, message, Model.KeyUp(IndexOf(f)));
    }

    void Exit(TScale f)
    {
        const std::string what = std::string("Exit(") + Name(f) + ") of " + Show(Of(f).Text);
        const auto message = Run(what, [&] { Rules.Exit(f); });
        Log += " exit";
        Compare(what, f, message, Model.Exit(IndexOf(f)));
    }

    // The user's edit, told to the model as well.
    void Edit(TScale f, std::size_t at, std::size_t removed, const UnicodeString &inserted, bool keyTyped)
    {
        Of(f).Text.replace(at, removed, inserted);
        Model.Edit(IndexOf(f), at, removed, inserted, keyTyped);
    }
};

// The caret and selection of the focused field, as the edit control keeps them.
struct Caret
{
    std::size_t Position = 0;
    std::size_t Selected = 0; // characters selected from Position on

    void Clamp(const UnicodeString &text)
    {
        if (Position > text.size())
            Position = text.size();
        if (Position + Selected > text.size())
            Selected = text.size() - Position;
    }
    // What does not fit is refused whole, selection and all; an edit that
    // changes the text goes to the session.
    void Replace(Session &s, TScale f, const UnicodeString &with, bool keyTyped)
    {
        const UnicodeString &text = s.Of(f).Text;
        if (!with.empty() && text.size() - Selected + with.size() > MaxLength)
            return;
        if (UnicodeString(text).replace(Position, Selected, with) != text)
            s.Edit(f, Position, Selected, with, keyTyped);
        Position += with.size();
        Selected = 0;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const fuzz::Input in = fuzz::Decode(data, size);
    const UnicodeString &script = in.Text;
    const char16_t separator = (in.Control & 1) ? u',' : u'.';

    Session s(separator);
    s.Log = std::string(" separator '") + static_cast<char>(separator) + "';";

    TScale focus = (in.Control & 2) ? TScale::Fahrenheit : TScale::Celsius;
    Caret caret{s.Of(focus).Text.size(), 0};
    bool hold = false;
    // The text the keys down started from (a release passes where they typed
    // since the last release to the rules, and the keys still down start
    // again from what the release left).
    std::optional<UnicodeString> keysStart;
    const auto release = [&] {
        s.KeyUp(focus, true);
        keysStart.reset();
        if (hold)
            keysStart = s.Of(focus).Text;
    };

    for (std::size_t k = 0; k < script.size(); ++k) {
        const char16_t u = script[k];
        const UnicodeString before = s.Of(focus).Text;
        if (u == u'\t') {
            s.Log += std::string(" tab from ") + Name(focus) + ":";
            if (hold) {
                hold = false;
                if (keysStart)
                    release();
            }
            keysStart.reset();
            s.Exit(focus);
            focus = focus == TScale::Celsius ? TScale::Fahrenheit : TScale::Celsius;
            caret = Caret{s.Of(focus).Text.size(), 0};
            continue;
        }
        if (u >= 0xE000 && u < 0xE100) {
            caret = Caret{(u & 0xFFu) % (before.size() + 1), 0};
            s.Log += " caret " + std::to_string(caret.Position);
            continue;
        }
        if (u >= 0xE100 && u < 0xE200) {
            const std::size_t n = std::min<std::size_t>(u & 0xFu, script.size() - k - 1);
            const UnicodeString pasted = script.substr(k + 1, n);
            k += n;
            caret.Replace(s, focus, pasted, false);
            s.Log += " paste " + Show(pasted);
            // No key release follows a paste from the menu: the field
            // converts right after it, which may rewrite the text, and the
            // keys still down start again from there.
            s.KeyUp(focus, false);
            if (keysStart)
                keysStart = s.Of(focus).Text;
            if (s.Of(focus).Written)
                caret = Caret{s.Of(focus).Text.size(), 0};
            caret.Clamp(s.Of(focus).Text);
            continue;
        }
        if (u == 0xE200) {
            if (!keysStart)
                keysStart = before;
            release();
        } else if (u == 0xE300) {
            caret = Caret{0, before.size()};
            s.Log += " select-all";
            continue;
        } else if (u == 0xE400) {
            hold = !hold;
            s.Log += hold ? " hold" : " release:";
            if (!hold && keysStart)
                release();
        } else {
            if (!keysStart)
                keysStart = before;
            char16_t key = u;
            s.Log += " type " + Show(UnicodeString(1, u));
            const auto message = s.Run("KeyPress", [&] { s.Rules.KeyPress(focus, key); });
            Check(!message, "KeyPress raised " + Show(message.value_or(u"")) + s.State());
            Check(s.Of(focus).Text == before && !s.Fields[0].Written && !s.Fields[1].Written,
                  "KeyPress changed a field" + s.State());
            const std::string fault = FilterFault(before, u, separator, key);
            Check(fault.empty(), "KeyPress of U+" + std::to_string(u) + " gave U+" + std::to_string(key)
                                     + ": " + fault + s.State());
            Check(FilterKeystroke(before, u, separator) == key, "FilterKeystroke disagrees with KeyPress" + s.State());
            Check(s.Model.Filter(IndexOf(focus), u) == key,
                  "KeyPress of U+" + std::to_string(u) + " gave U+" + std::to_string(key) + ", the model U+"
                      + std::to_string(s.Model.Filter(IndexOf(focus), u)) + s.State());
            if (key == u'\b') {
                if (caret.Selected > 0) {
                    s.Edit(focus, caret.Position, caret.Selected, {}, false);
                    caret.Selected = 0;
                } else if (caret.Position > 0) {
                    s.Edit(focus, --caret.Position, 1, {}, false);
                }
            } else if (key != u'\0') {
                caret.Replace(s, focus, UnicodeString(1, key), true);
            }
            // Typing keeps a field readable: at most one separator, and no
            // character that a number cannot hold.
            const UnicodeString &after = s.Of(focus).Text;
            const auto separators = std::count(after.begin(), after.end(), separator);
            Check(separators <= std::max<std::ptrdiff_t>(1, std::count(before.begin(), before.end(), separator)),
                  "typing brought a second separator" + s.State());
            if (!hold)
                release();
        }
        // A rule that rewrites the text leaves the caret at its end.
        if (s.Of(focus).Written)
            caret = Caret{s.Of(focus).Text.size(), 0};
        caret.Clamp(s.Of(focus).Text);
    }
    return 0;
}
