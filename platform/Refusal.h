#pragma once

// An edit the user made that the program refuses, told to the user.

class QString;
class QWidget;

// Sounds the platform's beep, where it has one (a Wayland compositor, and
// many an X server, sound none), and shows Why in a tooltip at Where's text
// cursor, which every platform Qt runs on shows; a screen reader reads it.
// The tooltip goes with the next input, or after a few seconds.
void ShowRefusal(QWidget *Where, const QString &Why);
