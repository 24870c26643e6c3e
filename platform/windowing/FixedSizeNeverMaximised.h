#pragma once

// Workaround: a window of fixed size offered a maximise button, and moved by
// the window manager when it is pressed.
// Seen: mutter 43 on Wayland (Qt's own frame), Qt 6.4.2, wayland plugin: the
//   maximise button, which Qt 6.4 draws on every window whatever its flags,
//   made mutter move the converter or a dialog into the corner of the
//   monitor at its fixed size, and the button then showed the restore
//   picture; openbox 3.6 (xcb) shows the button on the dialogs too.
// Qt bug: none found; Qt's Wayland decoration (bradient) draws the maximise
//   button without looking at Qt::WindowMaximizeButtonHint.
// Covered by: tst_abouthidpi (fixedWindowsAreNeverMaximised).
// Drop when: Qt's Wayland frame leaves the button out for a window of fixed
//   size, and no supported window manager maximises one.
// See docs/desktops/mutter.md, docs/desktops/openbox.md.

class QWidget;

// From now on Window, while its size is fixed, is never maximised: asked to
// be, by its frame or its window manager, it is given back its place at once.
void NeverMaximiseFixedSize(QWidget *Window);
