#pragma once

// The drawing surface that the scrolling credits compose their frames on: a
// font, a brush and a pen as state, and the handful of operations a frame is
// made of. The operations are virtual so that a surface can record what a
// frame drew and where; TBitmapCanvas draws for real with QPainter on a QImage.

#include "Colors.h"

#include <QFlags>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPoint>
#include <QString>
#include <QTextLayout>

#include <unordered_map>
#include <vector>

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
};

// An off-screen bitmap and its canvas. Drawing outside the bitmap is clipped.
// Every coordinate is in logical pixels; the bitmap holds a given number of
// device pixels per logical pixel (the screen's density), so that text and
// pictures are drawn at the screen's full detail rather than enlarged.
//
// A frame is many small operations; between BeginComposition and
// EndComposition (pairs may nest) they share one painter on the bitmap.
// Inside a composition TextWidth lays a text out in the canvas font, and the
// layout stays for every later frame that measures or draws the same text in
// the same face: scrolling lines are shaped once, not at every frame, and
// drawn once per colour onto transparent pixels that every later TextOut of
// the text blends in (the same pixels as drawing the glyphs afresh, at a
// fraction of the cost). The Qt fonts of the canvas fonts stay likewise.
// Both are bounded in number, and ForgetFonts drops them when the fonts they
// came from change. Outside a composition every operation stands alone and
// measures afresh.
//
// What each keeps pays for itself in a scrolling frame (bench_frame): a line
// laid out once and drawn from its layout costs about a third of drawing its
// text afresh (as a QStaticText does no better), blending its kept drawing
// half as much again, and painting on a spare buffer rather than copying the
// one on the screen a quarter of what is left.
class TBitmapCanvas : public TCanvas
{
public:
    TBitmapCanvas();
    ~TBitmapCanvas() override;
    TBitmapCanvas(const TBitmapCanvas &) = delete;
    TBitmapCanvas &operator=(const TBitmapCanvas &) = delete;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    qreal DevicePixelRatio() const { return FRatio; }
    // Writing the size and density it has keeps the bitmap as it is; a new
    // size keeps the pixels that still fit, a new density keeps the picture
    // they make, resampled, until the next frame paints over it.
    void SetSize(int Width, int Height, qreal DevicePixelRatio = 1);
    TRect ClipRect() const { return {0, 0, Width(), Height()}; }
    // The pixels as drawn so far. A copy shares them; drawing after that
    // leaves the copy as it was.
    const QImage &Image() const;

    void BeginComposition();
    void EndComposition();

    // Drops the Qt fonts and the laid-out texts made so far.
    void ForgetFonts();

    // Scope of one composition; ends it also when the frame fails half-way.
    class TComposition
    {
    public:
        explicit TComposition(TBitmapCanvas &Canvas) : FCanvas(Canvas) { FCanvas.BeginComposition(); }
        ~TComposition() { FCanvas.EndComposition(); }
        TComposition(const TComposition &) = delete;
        TComposition &operator=(const TComposition &) = delete;

    private:
        TBitmapCanvas &FCanvas;
    };

    int TextHeight(const QString &Text) override;
    int TextWidth(const QString &Text) override;
    void TextOut(int X, int Y, const QString &Text) override;
    void FillRect(const TRect &Rect) override;
    void StretchDraw(const TRect &Rect, const QImage &Graphic) override;
    void Rectangle(int X1, int Y1, int X2, int Y2) override;

private:
    struct TQtFont
    {
        TFont Key; // colour ignored: it is the pen's, not the font's
        QFont Font;
        QFontMetrics Metrics;
    };
    struct TLayoutKey
    {
        QString Text;
        QString Name;
        int Height = 0;
        TFontStyles Style;

        bool operator==(const TLayoutKey &) const = default;
    };
    struct TLayoutKeyHash
    {
        std::size_t operator()(const TLayoutKey &Key) const noexcept;
    };
    struct TLaidOutText
    {
        QTextLayout Layout;
        bool Valid = false;
        int Width = 0;
        // Draws as drawText would; otherwise TextOut draws with drawText.
        bool Drawable = false;
        // The text as drawn in SpriteColor at SpriteRatio device pixels per
        // logical pixel on transparent pixels, cropped to its ink (null when
        // it has none), and where that lies from the top left corner of the
        // text's cell, in device pixels.
        QImage Sprite;
        QPoint SpriteOffset;
        QRgb SpriteColor = 0;
        qreal SpriteRatio = 1;
        bool HasSprite = false;
    };

    // The index in FQtFonts of the canvas font, made when missing.
    qsizetype QtFont();
    // The layout of Text in the canvas font, made when missing; null where a
    // laid-out line would not measure what drawText draws.
    TLaidOutText *LaidOut(const QString &Text, const TQtFont &Font);
    // Draws Text with the top left corner of its cell at Cell, in the
    // painter's pen, through its layout where that draws as drawText does.
    static void DrawText(QPainter &Painter, QPointF Cell, const QString &Text, const TQtFont &Font,
                         const TLaidOutText *Laid);
    // Gives Laid the sprite of its text in Colour at Ratio; false when the
    // text is too long to keep drawn.
    static bool MakeSprite(TLaidOutText &Laid, const QString &Text, const TQtFont &Font, QRgb Colour,
                           qreal Ratio);
    QPainter *Painter(bool PaintsOverEverything = false);
    void Done();
    void EndPainting() const;
    void Fill(int Left, int Top, int Right, int Bottom, TColor Color);

    QImage FImage;
    int FWidth = 0;
    int FHeight = 0;
    qreal FRatio = 1;
    // The buffer of an earlier frame, drawn on next instead of copying the
    // shown one (see Painter).
    QImage FSpare;
    mutable QPainter FPainter;
    int FCompositions = 0;
    std::vector<TQtFont> FQtFonts;
    std::unordered_map<TLayoutKey, TLaidOutText, TLayoutKeyHash> FLayouts;
};
