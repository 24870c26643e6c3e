#pragma once

// What the tests of the scrolling credits share: a canvas that draws for real
// and records every operation of a frame, a parented control drawing on it,
// and the check that a line kept drawn shows what drawing its glyphs gives.

#include "Credits.h"
#include "Forms.h"
#include "Graphics.h"
#include "QtColors.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>

struct TOp
{
    QString Kind;
    int X = 0;
    int Y = 0;
    QString Text;
    TRect Rect;
    TFont Font;
    TBrushStyle Brush = bsSolid;
    TColor BrushColor = 0;
    TColor PenColor = 0;
};

// Draws for real and records every operation with the canvas state it ran in.
// Text widths can be faked per text to place lines exactly.
class TRecordingCanvas : public TBitmapCanvas
{
public:
    QList<TOp> Ops;
    QHash<QString, int> FakeWidths;

    int TextHeight(const QString &Text) override
    {
        Record(QStringLiteral("TextHeight"), Text);
        return TBitmapCanvas::TextHeight(Text);
    }
    int TextWidth(const QString &Text) override
    {
        Record(QStringLiteral("TextWidth"), Text);
        return FakeWidths.contains(Text) ? FakeWidths.value(Text) : TBitmapCanvas::TextWidth(Text);
    }
    void TextOut(int X, int Y, const QString &Text) override
    {
        Record(QStringLiteral("TextOut"), Text, X, Y);
        TBitmapCanvas::TextOut(X, Y, Text);
    }
    void FillRect(const TRect &Rect) override
    {
        Record(QStringLiteral("FillRect"), {}, 0, 0, Rect);
        TBitmapCanvas::FillRect(Rect);
    }
    void StretchDraw(const TRect &Rect, const QImage &Graphic) override
    {
        Record(QStringLiteral("StretchDraw"), {}, 0, 0, Rect);
        TBitmapCanvas::StretchDraw(Rect, Graphic);
    }
    void Rectangle(int X1, int Y1, int X2, int Y2) override
    {
        Record(QStringLiteral("Rectangle"), {}, 0, 0, {X1, Y1, X2, Y2});
        TBitmapCanvas::Rectangle(X1, Y1, X2, Y2);
    }

    QList<TOp> OfKind(const QString &kind) const
    {
        QList<TOp> result;
        for (const TOp &op : Ops)
            if (op.Kind == kind)
                result << op;
        return result;
    }
    QStringList Kinds() const
    {
        QStringList result;
        for (const TOp &op : Ops)
            result << op.Kind;
        return result;
    }
    // Compositions so far: every frame measures its line height once.
    qsizetype Frames() const { return OfKind(QStringLiteral("TextHeight")).size(); }

private:
    void Record(const QString &kind, const QString &text, int x = 0, int y = 0, TRect rect = {})
    {
        Ops << TOp{kind, x, y, text, rect, Font, BrushStyle, BrushColor, PenColor};
    }
};

// Draws the recorded drawing operations again, in their order and with the
// canvas state each ran in, onto Canvas.
inline void ReplayDrawing(const QList<TOp> &Ops, TCanvas &Canvas)
{
    for (const TOp &op : Ops) {
        Canvas.Font = op.Font;
        Canvas.BrushStyle = op.Brush;
        Canvas.BrushColor = op.BrushColor;
        Canvas.PenColor = op.PenColor;
        if (op.Kind == QLatin1String("TextOut"))
            Canvas.TextOut(op.X, op.Y, op.Text);
        else if (op.Kind == QLatin1String("FillRect"))
            Canvas.FillRect(op.Rect);
        else if (op.Kind == QLatin1String("Rectangle"))
            Canvas.Rectangle(op.Rect.Left, op.Rect.Top, op.Rect.Right, op.Rect.Bottom);
    }
}

// A parented control with a recording canvas, counting ticks and noting at
// which tick each line was reported and each pass ended.
struct TFixture
{
    QWidget Parent;
    TScrollingCredits *Credits = nullptr;
    TRecordingCanvas *Canvas = nullptr;
    int Ticks = 0;
    QList<QPair<int, QString>> Shown;
    QList<int> PassEnds;

    explicit TFixture(const QStringList &lines = {}, int fontPixels = 0)
    {
        Parent.resize(500, 300);
        Credits = new TScrollingCredits(&Parent);
        Credits->setObjectName(QStringLiteral("ScrollingCredits1"));
        auto canvas = std::make_unique<TRecordingCanvas>();
        Canvas = canvas.get();
        Credits->SetBitmapCanvas(std::move(canvas));
        Credits->OnShowCredit = [this](QObject *, const QString &text) { Shown << qMakePair(Ticks, text); };
        Credits->AfterLastCredit = [this](QObject *) { PassEnds << Ticks; };
        if (fontPixels) {
            TFont font = Credits->CreditsFont();
            font.Height = -fontPixels;
            Credits->SetCreditsFont(font);
        }
        // As a form layout sets them: a malformed line goes to the error box.
        if (!lines.isEmpty())
            Credits->setProperty("Credits", lines);
        Canvas->Ops.clear();
    }

    // Ticks as the timer gives them: what a tick raises goes to the error box.
    void Tick(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            ++Ticks;
            if (!QMetaObject::invokeMethod(Timer(), "timeout"))
                QFAIL("the timer did not tick");
        }
    }

    QTimer *Timer() const { return Credits->findChild<QTimer *>(); }
};

inline int PixelHeight(const QString &family, int pixels)
{
    QFont font(family);
    font.setPixelSize(pixels);
    return QFontMetrics(font).height();
}

// The measures the credits' tests reckon in: H the control's height as made;
// L20 "A" in the credits font (Tahoma) at 20 px, which the scrolling tests set
// so that it differs from L'; LPrime (L') the control's own canvas before its
// first tick, the platform font at 11 px; L11 the credits font as made.
constexpr int H = 201;

inline int L20()
{
    return PixelHeight(QStringLiteral("Tahoma"), 20);
}

inline int LPrime()
{
    return PixelHeight(QApplication::font().family(), 11);
}

inline int L11()
{
    return PixelHeight(QStringLiteral("Tahoma"), 11);
}

// The error box's text for a malformed number in a colour clause.
inline QString NotInteger(const QString &s)
{
    return QStringLiteral("''%1'' is not a valid integer value.").arg(s);
}

// The application object of a test, its error box recording into Shown what
// it would show.
inline std::unique_ptr<TApplication> RecordingApplication(QStringList &Shown)
{
    auto application = std::make_unique<TApplication>();
    application->SetErrorBox([&Shown](const QString &Text, const QString &) { Shown << Text; });
    return application;
}

// Largest difference of a colour channel between two images of one size.
inline int MaxChannelDifference(const QImage &a, const QImage &b, QPoint *where)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = qMax(qAbs(qRed(p) - qRed(q)),
                               qMax(qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q))));
            if (d > worst) {
                worst = d;
                *where = QPoint(x, y);
            }
        }
    return worst;
}

// Lines whose glyphs reach outside their cell, or come from other fonts.
inline void AddGlyphRows()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("plain") << "Plain text, 2003";
    QTest::newRow("bold and underlined") << "&b&uBold and underlined";
    QTest::newRow("italic overhang") << "&iffff jjj fff/ W";
    QTest::newRow("accents above the cell") << QStringLiteral("&b\u00c5\u00c9\u00ce \u00d6\u00dc \u00e7\u00c7 \u01fa");
    QTest::newRow("fallback glyphs") << QStringLiteral("\u2192 \u2713 \u00bd \u6f22\u5b57 \u05e9\u05dc\u05d5\u05dd");
}

// Draws Line in a control, then again from what the control kept, and
// compares that frame with the line's glyphs drawn by drawText at the
// control's density. Empty when they agree; otherwise what differs.
inline QString KeptLineMismatch(const QString &Line)
{
    TFixture f({Line});
    TScrollingCredits &c = *f.Credits;
    c.SetShowBorder(false);
    c.Paint();
    f.Canvas->Ops.clear();
    c.Paint(); // the kept drawing
    const QList<TOp> outs = f.Canvas->OfKind(QStringLiteral("TextOut"));
    if (outs.size() != 1)
        return QStringLiteral("%1 lines drawn").arg(outs.size());
    const TOp &out = outs[0];

    const qreal ratio = c.devicePixelRatio();
    QImage expected(QSize(305, 201) * ratio, QImage::Format_RGB32);
    expected.setDevicePixelRatio(ratio);
    expected.fill(Qt::black);
    {
        QPainter painter(&expected);
        const QFont font = ToQFont(out.Font);
        painter.setFont(font);
        painter.setPen(ResolveColor(out.Font.Color, c.palette()));
        painter.drawText(QPointF(out.X, out.Y + QFontMetrics(font).ascent()), out.Text);
    }
    QPoint where;
    const int difference = MaxChannelDifference(f.Canvas->Image(), expected, &where);
    // Blending a kept drawing rounds once more than drawing the glyphs.
    if (difference <= 1)
        return {};
    return QStringLiteral("off by %1 at %2,%3").arg(difference).arg(where.x()).arg(where.y());
}

namespace QTest {

// A failing comparison of fonts or rectangles shows both values.
template <>
inline char *toString(const TFont &Font)
{
    return qstrdup(QStringLiteral("TFont(\"%1\", Height %2, Color 0x%3, Style 0x%4)")
                       .arg(Font.Name)
                       .arg(Font.Height)
                       .arg(quint32(Font.Color), 8, 16, QLatin1Char('0'))
                       .arg(uint(Font.Style.toInt()), 0, 16)
                       .toUtf8()
                       .constData());
}

template <>
inline char *toString(const TRect &Rect)
{
    return qstrdup(QStringLiteral("TRect(%1, %2, %3, %4)")
                       .arg(Rect.Left)
                       .arg(Rect.Top)
                       .arg(Rect.Right)
                       .arg(Rect.Bottom)
                       .toUtf8()
                       .constData());
}

} // namespace QTest
