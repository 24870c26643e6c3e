#pragma once

// The program's side of the desktop tests: a small channel through which a
// test in another process reads what the program shows and asks it for the
// few things a person cannot do (be busy, hold a text in a field).
//
// Requests come as lines on standard input, "TOKEN COMMAND [ARGUMENT]":
//   TOKEN state             the state at once
//   TOKEN busy MS           the program busy for MS ms, then the state
//   TOKEN block             the state, then the program is blocked until the
//                           next line arrives on standard input
//   TOKEN settext FIELD TEXT  the field (Edit1, Edit2) set to TEXT, as a
//                           program sets it (nothing converts), then the
//                           state
//   TOKEN quit              the state, then the program ends as its window's
//                           close ends it
// and as X client messages of type _CALORIMO_PROBE_SYNC sent to the probe's
// own window, the token in the first data word: read in order with the X
// input the program receives (whichever window has the keyboard), answered
// with the state once every input before it is handled, including what its
// handlers posted in turn. Answers are lines on standard output:
// "probe TOKEN {state as JSON}"; the first, token 0, is sent at start and
// names the probe window ({"probe": id}).
//
// The state: both fields' texts, the active window and the focus, every error
// box and About window shown so far, every key and button that reached the
// program, and each visible window with its frame, its screen and the
// centres and rectangles of its named controls (tests/e2e/DesktopSession.h
// reads it). What both probes report alike is in ProbeState.h.

// Installs the probe into the running program; once, before the message loop.
void InstallProgramProbe();
