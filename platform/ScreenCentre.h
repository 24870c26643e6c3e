#pragma once

// Windows centred on the screen by their outer frame, title bar included, as
// a person sees them; not by their client area, which would stand half a
// title bar too low.

class QWidget;

// From now on Window is centred on the available area of its screen (that of
// the window that was active when it shows, if any) each time the
// program shows it (a restore from the task bar leaves it where it is). The
// frame is known only once the window manager has framed the window: until
// then the frame of a window already framed stands in for it (none: the
// client area is centred), and the window is centred again by its real frame
// as soon as that is known.
void CentreFrameWhenShown(QWidget *Window);
