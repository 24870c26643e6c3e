#pragma once

// The drawing surface that the scrolling credits compose their frames on: a
// font, a brush and a pen as state, and the handful of operations a frame is
// made of. The operations are virtual so that a surface can record what a
// frame drew and where; TBitmapCanvas draws for real with QPainter on a QImage.

#include "Colors.h"

#include <QFlags>
#include <QImage>
#include <QPalette>
#include <QString>

class QFont;

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

// A font description. A negative Height is the character height in pixels; a
// positive one is taken as the pixel size as well (no cell heights here).
struct TFont
{
    QString Name;
    int Height = -11;
    TColor Color = clWindowText;
    TFontStyles Style;

    bool operator==(const TFont &) const = default;
};

// The Qt font for a description: pixel-sized, greyscale-antialiased so that a
// glyph's pixels are shades of exactly its colour on any desktop setting.
QFont ToQFont(const TFont &Font);

enum TBrushStyle { bsSolid, bsClear };

// Right and Bottom lie outside the rectangle, as in every operation below.
struct TRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    bool operator==(const TRect &) const = default;
};

class TCanvas
{
public:
    virtual ~TCanvas();

    // System colours (high byte set) resolve through this palette.
    QPalette Palette;
    TFont Font;
    TBrushStyle BrushStyle = bsSolid;
    TColor BrushColor = clWhite;
    TColor PenColor = clBlack;

    virtual int TextHeight(const QString &Text) = 0;
    virtual int TextWidth(const QString &Text) = 0;
    // The top left corner of the text's cell at (X, Y); with a solid brush the
    // cell is filled first.
    virtual void TextOut(int X, int Y, const QString &Text) = 0;
    // Fills with the brush; a clear brush fills nothing.
    virtual void FillRect(const TRect &Rect) = 0;
    virtual void StretchDraw(const TRect &Rect, const QImage &Graphic) = 0;
    // Outlines columns X1 and X2 - 1, rows Y1 and Y2 - 1 with the pen; a solid
    // brush fills the inside.
    virtual void Rectangle(int X1, int Y1, int X2, int Y2) = 0;
    // A one-pixel frame on the rectangle's edge in the brush colour.
    virtual void FrameRect(const TRect &Rect) = 0;
    virtual void Draw(int X, int Y, const QImage &Graphic) = 0;
};

// An off-screen bitmap and its canvas. Drawing outside the bitmap is clipped.
class TBitmapCanvas : public TCanvas
{
public:
    int Width() const { return FImage.width(); }
    int Height() const { return FImage.height(); }
    // Writing the size it has keeps the bitmap as it is; a new size keeps the
    // pixels that still fit.
    void SetSize(int Width, int Height);
    TRect ClipRect() const { return {0, 0, Width(), Height()}; }
    const QImage &Image() const { return FImage; }

    int TextHeight(const QString &Text) override;
    int TextWidth(const QString &Text) override;
    void TextOut(int X, int Y, const QString &Text) override;
    void FillRect(const TRect &Rect) override;
    void StretchDraw(const TRect &Rect, const QImage &Graphic) override;
    void Rectangle(int X1, int Y1, int X2, int Y2) override;
    void FrameRect(const TRect &Rect) override;
    void Draw(int X, int Y, const QImage &Graphic) override;

private:
    void Fill(int Left, int Top, int Right, int Bottom, TColor Color);

    QImage FImage;
};
