#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TFormAbout;
}

// Placeholder until the About window lands.
class TFormAbout : public QDialog
{
    Q_OBJECT

public:
    explicit TFormAbout(QWidget *parent = nullptr);
    ~TFormAbout() override;

private:
    std::unique_ptr<Ui::TFormAbout> ui;
};
