// Tests of the About window, opened as the user opens it: through the
// converter window's About button, whose handler runs the window modally and
// returns only when it has closed. Each test acts on the window from inside
// that modal run.

#include "Credits.h"
#include "Forms.h"
#include "ConverterWindowTest.h"
#include "WindowTestSupport.h"
#include "UAbout.h"
#include "Unit1.h"
#include "zelEdit.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <qpa/qwindowsysteminterface.h>

#include <functional>
#include <memory>

namespace {

const QColor White(255, 255, 255);
const QColor Black(0, 0, 0);

// How one showing of the About window went.
struct TShowing
{
    bool Shown = false;
    // Results the window finished with; exec() returns the last one.
    QList<int> Results;
    // Still open after the test's actions (then closed by force).
    bool LeftOpen = false;
    QPointer<TFormAbout> Window;
    QPointer<TScrollingCredits> Credits;
};

QList<TFormAbout *> AboutWindows()
{
    QList<TFormAbout *> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *about = qobject_cast<TFormAbout *>(w))
            windows << about;
    return windows;
}

// Runs whatever the events so far may still set off (window system events
// queued for later, posted events and what they post in turn), so that a
// check that nothing happened comes after everything that could happen.
void FlushEvents()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

QTimer *AnimationTimer(TScrollingCredits *credits)
{
    return credits->findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
}

// The frame on the screen, as the control paints it.
QImage ShownFrame(TScrollingCredits *credits)
{
    return credits->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Whether anything but the background shows inside the one-pixel border.
bool InteriorBlank(const QImage &frame)
{
    for (int y = 1; y < frame.height() - 1; ++y)
        for (int x = 1; x < frame.width() - 1; ++x)
            if (frame.pixel(x, y) != qRgb(0, 0, 0))
                return false;
    return true;
}

// Advances the animation by hand until text shows inside the border; the
// number of steps that took tells where the scroll started.
int StepsUntilTextShows(TScrollingCredits *credits, int limit)
{
    for (int steps = 0; steps < limit; ++steps) {
        if (!InteriorBlank(ShownFrame(credits)))
            return steps;
        credits->TimerFired(nullptr);
    }
    return -1;
}

} // namespace

class TestAbout : public TConverterWindowTest
{
    Q_OBJECT

private slots:
    void cleanup();

    void windowSettings();
    void controlsFitTheWindow();
    void pictureShownUnscaled();
    void okHasTheFocus();

    void closingResults_data();
    void closingResults();
    void escapeClosesNothing();
    void keysAtTheConverterAnswerAsAtAbout_data();
    void keysAtTheConverterAnswerAsAtAbout();
    void enterWithAModifierClicksNothing_data();
    void enterWithAModifierClicksNothing();
    void enterOnAboutOpensItAndItsReleaseDoesNothing();

    void creditsSettings();
    void frameShowsWhiteAndCyanTextOnBlackInsideWhiteBorder();
    void secondOpeningStartsTheCreditsAfresh();
    void creditsFailuresReachTheErrorBox();
    void picturesMadeOnce();

    void converterBlockedThenRestored_data();
    void converterBlockedThenRestored();
    void neverLeftBehind_data();
    void neverLeftBehind();

private:
    // Runs Open (which returns when the modal run has ended). Once the About
    // window shows, OnShown runs at once and Act after the window has become
    // active; a window that Act leaves open is closed so the run comes back.
    TShowing showAbout(const std::function<void()> &Open,
                       const std::function<void(TFormAbout *)> &Act,
                       const std::function<void(TFormAbout *)> &OnShown = {});
    // The usual way in: a mouse click on the converter's About button.
    TShowing clickAbout(const std::function<void(TFormAbout *)> &Act,
                        const std::function<void(TFormAbout *)> &OnShown = {});
};

void TestAbout::cleanup()
{
    TConverterWindowTest::cleanup();
    QVERIFY2(AboutWindows().isEmpty(), "an About window outlived its showing");
    QVERIFY2(FErrors.isEmpty(), qPrintable(FErrors.value(0).first));
}

TShowing TestAbout::showAbout(const std::function<void()> &Open,
                              const std::function<void(TFormAbout *)> &Act,
                              const std::function<void(TFormAbout *)> &OnShown)
{
    TShowing showing;
    QTimer watch;
    watch.setInterval(1);
    connect(&watch, &QTimer::timeout, this, [&] {
        auto *about = qobject_cast<TFormAbout *>(QApplication::activeModalWidget());
        if (!about)
            return;
        watch.stop();
        showing.Shown = true;
        showing.Window = about;
        showing.Credits = about->ScrollingCredits1;
        connect(about, &QDialog::finished, this, [&showing, about](int result) {
            QCOMPARE(about->result(), result);
            showing.Results << result;
        });
        if (OnShown)
            OnShown(about);
        if (WaitUntilActive(about))
            Act(about);
        else
            qWarning("the About window never became active");
        if (showing.Window && showing.Window->isVisible()) {
            showing.LeftOpen = true;
            showing.Window->done(-1);
        }
    });
    // Whatever goes wrong, every modal run comes back.
    QTimer failsafe;
    failsafe.setSingleShot(true);
    connect(&failsafe, &QTimer::timeout, this, [&] {
        for (TFormAbout *about : AboutWindows()) {
            if (about->isVisible()) {
                showing.LeftOpen = true;
                about->done(-1);
            }
        }
    });
    failsafe.start(20000);
    watch.start();
    Open();
    watch.stop();
    failsafe.stop();
    return showing;
}

TShowing TestAbout::clickAbout(const std::function<void(TFormAbout *)> &Act,
                               const std::function<void(TFormAbout *)> &OnShown)
{
    return showAbout([this] { QTest::mouseClick(FForm->Button1, Qt::LeftButton); }, Act,
                     OnShown);
}

void TestAbout::windowSettings()
{
    // Away from the centre, so that centring the About window over its opener
    // would show.
    FForm->move(0, 0);

    const TShowing showing = clickAbout([this](TFormAbout *about) {
        QCOMPARE(about->windowTitle(), QStringLiteral("About Calorimo  version 1.2"));
        QCOMPARE(about->accessibleName(), about->windowTitle());
        // Freed by its opener's handler as soon as it closes, but made over
        // the converter, its parent for placement and stacking: transient
        // for its window.
        QCOMPARE(about->parentWidget(), FForm.get());
        QCOMPARE(about->windowHandle()->transientParent(), FForm->windowHandle());
        QVERIFY(about->isModal());
        QCOMPARE(about->windowModality(), Qt::ApplicationModal);

        // Of one size, which the user cannot change.
        QCOMPARE(about->minimumSize(), about->size());
        QCOMPARE(about->maximumSize(), about->size());
        const Qt::WindowFlags flags = about->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
        // An icon of its own, fully transparent, so that the application's
        // sunset does not show in the caption.
        QVERIFY(!about->windowIcon().isNull());
        const QImage icon = about->windowIcon().pixmap(16, 16).toImage();
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                QCOMPARE(qAlpha(icon.pixel(x, y)), 0);

        const QScreen *screen = QGuiApplication::primaryScreen();
        const QPoint offset = about->frameGeometry().center()
                              - screen->availableGeometry().center();
        QVERIFY2(offset.manhattanLength() <= 1,
                 qPrintable(QStringLiteral("off centre by %1,%2").arg(offset.x()).arg(offset.y())));

        QCOMPARE(about->font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(about->font().pixelSize(), 11);
        QCOMPARE(about->font().weight(), QFont::Normal);
        QVERIFY(!about->font().italic());
        QCOMPARE(about->Button1->font(), about->font());

        // The button face, read from what is on the screen between the picture
        // and the credits.
        const QImage window = about->grab().toImage();
        QCOMPARE(window.pixelColor(180, 100), about->palette().color(QPalette::Button));
        QCOMPARE(window.pixelColor(100, 214), about->palette().color(QPalette::Button));
    });
    QVERIFY(showing.Shown);
}

// The controls lie inside the window as its layout places them, with even
// margins and apart from each other: a window whose size drifted from its
// layout, or a control that grew, shows here.
void TestAbout::controlsFitTheWindow()
{
    const TShowing showing = clickAbout([&](TFormAbout *about) {
        QList<QWidget *> controls;
        for (const char *name : {"Image1", "ScrollingCredits1", "Button1"}) {
            auto *control = about->findChild<QWidget *>(QLatin1String(name));
            QVERIFY2(control, name);
            QCOMPARE(control->parentWidget(), about);
            QVERIFY2(control->isVisible(), name);
            controls << control;
        }
        QRect extent;
        for (const QWidget *control : controls)
            extent |= control->geometry();
        const QRect window = about->rect();
        QVERIFY(window.contains(extent));
        const int left = extent.left(), top = extent.top();
        const int right = window.right() - extent.right(), bottom = window.bottom() - extent.bottom();
        QVERIFY2(left > 0 && left == right && top == left && qAbs(bottom - top) <= 1,
                 qPrintable(QStringLiteral("margins %1 %2 %3 %4").arg(left).arg(top).arg(right).arg(bottom)));
        for (qsizetype i = 0; i < controls.size(); ++i)
            for (qsizetype j = i + 1; j < controls.size(); ++j)
                QVERIFY2(!controls[i]->geometry().intersects(controls[j]->geometry()),
                         qPrintable(controls[i]->objectName() + u' ' + controls[j]->objectName()));
        // The button under the picture, as wide; the credits beside both.
        const QWidget *picture = controls[0], *credits = controls[1], *button = controls[2];
        QCOMPARE(button->x(), picture->x());
        QCOMPARE(button->width(), picture->width());
        QVERIFY(button->y() > picture->geometry().bottom());
        QVERIFY(credits->x() > picture->geometry().right());
        QCOMPARE(credits->geometry().bottom(), button->geometry().bottom());
    });
    QVERIFY(showing.Shown);
}

// The picture sits at its natural size with its top left corner at the
// control's: every pixel on the screen is the picture's own.
void TestAbout::pictureShownUnscaled()
{
    const QImage picture = QImage(QStringLiteral(":/about/about.bmp"))
                               .convertToFormat(QImage::Format_RGB32);
    QCOMPARE(picture.size(), QSize(170, 170));

    const TShowing showing = clickAbout([&](TFormAbout *about) {
        QLabel *image = about->Image1;
        QVERIFY(!image->hasScaledContents());
        QCOMPARE(image->pixmap().size(), QSize(170, 170));
        QCOMPARE(image->accessibleName(), QStringLiteral("Picture of a weightlifter"));
        QCOMPARE(image->focusPolicy(), Qt::NoFocus);
        QCOMPARE(image->grab().toImage().convertToFormat(QImage::Format_RGB32), picture);
    });
    QVERIFY(showing.Shown);
}

void TestAbout::okHasTheFocus()
{
    const TShowing showing = clickAbout([](TFormAbout *about) {
        QCOMPARE(QApplication::activeWindow(), about);
        QCOMPARE(QApplication::focusWidget(), about->Button1);
        QCOMPARE(about->Button1->text(), QStringLiteral("OK"));
        // The button is the window's only stop: Tab stays on it.
        QTest::keyClick(about->windowHandle(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), about->Button1);
        QTest::keyClick(about->windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), about->Button1);
    });
    QVERIFY(showing.Shown);
}

void TestAbout::closingResults_data()
{
    QTest::addColumn<std::function<void(TFormAbout *)>>("close");
    QTest::addColumn<int>("result");

    QTest::newRow("OK clicked") << std::function<void(TFormAbout *)>([](TFormAbout *about) {
        QTest::mouseClick(about->Button1, Qt::LeftButton);
    }) << 1;
    QTest::newRow("Enter on OK") << std::function<void(TFormAbout *)>([](TFormAbout *about) {
        QTest::keyClick(about->windowHandle(), Qt::Key_Return);
    }) << 1;
    QTest::newRow("keypad Enter on OK")
        << std::function<void(TFormAbout *)>([](TFormAbout *about) {
               QTest::keyClick(about->windowHandle(), Qt::Key_Enter, Qt::KeypadModifier);
           })
        << 1;
    QTest::newRow("Space on OK") << std::function<void(TFormAbout *)>([](TFormAbout *about) {
        QTest::keyClick(about->windowHandle(), Qt::Key_Space);
    }) << 1;
    // The platform window's close, as the caption's close box or Alt+F4 asks.
    QTest::newRow("close box") << std::function<void(TFormAbout *)>([](TFormAbout *about) {
        QVERIFY(about->windowHandle()->close());
    }) << 2;
}

void TestAbout::closingResults()
{
    QFETCH(std::function<void(TFormAbout *)>, close);
    QFETCH(int, result);

    const TShowing showing = clickAbout([&](TFormAbout *about) {
        QCOMPARE(QApplication::focusWidget(), about->Button1);
        close(about);
    });
    QVERIFY(showing.Shown);
    QVERIFY2(!showing.LeftOpen, "the window stayed open");
    QCOMPARE(showing.Results, QList<int>{result});
    // Freed as soon as the modal run ended, with the credits and their timer.
    QVERIFY(!showing.Window);
    QVERIFY(!showing.Credits);
}

void TestAbout::escapeClosesNothing()
{
    const TShowing showing = clickAbout([](TFormAbout *about) {
        QTest::keyClick(about->windowHandle(), Qt::Key_Escape);
        FlushEvents();
        QVERIFY(about->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), about);
        QTest::keyClick(about->Button1, Qt::Key_Escape);
        FlushEvents();
        QVERIFY(about->isVisible());
        // OK still works afterwards.
        QTest::mouseClick(about->Button1, Qt::LeftButton);
    });
    QVERIFY(showing.Shown);
    QVERIFY(!showing.LeftOpen);
    QCOMPARE(showing.Results, QList<int>{1});
}

void TestAbout::keysAtTheConverterAnswerAsAtAbout_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<bool>("endsAtAbout");
    QTest::addColumn<bool>("endsAtTheConverter");

    QTest::newRow("Enter") << Qt::Key_Return << true << true;
    QTest::newRow("keypad Enter") << Qt::Key_Enter << true << true;
    // Regression: Escape typed at the converter ended About (sway, mutter),
    // while Escape typed at About closes nothing.
    QTest::newRow("Escape ends it nowhere") << Qt::Key_Escape << false << false;
    // Space clicks the focused OK; typed elsewhere it answers nothing.
    QTest::newRow("Space") << Qt::Key_Space << true << false;
    QTest::newRow("a digit") << Qt::Key_7 << false << false;
}

// What ends the About window is the window's own answer: a key typed at the
// converter while About is up without the keyboard (a compositor that hands
// it over late, or leaves it with the converter the user clicked) ends it
// only if the same key typed at About does.
void TestAbout::keysAtTheConverterAnswerAsAtAbout()
{
    QFETCH(Qt::Key, key);
    QFETCH(bool, endsAtAbout);
    QFETCH(bool, endsAtTheConverter);
    QVERIFY(!endsAtTheConverter || endsAtAbout);
    const QString text = key == Qt::Key_Escape ? QStringLiteral("\x1b")
                         : key == Qt::Key_Space ? QStringLiteral(" ")
                         : key == Qt::Key_7     ? QStringLiteral("7")
                                                : QStringLiteral("\r");

    for (const bool atAbout : {true, false}) {
        bool ended = false;
        const TShowing showing = clickAbout([&](TFormAbout *about) {
            QWindow *target = about->windowHandle();
            if (!atAbout) {
                // The keyboard at the converter, as a compositor leaves it.
                target = FForm->windowHandle();
                QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(
                    target, Qt::ActiveWindowFocusReason);
                QCOMPARE(QGuiApplication::focusWindow(), target);
            }
            qt_handleKeyEvent(target, QEvent::KeyPress, key, Qt::NoModifier, text);
            qt_handleKeyEvent(target, QEvent::KeyRelease, key, Qt::NoModifier, text);
            FlushEvents();
            ended = !about->isVisible();
            QCOMPARE(FForm->Edit1->text(), QStringLiteral("0"));
        });
        QVERIFY(showing.Shown);
        QCOMPARE(ended, atAbout ? endsAtAbout : endsAtTheConverter);
        QCOMPARE(showing.Results, ended ? QList<int>{1} : QList<int>{-1});
        QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
        // On Windows the blocked converter is disabled: it never has the
        // keyboard, and a click on it leaves the keys with About
        // (tst_windows_desktop shows it with real input under Wine).
        if (QGuiApplication::platformName() == u"windows")
            QSKIP("Windows gives a blocked window no keys");
    }
}

void TestAbout::enterWithAModifierClicksNothing_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    QTest::newRow("Shift+Enter") << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("Ctrl+Enter") << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Alt+Enter") << Qt::Key_Return << Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::newRow("Shift+keypad Enter")
        << Qt::Key_Enter << (Qt::ShiftModifier | Qt::KeypadModifier);
}

// Only plain Enter clicks a focused button: neither OK in the About window
// nor the converter's About button.
void TestAbout::enterWithAModifierClicksNothing()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    QWindow *converter = FForm->windowHandle();
    QTest::keyClick(converter, Qt::Key_Tab);
    QTest::keyClick(converter, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), FForm->Button1);
    QTest::keyClick(converter, key, modifiers);
    FlushEvents();
    QVERIFY(AboutWindows().isEmpty());

    const TShowing showing = clickAbout([&](TFormAbout *about) {
        QTest::keyClick(about->windowHandle(), key, modifiers);
        FlushEvents();
        QVERIFY(about->isVisible());
        QTest::keyClick(about->windowHandle(), Qt::Key_Return);
    });
    QVERIFY(showing.Shown);
    QVERIFY(!showing.LeftOpen);
    QCOMPARE(showing.Results, QList<int>{1});
}

// Plain Enter on the focused About button opens the window, as Space does.
// The Enter that closes it is released in the converter window afterwards:
// it must neither open the window again nor run a field's rule.
void TestAbout::enterOnAboutOpensItAndItsReleaseDoesNothing()
{
    QWindow *converter = FForm->windowHandle();
    for (const char c : {'2', '5'})
        QTest::keyClick(converter, c);
    QTest::keyClick(converter, Qt::Key_Tab);
    QTest::keyClick(converter, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), FForm->Button1);

    const TShowing showing = showAbout(
        [&] { QTest::keyPress(converter, Qt::Key_Return); },
        [](TFormAbout *about) {
            // The Enter that opened the window goes up there; a press of a
            // key still down would only repeat it.
            QTest::keyRelease(about->windowHandle(), Qt::Key_Return);
            QTest::keyPress(about->windowHandle(), Qt::Key_Return);
        });
    QVERIFY(showing.Shown);
    QVERIFY(!showing.LeftOpen);
    QCOMPARE(showing.Results, QList<int>{1});

    QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
    QTest::keyRelease(QGuiApplication::focusWindow(), Qt::Key_Return);
    FlushEvents();
    QVERIFY(AboutWindows().isEmpty());
    QCOMPARE(QApplication::focusWidget(), FForm->Button1);
    QCOMPARE(FForm->Edit1->text(), QStringLiteral("25"));
    QCOMPARE(FForm->Edit2->text(), QStringLiteral("77"));
}

void TestAbout::creditsSettings()
{
    const TShowing showing = clickAbout([](TFormAbout *about) {
        TScrollingCredits *credits = about->ScrollingCredits1;
        QCOMPARE(credits->objectName(), QStringLiteral("ScrollingCredits1"));
        const QStringList lines{
            QStringLiteral("&b&uCalorimo v.1.2"),
            QStringLiteral("by Robin Ashdale, 2026"),
            QStringLiteral("&c0,255,255; calorimo@example.org"),
            QString(),
            QStringLiteral("Scrolling Credits by"),
            QStringLiteral("&bmorgan.tully@example.org"),
        };
        QCOMPARE(credits->Credits(), lines);

        const TFont &font = credits->CreditsFont();
        QCOMPARE(font.Name, QStringLiteral("Tahoma"));
        QCOMPARE(font.Height, -11);
        QCOMPARE(font.Color, clWhite);
        QCOMPARE(font.Style, TFontStyles());

        QCOMPARE(credits->BackgroundColor(), clBlack);
        QCOMPARE(credits->BorderColor(), clWhite);
        QVERIFY(credits->Animate());
        QCOMPARE(credits->Interval(), 50u);
        QVERIFY(credits->ShowBorder());
        QVERIFY(credits->Visible());
        QVERIFY(credits->BackgroundImage().isNull());
        QVERIFY(!credits->OnShowCredit);
        QVERIFY(!credits->AfterLastCredit);
        QCOMPARE(credits->focusPolicy(), Qt::NoFocus);

        // Scrolling while the window is shown.
        QTimer *timer = AnimationTimer(credits);
        QVERIFY(timer);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 50);
    });
    QVERIFY(showing.Shown);
}

// A frame some way into the scroll, pixel by pixel: black inside a white
// one-pixel border, every text pixel a shade of white or of cyan (the third
// line's colour clause), and the lines centred.
void TestAbout::frameShowsWhiteAndCyanTextOnBlackInsideWhiteBorder()
{
    const TShowing showing = clickAbout([](TFormAbout *about) {
        TScrollingCredits *credits = about->ScrollingCredits1;
        AnimationTimer(credits)->stop();
        // About 120 pixels up from the start: all six lines are inside.
        for (int tick = 0; tick < 140; ++tick)
            credits->TimerFired(nullptr);
        const QImage frame = ShownFrame(credits);
        QCOMPARE(frame.size(), QSize(305, 202));

        for (int x = 0; x < frame.width(); ++x) {
            QCOMPARE(frame.pixelColor(x, 0), White);
            QCOMPARE(frame.pixelColor(x, frame.height() - 1), White);
        }
        for (int y = 0; y < frame.height(); ++y) {
            QCOMPARE(frame.pixelColor(0, y), White);
            QCOMPARE(frame.pixelColor(frame.width() - 1, y), White);
        }
        QCOMPARE(frame.pixelColor(1, 1), Black);

        int white = 0;
        int cyan = 0;
        int left = frame.width();
        int right = -1;
        for (int y = 1; y < frame.height() - 1; ++y) {
            for (int x = 1; x < frame.width() - 1; ++x) {
                const QColor c = frame.pixelColor(x, y);
                if (c == Black)
                    continue;
                const bool grey = c.red() == c.green() && c.green() == c.blue();
                const bool cyanShade = c.red() == 0 && c.green() == c.blue();
                QVERIFY2(grey || cyanShade,
                         qPrintable(QStringLiteral("pixel %1,%2 is %3")
                                        .arg(x).arg(y).arg(c.name())));
                white += c == White;
                // Small glyphs have few fully covered pixels.
                cyan += cyanShade && !grey && c.green() >= 160;
                left = qMin(left, x);
                right = qMax(right, x);
            }
        }
        QVERIFY2(white > 50, "no white text");
        QVERIFY2(cyan > 10, "no cyan text");
        QVERIFY2(qAbs(left + right - (frame.width() - 1)) <= 3,
                 qPrintable(QStringLiteral("text spans %1..%2").arg(left).arg(right)));
    });
    QVERIFY(showing.Shown);
}

// Each opening makes a new window, so the scroll starts again below the
// bottom edge however far the last one had come.
void TestAbout::secondOpeningStartsTheCreditsAfresh()
{
    // The animation is driven by hand from the moment the window shows, so
    // the real timer adds no steps.
    const auto freeze = [](TFormAbout *about) {
        AnimationTimer(about->ScrollingCredits1)->stop();
    };

    int firstSteps = -1;
    const TShowing first = clickAbout(
        [&](TFormAbout *about) {
            TScrollingCredits *credits = about->ScrollingCredits1;
            firstSteps = StepsUntilTextShows(credits, 300);
            for (int tick = 0; tick < 100; ++tick)
                credits->TimerFired(nullptr);
            QVERIFY(!InteriorBlank(ShownFrame(credits)));
            QTest::mouseClick(about->Button1, Qt::LeftButton);
        },
        freeze);
    QVERIFY(first.Shown);
    QVERIFY(!first.Credits);

    int secondSteps = -1;
    QPointer<TScrollingCredits> secondCredits;
    const TShowing second = clickAbout(
        [&](TFormAbout *about) {
            secondCredits = about->ScrollingCredits1;
            QVERIFY(secondCredits);
            secondSteps = StepsUntilTextShows(secondCredits, 300);
            QTest::mouseClick(about->Button1, Qt::LeftButton);
        },
        freeze);
    QVERIFY(second.Shown);
    QVERIFY(!secondCredits);

    // Below the bottom edge first: at least a line height of steps before any
    // text shows. The real timer may have moved either window a step or two
    // before it was stopped.
    QVERIFY2(firstSteps > 10, qPrintable(QString::number(firstSteps)));
    QVERIFY2(qAbs(secondSteps - firstSteps) <= 3,
             qPrintable(QStringLiteral("%1 then %2 steps").arg(firstSteps).arg(secondSteps)));
}

// What the credits fail at goes to the application's error box, once,
// while the window shows.
void TestAbout::creditsFailuresReachTheErrorBox()
{
    QList<QPair<QString, QString>> errors;
    const TShowing showing = clickAbout([&](TFormAbout *about) {
        TScrollingCredits *credits = about->ScrollingCredits1;
        QTimer *timer = AnimationTimer(credits);
        timer->stop();
        QVERIFY(credits->setProperty("Credits", QStringList{"Good", "&c1,2;Broken"}));
        // The malformed line fails every frame once the scroll reaches it;
        // ticks given as the timer gives them.
        for (int tick = 0; tick < 100; ++tick)
            QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
        errors = FErrors;
        FErrors.clear();
        QTest::mouseClick(about->Button1, Qt::LeftButton);
    });
    QVERIFY(showing.Shown);
    const QList<QPair<QString, QString>> expected{
        {QStringLiteral("'''' is not a valid integer value."), Application->Title()}};
    QCOMPARE(errors, expected);
}

// Every About window shows the same empty icon and the same picture, made
// once for the process: made anew at every opening, they would only grow it.
void TestAbout::picturesMadeOnce()
{
    TFormAbout first(nullptr);
    TFormAbout second(nullptr);
    QCOMPARE(second.windowIcon().cacheKey(), first.windowIcon().cacheKey());
    QCOMPARE(second.Image1->pixmap().cacheKey(), first.Image1->pixmap().cacheKey());
    QVERIFY(FErrors.isEmpty());
}

void TestAbout::converterBlockedThenRestored_data()
{
    QTest::addColumn<bool>("bySpace");

    // Tab from Fahrenheit to the About button, then Space: the focus returns
    // to the button.
    QTest::newRow("Space on About") << true;
    // The button clicked without taking the focus: it returns to the field.
    QTest::newRow("About clicked from Fahrenheit") << false;
}

void TestAbout::converterBlockedThenRestored()
{
    QFETCH(bool, bySpace);

    QWindow *converter = FForm->windowHandle();
    FForm->Edit1->setFocus();
    for (const char c : {'2', '5'})
        QTest::keyClick(converter, c);
    QCOMPARE(FForm->Edit2->text(), QStringLiteral("77"));
    QTest::keyClick(converter, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), FForm->Edit2);
    if (bySpace)
        QTest::keyClick(converter, Qt::Key_Tab);
    QWidget *const focused = QApplication::focusWidget();
    QCOMPARE(focused, bySpace ? static_cast<QWidget *>(FForm->Button1)
                              : static_cast<QWidget *>(FForm->Edit2));

    const auto open = [&] {
        if (bySpace)
            QTest::keyClick(converter, Qt::Key_Space);
        else
            FForm->Button1->click();
    };
    const TShowing showing = showAbout(open, [&](TFormAbout *about) {
        // Keys and clicks meant for the converter window go nowhere. They go
        // through the window system, as a user's do.
        QTest::keyClick(converter, '9');
        QTest::keyClick(converter, Qt::Key_Tab);
        QTest::mouseClick(converter, Qt::LeftButton, {},
                          FForm->Button1->mapTo(FForm.get(), FForm->Button1->rect().center()));
        FlushEvents();
        QCOMPARE(AboutWindows(), QList<TFormAbout *>{about});
        QCOMPARE(QApplication::activeModalWidget(), about);
        QCOMPARE(QApplication::focusWidget(), about->Button1);
        QTest::keyClick(about->windowHandle(), Qt::Key_Return);
    });
    QVERIFY(showing.Shown);
    QVERIFY(!showing.LeftOpen);
    QCOMPARE(showing.Results, QList<int>{1});

    QVERIFY(AboutWindows().isEmpty());
    QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
    QCOMPARE(QApplication::focusWidget(), focused);
    QCOMPARE(FForm->Edit1->text(), QStringLiteral("25"));
    QCOMPARE(FForm->Edit2->text(), QStringLiteral("77"));
}

void TestAbout::neverLeftBehind_data()
{
    QTest::addColumn<bool>("minimise");
    QTest::addColumn<bool>("askedForAgain");
    QTest::addColumn<QString>("converter");

    // A window manager that offers the About window a minimise button all
    // the same, or minimises it by a key of its own.
    QTest::newRow("About minimised") << true << false << QString();
    // The converter activated from the task bar, or by a click on it.
    QTest::newRow("converter activated") << false << false << QString();
    // The converter's own minimise button (Qt draws it on Wayland, openbox
    // on X11): both come back, About in front.
    QTest::newRow("converter minimised") << false << false << "minimised";
    // The desktop's close key at the converter, or the compositor's close
    // request, which Qt's Wayland plugin passes on to a blocked window
    // (mutter's Alt+F4 ended the program): refused, About in front.
    QTest::newRow("converter closed") << false << false << "closed";
    // The same where the platform then asks for the activation of whichever
    // window has just got the keyboard, as Qt does on Wayland. The About
    // window's own request must come after that one: KWin honours only the
    // newest request, and a window system that honours each in turn
    // (offscreen does) would pass the keyboard back and forth.
    QTest::newRow("converter activated, platform asks for it again") << false << true << QString();
}

// Whatever takes the About window out of sight or out of the keyboard's way
// while it is up, it comes back in front with the keyboard, and the
// converter's fields take nothing meanwhile.
void TestAbout::neverLeftBehind()
{
    QFETCH(bool, minimise);
    QFETCH(bool, askedForAgain);
    QFETCH(QString, converter);
    // The row's platform asks for the activation of the window that got
    // the keyboard; Qt's windows platform does not, and the test's own
    // requests there pass the keyboard between the disabled converter and
    // About (14 moves under Wine).
    if (askedForAgain && QGuiApplication::platformName() == u"windows")
        QSKIP("Qt's windows platform asks for no activation of its own");

    const TShowing showing = clickAbout([&](TFormAbout *about) {
        // The platform's requests are counted: a fault then shows as windows
        // taking the keyboard from each other a few times, not for ever.
        int asked = 0;
        QMetaObject::Connection asking;
        if (askedForAgain)
            asking = connect(qApp, &QGuiApplication::focusObjectChanged, this, [&asked] {
                QWindow *const window = QGuiApplication::focusWindow();
                if (window && asked < 10) {
                    ++asked;
                    window->requestActivate();
                }
            });
        const auto stopAsking = qScopeGuard([&asking] { disconnect(asking); });
        QSignalSpy focusMoves(qApp, &QGuiApplication::focusWindowChanged);
        if (minimise) {
            about->setWindowState(Qt::WindowMinimized);
        } else if (converter == u"minimised") {
            FForm->setWindowState(Qt::WindowMinimized);
            QTRY_VERIFY(!FForm->windowState().testFlag(Qt::WindowMinimized));
        } else if (converter == u"closed") {
            QVERIFY(!FForm->windowHandle()->close());
            QVERIFY(FForm->isVisible());
        } else {
            FForm->activateWindow();
            QTRY_VERIFY(!focusMoves.isEmpty());
        }
        QTRY_VERIFY(!about->windowState().testFlag(Qt::WindowMinimized) && about->isVisible());
        QVERIFY(WaitUntilActive(about));
        // And it stays in front once the requests still pending are handled
        // (offscreen handles every one, in order). An activated converter
        // had the keyboard once, and gave it straight back.
        for (int pass = 0; pass < 10; ++pass)
            QCoreApplication::processEvents();
        QCOMPARE(QApplication::activeWindow(), about);
        if (!minimise && converter.isEmpty()) {
            QCOMPARE(focusMoves.count(), 2);
            QCOMPARE(focusMoves.at(0).at(0).value<QWindow *>(), FForm->windowHandle());
            QCOMPARE(focusMoves.at(1).at(0).value<QWindow *>(), about->windowHandle());
        }
        QTest::keyClick(FForm->windowHandle(), '9');
        QCOMPARE(FForm->Edit1->text(), QStringLiteral("0"));
        QTest::keyClick(about->windowHandle(), Qt::Key_Return);
    });
    QVERIFY(showing.Shown);
    QVERIFY(!showing.LeftOpen);
    QCOMPARE(showing.Results, QList<int>{1});
    QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
}

QTEST_MAIN(TestAbout)

#include "tst_about.moc"
