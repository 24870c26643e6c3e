#pragma once

// Workaround: after a Redo, QLineEdit can leave the caret past the end of the
// text, and a character typed then goes in after a blank that it pads the
// text with.
// Seen: Qt 6.4.2, offscreen plugin (the edit's own logic, the same on every
//   platform): abc pasted over 0, 5 typed, Undo twice, Redo: abc with the
//   caret at 4; the minus key then made "abc -", reported as a text with a
//   blank. Found by the model-based test.
// Qt bug: none found; the Redo of an insertion that an Undo took back puts the
//   caret after where that insertion ended in the text of then.
// Covered by: tst_form1_edits (typingAfterRedoStaysInTheText),
//   tst_fieldsmodel.
// Drop when: QLineEdit keeps the caret within the text after Redo.

class QLineEdit;

// Before anything is typed into Edit: a caret past the end of its text goes
// back to the end.
void KeepCaretInText(QLineEdit &Edit);
