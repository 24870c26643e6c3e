/*
 * Answers assistive technology's questions about a QLineEdit, and its requests to edit it, from
 * the widget itself, with no state kept here. The character count, the characters' places and the
 * attribute run are all worked out from text(QAccessible::Value), the text as shown, so they agree
 * with each other even when a password shows as bullets. Deleting and inserting both come down to
 * replaceText, which works on the field's real text. Offsets start at 0, and an end offset is one
 * past the last character.
 */
#include "LineEditAccessible.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QStyle>

#include <algorithm>

TLineEditAccessible::TLineEditAccessible(QLineEdit *Edit)
    : QAccessibleWidget(Edit, QAccessible::EditableText)
{
}

QLineEdit *TLineEditAccessible::LineEdit() const
{
    // The constructor takes nothing but a QLineEdit, so the downcast holds.
    return static_cast<QLineEdit *>(widget());
}

// What the field shows: its text, or as many bullets for a password.
QString TLineEditAccessible::text(QAccessible::Text Kind) const
{
    if (Kind != QAccessible::Value)
        return QAccessibleWidget::text(Kind);
    const QLineEdit *edit = LineEdit();
    switch (edit->echoMode()) {
    case QLineEdit::Normal: return edit->text();
    case QLineEdit::NoEcho: return {};
    default: break;
    }
    // One bullet for each character keeps offsets into the shown text the same as in the real one.
    // PasswordEchoOnEdit comes here too, even while the field is being edited.
    return QString(edit->text().size(), QChar(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter,
                                                                       nullptr, edit)));
}

// A value set by assistive technology is the user's edit, through
// QLineEdit::setText as the field knows it.
void TLineEditAccessible::setText(QAccessible::Text Kind, const QString &Text)
{
    if (Kind != QAccessible::Value) {
        QAccessibleWidget::setText(Kind, Text);
        return;
    }
    if (!LineEdit()->isReadOnly())
        LineEdit()->setText(Text);
}

QAccessible::State TLineEditAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    const QLineEdit *edit = LineEdit();
    if (edit->isReadOnly())
        state.readOnly = true;
    else
        state.editable = true;
    if (edit->echoMode() != QLineEdit::Normal)
        state.passwordEdit = true;
    state.selectableText = true;
    return state;
}

void *TLineEditAccessible::interface_cast(QAccessible::InterfaceType Type)
{
    // Cast to the base before the pointer becomes a void *: each base has its own address within
    // the object, and the caller casts straight back to that base.
    if (Type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (Type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(Type);
}

void TLineEditAccessible::selection(int SelectionIndex, int *StartOffset, int *EndOffset) const
{
    *StartOffset = *EndOffset = 0;
    const QLineEdit *edit = LineEdit();
    if (SelectionIndex != 0 || !edit->hasSelectedText())
        return;
    *StartOffset = edit->selectionStart();
    *EndOffset = edit->selectionEnd();
}

int TLineEditAccessible::selectionCount() const
{
    return LineEdit()->hasSelectedText() ? 1 : 0;
}

void TLineEditAccessible::addSelection(int StartOffset, int EndOffset)
{
    // A QLineEdit holds a single selection, so an added one takes the place of the one there.
    setSelection(0, StartOffset, EndOffset);
}

void TLineEditAccessible::removeSelection(int SelectionIndex)
{
    if (SelectionIndex == 0)
        LineEdit()->deselect();
}

void TLineEditAccessible::setSelection(int SelectionIndex, int StartOffset, int EndOffset)
{
    // QLineEdit wants a start and a length: offsets 1 and 3 become start 1, length 2.
    if (SelectionIndex == 0)
        LineEdit()->setSelection(StartOffset, EndOffset - StartOffset);
}

int TLineEditAccessible::cursorPosition() const
{
    return LineEdit()->cursorPosition();
}

void TLineEditAccessible::setCursorPosition(int Position)
{
    LineEdit()->setCursorPosition(Position);
}

QString TLineEditAccessible::text(int StartOffset, int EndOffset) const
{
    if (StartOffset > EndOffset)
        return {};
    return text(QAccessible::Value).mid(StartOffset, EndOffset - StartOffset);
}

int TLineEditAccessible::characterCount() const
{
    return int(text(QAccessible::Value).size());
}

// Measured from the caret, whose place the field reports with its scroll and
// alignment taken into account (a rectangle wider than the caret, centred on
// it), by the advances of the characters between.
QRect TLineEditAccessible::characterRect(int Offset) const
{
    const QString shown = text(QAccessible::Value);
    if (Offset < 0 || Offset >= shown.size())
        return {};
    const QLineEdit *edit = LineEdit();
    const QRectF caret = edit->inputMethodQuery(Qt::ImCursorRectangle).toRectF();
    const QFontMetricsF metrics(edit->font());
    const int at = std::clamp(edit->cursorPosition(), 0, int(shown.size()));
    const qreal caretX = caret.center().x();
    // In 98.6 with the caret at 2, character 3 starts the width of "." to the right of the caret,
    // and character 0 starts the width of "98" to its left.
    const qreal x = Offset >= at ? caretX + metrics.horizontalAdvance(shown.mid(at, Offset - at))
                                 : caretX - metrics.horizontalAdvance(shown.mid(Offset, at - Offset));
    const qreal width = metrics.horizontalAdvance(shown.mid(Offset, 1));
    const QRectF local(x, caret.y(), width, caret.height());
    return QRect(edit->mapToGlobal(local.topLeft().toPoint()), local.size().toSize());
}

// The character whose place (characterRect) holds the point.
int TLineEditAccessible::offsetAtPoint(const QPoint &Point) const
{
    const int count = characterCount();
    for (int offset = 0; offset < count; ++offset)
        if (characterRect(offset).contains(Point))
            return offset;
    return -1;
}

void TLineEditAccessible::scrollToSubstring(int StartIndex, int EndIndex)
{
    // Each move scrolls the caret into view; the start comes last, so it is what stays in view
    // when the range is wider than the field.
    LineEdit()->setCursorPosition(EndIndex);
    LineEdit()->setCursorPosition(StartIndex);
}

// The run is the same whatever offset is asked for: 0 to 4 for 98.6.
QString TLineEditAccessible::attributes(int, int *StartOffset, int *EndOffset) const
{
    *StartOffset = 0;
    *EndOffset = characterCount();
    return {};
}

void TLineEditAccessible::deleteText(int StartOffset, int EndOffset)
{
    replaceText(StartOffset, EndOffset, QString());
}

void TLineEditAccessible::insertText(int Offset, const QString &Text)
{
    replaceText(Offset, Offset, Text);
}

void TLineEditAccessible::replaceText(int StartOffset, int EndOffset, const QString &Text)
{
    QLineEdit *edit = LineEdit();
    if (edit->isReadOnly() || StartOffset < 0 || EndOffset < StartOffset)
        return;
    // text() gives a copy, which is changed and set back whole: replacing 1 to 3 of 98.6 with
    // nothing leaves 96. setText also drops the selection and puts the caret at the end.
    edit->setText(edit->text().replace(StartOffset, EndOffset - StartOffset, Text));
}
