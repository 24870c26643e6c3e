#include "CreditsCanvas.h"

#include "QtColors.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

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

void TBitmapCanvas::SetSize(int Width, int Height)
{
    if (Width == FImage.width() && Height == FImage.height())
        return;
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

int TBitmapCanvas::TextHeight(const QString &)
{
    return QFontMetrics(ToQFont(Font)).height();
}

int TBitmapCanvas::TextWidth(const QString &Text)
{
    return QFontMetrics(ToQFont(Font)).horizontalAdvance(Text);
}

void TBitmapCanvas::TextOut(int X, int Y, const QString &Text)
{
    if (FImage.isNull())
        return;
    const QFont font = ToQFont(Font);
    const QFontMetrics metrics(font);
    QPainter painter(&FImage);
    if (BrushStyle == bsSolid)
        painter.fillRect(X, Y, metrics.horizontalAdvance(Text), metrics.height(),
                         ResolveColor(BrushColor, Palette));
    painter.setFont(font);
    painter.setPen(ResolveColor(Font.Color, Palette));
    painter.drawText(X, Y + metrics.ascent(), Text);
}

void TBitmapCanvas::Fill(int Left, int Top, int Right, int Bottom, TColor Color)
{
    if (FImage.isNull() || Right <= Left || Bottom <= Top)
        return;
    QPainter painter(&FImage);
    painter.fillRect(QRect(Left, Top, Right - Left, Bottom - Top), ResolveColor(Color, Palette));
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
    QPainter painter(&FImage);
    painter.drawImage(QRect(Rect.Left, Rect.Top, Rect.Right - Rect.Left, Rect.Bottom - Rect.Top),
                      Graphic);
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
    QPainter painter(&FImage);
    painter.drawImage(X, Y, Graphic);
}
