#include "X11WindowDestroyed.h"

#include "X11NativeEvents.h"

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace {

// What a window does when its X window is gone: a child of the window, found
// by its type.
class TWhenGone final : public QObject
{
public:
    TWhenGone(QWidget *Window, std::function<void()> Gone)
        : QObject(Window)
        , FGone(std::move(Gone))
    {
    }

    void Run()
    {
        if (FGone)
            FGone();
    }

private:
    std::function<void()> FGone;
};

class TDestroyedWindows final : public TX11EventReader
{
public:
    using TX11EventReader::TX11EventReader;

protected:
    void Read(quint8 Type, xcb_generic_event_t *Event) override
    {
        if (Type != XCB_DESTROY_NOTIFY)
            return;
        QWidget *const widget = X11TopLevel(reinterpret_cast<const xcb_destroy_notify_event_t *>(Event)->window);
        if (!widget || !widget->isVisible())
            return;
        // Told by its type; the class has no meta-object of its own, which
        // findChild would need.
        for (QObject *child : widget->children())
            if (auto *gone = dynamic_cast<TWhenGone *>(child))
                QMetaObject::invokeMethod(gone, &TWhenGone::Run, Qt::QueuedConnection);
    }
};

} // namespace

void WhenX11WindowDestroyed(QWidget *Window, std::function<void()> Gone)
{
    static QPointer<TDestroyedWindows> filter;
    if (!filter)
        filter = new TDestroyedWindows(qApp);
    new TWhenGone(Window, std::move(Gone));
}
