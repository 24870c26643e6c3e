/*
 * Drives a graphical program from a test: it starts the program as a child process, sends it keys
 * and clicks through the X server, and reads back what the program shows as JSON lines on its
 * standard output. Each request carries a fresh token that the answer repeats, and ReadAnswer
 * reads until that token turns up, then keeps the snapshot in FState for the conditions and
 * failure texts. WaitFor repeats such requests until a condition holds or time runs out. Open
 * comes first, then Launch or Start, then the input calls; Stop releases what the test still holds
 * and judges how the program ended.
 */
#include "DesktopSession.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QRectF>

#include <algorithm>

namespace {

// The array is x, y, width, height. Any other length, a missing value included, gives a null
// rectangle instead of a half-filled one.
QRect ToRect(const QJsonValue &Value)
{
    const QJsonArray a = Value.toArray();
    return a.size() == 4 ? QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt()) : QRect();
}

QString Quoted(const QString &Text)
{
    return QLatin1Char('"') + Text + QLatin1Char('"');
}

// Missing keys do not fail: they leave an empty name, id 0, false flags, null rectangles and a
// pixel ratio of 1.
TProgramWindow ToWindow(const QJsonObject &Json)
{
    TProgramWindow window;
    window.Name = Json[u"name"].toString();
    window.Id = static_cast<unsigned long>(Json[u"id"].toInteger());
    window.Framed = Json[u"framed"].toBool();
    window.Minimised = Json[u"minimised"].toBool();
    window.Client = ToRect(Json[u"client"]);
    window.Frame = ToRect(Json[u"frame"]);
    window.Screen = ToRect(Json[u"screen"]);
    window.DevicePixelRatio = Json[u"devicePixelRatio"].toDouble(1);
    window.Controls = Json[u"controls"].toObject();
    window.Pictures = Json[u"pictures"].toObject();
    return window;
}

} // namespace

// An unknown control gives a null point, which Click takes to mean that there is nothing to click.
// A centre at exactly 0,0 cannot be told from that.
QPoint TProgramWindow::Centre(const QString &Control) const
{
    const QJsonArray at = Controls[Control].toArray();
    return at.size() == 2 ? QPoint(at[0].toInt(), at[1].toInt()) : QPoint();
}

QSize TProgramWindow::Picture(const QString &Label) const
{
    const QJsonArray size = Pictures[Label].toArray();
    return size.size() == 2 ? QSize(size[0].toInt(), size[1].toInt()) : QSize();
}

QString TProgramState::Celsius() const { return FJson[u"celsius"].toString(); }
QString TProgramState::Fahrenheit() const { return FJson[u"fahrenheit"].toString(); }
QString TProgramState::Active() const { return FJson[u"active"].toString(); }
QString TProgramState::Focus() const { return FJson[u"focus"].toString(); }
bool TProgramState::ApplicationActive() const { return FJson[u"applicationActive"].toBool(); }
int TProgramState::AboutShown() const { return FJson[u"aboutShown"].toInt(); }
int TProgramState::AboutMinimised() const { return FJson[u"aboutMinimised"].toInt(); }
int TProgramState::BoxesMinimised() const { return FJson[u"boxesMinimised"].toInt(); }
int TProgramState::ConverterMinimised() const { return FJson[u"converterMinimised"].toInt(); }
int TProgramState::AboutMisfitted() const { return FJson[u"aboutMisfitted"].toInt(); }
int TProgramState::ButtonReleases() const { return FJson[u"buttonReleases"].toInt(); }

QStringList TProgramState::Boxes() const
{
    QStringList boxes;
    for (const QJsonValue &box : FJson[u"boxes"].toArray())
        boxes << box.toString();
    return boxes;
}

// The counts are stored under the key code written in decimal, so code 38 is looked up as "38". A
// key without an entry, or with other than four numbers, gives an empty count.
TProgramState::TKeyCount TProgramState::Keys(unsigned Code) const
{
    const QJsonArray count = FJson[u"keys"].toObject()[QString::number(Code)].toArray();
    if (count.size() != 4)
        return {};
    return {count[0].toInt(), count[1].toInt(), count[2].toInt(), count[3].toInt()};
}

// Builds a new list from the JSON on every call, so take iterators from one stored result and not
// from two calls.
QList<TProgramWindow> TProgramState::Windows() const
{
    QList<TProgramWindow> windows;
    for (const QJsonValue &window : FJson[u"windows"].toArray())
        windows << ToWindow(window.toObject());
    return windows;
}

// Returns a copy, which stays valid when the next answer replaces the state. If two windows share
// a name, the first one listed is returned.
std::optional<TProgramWindow> TProgramState::Window(const QString &Name) const
{
    for (const TProgramWindow &window : Windows())
        if (window.Name == Name)
            return window;
    return std::nullopt;
}

QString TProgramState::Describe() const
{
    if (IsNull())
        return QStringLiteral("nothing (the program never answered)");
    QStringList parts;
    // Both texts go into one arg call, so a "%2" typed into the Celsius field is shown as it is
    // and not taken for a placeholder.
    parts << QStringLiteral("Celsius %1, Fahrenheit %2").arg(Quoted(Celsius()), Quoted(Fahrenheit()));
    parts << QStringLiteral("active window: %1%2, focus: %3")
                 .arg(Active(), ApplicationActive() ? QString() : QStringLiteral(" (program inactive)"),
                      Focus());
    const QStringList boxes = Boxes();
    parts << QStringLiteral("error boxes shown: %1%2")
                 .arg(boxes.size())
                 .arg(boxes.isEmpty() ? QString() : QStringLiteral(" [%1]").arg(boxes.join(u" | ")));
    parts << QStringLiteral("About windows shown: %1").arg(AboutShown());
    QStringList windows;
    for (const TProgramWindow &window : Windows())
        windows << QStringLiteral("%1 at %2,%3 %4x%5%6%7")
                       .arg(window.Name)
                       .arg(window.Frame.x())
                       .arg(window.Frame.y())
                       .arg(window.Frame.width())
                       .arg(window.Frame.height())
                       .arg(window.Framed ? QString() : QStringLiteral(" (not framed yet)"))
                       .arg(window.Minimised ? QStringLiteral(" (minimised)") : QString());
    parts << QStringLiteral("windows shown: %1")
                 .arg(windows.isEmpty() ? QStringLiteral("none") : windows.join(u", "));
    return parts.join(u"; ");
}

// Report is filled in whether or not the frame is centred. Half a pixel is allowed because an odd
// difference in size cannot be split evenly: on a screen 1024 wide, a frame 301 wide at x 361 has
// its centre at 511.5, off by -0.5, and passes; at x 360 it is off by -1.5 and fails.
bool FrameCentred(const TProgramWindow &Window, QString &Report)
{
    // QRect::center() rounds to whole pixels, which would hide the very half pixel measured here;
    // QRectF keeps it.
    const QPointF off = QRectF(Window.Frame).center() - QRectF(Window.Screen).center();
    Report = QStringLiteral("%1's frame at %2,%3 %4x%5 on a screen of %6x%7: centre off by (%8, %9)")
                 .arg(Window.Name)
                 .arg(Window.Frame.x())
                 .arg(Window.Frame.y())
                 .arg(Window.Frame.width())
                 .arg(Window.Frame.height())
                 .arg(Window.Screen.width())
                 .arg(Window.Screen.height())
                 .arg(off.x())
                 .arg(off.y());
    return qAbs(off.x()) <= 0.5 && qAbs(off.y()) <= 0.5;
}

// Only the error channel is passed on to the test's own. Standard output stays with FProgram,
// since ReadAnswer takes the answers from it.
TDesktopSession::TDesktopSession()
{
    FProgram.setProgram(QStringLiteral(CALORIMO_PROBED_PROGRAM));
    FProgram.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

// For a session that was never stopped: the program is killed without being asked, and the wait
// lets it end before FProgram is destroyed.
TDesktopSession::~TDesktopSession()
{
    if (Running()) {
        FProgram.kill();
        FProgram.waitForFinished();
    }
}

// Must succeed before input is sent. Without a window manager there is nothing further to wait
// for, so it returns at once.
bool TDesktopSession::Open()
{
    const QString error = FInput.Open();
    if (!error.isEmpty()) {
        NoteFailure(error);
        return false;
    }
    if (!FInput.WindowManagerRuns())
        return true;
    // A window manager announces itself before it is done starting: it is
    // ready once it has framed a window of the test's own.
    const unsigned long window = FInput.CreateWindow();
    const QDeadlineTimer deadline(Patience);
    while (!(FInput.Framed(window) && FInput.Viewable(window))) {
        if (deadline.hasExpired()) {
            FInput.DestroyWindow(window);
            NoteFailure(QStringLiteral("the window manager framed no window within %1 s").arg(Patience / 1000));
            return false;
        }
        FProgram.waitForReadyRead(5);
    }
    FInput.DestroyWindow(window);
    return true;
}

bool TDesktopSession::Running() const
{
    return FProgram.state() != QProcess::NotRunning;
}

bool TDesktopSession::WindowManagerRuns()
{
    return FInput.WindowManagerRuns();
}

// Starts the program and waits only for its probe to announce itself; Start also waits for the
// window to be ready. What an earlier run left is cleared first, so that its output or state
// cannot pass for the new program's.
bool TDesktopSession::Launch(const QStringList &Arguments, const QStringList &Environment)
{
    FWhy.clear();
    FState = {};
    FOutput.clear();
    // Token 0 stands for the announcement. Requests increment before use, so the first one carries
    // 1 and cannot be mixed up with it.
    FToken = 0;
    FProbeWindow = 0;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Numbers with a decimal point, the program's and Qt's texts untranslated.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // These come last and so override the settings above. The split is at the first equals sign
    // only: "A=b=c" sets A to "b=c".
    for (const QString &entry : Environment)
        environment.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    FProgram.setProcessEnvironment(environment);
    FProgram.setArguments(Arguments);
    FProgram.start();
    if (!FProgram.waitForStarted(StartPatience)) {
        NoteFailure(QStringLiteral("the program did not start: ") + FProgram.errorString());
        return false;
    }
    if (!ReadAnswer(0, StartPatience)) {
        NoteFailure(Running() ? QStringLiteral("the program's probe did not announce itself within %1 s")
                                    .arg(StartPatience / 1000)
                              : QStringLiteral("the program ended (status %1) before its probe announced itself")
                                    .arg(FProgram.exitCode()));
        return false;
    }
    return FProbeWindow != 0;
}

// Launches the program and waits until its main window can take input. Frame and centring are
// demanded only when a window manager runs, since without one nothing frames the window.
bool TDesktopSession::Start(const QStringList &Arguments, const QStringList &Environment)
{
    if (!Launch(Arguments, Environment))
        return false;
    const bool framing = WindowManagerRuns();
    return WaitFor(
        [this, framing](const TProgramState &State) {
            // An empty result means that the window is not shown yet; the condition below tests
            // for this before it reads the window.
            const std::optional<TProgramWindow> converter = State.Window(Converter);
            QString report;
            return converter && (converter->Framed || !framing) && (FrameCentred(*converter, report) || !framing)
                && State.Active() == Converter && State.Focus() == u"Edit1"
                && FInput.KeyboardFocus() == converter->Id;
        },
        QStringLiteral("the converter active with the keyboard and the focus in Celsius%1")
            .arg(framing ? QStringLiteral(", centred by the frame of the window manager") : QString()),
        StartPatience);
}

// Cleans up on the X server first, then ends the program. It succeeds only for a normal exit with
// status 0, also when the program had already ended by itself.
bool TDesktopSession::Stop()
{
    if (FOtherWindow != 0) {
        FInput.DestroyWindow(FOtherWindow);
        FOtherWindow = 0;
    }
    // The X server, not the program, keeps a key pressed, so a key left down would outlast this
    // program and disturb whatever runs next.
    for (const unsigned code : std::as_const(FHeld))
        FInput.Key(code, false);
    FHeld.clear();
    FInput.Sync();
    // A blocked program is let go before it is asked to quit, so that it can get to the request.
    if (FBlocked)
        Release();
    if (!Running())
        return FProgram.exitStatus() == QProcess::NormalExit && FProgram.exitCode() == 0;
    const quint32 token = ++FToken;
    FProgram.write(QByteArray::number(token) + " quit\n");
    // The channel closes only after the line just written has gone out, so the request to quit is
    // not lost.
    FProgram.closeWriteChannel();
    if (!FProgram.waitForFinished(Patience)) {
        NoteFailure(QStringLiteral("the program did not end when asked to"));
        FProgram.kill();
        FProgram.waitForFinished();
        return false;
    }
    if (FProgram.exitStatus() != QProcess::NormalExit || FProgram.exitCode() != 0) {
        NoteFailure(QStringLiteral("the program ended with %1 %2")
                        .arg(FProgram.exitStatus() == QProcess::NormalExit ? QStringLiteral("status")
                                                                          : QStringLiteral("a crash, signal"))
                        .arg(FProgram.exitCode()));
        return false;
    }
    return true;
}

// The key is remembered in FHeld until Up, so that Stop can release it if the test returns early.
void TDesktopSession::Down(const char *Key)
{
    const unsigned code = FInput.Code(Key);
    FInput.Key(code, true);
    FHeld << code;
    FInput.Sync();
}

void TDesktopSession::Up(const char *Key)
{
    const unsigned code = FInput.Code(Key);
    FInput.Key(code, false);
    // Removes every entry of the code, so a key pressed twice and released once is no longer
    // counted as held.
    FHeld.removeAll(code);
    FInput.Sync();
}

void TDesktopSession::Tap(const char *Key)
{
    Down(Key);
    Up(Key);
}

// Global is in screen coordinates, usually from CentreOf. Success means that the program has
// counted a button release, not that it has finished reacting to the click.
bool TDesktopSession::Click(QPoint Global, unsigned Button)
{
    if (Global.isNull()) {
        NoteFailure(QStringLiteral("no control to click: ") + FState.Describe());
        return false;
    }
    // Whatever stood at the point before would take the click: a dialog's
    // frame that the window manager, under load, has not taken away yet
    // (the About window stands over the converter's caption) swallowed it.
    // The click goes once a window of the program is uppermost there.
    if (!WaitFor(
            [this, Global](const TProgramState &State) {
                // The window at the point can be a window manager's frame around the program's
                // window, so top-level windows are compared and not the program's own ids. Zero
                // means that no window was found there.
                const unsigned long top = FInput.TopLevelAt(Global);
                const QList<TProgramWindow> &windows = State.Windows();
                return top != 0 && std::any_of(windows.begin(), windows.end(), [this, top](const TProgramWindow &W) {
                           return FInput.TopLevelOf(W.Id) == top;
                       });
            },
            QStringLiteral("a window of the program uppermost at %1,%2").arg(Global.x()).arg(Global.y())))
        return false;
    // Read after the wait above, which has just refreshed FState, and before the button goes down.
    // With 3 releases counted here, the click has arrived once the program reports 4.
    const int before = FState.ButtonReleases();
    FInput.MoveTo(Global);
    FInput.Button(true, Button);
    FInput.Button(false, Button);
    FInput.Sync();
    // A window manager that holds the button until it has looked at it lets
    // it through later than the synchronisation sent after it: waited for.
    return WaitFor([before](const TProgramState &State) { return State.ButtonReleases() > before; },
                   QStringLiteral("the click at %1,%2 to reach the program").arg(Global.x()).arg(Global.y()));
}

// A failed Flush is not reported by the return value: the last known state is used then. If the
// window is not in it the point is null, and Click reports that.
QPoint TDesktopSession::CentreOf(const QString &Window, const QString &Control)
{
    // Where the window stands now.
    (void)Flush();
    const std::optional<TProgramWindow> window = FState.Window(Window);
    return window ? window->Centre(Control) : QPoint();
}

// Refreshes FState. The request travels through the X server, not through the pipe that Command
// uses, so it follows the input sent before it, except for what a window manager holds back.
bool TDesktopSession::Flush()
{
    const quint32 token = ++FToken;
    FInput.SendClientMessage(FProbeWindow, "_CALORIMO_PROBE_SYNC", token);
    if (ReadAnswer(token, Patience))
        return true;
    if (!Running()) {
        NoteFailure(QStringLiteral("the program has ended (status %1)").arg(FProgram.exitCode()));
        return false;
    }
    const QString owner = KeyboardOwner();
    const bool grabbed = FInput.KeyboardGrabbed();
    NoteFailure(QStringLiteral("the program did not answer a synchronisation within %1 s (%2%3); "
                               "it last showed: %4")
                    .arg(Patience / 1000)
                    .arg(owner, grabbed ? QStringLiteral(", and another client has it grabbed") : QString(),
                         FState.Describe()));
    return false;
}

// Condition sees only fresh answers and is tried at least once, however short Within is. The
// deadline is looked at between tries, so a try that waits long for its answer can run past it,
// and a condition met then still counts.
bool TDesktopSession::WaitFor(const std::function<bool(const TProgramState &)> &Condition,
                              const QString &Expectation, int Within)
{
    const QDeadlineTimer deadline(Within);
    while (true) {
        const bool answered = Flush();
        if (answered && Condition(FState))
            return true;
        if (deadline.hasExpired() || !Running()) {
            // Replaces any note left by Flush with what was expected. The time is given only if
            // the program still runs, as otherwise its end cut the wait short.
            Fail(Running() ? QStringLiteral("%1 within %2 s").arg(Expectation).arg(Within / 1000) : Expectation);
            return false;
        }
        // Not yet: a moment for the program and the window manager, used to
        // serve what they ask of the test.
        FProgram.waitForReadyRead(5);
        Serve();
    }
}

bool TDesktopSession::WaitForActive(const QString &Window)
{
    // Qt's word and the X server's: a window restored or raised can be active
    // for Qt a moment before the server sends it the keys.
    return WaitFor(
        [this, Window](const TProgramState &State) {
            const std::optional<TProgramWindow> window = State.Window(Window);
            return State.Active() == Window && window && FInput.KeyboardFocus() == window->Id;
        },
        Window + QStringLiteral(" active, with the keyboard"));
}

// Sends a line such as "7 block" to the program's standard input and waits for the answer with
// token 7, which also refreshes FState.
bool TDesktopSession::Command(const QString &Command)
{
    const quint32 token = ++FToken;
    FProgram.write(QByteArray::number(token) + ' ' + Command.toUtf8() + '\n');
    if (ReadAnswer(token, Patience))
        return true;
    NoteFailure(QStringLiteral("the program did not answer \"%1\"; it last showed: %2")
                    .arg(Command, FState.Describe()));
    return false;
}

// FBlocked is set only once the program has confirmed the command; Stop relies on it to know
// whether to call Release.
bool TDesktopSession::Block()
{
    FBlocked = Command(QStringLiteral("block"));
    return FBlocked;
}

// Carries no token, so no answer is awaited. Waiting for the bytes pushes the line out without an
// event loop.
void TDesktopSession::Release()
{
    FProgram.write("go\n");
    FProgram.waitForBytesWritten(Patience);
    FBlocked = false;
}

// Gives the keyboard to a window of the test's own. That window stays in FOtherWindow until
// BackFromAnotherApplication or Stop destroys it, also when this fails.
bool TDesktopSession::ToAnotherApplication()
{
    FOtherWindow = FInput.CreateWindow();
    const QDeadlineTimer deadline(Patience);
    // X refuses the input focus to a window that is not viewable, so the keyboard is handed over
    // only after this loop.
    while (!FInput.Viewable(FOtherWindow)) {
        if (deadline.hasExpired()) {
            NoteFailure(QStringLiteral("the other application's window never showed"));
            return false;
        }
        FProgram.waitForReadyRead(5);
    }
    FInput.GiveKeyboard(FOtherWindow);
    return WaitFor([](const TProgramState &State) { return !State.ApplicationActive(); },
                   QStringLiteral("the program to lose the keyboard to another application"));
}

bool TDesktopSession::BackFromAnotherApplication()
{
    FInput.DestroyWindow(FOtherWindow);
    // Cleared so that Stop does not destroy the same window again.
    FOtherWindow = 0;
    return Click(CentreOf(Converter, QStringLiteral("Label1")))
        && WaitForActive(Converter);
}

// X keeps no copy of a selection: its owner hands the text over on request. The program can
// therefore paste it only while the test is in a loop that calls Serve, as WaitFor and ReadAnswer
// do.
void TDesktopSession::SetPrimarySelection(const QByteArray &Text)
{
    FInput.OwnPrimarySelection(Text);
}

void TDesktopSession::Fail(const QString &Expectation)
{
    NoteFailure(QStringLiteral("expected %1; the program showed: %2; %3")
                    .arg(Expectation, FState.Describe(), KeyboardOwner()));
}

// Puts the server's view into words for failure texts. Names come from the last state received, so
// a window opened since then is reported as another client's.
QString TDesktopSession::KeyboardOwner()
{
    const unsigned long focus = FInput.KeyboardFocus();
    QString owner = QStringLiteral("another client's window");
    // X uses 0 for no focus and 1 for focus that follows the pointer; neither is a real window.
    if (focus == 0)
        owner = QStringLiteral("no window");
    else if (focus == 1)
        owner = QStringLiteral("the window under the pointer");
    for (const TProgramWindow &window : FState.Windows())
        if (window.Id == focus)
            owner = window.Name;
    return QStringLiteral("the X server gives the keyboard to %1 (0x%2)").arg(owner).arg(focus, 0, 16);
}

// Takes whole lines from FOutput until one answers Token. An unfinished line stays there until its
// end arrives, and lines after the match are kept for the next call.
bool TDesktopSession::ReadAnswer(quint32 Token, int Timeout)
{
    const QDeadlineTimer deadline(Timeout);
    // The closing space matters: without it, the prefix for token 1 would also match an answer to
    // token 12.
    const QByteArray prefix = "probe " + QByteArray::number(Token) + ' ';
    while (true) {
        FOutput += FProgram.readAllStandardOutput();
        // Answers to earlier requests that came too late are passed over.
        for (qsizetype end = FOutput.indexOf('\n'); end >= 0; end = FOutput.indexOf('\n')) {
            const QByteArray line = FOutput.left(end);
            FOutput.remove(0, end + 1);
            if (!line.startsWith(prefix))
                continue;
            const QJsonObject json = QJsonDocument::fromJson(line.mid(prefix.size())).object();
            // The first answer names the probe's window, and is no state.
            if (Token == 0)
                FProbeWindow = static_cast<unsigned long>(json[u"probe"].toInteger());
            else
                FState = TProgramState(json);
            return true;
        }
        // The program may itself be waiting for the selection and unable to answer until it has
        // it, so requests are served before each further wait.
        Serve();
        // Checked only after the output was read, so an answer that is already there is found even
        // when the time is up.
        if (deadline.hasExpired() || !Running())
            return false;
        // Kept short because selection requests do not end this wait; they are noticed only on the
        // next turn of the loop.
        FProgram.waitForReadyRead(10);
    }
}

void TDesktopSession::Serve()
{
    FInput.ServeSelection();
}

// Holds one text only, so the latest failure replaces earlier ones.
void TDesktopSession::NoteFailure(const QString &Text)
{
    FWhy = Text.toLocal8Bit();
}
