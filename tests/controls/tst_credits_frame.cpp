// How the scrolling credits compose a frame: recorded operation by operation
// (the still layout, line styles, centring, the background picture), and
// checked on real pixels, also for lines kept drawn from one frame to the next.

#include "CreditsTestSupport.h"

#include <QTest>

#include <memory>

namespace {

QStringList Errors;

bool IsBlack(QRgb p)
{
    return qRed(p) == 0 && qGreen(p) == 0 && qBlue(p) == 0;
}

} // namespace

class TestCreditsFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void stillLayoutOperations();
    void stillLayoutClipsAndIgnoresScroll();
    void lineStyles_data();
    void lineStyles();
    void centring_data();
    void centring();
    void backgroundPicture();
    void transparentPictureKeepsThePreviousFrame();
    void linesDrawAsTheirGlyphs_data();
    void linesDrawAsTheirGlyphs();
    void keptLinesFollowWhatTheyDependOn_data();
    void keptLinesFollowWhatTheyDependOn();
    void framePixels();

private:
    std::unique_ptr<TApplication> FApplication;
};

void TestCreditsFrame::initTestCase()
{
    FApplication = RecordingApplication(Errors);
}

void TestCreditsFrame::init()
{
    Errors.clear();
}

void TestCreditsFrame::stillLayoutOperations()
{
    TFixture f;
    TScrollingCredits &c = *f.Credits;
    const int lh = L11();
    c.Paint();

    const QList<TOp> &ops = f.Canvas->Ops;
    QVERIFY(ops.size() == 2 + 15 * 2 + 1);
    QCOMPARE(ops[0].Kind, QStringLiteral("FillRect"));
    QCOMPARE(ops[0].Rect, (TRect{0, 0, 305, 201}));
    QCOMPARE(ops[0].Brush, bsSolid);
    QCOMPARE(ops[0].BrushColor, clBlack);
    QCOMPARE(ops[1].Kind, QStringLiteral("TextHeight"));
    QCOMPARE(ops[1].Text, QStringLiteral("A"));
    QCOMPARE(ops[1].Font, c.CreditsFont());
    for (int i = 0; i < 15; ++i) {
        const TOp &width = ops[2 + 2 * i];
        const TOp &out = ops[3 + 2 * i];
        QCOMPARE(width.Kind, QStringLiteral("TextWidth"));
        QCOMPARE(out.Kind, QStringLiteral("TextOut"));
        QCOMPARE(out.Text, width.Text);
        QCOMPARE(out.Y, 4 + i * lh);
        QCOMPARE(out.Brush, bsClear); // no background box behind the text
    }
    QCOMPARE(ops[3 + 2 * 8].Text, QStringLiteral("with &c[red],[green],[blue];"));
    QCOMPARE(ops[3 + 2 * 8].Font.Color, RGBColor(0, 255, 255));
    // The border comes last, over the text, hollow.
    const TOp &border = ops.last();
    QCOMPARE(border.Kind, QStringLiteral("Rectangle"));
    QCOMPARE(border.Rect, (TRect{0, 0, 305, 201}));
    QCOMPARE(border.PenColor, clWhite);
    QCOMPARE(border.Brush, bsClear);
    QVERIFY(f.Shown.isEmpty());
}

void TestCreditsFrame::stillLayoutClipsAndIgnoresScroll()
{
    QStringList lines;
    for (int i = 0; i < 30; ++i)
        lines << QStringLiteral("Line %1").arg(i);
    TFixture f(lines);
    TScrollingCredits &c = *f.Credits;
    const int lh = L11();

    c.Paint();
    const QImage still = f.Canvas->Image().copy();
    const QList<TOp> outs = f.Canvas->OfKind("TextOut");
    QCOMPARE(outs.size(), 30);
    QCOMPARE(outs.last().Y, 4 + 29 * lh);
    QVERIFY(outs.last().Y > H); // drawn and clipped away

    // Scroll a while, then stop: the still frame is the same whatever the
    // scroll position and the reports were.
    c.SetAnimate(true);
    f.Tick(40);
    QVERIFY(!f.Shown.isEmpty());
    c.SetAnimate(false);
    QCOMPARE(f.Canvas->Image(), still);
    c.Reset();
    c.Paint();
    QCOMPARE(f.Canvas->Image(), still);
}

void TestCreditsFrame::lineStyles_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("color");
    const int i = fsItalic, b = fsBold, u = fsUnderline;
    QTest::newRow("plain keeps the font's italic") << "Text" << i << int(clWhite);
    QTest::newRow("bold replaces italic") << "&bText" << b << int(clWhite);
    QTest::newRow("italic and bold") << "&i&bText" << (b | i) << int(clWhite);
    QTest::newRow("underline adds to italic") << "&uText" << (i | u) << int(clWhite);
    QTest::newRow("order of the markup does not matter") << "&uTe&ix&bt" << (b | i | u) << int(clWhite);
    QTest::newRow("colour keeps the style") << "&c255,255,0;Text" << i << int(clYellow);
}

void TestCreditsFrame::lineStyles()
{
    QFETCH(QString, line);
    QFETCH(int, style);
    QFETCH(int, color);
    TFixture f({line, "Next"});
    TFont font = f.Credits->CreditsFont();
    font.Style = fsItalic;
    f.Credits->SetCreditsFont(font);
    f.Credits->Paint();

    // The line height is the credits font's own, for every line.
    const QList<TOp> heights = f.Canvas->OfKind("TextHeight");
    QCOMPARE(heights.size(), 1);
    QCOMPARE(heights[0].Font.Style, TFontStyles(fsItalic));
    TBitmapCanvas probe;
    probe.Font = f.Credits->CreditsFont();
    const int lh = probe.TextHeight("A");

    const QList<TOp> outs = f.Canvas->OfKind("TextOut");
    QCOMPARE(outs.size(), 2);
    QCOMPARE(outs[0].Text, QStringLiteral("Text"));
    QCOMPARE(int(outs[0].Font.Style), style);
    QCOMPARE(outs[0].Font.Color, color);
    QCOMPARE(outs[0].Font.Name, QStringLiteral("Tahoma"));
    QCOMPARE(outs[0].Font.Height, -11);
    QCOMPARE(outs[1].Y, 4 + lh);
    QCOMPARE(outs[1].Font.Style, TFontStyles(fsItalic)); // nothing carries over
}

void TestCreditsFrame::centring_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("x");
    QTest::newRow("100 px") << 100 << 102;
    QTest::newRow("101 px, half truncated") << 101 << 102;
    QTest::newRow("empty") << 0 << 152;
    QTest::newRow("as wide as the control") << 305 << 0;
    QTest::newRow("wider: negative x") << 400 << -48;
}

void TestCreditsFrame::centring()
{
    QFETCH(int, width);
    QFETCH(int, x);
    TFixture f({"W"});
    f.Canvas->FakeWidths.insert("W", width);
    for (const bool animate : {false, true}) {
        f.Canvas->Ops.clear();
        f.Credits->SetAnimate(animate);
        const QList<TOp> outs = f.Canvas->OfKind("TextOut");
        QCOMPARE(outs.size(), 1);
        QCOMPARE(outs[0].X, x);
    }
}

void TestCreditsFrame::backgroundPicture()
{
    TFixture f({"Text"});
    QImage red(10, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(f.Credits->setProperty("BackgroundImage", QPixmap::fromImage(red)));
    f.Credits->Paint();
    QCOMPARE(f.Canvas->Kinds().mid(0, 2), (QStringList{"StretchDraw", "TextHeight"}));
    QCOMPARE(f.Canvas->Ops[0].Rect, (TRect{0, 0, 305, 201}));
    QCOMPARE(f.Canvas->Image().pixel(100, 150), qRgb(255, 0, 0));

    // An empty picture counts as none.
    f.Canvas->Ops.clear();
    f.Credits->SetBackgroundImage(QImage());
    f.Credits->Paint();
    QCOMPARE(f.Canvas->Ops[0].Kind, QStringLiteral("FillRect"));
    QCOMPARE(f.Canvas->Image().pixel(100, 150), qRgb(0, 0, 0));
}

// No fill comes before a picture: where it is transparent the last frame
// stays, not the background colour and not any older frame.
void TestCreditsFrame::transparentPictureKeepsThePreviousFrame()
{
    TFixture f;
    TScrollingCredits &c = *f.Credits;
    c.SetShowBorder(false);
    c.SetBackgroundColor(clLime);
    c.Paint();
    c.SetBackgroundColor(clRed);
    c.Paint();
    QCOMPARE(c.grab().toImage().pixel(150, 150), qRgb(255, 0, 0));

    QImage picture(305, 201, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int x = 0; x < 305; ++x)
        picture.setPixel(x, 100, qRgb(255, 255, 0));
    c.SetBackgroundColor(clBlue);
    c.SetBackgroundImage(picture);
    c.Paint();
    const QImage shown = c.grab().toImage();
    QCOMPARE(shown.pixel(150, 100), qRgb(255, 255, 0));
    QCOMPARE(shown.pixel(150, 150), qRgb(255, 0, 0));
    QCOMPARE(f.Canvas->Image().pixel(150, 150), qRgb(255, 0, 0));
}

// Each line is drawn once and kept; what every later frame shows of it must
// be what drawing its glyphs there gives, whatever reaches outside its cell.
void TestCreditsFrame::linesDrawAsTheirGlyphs_data()
{
    AddGlyphRows();
    QTest::newRow("coloured") << "&c255,128,0;Orange";
    QTest::newRow("wider than the control")
        << "A line that is a good deal wider than the panel it is centred in";
}

void TestCreditsFrame::linesDrawAsTheirGlyphs()
{
    QFETCH(QString, line);
    const QString mismatch = KeptLineMismatch(line);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

// Lines are read, laid out and drawn once, then kept; every change of what
// that depends on must show in the next frame exactly as in a control that
// never drew the lines before.
void TestCreditsFrame::keptLinesFollowWhatTheyDependOn_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("font colour") << "font colour";
    QTest::newRow("font height") << "font height";
    QTest::newRow("font style") << "font style";
    QTest::newRow("font face") << "font face";
    QTest::newRow("width") << "width";
    QTest::newRow("lines") << "lines";
    QTest::newRow("palette behind a system colour") << "palette";
}

void TestCreditsFrame::keptLinesFollowWhatTheyDependOn()
{
    QFETCH(QString, change);
    const QStringList lines = {"Plain line", "&bBold line", "&c0,255,255;Cyan line"};
    // The font in a system colour, so that the palette can change it too.
    const auto prepare = [](TScrollingCredits &c) {
        TFont font = c.CreditsFont();
        font.Color = clWindowText;
        c.SetCreditsFont(font);
        c.SetBackgroundColor(clWindow);
    };
    const auto apply = [&change](TScrollingCredits &c) {
        TFont font = c.CreditsFont();
        if (change == "font colour")
            font.Color = clRed;
        else if (change == "font height")
            font.Height = -15;
        else if (change == "font style")
            font.Style = fsItalic;
        else if (change == "font face")
            font.Name = QStringLiteral("DejaVu Serif");
        c.SetCreditsFont(font);
        if (change == "width")
            c.resize(251, c.height());
        if (change == "lines")
            c.SetCredits({"Plain line", "Another line", "&c0,255,255;Cyan"});
        if (change == "palette") {
            QPalette palette = c.palette();
            palette.setColor(QPalette::Text, QColor(200, 0, 120));
            c.setPalette(palette);
        }
    };

    TFixture f(lines);
    prepare(*f.Credits);
    f.Credits->Paint();
    const QImage before = f.Canvas->Image().copy();
    apply(*f.Credits);
    f.Credits->Paint();
    const QImage after = f.Canvas->Image();
    QVERIFY(after != before);

    TFixture fresh(lines);
    prepare(*fresh.Credits);
    apply(*fresh.Credits);
    fresh.Credits->Paint();
    QCOMPARE(after, fresh.Canvas->Image());
}

void TestCreditsFrame::framePixels()
{
    TFixture f({"&b&uWhite line", "&c0,255,255;Cyan line"});
    TScrollingCredits &c = *f.Credits;
    const int lh = L11();
    c.Paint();
    const QImage frame = c.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(frame, f.Canvas->Image());

    // The border: the outermost ring, in BorderColor, over the background.
    const QRgb white = qRgb(255, 255, 255);
    for (int x = 0; x < 305; ++x) {
        QCOMPARE(frame.pixel(x, 0), white);
        QCOMPARE(frame.pixel(x, 200), white);
    }
    for (int y = 0; y < 201; ++y) {
        QCOMPARE(frame.pixel(0, y), white);
        QCOMPARE(frame.pixel(304, y), white);
    }
    QCOMPARE(frame.pixel(1, 1), qRgb(0, 0, 0));
    QCOMPARE(frame.pixel(303, 199), qRgb(0, 0, 0));

    // Line 0: white shades only, full white in its underline, centred.
    int inkLeft = 305, inkRight = -1, fullWhite = 0;
    for (int y = 4; y < 4 + lh; ++y)
        for (int x = 1; x < 304; ++x) {
            const QRgb p = frame.pixel(x, y);
            if (IsBlack(p))
                continue;
            QVERIFY(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
            fullWhite += p == white;
            inkLeft = qMin(inkLeft, x);
            inkRight = qMax(inkRight, x);
        }
    QVERIFY(fullWhite > 20);
    QVERIFY(qAbs((inkLeft + inkRight) / 2 - 152) <= 3);

    // Line 1: shades of cyan, no red at all.
    int cyanPixels = 0, brightest = 0;
    for (int y = 4 + lh; y < 4 + 2 * lh; ++y)
        for (int x = 1; x < 304; ++x) {
            const QRgb p = frame.pixel(x, y);
            if (IsBlack(p))
                continue;
            QCOMPARE(qRed(p), 0);
            QCOMPARE(qGreen(p), qBlue(p));
            ++cyanPixels;
            brightest = qMax(brightest, qGreen(p));
        }
    QVERIFY(cyanPixels > 20);
    QVERIFY(brightest > 128);

    // Below the text: background only.
    for (int x = 1; x < 304; ++x)
        QVERIFY(IsBlack(frame.pixel(x, 4 + 3 * lh)));
}

QTEST_MAIN(TestCreditsFrame)
#include "tst_credits_frame.moc"
