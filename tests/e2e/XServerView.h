#pragma once

// What the X server itself says of a window, on a connection of the test's
// own: its size in device pixels and the window it is transient for; what
// the screen shows; and a move asked by another client. Kept apart from Qt's headers, whose names
// the X headers would take for macros.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <memory>

class TXServerView
{
public:
    TXServerView();
    ~TXServerView();
    TXServerView(const TXServerView &) = delete;
    TXServerView &operator=(const TXServerView &) = delete;

    // Connects to $DISPLAY; false if there is none.
    bool Open();

    // The window's size in device pixels; empty if there is no such window.
    QSize Size(unsigned long Window);
    // The window named by its WM_TRANSIENT_FOR, 0 if none.
    unsigned long TransientFor(unsigned long Window);
    // The size of the default screen.
    QSize ScreenSize();
    // What the screen shows in Global, row by row, as 0xRRGGBB; empty if the
    // area is not on the screen.
    QList<unsigned> Pixels(const QRect &Global);
    // Asks that the window's client area stand with its top left at Global:
    // the window manager moves its frame there (as a drag of its title bar
    // ends); without one the window goes there at once.
    void Move(unsigned long Window, QPoint Global);

private:
    struct TDisplay;
    std::unique_ptr<TDisplay> FDisplay;
};
