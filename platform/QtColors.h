#pragma once

#include "Colors.h"

#include <QColor>

class QPalette;

// The colour that a TColor stands for on this widget: an RGB colour as it is;
// a system colour through the palette (clWindow the base, clBtnFace the button
// face, clWindowText the text, ...), so the program follows the desktop theme.
QColor ResolveColor(TColor Color, const QPalette &Palette);
