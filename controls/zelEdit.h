#pragma once

#include <QLineEdit>

// Placeholder until the focus-highlighting edit lands.
class TzelEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TzelEdit(QWidget *parent = nullptr);
};
