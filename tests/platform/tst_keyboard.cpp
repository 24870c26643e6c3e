// The keyboard object: where each key went down, which presses repeat, and
// what the window system's reports change in that, on a small window of two
// fields and a box that ignores keys.

#include "Keyboard.h"
#include "OffscreenWarnings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <functional>

namespace {

// A widget that takes the focus and leaves every key to its parent.
struct TIgnoresKeys : QWidget
{
    explicit TIgnoresKeys(QWidget *parent)
        : QWidget(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
    }
};

struct TWindow : QWidget
{
    TWindow()
    {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(First);
        layout->addWidget(Second);
        layout->addWidget(Box);
    }
    QLineEdit *First = new QLineEdit(this);
    QLineEdit *Second = new QLineEdit(this);
    QWidget *Box = new TIgnoresKeys(this);
};

// Calls Look with every key event Watched gets, while it is delivered.
class TLook final : public QObject
{
public:
    TLook(QWidget *Watched, std::function<void(const QKeyEvent &)> Look)
        : QObject(Watched)
        , FLook(std::move(Look))
    {
        Watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() == QEvent::KeyPress || Event->type() == QEvent::KeyRelease)
            FLook(*static_cast<QKeyEvent *>(Event));
        return false;
    }

private:
    std::function<void(const QKeyEvent &)> FLook;
};

// A key event as the X11 platform makes it: its server key code and time.
void Send(QObject *To, QEvent::Type Type, Qt::Key Key, quint32 Code, quint64 Time)
{
    QKeyEvent event(Type, Key, Qt::NoModifier, Code, 0, 0);
    event.setTimestamp(Time);
    QCoreApplication::sendEvent(To, &event);
}

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void keyGoesDownWhereItLands();
    void releaseTellsWhereItsKeyWentDown();
    void serverReportsTellRepeats_data();
    void serverReportsTellRepeats();
    void keysTakenFromAWidgetGoDownWhereTheyRepeat();
    void pressIsUnderWayWhileItIsHandled();

private:
    std::unique_ptr<TKeyboard> FKeyboard;
    std::unique_ptr<TWindow> FWindow;
};

void TestKeyboard::initTestCase()
{
    DropOffscreenPlatformWarnings();
}

void TestKeyboard::init()
{
    FKeyboard = std::make_unique<TKeyboard>();
    FWindow = std::make_unique<TWindow>();
    FWindow->show();
    FWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
    FWindow->First->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), FWindow->First);
}

void TestKeyboard::cleanup()
{
    FWindow.reset();
    FKeyboard.reset();
}

// A key sent to the window goes down in the widget the window hands it to;
// one that a widget ignores, and that its parents get in turn, went down in
// the widget it reached first.
void TestKeyboard::keyGoesDownWhereItLands()
{
    QTest::keyPress(FWindow->windowHandle(), Qt::Key_7);
    QCOMPARE(FKeyboard->KeysDownIn(FWindow->First), QList<int>{Qt::Key_7});
    QVERIFY(FKeyboard->KeysDownIn(FWindow.get()).isEmpty());

    FWindow->Box->setFocus();
    QTest::keyPress(FWindow->windowHandle(), Qt::Key_8);
    QCOMPARE(FKeyboard->KeysDownIn(FWindow->Box), QList<int>{Qt::Key_8});
    QVERIFY(FKeyboard->KeysDownIn(FWindow.get()).isEmpty());
    QCOMPARE(FKeyboard->KeysDownIn(FWindow->First), QList<int>{Qt::Key_7});

    // Unflagged presses of a key down already add nothing.
    QTest::keyPress(FWindow->Box, Qt::Key_8);
    QCOMPARE(FKeyboard->KeysDownIn(FWindow->Box), QList<int>{Qt::Key_8});
    QTest::keyRelease(FWindow->windowHandle(), Qt::Key_8);
    QTest::keyRelease(FWindow->windowHandle(), Qt::Key_7);
    QVERIFY(FKeyboard->KeysDownIn(FWindow->Box).isEmpty());
    QVERIFY(FKeyboard->KeysDownIn(FWindow->First).isEmpty());
}

// The release is asked about while it is delivered: a key that went down in
// the first field is released in the second, which has the focus by then, and
// is no key of the second; a release that comes again went down nowhere; a
// key pressed and released in the second went down there.
void TestKeyboard::releaseTellsWhereItsKeyWentDown()
{
    QStringList seen;
    const auto look = [this, &seen](const char *Name, QWidget *Widget) {
        new TLook(Widget, [this, &seen, Name, Widget](const QKeyEvent &Event) {
            if (Event.type() == QEvent::KeyRelease)
                seen << QString::fromLatin1(Name) + (FKeyboard->WentDownIn(Widget) ? "+" : "-");
        });
    };
    look("first", FWindow->First);
    look("second", FWindow->Second);
    QTest::keyPress(FWindow->windowHandle(), Qt::Key_7);
    FWindow->Second->setFocus();
    QTest::keyRelease(FWindow->windowHandle(), Qt::Key_7);
    QTest::keyRelease(FWindow->Second, Qt::Key_7);
    QTest::keyPress(FWindow->windowHandle(), Qt::Key_8);
    QTest::keyRelease(FWindow->windowHandle(), Qt::Key_8);
    QCOMPARE(seen, QStringList({"second-", "second-", "second+"}));
}

void TestKeyboard::serverReportsTellRepeats_data()
{
    // The script, in order: "s<time>" the server reports a press of the key
    // at that time, "u" the server reports its release, "k" the server says
    // it is up when the keyboard comes back, "p<time>" Qt delivers a press,
    // "r" Qt delivers the release.
    QTest::addColumn<QString>("script");
    // What each Qt press was: "P" a press, "R" a repeat.
    QTest::addColumn<QString>("presses");
    QTest::addColumn<bool>("downAtTheEnd");

    QTest::newRow("held, each report delivered at once") << "s1 p1 s2 p2 s3 p3 u r" << "PRR" << false;
    QTest::newRow("held and released in one burst") << "s1 s2 s3 u p1 p2 p3 r" << "PRR" << false;
    QTest::newRow("first press dropped by Qt") << "s1 s2 s3 p2 p3" << "RR" << true;
    QTest::newRow("release dropped by Qt, then a new press") << "s1 p1 u s5 p5" << "PP" << true;
    QTest::newRow("released elsewhere, said when the keyboard comes back")
        << "s1 p1 k s5 p5 r" << "PP" << false;
    QTest::newRow("released elsewhere, up since") << "s1 p1 k" << "P" << false;
    // Read in one burst with a Tab pressed meanwhile: until Qt delivers the
    // release, the key is down in the field, which finishes it as the focus
    // leaves.
    QTest::newRow("released by the server, not yet by Qt") << "s1 p1 u" << "P" << true;
    QTest::newRow("a report for a press Qt never delivers") << "s1 p1 s2 u s7 p7 r" << "PP" << false;
}

// On X11 the platform flags no repeat: the server's reports, which arrive
// before Qt delivers the keys they belong to, tell them.
void TestKeyboard::serverReportsTellRepeats()
{
    QFETCH(QString, script);
    QFETCH(QString, presses);
    QFETCH(bool, downAtTheEnd);

    constexpr quint32 code = 16;
    QString seen;
    new TLook(FWindow->First, [this, &seen](const QKeyEvent &Event) {
        if (Event.type() == QEvent::KeyPress)
            seen += FKeyboard->IsRepeat(Event) ? u'R' : u'P';
    });
    for (const QString &step : script.split(u' ')) {
        const quint64 time = step.mid(1).toULongLong();
        switch (step.front().unicode()) {
        case u's': FKeyboard->ServerPress(code, time); break;
        case u'u': FKeyboard->ServerRelease(code); break;
        case u'k': FKeyboard->ServerKeysDown([](quint32) { return false; }); break;
        case u'p': Send(FWindow->windowHandle(), QEvent::KeyPress, Qt::Key_7, code, time); break;
        case u'r': Send(FWindow->windowHandle(), QEvent::KeyRelease, Qt::Key_7, code, 99); break;
        }
    }
    QCOMPARE(seen, presses);
    QCOMPARE(FKeyboard->KeysDownIn(FWindow->First), downAtTheEnd ? QList<int>{Qt::Key_7} : QList<int>{});
}

// A field that gives up its keys when the focus leaves: they are still held,
// their repeats are repeats, and they go down in the field they repeat in.
void TestKeyboard::keysTakenFromAWidgetGoDownWhereTheyRepeat()
{
    QTest::keyPress(FWindow->windowHandle(), Qt::Key_7);
    QCOMPARE(FKeyboard->TakeKeysDownIn(FWindow->First), QList<int>{Qt::Key_7});
    QVERIFY(FKeyboard->KeysDownIn(FWindow->First).isEmpty());
    FWindow->Second->setFocus();
    bool repeat = false;
    new TLook(FWindow->Second, [this, &repeat](const QKeyEvent &Event) {
        if (Event.type() == QEvent::KeyPress)
            repeat = FKeyboard->IsRepeat(Event);
    });
    QKeyEvent flagged(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"), true);
    QCoreApplication::sendEvent(FWindow->windowHandle(), &flagged);
    QVERIFY(repeat);
    QCOMPARE(FKeyboard->KeysDownIn(FWindow->Second), QList<int>{Qt::Key_7});
}

// An edit that the widget makes while its key press is handled is that
// key's; once the program is back in its event loop, or once other input has
// come meanwhile, the press is over, though the key is still held.
void TestKeyboard::pressIsUnderWayWhileItIsHandled()
{
    QList<bool> underWay;
    bool moveMouse = false;
    new TLook(FWindow->First, [&](const QKeyEvent &Event) {
        if (Event.type() != QEvent::KeyPress)
            return;
        underWay << FKeyboard->PressUnderWayIn(FWindow->First) << FKeyboard->PressUnderWayIn(FWindow->Second);
        if (moveMouse) {
            QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(FWindow->windowHandle(), &move);
            underWay << FKeyboard->PressUnderWayIn(FWindow->First);
        }
    });
    QTest::keyPress(FWindow->windowHandle(), Qt::Key_7);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(underWay, QList<bool>({true, false}));
    QVERIFY(!FKeyboard->PressUnderWayIn(FWindow->First));

    underWay.clear();
    moveMouse = true;
    QTest::keyPress(FWindow->windowHandle(), Qt::Key_8);
    QCOMPARE(underWay, QList<bool>({true, false, false}));
    QCOMPARE(FKeyboard->KeysDownIn(FWindow->First), QList<int>({Qt::Key_7, Qt::Key_8}));
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
