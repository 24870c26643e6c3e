#include "X11Framing.h"

#include "FrameCentring.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QObject>
#include <QWidget>

#include <xcb/xcb.h>

namespace {

class TFramingEvents final : public QObject, public QAbstractNativeEventFilter
{
public:
    using QObject::QObject;

    bool nativeEventFilter(const QByteArray &EventType, void *Message, qintptr *) override
    {
        if (EventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(Message);
        xcb_window_t window = XCB_NONE;
        bool answered = false;
        switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY:
            window = static_cast<const xcb_property_notify_event_t *>(Message)->window;
            break;
        case XCB_CONFIGURE_NOTIFY:
            window = static_cast<const xcb_configure_notify_event_t *>(Message)->window;
            answered = true;
            break;
        case XCB_REPARENT_NOTIFY:
            window = static_cast<const xcb_reparent_notify_event_t *>(Message)->window;
            break;
        default:
            return false;
        }
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->internalWinId() == window)
                FramingStepSeen(widget, answered);
        return false;
    }
};

} // namespace

void ReportX11Framing()
{
    qApp->installNativeEventFilter(new TFramingEvents(qApp));
}
