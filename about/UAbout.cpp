#include "UAbout.h"

#include "ui_UAbout.h"

#include "Buttons.h"
#include "Credits.h"
#include "Fonts.h"
#include "Forms.h"
#include "ScreenCentre.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QHash>
#include <QHideEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QWindow>

namespace {

// The result of closing the window from its caption bar (or Alt+F4).
constexpr int CloseResult = 2;

// What every About window shows alike, made once for the process and kept
// until the application ends: a window is made at every opening, and making
// these again each time would only grow the process.
struct TAboutPictures
{
    // The window's empty icon (see the constructor).
    QIcon NoIcon;
    // The About picture rendered for a screen density.
    QHash<qreal, QPixmap> Pictures;
};

TAboutPictures *&PicturesSlot()
{
    static TAboutPictures *pictures = nullptr;
    return pictures;
}

TAboutPictures &Pictures()
{
    TAboutPictures *&pictures = PicturesSlot();
    if (!pictures) {
        pictures = new TAboutPictures;
        QPixmap noIcon(16, 16);
        noIcon.fill(Qt::transparent);
        pictures->NoIcon = QIcon(noIcon);
        // Pixmaps outlive no application: freed while it ends.
        qAddPostRoutine([] {
            delete PicturesSlot();
            PicturesSlot() = nullptr;
        });
    }
    return *pictures;
}

// The About picture at the screen's density. The layout's 170-pixel picture
// serves a screen of ordinary density; a denser one gets the 340-pixel
// rendering, which Qt scales to what the density asks for, where the small
// picture would be blown up and blurred.
QPixmap AboutPicture(const QPixmap &LayoutPicture, qreal DevicePixelRatio)
{
    if (DevicePixelRatio <= 1)
        return LayoutPicture;
    QPixmap &picture = Pictures().Pictures[DevicePixelRatio];
    if (picture.isNull()) {
        QIcon large;
        large.addFile(QStringLiteral(":/about/about@2x.png"));
        picture = large.pixmap(LayoutPicture.deviceIndependentSize().toSize(), DevicePixelRatio);
    }
    return picture;
}

} // namespace

TFormAbout::TFormAbout(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TFormAbout>())
{
    // Reading the layout starts the credits' animation: the lines and their
    // font are in place before Animate switches it on. The credits font's
    // point size in the layout is read by the control as 96-dpi pixels
    // (8 points = 11 pixels), so it needs no correction here.
    ui->setupUi(this);

    Button1 = ui->Button1;
    Image1 = ui->Image1;
    ScrollingCredits1 = ui->ScrollingCredits1;
    Image1->setPixmap(AboutPicture(Image1->pixmap(), devicePixelRatioF()));

    // "Tahoma" with 11-pixel characters. Only the window and the OK button
    // use it; the credits have their own.
    setFont(LayoutFont(QStringLiteral("Tahoma"), -11));
    // The button face, following the desktop theme.
    setBackgroundRole(QPalette::Button);

    // A dialog frame: caption and close box only, no icon, never resized.
    // Without an icon of its own the window would show the application's.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setWindowIcon(Pictures().NoIcon);
    setFixedSize(size());
    // Centred at every showing on the screen of the window that opened it;
    // not on a restore from the task bar.
    CentreFrameWhenShown(this);

    // A button with a modal result ends the modal run with it when clicked,
    // whether by the mouse, plain Enter or Space.
    for (QPushButton *button : findChildren<QPushButton *>()) {
        ClickOnPlainEnter(button, Application->Keyboard());
        const int result = button->property("ModalResult").toInt();
        if (result != 0)
            connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    }
}

TFormAbout::~TFormAbout() = default;

void TFormAbout::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) {
        QWidget *active = QApplication::activeWindow();
        if (active != this)
            FActiveBefore = active;
    }
    QDialog::showEvent(event);
}

void TFormAbout::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // Not every window system hands the activation back to the window the
    // user came from; without it the converter would take no keys until
    // clicked. Its focus widget comes back with it.
    if (!event->spontaneous() && FActiveBefore && FActiveBefore->isVisible())
        FActiveBefore->activateWindow();
    FActiveBefore = nullptr;
}

void TFormAbout::closeEvent(QCloseEvent *event)
{
    // A dialog would reject (result 0); closing this window cancels.
    if (isVisible())
        done(CloseResult);
    event->accept();
}

void TFormAbout::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // The window cannot be minimised, but some window managers offer it the
    // button all the same. Minimised, it would leave the converter in sight
    // and taking no input, with nothing on the screen to say why: it comes
    // back at once, in front and active.
    if (event->type() == QEvent::WindowStateChange && windowState().testFlag(Qt::WindowMinimized))
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!isVisible() || !windowState().testFlag(Qt::WindowMinimized))
                    return;
                setWindowState(windowState() & ~Qt::WindowMinimized);
                show();
                raise();
                activateWindow();
            },
            Qt::QueuedConnection);
}

void TFormAbout::keyPressEvent(QKeyEvent *event)
{
    // No button of this window cancels, so Escape closes nothing.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
