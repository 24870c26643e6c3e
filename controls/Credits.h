#pragma once

// A windowless panel of marked-up credit lines (see CreditMarkup.h), still or
// scrolling upwards one pixel per timer tick in an endless loop. Each frame is
// composed on an off-screen bitmap and reaches the screen in one piece.
//
// Where the text stands and which lines a pass has reported is the scroll
// model (CreditScroll.h); it moves only in the operations that step or rewind
// it, which report what the new frame shows and then draw it. A paint event
// only draws the current state. Each line is read once, when the lines or the
// colour of the credits font change, not at every frame.
//
// What fails inside an event of the control's own (a tick, a paint event, a
// property set by a form layout, a click handler) goes to the application's
// error report, as every failure of the program does. A malformed line fails
// every frame that reaches it, twenty times a second while scrolling: what a
// tick, a paint event or a property fails at is reported once for the
// current lines (once per message, until they are replaced); what a click
// handler raises, at every click.

#include "Classes.h"
#include "Colors.h"
#include "CreditScroll.h"
#include "Graphics.h"

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <exception>
#include <memory>
#include <vector>

class QTimer;

class TScrollingCredits : public QWidget
{
    Q_OBJECT
    // Names and types that form layouts set (with stdset="0").
    Q_PROPERTY(QStringList Credits READ Credits WRITE SetCreditsGuarded)
    Q_PROPERTY(QFont CreditsFont READ CreditsQFont WRITE SetCreditsQFont)
    Q_PROPERTY(int BackgroundColor READ BackgroundColor WRITE SetBackgroundColor)
    Q_PROPERTY(int BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool Animate READ Animate WRITE SetAnimateGuarded)
    Q_PROPERTY(uint Interval READ Interval WRITE SetInterval)
    Q_PROPERTY(bool ShowBorder READ ShowBorder WRITE SetShowBorder)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QPixmap BackgroundImage READ BackgroundPixmap WRITE SetBackgroundPixmap)

public:
    explicit TScrollingCredits(QWidget *parent = nullptr);
    ~TScrollingCredits() override;

    // Replacing the lines repaints at once and forgets which failures were
    // already reported. Raises what the frame raises (see Paint); the lines
    // are taken all the same.
    const QStringList &Credits() const { return FCredits; }
    void SetCredits(const QStringList &Value);

    const TFont &CreditsFont() const { return FFont; }
    void SetCreditsFont(const TFont &Value);

    TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor Value);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value);

    // On or off, also when already so: the scroll restarts one line height
    // (of the control's own canvas font) below the bottom edge, the timer
    // follows the value, and the frame is painted at once. Lines already
    // reported in this pass stay reported. Raises EInvalidOperation without a
    // parent, before anything changes.
    bool Animate() const { return FAnimate; }
    void SetAnimate(bool Value);

    // Milliseconds per one-pixel step. Takes effect at once; repaints nothing.
    // The timer never runs at 0.
    uint Interval() const { return FInterval; }
    void SetInterval(uint Value);

    // The control's own visibility; the widget itself stays visible, so the
    // control keeps its place and draws nothing while this is off. Every
    // change starts a new pass.
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);

    // Stretched over the whole control when not null; otherwise the
    // background colour is filled.
    const QImage &BackgroundImage() const { return FBackgroundImage; }
    void SetBackgroundImage(const QImage &Value);

    bool ShowBorder() const { return FShowBorder; }
    void SetShowBorder(bool Value);

    // Whether the text moves: animated, visible and with a non-zero interval.
    bool Scrolling() const { return FAnimate && FVisible && FInterval > 0; }
    // The lines as assistive technology reads them: markup removed, one a
    // line; a line that the markup refuses as it is written.
    const QString &PlainText() const { return FPlainText; }
    // Where line Index stands in the still layout, in the control's own
    // coordinates: the control's width, one line height. Assistive
    // technology finds the lines there, in order, whatever the scroll.
    QRect StillLineRect(int Index) const;

    // Line text of a line first drawn in the current pass (markup removed).
    TCreditEvent OnShowCredit;
    // The last line has left the top edge; fired just before the rewind.
    TNotifyEvent AfterLastCredit;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;

    // Reports the lines that the frame of the current state shows for the
    // first time in this pass, composes the frame and puts it on the screen.
    // A failure of the frame ends it there and shows nothing of it: raises
    // the integer conversion error of a malformed line, what an OnShowCredit
    // handler raises (that line stays unreported), and EInvalidOperation when
    // the finished frame cannot be shown for want of a parent.
    virtual void Paint();

    // One step of the animation; the timer's handler. Raises what Paint
    // raises, what an AfterLastCredit handler raises, and EInvalidOperation
    // without a parent (before anything moves).
    void TimerFired(QObject *Sender);

    // Puts the scroll one line height below the bottom edge; no repaint.
    // Raises EInvalidOperation without a parent, before anything changes.
    void Reset();

    // The surface frames are composed on. Replacing it lets a caller watch
    // every drawing operation of a frame.
    TBitmapCanvas &BitmapCanvas() { return *FBitmap; }
    void SetBitmapCanvas(std::unique_ptr<TBitmapCanvas> Canvas);

protected:
    virtual void DoShowCredit(const QString &CreditText);
    virtual void DoAfterLastCredit();

    void Rewind();
    void BackgroundImageChanged();

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // A credit line as its markup reads with the credits font's colour. A
    // line that the markup refuses keeps its error, raised again wherever a
    // frame reaches the line.
    struct TParsedLine
    {
        QString Text;
        TColor Color = clBlack;
        bool Bold = false;
        bool Italic = false;
        bool Underline = false;
        std::exception_ptr Error;
    };
    // How far a frame goes: it handles the lines before End, and with a
    // Failure (of line End) it ends there, without its border, and is not
    // shown.
    struct TFrameExtent
    {
        int End = 0;
        std::exception_ptr Failure;
    };
    // What belongs to the current lines and goes with them: how each reads
    // (for the credits font colour ParsedColor, read again when that
    // changes), and the messages of the failures already reported.
    struct TLinesState
    {
        std::vector<TParsedLine> Parsed;
        TColor ParsedColor = clBlack;
        bool ParsedValid = false;
        QSet<QString> ReportedFailures;
    };

    // The copy of a finished frame to the control's own canvas, which
    // outside a paint event needs a parent.
    void CanvasDraw(const QImage &Frame);

    // Runs an event of the control's own at the boundary to Qt (see above).
    template<class F>
    void Event(F &&Body) noexcept;
    void Invalidate();
    void RequireParent() const;
    const std::vector<TParsedLine> &ParsedLines();
    // The lines that a frame of the current state handles.
    TFrameExtent FrameExtent();
    // Reports the lines that the frame of the current state draws for the
    // first time in this pass; raises what a handler raises.
    void ReportNewLines();
    // Composes the frame of Extent on the bitmap; raises its Failure after
    // its lines, without the border.
    void ComposeFrame(const TFrameExtent &Extent);
    void UpdateTimer();
    void UpdateOpaque();
    // Whether the frame on the screen is one of Size, in logical pixels.
    bool ShownFrameFits(QSize Size) const;
    void UpdateAccessibleDescription();
    void AccessibleStateChanged(bool ScrollingBefore, bool VisibleBefore);

    void SetCreditsGuarded(const QStringList &Value);
    void SetAnimateGuarded(bool Value);
    QFont CreditsQFont() const;
    void SetCreditsQFont(const QFont &Value);
    QPixmap BackgroundPixmap() const;
    void SetBackgroundPixmap(const QPixmap &Value);

    QStringList FCredits;
    TFont FFont;
    TColor FBackgroundColor = clBlack;
    QImage FBackgroundImage;
    TColor FBorderColor = clWhite;
    bool FAnimate = false;
    uint FInterval = 50;
    QTimer *FTimer = nullptr;
    bool FTimerEnabled = false;
    // TPos, YPos and LastShownIndex.
    TCreditScroll FScroll;
    std::unique_ptr<TBitmapCanvas> FBitmap;
    // The font of the control's own canvas, which SetAnimate, TimerFired and
    // Reset measure a line in: the platform default until the first
    // TimerFired or Reset gives it the credits font. Until then the scroll
    // starts one line of the platform font below the bottom edge.
    TFont FCanvasFont;
    bool FVisible = true;
    bool FShowBorder = true;

    // The frame on the screen, and whether it was composed since the last
    // invalidation (then a paint event only copies it).
    QImage FShownFrame;
    bool FFreshFrame = false;
    TLinesState FLinesState;
    bool FClicked = false;
    QString FPlainText;
};
