#pragma once

// Workaround: a held key on X11 arrives as many keystrokes.
// Seen: every X11 desktop (openbox, fluxbox, no window manager, Xwayland), Qt
//   6.4.2, xcb plugin: a held minus typed many minus signs, a held Enter
//   clicked many times, whenever the program read its queue a little late.
// Qt bug: none filed; Qt pairs the server's release and press of a repeat
//   only by looking ahead in the events it has read (QXcbKeyboard).
// Covered by: tst_desktop (heldKeyArrivesAsOnePressRepeatsAndOneRelease,
//   enterHeldOnTheAboutButtonOpensItOnce, enterHeldInTheAboutWindowClosesItOnce,
//   minusHeldAfterFiveReportsOnceAtTheRelease), tst_keyboard.
// Drop when: Qt's xcb plugin asks for detectable auto-repeat itself and tells
//   the repeats by their flag.
// See docs/desktops/x11.md.
//
// A held key on an X11 desktop. Left to itself the X server sends a release
// and a new press for every repeat of a held key, and Qt tells them from real
// keystrokes only by looking ahead in the events it has already read: a
// program that is a little slow to read its queue sees a held minus as many
// separate keystrokes, a held Enter as many clicks.

class TKeyboard;

// Asks the X server for detectable auto-repeat on the application's own
// connection: no release until the key really goes up. From then on the
// server's key presses and releases, and which keys are down when the
// keyboard comes back to the program, are told to Keyboard, which takes a
// press of a key already down for a repeat (Keyboard.h): a held key is one
// press, its repeats and one release, however late the program reads its
// events. Needs a running QGuiApplication on Qt's xcb plugin (windowing/Windowing.cpp
// chooses it there only); a server without the XKB extension keeps Qt's own
// pairing.
void UseDetectableAutoRepeat(TKeyboard &Keyboard);
