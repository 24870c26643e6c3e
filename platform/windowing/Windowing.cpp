/*
 * Picks which workarounds apply to the application, a window, a line edit or a dialog session, by
 * Qt's platform plugin at run time and by what was compiled in. Callers name only the occasion and
 * need not know the window system. QGuiApplication must exist before the first call that asks for
 * the platform, since that answer is kept.
 */
#include "Windowing.h"

#include "AtSpiLateActivation.h"
#include "BlockedWindowKeys.h"
#include "DensityRefit.h"
#include "Dialogs.h"
#include "FixedSizeNeverMaximised.h"
#include "FrameCentring.h"
#include "MadeOnOpenersScreen.h"
#include "SelectionAfterFocus.h"
#include "WaylandActivation.h"
#include "WaylandActivationOnceMapped.h"
#include "WaylandMinimise.h"
#include "WindowsErrorSound.h"
#include "WindowsSettingsChange.h"

#ifdef CALORIMO_X11
#include "X11BlockedClose.h"
#include "X11DialogKeys.h"
#include "X11Framing.h"
#include "X11WindowDestroyed.h"
#endif
#ifdef CALORIMO_X11_KEYBOARD
#include "X11AutoRepeat.h"
#endif

#include <QAbstractNativeEventFilter>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <utility>

namespace {

// The window system the program runs on, by Qt's platform plugin.
enum class TWindowSystem { X11, Wayland, Windows, Other };

TWindowSystem WindowSystem()
{
    // Worked out at the first call and kept for the life of the process: asked before Qt has
    // loaded its plugin, the name would be empty and Other would stick.
    static const TWindowSystem system = [] {
        const QString plugin = QGuiApplication::platformName();
        if (plugin == QLatin1String("xcb"))
            return TWindowSystem::X11;
        // A prefix, since Qt's Wayland plugins go by more than one name, such as wayland-egl.
        if (plugin.startsWith(QLatin1String("wayland")))
            return TWindowSystem::Wayland;
        if (plugin == QLatin1String("windows"))
            return TWindowSystem::Windows;
        return TWindowSystem::Other;
    }();
    return system;
}

#ifdef CALORIMO_X11
bool OnX11()
{
    return WindowSystem() == TWindowSystem::X11;
}
#else
// Built without X11 (platform/CMakeLists.txt requires it wherever Qt has its
// xcb plugin), so the program never runs there.
constexpr bool OnX11()
{
    return false;
}
#endif

} // namespace

std::unique_ptr<QAbstractNativeEventFilter> WatchSettingsChanges(std::function<void()> Changed)
{
#ifdef Q_OS_WIN
    return WatchWindowsSettings(std::move(Changed));
#else
    (void)Changed;
    // No filter outside Windows: the caller gets null, and Changed is dropped uncalled.
    return nullptr;
#endif
}

void UseApplicationWorkarounds(TKeyboard &Keyboard)
{
#ifdef CALORIMO_X11_KEYBOARD
    if (OnX11())
        UseDetectableAutoRepeat(Keyboard);
#else
    Q_UNUSED(Keyboard);
#endif
#ifdef CALORIMO_X11
    if (OnX11())
        ReportX11Framing();
#endif
    // Qt's AT-SPI bridge, the same on X11 and Wayland.
    if (WindowSystem() == TWindowSystem::X11 || WindowSystem() == TWindowSystem::Wayland)
        AnnounceActivationToLateAccessibility();
}

void UseWindowWorkarounds(QWidget *Window)
{
    KeepSizeOnEveryScreen(Window);
    NeverMaximiseFixedSize(Window);
}

void UseSelectOnFocusWorkarounds(QLineEdit *Edit)
{
#if QT_CONFIG(accessibility_atspi_bridge)
    AnnounceSelectionAfterFocus(Edit);
#else
    Q_UNUSED(Edit);
#endif
}

void CentreWhenShown(QWidget *Window)
{
    // On X11 this counts on ReportX11Framing, started by UseApplicationWorkarounds, to report the
    // steps of the framing.
    CentreFrameWhenShown(Window, OnX11() ? TFramingReports::WindowSystem : TFramingReports::Qt);
}

void UseMainWindowWorkarounds(QWidget *Window, std::function<void()> Ended)
{
#ifdef CALORIMO_X11
    if (OnX11())
        WhenX11WindowDestroyed(Window, std::move(Ended));
#else
    Q_UNUSED(Window);
    Q_UNUSED(Ended);
#endif
}

void SoundErrorBox()
{
    if (WindowSystem() == TWindowSystem::Windows)
        SoundWindowsErrorBox();
}

void UseDialogWorkarounds(TDialogSession &Session)
{
    // Two of the Wayland watchers start at the session's Began, so this has to run before the
    // session begins. The dialog must exist by now: given an opener, MakeOnOpenersScreen uses it
    // at once.
    QDialog *const dialog = Session.Dialog();
    MakeOnOpenersScreen(dialog, Session.Opener());
    if (OnX11()) {
#ifdef CALORIMO_X11
        HandBlockedX11KeysToDialog(Session);
        BringDialogBackOnX11Close(Session);
        // The session may be gone by the time the window's end is reported, so the callback holds
        // a guarded pointer.
        const QPointer<TDialogSession> session = &Session;
        WhenX11WindowDestroyed(dialog, [session] {
            if (session)
                session->EndAsClosed();
        });
#endif
    } else {
        AnswerKeysAtBlockedWindows(Session);
    }
    if (WindowSystem() == TWindowSystem::Wayland) {
        MapAgainWhenMinimised(Session);
        ActivateOpenerBeforeTheEnd(Session);
        ActivateDialogOnceMapped(Session);
    }
}
