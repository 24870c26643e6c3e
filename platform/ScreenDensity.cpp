/*
 * Tells density changes by event type alone, keeping no state.
 */
#include "ScreenDensity.h"

#include <QEvent>

bool IsDensityChange(const QEvent *Event)
{
    // Qt before 6.6 has no DevicePixelRatioChange to test.
    return Event->type() == QEvent::ScreenChangeInternal
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
           || Event->type() == QEvent::DevicePixelRatioChange
#endif
        ;
}
