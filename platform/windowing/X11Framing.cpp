/*
 * Passes X events on to the centring code as steps in the framing of a window. The event type
 * decides which structure the window is read from, and ids that match no top-level widget are
 * dropped.
 */
#include "X11Framing.h"

#include "FrameCentring.h"
#include "X11NativeEvents.h"

#include <QApplication>
#include <QWidget>

namespace {

class TFramingEvents final : public TX11EventReader
{
public:
    using TX11EventReader::TX11EventReader;

protected:
    void Read(quint8 Type, xcb_generic_event_t *Event) override
    {
        xcb_window_t window = XCB_NONE;
        bool answered = false;
        switch (Type) {
        case XCB_PROPERTY_NOTIFY:
            window = reinterpret_cast<const xcb_property_notify_event_t *>(Event)->window;
            break;
        case XCB_CONFIGURE_NOTIFY:
            // Configure and reparent events name two windows: "event" is the one the notice was
            // reported to, "window" the one that changed, which is wanted here.
            window = reinterpret_cast<const xcb_configure_notify_event_t *>(Event)->window;
            answered = true;
            break;
        case XCB_REPARENT_NOTIFY:
            window = reinterpret_cast<const xcb_reparent_notify_event_t *>(Event)->window;
            break;
        default:
            return;
        }
        if (QWidget *widget = X11TopLevel(window))
            FramingStepSeen(widget, answered);
    }
};

} // namespace

void ReportX11Framing()
{
    new TFramingEvents(qApp);
}
