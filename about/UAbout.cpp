#include "UAbout.h"

#include "ui_UAbout.h"

TFormAbout::TFormAbout(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TFormAbout>())
{
    ui->setupUi(this);
}

TFormAbout::~TFormAbout() = default;
