#pragma once

// One number field as the field rules see it (TFieldText), and what the user
// has done to it since the rules last converted it: which characters keys
// typed and where they stand now, and the text that the keys still down
// started from. It says when the field's text is due for the live conversion
// and hands it over by one route, OnConvert: at the release of a key that
// went down in the field, right after an edit that no key release follows (a
// paste, drop, Undo or Delete by mouse or menu, a middle click, an input
// method's commit, an assistive technology's edit), and when the focus
// leaves the field while keys that changed its text are still down.

#include "FieldRules.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

class TKeyboard;
class TzelEdit;

class TFieldInput final : public QObject, public TFieldText
{
public:
    // Watches Field's edits from now on; Keyboard tells where each key went
    // down. Both outlive it.
    TFieldInput(TzelEdit &Field, TKeyboard &Keyboard);

    UnicodeString GetText() const override;
    // Every text a rule writes reaches the field here, written whole: never
    // cut, never announced, nothing in it typed.
    void SetText(const UnicodeString &Text) override;

    // The live conversion of the field's text. Typed holds the positions
    // (from 0, in the present text) of the characters that keys typed since
    // the last conversion: each passed the keystroke filter, unchanged or as
    // the character it made of it, and was inserted there. Characters that
    // came by a paste, a drop, Undo or Redo, or a rule's write are not typed;
    // a later edit that deletes or replaces a typed character takes it out,
    // one before it moves it along. What it raises goes to the caller: the
    // field's OnKeyUp, or the application's error box.
    std::function<void(std::span<const std::size_t> Typed)> OnConvert;

    // From the field's OnKeyPress, once the keystroke filter has had it: Key
    // goes in next, unless it is u'\0'.
    void KeyPress(char16_t Key);
    // From the field's OnKeyUp: a release whose key went down in the field
    // ends a keystroke there and converts. One whose press the field never
    // saw (the Enter that closed a dialog, a Tab from the other field) does
    // nothing.
    void KeyUp();

protected:
    bool event(QEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void TextChanged();
    void Convert();
    // The keys still down, and the next ones, start from the present text;
    // nothing in it is typed.
    void Rebase();
    void FinishKeysDown();
    // The text changed from Old to New by one edit that left the caret at
    // Caret: typed characters that it deleted or replaced are no longer
    // typed, those after it move along.
    void Follow(const QString &Old, const QString &New, qsizetype Caret);

    TzelEdit &FField;
    TKeyboard &FKeyboard;
    // As it stood before the first of the keys down in the field went down,
    // or as the last conversion left it.
    QString FTextBefore;
    // As the last change left it, for where typed characters moved.
    QString FShown;
    std::vector<std::size_t> FTyped;
    // Let through by the keystroke filter, until the edit has put it in.
    char16_t FComing = u'\0';
    // A rule's write under way.
    bool FWriting = false;
};
