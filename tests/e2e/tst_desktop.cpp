// The program on a real X11 desktop (Xvfb with openbox, started by
// tools/with-desktop): held keys that repeat, keys that overlap a focus
// change, keys that queue up while the program is busy, and what the window
// manager does to the windows. The offscreen platform has none of these.
//
// The program runs on the main thread exactly as it starts; the user is a
// second thread that types and clicks through XTest on a connection of its
// own and looks at the windows through calls queued to the main thread,
// which keep working while a window runs modally.

#include "Forms.h"
#include "UAbout.h"
#include "Unit1.h"
#include "X11Keyboard.h"
#include "XTestInput.h"
#include "zelEdit.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSemaphore>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <cstdio>
#include <type_traits>
#include <utility>

namespace {

// How long a condition may take to come true on a loaded machine.
constexpr int Patience = 15000;

// What the program shows and receives, kept on the main thread: every error
// box and About window shown, and every key event that reached one of its
// windows. Keys of the marker key code never reach the program's widgets: a
// marker's release tells the user thread that the program has read every
// input sent before it.
class TProbe final : public QObject, public QAbstractNativeEventFilter
{
public:
    struct TKeyCount
    {
        int Presses = 0;
        int Repeats = 0;
        int Releases = 0;
        int RepeatReleases = 0;
    };

    void SetMarkerKeyCode(quint32 Code) { FMarkerKeyCode = Code; }
    int Markers() const { return FMarkers.load(); }
    int NativeEvents() const { return FNativeEvents.load(); }

    void Reset()
    {
        FBoxes.clear();
        FAboutShown = 0;
        FAboutMinimised = 0;
        FKeys.clear();
    }

    const QStringList &Boxes() const { return FBoxes; }
    int AboutShown() const { return FAboutShown; }
    int AboutMinimised() const { return FAboutMinimised; }
    TKeyCount Keys(quint32 Code) const { return FKeys.value(Code); }

    // The marker is read from the X connection itself: Qt drops a key for a
    // window that a modal one blocks, and the marker must arrive all the
    // same. The keys read before it go on to the windows in later turns of
    // the event loop, which the user thread waits for.
    bool nativeEventFilter(const QByteArray &EventType, void *Message, qintptr *) override
    {
        ++FNativeEvents;
        if (EventType != "xcb_generic_event_t" || FMarkerKeyCode == 0)
            return false;
        const auto *event = static_cast<const quint8 *>(Message);
        // An X key release: its type 3 in the first byte, its key code in the second.
        if ((event[0] & 0x7f) == 3 && event[1] == FMarkerKeyCode)
            QMetaObject::invokeMethod(this, [this] { ++FMarkers; }, Qt::QueuedConnection);
        return false;
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        switch (Event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return Key(Watched, static_cast<QKeyEvent *>(Event));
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
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool Key(QObject *Watched, const QKeyEvent *Event)
    {
        const quint32 code = Event->nativeScanCode();
        if (FMarkerKeyCode != 0 && code == FMarkerKeyCode) {
            // Twice through the queue: what a handler posted while handling the
            // keys before the marker, and what that posted in turn, is done.
            return true;
        }
        // Counted where the keys first reach a window, as the widgets get them.
        if (!Watched->isWindowType() || Event->type() == QEvent::ShortcutOverride)
            return false;
        TKeyCount &count = FKeys[code];
        // A repeat is what the program's keyboard takes for one.
        if (Event->type() == QEvent::KeyPress)
            ++(Application && Application->Keyboard().IsRepeat(*Event) ? count.Repeats : count.Presses);
        else
            ++(Event->isAutoRepeat() ? count.RepeatReleases : count.Releases);
        return false;
    }

    quint32 FMarkerKeyCode = 0;
    std::atomic<int> FMarkers = 0;
    std::atomic<int> FNativeEvents = 0;
    QStringList FBoxes;
    int FAboutShown = 0;
    int FAboutMinimised = 0;
    QHash<quint32, TKeyCount> FKeys;
};

TProbe *Probe = nullptr;
bool DetectableAutoRepeat = false;

// Runs F on the main thread, where the windows live, and returns its result.
template<class F>
auto Gui(F &&Function)
{
    using TResult = std::invoke_result_t<F>;
    if constexpr (std::is_void_v<TResult>) {
        QMetaObject::invokeMethod(Probe, std::forward<F>(Function), Qt::BlockingQueuedConnection);
    } else {
        TResult result{};
        QMetaObject::invokeMethod(
            Probe, [&] { result = Function(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}

template<class F>
bool WaitFor(F &&Condition)
{
    return QTest::qWaitFor([&] { return Gui(Condition); }, Patience);
}

TFormAbout *AboutWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *about = qobject_cast<TFormAbout *>(window); about && about->isVisible())
            return about;
    return nullptr;
}

QMessageBox *ErrorBox()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
            return box;
    return nullptr;
}

QString WindowName(const QWidget *Window)
{
    if (!Window)
        return QStringLiteral("none");
    if (qobject_cast<const QMessageBox *>(Window))
        return QStringLiteral("the error box");
    if (qobject_cast<const TFormAbout *>(Window))
        return QStringLiteral("the About window");
    if (qobject_cast<const TForm1 *>(Window))
        return QStringLiteral("the converter");
    return QString::fromLatin1(Window->metaObject()->className());
}

// The frame's centre against the screen's, off by half a pixel at most.
bool FrameCentred(const QWidget *Window, QString &Report)
{
    const QRect frame = Window->frameGeometry();
    const QRect screen = Window->screen()->availableGeometry();
    const QPointF off = QRectF(frame).center() - QRectF(screen).center();
    Report = QStringLiteral("frame %1,%2 %3x%4 on a screen of %5x%6: centre off by (%7, %8)")
                 .arg(frame.x())
                 .arg(frame.y())
                 .arg(frame.width())
                 .arg(frame.height())
                 .arg(screen.width())
                 .arg(screen.height())
                 .arg(off.x())
                 .arg(off.y());
    return qAbs(off.x()) <= 0.5 && qAbs(off.y()) <= 0.5;
}

} // namespace

class TestDesktop : public QObject
{
    Q_OBJECT

public:
    TestDesktop() = default;

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsCentredByItsFrame();
    void heldKeyArrivesAsOnePressRepeatsAndOneRelease();
    void keyReleasedInAnotherApplicationPressesAgain();
    void digitHeldOverAFocusChange_data();
    void digitHeldOverAFocusChange();
    void minusHeldAfterFiveReportsOnceAtTheRelease();
    void enterHeldOnTheAboutButtonOpensItOnce();
    void enterHeldInTheAboutWindowClosesItOnce();
    void keysQueuedWhileBusyOpenOneErrorBox();
    void aboutWindowMinimisedComesBack();

private:
    // The keyboard and the mouse, through XTest; keys by their X names.
    void Down(const char *Key);
    void Up(const char *Key);
    void Tap(const char *Key);
    void Click(QPoint Global);
    // Waits until the program has handled every input sent so far.
    [[nodiscard]] bool Flush();

    [[nodiscard]] bool WaitForActive(const QString &Name);
    // Another application takes the keyboard, and gives it back.
    [[nodiscard]] bool ToAnotherApplication();
    [[nodiscard]] bool BackFromAnotherApplication();
    [[nodiscard]] bool WaitForRepeats(const char *Key, int Count);
    // The centre of a control of the test's converter, named as in its layout.
    QPoint CentreOf(const char *Control);
    // A readable account of the program's state, for failure messages.
    QString State();

    TXTestInput FInput;
    unsigned FMarkerKeyCode = 0;
    int FMarkersSent = 0;
    QList<unsigned> FHeld;
    unsigned long FOtherWindow = 0;
    // A converter window of each test's own, made as the program makes its own.
    TForm1 *FForm = nullptr;
};

void TestDesktop::initTestCase()
{
    const QString error = FInput.Open();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(DetectableAutoRepeat,
             "the X server refused detectable auto-repeat: held keys would arrive as many keystrokes");
    // A key that no key symbol is mapped to marks a point in the input.
    FMarkerKeyCode = FInput.UnmappedCode();
    QVERIFY2(FMarkerKeyCode != 0, "no free key code to mark the input with");
    Gui([this] { Probe->SetMarkerKeyCode(FMarkerKeyCode); });

    // The window the program opened at start, framed by the window manager.
    QVERIFY2(WaitFor([] {
                 return Form1 && Form1->isActiveWindow() && Form1->windowHandle()
                     && !Form1->windowHandle()->frameMargins().isNull();
             }),
             "the converter window never became active in a frame of the window manager");
}

void TestDesktop::init()
{
    Gui([] { Probe->Reset(); });
    if (QTest::currentTestFunction() == QByteArrayLiteral("startsCentredByItsFrame"))
        return;
    FForm = Gui([] {
        if (Form1->isVisible())
            Form1->hide();
        auto *form = new TForm1(nullptr);
        form->show();
        form->activateWindow();
        return form;
    });
    QVERIFY2(WaitFor([this] {
                 return FForm->isActiveWindow() && FForm->Edit1->hasFocus()
                     && !FForm->windowHandle()->frameMargins().isNull();
             }),
             qPrintable("the converter never became active with the focus in Celsius: " + State()));
    // A click into the window, as a person gives it the keyboard: the window
    // manager, not only Qt, then has it active, whatever the last test left.
    Click(CentreOf("Label1"));
    QVERIFY(Flush());
}

void TestDesktop::cleanup()
{
    if (FOtherWindow != 0) {
        FInput.DestroyWindow(FOtherWindow);
        FOtherWindow = 0;
    }
    for (const unsigned code : std::as_const(FHeld))
        FInput.Key(code, false);
    FHeld.clear();
    FInput.Sync();
    // What a failed test left open closes; the window goes once nothing runs
    // modally over it any more.
    Gui([] {
        while (QMessageBox *box = ErrorBox())
            box->done(0);
        if (TFormAbout *about = AboutWindow())
            about->done(2);
    });
    QVERIFY(WaitFor([] { return !AboutWindow() && !ErrorBox(); }));
    if (FForm) {
        Gui([this] { delete FForm; });
        FForm = nullptr;
    }
}

void TestDesktop::Down(const char *Key)
{
    const unsigned code = FInput.Code(Key);
    FInput.Key(code, true);
    FHeld << code;
    FInput.Sync();
}

void TestDesktop::Up(const char *Key)
{
    const unsigned code = FInput.Code(Key);
    FInput.Key(code, false);
    FHeld.removeAll(code);
    FInput.Sync();
}

void TestDesktop::Tap(const char *Key)
{
    Down(Key);
    Up(Key);
}

void TestDesktop::Click(QPoint Global)
{
    FInput.MoveTo(Global);
    FInput.Button(true);
    FInput.Button(false);
    FInput.Sync();
}

bool TestDesktop::Flush()
{
    const int marker = ++FMarkersSent;
    FInput.Key(FMarkerKeyCode, true);
    FInput.Key(FMarkerKeyCode, false);
    FInput.Sync();
    if (QTest::qWaitFor([marker] { return Probe->Markers() >= marker; }, Patience)) {
        // Two more turns of the event loop: the keys read before the marker
        // have reached the windows, and what their handlers posted has run.
        Gui([] {});
        Gui([] {});
        return true;
    }
    const unsigned long focus = FInput.KeyboardFocus();
    const bool ours = Gui([focus] {
        for (const QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->winId() == focus)
                return true;
        return false;
    });
    const bool grabbed = FInput.KeyboardGrabbed();
    qWarning("the program did not handle the keys sent to it (the X server gives the keyboard to "
             "window 0x%lx, %s%s; %d X events read): %s",
             focus, ours ? "one of the program's" : "not one of the program's",
             grabbed ? ", but another client has it grabbed" : "", Probe->NativeEvents(), qPrintable(State()));
    return false;
}

bool TestDesktop::WaitForActive(const QString &Name)
{
    if (WaitFor([Name] { return WindowName(QApplication::activeWindow()) == Name; }))
        return true;
    qWarning("%s never became active: %s", qPrintable(Name), qPrintable(State()));
    return false;
}

bool TestDesktop::ToAnotherApplication()
{
    FOtherWindow = FInput.CreateWindow();
    if (!QTest::qWaitFor([this] { return FInput.Viewable(FOtherWindow); }, Patience)) {
        qWarning("the other application's window never showed");
        return false;
    }
    FInput.GiveKeyboard(FOtherWindow);
    if (WaitFor([] { return QGuiApplication::applicationState() != Qt::ApplicationActive; }))
        return true;
    qWarning("the program kept the keyboard: %s", qPrintable(State()));
    return false;
}

bool TestDesktop::BackFromAnotherApplication()
{
    FInput.DestroyWindow(FOtherWindow);
    FOtherWindow = 0;
    Click(CentreOf("Label1"));
    return WaitForActive(QStringLiteral("the converter"));
}

bool TestDesktop::WaitForRepeats(const char *Key, int Count)
{
    const quint32 code = FInput.Code(Key);
    if (WaitFor([code, Count] { return Probe->Keys(code).Repeats >= Count; }))
        return true;
    qWarning("the held key never repeated %d times: %s", Count, qPrintable(State()));
    return false;
}

QPoint TestDesktop::CentreOf(const char *Control)
{
    return Gui([this, Control] {
        const QWidget *control = FForm->findChild<QWidget *>(QLatin1String(Control));
        return control ? control->mapToGlobal(control->rect().center()) : QPoint();
    });
}

QString TestDesktop::State()
{
    return Gui([this] {
        QStringList parts;
        if (FForm)
            parts << QStringLiteral("Celsius \"%1\", Fahrenheit \"%2\"")
                         .arg(FForm->Edit1->text(), FForm->Edit2->text());
        const QWidget *focus = QApplication::focusWidget();
        parts << QStringLiteral("active window: %1, focus: %2")
                     .arg(WindowName(QApplication::activeWindow()),
                          focus ? (focus->objectName().isEmpty()
                                       ? QString::fromLatin1(focus->metaObject()->className())
                                       : focus->objectName())
                                : QStringLiteral("none"));
        parts << QStringLiteral("error boxes shown: %1 [%2]")
                     .arg(Probe->Boxes().size())
                     .arg(Probe->Boxes().join(QStringLiteral(" | ")));
        parts << QStringLiteral("About windows shown: %1").arg(Probe->AboutShown());
        return parts.join(QStringLiteral("; "));
    });
}

// Both the window the program opens at start and a later one: their frames,
// title bar included, stand in the middle of the screen.
void TestDesktop::startsCentredByItsFrame()
{
    QString report;
    QVERIFY2(WaitFor([&report] { return FrameCentred(Form1, report); }),
             qPrintable("the converter at start: " + report));
}

// The platform's part of a held key: the X server sends no release until the
// key goes up, and every press after the first reaches the window flagged as
// a repeat, also while the program is busy.
void TestDesktop::heldKeyArrivesAsOnePressRepeatsAndOneRelease()
{
    const quint32 code = FInput.Code("Right");
    Down("Right");
    QVERIFY(WaitForRepeats("Right", 3));
    // Busy for a moment while the key goes on repeating.
    Gui([] { QThread::msleep(300); });
    Up("Right");
    QVERIFY(Flush());
    const TProbe::TKeyCount count = Gui([code] { return Probe->Keys(code); });
    QCOMPARE(count.Presses, 1);
    QVERIFY2(count.Repeats >= 3, qPrintable(QString::number(count.Repeats)));
    QCOMPARE(count.RepeatReleases, 0);
    QCOMPARE(count.Releases, 1);
}

// A key pressed here and released while another application has the
// keyboard: the program never sees the release, and its next press here is a
// press, not a repeat.
void TestDesktop::keyReleasedInAnotherApplicationPressesAgain()
{
    const quint32 code = FInput.Code("Right");
    FInput.SetAutoRepeat(code, false);
    const auto repeatAgain = qScopeGuard([this, code] { FInput.SetAutoRepeat(code, true); });
    Down("Right");
    QVERIFY(ToAnotherApplication());
    Up("Right");
    QVERIFY(BackFromAnotherApplication());
    Tap("Right");
    QVERIFY(Flush());
    const TProbe::TKeyCount count = Gui([code] { return Probe->Keys(code); });
    QCOMPARE(count.Presses, 2);
    QCOMPARE(count.Repeats, 0);
    QCOMPARE(count.Releases, 1);
}

void TestDesktop::digitHeldOverAFocusChange_data()
{
    QTest::addColumn<QString>("over");
    QTest::newRow("Tab pressed, the digit released, Tab released") << "Tab";
    QTest::newRow("a click into Fahrenheit") << "Fahrenheit";
    QTest::newRow("a click on About") << "About";
    QTest::newRow("another application taking the keyboard") << "another application";
}

// Celsius all selected, 3 pressed, the focus moved on while 3 is still down,
// 3 released in the next field or window: 3 was converted before Celsius was
// left, and the late release converts nothing twice.
void TestDesktop::digitHeldOverAFocusChange()
{
    QFETCH(QString, over);
    const QPoint fahrenheit = CentreOf("Edit2");
    const QPoint about = CentreOf("Button1");

    // Held as long as the focus takes to move, without repeating meanwhile.
    const unsigned three = FInput.Code("3");
    FInput.SetAutoRepeat(three, false);
    const auto repeatAgain = qScopeGuard([this, three] { FInput.SetAutoRepeat(three, true); });

    Down("3");
    if (over == QLatin1String("Tab")) {
        Down("Tab");
        Up("3");
        Up("Tab");
    } else if (over == QLatin1String("Fahrenheit")) {
        Click(fahrenheit);
        QVERIFY2(WaitFor([this] { return FForm->Edit2->hasFocus(); }), qPrintable(State()));
        Up("3");
    } else if (over == QLatin1String("another application")) {
        QVERIFY(ToAnotherApplication());
        const QString away = State();
        Up("3");
        QVERIFY(BackFromAnotherApplication());
        QVERIFY2(away.startsWith(QLatin1String("Celsius \"3\", Fahrenheit \"37.4\"")),
                 qPrintable("the converter was left with " + away));
    } else {
        Click(about);
        QVERIFY(WaitForActive(QStringLiteral("the About window")));
        const QString opened = State();
        QVERIFY2(opened.startsWith(QLatin1String("Celsius \"3\", Fahrenheit \"37.4\"")),
                 qPrintable("the About window opened over " + opened));
        Up("3");
        QVERIFY(Flush());
        Tap("Return");
        QVERIFY(WaitForActive(QStringLiteral("the converter")));
    }
    QVERIFY(Flush());
    const QString state = State();
    QVERIFY2(state.startsWith(QLatin1String("Celsius \"3\", Fahrenheit \"37.4\"")), qPrintable(state));
    QVERIFY2(state.contains(QLatin1String("error boxes shown: 0")), qPrintable(state));
}

// The minus held after 5 fills the field to its limit and is one keystroke:
// no error while it is down, one error for the text it leaves at its release.
void TestDesktop::minusHeldAfterFiveReportsOnceAtTheRelease()
{
    Tap("5");
    Down("minus");
    QVERIFY2(WaitFor([this] { return FForm->Edit1->text() == QLatin1String("5---------"); }),
             qPrintable("the held minus did not fill the field: " + State()));
    QVERIFY(Flush());
    QVERIFY2(Gui([] { return Probe->Boxes().isEmpty(); }),
             qPrintable("an error box opened while the minus was still down: " + State()));

    Up("minus");
    QVERIFY2(WaitFor([] { return !Probe->Boxes().isEmpty(); }),
             qPrintable("the release reported nothing: " + State()));
    QVERIFY(WaitForActive(QStringLiteral("the error box")));
    QVERIFY(Flush());
    QCOMPARE(Gui([] { return Probe->Boxes(); }),
             QStringList(QStringLiteral("'5--------' is not a valid floating point value.")));
    QCOMPARE(Gui([this] { return FForm->Edit1->text(); }), QStringLiteral("5--------"));
    QCOMPARE(Gui([this] { return FForm->Edit2->text(); }), QStringLiteral("41"));

    // The Enter that closes the box is no keystroke in the field.
    Tap("Return");
    QVERIFY(WaitForActive(QStringLiteral("the converter")));
    QVERIFY(Flush());
    QCOMPARE(Gui([] { return Probe->Boxes().size(); }), 1);
}

// Enter held on the focused About button opens the About window once; its
// repeats reach the OK button and do not click it, nor does its release.
void TestDesktop::enterHeldOnTheAboutButtonOpensItOnce()
{
    Tap("Tab");
    Tap("Tab");
    QVERIFY(Flush());
    QVERIFY2(Gui([this] { return FForm->Button1->hasFocus(); }), qPrintable(State()));

    Down("Return");
    QVERIFY(WaitForActive(QStringLiteral("the About window")));
    QVERIFY(WaitForRepeats("Return", 5));
    Up("Return");
    QVERIFY(Flush());
    const QString state = State();
    QVERIFY2(state.contains(QLatin1String("About windows shown: 1"))
                 && state.contains(QLatin1String("active window: the About window")),
             qPrintable(state));
}

// Enter held in the About window closes it once; the repeats that follow
// reach the converter's About button, which does not open it again.
void TestDesktop::enterHeldInTheAboutWindowClosesItOnce()
{
    Click(CentreOf("Button1"));
    QVERIFY(WaitForActive(QStringLiteral("the About window")));
    QVERIFY(Flush());

    const quint32 enter = FInput.Code("Return");
    Down("Return");
    QVERIFY(WaitForActive(QStringLiteral("the converter")));
    const int before = Gui([enter] { return Probe->Keys(enter).Repeats; });
    QVERIFY(WaitForRepeats("Return", before + 5));
    Up("Return");
    QVERIFY(Flush());
    const QString state = State();
    QVERIFY2(state.contains(QLatin1String("About windows shown: 1"))
                 && state.contains(QLatin1String("active window: the converter")),
             qPrintable(state));
}

// The program busy while the user types 5 and Tab into a field holding abc:
// one error box, and the keys after the error go to it.
void TestDesktop::keysQueuedWhileBusyOpenOneErrorBox()
{
    Gui([this] { FForm->Edit1->SetText(u"abc"); });
    QSemaphore busy, done;
    QMetaObject::invokeMethod(
        Probe,
        [&busy, &done] {
            busy.release();
            done.acquire();
        },
        Qt::QueuedConnection);
    busy.acquire();
    for (const char *key : {"5", "Tab"}) {
        FInput.Key(FInput.Code(key), true);
        FInput.Key(FInput.Code(key), false);
    }
    FInput.Sync();
    done.release();

    QVERIFY2(WaitFor([] { return !Probe->Boxes().isEmpty(); }), qPrintable(State()));
    QVERIFY(WaitForActive(QStringLiteral("the error box")));
    QVERIFY(Flush());
    QCOMPARE(Gui([] { return Probe->Boxes(); }),
             QStringList(QStringLiteral("'abc5' is not a valid floating point value.")));

    Tap("Return");
    QVERIFY(WaitForActive(QStringLiteral("the converter")));
    QVERIFY(Flush());
    QCOMPARE(Gui([] { return Probe->Boxes().size(); }), 1);
}

// The window manager minimises the About window (its title bar has the button
// whatever the window asks for): it comes back at once, so the converter
// behind it is never left waiting for a window nobody sees.
void TestDesktop::aboutWindowMinimisedComesBack()
{
    Click(CentreOf("Button1"));
    QVERIFY(WaitForActive(QStringLiteral("the About window")));
    QVERIFY(WaitFor([] { return !AboutWindow()->windowHandle()->frameMargins().isNull(); }));
    // Placed by a guess of its frame at first, centred once it is framed.
    QString report;
    QVERIFY2(WaitFor([&report] { return FrameCentred(AboutWindow(), report); }),
             qPrintable("the About window: " + report));

    const auto about = Gui([] { return static_cast<unsigned long>(AboutWindow()->winId()); });
    QVERIFY(FInput.Iconify(about));
    QVERIFY2(WaitFor([] { return Probe->AboutMinimised() > 0; }),
             qPrintable("the window manager did not minimise the About window: " + State()));
    QVERIFY2(QTest::qWaitFor(
                 [this, about] {
                     return FInput.Viewable(about) && Gui([] {
                                return !AboutWindow()->windowState().testFlag(Qt::WindowMinimized);
                            });
                 },
                 Patience),
             qPrintable("the minimised About window did not come back: " + State()));
    QVERIFY(WaitForActive(QStringLiteral("the About window")));

    // Closed with Enter; the converter takes keys again.
    Tap("Return");
    QVERIFY(WaitForActive(QStringLiteral("the converter")));
    Tap("Tab");
    Tap("5");
    QVERIFY(Flush());
    const QString state = State();
    QVERIFY2(state.startsWith(QLatin1String("Celsius \"5\", Fahrenheit \"41\"")), qPrintable(state));
}

namespace {

// The user: runs the tests on a thread of its own, then ends the program.
// (QtTest, reporting a failure from a thread other than the main one, warns
// that it cannot give an object of its own a parent there; the report is
// whole all the same.)
class TUser final : public QThread
{
public:
    TUser(int Argc, char **Argv)
        : FArgc(Argc)
        , FArgv(Argv)
    {
    }
    int Result() const { return FResult; }

protected:
    void run() override
    {
        TestDesktop test;
        FResult = QTest::qExec(&test, FArgc, FArgv);
        QMetaObject::invokeMethod(Probe, [] { Application->Terminate(); }, Qt::QueuedConnection);
    }

private:
    int FArgc;
    char **FArgv;
    int FResult = 1;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication qtApplication(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "tst_desktop runs on X11 only: start it through tools/with-desktop\n");
        return 1;
    }
    // The numbers below are written with a decimal point.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TProbe probe;
    Probe = &probe;
    qtApplication.installEventFilter(&probe);
    qtApplication.installNativeEventFilter(&probe);
    // The windows of each test replace the one of the start.
    QGuiApplication::setQuitOnLastWindowClosed(false);

    // As the program starts.
    TApplication application;
    Application->Initialize();
    DetectableAutoRepeat = UseDetectableAutoRepeat(Application->Keyboard());
    Application->CreateForm(Form1);

    TUser user(argc, argv);
    QTimer::singleShot(0, &probe, [&user] { user.start(); });
    Application->Run();
    user.wait();
    return user.Result();
}

#include "tst_desktop.moc"
