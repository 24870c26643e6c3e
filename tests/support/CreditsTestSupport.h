#pragma once

// What the tests of the scrolling credits share: a canvas that draws for real
// and records every operation of a frame.

#include "CreditsCanvas.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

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
