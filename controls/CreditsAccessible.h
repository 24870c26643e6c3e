#pragma once

// What assistive technology finds in a TScrollingCredits: the lines as plain,
// read-only text, and whether they scroll.

// Makes Qt's accessibility ask us for the interface of every credits control.
// Once is enough; later calls do nothing.
void InstallCreditsAccessibility();
