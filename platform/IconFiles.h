#pragma once

// An icon made of picture files, one per size, that reads none of them until
// a picture is asked for. The window icon is set at start-up, but only some
// platforms ever draw or send it (X11 sends every size to the window manager
// when the window is made, a Wayland frame draws a small one, the offscreen
// platform none); reading and decoding the files then, and only then, keeps
// that work out of the start-up where nobody looks.

#include <QIcon>
#include <QList>
#include <QSize>
#include <QString>

#include <utility>

// Files gives each picture's file (a resource path will do) and its size in
// pixels; the sizes are taken on trust until the files are read.
QIcon IconFromFiles(const QList<std::pair<QString, QSize>> &Files);
