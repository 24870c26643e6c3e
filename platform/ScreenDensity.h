#pragma once

// The density a widget is drawn at, for pictures chosen by it (the About
// picture, the box's stop icon).

class QEvent;

// Whether Event, delivered to a widget, says that the density it is drawn at
// may have changed: a move to another screen, or its screen's new scale.
bool IsDensityChange(const QEvent *Event);
