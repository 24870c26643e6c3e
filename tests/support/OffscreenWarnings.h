#pragma once

// The offscreen platform, on which the tests run, cannot raise a window and
// says so each time a modal window (the About window, an error box) is shown:
// "This plugin does not support raise()"; it says as much when an error box
// sizes itself (propagateSizeHints) and when a context menu grabs the
// keyboard. Said tens of times a run, these bury the messages that matter.
// DropOffscreenPlatformWarnings() drops these three texts, and only them:
// every other message still reaches QtTest.

#include <QGuiApplication>
#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

namespace OffscreenWarnings {

inline QtMessageHandler &Next()
{
    static QtMessageHandler next = nullptr;
    return next;
}

inline void Filter(QtMsgType Type, const QMessageLogContext &Context, const QString &Message)
{
    if (Type == QtWarningMsg
        && (Message == QLatin1String("This plugin does not support raise()")
            || Message == QLatin1String("This plugin does not support propagateSizeHints()")
            || Message == QLatin1String("This plugin does not support grabbing the keyboard")))
        return;
    Next()(Type, Context, Message);
}

} // namespace OffscreenWarnings

// Call once the test has started (in initTestCase or later): QtTest installs
// its own message handler when it starts, which this one then passes on to.
inline void DropOffscreenPlatformWarnings()
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        return;
    const QtMessageHandler previous = qInstallMessageHandler(OffscreenWarnings::Filter);
    // Called again, the filter stays in place once, before the same handler.
    if (previous != OffscreenWarnings::Filter)
        OffscreenWarnings::Next() = previous;
}
