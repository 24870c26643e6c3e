#pragma once

// What a screen reader learns of the converter window beyond the controls'
// own names: the window reads as a window with its title, and the field being
// typed in tells the value its partner now holds.

class QLineEdit;
class QWidget;

// Makes the converter window read as a window, not as a filler. Call before
// anything asks for the window's accessible interface; further calls do
// nothing.
void ExposeConverterAsWindow();

// After a live conversion: Field's accessible description becomes Partner's
// value and scale ("98.6 Fahrenheit"), so the result reaches the user without
// leaving the field. A changed description is announced to the screen reader
// (a DescriptionChanged event); the same one is not written again, so nothing
// is announced.
void DescribePartner(QWidget &Field, const QLineEdit &Partner);
