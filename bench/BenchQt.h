#pragma once

// What the Qt benchmark programs share: the offscreen platform unless the
// caller chose another, and a wait until a window is on the screen.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

#include <cstdlib>

// Before the QApplication exists.
inline void UseOffscreenPlatform()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

inline void WaitUntilExposed(QWidget *Window)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000
           && !(Window->windowHandle() && Window->windowHandle()->isExposed()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The first paint and whatever else the show posted.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}
