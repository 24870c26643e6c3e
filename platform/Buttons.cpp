#include "Buttons.h"

#include "Keyboard.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace {

class TEnterClicks final : public QObject
{
public:
    TEnterClicks(QAbstractButton *Button, const TKeyboard &Keyboard)
        : QObject(Button)
        , FKeyboard(Keyboard)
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
        if (!(keyEvent->modifiers() & chords) && !FKeyboard.IsRepeat(*keyEvent) && button->isEnabled())
            button->click();
        return true;
    }

private:
    const TKeyboard &FKeyboard;
};

// A dialog clicks its default button on an Enter that no button takes (the
// window has just opened and nothing has the focus yet), repeats included.
class TEnterRepeatsClickNothing final : public QObject
{
public:
    TEnterRepeatsClickNothing(QWidget *Window, const TKeyboard &Keyboard)
        : QObject(Window)
        , FKeyboard(Keyboard)
    {
        setObjectName(Name());
    }

    // Installed once on a window, found again by this name.
    static QString Name() { return QStringLiteral("TEnterRepeatsClickNothing"); }

protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() != QEvent::KeyPress)
            return false;
        const auto *keyEvent = static_cast<QKeyEvent *>(Event);
        return (keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter)
               && FKeyboard.IsRepeat(*keyEvent);
    }

private:
    const TKeyboard &FKeyboard;
};

} // namespace

void ClickOnPlainEnter(QAbstractButton *Button, const TKeyboard &Keyboard)
{
    Button->installEventFilter(new TEnterClicks(Button, Keyboard));
    QWidget *window = Button->window();
    if (window != Button
        && !window->findChild<QObject *>(TEnterRepeatsClickNothing::Name(), Qt::FindDirectChildrenOnly))
        window->installEventFilter(new TEnterRepeatsClickNothing(window, Keyboard));
}
