#pragma once

// Workaround (with FrameCentring.h): the window manager's last step of
// framing a window may come after the last move or expose that Qt reports.
// Seen: openbox 3.6 on Xvfb, Qt 6.4.2, xcb plugin: openbox announced the
//   frame's extents after the converter's last configure, and a centring
//   that waited for Qt's events stayed half a title bar too low.
// Qt bug: none; Qt reports no event for a reparent or a property change.
// Covered by: tst_desktop (startsCentredByItsFrame).
// Drop when: FrameCentring.h goes.
// See docs/desktops/x11.md (Centred by the frame).

// From now on the X server's reparent, configure and property events for a
// window of the program count as steps of its framing (FramingStepSeen),
// read on Qt's own connection. Needs a running QGuiApplication on Qt's xcb
// plugin.
void ReportX11Framing();
