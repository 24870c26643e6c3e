#include "zelEdit.h"

TzelEdit::TzelEdit(QWidget *parent)
    : QLineEdit(parent)
{
}
