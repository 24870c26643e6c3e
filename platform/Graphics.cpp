#include "Graphics.h"

#include "QtColors.h"

#include <QFontMetrics>
#include <QPixmap>
#include <QPixmapCache>
#include <QTextLayout>
#include <QTransform>

#include <climits>
#include <cstring>

namespace {

// Counts the changes of the installed fonts that a canvas was told of: the
// kept drawings of the texts before one are not found after it.
quint64 FontGeneration = 0;

} // namespace

TCanvas::~TCanvas() = default;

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

QPainter *TBitmapCanvas::Painter()
{
    if (FImage.isNull())
        return nullptr;
    if (!FPainter.isActive()) {
        if (!FImage.isDetached()) {
            // The last frame is still shown from these pixels. They are
            // carried over onto the other buffer, once nobody shows that one
            // any more, rather than onto a copy made afresh: a buffer keeps
            // its paint engine from frame to frame.
            if (FSpare.size() != FImage.size() || FSpare.format() != FImage.format() || !FSpare.isDetached())
                FSpare = QImage(FImage.size(), FImage.format());
            if (!FSpare.isNull()) {
                std::memcpy(FSpare.bits(), FImage.constBits(), std::size_t(FImage.sizeInBytes()));
                FSpare.setDevicePixelRatio(FRatio);
                FImage.swap(FSpare);
            }
        }
        FPainter.begin(&FImage);
    }
    return &FPainter;
}

void TBitmapCanvas::ForgetTexts()
{
    FShaped.clear();
    ++FontGeneration;
}

TBitmapCanvas::TShapedText *TBitmapCanvas::Shaped(const QString &Text)
{
    // drawText sets a text on one line; a QStaticText breaks it at line and
    // paragraph separators, and QFontMetrics ends it at U+009C.
    for (const QChar c : Text)
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator
            || c.unicode() == 0x9c)
            return nullptr;
    // The face without its colour, which is the pen's.
    QString key = Text;
    key += QChar(0);
    key += Font.Name;
    key += QChar(char16_t(Font.Height));
    key += QChar(char16_t(Font.Style.toInt()));
    if (TShapedText *shaped = FShaped.object(key))
        return shaped;
    auto shaped = new TShapedText;
    shaped->Key = key;
    shaped->Font = ToQFont(Font);
    const QFont &font = shaped->Font;
    shaped->Text.setText(Text);
    shaped->Text.setTextFormat(Qt::PlainText);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    shaped->Text.setTextOption(option);
    shaped->Text.prepare(QTransform(), font);
    const QFontMetrics metrics(font);
    shaped->Width = metrics.horizontalAdvance(Text);
    // The line as the static text lays it out, for its ascent.
    QTextLayout layout(Text, font);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(INT_MAX / 256); // unbounded, as the static text sets it
    }
    layout.endLayout();
    if (line.isValid())
        shaped->Drop = line.ascent() - metrics.ascent();
    FShaped.insert(key, shaped);
    return shaped;
}

int TBitmapCanvas::TextHeight(const QString &)
{
    return LineHeight(Font);
}

int TBitmapCanvas::TextWidth(const QString &Text)
{
    if (const TShapedText *shaped = Shaped(Text))
        return shaped->Width;
    return QFontMetrics(ToQFont(Font)).horizontalAdvance(Text);
}

void TBitmapCanvas::DrawText(QPainter &Painter, QPointF Cell, const QString &Text, const TShapedText *Shaped) const
{
    // Above one device pixel per logical pixel a QStaticText rounds its
    // underline otherwise than drawText: an underlined text is drawn afresh.
    if (Shaped && (FRatio == 1 || !Font.Style.testFlag(fsUnderline))) {
        // In the font it was shaped in, or it is shaped again; on the
        // font's own baseline, whatever faces the line holds.
        Painter.setFont(Shaped->Font);
        Painter.drawStaticText(Cell - QPointF(0, Shaped->Drop), Shaped->Text);
    } else {
        const QFont font = ToQFont(Font);
        Painter.setFont(font);
        Painter.drawText(QPointF(Cell.x(), Cell.y() + QFontMetrics(font).ascent()), Text);
    }
}

bool TBitmapCanvas::BlendsAsDrawn(const QImage &Drawn, QPointF Cell, const TShapedText &Shaped,
                                  const QColor &Colour) const
{
    QImage direct(Drawn.size(), QImage::Format_RGB32);
    if (direct.isNull())
        return false;
    direct.setDevicePixelRatio(Drawn.devicePixelRatio());
    direct.fill(Colour.lightness() > 127 ? Qt::black : Qt::white);
    QImage blended = direct.copy();
    {
        QPainter painter(&direct);
        painter.setPen(Colour);
        DrawText(painter, Cell, Shaped.Text.text(), &Shaped);
    }
    {
        QPainter painter(&blended);
        painter.drawImage(0, 0, Drawn);
    }
    // Blending rounds once more than drawing the glyphs.
    for (int y = 0; y < direct.height(); ++y) {
        const QRgb *d = reinterpret_cast<const QRgb *>(direct.constScanLine(y));
        const QRgb *b = reinterpret_cast<const QRgb *>(blended.constScanLine(y));
        for (int x = 0; x < direct.width(); ++x)
            if (qAbs(qRed(d[x]) - qRed(b[x])) > 1 || qAbs(qGreen(d[x]) - qGreen(b[x])) > 1
                || qAbs(qBlue(d[x]) - qBlue(b[x])) > 1)
                return false;
    }
    return true;
}

bool TBitmapCanvas::DrawKept(QPainter &Painter, int X, int Y, TShapedText &Shaped, const QColor &Colour)
{
    // Qt blends the glyphs of some faces (CFF fonts, which FreeType
    // darkens, such as Noto Sans CJK) gamma-corrected, by the pixels under
    // them, which a drawing made beforehand on transparent pixels cannot
    // know: such a text is drawn afresh at every frame.
    if (Shaped.Kept == TShapedText::Unfaithful)
        return false;
    // A drawing lands on whole device pixels only where a logical pixel is a
    // whole number of them; at 1.5 a cell can start half-way through one.
    const int ratio = qRound(FRatio);
    if (FRatio != ratio)
        return false;
    // Room for the ink that reaches past the cell: an italic overhang, an
    // accent, a fallback font's taller glyphs.
    const int margin = LineHeight(Font);
    const QSize size(Shaped.Width + 2 * margin, 3 * margin);
    // A drawing of a text this long would cost more memory than drawing it
    // costs time.
    if (qint64(size.width()) * size.height() * ratio * ratio > 4 << 20)
        return false;
    const QString key = QStringLiteral("TBitmapCanvas:") + Shaped.Key + QChar(0)
                        + QString::number(Colour.rgba(), 16) + QChar(0) + QString::number(ratio) + QChar(0)
                        + QString::number(FontGeneration);
    QPixmap kept;
    if (!QPixmapCache::find(key, &kept)) {
        QImage drawn(size * ratio, QImage::Format_ARGB32_Premultiplied);
        if (drawn.isNull())
            return false;
        drawn.setDevicePixelRatio(ratio);
        drawn.fill(Qt::transparent);
        {
            QPainter painter(&drawn);
            painter.setPen(Colour);
            DrawText(painter, QPointF(margin, margin), Shaped.Text.text(), &Shaped);
        }
        if (Shaped.Kept == TShapedText::Untried)
            Shaped.Kept = BlendsAsDrawn(drawn, QPointF(margin, margin), Shaped, Colour) ? TShapedText::Faithful
                                                                                       : TShapedText::Unfaithful;
        if (Shaped.Kept == TShapedText::Unfaithful)
            return false;
        kept = QPixmap::fromImage(std::move(drawn));
        QPixmapCache::insert(key, kept);
    }
    Painter.drawPixmap(QPoint(X - margin, Y - margin), kept);
    return true;
}

void TBitmapCanvas::TextOut(int X, int Y, const QString &Text)
{
    if (FImage.isNull())
        return;
    TShapedText *shaped = Shaped(Text);
    QPainter &painter = *Painter();
    if (BrushStyle == bsSolid)
        painter.fillRect(X, Y, TBitmapCanvas::TextWidth(Text), LineHeight(Font), ResolveColor(BrushColor, Palette));
    const QColor colour = ResolveColor(Font.Color, Palette);
    if (!shaped || !DrawKept(painter, X, Y, *shaped, colour)) {
        painter.setPen(colour);
        DrawText(painter, QPointF(X, Y), Text, shaped);
    }
    Done();
}

void TBitmapCanvas::Fill(int Left, int Top, int Right, int Bottom, TColor Color)
{
    if (FImage.isNull() || Right <= Left || Bottom <= Top)
        return;
    const QColor colour = ResolveColor(Color, Palette);
    QPainter &painter = *Painter();
    if (FRatio != qRound(FRatio) && Left <= 0 && Top <= 0 && Right >= Width() && Bottom >= Height())
        // Every device pixel, also the part of one that a logical pixel at
        // 1.5 leaves over at the edge.
        painter.fillRect(QRectF(QPointF(0, 0), FImage.deviceIndependentSize()), colour);
    else
        painter.fillRect(QRect(Left, Top, Right - Left, Bottom - Top), colour);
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
