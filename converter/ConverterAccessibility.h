#pragma once

// What a screen reader learns of the converter window beyond the controls'
// own names: the window reads as a window with its title, each panel as a
// group named after its scale, each field tells the value its partner holds
// (its description), and what the field rules write is said as they write it.

#include "FieldRulesFwd.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QLineEdit;
class QWidget;
class QAccessibleInterface;

// Makes the converter window read as a window (not as a filler), its panels
// as groups (not as windows of their own) and its fields as line edits whose
// description is their partner's value and scale ("98.6 Fahrenheit"). Call
// before anything asks for the window's accessible interfaces; further calls
// do nothing.
void InstallConverterAccessibility();

// What the screen reader says while the user types, whichever way the text
// came (a key, a paste, Undo, a drop, an input method): at the end of each
// live conversion, the value the partner now holds with its scale
// ("98.6 Fahrenheit"), once; and before it, the text of the field typed in
// when a rule or the keystroke filter made it other than typed (-37 for 37
// and a minus; 12. for 12 and a comma). A key that changes nothing converts
// nothing and says nothing; leaving a field says nothing of its rewrite (the
// screen reader says the field the focus lands on).
//
// It is said as a notification shown on the accessibility bus, the one way
// Qt 6.4's AT-SPI bridge gives for a text to reach Orca 43 while the focus
// stays: a changed description or name reaches Orca as the changed object,
// not its text, and a rewrite of the field's text is left unsaid for lack of
// a key that typed it. The notification is no widget: nothing changes on the
// screen, and flat review does not find it.
class TConverterVoice
{
public:
    // Window is the converter's, the notification's parent. The rules write
    // the fields through Celsius() and Fahrenheit(), which pass every read
    // and write on to the inputs given.
    TConverterVoice(QWidget &Window, const QLineEdit &Celsius, TFieldText &CelsiusInput,
                    const QLineEdit &Fahrenheit, TFieldText &FahrenheitInput);
    ~TConverterVoice();
    TConverterVoice(const TConverterVoice &) = delete;
    TConverterVoice &operator=(const TConverterVoice &) = delete;

    TFieldText &Celsius();
    TFieldText &Fahrenheit();

    // After the keystroke filter: Key is what it made of Typed in Field.
    void Filtered(const QLineEdit &Field, char16_t Typed, char16_t Key);

    // The length of one live conversion in Field: what it wrote is said when
    // it ends, also when an error stopped it halfway (the minus rule may
    // already have rewritten the field).
    class TConversion
    {
    public:
        TConversion(TConverterVoice &Voice, const QLineEdit &Field);
        ~TConversion();
        TConversion(const TConversion &) = delete;
        TConversion &operator=(const TConversion &) = delete;

    private:
        TConverterVoice &FVoice;
        const QLineEdit &FField;
    };

private:
    class TVoicedText;
    void Written(const QLineEdit &Field);
    void Say(const QLineEdit &Field);

    QObject FNotice;
    QAccessibleInterface *FNoticeInterface = nullptr;
    const QLineEdit &FCelsiusField;
    const QLineEdit &FFahrenheitField;
    std::unique_ptr<TVoicedText> FCelsius;
    std::unique_ptr<TVoicedText> FFahrenheit;
    // Where the filter last typed another character than the key's.
    const QLineEdit *FReplacedIn = nullptr;
    // What the rules wrote since the conversion under way began.
    QList<const QLineEdit *> FWritten;
};

// A field's description: its partner's value and scale.
QString PartnerDescription(const QLineEdit &Partner);
