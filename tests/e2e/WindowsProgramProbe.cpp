// The probe of the Windows program (ProgramProbe.h), for the desktop group
// that drives calorimo.exe under Wine with real X input from the Linux side
// (tst_windows_desktop). There is no X connection on this side of Wine, so
// there is no synchronisation through the X server: the test waits by asking
// for the state until what it expects shows, and orders its steps by the key
// and button events the program has counted. The requests, one a line on
// standard input, each answered with "probe TOKEN {state}" on standard
// output once the event loop has run the events queued before it:
//   TOKEN state          the state
//   TOKEN copy TEXT      TEXT on the clipboard, as another program puts it
//                        there (CF_UNICODETEXT), then the state
//   TOKEN quit           the state, then the program ends as its window's
//                        close ends it
// The first answer, token 0, is sent at the start.
//
// The state: both fields' texts, the active window and the focus, the text
// of every error box shown so far, how often About was shown, the keys that
// reached the program's windows (by Qt key: presses and releases), the mouse
// buttons it took (client area and frame), and each visible window with its
// title as Windows has it, whether it is enabled, its frame (as Qt reckons
// it, and GetWindowRect), its client area, its
// screen's work area, the centres and rectangles of its named controls and
// the centre of its close box (where the frame answers HTCLOSE).

#include "ProgramProbe.h"

#include "Classes.h"
#include "Forms.h"
#include "ProbeState.h"
#include "UAbout.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMetaObject>
#include <QScreen>
#include <QWidget>

#include <windows.h>

#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

using ProbeState::Answer;
using ProbeState::Rect;
using ProbeState::WindowName;

QJsonArray Rect(const RECT &R)
{
    return {int(R.left), int(R.top), int(R.right - R.left), int(R.bottom - R.top)};
}

class TProbe final : public QObject, public QAbstractNativeEventFilter
{
public:
    explicit TProbe(QObject *Parent)
        : QObject(Parent)
    {
        qApp->installEventFilter(this);
        qApp->installNativeEventFilter(this);
        // Standard input is read on a thread of its own (a pipe has no
        // notifier on Windows); each line is handled on the main thread.
        std::thread([this] {
            char line[4096];
            while (std::fgets(line, sizeof line, stdin)) {
                const QString request = QString::fromUtf8(line).trimmed();
                QMetaObject::invokeMethod(this, [this, request] { Request(request); }, Qt::QueuedConnection);
            }
            // The test has gone: so does the program.
            QMetaObject::invokeMethod(this, [] { Application->Terminate(); }, Qt::QueuedConnection);
        }).detach();
        Answer(0, State());
    }

    ~TProbe() override { qApp->removeNativeEventFilter(this); }

    // The buttons as Windows delivers them, also to a window that a modal
    // one blocks (Qt never sees those).
    bool nativeEventFilter(const QByteArray &EventType, void *Message, qintptr *) override
    {
        if (EventType != "windows_generic_MSG")
            return false;
        const MSG *message = static_cast<const MSG *>(Message);
        switch (message->message) {
        case WM_LBUTTONUP:
        case WM_NCLBUTTONUP:
            ++FButtonReleases;
            break;
        default:
            break;
        }
        return false;
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Watched == &FKeyCounter)
            return false;
        switch (Event->type()) {
        case QEvent::Show:
            if (Watched->isWindowType())
                Watched->installEventFilter(&FKeyCounter);
            if (Event->spontaneous())
                break;
            if (const auto *box = qobject_cast<QMessageBox *>(Watched))
                FBoxes << box->text();
            else if (qobject_cast<TFormAbout *>(Watched))
                ++FAboutShown;
            break;
        default:
            break;
        }
        return false;
    }

private:
    void Request(const QString &Line)
    {
        const qsizetype space = Line.indexOf(u' ');
        if (space < 0)
            return;
        const quint32 token = Line.left(space).toUInt();
        const QString rest = Line.mid(space + 1);
        const QString command = rest.section(u' ', 0, 0);
        if (command == u"copy")
            Copy(rest.section(u' ', 1));
        Answer(token, State());
        if (command == u"quit")
            Application->Terminate();
    }

    static void Copy(const QString &Text)
    {
        if (!OpenClipboard(nullptr))
            return;
        EmptyClipboard();
        const std::wstring text = Text.toStdWString();
        const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
        if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
            if (void *to = GlobalLock(memory)) {
                std::memcpy(to, text.c_str(), bytes);
                GlobalUnlock(memory);
                if (!SetClipboardData(CF_UNICODETEXT, memory))
                    GlobalFree(memory);
            } else {
                GlobalFree(memory);
            }
        }
        CloseClipboard();
    }

    QJsonObject State() const
    {
        QJsonObject state = ProbeState::FieldsAndFocus();
        state[QStringLiteral("boxes")] = QJsonArray::fromStringList(FBoxes);
        state[QStringLiteral("aboutShown")] = FAboutShown;
        state[QStringLiteral("buttonReleases")] = FButtonReleases;
        QJsonObject keys;
        for (auto key = FKeyCounter.Keys.cbegin(); key != FKeyCounter.Keys.cend(); ++key)
            keys[QString::number(key.key())] = QJsonArray{key.value()[0], key.value()[1]};
        state[QStringLiteral("qtKeys")] = keys;
        QJsonArray windows;
        for (const QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible())
                windows.append(Window(window));
        state[QStringLiteral("windows")] = windows;
        return state;
    }

    static QJsonObject Window(const QWidget *Window)
    {
        QJsonObject one;
        const HWND handle = reinterpret_cast<HWND>(Window->winId());
        one[QStringLiteral("name")] = WindowName(Window);
        one[QStringLiteral("id")] = qint64(reinterpret_cast<quintptr>(handle));
        wchar_t title[256] = {};
        GetWindowTextW(handle, title, int(std::size(title)));
        one[QStringLiteral("title")] = QString::fromWCharArray(title);
        one[QStringLiteral("enabled")] = bool(IsWindowEnabled(handle));
        // The frame as Qt reckons it, by which the program places its
        // windows (Windows 10 draws no more of it: its resize borders are
        // invisible), and the window's whole rectangle as Windows has it.
        RECT frame{};
        GetWindowRect(handle, &frame);
        one[QStringLiteral("framed")] = true;
        one[QStringLiteral("frame")] = Rect(Window->frameGeometry());
        one[QStringLiteral("windowRect")] = Rect(frame);
        one[QStringLiteral("client")] = Rect(Window->geometry());
        if (const QScreen *screen = Window->screen())
            one[QStringLiteral("screen")] = Rect(screen->availableGeometry());
        ProbeState::AddControls(Window, one);
        if (const QJsonArray close = CloseBox(handle, frame); !close.isEmpty())
            one[QStringLiteral("closeBox")] = close;
        return one;
    }

    // The middle of the frame's close box, where the frame's own hit test
    // answers HTCLOSE: along the caption's middle row from the right, then up
    // and down from the middle of what answered there; empty if nothing does.
    static QJsonArray CloseBox(HWND Handle, const RECT &Frame)
    {
        const auto closeAt = [Handle](int X, int Y) {
            return SendMessageW(Handle, WM_NCHITTEST, 0, MAKELPARAM(X, Y)) == HTCLOSE;
        };
        const int row = Frame.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
        int right = Frame.right - 1;
        while (right > Frame.right - 120 && right > Frame.left && !closeAt(right, row))
            --right;
        if (!closeAt(right, row))
            return {};
        int left = right;
        while (left > Frame.left && closeAt(left - 1, row))
            --left;
        const int x = (left + right) / 2;
        int top = row, bottom = row;
        while (top > Frame.top && closeAt(x, top - 1))
            --top;
        while (bottom < Frame.bottom - 1 && closeAt(x, bottom + 1))
            ++bottom;
        return {x, (top + bottom) / 2};
    }

    // The key events that reach a window, by Qt key: presses and releases.
    class TKeyCounter final : public QObject
    {
    public:
        QHash<int, std::array<int, 2>> Keys;

    protected:
        bool eventFilter(QObject *, QEvent *Event) override
        {
            if (Event->type() == QEvent::KeyPress || Event->type() == QEvent::KeyRelease)
                ++Keys[static_cast<const QKeyEvent *>(Event)->key()][Event->type() == QEvent::KeyPress ? 0 : 1];
            return false;
        }
    };

    TKeyCounter FKeyCounter;
    int FButtonReleases = 0;
    QStringList FBoxes;
    int FAboutShown = 0;
};

} // namespace

void InstallProgramProbe()
{
    new TProbe(qApp);
}
