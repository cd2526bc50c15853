// The program run from a command line: computes one plan with the same calculation as
// the window and writes it to standard output or to a file, without opening a window
// and without a display.
#pragma once

#include <string_view>

namespace cli {

// Exit statuses.
inline constexpr int kDone = 0;
inline constexpr int kNoPlan = 1;     // the plan cannot be shown, or not be written
inline constexpr int kUsageError = 2; // an unknown option, a missing or wrong value

// Whether a text is a number as the window's input boxes take it: decimal digits with
// at most one point, at least one digit, an optional sign before them, nothing else.
bool IsNumberText(std::string_view text);

// Runs the command line given to the program; returns the exit status.
int RunCommandLine(int argc, char *argv[]);

} // namespace cli
