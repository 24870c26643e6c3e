#pragma once

// Workaround: a window centred on the screen stands off centre by the frame
// that the window manager adds only after it is shown.
// Seen: openbox 3.6 and fluxbox 1.3.5 on Xvfb, Qt 6.4.2, xcb plugin: the
//   converter and the About window centred by their client area stood half a
//   title bar too low, or where the window manager moved them while framing.
//   On Wayland the compositor places every window and nothing here moves it.
// Qt bug: none; Qt centres a window by its client area until the window
//   manager has reported the frame (_NET_FRAME_EXTENTS, after the map), and
//   has no request that centres the outer frame.
// Covered by: tst_desktop (startsCentredByItsFrame), tst_dialogs
//   (convertersSizeFollowsTheMonitorsDensity), tst_form1_window, tst_about.
// Drop when: Qt places a window by its frame before it is mapped (or the
//   program leaves the place to the window manager, as Wayland does).
// See docs/desktops/x11.md (Centred by the frame).

class QWidget;

// How the window system reports the framing of a window: through Qt's own
// move, resize and expose events, or (X11) through the window's own reparent,
// configure and property events, which X11Framing.h hands to
// FramingStepSeen.
enum class TFramingReports { Qt, WindowSystem };

// From now on Window is centred on the available area of its screen (that of
// its parent, if it has one) each time the program shows it (a restore from
// the task bar leaves it where it is), by its outer frame, title bar
// included, as a person sees it. The frame is known only once the window
// manager has framed the window: until then the frame of a window already
// framed stands in for it (none: the client area is centred), and the window
// is centred again by its real frame as soon as that is known.
void CentreFrameWhenShown(QWidget *Window, TFramingReports Reports);

// The window system did a step of framing Window (Answered: it reported the
// window's place); nothing if Window's centring is not waiting for one.
void FramingStepSeen(QWidget *Window, bool Answered);
