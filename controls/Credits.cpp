#include "Credits.h"

#include "CreditMarkup.h"
#include "Forms.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>

#include <climits>

namespace {

QStringList DefaultCredits()
{
    return {
        QStringLiteral("&b&uTScrollingCredits"),
        QStringLiteral("by Morgan Tully, 2003"),
        QString(),
        QStringLiteral("This version includes basic formatting!!"),
        QStringLiteral("&bMake a line bold with &&b"),
        QStringLiteral("&uMake a line underlined with &&u"),
        QStringLiteral("&iMake a line italicized with &&i"),
        QStringLiteral("&c255,255,0;Make a line a different color"),
        QStringLiteral("&c0,255,255;with &&c[red],[green],[blue];"),
        QString(),
        QStringLiteral("And put that ampersand in with &&&&"),
        QString(),
        QStringLiteral("&bPlease let me know if you find"),
        QStringLiteral("&bthis component useful."),
        QStringLiteral("morgan.tully@example.org"),
    };
}

QString MessageOf(std::exception_ptr E)
{
    try {
        std::rethrow_exception(E);
    } catch (const Exception &e) {
        return ToQString(e.Message());
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QString();
    }
}

const QString MeasuredText = QStringLiteral("A");

} // namespace

TScrollingCredits::TScrollingCredits(QWidget *parent)
    : QWidget(parent)
{
    resize(305, 201);

    FTimer = new QTimer(this);
    FBitmap = std::make_unique<TBitmapCanvas>();

    FCredits = DefaultCredits();

    FFont.Name = QStringLiteral("Tahoma");
    FFont.Color = clWhite;

    FCanvasFont.Name = QApplication::font().family();

    FTimer->setInterval(int(FInterval));
    // The timer is the boundary to Qt: what a tick raises is reported here,
    // once per distinct failure, and the animation keeps its timing.
    connect(FTimer, &QTimer::timeout, this, [this] {
        try {
            TimerFired(FTimer);
        } catch (...) {
            ReportFailure(std::current_exception());
        }
    });

    FBitmap->SetSize(width(), height());

    setAccessibleName(QStringLiteral("Credits"));
    UpdateAccessibleDescription();
}

TScrollingCredits::~TScrollingCredits()
{
    FBitmap.reset();
    delete FTimer;
    FTimer = nullptr;
}

void TScrollingCredits::SetCredits(const QStringList &Value)
{
    FCredits = Value;
    FReportedFailures.clear();
    UpdateAccessibleDescription();
    Paint();
}

void TScrollingCredits::SetCreditsFont(const TFont &Value)
{
    FFont = Value;
    Invalidate();
}

void TScrollingCredits::SetBackgroundColor(TColor Value)
{
    FBackgroundColor = Value;
    Invalidate();
}

void TScrollingCredits::SetBorderColor(TColor Value)
{
    FBorderColor = Value;
    Invalidate();
}

void TScrollingCredits::SetAnimate(bool Value)
{
    RequireParent();
    TPos = CanvasTextHeight(MeasuredText) + height();
    FAnimate = Value;
    FTimerEnabled = Value;
    UpdateTimer();
    Paint();
}

void TScrollingCredits::SetInterval(uint Value)
{
    FInterval = Value;
    UpdateTimer();
}

void TScrollingCredits::SetVisible(bool Value)
{
    if (Value == FVisible)
        return;
    FVisible = Value;
    FTimerEnabled = Value && FAnimate;
    UpdateTimer();
    Rewind();
    // Off: the parent's own painting must show through the control's area.
    FFreshFrame = false;
    if (QWidget *parent = parentWidget())
        parent->update();
}

void TScrollingCredits::SetBackgroundImage(const QImage &Value)
{
    FBackgroundImage = Value;
    BackgroundImageChanged();
}

void TScrollingCredits::SetShowBorder(bool Value)
{
    FShowBorder = Value;
    Invalidate();
}

void TScrollingCredits::SetBitmapCanvas(std::unique_ptr<TBitmapCanvas> Canvas)
{
    if (!Canvas)
        return;
    FBitmap = std::move(Canvas);
    Invalidate();
}

void TScrollingCredits::Paint()
{
    if (!FVisible)
        return;
    try {
        ComposeFrame();
    } catch (...) {
        // The screen keeps the previous frame.
        ReportFailure(std::current_exception());
        return;
    }
    CanvasDraw(FBitmap->Image());
}

void TScrollingCredits::ComposeFrame()
{
    TBitmapCanvas &canvas = *FBitmap;
    canvas.Palette = palette();
    canvas.SetSize(width(), height());
    const TBitmapCanvas::TComposition composition(canvas);
    canvas.Font = FFont;
    canvas.BrushStyle = bsSolid;
    canvas.BrushColor = FBackgroundColor;
    if (FBackgroundImage.isNull())
        canvas.FillRect({0, 0, canvas.Width(), canvas.Height()});
    else
        canvas.StretchDraw(canvas.ClipRect(), FBackgroundImage);
    canvas.BrushStyle = bsClear;

    // One height for every line, whatever its style, so a bold or underlined
    // line never shifts the ones below it.
    const int lh = canvas.TextHeight(MeasuredText);

    // Reads, styles and measures line i; raises what the markup raises.
    auto prepare = [&](qsizetype i, QString &text) {
        const TCreditLine line = ParseCreditLine(ToUnicodeString(FCredits.at(i)), FFont.Color);
        canvas.Font = FFont;
        canvas.Font.Color = line.Color;
        // Bold replaces the font's own style; italic and underline add to it.
        if (line.Bold)
            canvas.Font.Style = fsBold;
        if (line.Italic)
            canvas.Font.Style |= fsItalic;
        if (line.Underline)
            canvas.Font.Style |= fsUnderline;
        text = ToQString(line.Text);
        return canvas.Width() / 2 - canvas.TextWidth(text) / 2;
    };

    QString text;
    if (FAnimate) {
        int y = TPos;
        for (qsizetype i = 0; i < FCredits.size(); ++i) {
            const int x = prepare(i, text);
            if (y + lh > 0) {
                canvas.TextOut(x, y, text);
                if (LastShownIndex < i) {
                    DoShowCredit(text);
                    LastShownIndex = int(i);
                }
            }
            y += lh;
            if (y > canvas.Height())
                break;
        }
    } else {
        int y = 0;
        for (qsizetype i = 0; i < FCredits.size(); ++i) {
            const int x = prepare(i, text);
            canvas.TextOut(x, YPos + y, text);
            y += lh;
        }
    }

    if (FShowBorder) {
        canvas.PenColor = FBorderColor;
        canvas.Rectangle(0, 0, canvas.Width(), canvas.Height());
    }
}

void TScrollingCredits::TimerFired(QObject *)
{
    RequireParent();
    FCanvasFont = FFont;
    const int total = int(FCredits.size()) * CanvasTextHeight(MeasuredText);
    if (TPos < -total) {
        DoAfterLastCredit();
        Rewind();
    } else {
        --TPos;
    }
    Paint();
}

void TScrollingCredits::Reset()
{
    RequireParent();
    FCanvasFont = FFont;
    TPos = CanvasTextHeight(MeasuredText) + height();
}

void TScrollingCredits::DoShowCredit(const QString &CreditText)
{
    if (OnShowCredit)
        OnShowCredit(this, CreditText);
}

void TScrollingCredits::DoAfterLastCredit()
{
    if (AfterLastCredit)
        AfterLastCredit(this);
}

void TScrollingCredits::Rewind()
{
    TPos = height();
    LastShownIndex = -1;
}

void TScrollingCredits::BackgroundImageChanged()
{
    Invalidate();
}

void TScrollingCredits::paintEvent(QPaintEvent *)
{
    if (!FVisible)
        return;
    std::exception_ptr failure;
    if (!FFreshFrame) {
        try {
            ComposeFrame();
            FShownFrame = FBitmap->Image();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    FFreshFrame = false;
    if (!FShownFrame.isNull()) {
        QPainter painter(this);
        painter.drawImage(0, 0, FShownFrame);
    }
    if (failure)
        ReportFailure(failure);
}

void TScrollingCredits::resizeEvent(QResizeEvent *event)
{
    // Qt delivers a pending resize before the first paint even when the size
    // is unchanged; a frame composed at this size is still the right one.
    if (event->size() != FShownFrame.size())
        FFreshFrame = false;
    QWidget::resizeEvent(event);
}

void TScrollingCredits::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        FFreshFrame = false;
    QWidget::changeEvent(event);
}

void TScrollingCredits::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        FClicked = true;
    QWidget::mousePressEvent(event);
}

void TScrollingCredits::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const bool click = FClicked && rect().contains(event->position().toPoint());
        FClicked = false;
        if (click && OnClick)
            GuardedEvent([this] { OnClick(this); });
    }
    QWidget::mouseReleaseEvent(event);
}

void TScrollingCredits::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The release that ends a double click is not another click.
    FClicked = false;
    if (event->button() == Qt::LeftButton && OnDblClick)
        GuardedEvent([this] { OnDblClick(this); });
}

int TScrollingCredits::CanvasTextHeight(const QString &) const
{
    RequireParent();
    return QFontMetrics(ToQFont(FCanvasFont)).height();
}

void TScrollingCredits::CanvasDraw(const QImage &Frame)
{
    RequireParent();
    FShownFrame = Frame;
    FFreshFrame = true;
    update();
}

void TScrollingCredits::Invalidate()
{
    FFreshFrame = false;
    update();
}

void TScrollingCredits::RequireParent() const
{
    // Outside a paint event the control reaches the screen through its parent.
    if (!parentWidget())
        throw EInvalidOperation(ToUnicodeString(
            QStringLiteral("Control '%1' has no parent window").arg(objectName())));
}

void TScrollingCredits::ReportFailure(std::exception_ptr E)
{
    // A malformed line fails every paint that reaches it, 20 times a second
    // while animating; one error box per failure is enough until the lines
    // change.
    const QString message = MessageOf(E);
    if (FReportedFailures.contains(message))
        return;
    FReportedFailures.insert(message);
    if (Application)
        Application->HandleException(E);
}

void TScrollingCredits::UpdateTimer()
{
    // A QTimer with interval 0 would fire on every pass of the event loop.
    FTimer->setInterval(int(qMin<uint>(FInterval, INT_MAX)));
    if (FTimerEnabled && FInterval > 0)
        FTimer->start();
    else
        FTimer->stop();
}

void TScrollingCredits::UpdateAccessibleDescription()
{
    QStringList texts;
    texts.reserve(FCredits.size());
    for (const QString &line : FCredits) {
        try {
            texts << ToQString(ParseCreditLine(ToUnicodeString(line), FFont.Color).Text);
        } catch (const Exception &) {
            texts << line;
        }
    }
    setAccessibleDescription(texts.join(u'\n'));
}

void TScrollingCredits::SetCreditsGuarded(const QStringList &Value)
{
    try {
        SetCredits(Value);
    } catch (...) {
        ReportFailure(std::current_exception());
    }
}

void TScrollingCredits::SetAnimateGuarded(bool Value)
{
    try {
        SetAnimate(Value);
    } catch (...) {
        ReportFailure(std::current_exception());
    }
}

QFont TScrollingCredits::CreditsQFont() const
{
    return ToQFont(FFont);
}

void TScrollingCredits::SetCreditsQFont(const QFont &Value)
{
    TFont font = FFont;
    font.Name = Value.family();
    // Layouts are laid out at 96 pixels per inch; 8 points are 11 pixels.
    if (Value.pixelSize() > 0)
        font.Height = -Value.pixelSize();
    else if (Value.pointSizeF() > 0)
        font.Height = -qRound(Value.pointSizeF() * 96 / 72);
    font.Style = {};
    if (Value.bold())
        font.Style |= fsBold;
    if (Value.italic())
        font.Style |= fsItalic;
    if (Value.underline())
        font.Style |= fsUnderline;
    SetCreditsFont(font);
}

QPixmap TScrollingCredits::BackgroundPixmap() const
{
    return QPixmap::fromImage(FBackgroundImage);
}

void TScrollingCredits::SetBackgroundPixmap(const QPixmap &Value)
{
    SetBackgroundImage(Value.toImage());
}
