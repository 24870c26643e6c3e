// The focus-highlighting edit's focus gain: the whole text selected unless a
// left click brings the focus, and what each mouse button does then.

#include "ZelEditTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTest>

class TestZelEditFocus : public TZelEditTest
{
    Q_OBJECT

private slots:
    void selectAllOnFocusGain_data();
    void selectAllOnFocusGain();
    void firstFieldOfANewWindowIsSelected();
    void focusByMouseButton_data();
    void focusByMouseButton();
};

void TestZelEditFocus::selectAllOnFocusGain_data()
{
    QTest::addColumn<Qt::FocusReason>("reason");
    QTest::addColumn<bool>("selected");
    QTest::newRow("tab") << Qt::TabFocusReason << true;
    QTest::newRow("backtab") << Qt::BacktabFocusReason << true;
    QTest::newRow("window activation") << Qt::ActiveWindowFocusReason << true;
    QTest::newRow("program") << Qt::OtherFocusReason << true;
    // A click places the caret where it lands.
    QTest::newRow("mouse") << Qt::MouseFocusReason << false;
}

void TestZelEditFocus::selectAllOnFocusGain()
{
    QFETCH(Qt::FocusReason, reason);
    QFETCH(bool, selected);
    TTestWindow window;
    window.Second->SetText(u"98.6");
    QVERIFY(window.ShowActive());
    window.Second->setCursorPosition(1);

    window.Second->setFocus(reason);
    QCOMPARE(window.Second->selectedText(), selected ? QStringLiteral("98.6") : QString());
}

void TestZelEditFocus::firstFieldOfANewWindowIsSelected()
{
    TTestWindow window;
    window.First->SetText(u"0");
    QVERIFY(window.ShowActive());
    QCOMPARE(QApplication::focusWidget(), window.First);
    QCOMPARE(window.First->selectedText(), QStringLiteral("0"));
    // Typing replaces the whole text.
    Click(window, Qt::Key_5);
    QCOMPARE(window.First->text(), QStringLiteral("5"));
}

void TestZelEditFocus::focusByMouseButton_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QString>("selected");

    QTest::newRow("left click keeps the caret where it lands") << Qt::LeftButton << "";
    QTest::newRow("right click selects all") << Qt::RightButton << "98.6";
    QTest::newRow("middle click selects all") << Qt::MiddleButton << "98.6";
}

// The button is pressed and released through the window, as a mouse's are.
void TestZelEditFocus::focusByMouseButton()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(QString, selected);

    TTestWindow window;
    window.Second->SetText(u"98.6");
    QVERIFY(window.ShowActive());
    QCOMPARE(QApplication::focusWidget(), window.First);
    window.Second->setCursorPosition(0);
    // Where there is a primary selection, a middle click would paste it.
    QGuiApplication::clipboard()->clear(QClipboard::Selection);

    const QPoint at = window.Second->mapTo(&window, QPoint(4, window.Second->height() / 2));
    QTest::mousePress(window.windowHandle(), button, {}, at);
    QCOMPARE(QApplication::focusWidget(), window.Second);
    QCOMPARE(window.Second->selectedText(), selected);
    if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
        QCOMPARE(button, Qt::RightButton);
        menu->close();
    } else {
        QTest::mouseRelease(window.windowHandle(), button, {}, at);
    }
    QCOMPARE(window.Second->selectedText(), selected);
    QCOMPARE(window.Second->text(), QStringLiteral("98.6"));
}

QTEST_MAIN(TestZelEditFocus)
#include "tst_zeledit_focus.moc"
