#pragma once

// A keyboard and a mouse on an X display of their own connection, through the
// XTest extension: the events reach the program as a person's would, through
// the X server, its auto-repeat and its window manager. Kept apart from Qt's
// headers, whose names the X headers would take for macros.

#include <QByteArray>
#include <QPoint>
#include <QString>

#include <memory>

class TXTestInput
{
public:
    TXTestInput();
    ~TXTestInput();
    TXTestInput(const TXTestInput &) = delete;
    TXTestInput &operator=(const TXTestInput &) = delete;

    // Connects to $DISPLAY; an empty text when the display and XTest are there.
    QString Open();

    // The key code of a key symbol named as X names it ("3", "minus", "Tab").
    unsigned Code(const char *KeyName) const;
    // A key code that no key symbol is mapped to (0 if none): a key that means
    // nothing to any program.
    unsigned UnmappedCode() const;

    void Key(unsigned Code, bool Down);
    void MoveTo(QPoint Global);
    // Button 1 is the left one, 2 the middle one, 3 the right one.
    void Button(bool Down, unsigned Number = 1);
    // Whether the key repeats while held down (the server's setting, for
    // every client).
    void SetAutoRepeat(unsigned Code, bool Repeats);
    // Returns once the server has made every event asked for so far.
    void Sync();
    // Sends a client message of the type named Type, Value in its first data
    // word, to Window: after every event that the input sent before it made
    // for that window's client.
    void SendClientMessage(unsigned long Window, const char *Type, unsigned long Value);
    // Asks Window's client to close it, as a window manager's close button
    // or a task bar's close does (WM_DELETE_WINDOW).
    void AskToClose(unsigned long Window);

    // Whether a window manager has announced itself on the root window.
    bool WindowManagerRuns();
    // Whether the window manager has framed Window and said how (the frame
    // extents property).
    bool Framed(unsigned long Window);

    // Makes Text the primary selection, owned by this connection, and answers
    // requests for it whenever ServeSelection() runs (the text as UTF-8 and
    // Latin-1 strings, and the list of the two).
    void OwnPrimarySelection(const QByteArray &Text);
    void ServeSelection();

    // A plain window of this connection: another application as far as the
    // program can tell. Mapped; once it is viewable it can take the keyboard.
    unsigned long CreateWindow();
    void GiveKeyboard(unsigned long Window);
    void DestroyWindow(unsigned long Window);

    // The window that has the keyboard, as the X server sees it.
    unsigned long KeyboardFocus();

    // Whether another client holds the keyboard grabbed, so that no key
    // reaches the window that has the focus.
    bool KeyboardGrabbed();

    // What a title bar's minimise button asks of the window manager.
    bool Iconify(unsigned long Window);
    // Whether the window is mapped and all its ancestors are: on the screen.
    bool Viewable(unsigned long Window);
    // The uppermost window at a point of the screen, of those the root
    // holds (a window manager's frame, where it frames them); and the one
    // of those that holds Window (Window itself where nobody frames it);
    // 0 where none.
    unsigned long TopLevelAt(QPoint Global);
    unsigned long TopLevelOf(unsigned long Window);

private:
    struct TDisplay;
    std::unique_ptr<TDisplay> FDisplay;
};
