#pragma once

// The About window: the program's picture, its scrolling credits and an OK
// button, made for one modal showing. Everything it shows comes from its
// layout (UAbout.ui); the code below only supplies what a Qt layout cannot
// say: pixel fonts, the dialog frame, the centring and the modal results.

#include <QDialog>

#include <memory>

class QCloseEvent;
class QEvent;
class QKeyEvent;
class QLabel;
class QPushButton;
class TDialogSession;
class TScrollingCredits;

namespace Ui {
class TFormAbout;
}

class TFormAbout : public QDialog
{
    Q_OBJECT

public:
    // Parent: the window it is opened over (placement, stacking and the
    // modal session's opener); whoever makes it frees it.
    explicit TFormAbout(QWidget *parent = nullptr);
    ~TFormAbout() override;

    // Ends the modal run with Result; tells the session first, while the
    // window still has the keyboard.
    void done(int Result) override;

    // The controls of the layout, owned by the window.
    QPushButton *Button1 = nullptr;
    QLabel *Image1 = nullptr;
    TScrollingCredits *ScrollingCredits1 = nullptr;

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Shows the About picture rendered for the density of the screen the
    // window is on.
    void ChoosePicture();

    std::unique_ptr<Ui::TFormAbout> ui;
    std::unique_ptr<TDialogSession> FSession;
};
