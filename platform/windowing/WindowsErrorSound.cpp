#include "WindowsErrorSound.h"

#include <QtGlobal>

#ifdef Q_OS_WIN

#include <QAccessible>

#include <qt_windows.h>

void SoundWindowsErrorBox()
{
    // Qt's route (the box's Alert, once accessibility is active) plays the
    // same "SystemHand" from the user's scheme; one sound per box.
    if (QAccessible::isActive())
        return;
    // What Windows' own error boxes call: the scheme's "SystemHand".
    MessageBeep(MB_ICONHAND);
}

#else

void SoundWindowsErrorBox()
{
}

#endif
