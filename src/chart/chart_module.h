// What the chart's module (pianorate-chart.so) offers the command line, which loads it
// with dlopen only when asked for a chart (cli/chart_option.h): the names it looks up
// and their types. Both sides are built from the same sources with the same compiler,
// so a loan::Plan passes between them as it is.
#pragma once

#include "calc/plan.h"

#include <string>

class QCoreApplication;

namespace chart {

// Makes the application the command line runs on: one that can draw, on Qt's offscreen
// platform (a picture needs no display, and a display that is set but gone must not stop
// it). Qt sees none of the program's arguments; `program` is its name, as argv[0].
using MakeApplicationFunction = QCoreApplication *(*)(const char *program);
inline constexpr const char *kMakeApplicationName = "PianoRateChartApplication";

// Writes the plan's chart to `path` (in the system's encoding) as PNG or SVG by its
// suffix, with amounts and dates in the regional settings; false when it could not, with
// why in `why`, in the user's language.
using WriteFileFunction = bool (*)(const loan::Plan &plan, const char *path, std::string &why);
inline constexpr const char *kWriteFileName = "PianoRateChartFile";

} // namespace chart
