#pragma once

// Workaround: Windows sounds the system's error sound ("SystemHand" of the
// user's sound scheme) when an error box opens; Qt's QMessageBox does so on
// Windows only once a program of the UI Automation kind (a screen reader, a
// magnifier) has asked one of the program's windows for its accessibility
// (WM_GETOBJECT). Until then Qt's box opens without a sound.
// Seen: Qt 6.4.2, windows platform plugin (qwindowsuiaaccessibility.cpp:
//   the box's QAccessible::Alert plays the sound only after WM_GETOBJECT),
//   under Wine 8.0 on Xvfb: no MessageBeep and no PlaySound at the box.
// Qt bug: none filed.
// Covered by: tst_windowserrorbox (the calls that reach the system at each
//   box, counted at the program's imports: one MessageBeep(MB_ICONHAND)
//   without a screen reader, none more when the box is restored from
//   minimised, Qt's own PlaySound("SystemHand") and no beep once one has
//   asked).
// Drop when: Qt's box sounds on Windows whether accessibility is active or
//   not (tst_windowserrorbox then sees two sounds without a screen reader).
// See docs/windows.md (Platform services on Windows).

// As the error box shows, on Qt's windows platform: the system's error
// sound, unless Qt's accessibility, active since a screen reader asked,
// plays it itself. Elsewhere nothing.
void SoundWindowsErrorBox();
