#pragma once

// The program from its first line to its end, as main() runs it: the answers
// to --help and --version, Qt's start with a plain word when no display can
// be opened, Qt's own texts in the user's language, the window icon, the idle
// caret, the application object, held keys as the X server can report them,
// and the converter window with the message loop until it is closed.

#include <functional>

// Returns the program's exit status. BeforeRun, if given, runs once the
// converter window exists and before it is shown and the message loop starts:
// the one place where a program built around this start (a benchmark, a test
// that watches the program) adds what it needs, with everything else exactly
// as a user gets it.
int RunCalorimo(int argc, char *argv[], const std::function<void()> &BeforeRun = {});
