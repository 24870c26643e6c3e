#pragma once

// Fonts as the window layouts give them: a face and a height in pixels.

#include <QFont>
#include <QString>

// A layout font: the face and a negative height, the character height in
// pixels. A .ui file can only say points, which land on other pixel sizes at
// other DPI settings, and the layouts' positions are in pixels. Where the
// face is missing the font matcher substitutes the system's sans-serif face.
QFont LayoutFont(const QString &Face, int Height);
