#pragma once
// The programs' entry points, chosen by main.
#include "hosts/Options.h"

// Without a window, on the virtual clock; with --snapshots (or when there is no display) a tour
// through the book's states that writes a picture of each.
int runHeadless(const Options& options);

// The book in a window; kNoDisplay when no display could be opened.
int runDesktop(const Options& options);
constexpr int kNoDisplay = -1;
