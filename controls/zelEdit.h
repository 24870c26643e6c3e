#pragma once

// A single-line edit that shows another background colour while it has the
// focus, aligns its text left, right or centred, and can pass the focus on
// when Enter is pressed.

#include "Classes.h"
#include "Colors.h"

#include <QLineEdit>
#include <QList>

#include <algorithm>

class TzelEdit : public QLineEdit
{
    Q_OBJECT

public:
    // The alignment of a field's text; the ordinals are stored in layouts.
    enum TAlignment : unsigned char { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };
    Q_ENUM(TAlignment)

private:
    // A layout sets these with stdset="0", by name where there is one:
    // <property name="Alignment" stdset="0"><enum>TzelEdit::taRightJustify</enum>,
    // <property name="ColorOnEnter" stdset="0"><enum>::clSkyBlue</enum>,
    // <property name="MaxLength" stdset="0"><number>10</number>.
    Q_PROPERTY(TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(int ColorOnEnter READ ColorOnEnter WRITE SetColorOnEnter)
    Q_PROPERTY(bool TabOnEnter READ TabOnEnter WRITE SetTabOnEnter)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)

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

    // The background colour (clWindow at construction); system colours follow
    // the palette. Writing the colour it has does nothing.
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);

    QObject *Owner() const { return FOwner; }
    void SetOwner(QObject *Value) { FOwner = Value; }

    // Text as the field rules read and write it; writing runs no handler and
    // is never cut to MaxLength.
    UnicodeString Text() const;
    void SetText(const UnicodeString &Value);

    // The most characters the user can type or paste in (32767 by default).
    // An edit of the user's that would leave the field longer is refused
    // whole: a paste or drop with a beep, a typed character silently. Only
    // deleting shortens a longer text that the program wrote. The base edit's
    // own maxLength is left to whoever sets it.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value) { FMaxLength = std::max(Value, 0); }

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
    // A paste, drop or middle-click that would leave the field longer than
    // MaxLength has been refused: the platform's beep tells the user.
    virtual void RefuseEdit();

    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void ApplyColors();
    void ApplyAlignment();
    // Whether the text an edit leaves is within the limit (or a write).
    bool Admits(const QString &Edited);
    void PostFocusMove(bool Backward);
    void TextEdited();
    // One typed character through KeyPress, then into the edit unless
    // refused; false if the edit ignored it.
    bool TypeCharacter(char16_t Key);
    bool TypeKept(char16_t Key);
    // Forgets the press of the key being released; false if none was seen.
    bool TakePressedKey(const QKeyEvent *event);

    TColor FOldBackColor = 0;
    TColor FColorOnEnter = 0;
    TAlignment FAlignment = taLeftJustify;
    bool FTabOnEnter = false;
    TColor FColor = 0;
    QObject *FOwner = nullptr;
    int FMaxLength = 32767;
    // The last text written whole by the program; deleting from it is the
    // only edit that may leave the field longer than MaxLength.
    QString FWritten;
    bool FWriting = false;
    bool FTyping = false;
    class TLimit;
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
    // The focus came with a mouse press that has not arrived yet; a middle
    // press that brought the focus pastes over the whole text on its release.
    bool FMouseFocus = false;
    bool FPasteOverAll = false;
    bool FChangePending = false;
};

using TAlignment = TzelEdit::TAlignment;
