#pragma once

// Workaround: a change of the user's regional settings (the decimal
// separator among them) reaches a program on Windows only as the window
// message WM_SETTINGCHANGE, and after Explorer restarts as the registered
// message "TaskbarCreated"; Qt turns neither into a locale change.
// Seen: Qt 6.4.2, windows platform plugin, under Wine 8.0 on Xvfb (the
//   messages reach Qt's native event filters as "windows_generic_MSG"; no
//   QEvent::LocaleChange follows).
// Qt bug: none filed; Qt 6.4's windows plugin reads the system locale once.
// Covered by: tst_windowssettings (the messages sent to a window of the
//   program, the separator read again through the application object's
//   format settings source; Wine answers a process's locale queries from
//   what it read at the start, so the system's own new answer is not shown).
// Drop when: Qt sends QEvent::LocaleChange for WM_SETTINGCHANGE "intl" and
//   re-reads the system locale then (the application object re-reads at
//   that event already).
// See docs/windows.md (Platform services on Windows).

#include <QAbstractNativeEventFilter>

#include <functional>
#include <memory>

// From now on Changed runs at each WM_SETTINGCHANGE and "TaskbarCreated"
// message that a window of the program receives, until the returned filter
// is destroyed. On other systems there is nothing to watch: null.
std::unique_ptr<QAbstractNativeEventFilter> WatchWindowsSettings(std::function<void()> Changed);
