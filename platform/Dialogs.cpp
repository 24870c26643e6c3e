#include "Dialogs.h"

#include "InputEvents.h"
#include "windowing/Windowing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <vector>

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

// Whether Watched (a widget, a window, or an object of one) is Dialog's.
bool BelongsTo(const QObject *Watched, const QWidget *Dialog)
{
    while (Watched && !Watched->isWidgetType() && !Watched->isWindowType())
        Watched = Watched->parent();
    if (const auto *widget = qobject_cast<const QWidget *>(Watched))
        return OwnedBy(widget->window(), Dialog);
    const QWindow *const dialogWindow = Dialog->windowHandle();
    for (auto *window = qobject_cast<const QWindow *>(Watched); window && dialogWindow;
         window = window->transientParent())
        if (window == dialogWindow)
            return true;
    return false;
}

QString KeyText(int Key)
{
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    case Qt::Key_Escape:
        return QStringLiteral("\x1b");
    case Qt::Key_Space:
        return QStringLiteral(" ");
    default:
        return QString();
    }
}

} // namespace

// Until the dialog is made and shown, the window system goes on handing over
// input that came with the event that opened it: Qt's modality starts only when the
// modal window is shown (QDialog::setVisible), and the events that the
// window system queued together are all delivered before the dialog's
// posted showing. Keys typed then were typed at the dialog.
class TDialogSession::TPendingInput final : public QObject
{
public:
    explicit TPendingInput(TDialogSession &Session)
        : FSession(Session)
    {
        qApp->installEventFilter(this);
    }

    // The dialog is made: it shows at once, and Qt's modality takes over.
    void Stop() { qApp->removeEventFilter(this); }

    // The keys go to the dialog, now up, as if typed at it; once one of them
    // ends it, the rest were typed at a dialog that is gone.
    void HandOver()
    {
        Stop();
        const std::vector<std::unique_ptr<QEvent>> keys = std::move(FKeys);
        for (const std::unique_ptr<QEvent> &key : keys) {
            QDialog *const dialog = FSession.Dialog();
            if (!dialog || !dialog->isVisible())
                break;
            QCoreApplication::sendEvent(dialog->focusWidget() ? dialog->focusWidget() : dialog, key.get());
        }
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        const TInput input = InputOf(Event->type());
        if (input == TInput::None)
            return false;
        if (QDialog *const dialog = FSession.Dialog(); dialog && BelongsTo(Watched, dialog))
            return false;
        if (input == TInput::Key)
            FKeys.emplace_back(Event->clone());
        // Accepted as the widget's own key, so that no shortcut of another
        // window fires and the key itself comes here next, for the dialog.
        else if (Event->type() == QEvent::ShortcutOverride)
            Event->accept();
        return true;
    }

private:
    TDialogSession &FSession;
    std::vector<std::unique_ptr<QEvent>> FKeys;
};

// The dialog cannot be minimised, but some window managers offer it the
// button all the same, and one that minimises a dialog with its opener
// (openbox does, for either) may start from the opener: minimised, either
// would leave nothing on the screen to answer the dialog. Both come back.
class TDialogSession::TComesBack final : public QObject
{
public:
    explicit TComesBack(TDialogSession &Session)
        : FSession(Session)
    {
        FSession.Dialog()->installEventFilter(this);
        if (QWidget *const opener = FSession.Opener())
            opener->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::WindowStateChange && Watched->isWidgetType()
            && static_cast<QWidget *>(Watched)->windowState().testFlag(Qt::WindowMinimized))
            QMetaObject::invokeMethod(&FSession, &TDialogSession::BringBack, Qt::QueuedConnection);
        return false;
    }

private:
    TDialogSession &FSession;
};

// A window that the dialog blocks was activated (a click on it, the task
// bar, a window manager that does not hand the activation of a blocked
// window on, a compositor that minimised the dialog and activated the window
// under it): the dialog comes to the front with the keyboard, unless another
// modal window now stands over it.
class TDialogSession::TKeepsTheKeyboard final : public QObject
{
public:
    explicit TKeepsTheKeyboard(TDialogSession &Session)
        : FSession(Session)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::WindowActivate && Watched->isWidgetType()
            && FSession.Blocks(static_cast<QWidget *>(Watched)))
            FSession.ToFrontSoon();
        return false;
    }

private:
    TDialogSession &FSession;
};

// A close of the opener while the dialog is up (the desktop's close key, a
// compositor's close request, which Qt's Wayland plugin passes on to a
// blocked window) is refused, and the dialog comes to the front: the dialog
// is what the user has to answer first.
class TDialogSession::TOpenerStays final : public QObject
{
public:
    explicit TOpenerStays(TDialogSession &Session)
        : FSession(Session)
    {
        if (QWidget *const opener = FSession.Opener())
            opener->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() != QEvent::Close || Watched != FSession.Opener() || !FSession.IsUp())
            return false;
        Event->ignore();
        FSession.ToFrontSoon();
        return true;
    }

private:
    TDialogSession &FSession;
};

TDialogSession::TDialogSession(QWidget *Opener)
    : FOpener(Opener ? Opener->window() : nullptr)
    , FPending(std::make_unique<TPendingInput>(*this))
{
    FToFrontLater.setSingleShot(true);
    FToFrontLater.setInterval(0);
    // Unless the dialog has gone or another modal window has come over it
    // since it was asked for.
    connect(&FToFrontLater, &QTimer::timeout, this, [this] {
        if (IsUp())
            ToFront();
    });
}

TDialogSession::~TDialogSession()
{
    if (FDialog)
        FDialog->removeEventFilter(this);
}

void TDialogSession::Open(QDialog *Dialog, QAbstractButton *EndButton, TAnswerKeys AnswerKeys)
{
    FDialog = Dialog;
    FEndButton = EndButton;
    FAnswerKeys = std::move(AnswerKeys);
    if (FPending)
        FPending->Stop();
    Dialog->installEventFilter(this);
    // A message box ends at a click of one of its buttons (Return, Escape,
    // the mouse) without going through its done(): Qt 6.4 closes it straight
    // from the click (qmessagebox.cpp, setClickedButton), and a dialog's own
    // done() hears only a close. The click is reported first, while the box
    // still has the keyboard.
    if (auto *const box = qobject_cast<QMessageBox *>(Dialog))
        connect(box, &QMessageBox::buttonClicked, this, &TDialogSession::Ending);
    UseDialogWorkarounds(*this);
}

QDialog *TDialogSession::Dialog() const
{
    return FDialog;
}

QWidget *TDialogSession::Opener() const
{
    return FOpener;
}

const TAnswerKeys &TDialogSession::AnswerKeys() const
{
    return FAnswerKeys;
}

bool TDialogSession::Showing() const
{
    return FComesBack != nullptr;
}

bool TDialogSession::IsUp() const
{
    return FDialog && FDialog->isVisible() && QApplication::activeModalWidget() == FDialog;
}

bool TDialogSession::Blocks(const QWidget *Window) const
{
    return IsUp() && Window->isWindow() && Window->isVisible() && !OwnedBy(Window, FDialog);
}

void TDialogSession::Answer(int Key)
{
    if (!IsUp() || !FAnswerKeys.contains(Key))
        return;
    // Asked with this key's serial, which a compositor takes where it refused
    // a click's (mutter 43).
    ToFront();
    QPointer<QWidget> target = FDialog->focusWidget() ? FDialog->focusWidget() : FDialog.data();
    QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier, KeyText(Key));
    QCoreApplication::sendEvent(target, &press);
    if (target) {
        QKeyEvent release(QEvent::KeyRelease, Key, Qt::NoModifier, KeyText(Key));
        QCoreApplication::sendEvent(target, &release);
    }
}

void TDialogSession::ToFront()
{
    if (!FDialog || !FDialog->isVisible())
        return;
    FDialog->raise();
    FDialog->activateWindow();
}

// Asked for once the activation being handled is done, so that it is the
// program's last request: on Wayland Qt itself then asks the compositor to
// activate the window that has just got the keyboard. KWin honours only the
// newest request and refuses the older ones, and sway with
// focus_on_window_activation focus or smart grants each in turn: asked for at
// once, the dialog would be refused, or passed over, and one that KWin
// minimised would stay minimised over a window that takes no input. Asked
// twice before the loop comes round (an activation reported to the window's
// filter and to the application's), it makes one request.
void TDialogSession::ToFrontSoon()
{
    FToFrontLater.start();
}

void TDialogSession::BringBack()
{
    if (!FDialog || !FDialog->isVisible())
        return;
    // The opener comes back with it, where the window manager minimised
    // both; asked of the window manager even when Qt has not heard of that
    // yet, so that the opener is not left minimised behind the dialog's back.
    // The dialog then takes the keyboard from it.
    if (FOpener) {
        if (FOpener->windowState().testFlag(Qt::WindowMinimized))
            FOpener->setWindowState(FOpener->windowState() & ~Qt::WindowMinimized);
        FOpener->activateWindow();
    }
    if (FDialog->windowState().testFlag(Qt::WindowMinimized))
        FDialog->setWindowState(FDialog->windowState() & ~Qt::WindowMinimized);
    FDialog->show();
    ToFront();
}

void TDialogSession::MapAgain(QWidget *Window)
{
    QWindow *const window = Window ? Window->windowHandle() : nullptr;
    if (!window || !IsUp())
        return;
    FMappingAgain = true;
    window->hide();
    window->show();
    FMappingAgain = false;
    if (Window != FDialog)
        MapAgain(FDialog);
    else
        ToFront();
}

void TDialogSession::EndAsClosed()
{
    if (FDialog && FDialog->isVisible() && FEndButton)
        FEndButton->click();
}

void TDialogSession::Ending()
{
    if (Showing())
        emit AboutToEnd();
}

bool TDialogSession::eventFilter(QObject *Watched, QEvent *Event)
{
    // The type first: the dialog's own destruction sends its filters events
    // (a child removed) once it is no longer a QDialog, and the session can
    // outlive it.
    const QEvent::Type type = Event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && Watched == FDialog
        && !Event->spontaneous() && !FMappingAgain) {
        if (type == QEvent::Show)
            Shown();
        else
            Hidden();
    }
    return false;
}

void TDialogSession::Shown()
{
    if (FComesBack)
        return;
    // Transient for the opener, as Qt makes a child window, so that a window
    // manager that minimises it minimises the opener with it, and a
    // compositor keeps it over the opener.
    if (FOpener && FOpener->windowHandle() && FDialog->windowHandle()
        && FDialog->windowHandle()->transientParent() != FOpener->windowHandle())
        FDialog->windowHandle()->setTransientParent(FOpener->windowHandle());
    FComesBack = std::make_unique<TComesBack>(*this);
    FKeepsTheKeyboard = std::make_unique<TKeepsTheKeyboard>(*this);
    FOpenerStays = std::make_unique<TOpenerStays>(*this);
    emit Began();
}

void TDialogSession::Show()
{
    if (!FDialog)
        return;
    FDialog->show();
    FDialog->activateWindow();
    if (const std::unique_ptr<TPendingInput> pending = std::move(FPending))
        pending->HandOver();
}

void TDialogSession::Hidden()
{
    FComesBack.reset();
    FKeepsTheKeyboard.reset();
    FOpenerStays.reset();
    FPending.reset();
    emit Ended();
    ActivateAgain(FOpener);
}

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
