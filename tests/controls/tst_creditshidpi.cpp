// The scrolling credits on a screen of high density. ctest runs this program
// at scale factors above 1 (QT_SCALE_FACTOR); the frames at ordinary density
// are tst_credits_frame's. A frame is composed at the screen's density, so its text
// is drawn at the screen's detail, while everything the control measures,
// reports and times stays in logical pixels.

#include "Credits.h"
#include "CreditsTestSupport.h"
#include "Forms.h"
#include "QtColors.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <QtMath>

#include <memory>

namespace {

QStringList Errors;

// The same drawing at one device pixel per logical pixel.
QImage AtOrdinaryDensity(const QList<TOp> &Ops, const QPalette &Palette)
{
    TBitmapCanvas canvas;
    canvas.SetSize(305, 201, 1);
    canvas.Palette = Palette;
    {
        const TBitmapCanvas::TComposition composition(canvas);
        ReplayDrawing(Ops, canvas);
    }
    return canvas.Image();
}

const QStringList Lines = {"&b&uWhite line", "&c0,255,255;Cyan line", "&iItalic overhang ffff jjj"};

} // namespace

class TestCreditsHighDensity : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void frameAtTheScreensDensity();
    void textAtFullDetail();
    void keptLinesDrawAsTheirGlyphs_data();
    void keptLinesDrawAsTheirGlyphs();
    void newDensityDrawsAsAFreshCanvas();
    void movedToAScreenOfAnotherDensity();
    void scrollAndReportsInLogicalPixels();
    void borderEvenOnEverySide_data();
    void borderEvenOnEverySide();

private:
    std::unique_ptr<TApplication> FApplication;
    qreal Ratio = 1;
};

void TestCreditsHighDensity::initTestCase()
{
    Ratio = qApp->devicePixelRatio();
    QVERIFY2(Ratio > 1, "run with QT_SCALE_FACTOR above 1");
    FApplication = std::make_unique<TApplication>();
    FApplication->SetErrorBox([](const QString &Text, const QString &) { Errors << Text; });
}

void TestCreditsHighDensity::init()
{
    Errors.clear();
}

// 305 x 201 logical pixels, as many device pixels as the density asks for,
// and the screen shows the frame one to one.
void TestCreditsHighDensity::frameAtTheScreensDensity()
{
    TFixture f(Lines);
    f.Credits->Paint();
    const QImage frame = f.Canvas->Image();
    QCOMPARE(frame.devicePixelRatio(), Ratio);
    QCOMPARE(frame.size(), QSize(305, 201) * Ratio);
    QCOMPARE(f.Canvas->Width(), 305);
    QCOMPARE(f.Canvas->Height(), 201);
    const QImage shown = f.Credits->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), frame.size());
    QCOMPARE(shown, frame);
    // Every device pixel painted, the border's last column and row included.
    QCOMPARE(frame.pixel(frame.width() - 1, frame.height() / 2), qRgb(255, 255, 255));
    QCOMPARE(frame.pixel(frame.width() / 2, frame.height() - 1), qRgb(255, 255, 255));
    QVERIFY(Errors.isEmpty());
}

// The text is drawn at the screen's detail, not drawn at ordinary density and
// enlarged: the glyphs differ from the enlarged ordinary frame, and at twice
// the density their edges change within a logical pixel. Everything else
// (background, border) is the enlarged ordinary frame exactly.
void TestCreditsHighDensity::textAtFullDetail()
{
    TFixture f(Lines);
    f.Credits->Paint();
    const QImage frame = f.Canvas->Image();
    const QImage enlarged = AtOrdinaryDensity(f.Canvas->Ops, f.Credits->palette())
                                .scaled(frame.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QList<TOp> outs = f.Canvas->OfKind("TextOut");
    QCOMPARE(outs.size(), Lines.size());
    const int lh = PixelHeight(QStringLiteral("Tahoma"), 11);
    const int textTop = qFloor(outs.first().Y * Ratio);
    const int textBottom = qCeil((outs.last().Y + lh) * Ratio);

    int differing = 0, detailed = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const bool inText = y >= textTop && y < textBottom;
            if (frame.pixel(x, y) != enlarged.pixel(x, y)) {
                if (Ratio == 2)
                    QVERIFY2(inText, qPrintable(QStringLiteral("%1,%2 outside the text").arg(x).arg(y)));
                ++differing;
            }
            // A logical pixel whose four device pixels are not all alike.
            if (Ratio == 2 && inText && x % 2 == 0 && y % 2 == 0) {
                const QRgb p = frame.pixel(x, y);
                detailed += frame.pixel(x + 1, y) != p || frame.pixel(x, y + 1) != p
                            || frame.pixel(x + 1, y + 1) != p;
            }
        }
    QVERIFY2(differing > 200, qPrintable(QString::number(differing)));
    if (Ratio == 2)
        QVERIFY2(detailed > 100, qPrintable(QString::number(detailed)));
}

// A line drawn once and kept must show, at every later frame, what drawing
// its glyphs at the screen's density gives.
void TestCreditsHighDensity::keptLinesDrawAsTheirGlyphs_data()
{
    AddGlyphRows();
    // At 1.5 a cell at an odd logical pixel starts half-way through a device one.
    QTest::newRow("odd width, centred on a half pixel") << "Odd x";
}

void TestCreditsHighDensity::keptLinesDrawAsTheirGlyphs()
{
    QFETCH(QString, line);
    const QString mismatch = KeptLineMismatch(line);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

// A window moved to a screen of another density: the canvas then draws its
// kept lines anew, and its frames are those of a canvas that never drew at
// the other density, on the way up and on the way back.
void TestCreditsHighDensity::newDensityDrawsAsAFreshCanvas()
{
    TFixture f(Lines);
    f.Credits->Paint();
    const QList<TOp> ops = f.Canvas->Ops;
    const auto draw = [&ops](TBitmapCanvas &Canvas, qreal At) {
        Canvas.SetSize(305, 201, At);
        const TBitmapCanvas::TComposition composition(Canvas);
        ReplayDrawing(ops, Canvas);
        return Canvas.Image();
    };
    TBitmapCanvas moved;
    draw(moved, 1);
    draw(moved, 1);
    TBitmapCanvas fresh;
    QCOMPARE(draw(moved, Ratio), draw(fresh, Ratio));
    QCOMPARE(moved.Image().devicePixelRatio(), Ratio);
    TBitmapCanvas freshOrdinary;
    QCOMPARE(draw(moved, 1), draw(freshOrdinary, 1));
    QCOMPARE(moved.Image().size(), QSize(305, 201));
}

// A frame composed and not yet shown when the window moves to a screen of
// another density is composed again for that screen when it is painted.
void TestCreditsHighDensity::movedToAScreenOfAnotherDensity()
{
    QScreen *other = nullptr;
    for (QScreen *screen : QGuiApplication::screens())
        if (screen->devicePixelRatio() != Ratio)
            other = screen;
    if (!other)
        QSKIP("one density on this platform; ctest's run with two screens moves the window");
    TFixture f(Lines);
    // A window of its own, not shown, so that nothing paints between the
    // frame and the move.
    f.Parent.winId();
    QCOMPARE(f.Credits->devicePixelRatio(), Ratio);
    f.Credits->Paint();
    QCOMPARE(f.Canvas->Image().devicePixelRatio(), Ratio);

    f.Parent.windowHandle()->setScreen(other);
    QCOMPARE(f.Credits->devicePixelRatio(), other->devicePixelRatio());
    const QImage shown = f.Credits->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), QSize(305, 201) * other->devicePixelRatio());
    QCOMPARE(f.Canvas->Image().devicePixelRatio(), other->devicePixelRatio());
    QCOMPARE(shown, f.Canvas->Image());
    QVERIFY(Errors.isEmpty());
}

// One logical pixel a tick, and the lines reported and the passes ended at
// the ticks that the logical line heights give, as at ordinary density.
void TestCreditsHighDensity::scrollAndReportsInLogicalPixels()
{
    TFixture f({"One", "&bTwo", "&c0,255,255;Three"});
    const int L = PixelHeight(QStringLiteral("Tahoma"), 11);
    const int Lp = PixelHeight(QApplication::font().family(), 11);
    constexpr int H = 201;
    f.Credits->SetAnimate(true);
    QCOMPARE(f.Canvas->OfKind("TextOut").first().Y, H + Lp);
    f.Canvas->Ops.clear();
    f.Tick(1);
    QCOMPARE(f.Canvas->OfKind("TextOut").first().Y, H + Lp - 1);

    const int end = H + Lp + 3 * L + 2;
    f.Tick(end - 1);
    // The rewind's frame reports the first line of the next pass.
    const QList<QPair<int, QString>> expected = {
        {0, "One"}, {Lp + L, "Two"}, {Lp + 2 * L, "Three"}, {end, "One"}};
    QCOMPARE(f.Shown, expected);
    QCOMPARE(f.PassEnds, QList<int>{end});
    QVERIFY(Errors.isEmpty());
}

void TestCreditsHighDensity::borderEvenOnEverySide_data()
{
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("the About window's panel") << QRect(184, 8, 305, 202);
    // Placed where a device pixel begins also at 1.5: half-way through one,
    // it is the window that decides how the edge pixel is shared.
    QTest::newRow("the control's own size") << QRect(8, 8, 305, 201);
}

// The one-pixel border is as many device pixels wide on every side, in the
// frame and as the window shows it, whatever the density leaves over at the
// bitmap's edges.
void TestCreditsHighDensity::borderEvenOnEverySide()
{
    QFETCH(QRect, geometry);
    QWidget parent;
    parent.resize(geometry.right() + 20, geometry.bottom() + 20);
    parent.setAutoFillBackground(true);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, Qt::red);
    parent.setPalette(palette);
    auto *credits = new TScrollingCredits(&parent);
    credits->setGeometry(geometry);
    credits->SetCredits({});
    const int ring = qMax(1, qRound(Ratio));
    const QRgb white = qRgb(255, 255, 255);

    // Runs of white from each side inwards, through the middle.
    const auto widths = [&](const QImage &image, QRect area) {
        const QPoint mid = area.center();
        int left = 0, right = 0, top = 0, bottom = 0;
        while (image.pixel(area.left() + left, mid.y()) == white)
            ++left;
        while (image.pixel(area.right() - right, mid.y()) == white)
            ++right;
        while (image.pixel(mid.x(), area.top() + top) == white)
            ++top;
        while (image.pixel(mid.x(), area.bottom() - bottom) == white)
            ++bottom;
        return QList<int>{left, top, right, bottom};
    };
    const QImage frame = credits->BitmapCanvas().Image();
    QCOMPARE(widths(frame, frame.rect()), QList<int>(4, ring));

    // On the window: the control's area in device pixels, found by its
    // white border on the red parent.
    const QImage shown = parent.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QRect area;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) == white)
                area |= QRect(x, y, 1, 1);
    QVERIFY(!area.isEmpty());
    QVERIFY(qAbs(area.width() - geometry.width() * Ratio) < 1);
    QVERIFY(qAbs(area.height() - geometry.height() * Ratio) < 1);
    QCOMPARE(widths(shown, area), QList<int>(4, ring));
    QVERIFY(Errors.isEmpty());
}

QTEST_MAIN(TestCreditsHighDensity)
#include "tst_creditshidpi.moc"
