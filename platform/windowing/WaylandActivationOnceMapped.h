#pragma once

// Workaround: a dialog shown while keys are still being typed at the window
// it is opened over is left without the keyboard.
// Seen: mutter 43 on Wayland, Qt 6.4.2, wayland plugin: after a paste of
//   `abc`, the box answered by Return and `12` typed straight after, the box
//   that the 1 opened came up without the keyboard, which stayed with the
//   converter (8 of 14 tries). The session asks for the dialog's activation
//   as it shows it, and Qt sends the request at once, before mutter has
//   mapped the window; whenever a key was pressed at the converter between
//   that request and the box's mapping (the 2), mutter mapped the box
//   unfocused and did not keep the request (8 of 8).
// Qt bug: none found; QWaylandXdgSurface::requestActivate (Qt 6.4) sends the
//   request at once, mapped or not, and nothing in Qt says when the
//   compositor has mapped a window but the frame callback of its first frame.
// Covered by: tst_dialogsession (boxAsksForTheKeyboardOnceItIsShown: the
//   keyboard gone before the box's first frame, the box takes it after), by
//   hand on mutter (docs/desktops/mutter.md, 10 of 10).
// Drop when: mutter grants an activation asked for before the window is
//   mapped, or Qt's wayland plugin asks for it once the window is mapped.
// See docs/desktops/mutter.md.

class TDialogSession;

// Session's dialog asks for its activation once more when the compositor
// has shown its window (at the first update after the window's exposure at
// a showing, which Qt's wayland plugin delivers with the frame callback of
// the first frame), with the newest key or click, unless it has gone or
// another modal window stands over it by then. Needs Qt's wayland plugin.
void ActivateDialogOnceMapped(TDialogSession &Session);
