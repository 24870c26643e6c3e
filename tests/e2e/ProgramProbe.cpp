#include "ProgramProbe.h"

#include "Classes.h"
#include "Forms.h"
#include "Keyboard.h"
#include "ProbeState.h"
#include "QtStrings.h"
#include "UAbout.h"
#include "Unit1.h"
#include "zelEdit.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QPixmap>
#include <QResizeEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QSocketNotifier>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char SyncAtomName[] = "_CALORIMO_PROBE_SYNC";
// Turns of the event loop between reading a synchronisation and answering it:
// the input read before it goes to the windows in the next turn, and what
// their handlers post runs in the turns after.
constexpr int DrainTurns = 3;

using ProbeState::Answer;
using ProbeState::Rect;
using ProbeState::WindowName;

class TProbe final : public QObject, public QAbstractNativeEventFilter
{
public:
    explicit TProbe(QObject *Parent)
        : QObject(Parent)
        , FInput(STDIN_FILENO, QSocketNotifier::Read, this)
    {
        auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11) {
            std::fprintf(stderr, "the desktop tests' probe needs the X11 platform\n");
            std::_Exit(3);
        }
        FConnection = x11->connection();
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data;
        // An input-only window that is never mapped: the window manager never
        // sees it, and client messages sent to it come to this connection.
        FWindow = xcb_generate_id(FConnection);
        xcb_create_window(FConnection, XCB_COPY_FROM_PARENT, FWindow, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            FConnection, xcb_intern_atom(FConnection, 0, std::strlen(SyncAtomName), SyncAtomName),
            nullptr);
        FSyncAtom = atom ? atom->atom : XCB_NONE;
        std::free(atom);
        const char xinput[] = "XInputExtension";
        xcb_query_extension_reply_t *extension = xcb_query_extension_reply(
            FConnection, xcb_query_extension(FConnection, std::strlen(xinput), xinput), nullptr);
        FXInputOpcode = extension && extension->present ? extension->major_opcode : 0;
        std::free(extension);
        xcb_flush(FConnection);

        qApp->installEventFilter(this);
        qApp->installNativeEventFilter(this);
        connect(&FInput, &QSocketNotifier::activated, this, [this] { ReadRequests(); });
        Answer(0, QJsonObject{{QStringLiteral("probe"), qint64(FWindow)}});
    }

    ~TProbe() override { qApp->removeNativeEventFilter(this); }

    // Read in the order the X server sent the events: the synchronisations
    // among the input, and the buttons released, even those Qt then drops
    // for a window that a modal one blocks.
    bool nativeEventFilter(const QByteArray &EventType, void *Message, qintptr *) override
    {
        if (EventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(Message);
        const quint8 type = event->response_type & 0x7f;
        if (type == XCB_CLIENT_MESSAGE) {
            const auto *message = static_cast<const xcb_client_message_event_t *>(Message);
            if (message->window != FWindow || message->type != FSyncAtom)
                return false;
            const quint32 token = message->data.data32[0];
            AnswerAfterDrain(token, DrainTurns);
            return true;
        }
        if (type == XCB_BUTTON_RELEASE)
            ++FButtonReleases;
        // An XInput 2 event: the extension's code in the second byte, its own
        // type in the 16 bits after the length.
        if (type == XCB_GE_GENERIC && FXInputOpcode != 0) {
            const auto *generic = static_cast<const xcb_ge_generic_event_t *>(Message);
            const int buttonRelease = 5;
            if (generic->extension == FXInputOpcode && generic->event_type == buttonRelease)
                ++FButtonReleases;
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
        case QEvent::Expose:
            // The keys are counted on each window, after whatever the
            // application's own filters made of them: as the widgets get them.
            if (Watched->isWindowType())
                Watched->installEventFilter(&FKeyCounter);
            break;
        default:
            break;
        }
        switch (Event->type()) {
        case QEvent::Show:
            if (Event->spontaneous())
                break;
            if (const auto *box = qobject_cast<QMessageBox *>(Watched))
                FBoxes << box->text();
            else if (qobject_cast<TFormAbout *>(Watched))
                ++FAboutShown;
            break;
        case QEvent::WindowStateChange:
            if (const auto *about = qobject_cast<TFormAbout *>(Watched);
                about && about->windowState().testFlag(Qt::WindowMinimized))
                ++FAboutMinimised;
            else if (const auto *box = qobject_cast<QMessageBox *>(Watched);
                     box && box->windowState().testFlag(Qt::WindowMinimized))
                ++FBoxesMinimised;
            else if (const auto *converter = qobject_cast<TForm1 *>(Watched);
                     converter && converter->windowState().testFlag(Qt::WindowMinimized))
                ++FConverterMinimised;
            break;
        case QEvent::Resize:
            // The window system's reports only (the program never resizes
            // it), and only those the user could see: before its first
            // exposure a window may still be settling on its screen.
            if (const auto *about = qobject_cast<TFormAbout *>(Watched); about && Event->spontaneous()
                && about->windowHandle() && about->windowHandle()->isExposed()
                && static_cast<const QResizeEvent *>(Event)->size() != about->minimumSize())
                ++FAboutMisfitted;
            break;
        default:
            break;
        }
        return false;
    }

private:
    void AnswerAfterDrain(quint32 Token, int Turns)
    {
        QMetaObject::invokeMethod(
            this,
            [this, Token, Turns] {
                if (Turns > 1)
                    AnswerAfterDrain(Token, Turns - 1);
                else
                    Answer(Token, State());
            },
            Qt::QueuedConnection);
    }

    void ReadRequests()
    {
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            // The test has gone: so does the program.
            FInput.setEnabled(false);
            Application->Terminate();
            return;
        }
        FPending.append(buffer, qsizetype(got));
        for (qsizetype end = FPending.indexOf('\n'); end >= 0; end = FPending.indexOf('\n')) {
            const QString line = QString::fromUtf8(FPending.left(end));
            FPending.remove(0, end + 1);
            Request(line);
        }
    }

    void Request(const QString &Line)
    {
        const QStringList words = Line.split(u' ');
        if (words.size() < 2)
            return;
        const quint32 token = words[0].toUInt();
        const QString &command = words[1];
        if (command == u"state") {
            Answer(token, State());
        } else if (command == u"busy" && words.size() == 3) {
            // Answered once it is over.
            QThread::msleep(words[2].toULong());
            Answer(token, State());
        } else if (command == u"block") {
            Answer(token, State());
            // Blocked on the main thread: whatever arrives meanwhile waits in
            // the connection to the X server, as it does for a busy program.
            while (!FPending.contains('\n')) {
                char buffer[256];
                const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
                if (got <= 0)
                    break;
                FPending.append(buffer, qsizetype(got));
            }
            FPending.remove(0, FPending.indexOf('\n') + 1);
        } else if (command == u"settext" && words.size() >= 3) {
            const QString text = words.mid(3).join(u' ');
            TzelEdit *field = !Form1                ? nullptr
                              : words[2] == u"Edit1" ? Form1->Edit1
                              : words[2] == u"Edit2" ? Form1->Edit2
                                                     : nullptr;
            // Unseen by the field's input, which would convert any change
            // that no rule wrote, as it does an assistive technology's.
            if (field) {
                const QSignalBlocker unseen(field);
                field->SetText(ToUnicodeString(text));
            }
            Answer(token, State());
        } else if (command == u"quit") {
            Answer(token, State());
            Application->Terminate();
        }
    }

    QJsonObject State() const
    {
        QJsonObject state = ProbeState::FieldsAndFocus();
        state[QStringLiteral("applicationActive")] =
            QGuiApplication::applicationState() == Qt::ApplicationActive;
        state[QStringLiteral("boxes")] = QJsonArray::fromStringList(FBoxes);
        state[QStringLiteral("aboutShown")] = FAboutShown;
        state[QStringLiteral("aboutMinimised")] = FAboutMinimised;
        state[QStringLiteral("boxesMinimised")] = FBoxesMinimised;
        state[QStringLiteral("converterMinimised")] = FConverterMinimised;
        state[QStringLiteral("aboutMisfitted")] = FAboutMisfitted;
        state[QStringLiteral("buttonReleases")] = FButtonReleases;
        QJsonObject keys;
        for (auto key = FKeyCounter.Keys.cbegin(); key != FKeyCounter.Keys.cend(); ++key)
            keys[QString::number(key.key())] =
                QJsonArray{key.value()[0], key.value()[1], key.value()[2], key.value()[3]};
        state[QStringLiteral("keys")] = keys;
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
        one[QStringLiteral("name")] = WindowName(Window);
        one[QStringLiteral("id")] = qint64(Window->winId());
        one[QStringLiteral("minimised")] = Window->windowState().testFlag(Qt::WindowMinimized);
        const QWindow *handle = Window->windowHandle();
        const QMargins margins = handle ? handle->frameMargins() : QMargins();
        one[QStringLiteral("framed")] = !margins.isNull();
        one[QStringLiteral("client")] = Rect(Window->geometry());
        // The frame as the window manager has drawn it: the client area and
        // its margins (frameGeometry() can lag behind at the first expose).
        one[QStringLiteral("frame")] = Rect(Window->geometry().marginsAdded(margins));
        if (const QScreen *screen = Window->screen()) {
            one[QStringLiteral("screen")] = Rect(screen->availableGeometry());
            one[QStringLiteral("devicePixelRatio")] = screen->devicePixelRatio();
        }
        ProbeState::AddControls(Window, one);
        // The pictures the window shows, by their labels' object names: the
        // size of each in device pixels, which tells one rendering from
        // another blown up.
        QJsonObject pictures;
        for (const QLabel *label : Window->findChildren<QLabel *>()) {
            const QPixmap picture = label->pixmap();
            if (!label->objectName().isEmpty() && !picture.isNull())
                pictures[label->objectName()] = QJsonArray{picture.width(), picture.height()};
        }
        one[QStringLiteral("pictures")] = pictures;
        return one;
    }

    // The key events that reach a window, by key code: presses, repeats,
    // releases and repeat releases.
    class TKeyCounter final : public QObject
    {
    public:
        QHash<quint32, std::array<int, 4>> Keys;

    protected:
        bool eventFilter(QObject *, QEvent *Event) override
        {
            if (Event->type() == QEvent::KeyPress || Event->type() == QEvent::KeyRelease) {
                const auto *key = static_cast<const QKeyEvent *>(Event);
                int *count = Keys[key->nativeScanCode()].data();
                const bool press = Event->type() == QEvent::KeyPress;
                // A repeated press is what the program's keyboard takes for
                // one: the platform's flag, or the X server's report.
                const bool repeat = press ? Application && Application->Keyboard().IsRepeat(*key)
                                          : key->isAutoRepeat();
                ++count[(press ? 0 : 2) + (repeat ? 1 : 0)];
            }
            return false;
        }
    };

    TKeyCounter FKeyCounter;
    QSocketNotifier FInput;
    QByteArray FPending;
    xcb_connection_t *FConnection = nullptr;
    xcb_window_t FWindow = 0;
    xcb_atom_t FSyncAtom = XCB_NONE;
    quint8 FXInputOpcode = 0;
    int FButtonReleases = 0;
    QStringList FBoxes;
    int FAboutShown = 0;
    int FAboutMinimised = 0;
    int FBoxesMinimised = 0;
    int FConverterMinimised = 0;
    // How often the window system gave an About window on the screen
    // another size than its fixed one (one sized for a monitor of the other
    // density).
    int FAboutMisfitted = 0;
};

} // namespace

void InstallProgramProbe()
{
    new TProbe(qApp);
}
