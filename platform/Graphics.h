#pragma once

// Drawing surfaces: a canvas with a font, a brush and a pen as state and the
// handful of operations a picture is made of, and an off-screen bitmap that
// draws for real with QPainter on a QImage. The operations are virtual so
// that a surface can record what a frame drew and where.

#include "Colors.h"
#include "Fonts.h"

#include <QCache>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QStaticText>
#include <QString>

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

    // LineHeight of the canvas font, whatever Text holds.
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
// Outside a composition every operation stands alone.
//
// Scrolling credits draw the same few lines twenty times a second, which is
// what an About window's share of the CPU goes on (bench_about_cpu). A text
// is shaped once for its face and kept as a QStaticText with its width, for
// every later frame that measures or draws it; at a whole number of device
// pixels per logical pixel it is drawn once in its colour on transparent
// pixels, kept in Qt's pixmap cache, and blended in from there (the same
// pixels as drawing the glyphs, but for one rounding; a text whose glyphs
// Qt blends by the pixels under them is drawn afresh). Every text sits on
// its font's baseline, also one with glyphs of a taller fallback face.
// ForgetTexts drops what is kept, for when the installed fonts change.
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

    void ForgetTexts();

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
    struct TShapedText
    {
        QString Key;
        QFont Font;
        QStaticText Text;
        int Width = 0;
        // How far the static text's baseline lies below the font's: it lays
        // its line out to the tallest face in it, a fallback font's glyphs
        // (CJK, say) included, where drawText keeps to the font's ascent.
        qreal Drop = 0;
        // Whether a drawing of it kept on transparent pixels blends in as its
        // glyphs draw; unknown until first kept.
        enum { Untried, Faithful, Unfaithful } Kept = Untried;
    };

    // Text shaped in the canvas font, made when missing; null for a text
    // that a QStaticText would set otherwise than drawText does.
    TShapedText *Shaped(const QString &Text);
    // Draws Text with the top left corner of its cell at Cell, in the
    // painter's pen, from its shaped form where that draws as drawText does.
    void DrawText(QPainter &Painter, QPointF Cell, const QString &Text, const TShapedText *Shaped) const;
    // Draws the shaped text in Colour from a drawing of it kept in Qt's
    // pixmap cache, made when missing; false where a kept drawing would not
    // show what drawing the glyphs there gives.
    bool DrawKept(QPainter &Painter, int X, int Y, TShapedText &Shaped, const QColor &Colour);
    // Whether Drawn, the shaped text drawn at Cell on transparent pixels,
    // blended onto pixels unlike Colour gives what drawing the glyphs there
    // gives.
    bool BlendsAsDrawn(const QImage &Drawn, QPointF Cell, const TShapedText &Shaped, const QColor &Colour) const;
    QPainter *Painter();
    void Done();
    void EndPainting() const;
    void Fill(int Left, int Top, int Right, int Bottom, TColor Color);

    QImage FImage;
    int FWidth = 0;
    int FHeight = 0;
    qreal FRatio = 1;
    // The buffer of the frame before, painted on next (see Painter).
    QImage FSpare;
    mutable QPainter FPainter;
    int FCompositions = 0;
    // By the face's key and the text. Enough for every line of a long credit
    // list in a few styles.
    QCache<QString, TShapedText> FShaped{256};
};
