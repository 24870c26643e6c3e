// One keystroke end to end: a key press and release delivered to Edit1 of the
// real converter window, through the keystroke filter, the live conversion
// and both fields' repaint requests. Beside it the same keystrokes into a
// plain QLineEdit with no handlers, of the same size and font, in a window of
// the same size. Each iteration types a fixed cycle of keys ("37.5" and four
// Backspaces) so that every key release changes the text and converts.
//
// Two figures: up to the repaint requests (the events handled, the updates
// only posted), and with the repaint done (the posted updates delivered and
// painted into the offscreen backing store).

#include "BenchQt.h"
#include "BenchSupport.h"
#include "Forms.h"
#include "Unit1.h"
#include "zelEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct TKey
{
    int Code;
    QString Text;
};

const std::vector<TKey> &KeyCycle()
{
    static const std::vector<TKey> keys = {
        {Qt::Key_3, QStringLiteral("3")},       {Qt::Key_7, QStringLiteral("7")},
        {Qt::Key_Period, QStringLiteral(".")},  {Qt::Key_5, QStringLiteral("5")},
        {Qt::Key_Backspace, QString()},         {Qt::Key_Backspace, QString()},
        {Qt::Key_Backspace, QString()},         {Qt::Key_Backspace, QString()},
    };
    return keys;
}

QLineEdit *ProgramEdit = nullptr;
QLineEdit *PlainEdit = nullptr;

void Keystroke(QLineEdit *Edit, const TKey &Key)
{
    QKeyEvent press(QEvent::KeyPress, Key.Code, Qt::NoModifier, Key.Text);
    QApplication::sendEvent(Edit, &press);
    QKeyEvent release(QEvent::KeyRelease, Key.Code, Qt::NoModifier, Key.Text);
    QApplication::sendEvent(Edit, &release);
}

void TypeCycle(benchmark::State &state, QLineEdit *Edit, bool Repaint)
{
    for (auto _ : state)
        for (const TKey &key : KeyCycle()) {
            Keystroke(Edit, key);
            if (Repaint)
                QCoreApplication::sendPostedEvents();
        }
    // Whatever is still posted must not fall into the other side's time.
    QCoreApplication::sendPostedEvents();
}

void BM_Key_Program(benchmark::State &state) { TypeCycle(state, ProgramEdit, false); }
void BM_Key_Plain(benchmark::State &state) { TypeCycle(state, PlainEdit, false); }
void BM_KeyPaint_Program(benchmark::State &state) { TypeCycle(state, ProgramEdit, true); }
void BM_KeyPaint_Plain(benchmark::State &state) { TypeCycle(state, PlainEdit, true); }

BENCHMARK(BM_Key_Program);
BENCHMARK(BM_Key_Plain);
BENCHMARK(BM_KeyPaint_Program);
BENCHMARK(BM_KeyPaint_Plain);

} // namespace

int main(int argc, char **argv)
{
    UseOffscreenPlatform();
    QApplication qtApplication(argc, argv);
    TApplication application;
    // A failed conversion would show a box and spoil the timing; none is expected.
    int errors = 0;
    Application->SetErrorBox([&errors](const QString &, const QString &) { ++errors; });
    Application->Initialize();
    Application->CreateForm(Form1);
    Form1->show();
    Form1->Edit1->setFocus();
    WaitUntilExposed(Form1);
    Form1->Edit1->SetText(u"");
    ProgramEdit = Form1->Edit1;

    QWidget plainWindow;
    plainWindow.resize(Form1->size());
    auto *plainEdit = new QLineEdit(&plainWindow);
    plainEdit->setGeometry(Form1->Edit1->geometry());
    plainEdit->setFont(Form1->Edit1->font());
    plainWindow.move(Form1->pos());
    plainWindow.show();
    plainEdit->setFocus();
    WaitUntilExposed(&plainWindow);
    PlainEdit = plainEdit;

    const double keys = double(KeyCycle().size());
    const int code = RunWithRatios(argc, argv, {
        {"keystroke into Edit1, to the repaint requests", "BM_Key_Program", "BM_Key_Plain",
         "plain QLineEdit", keys, 1.5, 1e6, "ratio <= 1.5, < 1 ms"},
        {"keystroke into Edit1, repaint done", "BM_KeyPaint_Program", "BM_KeyPaint_Plain",
         "plain QLineEdit", keys, 1.5, 1e6, "ratio <= 1.5, < 1 ms"},
    });
    if (errors)
        std::fprintf(stderr, "bench_keystroke: %d error boxes during the run\n", errors);
    std::printf("Edit1 \"%s\", Edit2 \"%s\" after the run\n",
                qPrintable(Form1->Edit1->text()), qPrintable(Form1->Edit2->text()));
    return code;
}
