/*
 * Asks the X server about windows and screen contents, and moves windows, through an Xlib
 * connection held in a struct that the header only declares. Open() has to succeed before the
 * other calls, which hand the connection to Xlib unchecked. The connection closes with the object.
 */
#include "XServerView.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

struct TXServerView::TDisplay
{
    Display *Connection = nullptr;
    ~TDisplay()
    {
        if (Connection)
            XCloseDisplay(Connection);
    }
};

TXServerView::TXServerView()
    : FDisplay(std::make_unique<TDisplay>())
{
}

// Defined here, where TDisplay is complete, as unique_ptr needs to delete it.
TXServerView::~TXServerView() = default;

bool TXServerView::Open()
{
    FDisplay->Connection = XOpenDisplay(nullptr);
    return FDisplay->Connection != nullptr;
}

QSize TXServerView::Size(unsigned long Window)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(FDisplay->Connection, Window, &attributes))
        return {};
    return {attributes.width, attributes.height};
}

unsigned long TXServerView::TransientFor(unsigned long Window)
{
    ::Window owner = 0;
    return XGetTransientForHint(FDisplay->Connection, Window, &owner) ? owner : 0;
}

void TXServerView::Move(unsigned long Window, QPoint Global)
{
    XMoveWindow(FDisplay->Connection, Window, Global.x(), Global.y());
    // Waits until the server has handled the request; a window manager may still act on it later.
    XSync(FDisplay->Connection, False);
}


QSize TXServerView::ScreenSize()
{
    const int screen = DefaultScreen(FDisplay->Connection);
    return {DisplayWidth(FDisplay->Connection, screen), DisplayHeight(FDisplay->Connection, screen)};
}

QList<unsigned> TXServerView::Pixels(const QRect &Global)
{
    // XGetImage fails with BadMatch for an area reaching past the screen: 20 pixels wide from x
    // 1270 is refused on a 1280 wide screen.
    if (Global.isEmpty() || !QRect(QPoint(), ScreenSize()).contains(Global))
        return {};
    XImage *image = XGetImage(FDisplay->Connection, DefaultRootWindow(FDisplay->Connection), Global.x(),
                              Global.y(), unsigned(Global.width()), unsigned(Global.height()), AllPlanes,
                              ZPixmap);
    if (!image)
        return {};
    // Pixel (x, y) of the area ends up at index y * width + x.
    QList<unsigned> pixels;
    pixels.reserve(qsizetype(Global.width()) * Global.height());
    for (int y = 0; y < Global.height(); ++y)
        for (int x = 0; x < Global.width(); ++x)
            pixels.append(unsigned(XGetPixel(image, x, y)) & 0xffffffu);
    XDestroyImage(image);
    return pixels;
}
