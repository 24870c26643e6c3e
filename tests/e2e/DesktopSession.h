#pragma once

// The test's side of the desktop tests: the program started as a child
// process through its own start (with the probe of ProgramProbe.h), a
// keyboard and a mouse through XTest, and what the program shows, read
// through the probe. Runs on the test's main thread; nothing here waits for a
// fixed time, every wait is for a condition of the program's state.
//
//   TDesktopSession desktop;
//   QVERIFY2(desktop.Start(), desktop.Why());   // the converter active, Celsius focused
//   desktop.Tap("5");
//   QVERIFY2(desktop.WaitFor([](const TProgramState &S) { return S.Fahrenheit() == "41"; },
//                            "Fahrenheit showing 41"), desktop.Why());
//
// Every synchronisation is one of its own: a client message with a fresh
// token goes to the probe's window behind the input sent so far, and its
// answer carries the state once all of that input is handled. A missed one
// spoils nothing after it.

#include "XTestInput.h"

#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The program's windows by the names the probe gives them.
inline const QString Converter = QStringLiteral("the converter");
inline const QString About = QStringLiteral("the About window");
inline const QString ErrorBox = QStringLiteral("the error box");

// One window of the program as the probe saw it.
struct TProgramWindow
{
    QString Name; // Converter, About or ErrorBox
    unsigned long Id = 0;
    bool Framed = false; // the window manager has reported its frame
    bool Minimised = false;
    QRect Client;
    QRect Frame;
    QRect Screen; // the available area of the window's screen
    double DevicePixelRatio = 1;
    // The global centre of a control, by its object name (a button without
    // one by its text); a null point if the window has no such control.
    QPoint Centre(const QString &Control) const;
    QJsonObject Controls;
    // The size in device pixels of the picture a label shows, by the label's
    // object name; empty if it shows none.
    QSize Picture(const QString &Label) const;
    QJsonObject Pictures;
};

// What the program showed at one moment.
class TProgramState
{
public:
    struct TKeyCount
    {
        int Presses = 0;
        int Repeats = 0;
        int Releases = 0;
        int RepeatReleases = 0;
    };

    TProgramState() = default;
    explicit TProgramState(QJsonObject Json)
        : FJson(std::move(Json))
    {
    }

    bool IsNull() const { return FJson.isEmpty(); }
    QString Celsius() const;
    QString Fahrenheit() const;
    // The active window's name ("none" when no window of the program is).
    QString Active() const;
    // The focus widget's object name.
    QString Focus() const;
    bool ApplicationActive() const;
    // The text of every error box shown since the start, in order.
    QStringList Boxes() const;
    int AboutShown() const;
    int AboutMinimised() const;
    // How often an error box was minimised.
    int BoxesMinimised() const;
    // How often the converter was minimised. A window manager that minimises
    // a dialog with the window it belongs to (openbox) may minimise the
    // converter first: the program then brings both back before Qt has read
    // the dialog's own state, and only the converter's minimising is seen.
    int ConverterMinimised() const;
    // How often the window system resized an About window on the screen to
    // another size than its own fixed one.
    int AboutMisfitted() const;
    // The key events of an X key code that reached a window of the program.
    TKeyCount Keys(unsigned Code) const;
    // Mouse buttons released over the program's windows, blocked ones too.
    int ButtonReleases() const;
    std::optional<TProgramWindow> Window(const QString &Name) const;
    QList<TProgramWindow> Windows() const;

    // A readable account: both fields, the active window and the focus, the
    // boxes and About windows shown, the windows on the screen.
    QString Describe() const;
    // The probe's whole answer, for what a probe reports beyond the above.
    const QJsonObject &Json() const { return FJson; }

private:
    QJsonObject FJson;
};

// Whether a window's frame stands in the middle of its screen, off by half a
// pixel at most; Report says where it stands.
bool FrameCentred(const TProgramWindow &Window, QString &Report);

class TDesktopSession
{
public:
    // How long a condition may take to come true on a loaded machine.
    static constexpr int Patience = 20000;
    // How long a start may take, from the process to its converter in
    // place: the heaviest step, loading the program and its fonts, and with a
    // screen reader listening also its accessibility bus's registration and
    // the screen reader's reading of the new window through the program's
    // main thread, all on a machine that other tests keep busy.
    static constexpr int StartPatience = 60000;

    TDesktopSession();
    ~TDesktopSession();
    TDesktopSession(const TDesktopSession &) = delete;
    TDesktopSession &operator=(const TDesktopSession &) = delete;

    // Opens the XTest connection and, if a window manager runs, waits until it
    // frames windows; false, with Why() saying so, if the display or XTest is
    // missing.
    bool Open();

    // Starts the program with Arguments and, besides the desktop's
    // environment (decimal point, no translation), Environment, and waits
    // until its converter is active with the keyboard and the focus in
    // Celsius and, when a window manager runs, framed and centred by its
    // frame: in its place for good.
    bool Start(const QStringList &Arguments = {}, const QStringList &Environment = {});
    // Starts the program and waits only for the probe: the caller waits for
    // what it expects (a start without a window manager, say).
    bool Launch(const QStringList &Arguments = {}, const QStringList &Environment = {});
    // Releases what is held, closes what the test opened and ends the
    // program; false if it did not end by itself or ended with a failure.
    bool Stop();
    bool Running() const;

    TXTestInput &Input() { return FInput; }
    bool WindowManagerRuns();

    // The keyboard, keys by their X names ("3", "minus", "Tab", "Return").
    void Down(const char *Key);
    void Up(const char *Key);
    void Tap(const char *Key);
    // A click (button 1 the left, 2 the middle) at a global position; returns
    // once the program has read the release and handled it, whichever of its
    // windows it went to and whatever the window manager did with it first.
    bool Click(QPoint Global, unsigned Button = 1);
    // The centre of a control of one of the program's windows, where it
    // stands now.
    QPoint CentreOf(const QString &Window, const QString &Control);

    // Waits until the program has handled every input sent so far; the state
    // it then showed is State().
    bool Flush();
    // Flushes until Condition holds of the state, for Within ms at most;
    // Expectation says what was awaited for the failure message.
    bool WaitFor(const std::function<bool(const TProgramState &)> &Condition,
                 const QString &Expectation, int Within = Patience);
    // Waits until Window is the active one, for the program and for the X
    // server, which sends it the keys from then on.
    bool WaitForActive(const QString &Window);
    const TProgramState &State() const { return FState; }

    // A request to the probe (ProgramProbe.h), answered with the state.
    bool Command(const QString &Command);
    // The program blocked on its main thread until Release(): input sent
    // meanwhile waits in its connection, as it does for a busy program.
    bool Block();
    void Release();

    // Another application, as far as the program can tell: a plain window of
    // the test's connection that takes the keyboard; and gives it back by
    // closing, with a click into the converter.
    bool ToAnotherApplication();
    bool BackFromAnotherApplication();

    // Makes Text the primary selection, owned by the test's connection, which
    // answers the program's requests for it while the test waits.
    void SetPrimarySelection(const QByteArray &Text);

    // Records a failure (kept as Why()).
    void Fail(const QString &Expectation);
    // What the last failure expected and what the program showed then.
    const char *Why() const { return FWhy.constData(); }

private:
    bool ReadAnswer(quint32 Token, int Timeout);
    void Serve();
    // Which window the X server gives the keyboard to, named.
    QString KeyboardOwner();
    void NoteFailure(const QString &Text);

    TXTestInput FInput;
    QProcess FProgram;
    QByteArray FOutput;
    unsigned long FProbeWindow = 0;
    quint32 FToken = 0;
    TProgramState FState;
    QList<unsigned> FHeld;
    unsigned long FOtherWindow = 0;
    bool FBlocked = false;
    QByteArray FWhy;
};
