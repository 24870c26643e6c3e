#include "MadeOnOpenersScreen.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

// At each showing, before the dialog is placed: Qt would make it on the
// screen under the pointer, and a window made at one density and placed on a
// monitor of another is mapped at the wrong one.
class TOnOpenersScreen final : public QObject
{
public:
    TOnOpenersScreen(QWidget *Dialog, QWidget *Opener)
        : QObject(Dialog)
        , FDialog(Dialog)
        , FOpener(Opener)
    {
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Watched == FDialog && Event->type() == QEvent::Show && !Event->spontaneous() && FOpener
            && FOpener->windowHandle() && FDialog->windowHandle())
            if (QScreen *const screen = FOpener->windowHandle()->screen())
                FDialog->windowHandle()->setScreen(screen);
        return false;
    }

private:
    QWidget *FDialog;
    QPointer<QWidget> FOpener;
};

} // namespace

void MakeOnOpenersScreen(QWidget *Dialog, QWidget *Opener)
{
    if (!Opener)
        return;
    Dialog->installEventFilter(new TOnOpenersScreen(Dialog, Opener));
    if (Dialog->testAttribute(Qt::WA_WState_Created))
        return;
    QScreen *const screen = Opener->screen();
    if (!screen || screen->geometry().contains(Dialog->geometry().center()))
        return;
    Dialog->setScreen(screen);
    const QRect available = screen->availableGeometry();
    QRect placed(QPoint(), Dialog->size());
    placed.moveCenter(available.center());
    Dialog->move(placed.topLeft());
    Dialog->winId();
    // Placed by whoever places it at its showing (its centring, or Qt's
    // over its parent), as if it had not been moved.
    Dialog->setAttribute(Qt::WA_Moved, false);
}
