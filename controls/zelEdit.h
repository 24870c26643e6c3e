#pragma once

// A single-line edit that shows another background colour while it has the
// focus, aligns its text left, right or centred, and can pass the focus on
// when Enter is pressed.

#include "Classes.h"
#include "Colors.h"

#include <QLineEdit>
#include <QPointer>

#include <algorithm>
#include <optional>

class TzelEdit : public QLineEdit
{
    Q_OBJECT

public:
    // The alignment of a field's text; the ordinals are stored in layouts.
    enum TAlignment : unsigned char { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };
    Q_ENUM(TAlignment)

private:
    // A layout sets these with stdset="0", the alignment by its name
    // (<enum>TzelEdit::taRightJustify</enum>).
    Q_PROPERTY(TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(int ColorOnEnter READ ColorOnEnter WRITE SetColorOnEnter)
    Q_PROPERTY(bool TabOnEnter READ TabOnEnter WRITE SetTabOnEnter)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)

public:
    // The owner, within which Enter moves the focus, is the parent's window
    // (none without a parent).
    explicit TzelEdit(QWidget *parent = nullptr);

    TAlignment Alignment() const { return FAlignment; }
    // Same value: nothing happens. Another: the text realigns at once.
    void SetAlignment(TAlignment Value);
    // Only stored; shown at the next focus gain.
    TColor ColorOnEnter() const { return FColorOnEnter; }
    void SetColorOnEnter(TColor Value) { FColorOnEnter = Value; }
    bool TabOnEnter() const { return FTabOnEnter; }
    void SetTabOnEnter(bool Value) { FTabOnEnter = Value; }
    // The background (clWindow at first); system colours follow the palette.
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    QObject *Owner() const { return FOwner; }
    void SetOwner(QObject *Value) { FOwner = Value; }

    // The text as the program reads and writes it; writing runs no handler
    // and is never cut to MaxLength.
    UnicodeString Text() const;
    void SetText(const UnicodeString &Value);
    // The most characters the user can type or paste in (32767 at first). An
    // edit that would leave the text longer is refused whole: a typed
    // character silently, a paste or a drop with RefuseEdit. Only deleting
    // shortens a longer text that was written whole. The base edit's own
    // maxLength starts unlimited and is left to whoever sets it.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value) { FMaxLength = std::max(Value, 0); }

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    // Every character typed, or committed by an input method, before the
    // edit sees it; u'\0' drops it. Edit commands (Ctrl+V, Shift+Insert)
    // type nothing.
    TKeyPressEvent OnKeyPress;
    // Every key released while the field has the focus, also one pressed
    // elsewhere; none for the releases of a held key's repeats.
    TKeyEvent OnKeyUp;

protected:
    virtual void DoEnter();
    virtual void DoExit();
    virtual void KeyPress(char16_t &Key);
    virtual void KeyUp(int &Key, TShiftState Shift);
    // A paste, drop or middle click that does not fit: the platform's beep
    // and a tooltip at the caret (Refusal.h), which shows where the beep
    // sounds nothing.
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
    // A character on its way in, for the length of its handling.
    struct TTyping
    {
        // Shift as of the key that types it, for Shift+Enter.
        bool ShiftDown;
    };
    // The mouse press that brought the focus: still to come, or a middle
    // press whose release pastes over the whole text it selected.
    enum class TFocusMouse : unsigned char { None, PressDue, PasteOverAll };
    class TLimit;

    void ApplyColors();
    void ApplyAlignment();
    bool Admits(const QString &Edited) const;
    void PostFocusMove(bool Backward);
    // One character through KeyPress, then into the edit unless refused;
    // false if the edit ignored it.
    bool TypeCharacter(char16_t Key, bool ShiftDown);
    bool Insert(char16_t Key);

    TColor FOldBackColor = 0;
    TColor FColorOnEnter = 0;
    TAlignment FAlignment = taLeftJustify;
    bool FTabOnEnter = false;
    TColor FColor = 0;
    QPointer<QObject> FOwner;
    int FMaxLength = 32767;
    // The last text written whole (SetText, or QLineEdit::setText): deleting
    // from it is the one edit that may leave the text longer than MaxLength.
    QString FWritten;
    std::optional<TTyping> FTyping;
    // From the focus gain (OnEnter) to the focus loss (OnExit); a switch to
    // another window or a popup menu in between neither ends it nor starts
    // another.
    std::optional<TFocusMouse> FFocus;
};

using TAlignment = TzelEdit::TAlignment;
