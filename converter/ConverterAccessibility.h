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
// leaving the field. Qt announces a changed description to the screen reader
// (a DescriptionChanged event) and stays quiet when it is the same.
void DescribePartner(QWidget &Field, const QLineEdit &Partner);
