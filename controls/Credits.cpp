#include "Credits.h"

#include "CreditMarkup.h"
#include "CreditsAccessible.h"
#include "Forms.h"
#include "QtStrings.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <utility>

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

template<class F>
void TScrollingCredits::Event(F &&Body) noexcept
{
    GuardedEvent([&] {
        try {
            Body();
        } catch (...) {
            // Once per message for the lines the control holds.
            const QString message = MessageOf(std::current_exception());
            if (FLinesState.ReportedFailures.contains(message))
                return;
            FLinesState.ReportedFailures.insert(message);
            throw;
        }
    });
}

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
    // A tick that fails is reported; the animation keeps its timing.
    connect(FTimer, &QTimer::timeout, this, [this] { Event([this] { TimerFired(FTimer); }); });

    FBitmap->SetSize(width(), height());
    // Fonts that come or go can change every glyph.
    connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, this, [this] {
        FBitmap->ForgetTexts();
        Invalidate();
    });

    InstallCreditsAccessibility();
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
    FLinesState = {};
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
    FScroll.Restart(LineHeight(FCanvasFont), height());
    const bool scrolling = Scrolling();
    FAnimate = Value;
    FTimerEnabled = Value;
    UpdateTimer();
    AccessibleStateChanged(scrolling, FVisible);
    Paint();
}

void TScrollingCredits::SetInterval(uint Value)
{
    const bool scrolling = Scrolling();
    FInterval = Value;
    UpdateTimer();
    AccessibleStateChanged(scrolling, FVisible);
}

void TScrollingCredits::SetVisible(bool Value)
{
    if (Value == FVisible)
        return;
    const bool scrolling = Scrolling();
    FVisible = Value;
    FTimerEnabled = Value && FAnimate;
    UpdateTimer();
    Rewind();
    // Off: the parent's own painting must show through the control's area.
    FFreshFrame = false;
    UpdateOpaque();
    AccessibleStateChanged(scrolling, !Value);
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
    // A failing frame leaves the previous one on the screen.
    ReportNewLines();
    ComposeFrame(FrameExtent());
    CanvasDraw(FBitmap->Image());
}

const std::vector<TScrollingCredits::TParsedLine> &TScrollingCredits::ParsedLines()
{
    // A line without a colour clause takes the credits font's colour.
    TLinesState &state = FLinesState;
    if (state.ParsedValid && state.ParsedColor == FFont.Color)
        return state.Parsed;
    state.Parsed.clear();
    state.Parsed.reserve(std::size_t(FCredits.size()));
    for (const QString &source : FCredits) {
        TParsedLine line;
        try {
            const TCreditLine parsed = ParseCreditLine(ToUnicodeString(source), FFont.Color);
            line.Text = ToQString(parsed.Text);
            line.Color = parsed.Color;
            line.Bold = parsed.Bold;
            line.Italic = parsed.Italic;
            line.Underline = parsed.Underline;
        } catch (...) {
            line.Error = std::current_exception();
        }
        state.Parsed.push_back(std::move(line));
    }
    state.ParsedColor = FFont.Color;
    state.ParsedValid = true;
    return state.Parsed;
}

TScrollingCredits::TFrameExtent TScrollingCredits::FrameExtent()
{
    // Lines are handled from the first: a malformed line ends every frame
    // that reaches it, also while it lies above the top edge.
    const std::vector<TParsedLine> &lines = ParsedLines();
    const int end = FScroll.FrameEnd(FAnimate, int(lines.size()), LineHeight(FFont), height());
    for (int i = 0; i < end; ++i)
        if (lines[std::size_t(i)].Error)
            return {i, lines[std::size_t(i)].Error};
    return {end, {}};
}

QRect TScrollingCredits::StillLineRect(int Index) const
{
    const int lh = LineHeight(FFont);
    const long long top = FScroll.LineTop(false, Index, lh);
    return {0, int(std::clamp<long long>(top, INT_MIN / 2, INT_MAX / 2)), width(), lh};
}

void TScrollingCredits::ReportNewLines()
{
    int lh = LineHeight(FFont);
    TFrameExtent extent = FrameExtent();
    for (int i = 0; i < extent.End; ++i) {
        if (!FScroll.Reports(FAnimate, i, lh))
            continue;
        // A copy: the handler may replace the lines, or the font.
        const QString text = ParsedLines()[std::size_t(i)].Text;
        DoShowCredit(text);
        FScroll.Reported(i);
        lh = LineHeight(FFont);
        extent = FrameExtent();
    }
}

void TScrollingCredits::ComposeFrame(const TFrameExtent &Extent)
{
    TBitmapCanvas &canvas = *FBitmap;
    canvas.Palette = palette();
    // At the screen's density, so that the text is drawn at its detail;
    // positions and measures stay in logical pixels.
    canvas.SetSize(width(), height(), devicePixelRatio());
    const TBitmapCanvas::TComposition composition(canvas);
    canvas.Font = FFont;
    canvas.BrushStyle = bsSolid;
    canvas.BrushColor = FBackgroundColor;
    if (FBackgroundImage.isNull())
        canvas.FillRect({0, 0, canvas.Width(), canvas.Height()});
    else
        canvas.StretchDraw(canvas.ClipRect(), FBackgroundImage);
    canvas.BrushStyle = bsClear;

    // One height for every line, whatever its style, so a bold or
    // underlined line never shifts the ones below it: the same LineHeight
    // of the credits font that the reports and the scroll go by.
    const int lh = canvas.TextHeight(MeasuredText);

    const std::vector<TParsedLine> &lines = ParsedLines();
    const int end = qMin(Extent.End, int(lines.size()));
    for (int i = 0; i < end; ++i) {
        const TParsedLine &line = lines[std::size_t(i)];
        canvas.Font = FFont;
        canvas.Font.Color = line.Color;
        // Bold replaces the font's own style; italic and underline add to it.
        if (line.Bold)
            canvas.Font.Style = fsBold;
        if (line.Italic)
            canvas.Font.Style |= fsItalic;
        if (line.Underline)
            canvas.Font.Style |= fsUnderline;
        // Measured also above the top edge, where it is not drawn.
        const int x = canvas.Width() / 2 - canvas.TextWidth(line.Text) / 2;
        // The still layout draws every line, the lower ones clipped away.
        if (FScroll.Drawn(FAnimate, i, lh))
            canvas.TextOut(x, int(std::clamp<long long>(FScroll.LineTop(FAnimate, i, lh), INT_MIN, INT_MAX)),
                           line.Text);
    }
    if (Extent.Failure)
        std::rethrow_exception(Extent.Failure);

    if (FShowBorder) {
        canvas.PenColor = FBorderColor;
        canvas.Rectangle(0, 0, canvas.Width(), canvas.Height());
    }
}

void TScrollingCredits::TimerFired(QObject *)
{
    RequireParent();
    FCanvasFont = FFont;
    if (FScroll.PassOver(int(FCredits.size()), LineHeight(FCanvasFont))) {
        DoAfterLastCredit();
        Rewind();
    } else {
        FScroll.Advance();
    }
    Paint();
}

void TScrollingCredits::Reset()
{
    RequireParent();
    FCanvasFont = FFont;
    FScroll.Restart(LineHeight(FCanvasFont), height());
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
    FScroll.Rewind(height());
}

void TScrollingCredits::BackgroundImageChanged()
{
    Invalidate();
}

void TScrollingCredits::paintEvent(QPaintEvent *)
{
    if (!FVisible)
        return;
    // Draws the state as it stands; reporting lines is for the operations
    // that move it. A frame composed for another screen's density is
    // composed anew; a failing one leaves the last frame shown.
    if (!FFreshFrame || FShownFrame.devicePixelRatio() != devicePixelRatio()) {
        Event([this] {
            ComposeFrame(FrameExtent());
            FShownFrame = FBitmap->Image();
            UpdateOpaque();
        });
    }
    FFreshFrame = false;
    if (!FShownFrame.isNull()) {
        QPainter painter(this);
        painter.drawImage(0, 0, FShownFrame);
    }
}

void TScrollingCredits::resizeEvent(QResizeEvent *event)
{
    // Qt delivers a pending resize before the first paint even when the size
    // is unchanged; a frame composed at this size is still the right one.
    if (!ShownFrameFits(event->size()))
        FFreshFrame = false;
    UpdateOpaque();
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

void TScrollingCredits::CanvasDraw(const QImage &Frame)
{
    RequireParent();
    FShownFrame = Frame;
    FFreshFrame = true;
    UpdateOpaque();
    update();
}

void TScrollingCredits::UpdateOpaque()
{
    // A shown frame covers every pixel of the control: Qt need not paint the
    // parent's background under it first. Until one is shown, or while the
    // control is off, the parent's painting shows through.
    setAttribute(Qt::WA_OpaquePaintEvent, FVisible && ShownFrameFits(size()));
}

bool TScrollingCredits::ShownFrameFits(QSize Size) const
{
    return !FShownFrame.isNull() && FShownFrame.deviceIndependentSize().toSize() == Size;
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
    // A line that the markup refuses is read out as it is written.
    QStringList texts;
    texts.reserve(FCredits.size());
    const std::vector<TParsedLine> &lines = ParsedLines();
    for (std::size_t i = 0; i < lines.size(); ++i)
        texts << (lines[i].Error ? FCredits.at(qsizetype(i)) : lines[i].Text);
    QString text = texts.join(u'\n');
    if (text == FPlainText && accessibleDescription() == text)
        return;
    const QString before = std::exchange(FPlainText, std::move(text));
    setAccessibleDescription(FPlainText);
    QAccessibleTextUpdateEvent event(this, 0, before, FPlainText);
    QAccessible::updateAccessibility(&event);
}

void TScrollingCredits::AccessibleStateChanged(bool ScrollingBefore, bool VisibleBefore)
{
    QAccessible::State changed;
    changed.animated = ScrollingBefore != Scrolling();
    changed.invisible = VisibleBefore != FVisible;
    if (!changed.animated && !changed.invisible)
        return;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void TScrollingCredits::SetCreditsGuarded(const QStringList &Value)
{
    Event([&] { SetCredits(Value); });
}

void TScrollingCredits::SetAnimateGuarded(bool Value)
{
    Event([&] { SetAnimate(Value); });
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
