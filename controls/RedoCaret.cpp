/*
 * Clamps an edit's caret to its text's length.
 */
#include "RedoCaret.h"

#include <QLineEdit>

void KeepCaretInText(QLineEdit &Edit)
{
    // With abc, 3 stays and 4 becomes 3.
    if (Edit.cursorPosition() > Edit.text().size())
        Edit.setCursorPosition(int(Edit.text().size()));
}
