#include "Credits.h"

TScrollingCredits::TScrollingCredits(QWidget *parent)
    : QWidget(parent)
{
}
