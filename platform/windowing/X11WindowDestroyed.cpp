#include "X11WindowDestroyed.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <xcb/xcb.h>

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

class TDestroyedWindows final : public QObject, public QAbstractNativeEventFilter
{
public:
    using QObject::QObject;

    bool nativeEventFilter(const QByteArray &EventType, void *Message, qintptr *) override
    {
        if (EventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(Message);
        if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
            return false;
        const xcb_window_t destroyed = static_cast<const xcb_destroy_notify_event_t *>(Message)->window;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->internalWinId() != destroyed || !widget->isVisible())
                continue;
            // Told by its type; the class has no meta-object of its own,
            // which findChild would need.
            for (QObject *child : widget->children())
                if (auto *gone = dynamic_cast<TWhenGone *>(child))
                    QMetaObject::invokeMethod(gone, &TWhenGone::Run, Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

void WhenX11WindowDestroyed(QWidget *Window, std::function<void()> Gone)
{
    static QPointer<TDestroyedWindows> filter;
    if (!filter) {
        filter = new TDestroyedWindows(qApp);
        qApp->installNativeEventFilter(filter);
    }
    new TWhenGone(Window, std::move(Gone));
}
