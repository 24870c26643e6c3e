#pragma once

// A single-line edit that shows another background colour while it has the
// focus, aligns its text left, right or centred, and can pass the focus on
// when Enter is pressed.

#include "Classes.h"
#include "Colors.h"

#include <QLineEdit>
#include <QList>
#include <QPointer>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

class TKeyboard;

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

    // The application's keyboard (Keyboard.h), which tells where each key
    // went down; it must outlive the field. Without one, no release is a
    // keystroke of the field and no key is down in it.
    void SetKeyboard(TKeyboard *Value) { FKeyboard = Value; }

    // Text as the program reads and writes it; writing runs no handler and is
    // never cut to MaxLength. Every other change of the text is the user's:
    // typed, or made by the mouse, a menu, a drop, an input method or an
    // assistive technology (which sets it through QLineEdit::setText).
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
    // elsewhere (Tab's release lands in the field that Tab moved to). Keys
    // that went down in the field, changed its text and are still down when
    // the focus leaves (a digit held over Tab, over a click elsewhere, over a
    // switch to another window) are released in the field right then, before
    // the focus loss: the field never sees their real release, which is no
    // keystroke wherever it lands.
    TKeyEvent OnKeyUp;

    // The user changed the text and no key release will follow: a paste,
    // Undo, Redo or Delete from the context menu, a middle-click paste, a
    // drop, an input method's commit, an assistive technology's edit. Fired
    // once, right after the event that made the change. A key's change is
    // announced by OnKeyUp instead, and SetText fires nothing.
    TNotifyEvent OnChangeWithoutKeyUp;

    // While OnKeyUp runs: whether the released key went down in this field
    // (its press, or its repeats, arrived here), as the keyboard says. A
    // release whose press went to another field, a dialog that has since
    // closed or another application is no keystroke in this field.
    bool KeyDownSeen() const { return FRelease && FRelease->KeyDownSeen; }
    // While OnKeyUp runs: the text as it stood before the keys down in the
    // field changed it, that is before the first of them went down, or as the
    // last OnKeyUp left it.
    UnicodeString TextBeforeKeys() const;
    // While OnKeyUp or OnChangeWithoutKeyUp runs: where the characters stand
    // (positions from 0 in the present text) that keys typed into the field
    // since the last of the two: each passed KeyPress unchanged, or as the
    // character KeyPress made of it, and was inserted. An input method's
    // commit types its characters the same way. Characters that came by a
    // paste, a drop, Undo or Redo, or a write of the program's, are not
    // typed; a later edit that deletes or replaces a typed character takes
    // it out, and one before it moves it along.
    const std::vector<std::size_t> &TypedPositions() const { return FKeyText.Typed(); }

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

    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Where the edit under way comes from; set for the length of one call.
    enum class TSource : unsigned char {
        User,        // the mouse, a menu, a drop, an assistive technology
        Program,     // SetText: admitted whatever its length, announced never
        Key,         // a key's own handling (Ctrl+V, Delete): its release converts
        TypedKey,    // a character a key types: refused silently at the limit
        InputMethod, // characters an input method commits: refused silently
    };
    struct TEditContext
    {
        TSource Source = TSource::User;
        // Shift as of the key press being handled, for Shift+Enter.
        bool ShiftDown = false;
    };

    // From the focus gain (OnEnter) to the focus loss (OnExit); a switch to
    // another window or a popup menu in between neither ends it nor starts
    // another.
    struct TFocusSession
    {
        // The mouse press that brought the focus: still to come, or a middle
        // press whose release pastes over the whole text it selected.
        enum class TMouse : unsigned char { None, PressDue, PasteOverAll };
        TMouse Mouse;
    };

    // What the keys down in the field started from, and what keys typed
    // since the last announcement. Which keys are down is the keyboard's.
    class TKeyText
    {
    public:
        const QString &TextBefore() const { return FTextBefore; }
        // The text changed while no key was down in the field: the next keys
        // start from it.
        void SetTextBefore(const QString &Text) { FTextBefore = Text; }
        // The text that the keys still down, and the next ones, start from;
        // nothing in it is typed.
        void Rebase(const QString &Text)
        {
            FTextBefore = Text;
            FTyped.clear();
        }
        const std::vector<std::size_t> &Typed() const { return FTyped; }
        // A character typed at At, inserted already.
        void NoteTyped(std::size_t At) { FTyped.push_back(At); }
        // The text changed from Old to New by one edit that left the caret
        // at Caret: typed characters that it deleted or replaced are no
        // longer typed, those after it move along. A text written whole
        // holds none.
        void Follow(const QString &Old, const QString &New, qsizetype Caret, bool Written);

    private:
        QString FTextBefore;
        std::vector<std::size_t> FTyped;
    };

    // The key release being announced by OnKeyUp.
    struct TRelease
    {
        bool KeyDownSeen;
    };

    void ApplyColors();
    void ApplyAlignment();
    // Whether the text an edit leaves is within the limit; asks only.
    bool Admits(const QString &Edited) const;
    void PostFocusMove(bool Backward);
    void TextChanged();
    void AnnounceChangeSoon();
    void AnnounceKeyUp(int Key, TShiftState Shift, bool KeyDownSeen);
    void ReleaseKeysDown();
    // One typed character through KeyPress, then into the edit unless
    // refused; false if the edit ignored it.
    bool TypeCharacter(char16_t Key);
    bool TypeKept(char16_t Key);
    void KeepCaretInText();
    // Notes the character Key as typed if the edit just made put it before
    // the caret.
    void NoteTyped(char16_t Key, const QString &Before);

    TColor FOldBackColor = 0;
    TColor FColorOnEnter = 0;
    TAlignment FAlignment = taLeftJustify;
    bool FTabOnEnter = false;
    TColor FColor = 0;
    QPointer<QObject> FOwner;
    int FMaxLength = 32767;
    // The last text set whole (by the program or through QLineEdit::setText);
    // deleting from it is the only edit that may leave the field longer than
    // MaxLength.
    QString FWritten;
    // The text as the last change left it, for where typed characters moved.
    QString FShown;
    class TLimit;

    TEditContext FEdit;
    std::optional<TFocusSession> FSession;
    TKeyboard *FKeyboard = nullptr;
    TKeyText FKeyText;
    // The key press the field is handling, for the length of the call.
    const QKeyEvent *FPressUnderWay = nullptr;
    std::optional<TRelease> FRelease;
};

using TAlignment = TzelEdit::TAlignment;
