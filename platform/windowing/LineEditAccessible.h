#pragma once

// Workaround: Qt's interface for line edits reports every text attribute run
// as empty, and Orca then says each value twice, the second time one
// character short.
// Seen: Orca 43 on X11 (Debian 12, Xvfb and openbox), Qt 6.4.2, xcb plugin,
//   Qt's AT-SPI bridge: 98.6 said as "98.6" and again as "98.", 32 as "3",
//   abc as "ab"; the same in a plain Qt 6.4 program with a QLineEdit, while
//   GTK's entries are said once.
// Qt bug: none named; QAccessibleLineEdit::attributes (Qt 6.4.2's
//   src/widgets/accessible/simplewidgets.cpp, "QLineEdit doesn't have text
//   attributes") sets both ends of the run to the offset asked for, and the
//   bridge's GetAttributeRun (atspiadaptor.cpp) hands them on as they are.
// Covered by: tst_accessibility (lineEditReadsAsOneRun), tst_screenreader
//   (eachValueSpokenOnceWhole).
// Drop when: the oldest Qt the program supports reports whole runs for its
//   line edits (run tst_screenreader with the fields on Qt's own interface).
// See docs/accessibility.md.
//
// A QLineEdit as assistive technology reads it, in place of Qt's own
// interface, for a program that installs its own accessibility factory for
// its line edits. Orca builds a field's value from its attribute runs, one
// per language, and an empty run at each character leaves the value one
// character short. Here the text has one run of no attributes, from its
// start to its end, as GTK's entries report it. Everything else reads as
// with Qt's own: the text, caret, selection, the characters' places on the
// screen, editing.

#include <QAccessibleWidget>

class QLineEdit;

class TLineEditAccessible : public QAccessibleWidget,
                            public QAccessibleTextInterface,
                            public QAccessibleEditableTextInterface
{
public:
    explicit TLineEditAccessible(QLineEdit *Edit);

    QString text(QAccessible::Text Kind) const override;
    void setText(QAccessible::Text Kind, const QString &Text) override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType Type) override;

    // QAccessibleTextInterface
    void selection(int SelectionIndex, int *StartOffset, int *EndOffset) const override;
    int selectionCount() const override;
    void addSelection(int StartOffset, int EndOffset) override;
    void removeSelection(int SelectionIndex) override;
    void setSelection(int SelectionIndex, int StartOffset, int EndOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int Position) override;
    QString text(int StartOffset, int EndOffset) const override;
    int characterCount() const override;
    QRect characterRect(int Offset) const override;
    int offsetAtPoint(const QPoint &Point) const override;
    void scrollToSubstring(int StartIndex, int EndIndex) override;
    // One run over the whole text, of no attributes.
    QString attributes(int Offset, int *StartOffset, int *EndOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int StartOffset, int EndOffset) override;
    void insertText(int Offset, const QString &Text) override;
    void replaceText(int StartOffset, int EndOffset, const QString &Text) override;

protected:
    QLineEdit *LineEdit() const;
};
