#include "Dialogs.h"

#include <QAbstractButton>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

#ifdef CALORIMO_XCB
#include <xcb/xcb.h>
#endif

namespace {

// Whether Window is Dialog's or stands over it: the dialog itself, or a
// window transient for it (a box it opened, a context menu of its text).
bool OwnedBy(const QWidget *Window, const QWidget *Dialog)
{
    const QWindow *const dialogWindow = Dialog->windowHandle();
    for (const QWindow *window = Window->windowHandle(); window && dialogWindow;
         window = window->transientParent())
        if (window == dialogWindow)
            return true;
    for (const QWidget *widget = Window; widget; widget = widget->parentWidget())
        if (widget == Dialog)
            return true;
    return false;
}

class TDialogOf final : public QObject, public QAbstractNativeEventFilter
{
public:
    TDialogOf(QDialog *Dialog, QWidget *Opener, QAbstractButton *EndButton)
        : QObject(Dialog)
        , FDialog(Dialog)
        , FOpener(Opener)
        , FEndButton(EndButton)
    {
        Dialog->installEventFilter(this);
        MakeOnOpenersScreen();
        MakeAnswerKeys();
        FToFrontLater.setSingleShot(true);
        FToFrontLater.setInterval(0);
        connect(&FToFrontLater, &QTimer::timeout, this, &TDialogOf::ToFrontWhileModal);
    }

    ~TDialogOf() override { StopWatching(); }

    bool nativeEventFilter(const QByteArray &EventType, void *Message, qintptr *) override
    {
#ifdef CALORIMO_XCB
        // Another client's XDestroyWindow (xdotool windowclose): Qt's xcb
        // plugin says nothing of it, and the modal run would wait for a
        // window that no longer exists.
        if (EventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(Message);
        const quint8 type = event->response_type & 0x7f;
        if (!FDialog || FDialog->internalWinId() == 0)
            return false;
        const auto dialogWindow = xcb_window_t(FDialog->internalWinId());
        if (type == XCB_DESTROY_NOTIFY) {
            const auto *destroyed = static_cast<const xcb_destroy_notify_event_t *>(Message);
            if (destroyed->window == dialogWindow)
                QMetaObject::invokeMethod(this, &TDialogOf::EndAsDestroyed, Qt::QueuedConnection);
        } else if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
            // The X server hands the keyboard to the dialog some time after
            // it shows (a window manager first maps and frames it), and may
            // hand it back to a window the dialog blocks meanwhile (restoring
            // both from minimised). Keys typed then were typed at the dialog;
            // Qt would drop them at the blocked window.
            auto *key = static_cast<xcb_key_press_event_t *>(Message);
            if (key->event != dialogWindow && BlockedByDialog(key->event)) {
                key->event = dialogWindow;
                key->child = XCB_NONE;
            }
        }
#else
        Q_UNUSED(EventType);
        Q_UNUSED(Message);
#endif
        return false;
    }

    // Whether the X window is a window of the program that the dialog, the
    // modal window in front, keeps from input.
    bool BlockedByDialog(quintptr Window) const
    {
        if (QApplication::activeModalWidget() != FDialog)
            return false;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->internalWinId() == Window)
                return widget->isVisible() && !OwnedBy(widget, FDialog);
        return false;
    }

    // What the dialog does once its window is gone, whoever destroyed it.
    void EndAsDestroyed()
    {
        if (FDialog && FDialog->isVisible() && FEndButton)
            FEndButton->click();
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        // The dialog is this object's parent, which it never outlives. Its
        // events are told by the parent's address: reading FDialog while the
        // dialog is being destroyed (its layout's children go with the
        // filter still installed) would take a QWidget for a QDialog.
        if (Watched == parent()) {
            switch (Event->type()) {
            case QEvent::Show:
                if (!Event->spontaneous())
                    Shown();
                break;
            case QEvent::Hide:
                if (!Event->spontaneous())
                    Hidden();
                break;
            case QEvent::WindowActivate:
            case QEvent::WindowDeactivate:
                UpdateAnswerKeys();
                break;
            case QEvent::WindowStateChange:
                if (FDialog->windowState().testFlag(Qt::WindowMinimized))
                    QMetaObject::invokeMethod(this, &TDialogOf::BringBack, Qt::QueuedConnection);
                break;
            default:
                break;
            }
        } else if (Watched == FShownOver && Event->type() == QEvent::WindowStateChange) {
            // A window manager that minimises a dialog's window with it
            // (openbox does, for either) would leave nothing on the screen
            // to answer the dialog: both come back.
            if (FShownOver->windowState().testFlag(Qt::WindowMinimized))
                QMetaObject::invokeMethod(this, &TDialogOf::BringBack, Qt::QueuedConnection);
        } else if (Event->type() == QEvent::WindowActivate && Watched->isWidgetType()) {
            OtherActivated(static_cast<QWidget *>(Watched));
        }
        return false;
    }

private:
    // The window the dialog is shown over: the one it was made for, or else
    // the active one.
    QWidget *Opener() const
    {
        QWidget *opener = FOpener ? FOpener->window() : QApplication::activeWindow();
        return opener == FDialog ? nullptr : opener;
    }

    // The dialog's window made now, on the opener's screen and within it,
    // where it would otherwise be made on another: Qt makes a window on the
    // screen its position lies on, which is the origin's until it is shown
    // and placed, and a window made on a monitor of one density and then
    // placed on one of another goes on flipping between the two while the
    // window manager frames it, and may end up sized for the wrong one.
    // Made here, it is on its screen from the start and only moves within it.
    // Where its position lies is what counts: a dialog with a parent (the
    // error box) reports its parent's screen until it has a window of its
    // own, and is made on the origin's all the same. On Wayland such a box
    // went from one density to the other between its first frames, and Qt
    // drew only its button in the frame after.
    void MakeOnOpenersScreen()
    {
        if (FDialog->testAttribute(Qt::WA_WState_Created))
            return;
        QWidget *const opener = Opener();
        QScreen *const screen = opener ? opener->screen() : nullptr;
        if (!screen || screen->geometry().contains(FDialog->geometry().center()))
            return;
        FDialog->setScreen(screen);
        const QRect available = screen->availableGeometry();
        QRect placed(QPoint(), FDialog->size());
        placed.moveCenter(available.center());
        FDialog->move(placed.topLeft());
        FDialog->winId();
        // Placed by whoever places it at its showing (its centring, or
        // Qt's over its parent), as if it had not been moved.
        FDialog->setAttribute(Qt::WA_Moved, false);
    }

    void Shown()
    {
        QWidget *const opener = Opener();
        if (FShownOver)
            FShownOver->removeEventFilter(this);
        FShownOver = opener;
        if (opener)
            opener->installEventFilter(this);
        // Transient for the opener rather than for the application as a
        // whole: a window manager that minimises it then minimises the
        // opener with it, and a compositor keeps it over the opener.
        if (opener && opener->windowHandle() && FDialog->windowHandle()) {
            FDialog->windowHandle()->setTransientParent(opener->windowHandle());
            // On the opener's screen, at its density, before it is placed:
            // Qt would make it on the screen under the pointer, and a window
            // made at one density and placed on a monitor of another is
            // mapped at the wrong one.
            if (QScreen *screen = opener->windowHandle()->screen())
                FDialog->windowHandle()->setScreen(screen);
        }
        if (OnWayland() && FDialog->windowHandle())
            connect(FDialog->windowHandle(), &QWindow::windowStateChanged, this,
                    &TDialogOf::WindowStateChanged, Qt::UniqueConnection);
        if (!FWatching) {
            FWatching = true;
            qApp->installEventFilter(this);
            qApp->installNativeEventFilter(this);
        }
        UpdateAnswerKeys();
    }

    void Hidden()
    {
        StopWatching();
        const QPointer<QWidget> shownOver = FShownOver;
        if (shownOver)
            shownOver->removeEventFilter(this);
        FShownOver = nullptr;
        ActivateAgain(shownOver);
    }

    // The keys that answer a dialog (Enter, Space, Escape), typed at a window
    // of the program that the dialog blocks: on Wayland the compositor hands
    // the keyboard to the dialog some time after it shows, or leaves it with
    // a blocked window the user clicked (mutter does), and Qt drops the keys
    // such a window gets before anything of the program sees them; only the
    // application's shortcuts are asked first. On X11 the keys themselves
    // are handed to the dialog (nativeEventFilter), repeats told as the
    // keyboard tells them; these stay off there.
    void MakeAnswerKeys()
    {
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            return;
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_Escape}) {
            auto *shortcut = new QShortcut(QKeySequence(key), FDialog.data());
            shortcut->setContext(Qt::ApplicationShortcut);
            // A held key's repeats answer nothing, as at the dialog itself:
            // the Enter that opened it must not close it.
            shortcut->setAutoRepeat(false);
            shortcut->setEnabled(false);
            connect(shortcut, &QShortcut::activated, this, [this, key] { AnswerKey(key); });
            FAnswerKeys.append(shortcut);
        }
    }

    // Only while the dialog is up without the keyboard: keys at the dialog
    // itself go their own way, to its buttons.
    void UpdateAnswerKeys()
    {
        const bool enabled = FWatching && FDialog && !FDialog->isActiveWindow();
        for (QShortcut *shortcut : std::as_const(FAnswerKeys))
            shortcut->setEnabled(enabled);
    }

    // What the key does at the dialog: Enter and Space press its focused
    // button (its OK until the user moves the focus), Escape ends it; and the
    // keyboard is asked back for it, with this key's serial, which a
    // compositor takes where it refused a click's.
    void AnswerKey(Qt::Key Key)
    {
        if (!FDialog || !FDialog->isVisible() || QApplication::activeModalWidget() != FDialog)
            return;
        auto *focused = qobject_cast<QAbstractButton *>(FDialog->focusWidget());
        QAbstractButton *const button = Key == Qt::Key_Escape || !focused ? FEndButton.data() : focused;
        ToFront();
        if (button && button->isEnabled())
            button->click();
    }

    void StopWatching()
    {
        if (!FWatching)
            return;
        FWatching = false;
        UpdateAnswerKeys();
        if (qApp) {
            qApp->removeEventFilter(this);
            qApp->removeNativeEventFilter(this);
        }
    }

    // The dialog cannot be minimised, but some window managers offer it the
    // button all the same. Minimised, it would leave the opener in sight and
    // taking no input, with nothing on the screen to say why: it comes back
    // at once, in front and active.
    void BringBack()
    {
        if (!FDialog || !FDialog->isVisible())
            return;
        // The window it was shown over comes back with it, where the window
        // manager minimised both; asked of the window manager even when Qt
        // has not heard of that yet, so that the opener is not left
        // minimised behind the dialog's back. The dialog then takes the
        // keyboard from it.
        if (FShownOver) {
            if (FShownOver->windowState().testFlag(Qt::WindowMinimized))
                FShownOver->setWindowState(FShownOver->windowState() & ~Qt::WindowMinimized);
            FShownOver->activateWindow();
        }
        if (FDialog->windowState().testFlag(Qt::WindowMinimized))
            FDialog->setWindowState(FDialog->windowState() & ~Qt::WindowMinimized);
        FDialog->show();
        ToFront();
    }

    // Whether the program runs on Wayland, where a client cannot take a
    // window back from minimised: the protocol has no request for it.
    static bool OnWayland()
    {
        return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    }

    // On Wayland the window frame is Qt's own, and Qt 6.4 draws a minimise
    // button on it whatever the dialog's flags say. It asks the compositor to
    // minimise the window and reports the window back as not minimised at
    // once, so the widget never hears of it; only the window's own state
    // says so, for that moment. (Its maximise button is undone for every
    // window of fixed size, see ScreenDensity.h.)
    void WindowStateChanged(Qt::WindowState State)
    {
        if (State == Qt::WindowMinimized)
            QMetaObject::invokeMethod(this, &TDialogOf::MapAgain, Qt::QueuedConnection);
    }

    // The dialog's window mapped anew, which the compositor takes for a new
    // window: shown over the opener, in front and with the keyboard. It is
    // the same dialog, not a new showing: its modal run goes on (hiding its
    // window hides the widget and leaves the run alone), and its opener is
    // not activated in between, as it would be when the dialog ends.
    void MapAgain()
    {
        QWindow *const window = FDialog ? FDialog->windowHandle() : nullptr;
        if (!window || !FDialog->isVisible())
            return;
        FDialog->removeEventFilter(this);
        window->hide();
        window->show();
        FDialog->installEventFilter(this);
        ToFront();
    }

    void ToFront()
    {
        if (!FDialog || !FDialog->isVisible())
            return;
        FDialog->raise();
        FDialog->activateWindow();
    }

    // A window that the dialog blocks was activated (a click on it, the task
    // bar, a window manager that does not hand the activation of a blocked
    // window on, a compositor that minimised the dialog and activated the
    // window under it): the dialog comes to the front with the keyboard,
    // unless another modal window now stands over it.
    void OtherActivated(QWidget *Activated)
    {
        if (!Activated->isWindow() || !FDialog->isVisible() || OwnedBy(Activated, FDialog)
            || QApplication::activeModalWidget() != FDialog)
            return;
        // Asked for once the activation has been handled, so that it is the
        // program's last request: on Wayland Qt itself then asks the
        // compositor to activate the window that has just got the keyboard.
        // KWin honours only the newest request and refuses the older ones,
        // and sway with focus_on_window_activation focus or smart grants
        // each in turn: asked for at once, the dialog would be refused, or
        // passed over, and one that KWin minimised would stay minimised over
        // a window that takes no input. Reported twice (to the window's
        // filter and to the application's), the activation makes one
        // request.
        FToFrontLater.start();
    }

    // ToFront, unless the dialog has gone or another modal window has come
    // over it since it was asked for.
    void ToFrontWhileModal()
    {
        if (FDialog && QApplication::activeModalWidget() == FDialog)
            ToFront();
    }

    QPointer<QDialog> FDialog;
    QPointer<QWidget> FOpener;
    QPointer<QAbstractButton> FEndButton;
    // The window it was shown over, from its showing until it hides.
    QPointer<QWidget> FShownOver;
    // Whether the application's events are watched (while it is shown).
    bool FWatching = false;
    // Enter, Space and Escape typed at a window the dialog blocks.
    QList<QShortcut *> FAnswerKeys;
    // Brings the dialog to the front once the event being handled is done.
    QTimer FToFrontLater;
};

} // namespace

void ActivateAgain(QWidget *Window)
{
    if (!Window || !Window->isVisible())
        return;
    // A window manager that minimised the window along with its dialog
    // (openbox does) brings it back when asked to activate it; one that does
    // not is asked here.
    if (Window->windowState().testFlag(Qt::WindowMinimized))
        Window->setWindowState(Window->windowState() & ~Qt::WindowMinimized);
    Window->activateWindow();
}

void MakeDialogOf(QDialog *Dialog, QWidget *Opener, QAbstractButton *EndButton)
{
    new TDialogOf(Dialog, Opener, EndButton);
}
