#include "SelectionAfterFocus.h"

#include <QAccessible>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QObject>

namespace {

class TSelectionAfterFocus final : public QObject
{
public:
    explicit TSelectionAfterFocus(QLineEdit *Edit)
        : QObject(Edit)
        , FEdit(Edit)
    {
        Edit->installEventFilter(this);
    }

protected:
    // Heard before the field's own handling: the announcement is queued, to
    // run once the focus gain and its announcement have ended. No key the
    // user types meanwhile waits for it: the selection itself is the field's,
    // made now.
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Watched == FEdit && Event->type() == QEvent::FocusIn
            && static_cast<QFocusEvent *>(Event)->reason() != Qt::MouseFocusReason)
            QMetaObject::invokeMethod(this, &TSelectionAfterFocus::Announce, Qt::QueuedConnection);
        return false;
    }

private:
    void Announce()
    {
        if (!QAccessible::isActive() || !FEdit->hasFocus() || !FEdit->hasSelectedText())
            return;
        QAccessibleTextSelectionEvent selection(FEdit, FEdit->selectionStart(), FEdit->selectionEnd());
        selection.setCursorPosition(FEdit->cursorPosition());
        QAccessible::updateAccessibility(&selection);
    }

    QLineEdit *FEdit;
};

} // namespace

void AnnounceSelectionAfterFocus(QLineEdit *Edit)
{
    new TSelectionAfterFocus(Edit);
}
