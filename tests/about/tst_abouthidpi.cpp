// The About picture on a screen of high density. ctest runs this program at
// scale factors above 1 (QT_SCALE_FACTOR); the picture at ordinary density is
// tst_about's.

#include "WindowTestSupport.h"
#include "UAbout.h"
#include "Unit1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QWindow>
#include <QPixmap>
#include <QPlatformSurfaceEvent>
#include <QTest>

#include <cstdlib>

class TestAboutHighDensity : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pictureTakesTheLargeRendering();
    void boxIconTakesTheLargeRendering();
    void largeRenderingIsTheSamePicture();
    void picturesMadeOnce();
    void windowsFollowTheirScreen();
    void fixedWindowsAreNeverMaximised();
    void dialogsAreMadeOnTheirOpenersScreen();

private:
    // The application's own box for a failure, shown and on the screen; null
    // if it did not come.
    QMessageBox *ShowErrorBox();

    TRecordedErrors FErrors;
};

void TestAboutHighDensity::initTestCase()
{
    QVERIFY2(qApp->devicePixelRatio() > 1, "run with QT_SCALE_FACTOR above 1");
    StartRecordingApplication(FErrors);
}

void TestAboutHighDensity::cleanupTestCase()
{
    StopApplication();
}

// 170 logical pixels, as many device pixels as the density asks for, drawn
// from the 340-pixel rendering rather than the small picture blown up.
void TestAboutHighDensity::pictureTakesTheLargeRendering()
{
    const qreal Ratio = qApp->devicePixelRatio();
    TFormAbout About(nullptr);
    About.show();
    QVERIFY(QTest::qWaitForWindowExposed(&About));

    const QPixmap Picture = About.Image1->pixmap();
    QCOMPARE(Picture.deviceIndependentSize(), QSizeF(170, 170));
    QCOMPARE(Picture.size(), QSize(qRound(170 * Ratio), qRound(170 * Ratio)));
    QCOMPARE(About.Image1->geometry(), QRect(8, 8, 170, 170));
    if (Ratio == 2) {
        const QImage Large = QImage(QStringLiteral(":/about/about@2x.png"))
                                 .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(Picture.toImage().convertToFormat(QImage::Format_RGB32), Large);
        QCOMPARE(About.Image1->grab().toImage().convertToFormat(QImage::Format_RGB32), Large);
    }
    QVERIFY(FErrors.isEmpty());
}

// The error box's stop icon likewise: 32 logical pixels from the 64-pixel
// drawing, and still a Critical box (its sound, what a screen reader says).
void TestAboutHighDensity::boxIconTakesTheLargeRendering()
{
    const qreal Ratio = qApp->devicePixelRatio();
    QMessageBox *const box = ShowErrorBox();
    QVERIFY(box);
    const QPixmap Icon = box->iconPixmap();
    QCOMPARE(Icon.deviceIndependentSize(), QSizeF(32, 32));
    QCOMPARE(Icon.devicePixelRatio(), Ratio);
    QCOMPARE(box->icon(), QMessageBox::Critical);
    if (Ratio == 2) {
        const QImage Large = QImage(QStringLiteral(":/platform/stop@2x.png"))
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(Icon.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), Large);
    }
    box->button(QMessageBox::Ok)->click();
    RecordErrorsIn(FErrors);
    QVERIFY(FErrors.isEmpty());
}

// Both renderings come from one drawing: reduced to 170 pixels the large one
// differs from the small one by its grain alone, a few levels on average.
void TestAboutHighDensity::largeRenderingIsTheSamePicture()
{
    const QImage Small = QImage(QStringLiteral(":/about/about.bmp")).convertToFormat(QImage::Format_RGB32);
    const QImage Reduced = QImage(QStringLiteral(":/about/about@2x.png"))
                               .scaled(170, 170, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_RGB32);
    QCOMPARE(Small.size(), QSize(170, 170));
    QCOMPARE(Reduced.size(), QSize(170, 170));
    qint64 Difference = 0;
    for (int y = 0; y < 170; ++y) {
        for (int x = 0; x < 170; ++x) {
            const QRgb a = Small.pixel(x, y);
            const QRgb b = Reduced.pixel(x, y);
            Difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b))
                        + std::abs(qBlue(a) - qBlue(b));
        }
    }
    const double Mean = double(Difference) / (170 * 170 * 3);
    QVERIFY2(Mean < 8, qPrintable(QStringLiteral("mean difference %1").arg(Mean)));
}

// The large rendering and the empty icon are made once for the process, not
// at every opening.
void TestAboutHighDensity::picturesMadeOnce()
{
    TFormAbout first(nullptr);
    TFormAbout second(nullptr);
    QCOMPARE(second.Image1->pixmap().cacheKey(), first.Image1->pixmap().cacheKey());
    QCOMPARE(second.windowIcon().cacheKey(), first.windowIcon().cacheKey());
    QVERIFY(FErrors.isEmpty());
}

namespace {

// The screen of another density than the one Window is on, if any.
QScreen *OtherDensity(const QWidget &Window)
{
    for (QScreen *screen : QGuiApplication::screens())
        if (screen->devicePixelRatio() != Window.devicePixelRatioF())
            return screen;
    return nullptr;
}

QMessageBox *ShownBox()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            return box;
    return nullptr;
}

// The screen each window of the program was on when its window was made,
// from the watch's construction on.
class TScreensAtMaking final : public QObject
{
public:
    TScreensAtMaking() { qApp->installEventFilter(this); }
    ~TScreensAtMaking() override { qApp->removeEventFilter(this); }

    QScreen *Of(const QWidget *Window) const { return FScreens.value(Window->windowHandle()); }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::PlatformSurface
            && static_cast<QPlatformSurfaceEvent *>(Event)->surfaceEventType()
                   == QPlatformSurfaceEvent::SurfaceCreated)
            if (auto *window = qobject_cast<QWindow *>(Watched))
                FScreens.insert(window, window->screen());
        return false;
    }

private:
    QHash<const QWindow *, QScreen *> FScreens;
};

} // namespace

// Moved to a screen of another density and back, the converter, the About
// window and the error box keep their size in logical pixels (as many device
// pixels as each screen asks for), and the About picture and the box's icon
// are the renderings for the screen they are on now.
QMessageBox *TestAboutHighDensity::ShowErrorBox()
{
    Application->SetErrorBox({});
    Application->ShowException(Exception(u"Something failed"));
    if (!QTest::qWaitFor([] { return ShownBox(); }))
        return nullptr;
    QMessageBox *const box = ShownBox();
    return QTest::qWaitForWindowExposed(box) ? box : nullptr;
}

void TestAboutHighDensity::windowsFollowTheirScreen()
{
    TForm1 converter;
    converter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&converter));
    QScreen *const first = converter.screen();
    QScreen *const other = OtherDensity(converter);
    if (!other)
        QSKIP("one density on this platform; ctest's run with two screens moves the windows");

    TFormAbout about(nullptr);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QMessageBox *const box = ShowErrorBox();
    QVERIFY(box);
    const QSize boxSize = box->windowHandle()->size();

    for (QScreen *screen : {other, first}) {
        for (QWidget *window : std::initializer_list<QWidget *>{&converter, &about, box})
            window->windowHandle()->setScreen(screen);
        const qreal ratio = screen->devicePixelRatio();
        QCOMPARE(converter.windowHandle()->size(), QSize(345, 129));
        QCOMPARE(converter.size(), QSize(345, 129));
        QCOMPARE(about.windowHandle()->size(), QSize(497, 217));
        QCOMPARE(box->windowHandle()->size(), boxSize);

        const QPixmap picture = about.Image1->pixmap();
        QCOMPARE(picture.deviceIndependentSize(), QSizeF(170, 170));
        QCOMPARE(picture.devicePixelRatio(), ratio);
        QCOMPARE(box->iconPixmap().devicePixelRatio(), ratio);
        QCOMPARE(box->iconPixmap().deviceIndependentSize(), QSizeF(32, 32));
        QCOMPARE(box->icon(), QMessageBox::Critical);
        const QImage shown = about.Image1->grab().toImage();
        QCOMPARE(shown.size(), QSize(170, 170) * ratio);
    }
    box->button(QMessageBox::Ok)->click();
    RecordErrorsIn(FErrors);
    QVERIFY(FErrors.isEmpty());
}

// Qt's own frame on Wayland offers every window a maximise button, and a
// window manager may move a maximised window of fixed size into the corner of
// the screen: the converter, the About window and the box stay where they
// were, at their size.
void TestAboutHighDensity::fixedWindowsAreNeverMaximised()
{
    TForm1 converter;
    converter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&converter));
    TFormAbout about(nullptr);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QMessageBox *const box = ShowErrorBox();
    QVERIFY(box);

    for (QWidget *window : std::initializer_list<QWidget *>{&converter, &about, box}) {
        const QRect placed = window->windowHandle()->geometry();
        window->windowHandle()->setWindowStates(Qt::WindowMaximized);
        QTRY_COMPARE(window->windowHandle()->windowStates(), Qt::WindowNoState);
        // Where it was, to the device pixel that a fractional scale rounds.
        QTRY_VERIFY((window->windowHandle()->position() - placed.topLeft()).manhattanLength() <= 1);
        QCOMPARE(window->windowHandle()->size(), placed.size());
        QCOMPARE(window->size(), window->minimumSize());
    }
    box->button(QMessageBox::Ok)->click();
    RecordErrorsIn(FErrors);
    QVERIFY(FErrors.isEmpty());
}

// Over a converter on the other screen, the error box and the About window
// are made on that screen at its density, not on the one their position
// would give them before they are placed: a window that goes from one
// density to another between its first frames may be drawn in part only
// (Wayland's backing store showed a box with nothing but its button).
void TestAboutHighDensity::dialogsAreMadeOnTheirOpenersScreen()
{
    TForm1 converter;
    converter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&converter));
    QScreen *const other = OtherDensity(converter);
    if (!other)
        QSKIP("one density on this platform; ctest's run with two screens opens the dialogs there");
    converter.windowHandle()->setScreen(other);
    converter.move(other->availableGeometry().topLeft() + QPoint(50, 50));
    converter.activateWindow();
    QVERIFY(WaitUntilActive(&converter));
    QCOMPARE(converter.screen(), other);
    const TScreensAtMaking made;

    QMessageBox *const box = ShowErrorBox();
    QVERIFY(box);
    QCOMPARE(made.Of(box), other);
    QCOMPARE(box->windowHandle()->screen(), other);
    box->button(QMessageBox::Ok)->click();
    QVERIFY(WaitUntilActive(&converter));

    TFormAbout about(&converter);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QCOMPARE(made.Of(&about), other);
    QCOMPARE(about.windowHandle()->screen(), other);
    QCOMPARE(about.Image1->pixmap().devicePixelRatio(), other->devicePixelRatio());

    RecordErrorsIn(FErrors);
    QVERIFY(FErrors.isEmpty());
}

QTEST_MAIN(TestAboutHighDensity)
#include "tst_abouthidpi.moc"
