#pragma once

// What both probes of the program (ProgramProbe.cpp on X11,
// WindowsProgramProbe.cpp under Wine) report alike: the names of windows and
// widgets, rectangles, the fields and the focus, each window's named
// controls, and the answer line itself.

#include <QJsonArray>
#include <QJsonObject>
#include <QRect>
#include <QString>

class QWidget;

namespace ProbeState {

// "the converter", "the About window", "the error box", "none", or the class.
QString WindowName(const QWidget *Window);
// The widget's object name, else its class; "none" for no widget.
QString WidgetName(const QWidget *Widget);
// [x, y, width, height]
QJsonArray Rect(const QRect &R);

// Both fields' texts ("celsius", "fahrenheit"), the active window ("active")
// and the focus ("focus").
QJsonObject FieldsAndFocus();

// Into One: "controls", the centre of each named control the window shows
// (a button without a name by its text), and "rects", its rectangle, both in
// screen coordinates.
void AddControls(const QWidget *Window, QJsonObject &One);

// "probe TOKEN {state}" on standard output, at once.
void Answer(quint32 Token, const QJsonObject &State);

} // namespace ProbeState
