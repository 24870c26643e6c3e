// One credits frame at 305 x 202: a timer step of the scrolling credits (the
// frame composed off screen) and the control's paint that draws it, onto a
// widget-sized image. Beside it the least a frame can cost: an image of the
// same size filled and drawn onto the same target. The target is the frame's
// own time; the ratio is shown for comparison between runs (what the About
// window costs as a whole is bench_about_cpu's).

#include "BenchQt.h"
#include "BenchSupport.h"
#include "Credits.h"
#include "Forms.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <limits>

namespace {

constexpr int FrameWidth = 305;
constexpr int FrameHeight = 202;

TScrollingCredits *Credits = nullptr;

void BM_Frame_Credits(benchmark::State &state)
{
    QImage target(FrameWidth, FrameHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        Credits->TimerFired(nullptr);
        Credits->render(&target);
    }
    benchmark::DoNotOptimize(target.constBits());
}

void BM_Frame_FillAndDraw(benchmark::State &state)
{
    QImage frame(FrameWidth, FrameHeight, QImage::Format_RGB32);
    QImage target(FrameWidth, FrameHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        frame.fill(Qt::black);
        QPainter painter(&target);
        painter.drawImage(0, 0, frame);
    }
    benchmark::DoNotOptimize(target.constBits());
}

BENCHMARK(BM_Frame_Credits);
BENCHMARK(BM_Frame_FillAndDraw);

} // namespace

int main(int argc, char **argv)
{
    UseOffscreenPlatform();
    QApplication qtApplication(argc, argv);
    TApplication application;
    int errors = 0;
    Application->SetErrorBox([&errors](const QString &, const QString &) { ++errors; });

    // The control reaches the screen through its parent. The parent stays
    // hidden so that the frame is drawn once, by render(), and not a second
    // time by a posted update.
    QWidget parent;
    parent.resize(FrameWidth + 20, FrameHeight + 20);
    Credits = new TScrollingCredits(&parent);
    Credits->setGeometry(8, 8, FrameWidth, FrameHeight);
    Credits->SetAnimate(true);

    const int code = RunWithRatios(argc, argv, {
        {"credits frame 305x202, compose and draw", "BM_Frame_Credits", "BM_Frame_FillAndDraw",
         "fill and draw", 1, std::numeric_limits<double>::infinity(), 1e6, "< 1 ms"},
    });
    if (errors)
        std::fprintf(stderr, "bench_frame: %d error boxes during the run\n", errors);
    return code;
}
