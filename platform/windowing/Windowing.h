#pragma once

// The one place that chooses, at run time, which of the window-system
// workarounds in this folder apply: by the platform plugin Qt runs on, read
// once. Each workaround is a file of its own, whose head says what it works
// around, where it was seen, the Qt bug if there is one, the test that
// covers it and when it can be dropped. Everything else of platform/ is the
// same on every window system, but for two services that Windows gives as a
// system (docs/windows.md): the regional settings read from it (Forms.cpp)
// and Qt's catalogues carried inside the program (QtTranslations.cpp).
//
// X11: every workaround here that reads or rewrites the X server's events
// needs Qt's own xcb connection, and reads them through X11NativeEvents.h,
// which they share (no workaround itself); a build for a Qt with the xcb
// plugin has them all (the build requires libxcb, platform/CMakeLists.txt),
// so the program never runs on X11 without its routes. Windows: its files
// (Windows<What>.cpp, compiled by every build with their bodies under
// Q_OS_WIN) are chosen here under Q_OS_WIN, where no other window system runs.
// See docs/desktops/README.md (each desktop's page) and docs/windows.md.

#include <functional>
#include <memory>

class QAbstractNativeEventFilter;
class QLineEdit;
class QWidget;
class TDialogSession;
class TKeyboard;

// The application object, once: Changed runs at each change of the
// system's regional settings that only window messages announce (Windows),
// until the returned filter is destroyed; null where nothing is watched.
std::unique_ptr<QAbstractNativeEventFilter> WatchSettingsChanges(std::function<void()> Changed);

// Once, after the application object has started: what applies to the whole
// application (on X11, held keys as one press; Keyboard hears of them; on X11
// and Wayland, a window activated before the screen reader's bridge runs is
// told to it once it does).
void UseApplicationWorkarounds(TKeyboard &Keyboard);

// A window of the program, when it is made: it keeps its size in logical
// pixels on every screen, and a window of fixed size is never maximised.
void UseWindowWorkarounds(QWidget *Window);

// A line edit that selects its text as it gains the focus: where a screen
// reader would hear of the selection before the focus (Qt's AT-SPI bridge),
// the selection is announced again once the focus is, and its value is said
// once.
void UseSelectOnFocusWorkarounds(QLineEdit *Edit);

// A window that is centred on the screen at each showing (Position
// poScreenCenter), by its frame as the window manager draws it.
void CentreWhenShown(QWidget *Window);

// The main window: another client destroying its window ends the program as
// a close would (Ended runs).
void UseMainWindowWorkarounds(QWidget *Window, std::function<void()> Ended);

// The error box, as it shows: the system's error sound where Qt's box makes
// none (Windows).
void SoundErrorBox();

// A dialog's session, when its dialog is given to it (Dialogs.h): made on its
// opener's screen, its answer keys typed at a blocked window, a close of a
// blocked window, a minimise that cannot be undone, its window destroyed by
// another client.
void UseDialogWorkarounds(TDialogSession &Session);
