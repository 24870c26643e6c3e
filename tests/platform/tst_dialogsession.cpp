// A dialog's modal session, with a message box over a small window: what the
// session says of the box's end, and when.

#include "Dialogs.h"
#include "OffscreenWarnings.h"
#include "WaylandActivationOnceMapped.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <qpa/qwindowsysteminterface.h>

#include <functional>
#include <memory>

namespace {

using TEnd = std::function<void(QMessageBox *Box, TDialogSession &Session)>;

} // namespace

Q_DECLARE_METATYPE(TEnd)

class TestDialogSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void boxSaysItEndsWhileItHasTheKeyboard_data();
    void boxSaysItEndsWhileItHasTheKeyboard();
    void boxAsksForTheKeyboardOnceItIsShown();

private:
    std::unique_ptr<QWidget> FOpener;
};

void TestDialogSession::initTestCase()
{
    DropOffscreenPlatformWarnings();
}

void TestDialogSession::init()
{
    FOpener = std::make_unique<QWidget>();
    FOpener->resize(200, 120);
    FOpener->show();
    FOpener->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FOpener.get()));
}

void TestDialogSession::cleanup()
{
    FOpener.reset();
}

// The session hands the activation back to the opener while the box still
// has the keyboard (on Wayland Qt 6.4 asks the compositor for none once no
// window of the program has it): it has to hear of the end before the box
// hides, by every way the box is answered. A click of a message box's button
// ends it without its done() being called; the session used to hear nothing
// then, and a converter that KWin had minimised with the box stayed
// minimised after Return answered the box.
void TestDialogSession::boxSaysItEndsWhileItHasTheKeyboard_data()
{
    QTest::addColumn<TEnd>("end");
    const auto type = [](Qt::Key Key) {
        return [Key](QMessageBox *Box, TDialogSession &) { QTest::keyClick(Box->windowHandle(), Key); };
    };
    QTest::newRow("Return at the box") << TEnd(type(Qt::Key_Return));
    QTest::newRow("Escape at the box") << TEnd(type(Qt::Key_Escape));
    QTest::newRow("OK clicked") << TEnd([](QMessageBox *Box, TDialogSession &) {
        QAbstractButton *const ok = Box->button(QMessageBox::Ok);
        QTest::mouseClick(Box->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          ok->mapTo(Box, ok->rect().center()));
    });
    QTest::newRow("its window destroyed by another client")
        << TEnd([](QMessageBox *, TDialogSession &Session) { Session.EndAsClosed(); });
}

void TestDialogSession::boxSaysItEndsWhileItHasTheKeyboard()
{
    QFETCH(TEnd, end);
    TDialogSession session(FOpener.get());
    QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::Critical, QStringLiteral("Box"), QStringLiteral("Failed."),
                        QMessageBox::Ok, FOpener.get());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    session.Open(box, box->button(QMessageBox::Ok), {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape});
    // Whether the box was still up (its window, which has the keyboard, still
    // there) at each time the session said it was about to end.
    QList<bool> ends;
    connect(&session, &TDialogSession::AboutToEnd, this,
            [&] { ends << (box && box->isVisible() && box->windowHandle()->isVisible()); });
    QSignalSpy ended(&session, &TDialogSession::Ended);
    session.Show();
    QVERIFY(QTest::qWaitForWindowActive(box));

    end(box, session);

    QTRY_VERIFY(!box);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(ends, QList<bool>({true}));
}

// mutter 43 takes no activation asked for before it has mapped the window,
// and maps a new one without the keyboard when a key was pressed at the
// focused window meanwhile: the box that the next key of a burst opened
// stayed up without the keyboard. Here the box's activation at its showing
// comes to nothing (the keyboard leaves for no window of the program before
// the box's first frame is up); once the box shows, it asks again.
void TestDialogSession::boxAsksForTheKeyboardOnceItIsShown()
{
    TDialogSession session(FOpener.get());
    QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::Critical, QStringLiteral("Box"), QStringLiteral("Failed."),
                        QMessageBox::Ok, FOpener.get());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    session.Open(box, box->button(QMessageBox::Ok), {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape});
    ActivateDialogOnceMapped(session);
    session.Show();
    // The box's window shown and exposed, as the compositor configures it.
    QWindowSystemInterface::flushWindowSystemEvents();
    QVERIFY(box->windowHandle()->isExposed());
    QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(
        nullptr, Qt::ActiveWindowFocusReason);
    QVERIFY(!box->isActiveWindow());

    QVERIFY(QTest::qWaitForWindowActive(box));
    QTest::keyClick(box->windowHandle(), Qt::Key_Return);
    QTRY_VERIFY(!box);
    QVERIFY(QTest::qWaitForWindowActive(FOpener.get()));
}

QTEST_MAIN(TestDialogSession)
#include "tst_dialogsession.moc"
