// The scrolling credits: how a frame is composed (recorded operation by
// operation, and checked on real pixels), the animation's tick counts and
// reports, the setters' repaint rules, and how failures reach the error box.

#include "AccessibilityTestSupport.h"
#include "Credits.h"
#include "CreditsTestSupport.h"
#include "Forms.h"
#include "QtColors.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

QStringList Errors;

// L: "A" in the credits font (Tahoma, set to 20 px in the scrolling tests so
// that it differs from L'); L': the control's own canvas before its first
// tick, the platform font at 11 px.
int L20()
{
    return PixelHeight(QStringLiteral("Tahoma"), 20);
}

int LPrime()
{
    return PixelHeight(QApplication::font().family(), 11);
}

int L11()
{
    return PixelHeight(QStringLiteral("Tahoma"), 11);
}

constexpr int H = 201;

template<class F>
QString RaisedMessage(F &&f)
{
    try {
        f();
    } catch (const EInvalidOperation &e) {
        return QString::fromStdU16String(e.Message());
    } catch (...) {
        return QStringLiteral("(another exception)");
    }
    return QStringLiteral("(nothing raised)");
}

QString NotInteger(const QString &s)
{
    return QStringLiteral("''%1'' is not a valid integer value.").arg(s);
}

bool IsBlack(QRgb p)
{
    return qRed(p) == 0 && qGreen(p) == 0 && qBlue(p) == 0;
}

} // namespace

class TestCredits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void defaults();
    void layoutProperties_data();
    void layoutProperties();
    void aboutLayoutOrder();
    void accessibleDescription();
    void accessibleText();
    void accessibleAnimation();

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

    void passLength_data();
    void passLength();
    void reportSequenceAcrossRewind();
    void animateTwiceRestartsWithoutReporting();
    void visibleOffAndOnStartsNewPass();
    void resetChangesNothingOnScreen();
    void intervalAndTimer();
    void paintEventOnlyDraws();

    void malformedLine_data();
    void malformedLine();
    void raisingShowCreditHandler();
    void noParent();
    void timerReportsRepeatedFailureOnce();
    void failuresReachTheErrorBox();

    void framePixels();
    void paintEventBlitsOrComposes();
    void offShowsTheParent();
    void clicks();

private:
    std::unique_ptr<TApplication> FApplication;
};

void TestCredits::initTestCase()
{
    FApplication = std::make_unique<TApplication>();
    FApplication->SetErrorBox([](const QString &text, const QString &) { Errors << text; });
}

void TestCredits::init()
{
    Errors.clear();
}

void TestCredits::defaults()
{
    TFixture f;
    TScrollingCredits &c = *f.Credits;
    QCOMPARE(c.size(), QSize(305, 201));

    const QStringList lines = c.Credits();
    QCOMPARE(lines.size(), 15);
    const QStringList fixed = {
        "&b&uTScrollingCredits", "", "", "This version includes basic formatting!!",
        "&bMake a line bold with &&b", "&uMake a line underlined with &&u",
        "&iMake a line italicized with &&i", "&c255,255,0;Make a line a different color",
        "&c0,255,255;with &&c[red],[green],[blue];", "", "And put that ampersand in with &&&&", "",
        "&bPlease let me know if you find", "&bthis component useful.", ""};
    for (int i = 0; i < 15; ++i) {
        if (i == 1 || i == 14) {
            // The maker's two lines: our own wording, plain text.
            QVERIFY(!lines[i].isEmpty());
            QVERIFY(!lines[i].contains(u'&'));
        } else {
            QCOMPARE(lines[i], fixed[i]);
        }
    }

    const TFont font = c.CreditsFont();
    QCOMPARE(font.Name, QStringLiteral("Tahoma"));
    QCOMPARE(font.Height, -11);
    QCOMPARE(font.Color, clWhite);
    QCOMPARE(font.Style, TFontStyles());
    QCOMPARE(c.BackgroundColor(), clBlack);
    QCOMPARE(c.BorderColor(), clWhite);
    QVERIFY(c.ShowBorder());
    QVERIFY(!c.Animate());
    QCOMPARE(c.Interval(), 50u);
    QVERIFY(c.Visible());
    QVERIFY(c.BackgroundImage().isNull());
    QVERIFY(!c.isHidden());
    QVERIFY(!f.Timer()->isActive());
    QCOMPARE(f.Timer()->interval(), 50);
    QCOMPARE(c.accessibleName(), QStringLiteral("Credits"));

    // The still layout, first line 4 pixels below the top edge.
    c.Paint();
    const QList<TOp> outs = f.Canvas->OfKind("TextOut");
    QCOMPARE(outs.size(), 15);
    QCOMPARE(outs[0].Y, 4);
    QCOMPARE(outs[0].Text, QStringLiteral("TScrollingCredits"));
    QVERIFY(f.Shown.isEmpty());
}

void TestCredits::layoutProperties_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::newRow("Credits") << "Credits" << int(QMetaType::QStringList);
    QTest::newRow("CreditsFont") << "CreditsFont" << int(QMetaType::QFont);
    QTest::newRow("BackgroundColor") << "BackgroundColor" << int(QMetaType::Int);
    QTest::newRow("BorderColor") << "BorderColor" << int(QMetaType::Int);
    QTest::newRow("Animate") << "Animate" << int(QMetaType::Bool);
    QTest::newRow("Interval") << "Interval" << int(QMetaType::UInt);
    QTest::newRow("ShowBorder") << "ShowBorder" << int(QMetaType::Bool);
    QTest::newRow("Visible is the control's own") << "Visible" << int(QMetaType::Bool);
    QTest::newRow("BackgroundImage") << "BackgroundImage" << int(QMetaType::QPixmap);
}

void TestCredits::layoutProperties()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    const QMetaObject &meta = TScrollingCredits::staticMetaObject;
    const int index = meta.indexOfProperty(name.toLatin1().constData());
    QVERIFY2(index >= 0, qPrintable(name));
    const QMetaProperty property = meta.property(index);
    QCOMPARE(property.metaType().id(), type);
    QVERIFY(property.isReadable());
    QVERIFY(property.isWritable());
    // Declared on the control, not inherited from QWidget ("visible").
    QVERIFY(index >= meta.propertyOffset());
}

void TestCredits::aboutLayoutOrder()
{
    TFixture f;
    TScrollingCredits &c = *f.Credits;
    const QStringList lines = {"&b&uCalorimo v.1.2", "Plain", "&c0,255,255; someone@example.org",
                               "", "Scrolling Credits by", "&bmaker@example.org"};
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);

    // What the form layout's generated code does, in the layout's order.
    QVERIFY(c.setProperty("Credits", lines));
    QVERIFY(c.setProperty("CreditsFont", font));
    QVERIFY(c.setProperty("BackgroundColor", int(clBlack)));
    QVERIFY(c.setProperty("BorderColor", int(clWhite)));
    QVERIFY(c.setProperty("Animate", true));
    QVERIFY(c.setProperty("Interval", 50)); // an int, as the layout's number is
    QVERIFY(c.setProperty("ShowBorder", true));

    QCOMPARE(c.Credits(), lines);
    QCOMPARE(c.CreditsFont().Name, QStringLiteral("Tahoma"));
    QCOMPARE(c.CreditsFont().Height, -11); // 8 points at 96 pixels per inch
    QCOMPARE(c.CreditsFont().Color, clWhite);
    QVERIFY(c.Animate());
    QVERIFY(f.Timer()->isActive());
    QCOMPARE(f.Timer()->interval(), 50);
    QCOMPARE(f.Shown.size(), 1); // line 0, by the paint of SetAnimate
    QCOMPARE(f.Shown[0].second, QStringLiteral("Calorimo v.1.2"));
    QCOMPARE(Errors, QStringList());

    QCOMPARE(c.property("Credits").toStringList(), lines);
    QCOMPARE(c.property("CreditsFont").value<QFont>().pixelSize(), 11);
    QCOMPARE(c.property("Interval").toUInt(), 50u);
}

void TestCredits::accessibleDescription()
{
    TFixture f;
    const QStringList texts = f.Credits->accessibleDescription().split(u'\n');
    QCOMPARE(texts.size(), 15);
    QCOMPARE(texts[0], QStringLiteral("TScrollingCredits"));
    QCOMPARE(texts[2], QString());
    QCOMPARE(texts[8], QStringLiteral("with &c[red],[green],[blue];"));
    QCOMPARE(texts[10], QStringLiteral("And put that ampersand in with &&"));
    QVERIFY(f.Credits->setProperty("Credits", QStringList{"&b&uTitle", "&c0,255,255; cyan", "&c1,2;Broken", "a && b"}));
    QCOMPARE(f.Credits->accessibleDescription(),
             QStringLiteral("Title\n cyan\n&c1,2;Broken\na & b"));
    QCOMPARE(Errors, QStringList{NotInteger("")});
}

// A screen reader reads the lines without their markup, as read-only text.
void TestCredits::accessibleText()
{
    TFixture f({"&b&uTitle", "&c0,255,255; cyan", "&c1,2;Broken", "a && b"});
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(f.Credits);
    QVERIFY(accessible);
    const QString lines = QStringLiteral("Title\n cyan\n&c1,2;Broken\na & b");
    QCOMPARE(accessible->role(), QAccessible::StaticText);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Credits"));
    QCOMPARE(accessible->text(QAccessible::Description), lines);
    QCOMPARE(accessible->text(QAccessible::Value), lines);
    QVERIFY(accessible->state().readOnly);
    QVERIFY(!accessible->state().animated);

    QAccessibleTextInterface *text = accessible->textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), int(lines.size()));
    QCOMPARE(text->text(0, text->characterCount()), lines);
    int start = -1, end = -1;
    QCOMPARE(text->textAtOffset(8, QAccessible::LineBoundary, &start, &end).trimmed(),
             QStringLiteral("cyan"));
    QCOMPARE(text->selectionCount(), 0);
}

// The role and the state say whether the lines scroll, and a screen reader
// hears of every change of that, and of every change of the text.
void TestCredits::accessibleAnimation()
{
    TFixture f({"One", "Two"});
    TScrollingCredits &c = *f.Credits;
    // Shown, so that only the control's own Visible can hide it.
    f.Parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.Parent));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&c);
    QVERIFY(accessible);
    TAccessibilityListener listener;
    QVERIFY(listener.Active());

    const auto scrolling = [&](bool expected) {
        return accessible->role() == (expected ? QAccessible::Animation : QAccessible::StaticText)
               && accessible->state().animated == expected;
    };
    // Only the control's own announcements, as the names of the states that
    // changed: showing the parent and moving the focus make Qt's.
    const auto stateChanges = [&] {
        QList<QStringList> result;
        for (const TAccessibleEventRecord &event : listener.Events(QAccessible::StateChanged, &c))
            result << StateNames(event.Changed);
        listener.Clear();
        return result;
    };
    const QStringList animated = {"animated"};
    const QStringList animatedAndShown = {"animated", "invisible"};

    c.SetAnimate(true);
    QVERIFY(scrolling(true));
    QCOMPARE(stateChanges(), QList<QStringList>{animated});
    c.SetAnimate(true); // already so: nothing to announce
    QCOMPARE(stateChanges(), QList<QStringList>());

    c.SetInterval(0); // the text stands still
    QVERIFY(scrolling(false));
    QCOMPARE(stateChanges(), QList<QStringList>{animated});
    c.SetInterval(50);
    QVERIFY(scrolling(true));
    QCOMPARE(stateChanges(), QList<QStringList>{animated});

    c.SetVisible(false);
    QVERIFY(scrolling(false));
    QVERIFY(accessible->state().invisible);
    QCOMPARE(stateChanges(), QList<QStringList>{animatedAndShown});
    c.SetVisible(true);
    QVERIFY(scrolling(true));
    QVERIFY(!accessible->state().invisible);
    QCOMPARE(stateChanges(), QList<QStringList>{animatedAndShown});

    c.SetCredits({"&iNew", "Lines"});
    QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("New\nLines"));
    const QList<TAccessibleEventRecord> updates = listener.Events(QAccessible::TextUpdated, &c);
    QCOMPARE(updates.size(), 1);
    QCOMPARE(updates[0].Text, QStringLiteral("New\nLines"));
    QCOMPARE(stateChanges(), QList<QStringList>());
    c.SetCredits({"&iNew", "Lines"}); // the same text: nothing to announce
    QVERIFY(listener.Events(QAccessible::TextUpdated, &c).isEmpty());
    c.SetAnimate(false);
    QVERIFY(scrolling(false));
    QCOMPARE(stateChanges(), QList<QStringList>{animated});
}

void TestCredits::stillLayoutOperations()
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

void TestCredits::stillLayoutClipsAndIgnoresScroll()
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

void TestCredits::lineStyles_data()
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

void TestCredits::lineStyles()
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

void TestCredits::centring_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("x");
    QTest::newRow("100 px") << 100 << 102;
    QTest::newRow("101 px, half truncated") << 101 << 102;
    QTest::newRow("empty") << 0 << 152;
    QTest::newRow("as wide as the control") << 305 << 0;
    QTest::newRow("wider: negative x") << 400 << -48;
}

void TestCredits::centring()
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

void TestCredits::backgroundPicture()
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
void TestCredits::transparentPictureKeepsThePreviousFrame()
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
void TestCredits::linesDrawAsTheirGlyphs_data()
{
    AddGlyphRows();
    QTest::newRow("coloured") << "&c255,128,0;Orange";
    QTest::newRow("wider than the control")
        << "A line that is a good deal wider than the panel it is centred in";
}

void TestCredits::linesDrawAsTheirGlyphs()
{
    QFETCH(QString, line);
    const QString mismatch = KeptLineMismatch(line);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

// Lines are read, laid out and drawn once, then kept; every change of what
// that depends on must show in the next frame exactly as in a control that
// never drew the lines before.
void TestCredits::keptLinesFollowWhatTheyDependOn_data()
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

void TestCredits::keptLinesFollowWhatTheyDependOn()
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

void TestCredits::passLength_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty list") << QStringList();
    QTest::newRow("one line") << QStringList{"One"};
    QTest::newRow("three lines, one empty") << QStringList{"One", "", "&bThree"};
}

void TestCredits::passLength()
{
    QFETCH(QStringList, lines);
    TFixture f({}, 20);
    f.Credits->SetCredits(lines);
    const qsizetype n = lines.size();
    const int L = L20();
    QVERIFY(L != LPrime());

    f.Credits->SetAnimate(true);
    // A pass that starts at S ends at its (S + n x L + 2)-th tick: the first
    // starts at H + L', every later one at H.
    const int first = H + LPrime() + int(n) * L + 2;
    const int later = H + int(n) * L + 2;
    f.Tick(first + 2 * later);
    QCOMPARE(f.PassEnds, (QList<int>{first, first + later, first + 2 * later}));
    if (n == 0)
        QVERIFY(f.Shown.isEmpty());
    else
        QCOMPARE(f.Shown.size(), 3 * n + 1);
}

void TestCredits::reportSequenceAcrossRewind()
{
    TFixture f({"One", "&bTwo", "&c0,255,255;Three"}, 20);
    const int L = L20(), Lp = LPrime();
    f.Credits->SetAnimate(true);
    QCOMPARE(f.Canvas->OfKind("TextOut").first().Y, H + Lp); // below the bottom edge

    const int end = H + Lp + 3 * L + 2;
    f.Tick(end + 2 * L);
    // Line 0 by the first paint of a pass, each later line when its top
    // reaches the bottom edge; after the pass, the same again from H.
    const QList<QPair<int, QString>> expected = {
        {0, "One"}, {Lp + L, "Two"}, {Lp + 2 * L, "Three"},
        {end, "One"}, {end + L, "Two"}, {end + 2 * L, "Three"}};
    QCOMPARE(f.Shown, expected);
    QCOMPARE(f.PassEnds, QList<int>{end});

    // The rewind's frame puts line 0 at H.
    f.Canvas->Ops.clear();
    f.Tick(H + 3 * L + 2);
    QCOMPARE(f.PassEnds.size(), 2);
    QCOMPARE(f.Canvas->OfKind("TextOut").last().Y, H);
}

void TestCredits::animateTwiceRestartsWithoutReporting()
{
    TFixture f({"One", "Two", "Three"}, 20);
    const int L = L20(), Lp = LPrime();
    f.Credits->SetAnimate(true);
    f.Tick(Lp + L);
    QCOMPARE(f.Shown.size(), 2);

    // The ticks gave the control's canvas the credits font: now H + L.
    f.Canvas->Ops.clear();
    f.Credits->SetAnimate(true);
    QCOMPARE(f.Canvas->OfKind("TextOut").first().Y, H + L);
    QCOMPARE(f.Shown.size(), 2);

    // Line 1 reaches the bottom edge again unreported; line 2 comes next.
    const int restart = f.Ticks;
    f.Tick(3 * L - 1);
    QCOMPARE(f.Shown.size(), 2);
    f.Tick();
    QCOMPARE(f.Shown.last(), qMakePair(restart + 3 * L, QStringLiteral("Three")));
}

void TestCredits::visibleOffAndOnStartsNewPass()
{
    TFixture f({"One", "Two", "Three"}, 20);
    const int L = L20(), Lp = LPrime();
    f.Credits->SetAnimate(true);
    f.Tick(Lp + L);
    QCOMPARE(f.Shown.size(), 2);

    f.Credits->SetVisible(false);
    QVERIFY(!f.Timer()->isActive());
    QVERIFY(!f.Credits->isHidden()); // the widget itself stays
    f.Canvas->Ops.clear();
    f.Credits->Paint();
    // Invisible: the scroll goes on from H (a rewind), nothing is drawn or
    // reported, and the pass still ends on time.
    const int from = f.Ticks;
    f.Tick(H + 3 * L + 2);
    QCOMPARE(f.PassEnds, QList<int>{from + H + 3 * L + 2});
    QVERIFY(f.Canvas->Ops.isEmpty());
    QCOMPARE(f.Shown.size(), 2);

    f.Tick(5);
    f.Credits->SetVisible(true);
    QVERIFY(f.Timer()->isActive());
    f.Tick();
    QCOMPARE(f.Canvas->OfKind("TextOut").first().Y, H - 1);
    QCOMPARE(f.Shown.last(), qMakePair(f.Ticks, QStringLiteral("One")));
    QCOMPARE(f.Shown.size(), 3);
}

void TestCredits::resetChangesNothingOnScreen()
{
    TFixture f({"One", "Two"}, 20);
    const int L = L20();
    f.Credits->SetAnimate(true);
    f.Tick(5);
    f.Canvas->Ops.clear();

    f.Credits->Reset();
    QVERIFY(f.Canvas->Ops.isEmpty());
    QVERIFY(f.Timer()->isActive());

    f.Tick();
    QCOMPARE(f.Canvas->OfKind("TextOut").first().Y, H + L - 1);
    QCOMPARE(f.Shown.size(), 1); // line 0 stays reported
}

void TestCredits::intervalAndTimer()
{
    TFixture f({"One"});
    TScrollingCredits &c = *f.Credits;
    QTimer *timer = f.Timer();

    c.SetInterval(120);
    QCOMPARE(timer->interval(), 120);
    QVERIFY(!timer->isActive());
    c.SetAnimate(true);
    QVERIFY(timer->isActive());
    f.Canvas->Ops.clear();
    c.SetInterval(30);
    QCOMPARE(timer->interval(), 30);
    QVERIFY(timer->isActive());
    QVERIFY(f.Canvas->Ops.isEmpty()); // the speed changes, nothing repaints

    // A zero interval would make a QTimer fire continuously.
    c.SetInterval(0);
    QVERIFY(!timer->isActive());
    QVERIFY(c.Animate());
    c.SetAnimate(true);
    QVERIFY(!timer->isActive());
    c.SetInterval(50);
    QVERIFY(timer->isActive());

    c.SetVisible(false);
    QVERIFY(!timer->isActive());
    c.SetAnimate(true); // on whatever Visible is
    QVERIFY(timer->isActive());
    c.SetAnimate(false);
    QVERIFY(!timer->isActive());
    c.SetVisible(true); // becoming visible runs the timer only when animating
    QVERIFY(!timer->isActive());
}

// A paint event draws the state as it stands: it reports no line, however
// new to the frame, and moves nothing. The next tick reports what it shows.
void TestCredits::paintEventOnlyDraws()
{
    TFixture f({"One", "Two", "Three"}, 20);
    const int L = L20(), Lp = LPrime();
    f.Credits->SetAnimate(true);
    f.Tick(Lp + L - 1); // line 1's top is one pixel below the bottom edge
    QCOMPARE(f.Shown.size(), 1);

    // A smaller font brings line 1 up into the frame.
    TFont font = f.Credits->CreditsFont();
    font.Height = -11;
    f.Credits->SetCreditsFont(font);
    f.Canvas->Ops.clear();
    f.Credits->grab();
    QList<TOp> outs = f.Canvas->OfKind("TextOut");
    QVERIFY(outs.size() >= 2);
    QCOMPARE(outs[1].Text, QStringLiteral("Two"));
    QCOMPARE(f.Shown.size(), 1);

    const int top = outs[0].Y;
    f.Canvas->Ops.clear();
    f.Tick();
    QCOMPARE(f.Shown.last(), qMakePair(f.Ticks, QStringLiteral("Two")));
    QCOMPARE(f.Canvas->OfKind("TextOut").first().Y, top - 1);
}

void TestCredits::malformedLine_data()
{
    QTest::addColumn<bool>("animate");
    QTest::addColumn<QStringList>("kinds");
    QTest::newRow("still layout")
        << false << QStringList{"FillRect", "TextHeight", "TextWidth", "TextOut"};
    // Line 0 is above the top edge: read and measured, not drawn.
    QTest::newRow("animated, above the top edge")
        << true << QStringList{"FillRect", "TextHeight", "TextWidth"};
}

void TestCredits::malformedLine()
{
    QFETCH(bool, animate);
    QFETCH(QStringList, kinds);
    TFixture f({}, 20);
    TScrollingCredits &c = *f.Credits;
    const int L = L20(), Lp = LPrime();
    const QStringList lines = {"Good", "&c255,255,0Make", "After"};
    QImage shown;
    if (animate) {
        // Animating first: a still paint of these lines would fail at once.
        c.SetAnimate(true);
        c.SetCredits(lines);
        f.Tick(Lp + L - 1); // the last frame that reaches line 0 only
        shown = c.grab().toImage();
        QCOMPARE(Errors, QStringList());
        f.Tick(H + 2 * L);  // lines 0 and 1 now lie above the top edge
        f.Canvas->Ops.clear();
        f.Tick();
    } else {
        c.Paint();
        shown = c.grab().toImage();
        // The still frame that SetCredits paints fails at once.
        QVERIFY(c.setProperty("Credits", lines));
        QCOMPARE(Errors, QStringList{NotInteger("0Make")});
        f.Canvas->Ops.clear();
        c.grab(); // a paint event composes the failing frame again
    }

    // Every paint stops at the malformed line: no later line, no border.
    QCOMPARE(f.Canvas->Kinds(), kinds);
    QCOMPARE(f.Canvas->Ops.last().Text, QStringLiteral("Good"));
    // Nothing of the failing frames reached the screen.
    QCOMPARE(c.grab().toImage(), shown);
    QCOMPARE(Errors, QStringList{NotInteger("0Make")});

    if (animate) {
        // New lines do not start a new pass: line 0 counts as reported (by
        // the default lines' paint), line 1 never is. The timing goes on.
        QCOMPARE(f.Shown, (QList<QPair<int, QString>>{{0, "TScrollingCredits"}}));
        f.Tick(H + Lp + 3 * L + 2 - f.Ticks);
        QCOMPARE(f.PassEnds, QList<int>{H + Lp + 3 * L + 2});
        QCOMPARE(Errors.size(), 1);
    }

    // Reported once, until the lines are given again.
    QVERIFY(c.setProperty("Credits", lines));
    if (animate)
        f.Tick(L); // the rewound scroll reaches line 1 again
    QCOMPARE(Errors, (QStringList{NotInteger("0Make"), NotInteger("0Make")}));
}

void TestCredits::raisingShowCreditHandler()
{
    TFixture f({"One", "Two"});
    QStringList calls;
    bool raise = true;
    f.Credits->OnShowCredit = [&](QObject *, const QString &text) {
        calls << text;
        if (raise)
            throw Exception(u"Handler failed");
    };
    QVERIFY(f.Credits->setProperty("Animate", true));
    QCOMPARE(f.Canvas->OfKind("Rectangle").size(), 0); // the paint ended there
    QCOMPARE(Errors, QStringList{"Handler failed."});

    // Still not reported: every paint tries again, one error box in all.
    f.Tick(10);
    QCOMPARE(calls, QStringList(11, "One"));
    QCOMPARE(Errors.size(), 1);

    raise = false;
    f.Tick();
    QCOMPARE(calls.size(), 12);
    f.Tick();
    QCOMPARE(calls.size(), 12); // now reported
    QCOMPARE(f.Canvas->OfKind("Rectangle").size(), 2);
}

void TestCredits::noParent()
{
    TScrollingCredits c;
    c.setObjectName(QStringLiteral("Lonely"));
    auto canvas = std::make_unique<TRecordingCanvas>();
    TRecordingCanvas *recorder = canvas.get();
    c.SetBitmapCanvas(std::move(canvas));
    int passEnds = 0;
    c.AfterLastCredit = [&](QObject *) { ++passEnds; };
    const QString expected = QStringLiteral("Control 'Lonely' has no parent window");

    QCOMPARE(RaisedMessage([&] { c.SetAnimate(true); }), expected);
    QVERIFY(!c.Animate());
    QVERIFY(!c.findChild<QTimer *>()->isActive());
    QVERIFY(recorder->Ops.isEmpty());
    QCOMPARE(RaisedMessage([&] { c.Reset(); }), expected);
    // The lines are taken; only their frame cannot be shown.
    QCOMPARE(RaisedMessage([&] { c.SetCredits({}); }), expected);
    QVERIFY(c.Credits().isEmpty());
    // With no lines, a second tick that had moved the scroll would end the pass.
    QCOMPARE(RaisedMessage([&] { c.TimerFired(nullptr); }), expected);
    QCOMPARE(RaisedMessage([&] { c.TimerFired(nullptr); }), expected);
    QCOMPARE(passEnds, 0);

    // The frame itself is complete; only showing it fails.
    recorder->Ops.clear();
    QCOMPARE(RaisedMessage([&] { c.Paint(); }), expected);
    QCOMPARE(recorder->Kinds(), (QStringList{"FillRect", "TextHeight", "Rectangle"}));

    // Through the property system the error goes to the error box instead.
    QVERIFY(c.setProperty("Animate", true));
    QVERIFY(!c.Animate());
    QCOMPARE(Errors, QStringList{expected + "."});
}

void TestCredits::timerReportsRepeatedFailureOnce()
{
    TFixture f({"One"});
    f.Credits->SetAnimate(true);
    QTimer *timer = f.Timer();
    QVERIFY(timer->isActive());
    // Taken out of its window while running: every tick fails.
    f.Credits->setParent(nullptr);
    std::unique_ptr<TScrollingCredits> owned(f.Credits);
    for (int i = 0; i < 5; ++i)
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
    QCOMPARE(Errors, QStringList{"Control 'ScrollingCredits1' has no parent window."});
}

// What fails inside the control's own events reaches the error box by
// itself, also while a form layout sets the properties (before the window
// could connect anything): a malformed line of the layout's, once for those
// lines however many frames reach it; a raising click handler, at every click.
void TestCredits::failuresReachTheErrorBox()
{
    QWidget parent;
    auto *c = new TScrollingCredits(&parent);
    const QString malformed = NotInteger("");
    // What the layout's generated code does, the lines first.
    QVERIFY(c->setProperty("Credits", QStringList{"Good", "&c1,2;Bad"}));
    QCOMPARE(Errors, QStringList{malformed});
    QVERIFY(c->setProperty("CreditsFont", QFont(QStringLiteral("Tahoma"))));
    QVERIFY(c->setProperty("Animate", false));
    c->grab();
    QCOMPARE(Errors, QStringList{malformed});
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(Errors, QStringList{malformed});

    int clicks = 0;
    c->OnClick = [&](QObject *) {
        ++clicks;
        throw Exception(u"Click failed");
    };
    c->OnDblClick = [&](QObject *) { throw Exception(u"Double click failed"); };
    QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(clicks, 2);
    c->OnClick = {};
    QTest::mouseDClick(c, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(Errors, (QStringList{malformed, "Click failed.", "Click failed.", "Double click failed."}));
}

void TestCredits::framePixels()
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

void TestCredits::paintEventBlitsOrComposes()
{
    TFixture f({"Text"});
    TScrollingCredits &c = *f.Credits;
    c.Paint();
    QCOMPARE(f.Canvas->Frames(), 1);
    c.grab(); // copies the fresh frame
    QCOMPARE(f.Canvas->Frames(), 1);

    // A plain invalidation composes in the paint event.
    c.SetBackgroundColor(clRed);
    QCOMPARE(f.Canvas->Frames(), 1);
    QCOMPARE(c.grab().toImage().pixel(10, 10), qRgb(255, 0, 0));
    QCOMPARE(f.Canvas->Frames(), 2);
    c.grab(); // a repaint without a fresh frame composes again
    QCOMPARE(f.Canvas->Frames(), 3);

    // System colours follow the palette.
    c.SetBackgroundColor(clBtnFace);
    QCOMPARE(c.grab().toImage().pixel(10, 10), c.palette().color(QPalette::Button).rgb());
    c.SetShowBorder(false);
    QCOMPARE(c.grab().toImage().pixel(0, 0), c.palette().color(QPalette::Button).rgb());

    // Invisible: nothing is composed at all.
    c.SetVisible(false);
    const qsizetype before = f.Canvas->Frames();
    c.Paint();
    c.grab();
    QCOMPARE(f.Canvas->Frames(), before);
}

// A shown frame covers the control, so nothing is painted under it; while
// the control is off the parent's own painting shows through again.
void TestCredits::offShowsTheParent()
{
    QWidget parent;
    parent.resize(400, 260);
    parent.setAutoFillBackground(true);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, Qt::red);
    parent.setPalette(palette);
    auto *c = new TScrollingCredits(&parent);
    c->move(10, 10);
    const QPoint inside(12, 110); // background, left of every centred line
    const auto shown = [&] { return QColor(parent.grab().toImage().pixel(inside)); };

    QCOMPARE(shown(), QColor(Qt::black));
    c->SetVisible(false);
    QCOMPARE(shown(), QColor(Qt::red));
    c->SetVisible(true);
    c->Paint();
    QCOMPARE(shown(), QColor(Qt::black));
}

void TestCredits::clicks()
{
    TFixture f;
    int clicks = 0, doubleClicks = 0;
    f.Credits->OnClick = [&](QObject *) { ++clicks; };
    f.Credits->OnDblClick = [&](QObject *) { ++doubleClicks; };
    f.Parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.Parent));
    QTest::mouseClick(f.Credits, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(clicks, 1);
    QTest::mouseClick(f.Credits, Qt::RightButton, {}, QPoint(20, 20));
    QCOMPARE(clicks, 1);
    QTest::mouseDClick(f.Credits, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(doubleClicks, 1);
}

QTEST_MAIN(TestCredits)
#include "tst_credits.moc"
