#include "CreditsCanvas.h"

#include "QtColors.h"

#include <QTextLine>
#include <QTextOption>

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

TBitmapCanvas::TBitmapCanvas()
{
    // As drawText lays out: one line, never wrapped, the direction taken from
    // the text itself, as a painter's default is.
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LayoutDirectionAuto);
    FLaidOut.Layout.setTextOption(option);
    // Without it endLayout drops the shaped glyphs that TextOut is to draw.
    FLaidOut.Layout.setCacheEnabled(true);
}

TBitmapCanvas::~TBitmapCanvas()
{
    EndPainting();
}

void TBitmapCanvas::SetSize(int Width, int Height)
{
    if (Width == FImage.width() && Height == FImage.height())
        return;
    EndPainting();
    FSpare = QImage();
    QImage image(qMax(Width, 0), qMax(Height, 0), QImage::Format_RGB32);
    if (image.isNull()) {
        FImage = QImage();
        return;
    }
    image.fill(Qt::black);
    if (!FImage.isNull()) {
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

void TBitmapCanvas::Done()
{
    if (FCompositions > 0)
        return;
    EndPainting();
    FQtFonts.clear();
    FLaidOut.Valid = false;
    FLaidOut.Text.clear();
    FLaidOut.Layout.setText(QString());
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
                || !FSpare.isDetached())
                FSpare = QImage(FImage.size(), FImage.format());
            if (!FSpare.isNull())
                FImage.swap(FSpare);
        }
        FPainter.begin(&FImage);
        FPainterFont = -1;
    }
    return &FPainter;
}

int TBitmapCanvas::TextHeight(const QString &)
{
    const int height = FQtFonts[std::size_t(QtFont())].Metrics.height();
    Done();
    return height;
}

int TBitmapCanvas::TextWidth(const QString &Text)
{
    const TQtFont &font = FQtFonts[std::size_t(QtFont())];
    if (FCompositions == 0 || !LaysOutAsDrawn(Text)) {
        const int width = font.Metrics.horizontalAdvance(Text);
        Done();
        return width;
    }
    // Laid out once for both the measure and the TextOut that follows it.
    TLaidOutText &laid = FLaidOut;
    laid.Valid = false;
    laid.Layout.setFont(font.Font);
    laid.Layout.setText(Text);
    laid.Layout.beginLayout();
    QTextLine line = laid.Layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e6);
    laid.Layout.endLayout();
    if (!line.isValid())
        return font.Metrics.horizontalAdvance(Text);
    laid.Width = qRound(line.horizontalAdvance());
    laid.Text = Text;
    laid.Key = Font;
    // A laid-out line underlines its glyphs of several fonts (a fallback's
    // among them) as one run, drawText each font's glyphs on their own.
    laid.Valid = !font.Font.underline() || laid.Layout.glyphRuns().size() <= 1;
    return laid.Width;
}

void TBitmapCanvas::TextOut(int X, int Y, const QString &Text)
{
    if (FImage.isNull())
        return;
    const qsizetype index = QtFont();
    const TQtFont &font = FQtFonts[std::size_t(index)];
    const bool laidOut = FLaidOut.Valid && FLaidOut.Text == Text && SameFace(FLaidOut.Key, Font);
    QPainter &painter = *Painter();
    if (BrushStyle == bsSolid)
        painter.fillRect(X, Y, laidOut ? FLaidOut.Width : font.Metrics.horizontalAdvance(Text),
                         font.Metrics.height(), ResolveColor(BrushColor, Palette));
    painter.setPen(ResolveColor(Font.Color, Palette));
    const int baseline = Y + font.Metrics.ascent();
    if (laidOut) {
        const QTextLine line = FLaidOut.Layout.lineAt(0);
        line.draw(&painter, QPointF(X, baseline - line.ascent()));
    } else {
        if (FPainterFont != index) {
            painter.setFont(font.Font);
            FPainterFont = index;
        }
        painter.drawText(X, baseline, Text);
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
    Painter(everything)->fillRect(QRect(Left, Top, Right - Left, Bottom - Top), colour);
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
    Fill(X1, Y1, X2, Y1 + 1, PenColor);
    Fill(X1, Y2 - 1, X2, Y2, PenColor);
    Fill(X1, Y1, X1 + 1, Y2, PenColor);
    Fill(X2 - 1, Y1, X2, Y2, PenColor);
}

void TBitmapCanvas::FrameRect(const TRect &Rect)
{
    Fill(Rect.Left, Rect.Top, Rect.Right, Rect.Top + 1, BrushColor);
    Fill(Rect.Left, Rect.Bottom - 1, Rect.Right, Rect.Bottom, BrushColor);
    Fill(Rect.Left, Rect.Top, Rect.Left + 1, Rect.Bottom, BrushColor);
    Fill(Rect.Right - 1, Rect.Top, Rect.Right, Rect.Bottom, BrushColor);
}

void TBitmapCanvas::Draw(int X, int Y, const QImage &Graphic)
{
    if (FImage.isNull() || Graphic.isNull())
        return;
    Painter()->drawImage(X, Y, Graphic);
    Done();
}
