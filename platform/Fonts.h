#pragma once

// Fonts as the window layouts and the drawing surfaces give them: a face, a
// height in pixels, a colour and a style.

#include "Colors.h"

#include <QFlags>
#include <QFont>
#include <QString>

// A layout font: the face and a negative height, the character height in
// pixels. A .ui file can only say points, which land on other pixel sizes at
// other DPI settings, and the layouts' positions are in pixels. Where the
// face is missing the font matcher substitutes the system's sans-serif face.
QFont LayoutFont(const QString &Face, int Height);

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

// A font description. A negative Height is the character height in pixels; a
// positive one is taken as the pixel size as well (no cell heights here).
struct TFont
{
    QString Name;
    int Height = -11;
    TColor Color = clWindowText;
    TFontStyles Style;

    bool operator==(const TFont &) const = default;
};

// The Qt font for a description: pixel-sized, greyscale-antialiased so that a
// glyph's pixels are shades of exactly its colour on any desktop setting.
QFont ToQFont(const TFont &Font);

// The height of a line of text in Font, in logical pixels, whatever the text
// holds: the face's ascent and descent at its size, the cell that a canvas
// draws a text in (TCanvas::TextHeight). Lines set one under the other at
// this distance keep apart.
int LineHeight(const TFont &Font);
