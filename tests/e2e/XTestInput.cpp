#include "XTestInput.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

struct TXTestInput::TDisplay
{
    Display *Connection = nullptr;
    ~TDisplay()
    {
        if (Connection)
            XCloseDisplay(Connection);
    }
};

TXTestInput::TXTestInput()
    : FDisplay(std::make_unique<TDisplay>())
{
}

TXTestInput::~TXTestInput() = default;

QString TXTestInput::Open()
{
    FDisplay->Connection = XOpenDisplay(nullptr);
    if (!FDisplay->Connection)
        return QStringLiteral("cannot open the X display (run through tools/with-desktop)");
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(FDisplay->Connection, &event, &error, &major, &minor))
        return QStringLiteral("the X server has no XTest extension");
    return QString();
}

unsigned TXTestInput::Code(const char *KeyName) const
{
    return XKeysymToKeycode(FDisplay->Connection, XStringToKeysym(KeyName));
}

unsigned TXTestInput::UnmappedCode() const
{
    int minCode = 0, maxCode = 0, perCode = 0;
    XDisplayKeycodes(FDisplay->Connection, &minCode, &maxCode);
    KeySym *map = XGetKeyboardMapping(FDisplay->Connection, KeyCode(minCode),
                                      maxCode - minCode + 1, &perCode);
    if (!map)
        return 0;
    unsigned found = 0;
    for (int code = maxCode; code >= minCode && found == 0; --code) {
        bool unmapped = true;
        for (int i = 0; i < perCode; ++i)
            unmapped = unmapped && map[(code - minCode) * perCode + i] == NoSymbol;
        if (unmapped)
            found = unsigned(code);
    }
    XFree(map);
    return found;
}

void TXTestInput::Key(unsigned Code, bool Down)
{
    XTestFakeKeyEvent(FDisplay->Connection, Code, Down ? True : False, CurrentTime);
}

void TXTestInput::MoveTo(QPoint Global)
{
    XTestFakeMotionEvent(FDisplay->Connection, -1, Global.x(), Global.y(), CurrentTime);
}

void TXTestInput::Button(bool Down)
{
    XTestFakeButtonEvent(FDisplay->Connection, 1, Down ? True : False, CurrentTime);
}

void TXTestInput::SetAutoRepeat(unsigned Code, bool Repeats)
{
    XKeyboardControl control{};
    control.key = int(Code);
    control.auto_repeat_mode = Repeats ? AutoRepeatModeOn : AutoRepeatModeOff;
    XChangeKeyboardControl(FDisplay->Connection, KBKey | KBAutoRepeatMode, &control);
    Sync();
}

void TXTestInput::Sync()
{
    XSync(FDisplay->Connection, False);
}

unsigned long TXTestInput::CreateWindow()
{
    Display *display = FDisplay->Connection;
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 240, 120,
                                              0, BlackPixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, window, "Another application");
    XMapRaised(display, window);
    Sync();
    return window;
}

void TXTestInput::GiveKeyboard(unsigned long Window)
{
    XSetInputFocus(FDisplay->Connection, Window, RevertToParent, CurrentTime);
    Sync();
}

void TXTestInput::DestroyWindow(unsigned long Window)
{
    XDestroyWindow(FDisplay->Connection, Window);
    Sync();
}

unsigned long TXTestInput::KeyboardFocus()
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(FDisplay->Connection, &focus, &revert);
    return focus;
}

bool TXTestInput::KeyboardGrabbed()
{
    Display *display = FDisplay->Connection;
    const int status = XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync,
                                     GrabModeAsync, CurrentTime);
    if (status == GrabSuccess)
        XUngrabKeyboard(display, CurrentTime);
    Sync();
    return status == AlreadyGrabbed;
}

bool TXTestInput::Iconify(unsigned long Window)
{
    const bool sent = XIconifyWindow(FDisplay->Connection, Window,
                                     DefaultScreen(FDisplay->Connection)) != 0;
    Sync();
    return sent;
}

bool TXTestInput::Viewable(unsigned long Window)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(FDisplay->Connection, Window, &attributes) != 0
        && attributes.map_state == IsViewable;
}
