// The CPU time the program uses while the About window scrolls, as a share of
// one core, beside a window of the same size whose panel is merely repainted
// at the same 20 Hz. Each window is shown for the same span in all (10 s
// unless the first argument gives other seconds), in one-second turns, one
// window after the other, so that a change of the machine's load falls on
// both alike; the process's own user and system time over each turn is read
// with getrusage, from the window's first paint on.

#include "BenchQt.h"
#include "BenchResult.h"
#include "Credits.h"
#include "Forms.h"
#include "UAbout.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

namespace {

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Counts the paints a widget receives, to show that the animation ran.
class TPaintCounter : public QObject
{
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::Paint)
            ++Paints;
        return QObject::eventFilter(Watched, Event);
    }
};

// The baseline's panel: filled black at every tick, nothing composed.
class TPlainPanel : public QWidget
{
public:
    explicit TPlainPanel(QWidget *parent)
        : QWidget(parent)
    {
        connect(&FTimer, &QTimer::timeout, this, [this] { update(); });
        FTimer.setInterval(50);
    }

    void SetRunning(bool Running)
    {
        if (Running)
            FTimer.start();
        else
            FTimer.stop();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
    }

private:
    QTimer FTimer;
};

struct TShare
{
    double Cpu = 0;  // seconds
    double Wall = 0; // seconds
    int Paints = 0;

    double Share() const { return Wall > 0 ? Cpu / Wall : 0; }
};

// One turn of Milliseconds with Window shown, added to Share.
void Measure(QWidget *Window, QWidget *Panel, int Milliseconds, TShare &Share)
{
    TPaintCounter counter;
    Panel->installEventFilter(&counter);
    Window->show();
    WaitUntilExposed(Window);
    // From the first paint on, not the showing's.
    QEventLoop settle;
    QTimer::singleShot(100, &settle, &QEventLoop::quit);
    settle.exec();
    counter.Paints = 0;

    QElapsedTimer wall;
    const double cpuBefore = ProcessCpuSeconds();
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(Milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    Share.Cpu += ProcessCpuSeconds() - cpuBefore;
    Share.Wall += double(wall.nsecsElapsed()) / 1e9;
    Share.Paints += counter.Paints;
    Window->hide();
    Panel->removeEventFilter(&counter);
}

std::string Percent(double Share)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f %%", Share * 100);
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    UseOffscreenPlatform();
    QApplication qtApplication(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    TApplication application;
    int errors = 0;
    Application->SetErrorBox([&errors](const QString &, const QString &) { ++errors; });
    Application->Initialize();

    QDialog plain;
    plain.resize(500, 230);
    auto *plainPanel = new TPlainPanel(&plain);
    plainPanel->setGeometry(185, 8, 305, 202);

    TFormAbout about(nullptr);
    TScrollingCredits *credits = about.findChild<TScrollingCredits *>();
    // Until the About window carries its credits, a window of the same size
    // with a credits panel of the About window's size stands in.
    QDialog standIn;
    if (!credits) {
        std::printf("The About window has no credits control yet; a stand-in window is measured.\n");
        standIn.resize(500, 230);
        credits = new TScrollingCredits(&standIn);
        credits->setGeometry(185, 8, 305, 202);
        credits->SetAnimate(true);
    }
    QWidget *window = credits->window();

    // Only the window being measured runs its timer.
    const uint interval = credits->Interval();
    TShare baseline, program;
    for (int turn = 0; turn < seconds; ++turn) {
        credits->SetInterval(0);
        plainPanel->SetRunning(true);
        Measure(&plain, plainPanel, 1000, baseline);
        plainPanel->SetRunning(false);
        credits->SetInterval(interval);
        Measure(window, credits, 1000, program);
    }

    std::printf("over %d s each: About window %d credit paints, CPU %s of a core; "
                "plain 20 Hz panel %d paints, CPU %s\n",
                seconds, program.Paints, Percent(program.Share()).c_str(), baseline.Paints,
                Percent(baseline.Share()).c_str());
    const double ratio = program.Share() / baseline.Share();
    PrintResult({"About window scrolling, CPU share of one core", Percent(program.Share()),
                 "plain 20 Hz repaint " + Percent(baseline.Share()), ratio,
                 "ratio <= 1.5, < 2 % of a core", ratio <= 1.5 && program.Share() < 0.02});
    if (errors)
        std::fprintf(stderr, "bench_about_cpu: %d error boxes during the run\n", errors);
    return 0;
}
