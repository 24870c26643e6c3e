#pragma once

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
// events. Needs a running QGuiApplication; returns whether it took effect
// (false on any other platform, Wayland and offscreen among them, and on a
// server without the XKB extension, which keeps Qt's own pairing).
bool UseDetectableAutoRepeat(TKeyboard &Keyboard);
