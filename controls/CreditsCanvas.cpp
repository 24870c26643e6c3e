#include "CreditsCanvas.h"

#include "QtColors.h"

#include <QGlyphRun>
#include <QHash>
#include <QTextLine>
#include <QTextOption>
#include <QTransform>

namespace {

// Faces that give the same Qt font: the colour is the pen's business.
bool SameFace(const TFont &A, const TFont &B)
{
    return A.Name == B.Name && A.Height == B.Height && A.Style == B.Style;
}

// Whether a laid-out line measures and draws what drawText does with the
// text. U+009C ends a text for QFontMetrics but not for drawing, and the line
// and paragraph separators break a laid-out line where drawText goes on.
bool LaysOutAsDrawn(const QString &Text)
{
    for (const QChar c : Text)
        if (c.unicode() == 0x9c || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    return true;
}

// Draws Image one to one onto the device pixels of a painter whose device
// has Ratio of them to a logical pixel, its top left corner at At (in device
// pixels): a picture drawn at the device's density must not be resampled on
// its way.
void BlitDevicePixels(QPainter &Painter, qreal Ratio, QPoint At, const QImage &Image)
{
    if (Ratio == 1) {
        Painter.drawImage(At, Image);
        return;
    }
    Painter.setWorldTransform(QTransform::fromScale(1 / Ratio, 1 / Ratio));
    Painter.drawImage(At, Image);
    Painter.setWorldTransform(QTransform());
}

// Enough for every line of a long credit list in a few styles; a list that
// needs more is laid out again after a clear-out, which costs time, not sense.
constexpr std::size_t MaxLayouts = 256;
constexpr std::size_t MaxQtFonts = 32;

} // namespace

TCanvas::~TCanvas() = default;

QFont ToQFont(const TFont &Font)
{
    QFont font(Font.Name);
    const int pixels = Font.Height < 0 ? -Font.Height : Font.Height;
    font.setPixelSize(pixels > 0 ? pixels : 11);
    font.setBold(Font.Style.testFlag(fsBold));
    font.setItalic(Font.Style.testFlag(fsItalic));
    font.setUnderline(Font.Style.testFlag(fsUnderline));
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    return font;
}

TBitmapCanvas::TBitmapCanvas() = default;

TBitmapCanvas::~TBitmapCanvas()
{
    EndPainting();
}

void TBitmapCanvas::SetSize(int Width, int Height, qreal DevicePixelRatio)
{
    Width = qMax(Width, 0);
    Height = qMax(Height, 0);
    if (!(DevicePixelRatio > 0))
        DevicePixelRatio = 1;
    if (Width == FWidth && Height == FHeight && DevicePixelRatio == FRatio)
        return;
    EndPainting();
    FSpare = QImage();
    FWidth = Width;
    FHeight = Height;
    FRatio = DevicePixelRatio;
    // Rounded as Qt sizes a widget's backing store, so that the bitmap covers
    // every device pixel of the control also at 1.5.
    QImage image(QSize(Width, Height) * DevicePixelRatio, QImage::Format_RGB32);
    if (image.isNull()) {
        FImage = QImage();
        return;
    }
    image.setDevicePixelRatio(DevicePixelRatio);
    image.fill(Qt::black);
    if (!FImage.isNull()) {
        // Both in logical pixels: an old bitmap of another density is drawn
        // at the size it stands for.
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, FImage);
    }
    FImage = image;
}

const QImage &TBitmapCanvas::Image() const
{
    // Whoever takes the pixels gets them finished, and a painter opened
    // later copies them first if they are still shared, so a frame kept for
    // the screen never changes under it.
    EndPainting();
    return FImage;
}

void TBitmapCanvas::BeginComposition()
{
    ++FCompositions;
}

void TBitmapCanvas::EndComposition()
{
    if (FCompositions > 0)
        --FCompositions;
    Done();
}

void TBitmapCanvas::ForgetFonts()
{
    FQtFonts.clear();
    FLayouts.clear();
}

void TBitmapCanvas::Done()
{
    if (FCompositions == 0)
        EndPainting();
}

void TBitmapCanvas::EndPainting() const
{
    if (FPainter.isActive())
        FPainter.end();
}

qsizetype TBitmapCanvas::QtFont()
{
    for (qsizetype i = 0; i < qsizetype(FQtFonts.size()); ++i)
        if (SameFace(FQtFonts[std::size_t(i)].Key, Font))
            return i;
    if (FQtFonts.size() >= MaxQtFonts)
        FQtFonts.clear();
    const QFont font = ToQFont(Font);
    FQtFonts.push_back({Font, font, QFontMetrics(font)});
    return qsizetype(FQtFonts.size()) - 1;
}

QPainter *TBitmapCanvas::Painter(bool PaintsOverEverything)
{
    if (FImage.isNull())
        return nullptr;
    if (!FPainter.isActive()) {
        if (PaintsOverEverything && !FImage.isDetached()) {
            // The last frame is still shown from these pixels. Opening a
            // painter would copy all of them only to paint over every one:
            // draw on a buffer of its own instead, the spare one once nobody
            // shows it any more.
            if (FSpare.size() != FImage.size() || FSpare.format() != FImage.format()
                || !FSpare.isDetached()) {
                FSpare = QImage(FImage.size(), FImage.format());
                FSpare.setDevicePixelRatio(FRatio);
            }
            if (!FSpare.isNull())
                FImage.swap(FSpare);
        }
        FPainter.begin(&FImage);
    }
    return &FPainter;
}

int TBitmapCanvas::TextHeight(const QString &)
{
    const int height = FQtFonts[std::size_t(QtFont())].Metrics.height();
    Done();
    return height;
}

std::size_t TBitmapCanvas::TLayoutKeyHash::operator()(const TLayoutKey &Key) const noexcept
{
    return qHashMulti(0, Key.Text, Key.Name, Key.Height, Key.Style.toInt());
}

TBitmapCanvas::TLaidOutText *TBitmapCanvas::LaidOut(const QString &Text, const TQtFont &Font)
{
    if (!LaysOutAsDrawn(Text))
        return nullptr;
    const TLayoutKey key{Text, Font.Key.Name, Font.Key.Height, Font.Key.Style};
    if (const auto found = FLayouts.find(key); found != FLayouts.end())
        return found->second.Valid ? &found->second : nullptr;
    if (FLayouts.size() >= MaxLayouts)
        FLayouts.clear();

    TLaidOutText &laid = FLayouts[key];
    // As drawText lays out: one line, never wrapped, the direction taken from
    // the text itself, as a painter's default is.
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LayoutDirectionAuto);
    laid.Layout.setTextOption(option);
    // Without it endLayout drops the shaped glyphs that TextOut is to draw.
    laid.Layout.setCacheEnabled(true);
    laid.Layout.setFont(Font.Font);
    laid.Layout.setText(Text);
    laid.Layout.beginLayout();
    QTextLine line = laid.Layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e6);
    laid.Layout.endLayout();
    if (!line.isValid())
        return nullptr;
    laid.Valid = true;
    laid.Width = qRound(line.horizontalAdvance());
    // A laid-out line underlines its glyphs of several fonts (a fallback's
    // among them) as one run, drawText each font's glyphs on their own.
    laid.Drawable = !Font.Font.underline() || laid.Layout.glyphRuns().size() <= 1;
    return &laid;
}

int TBitmapCanvas::TextWidth(const QString &Text)
{
    const TQtFont &font = FQtFonts[std::size_t(QtFont())];
    if (FCompositions > 0)
        if (const TLaidOutText *laid = LaidOut(Text, font))
            return laid->Width;
    const int width = font.Metrics.horizontalAdvance(Text);
    Done();
    return width;
}

void TBitmapCanvas::DrawText(QPainter &Painter, QPointF Cell, const QString &Text,
                             const TQtFont &Font, const TLaidOutText *Laid)
{
    const qreal baseline = Cell.y() + Font.Metrics.ascent();
    if (Laid && Laid->Drawable) {
        const QTextLine line = Laid->Layout.lineAt(0);
        line.draw(&Painter, QPointF(Cell.x(), baseline - line.ascent()));
    } else {
        Painter.setFont(Font.Font);
        Painter.drawText(QPointF(Cell.x(), baseline), Text);
    }
}

bool TBitmapCanvas::MakeSprite(TLaidOutText &Laid, const QString &Text, const TQtFont &Font, QRgb Colour,
                               qreal Ratio)
{
    if (Laid.HasSprite && Laid.SpriteColor == Colour && Laid.SpriteRatio == Ratio)
        return true;
    // The ink can reach past the cell (an italic overhang, an accent, a
    // fallback font's taller glyphs): room for all of it, and for the
    // antialiasing around it.
    const QTextLine line = Laid.Layout.lineAt(0);
    const qreal layoutTop = Font.Metrics.ascent() - line.ascent();
    QRectF ink(0, 0, Laid.Width, Font.Metrics.height());
    for (const QGlyphRun &run : Laid.Layout.glyphRuns())
        ink |= run.boundingRect().translated(0, layoutTop);
    // In device pixels, with the text's cell at a whole one.
    const QRect area =
        QRectF(ink.topLeft() * Ratio, ink.size() * Ratio).toAlignedRect().adjusted(-2, -2, 2, 2);
    // A sprite of a text this long would cost more memory than drawing it
    // costs time.
    if (qint64(area.width()) * area.height() > 4 << 20)
        return false;

    QImage drawn(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (drawn.isNull())
        return false;
    drawn.fill(Qt::transparent);
    drawn.setDevicePixelRatio(Ratio);
    {
        QPainter painter(&drawn);
        painter.setPen(QColor::fromRgba(Colour));
        DrawText(painter, QPointF(-area.left(), -area.top()) / Ratio, Text, Font, &Laid);
    }
    drawn.setDevicePixelRatio(1);
    // Cropped to the ink: the transparent rest would be blended for nothing.
    int top = drawn.height(), bottom = -1, left = drawn.width(), right = -1;
    for (int y = 0; y < drawn.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(drawn.constScanLine(y));
        for (int x = 0; x < drawn.width(); ++x)
            if (qAlpha(row[x]) != 0) {
                top = qMin(top, y);
                bottom = y;
                left = qMin(left, x);
                right = qMax(right, x);
            }
    }
    if (bottom < 0) {
        Laid.Sprite = QImage();
    } else {
        const QRect cropped(QPoint(left, top), QPoint(right, bottom));
        Laid.Sprite = drawn.copy(cropped);
        Laid.SpriteOffset = area.topLeft() + cropped.topLeft();
    }
    Laid.SpriteColor = Colour;
    Laid.SpriteRatio = Ratio;
    Laid.HasSprite = true;
    return true;
}

void TBitmapCanvas::TextOut(int X, int Y, const QString &Text)
{
    if (FImage.isNull())
        return;
    const qsizetype index = QtFont();
    const TQtFont &font = FQtFonts[std::size_t(index)];
    TLaidOutText *laid = FCompositions > 0 ? LaidOut(Text, font) : nullptr;
    const QColor colour = ResolveColor(Font.Color, Palette);
    QPainter &painter = *Painter();
    if (BrushStyle == bsSolid)
        painter.fillRect(X, Y, laid ? laid->Width : font.Metrics.horizontalAdvance(Text),
                         font.Metrics.height(), ResolveColor(BrushColor, Palette));
    // A kept drawing lands on whole device pixels only where a logical pixel
    // is a whole number of them. At 1.5 a cell can start half-way through a
    // device pixel, and glyphs (and an underline) placed there come out
    // otherwise than in a drawing made at a whole one: they are drawn afresh,
    // as drawText draws them.
    const bool wholeDevicePixels = FRatio == qRound(FRatio);
    if (laid && wholeDevicePixels && MakeSprite(*laid, Text, font, colour.rgba(), FRatio)) {
        if (!laid->Sprite.isNull())
            BlitDevicePixels(painter, FRatio, QPoint(X, Y) * qRound(FRatio) + laid->SpriteOffset, laid->Sprite);
    } else {
        painter.setPen(colour);
        DrawText(painter, QPointF(X, Y), Text, font, wholeDevicePixels ? laid : nullptr);
    }
    Done();
}

void TBitmapCanvas::Fill(int Left, int Top, int Right, int Bottom, TColor Color)
{
    if (FImage.isNull() || Right <= Left || Bottom <= Top)
        return;
    const QColor colour = ResolveColor(Color, Palette);
    // An opaque fill of the whole bitmap leaves nothing of what was there.
    const bool everything = colour.alpha() == 255 && Left <= 0 && Top <= 0 && Right >= Width()
                            && Bottom >= Height();
    QPainter *painter = Painter(everything);
    if (everything && FRatio != qRound(FRatio))
        // Every device pixel, also the part of one that a logical pixel at
        // 1.5 leaves over at the edge: the spare buffer holds old pixels.
        painter->fillRect(QRectF(QPointF(0, 0), FImage.deviceIndependentSize()), colour);
    else
        painter->fillRect(QRect(Left, Top, Right - Left, Bottom - Top), colour);
    Done();
}

void TBitmapCanvas::FillRect(const TRect &Rect)
{
    if (BrushStyle == bsSolid)
        Fill(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, BrushColor);
}

void TBitmapCanvas::StretchDraw(const TRect &Rect, const QImage &Graphic)
{
    if (FImage.isNull() || Graphic.isNull())
        return;
    // A picture with transparent areas shows the previous frame through
    // them, so this never counts as painting over everything.
    Painter()->drawImage(
        QRect(Rect.Left, Rect.Top, Rect.Right - Rect.Left, Rect.Bottom - Rect.Top), Graphic);
    Done();
}

void TBitmapCanvas::Rectangle(int X1, int Y1, int X2, int Y2)
{
    // Filled pixel runs rather than a QPainter pen: a pen's stroke straddles
    // the geometric line and would land half a pixel off the outermost ring.
    if (BrushStyle == bsSolid)
        Fill(X1 + 1, Y1 + 1, X2 - 1, Y2 - 1, BrushColor);
    if (FRatio == qRound(FRatio)) {
        Fill(X1, Y1, X2, Y1 + 1, PenColor);
        Fill(X1, Y2 - 1, X2, Y2, PenColor);
        Fill(X1, Y1, X1 + 1, Y2, PenColor);
        Fill(X2 - 1, Y1, X2, Y2, PenColor);
        return;
    }
    if (FImage.isNull() || X2 <= X1 || Y2 <= Y1)
        return;
    // At 1.5 a logical pixel's edges fall inside device pixels, and each
    // side of a one-pixel ring would round its own way (two device pixels
    // on top, one at the bottom). The ring is laid in whole device pixels
    // instead, as many as a logical pixel rounds to on every side; an edge
    // of the bitmap is the last device pixel, also the one that the bitmap
    // holds beyond its last whole logical pixel.
    const auto device = [this](int Logical, int Edge, int DeviceEdge) {
        return Logical >= Edge ? DeviceEdge : qRound(Logical * FRatio);
    };
    const int left = device(X1, FWidth, FImage.width());
    const int top = device(Y1, FHeight, FImage.height());
    const int right = device(X2, FWidth, FImage.width());
    const int bottom = device(Y2, FHeight, FImage.height());
    const int ring = qMax(1, qRound(FRatio));
    const QColor colour = ResolveColor(PenColor, Palette);
    QPainter &painter = *Painter();
    painter.setWorldTransform(QTransform::fromScale(1 / FRatio, 1 / FRatio));
    painter.fillRect(QRect(left, top, right - left, qMin(ring, bottom - top)), colour);
    painter.fillRect(QRect(left, qMax(top, bottom - ring), right - left, qMin(ring, bottom - top)), colour);
    painter.fillRect(QRect(left, top, qMin(ring, right - left), bottom - top), colour);
    painter.fillRect(QRect(qMax(left, right - ring), top, qMin(ring, right - left), bottom - top), colour);
    painter.setWorldTransform(QTransform());
    Done();
}
