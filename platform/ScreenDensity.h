#pragma once

// Windows that keep their size on screens of different density. Qt's xcb
// plugin keeps a window's size in device pixels when the window moves to a
// monitor of another scale: a fixed-size window dragged from a screen at
// scale 1 to one at scale 2 keeps its device pixels, shows a quarter of its
// content and cannot be resized to show the rest; dragged back, it keeps the
// doubled size with its content in a corner.

class QEvent;
class QWidget;

// Whether Event, delivered to a widget, says that the density it is drawn at
// may have changed: a move to another screen, or its screen's new scale.
bool IsDensityChange(const QEvent *Event);

// From now on Window keeps its size in logical pixels whenever it moves to
// another screen (or its screen changes scale): its window is resized to as
// many device pixels as the new density asks for, its size limits with it.
// A window of fixed size is never maximised either: asked to be, by its frame
// or its window manager, it is given back its place.
void KeepSizeOnEveryScreen(QWidget *Window);
