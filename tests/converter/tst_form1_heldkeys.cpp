// Keys held in the converter window: a digit held while the focus leaves
// converts once, a held minus is one keystroke, and a key held on a button
// clicks it once.

#include "Form1TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QPushButton>
#include <QTest>
#include <QWindow>

class TestForm1HeldKeys : public TForm1Test
{
    Q_OBJECT

private slots:
    void digitHeldWhileTheFocusLeavesConvertsOnce_data();
    void digitHeldWhileTheFocusLeavesConvertsOnce();
    void heldMinusIsOneKeystroke_data();
    void heldMinusIsOneKeystroke();
    void heldKeyClicksAButtonOnce_data();
    void heldKeyClicksAButtonOnce();
    void keyWhoseReleaseWasLostClicksAgain();
};

void TestForm1HeldKeys::digitHeldWhileTheFocusLeavesConvertsOnce_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("celsius");
    QTest::addColumn<QString>("fahrenheit");
    QTest::addColumn<QStringList>("errors");

    // Celsius holds pasted (reported already), or its start text, all
    // selected. Steps: "+3" and "-3" press and release 3, "+T" and "-T" Tab,
    // each where the focus is at that moment; "click" clicks into
    // Fahrenheit, "about" clicks the About button (the fields are read while
    // the About window shows, then it is closed); "away" makes another window
    // active, "back" the converter again.
    const QStringList none;
    QTest::newRow("3 held over Tab") << "" << "+3 +T -3 -T" << "3" << "37.4" << none;
    QTest::newRow("3 held over Tab, Tab released first") << "" << "+3 +T -T -3" << "3" << "37.4" << none;
    QTest::newRow("3 held over a click into Fahrenheit") << "" << "+3 click -3" << "3" << "37.4" << none;
    QTest::newRow("3 held over a click on About") << "" << "+3 about -3" << "3 | 3" << "37.4 | 37.4" << none;
    QTest::newRow("3 held while the window loses activation")
        << "" << "+3 away -3 back" << "3" << "37.4" << none;
    QTest::newRow("3 held over a window switch and released back home")
        << "" << "+3 away back -3" << "3" << "37.4" << none;
    // Converted once: the key's change is reported once, the exit once.
    const QString notANumber = QStringLiteral("'abc3' is not a valid floating point value.");
    QTest::newRow("3 typed after abc, held over Tab")
        << "abc" << "+E +3 +T -3 -T -E" << "abc3" << "32" << QStringList{notANumber, notANumber};
}

// Regression: the release of a digit held while the focus left landed
// elsewhere, and the text it typed was never converted (3 beside 32), or
// About opened over two fields that disagreed.
void TestForm1HeldKeys::digitHeldWhileTheFocusLeavesConvertsOnce()
{
    QFETCH(QString, pasted);
    QFETCH(QString, steps);
    QFETCH(QString, celsius);
    QFETCH(QString, fahrenheit);
    QFETCH(QStringList, errors);

    if (!pasted.isEmpty()) {
        QGuiApplication::clipboard()->setText(pasted);
        press(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(FErrors.size(), 1);
        FErrors.clear();
    }
    QStringList celsiusSeen;
    QStringList fahrenheitSeen;
    QWidget other;
    const auto key = [](QChar which) {
        return which == u'T' ? Qt::Key_Tab : which == u'E' ? Qt::Key_End : Qt::Key(which.unicode());
    };
    for (const QString &step : steps.split(u' ')) {
        if (step == "click") {
            QTest::mouseClick(window(), Qt::LeftButton, {},
                              FForm->Edit2->mapTo(FForm.get(), FForm->Edit2->rect().center()));
        } else if (step == "about") {
            whenModalShows([&](QWidget *) {
                celsiusSeen << Q(FForm->Edit1->Text());
                fahrenheitSeen << Q(FForm->Edit2->Text());
            });
            QTest::mouseClick(FForm->Button1, Qt::LeftButton);
            QCOMPARE(celsiusSeen.size(), 1);
        } else if (step == "away") {
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
        } else if (step == "back") {
            FForm->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
        } else {
            // A window closing hands the activation on a moment later.
            QTRY_VERIFY(QGuiApplication::focusWindow());
            QWindow *focus = QGuiApplication::focusWindow();
            if (step.startsWith(u'+'))
                QTest::keyPress(focus, key(step[1]));
            else
                QTest::keyRelease(focus, key(step[1]));
        }
    }
    QCoreApplication::sendPostedEvents();
    celsiusSeen << Q(FForm->Edit1->Text());
    fahrenheitSeen << Q(FForm->Edit2->Text());
    QCOMPARE(celsiusSeen.join(QStringLiteral(" | ")), celsius);
    QCOMPARE(fahrenheitSeen.join(QStringLiteral(" | ")), fahrenheit);
    QStringList texts;
    for (const auto &error : std::as_const(FErrors))
        texts << error.first;
    QCOMPARE(texts, errors);
}

void TestForm1HeldKeys::heldMinusIsOneKeystroke_data()
{
    QTest::addColumn<bool>("flagged");
    QTest::newRow("repeats flagged as such") << true;
    QTest::newRow("repeats as plain presses") << false;
}

// The minus key held after 5 fills the field to its limit; the one release
// runs the minus rule once, which leaves 5-------- and reports it once.
void TestForm1HeldKeys::heldMinusIsOneKeystroke()
{
    QFETCH(bool, flagged);

    type(QStringLiteral("5"));
    const QString minus = QStringLiteral("-");
    qt_handleKeyEvent(window(), QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, minus);
    for (int i = 0; i < 15; ++i)
        qt_handleKeyEvent(window(), QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, minus, flagged);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(Q(FForm->Edit1->Text()), QStringLiteral("5---------"));
    QCOMPARE(Q(FForm->Edit2->Text()), QStringLiteral("41"));
    QVERIFY(FErrors.isEmpty());

    QTest::keyRelease(window(), Qt::Key_Minus);
    QCOMPARE(Q(FForm->Edit1->Text()), QStringLiteral("5--------"));
    QCOMPARE(Q(FForm->Edit2->Text()), QStringLiteral("41"));
    QCOMPARE(FErrors.size(), 1);
    QCOMPARE(FErrors.first().first, QStringLiteral("'5--------' is not a valid floating point value."));
}

void TestForm1HeldKeys::heldKeyClicksAButtonOnce_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<bool>("inAbout");
    QTest::addColumn<bool>("flagged");
    QTest::addColumn<bool>("noFocusYet");

    // The key is held on the About button (whose press or release opens the
    // About window, where the repeats go on), or on the About window's OK
    // (whose press closes it, the repeats going on on the About button). The
    // platform flags the repeats (on X11 through detectable auto-repeat).
    QTest::newRow("Enter on About, flagged repeats") << Qt::Key_Return << false << true << false;
    QTest::newRow("Space on About, flagged repeats") << Qt::Key_Space << false << true << false;
    QTest::newRow("Enter on OK, flagged repeats") << Qt::Key_Return << true << true << false;
    // The repeats reach the About window before anything in it has the focus.
    QTest::newRow("Enter on About, repeats before OK has the focus")
        << Qt::Key_Return << false << true << true;
}

// Regression: Enter held on the About button opened, closed and reopened the
// About window several times; held in the About window, it closed it and
// opened it again.
void TestForm1HeldKeys::heldKeyClicksAButtonOnce()
{
    QFETCH(Qt::Key, key);
    QFETCH(bool, inAbout);
    QFETCH(bool, flagged);
    QFETCH(bool, noFocusYet);

    const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
    const auto repeat = [&](QWindow *on) {
        for (int i = 0; i < 3; ++i)
            qt_handleKeyEvent(on, QEvent::KeyPress, key, Qt::NoModifier, text, flagged);
        QCoreApplication::sendPostedEvents();
    };
    FForm->Button1->setFocus(Qt::TabFocusReason);
    int opened = 0;
    bool stillShown = false;
    whenModalShows([&](QWidget *about) {
        ++opened;
        if (inAbout) {
            QVERIFY(WaitUntilActive(about));
            QTest::keyPress(about->windowHandle(), key);
            QVERIFY(!about->isVisible());
        } else {
            // Keys reach the About window once it is the active one.
            QVERIFY(WaitUntilActive(about));
            if (noFocusYet && about->focusWidget())
                about->focusWidget()->clearFocus();
            repeat(about->windowHandle());
            stillShown = about->isVisible();
        }
    });
    if (inAbout)
        QTest::mouseClick(FForm->Button1, Qt::LeftButton);
    else
        QTest::keyPress(window(), key);
    repeat(window());
    QTest::keyRelease(window(), key);
    QCoreApplication::sendPostedEvents();

    QCOMPARE(opened, 1);
    QCOMPARE(stillShown, !inAbout);
    QVERIFY(!QApplication::activeModalWidget());
    QTRY_COMPARE(QApplication::focusWidget(), FForm->Button1);
}

// Regression: the Enter that closed the About window is released on a window
// that is gone, so the application never hears that release; the next Enter,
// however soon, is a new press and opens the About window again.
void TestForm1HeldKeys::keyWhoseReleaseWasLostClicksAgain()
{
    FForm->Button1->setFocus(Qt::TabFocusReason);
    int opened = 0;
    const auto enterAt = [this](quint64 timestamp) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        press.setTimestamp(timestamp);
        QCoreApplication::sendEvent(window(), &press);
    };
    whenModalShows([&](QWidget *) { ++opened; });
    enterAt(10000);
    QCOMPARE(opened, 1);
    whenModalShows([&](QWidget *) { ++opened; });
    enterAt(10050);
    QCOMPARE(opened, 2);
    QTest::keyRelease(window(), Qt::Key_Return);
}

QTEST_MAIN(TestForm1HeldKeys)
#include "tst_form1_heldkeys.moc"
