#pragma once

#include <QWidget>

// Placeholder until the scrolling credits land.
class TScrollingCredits : public QWidget
{
    Q_OBJECT

public:
    explicit TScrollingCredits(QWidget *parent = nullptr);
};
