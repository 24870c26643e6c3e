// A window activated before the platform's accessibility comes on (Qt's
// AT-SPI bridge joins the accessibility bus only when the session bus has
// answered, which on a loaded machine can be after the first window is
// active): once accessibility is on, the active window's activation and its
// focus are told, once; nothing is told again of a window that is no longer
// active, or of one activated while accessibility was on, which Qt told
// itself. Two small windows of two fields, the focus in the second one.

#include "AccessibilityTestSupport.h"
#include "AtSpiLateActivation.h"
#include "OffscreenWarnings.h"

#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <optional>

namespace {

struct TWindow : QWidget
{
    TWindow()
    {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(First);
        layout->addWidget(Second);
        Second->setFocus();
    }
    QLineEdit *First = new QLineEdit(this);
    QLineEdit *Second = new QLineEdit(this);
};

bool Activate(QWidget &Window)
{
    Window.show();
    Window.activateWindow();
    return QTest::qWaitForWindowActive(&Window) && QApplication::activeWindow() == &Window;
}

} // namespace

class TestLateAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void toldOnceAccessibilityComesOn_data();
    void toldOnceAccessibilityComesOn();
};

void TestLateAccessibility::initTestCase()
{
    DropOffscreenPlatformWarnings();
    QVERIFY(!QAccessible::isActive());
    AnnounceActivationToLateAccessibility();
}

// Each row: which windows are activated before accessibility comes on
// ("first", "second", "first closed": the first activated, then hidden),
// whether accessibility is on before them, and which window is told active
// (none: -1), with its focus, in all.
void TestLateAccessibility::toldOnceAccessibilityComesOn_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<bool>("onFirst");
    QTest::addColumn<int>("told");
    QTest::newRow("the window activated while off, still active") << QStringList{"first"} << false << 0;
    QTest::newRow("another window activated after it") << QStringList{"first", "second"} << false << 1;
    QTest::newRow("the window closed before it came on") << QStringList{"first", "first closed"} << false << -1;
    // Qt tells the window's activation (its window's focus) and its focus
    // itself: not twice.
    QTest::newRow("activated while on") << QStringList{"first"} << true << 0;
}

void TestLateAccessibility::toldOnceAccessibilityComesOn()
{
    QFETCH(QStringList, before);
    QFETCH(bool, onFirst);
    QFETCH(int, told);
    TWindow windows[2];
    std::optional<TAccessibilityListener> listener;
    if (onFirst)
        listener.emplace();
    for (const QString &step : std::as_const(before)) {
        TWindow &window = windows[step.startsWith(u"second") ? 1 : 0];
        if (step.endsWith(u"closed")) {
            window.hide();
            QTRY_VERIFY(!QApplication::activeWindow());
        } else {
            QVERIFY(Activate(window));
        }
    }
    if (!listener)
        listener.emplace();
    QVERIFY(listener->Active());
    // The event loop has gone to sleep twice since, as a program's does
    // (QTest's waits never let it sleep): the workaround looks before each
    // sleep.
    int sleeps = 0;
    QEventLoop loop;
    const QMetaObject::Connection counting =
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
            if (++sleeps == 2)
                loop.quit();
        });
    // Gives up after as long as a QTRY_ would.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    disconnect(counting);
    QVERIFY(sleeps >= 2);

    for (int i = 0; i < 2; ++i) {
        int activations = 0;
        for (const TAccessibleEventRecord &event : listener->Events(QAccessible::StateChanged, &windows[i]))
            activations += event.Changed.active;
        QCOMPARE(activations, i == told ? 1 : 0);
        QCOMPARE(listener->Events(QAccessible::Focus, windows[i].Second).size(), i == told ? 1 : 0);
        QCOMPARE(listener->Events(QAccessible::Focus, windows[i].First).size(), 0);
    }
}

QTEST_MAIN(TestLateAccessibility)
#include "tst_lateaccessibility.moc"
