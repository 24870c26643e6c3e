#include "UAbout.h"

#include "ui_UAbout.h"

#include "Buttons.h"
#include "Credits.h"
#include "Dialogs.h"
#include "Fonts.h"
#include "Forms.h"
#include "ScreenDensity.h"
#include "windowing/Windowing.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QHash>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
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
    // The layout's picture, for a screen of ordinary density.
    QPixmap Layout;
    // The About picture rendered for a denser screen, by its density.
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
QPixmap AboutPicture(qreal DevicePixelRatio)
{
    const QPixmap &layout = Pictures().Layout;
    if (DevicePixelRatio <= 1)
        return layout;
    QPixmap &picture = Pictures().Pictures[DevicePixelRatio];
    if (picture.isNull()) {
        QIcon large;
        large.addFile(QStringLiteral(":/about/about@2x.png"));
        picture = large.pixmap(layout.deviceIndependentSize().toSize(), DevicePixelRatio);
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
    if (Pictures().Layout.isNull())
        Pictures().Layout = Image1->pixmap();
    ChoosePicture();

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
    CentreWhenShown(this);
    UseWindowWorkarounds(this);

    // The dialog of the window that opened it (its parent) while it is up,
    // which it gives the activation back to when it closes; a window that
    // another client destroys ends as by OK. Enter answers it, wherever it
    // is typed; Escape never does (keyPressEvent).
    FSession = std::make_unique<TDialogSession>(parent);
    FSession->Open(this, Button1, {Qt::Key_Return, Qt::Key_Enter});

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

bool TFormAbout::event(QEvent *event)
{
    const bool handled = QDialog::event(event);
    // On another screen, or the same one at another scale: the picture for
    // the density it is drawn at now.
    if (IsDensityChange(event))
        ChoosePicture();
    return handled;
}

void TFormAbout::ChoosePicture()
{
    const QPixmap picture = AboutPicture(Image1->devicePixelRatioF());
    if (Image1->pixmap().cacheKey() != picture.cacheKey())
        Image1->setPixmap(picture);
}

void TFormAbout::done(int Result)
{
    FSession->Ending();
    QDialog::done(Result);
}

void TFormAbout::closeEvent(QCloseEvent *event)
{
    // A dialog would reject (result 0); closing this window cancels.
    if (isVisible())
        done(CloseResult);
    event->accept();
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
