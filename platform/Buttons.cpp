#include "Buttons.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>

namespace {

class TEnterClicks final : public QObject
{
public:
    explicit TEnterClicks(QAbstractButton *Button)
        : QObject(Button)
    {
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() != QEvent::KeyPress)
            return false;
        const auto *keyEvent = static_cast<QKeyEvent *>(Event);
        if (keyEvent->key() != Qt::Key_Return && keyEvent->key() != Qt::Key_Enter)
            return false;
        // A dialog would click its default button on any Enter, and a button
        // that is its own default clicks even with Shift held.
        constexpr Qt::KeyboardModifiers chords
            = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
        auto *button = static_cast<QAbstractButton *>(Watched);
        if (!(keyEvent->modifiers() & chords) && !keyEvent->isAutoRepeat() && button->isEnabled())
            button->click();
        return true;
    }
};

} // namespace

void ClickOnPlainEnter(QAbstractButton *Button)
{
    Button->installEventFilter(new TEnterClicks(Button));
}
