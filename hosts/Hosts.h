#pragma once
// The programs' entry points, chosen by main.
#include "hosts/Options.h"

// Without a window, on the virtual clock; with --snapshots (or when there is no display) a tour
// through the book's states that writes a picture of each.
int runHeadless(const Options& options);

// The book in a window; kNoDisplay when no display could be opened. Once a window has been
// opened it does not return: the program ends with its status when the window closes, without
// waiting for reads still running in the background.
int runDesktop(const Options& options);
constexpr int kNoDisplay = -1;
