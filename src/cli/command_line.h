// The program run from a command line: computes one plan with the same calculation as
// the window and writes it to standard output or to a file, without opening a window
// and without a display.
#pragma once

namespace cli {

// Exit statuses.
inline constexpr int kDone = 0;
inline constexpr int kNoPlan = 1;     // the plan cannot be shown, or not be written
inline constexpr int kUsageError = 2; // an unknown option, a missing or wrong value

// Runs the command line given to the program; returns the exit status.
int RunCommandLine(int argc, char *argv[]);

// For `pianorate FILE` where there is no window to say it: whether FILE holds a
// scenario. kDone if it does; otherwise kUsageError, and why on standard error.
int CheckScenarioToOpen(int argc, char *argv[]);

} // namespace cli
