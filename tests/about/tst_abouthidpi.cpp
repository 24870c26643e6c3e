// The About picture on a screen of high density. ctest runs this program at
// scale factors above 1 (QT_SCALE_FACTOR); the picture at ordinary density is
// tst_about's.

#include "WindowTestSupport.h"
#include "UAbout.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QTest>

#include <cstdlib>

class TestAboutHighDensity : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pictureTakesTheLargeRendering();
    void largeRenderingIsTheSamePicture();
    void picturesMadeOnce();

private:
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

QTEST_MAIN(TestAboutHighDensity)
#include "tst_abouthidpi.moc"
