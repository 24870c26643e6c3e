#pragma once

// A single-line edit that shows another background colour while it has the
// focus, aligns its text left, right or centred, and can pass the focus on
// when Enter is pressed.

#include "Classes.h"
#include "Colors.h"

#include <QLineEdit>
#include <QList>

class TzelEdit : public QLineEdit
{
    Q_OBJECT

public:
    // The alignment of a field's text; the ordinals are stored in layouts.
    enum TAlignment : unsigned char { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };
    Q_ENUM(TAlignment)

private:
    // A layout sets these as <property name="Alignment"><enum>taRightJustify</enum>,
    // <property name="ColorOnEnter"><enum>::clSkyBlue</enum> (or a <number>) and
    // <property name="TabOnEnter"><bool>false</bool>; uic then calls the
    // lower-case setters below. With stdset="0" it goes through these properties.
    Q_PROPERTY(TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(int ColorOnEnter READ ColorOnEnter WRITE SetColorOnEnter)
    Q_PROPERTY(bool TabOnEnter READ TabOnEnter WRITE SetTabOnEnter)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    // Replaces the base edit's property: the limit applies to what the user
    // types, never to SetText, so a result longer than the limit is shown whole.
    Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength)

public:
    // The owner is the window the field belongs to: the parent's window at
    // construction (none without a parent). Enter with TabOnEnter moves the
    // focus within the owner.
    explicit TzelEdit(QWidget *parent = nullptr);

    TAlignment Alignment() const { return FAlignment; }
    // Same value: nothing happens. Another: the text realigns at once.
    void SetAlignment(TAlignment Value);
    TColor ColorOnEnter() const { return FColorOnEnter; }
    // Only stored; shown at the next focus gain.
    void SetColorOnEnter(TColor Value) { FColorOnEnter = Value; }
    bool TabOnEnter() const { return FTabOnEnter; }
    void SetTabOnEnter(bool Value) { FTabOnEnter = Value; }

    // The names uic writes for the properties above. setAlignment hides the
    // base edit's own alignment, which stays at its default.
    void setAlignment(TAlignment Value) { SetAlignment(Value); }
    void setColorOnEnter(TColor Value) { SetColorOnEnter(Value); }
    void setTabOnEnter(bool Value) { SetTabOnEnter(Value); }

    // The background colour (clWindow at construction); system colours follow
    // the palette. Writing the colour it has does nothing.
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);

    QObject *Owner() const { return FOwner; }
    void SetOwner(QObject *Value) { FOwner = Value; }

    // Text as the field rules read and write it; writing runs no handler and
    // is not cut to maxLength.
    UnicodeString Text() const;
    void SetText(const UnicodeString &Value);

    // The most characters the user can type or paste in (32767 by default).
    int maxLength() const { return FMaxLength; }
    void setMaxLength(int Value);

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyPressEvent OnKeyPress;
    // Every key released while the field has the focus, also one pressed
    // elsewhere (Tab's release lands in the field that Tab moved to).
    TKeyEvent OnKeyUp;

    // The user changed the text and no key release will follow: a paste,
    // Undo, Redo or Delete from the context menu, a middle-click paste, a
    // drop, an input method's commit. Fired once, right after the event that
    // made the change. A key typed in the field fires OnKeyUp instead, and
    // SetText fires nothing.
    TNotifyEvent OnChangeWithoutKeyUp;

    // While OnKeyUp runs: whether the field also received the key's press. A
    // release whose press went to another field, a dialog that has since
    // closed or another application is no keystroke in this field.
    bool KeyDownSeen() const { return FKeyDownSeen; }

protected:
    virtual void DoEnter();
    virtual void DoExit();
    // Every typed character passes here before the edit sees it; a Key of
    // u'\0' afterwards drops it.
    virtual void KeyPress(char16_t &Key);
    virtual void KeyUp(int &Key, TShiftState Shift);

    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void ApplyColors();
    void ApplyAlignment();
    void FitMaxLength();
    void PostFocusMove(bool Backward);
    void TextEdited();
    // Forgets the press of the key being released; false if none was seen.
    bool TakePressedKey(const QKeyEvent *event);

    TColor FOldBackColor = 0;
    TColor FColorOnEnter = 0;
    TAlignment FAlignment = taLeftJustify;
    bool FTabOnEnter = false;
    TColor FColor = 0;
    QObject *FOwner = nullptr;
    int FMaxLength = 32767;
    // The field counts as entered from its focus gain to its focus loss; a
    // window switch or a popup menu in between is neither.
    bool FEntered = false;
    bool FApplyingColors = false;
    // Shift as of the key press being handled, for Shift+Enter.
    bool FShiftDown = false;
    // The keys pressed while the field has had the focus and not released
    // yet, by scan code where the platform gives one (a key's code can differ
    // between its press and its release when Shift goes up first).
    struct TPressedKey
    {
        quint32 ScanCode;
        int Key;
    };
    QList<TPressedKey> FPressedKeys;
    bool FKeyDownSeen = false;
    bool FInKeyPress = false;
    bool FChangePending = false;
};

using TAlignment = TzelEdit::TAlignment;
using enum TzelEdit::TAlignment;
