#pragma once

// Workaround: a line edit that selects its text as it gains the focus (Tab,
// Shift+Tab, the first field of a window that opens) has its value said
// twice by the screen reader: once for the selection, once for the focus.
// Seen: Orca 43 on X11 (Debian 12, Xvfb and openbox), Qt 6.4.2, xcb plugin,
//   Qt's AT-SPI bridge: Tab from 37 in Celsius said "98.6", "selected", then
//   "Fahrenheit panel", "Fahrenheit text", "98.6 selected", "37 Celsius".
//   Qt announces the selection from within the focus-in event (the select
//   all of QLineEdit::focusInEvent, and the field's own), and the focus only
//   after it, once the event has been handled (QWidget::setFocus); Orca,
//   whose Qt script says a selection in any object, says that one while the
//   focus is still on the field left, and then the whole field with its
//   value. A GTK entry's selection, which comes to Orca's GTK script from the
//   focused object only, is said once.
// Qt bug: none named; the order is that of Qt 6.4.2's QWidget::setFocus
//   (src/widgets/kernel/qwidget.cpp: the FocusIn event, then
//   QAccessible::Focus) and QLineEditPrivate::_q_selectionChanged
//   (qlineedit_p.cpp), which announces every selection as it is made.
// Covered by: tst_screenreader (focusSpeaksTheNewFieldsValueOnce,
//   userSelectionsAreStillSpoken), tst_accessibility
//   (selectionAnnouncedAgainAfterTheFocus).
// Drop when: Qt announces a widget's focus before the widget handles its
//   focus-in event, or the screen reader leaves a selection in an unfocused
//   object unsaid (run tst_screenreader without it).
// See docs/accessibility.md.
//
// Once the focus gain is over (and Qt has announced it), the field's
// selection is announced again, as it stands. A screen reader that says a
// selection only when it changed says nothing for it: it learnt the
// selection with the focus. Orca leaves the first announcements unsaid too,
// since a newer one of the same object is waiting behind them. A focus by
// the mouse, which selects nothing as it comes, is left as it is, and so is
// every selection the user makes in the field.

class QLineEdit;

// For as long as Edit lives. Chosen in Windowing.cpp, where Qt has its AT-SPI
// bridge.
void AnnounceSelectionAfterFocus(QLineEdit *Edit);
