#include "AtSpiLateActivation.h"

#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace {

// Watches, for as long as a window is active and accessibility is off,
// whether accessibility has come on: once each time the event loop is about
// to sleep, so it wakes nobody. Qt's bridge is enabled while it handles the
// session bus's answer, an event like any other; by the next sleep it runs.
class TLateActivation final : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *Target, QEvent *Event) override
    {
        switch (Event->type()) {
        case QEvent::WindowActivate:
            if (Target->isWidgetType() && static_cast<QWidget *>(Target)->isWindow() && !QAccessible::isActive())
                Watch(static_cast<QWidget *>(Target));
            break;
        case QEvent::WindowDeactivate:
            if (Target == FWindow)
                Unwatch();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void Watch(QWidget *Window)
    {
        FWindow = Window;
        if (!FWatch)
            FWatch = connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                             &TLateActivation::Look);
    }

    void Unwatch()
    {
        FWindow = nullptr;
        disconnect(FWatch);
        FWatch = {};
    }

    void Look()
    {
        if (!FWindow) {
            Unwatch();
            return;
        }
        if (!QAccessible::isActive())
            return;
        QWidget *const window = FWindow;
        Unwatch();
        if (QApplication::activeWindow() != window)
            return;
        // What Qt's bridge says of an activation it sees: the window is
        // active (window:activate), and the focus is where it is.
        QAccessible::State active;
        active.active = true;
        QAccessibleStateChangeEvent activated(window, active);
        QAccessible::updateAccessibility(&activated);
        if (QWidget *focus = window->focusWidget()) {
            QAccessibleEvent focused(focus, QAccessible::Focus);
            QAccessible::updateAccessibility(&focused);
        }
    }

    QPointer<QWidget> FWindow;
    QMetaObject::Connection FWatch;
};

} // namespace

void AnnounceActivationToLateAccessibility()
{
    static QPointer<TLateActivation> watcher;
    if (!watcher) {
        watcher = new TLateActivation(qApp);
        qApp->installEventFilter(watcher);
    }
}
