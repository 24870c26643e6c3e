#pragma once

// What assistive technology finds in a TScrollingCredits: a group holding the
// lines as static text, markup left out, each where it stands in the still
// layout, and whether they scroll.

// Makes Qt's accessibility ask us for the interface of every credits control.
// Once is enough; later calls do nothing.
void InstallCreditsAccessibility();
