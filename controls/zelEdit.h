#pragma once

// A single-line edit that shows another background colour while it has the
// focus, aligns its text left, right or centred, and can pass the focus on
// when Enter is pressed.

#include "Classes.h"
#include "Colors.h"

#include <QLineEdit>

// The alignment of a field's text; the ordinals are stored in layouts.
enum TAlignment : unsigned char { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

class TzelEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(int Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(int ColorOnEnter READ ColorOnEnter WRITE SetColorOnEnter)
    Q_PROPERTY(bool TabOnEnter READ TabOnEnter WRITE SetTabOnEnter)
    Q_PROPERTY(int Color READ Color WRITE SetColor)

public:
    // The owner is the window the field belongs to: the parent's window at
    // construction (none without a parent). Enter with TabOnEnter moves the
    // focus within the owner.
    explicit TzelEdit(QWidget *parent = nullptr);

    int Alignment() const { return FAlignment; }
    void SetAlignment(int Value);
    TColor ColorOnEnter() const { return FColorOnEnter; }
    void SetColorOnEnter(TColor Value) { FColorOnEnter = Value; }
    bool TabOnEnter() const { return FTabOnEnter; }
    void SetTabOnEnter(bool Value) { FTabOnEnter = Value; }

    // The background colour (clWindow at construction); system colours follow
    // the palette. Writing the colour it has does nothing.
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);

    QObject *Owner() const { return FOwner; }
    void SetOwner(QObject *Value) { FOwner = Value; }

    // Text as the field rules read and write it; writing runs no handler.
    UnicodeString Text() const;
    void SetText(const UnicodeString &Value);

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;

protected:
    virtual void DoEnter();
    virtual void DoExit();
    virtual void KeyPress(char16_t &Key);

    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    TColor FOldBackColor = 0;
    TColor FColorOnEnter = 0;
    int FAlignment = taLeftJustify;
    bool FTabOnEnter = false;
    TColor FColor = 0;
    QObject *FOwner = nullptr;
};
