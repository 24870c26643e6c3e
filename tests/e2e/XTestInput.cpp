/*
 * Plays a keyboard and a mouse through XTest, and makes the window, focus, property and selection
 * requests that go with them, over one Xlib connection. Open() comes first, as the other methods
 * use the connection unchecked. Key, MoveTo and Button may leave their requests in Xlib's output
 * buffer, so a sequence of them ends with Sync() or with a method that itself syncs or waits for a
 * reply. OwnPrimarySelection() stores a text and claims the selection; requests for it are
 * answered from that text only while ServeSelection() runs, so it has to be called again and
 * again.
 */
#include "XTestInput.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

struct TXTestInput::TDisplay
{
    Display *Connection = nullptr;
    // The window that owns the primary selection, and the text it holds.
    Window SelectionOwner = 0;
    // Kept after the claim because requests for it arrive later, one for each paste or query.
    QByteArray Selection;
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
    // XTest wants somewhere to put these four numbers; the answer used is whether the extension is
    // there.
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(FDisplay->Connection, &event, &error, &major, &minor))
        return QStringLiteral("the X server has no XTest extension");
    return QString();
}

unsigned TXTestInput::Code(const char *KeyName) const
{
    // Gives 0 when no key of the current layout produces the symbol.
    return XKeysymToKeycode(FDisplay->Connection, XStringToKeysym(KeyName));
}

// Searches the server's keyboard map from the highest code down for a key whose entries are all
// NoSymbol. Key codes start at 8 or above, so 0 is free to mean that none was found.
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
        // The map holds perCode entries for each key, starting at minCode: with minCode 8 and
        // perCode 7, code 10 has entries 14 to 20.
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
    // The last argument is a delay in milliseconds, and CurrentTime is 0: no delay.
    XTestFakeKeyEvent(FDisplay->Connection, Code, Down ? True : False, CurrentTime);
}

void TXTestInput::MoveTo(QPoint Global)
{
    // Screen -1 stands for the one the pointer is on.
    XTestFakeMotionEvent(FDisplay->Connection, -1, Global.x(), Global.y(), CurrentTime);
}

void TXTestInput::Button(bool Down, unsigned Number)
{
    XTestFakeButtonEvent(FDisplay->Connection, Number, Down ? True : False, CurrentTime);
}

void TXTestInput::SetAutoRepeat(unsigned Code, bool Repeats)
{
    XKeyboardControl control{};
    control.key = int(Code);
    control.auto_repeat_mode = Repeats ? AutoRepeatModeOn : AutoRepeatModeOff;
    // KBKey confines the change to this one key; without it the mode would be set for the whole
    // keyboard.
    XChangeKeyboardControl(FDisplay->Connection, KBKey | KBAutoRepeatMode, &control);
    Sync();
}

void TXTestInput::Sync()
{
    // False keeps events that have already arrived in the queue, where ServeSelection() finds its
    // requests.
    XSync(FDisplay->Connection, False);
}

unsigned long TXTestInput::CreateWindow()
{
    Display *display = FDisplay->Connection;
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 240, 120,
                                              0, BlackPixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, window, "Another application");
    // With a window manager running, the mapping may still be pending when this method returns, so
    // the caller checks Viewable() before giving the window the keyboard.
    XMapRaised(display, window);
    Sync();
    return window;
}

void TXTestInput::GiveKeyboard(unsigned long Window)
{
    // The server answers with a BadMatch error if the window is not viewable yet.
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
    // The result can also be None (0) or PointerRoot (1), which are no windows.
    XGetInputFocus(FDisplay->Connection, &focus, &revert);
    return focus;
}

bool TXTestInput::KeyboardGrabbed()
{
    Display *display = FDisplay->Connection;
    // Tries the grab itself, as the server's refusal tells that another client holds one. A grab
    // that succeeds is given up at once, and the sync below sees to that before returning, so that
    // keys flow again.
    const int status = XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync,
                                     GrabModeAsync, CurrentTime);
    if (status == GrabSuccess)
        XUngrabKeyboard(display, CurrentTime);
    Sync();
    return status == AlreadyGrabbed;
}

bool TXTestInput::Iconify(unsigned long Window)
{
    // Sends a request to the root window for the window manager to act on; true means it was sent,
    // not that the window is minimised.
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

unsigned long TXTestInput::TopLevelAt(QPoint Global)
{
    Display *display = FDisplay->Connection;
    const Window root = DefaultRootWindow(display);
    int x = 0, y = 0;
    Window child = 0;
    // Translating from the root to itself leaves the point as it is; the call is made for child,
    // the root's mapped child at that point, or 0 when there is none.
    if (!XTranslateCoordinates(display, root, root, Global.x(), Global.y(), &x, &y, &child))
        return 0;
    return child;
}

unsigned long TXTestInput::TopLevelOf(unsigned long Window)
{
    Display *display = FDisplay->Connection;
    const ::Window root = DefaultRootWindow(display);
    ::Window window = Window;
    // Climbs until the parent is the root. A window inside a frame goes up to the frame, whose
    // parent is the root, and the frame is returned. The root itself has parent 0, which ends the
    // loop with 0.
    while (window != 0) {
        ::Window foundRoot = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &foundRoot, &parent, &children, &count))
            return 0;
        // Xlib allocates the list anew in each round, though just the parent is wanted.
        if (children)
            XFree(children);
        if (parent == root)
            return window;
        window = parent;
    }
    return 0;
}

void TXTestInput::SendClientMessage(unsigned long Window, const char *Type, unsigned long Value)
{
    Display *display = FDisplay->Connection;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window;
    event.xclient.message_type = XInternAtom(display, Type, False);
    // Format 32 makes the data an array of longs, even where long has 64 bits.
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(Value);
    // With an empty event mask the event goes to the client that created the window, whatever
    // events it has selected.
    XSendEvent(display, Window, False, NoEventMask, &event);
    XFlush(display);
}

void TXTestInput::AskToClose(unsigned long Window)
{
    // The message carries the protocol's atom as its first data word; closing is left to the
    // client.
    SendClientMessage(Window, "WM_PROTOCOLS", XInternAtom(FDisplay->Connection, "WM_DELETE_WINDOW", False));
}

bool TXTestInput::WindowManagerRuns()
{
    Display *display = FDisplay->Connection;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const bool read = XGetWindowProperty(display, DefaultRootWindow(display),
                                         XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), 0,
                                         1, False, XA_WINDOW, &type, &format, &count, &after, &data)
                      == Success;
    // Reading a missing property also returns Success, with type None and no items, so the type
    // and the count decide.
    const bool announced = read && type == XA_WINDOW && count == 1;
    if (data)
        XFree(data);
    return announced;
}

bool TXTestInput::Framed(unsigned long Window)
{
    Display *display = FDisplay->Connection;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const bool read = XGetWindowProperty(display, Window, XInternAtom(display, "_NET_FRAME_EXTENTS", False),
                                         0, 4, False, XA_CARDINAL, &type, &format, &count, &after, &data)
                      == Success;
    // The four numbers are the frame's left, right, top and bottom widths; their presence is what
    // counts, so zeros pass too.
    const bool framed = read && type == XA_CARDINAL && count == 4;
    if (data)
        XFree(data);
    return framed;
}

void TXTestInput::OwnPrimarySelection(const QByteArray &Text)
{
    Display *display = FDisplay->Connection;
    // One tiny window, never mapped, serves as owner for every later text as well.
    if (FDisplay->SelectionOwner == 0)
        FDisplay->SelectionOwner = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0,
                                                       1, 1, 0, 0, 0);
    // Stored before the claim, so a request that follows the claim finds the new text.
    FDisplay->Selection = Text;
    XSetSelectionOwner(display, XA_PRIMARY, FDisplay->SelectionOwner, CurrentTime);
    Sync();
}

void TXTestInput::ServeSelection()
{
    Display *display = FDisplay->Connection;
    // XPending does not block: the loop ends once the queue is empty. Events of other kinds are
    // taken out and dropped.
    while (XPending(display) > 0) {
        XEvent event{};
        XNextEvent(display, &event);
        if (event.type != SelectionRequest)
            continue;
        const XSelectionRequestEvent &request = event.xselectionrequest;
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        const Atom plain = XInternAtom(display, "text/plain;charset=utf-8", False);
        const Atom targets = XInternAtom(display, "TARGETS", False);
        XEvent notify{};
        // The reply repeats the request's window, selection, target and time, by which the
        // requestor recognises its answer.
        notify.xselection.type = SelectionNotify;
        notify.xselection.requestor = request.requestor;
        notify.xselection.selection = request.selection;
        notify.xselection.target = request.target;
        notify.xselection.time = request.time;
        // An old client names no property: the target is the property.
        const Atom property = request.property == None ? request.target : request.property;
        notify.xselection.property = property;
        // TARGETS asks which forms can be had; the answer is a list of atoms, TARGETS among them.
        if (request.target == targets) {
            const Atom offered[] = {targets, utf8, plain, XA_STRING};
            XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(offered), 4);
        } else if (request.target == utf8 || request.target == plain || request.target == XA_STRING) {
            XChangeProperty(display, request.requestor, property, request.target, 8,
                            PropModeReplace,
                            reinterpret_cast<const unsigned char *>(FDisplay->Selection.constData()),
                            int(FDisplay->Selection.size()));
        } else {
            // Property None tells the requestor that the form is refused, so it need not wait for
            // data.
            notify.xselection.property = None;
        }
        // Sent after the property is written, because the requestor reads it on this event.
        XSendEvent(display, request.requestor, False, NoEventMask, &notify);
        XFlush(display);
    }
}
