// Quiet when idle: after a spell without input the converter window's caret
// stops blinking, shown, and nothing of the program keeps a timer running;
// the next key or mouse input starts the caret blinking again at once.

#include "IdleCaret.h"
#include "TextTestSupport.h"
#include "ConverterWindowTest.h"
#include "WindowTestSupport.h"
#include "zelEdit.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QStyleHints>
#include <QTest>
#include <QWheelEvent>

#include <chrono>

using namespace std::chrono_literals;

class TestIdle : public TConverterWindowTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void caretStopsShownWhenIdle();
    void inputStartsTheCaretAgain_data();
    void inputStartsTheCaretAgain();
    void blinkingComesBackWithTheWatcher();

private:
    bool waitUntilIdle();

    std::unique_ptr<TIdleCaret> FIdle;
    int FFlashTime = 0;
};

namespace {

// A spell short enough for a test; long enough that the steps of one test
// run well within it on a loaded machine.
constexpr auto Spell = 400ms;

// The timers running for an object and everything it owns.
int RunningTimers(const QObject *Object)
{
    const QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    int count = int(dispatcher->registeredTimers(const_cast<QObject *>(Object)).size());
    for (const QObject *child : Object->findChildren<QObject *>())
        count += int(dispatcher->registeredTimers(const_cast<QObject *>(child)).size());
    return count;
}

// Whether the caret is drawn: a column of the text's colour, as tall as most
// of the caret's rectangle, where the field says the caret stands.
bool CaretShown(TzelEdit *Edit)
{
    const QRect caret = Edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QImage image = Edit->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const QColor text = Edit->palette().color(QPalette::Text);
    for (int x = caret.left() - 1; x <= caret.right() + 1; ++x) {
        int dark = 0;
        for (int y = caret.top(); y <= caret.bottom(); ++y) {
            const QColor pixel = image.pixelColor(QPoint(int(x * ratio), int(y * ratio)));
            if (qAbs(pixel.lightness() - text.lightness()) < 60)
                ++dark;
        }
        if (dark >= caret.height() * 3 / 4)
            return true;
    }
    return false;
}

} // namespace

void TestIdle::initTestCase()
{
    TConverterWindowTest::initTestCase();
    FFlashTime = QGuiApplication::styleHints()->cursorFlashTime();
    QVERIFY2(FFlashTime > 0, "the platform's caret does not blink");
}

void TestIdle::init()
{
    TConverterWindowTest::init();
    if (!FForm)
        return;
    // The caret at the end of "0", clear of any selection.
    PressKey(FForm->windowHandle(), Qt::Key_End);
    FIdle = std::make_unique<TIdleCaret>(Spell);
}

void TestIdle::cleanup()
{
    FIdle.reset();
    TConverterWindowTest::cleanup();
    QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), FFlashTime);
}

bool TestIdle::waitUntilIdle()
{
    return QTest::qWaitFor([this] { return FIdle->IsIdle(); }, 20000);
}

void TestIdle::caretStopsShownWhenIdle()
{
    TzelEdit *edit = FForm->Edit1;
    QCOMPARE(QApplication::focusWidget(), edit);
    QVERIFY(!FIdle->IsIdle());
    QVERIFY2(RunningTimers(edit) > 0, "the caret does not blink to begin with");

    QVERIFY(waitUntilIdle());
    QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), 0);
    // Nothing left to wake the program: neither the caret nor the watcher.
    QCOMPARE(RunningTimers(FForm.get()), 0);
    QCOMPARE(RunningTimers(FIdle.get()), 0);
    QVERIFY2(CaretShown(edit), "the caret stopped hidden");
    QCOMPARE(Q(edit->Text()), QStringLiteral("0"));
}

void TestIdle::inputStartsTheCaretAgain_data()
{
    QTest::addColumn<QString>("input");

    QTest::newRow("Shift pressed and released") << "shift";
    QTest::newRow("a digit typed") << "digit";
    QTest::newRow("mouse moved over the window") << "move";
    QTest::newRow("click into the field") << "click";
    QTest::newRow("wheel turned") << "wheel";
}

void TestIdle::inputStartsTheCaretAgain()
{
    QFETCH(QString, input);

    QVERIFY(waitUntilIdle());
    QWindow *window = FForm->windowHandle();
    if (input == u"shift") {
        PressKey(window, Qt::Key_Shift);
    } else if (input == u"digit") {
        TypeKeys(window, QStringLiteral("5"));
    } else if (input == u"move") {
        QTest::mouseMove(window, QPoint(5, 5));
    } else if (input == u"click") {
        QTest::mouseClick(FForm->Edit1, Qt::LeftButton, {}, FForm->Edit1->rect().center());
    } else {
        const QPointF at(20, 20);
        QWheelEvent wheel(at, FForm->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window, &wheel);
    }
    QVERIFY(!FIdle->IsIdle());
    QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), FFlashTime);
    QCOMPARE(QApplication::focusWidget(), FForm->Edit1);
    QVERIFY2(RunningTimers(FForm->Edit1) > 0, "the caret did not start blinking again");
    QVERIFY2(RunningTimers(FIdle.get()) > 0, "the watcher no longer waits for the next spell");

    // And it stops again after the next spell without input.
    QVERIFY(waitUntilIdle());
    QCOMPARE(RunningTimers(FForm.get()), 0);
    QVERIFY(FErrors.isEmpty());
}

// The platform's blinking comes back when the watcher ends while idle.
void TestIdle::blinkingComesBackWithTheWatcher()
{
    QVERIFY(waitUntilIdle());
    FIdle.reset();
    QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), FFlashTime);
    QVERIFY(RunningTimers(FForm->Edit1) > 0);
}

QTEST_MAIN(TestIdle)
#include "tst_idle.moc"
