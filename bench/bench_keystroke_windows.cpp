// One keystroke into the converter window of the Windows program on Qt's
// windows platform, beside the same keystroke into a plain QLineEdit of the
// same size and font in a window of the same size, in one process. Each
// round types a fixed cycle of keys ("37.5" and four Backspaces), so that
// every key release changes the text and converts, once into each window,
// the two in turns. Two ways of typing:
//
// - Qt's key events sent to the field, each followed by the repaint, as the
//   Linux benchmark (bench_keystroke) types: the program's own cost;
// - the system's input queue: the key's press and release through SendInput,
//   as a keyboard types them, then the events handled until the field has had
//   the release, and the repaint: what a user's key costs, the system's
//   message path (under Wine, its server) and Qt's windows platform included.
//
// Wall time per key, medians of the rounds. Nothing is asserted.
//
//   bench_keystroke_windows.exe [ROUNDS]

#include "BenchResult.h"
#include "Forms.h"
#include "Unit1.h"
#include "zelEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWindow>

#include <qt_windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

struct TKey
{
    int Code;
    QString Text;
    WORD VirtualKey;
};

const std::vector<TKey> &KeyCycle()
{
    static const std::vector<TKey> keys = {
        {Qt::Key_3, QStringLiteral("3"), '3'},
        {Qt::Key_7, QStringLiteral("7"), '7'},
        {Qt::Key_Period, QStringLiteral("."), VK_OEM_PERIOD},
        {Qt::Key_5, QStringLiteral("5"), '5'},
        {Qt::Key_Backspace, QString(), VK_BACK},
        {Qt::Key_Backspace, QString(), VK_BACK},
        {Qt::Key_Backspace, QString(), VK_BACK},
        {Qt::Key_Backspace, QString(), VK_BACK},
    };
    return keys;
}

// Counts the key releases a field has had.
class TReleaseCounter : public QObject
{
public:
    explicit TReleaseCounter(QObject *Field) { Field->installEventFilter(this); }
    int Releases = 0;

protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent *>(Event)->isAutoRepeat())
            ++Releases;
        return false;
    }
};

bool WaitFor(const std::function<bool()> &Condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!Condition()) {
        if (clock.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The window in front, its field with the keyboard focus, nothing pending.
bool Activate(QLineEdit *Field)
{
    QWidget *window = Field->window();
    window->raise();
    window->activateWindow();
    const auto handle = reinterpret_cast<HWND>(window->winId());
    SetForegroundWindow(handle);
    Field->setFocus();
    if (!WaitFor([&] {
            return QApplication::activeWindow() == window && GetForegroundWindow() == handle
                && QApplication::focusWidget() == Field;
        }))
        return false;
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    return true;
}

void SendKey(WORD VirtualKey)
{
    INPUT inputs[2] = {};
    const WORD scan = WORD(MapVirtualKeyW(VirtualKey, MAPVK_VK_TO_VSC));
    for (INPUT &input : inputs) {
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = VirtualKey;
        input.ki.wScan = scan;
    }
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, inputs, sizeof(INPUT));
}

// One round of the cycle into Field; wall nanoseconds per key, or a negative
// figure when a key never arrived.
double TypeRound(QLineEdit *Field, TReleaseCounter &Counter, bool SystemInput)
{
    const auto start = std::chrono::steady_clock::now();
    for (const TKey &key : KeyCycle()) {
        if (SystemInput) {
            const int expected = Counter.Releases + 1;
            SendKey(key.VirtualKey);
            QElapsedTimer clock;
            clock.start();
            while (Counter.Releases < expected) {
                if (clock.elapsed() > 10000)
                    return -1;
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            }
        } else {
            QKeyEvent press(QEvent::KeyPress, key.Code, Qt::NoModifier, key.Text);
            QApplication::sendEvent(Field, &press);
            QKeyEvent release(QEvent::KeyRelease, key.Code, Qt::NoModifier, key.Text);
            QApplication::sendEvent(Field, &release);
        }
        // The repaint of both fields, posted by the keys, done.
        QCoreApplication::sendPostedEvents();
    }
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / double(KeyCycle().size());
}

double Median(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    const std::size_t n = Values.size();
    return n % 2 ? Values[n / 2] : (Values[n / 2 - 1] + Values[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 41;
    QApplication qtApplication(argc, argv);
    TApplication application;
    // A failed conversion would show a box and spoil the timing; none is expected.
    int errors = 0;
    Application->SetErrorBox([&errors](const QString &, const QString &) { ++errors; });
    Application->Initialize();
    Application->CreateForm(Form1);
    Form1->show();
    Form1->Edit1->SetText(u"");
    QLineEdit *programField = Form1->Edit1;

    QWidget plainWindow;
    plainWindow.resize(Form1->size());
    auto *plainField = new QLineEdit(&plainWindow);
    plainField->setGeometry(Form1->Edit1->geometry());
    plainField->setFont(Form1->Edit1->font());
    plainWindow.move(Form1->pos());
    plainWindow.show();

    TReleaseCounter programReleases(programField), plainReleases(plainField);
    struct TMode
    {
        const char *Figure;
        bool SystemInput;
    };
    const TMode modes[] = {
        {"keystroke into Edit1, Qt's key events, repaint done", false},
        {"keystroke into Edit1, through the system's input queue, repaint done", true},
    };
    for (const TMode &mode : modes) {
        std::vector<double> program, plain;
        // One round each unmeasured, for the caches.
        for (int i = -1; i < rounds; ++i) {
            // Alternate which goes first, so neither always types in the other's wake.
            for (int turn = 0; turn < 2; ++turn) {
                const bool programTurn = (turn == 0) == (i % 2 == 0);
                QLineEdit *field = programTurn ? programField : plainField;
                if (!Activate(field)) {
                    std::fprintf(stderr, "bench_keystroke_windows: the %s window could not be activated\n",
                                 programTurn ? "converter" : "plain");
                    return 1;
                }
                // Each round from an empty field: leaving Edit1 for the
                // other window has put "0" in it.
                if (programTurn)
                    Form1->Edit1->SetText(u"");
                else
                    plainField->clear();
                QCoreApplication::sendPostedEvents();
                const double perKey = TypeRound(field, programTurn ? programReleases : plainReleases,
                                                mode.SystemInput);
                if (perKey < 0) {
                    std::fprintf(stderr, "bench_keystroke_windows: a key never reached the %s window\n",
                                 programTurn ? "converter" : "plain");
                    return 1;
                }
                if (i >= 0)
                    (programTurn ? program : plain).push_back(perKey);
            }
        }
        const double p = Median(program), b = Median(plain);
        std::printf("%s, %d rounds of %d keys: program %s, plain QLineEdit %s per key\n", mode.Figure,
                    rounds, int(KeyCycle().size()), FormatDuration(p).c_str(), FormatDuration(b).c_str());
        PrintResult({mode.Figure, FormatDuration(p), "plain QLineEdit " + FormatDuration(b), p / b,
                     "none yet", true});
    }
    if (errors)
        std::fprintf(stderr, "bench_keystroke_windows: %d error boxes during the run\n", errors);
    std::printf("Edit1 \"%s\", Edit2 \"%s\", the plain field \"%s\" after the run\n",
                qPrintable(Form1->Edit1->text()), qPrintable(Form1->Edit2->text()),
                qPrintable(plainField->text()));
    std::fflush(stdout);
    return errors ? 1 : 0;
}
