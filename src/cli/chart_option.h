// The plan's chart on the command line: --grafico FILE writes it as a PNG or SVG
// picture, with no display.
//
// Drawing needs Qt Widgets and Qt Charts, which the command line otherwise does
// without: they come with the chart's module (chart/chart_module.h), which is loaded
// only when the arguments ask for a chart, and which then makes the application the
// command line runs on.
#pragma once

#include "calc/plan.h"

#include <QString>
#include <QStringList>

#include <memory>

class QCoreApplication;

namespace cli {

// The option's name, as --grafico.
inline const QString kChartOption = QStringLiteral("grafico");

// Whether the arguments name the chart's option in a form the parser takes: --grafico
// or -grafico, alone or with "=FILE".
bool AsksForChart(int argc, char *argv[]);

// Whether a file name asks for a format the chart is written in: ".png" or ".svg", in
// any case.
bool IsChartFileName(const QString &path);

// The application the command line runs on: Qt Core's, or, when the arguments ask for a
// chart, the chart's module's, which can draw.
class CommandLineApplication {
public:
    CommandLineApplication(int &argc, char *argv[]);
    ~CommandLineApplication();
    CommandLineApplication(const CommandLineApplication &) = delete;
    CommandLineApplication &operator=(const CommandLineApplication &) = delete;

    // The program's arguments, as QCoreApplication::arguments() gives them.
    QStringList Arguments() const { return arguments_; }

    // Whether the chart can be drawn: the arguments asked for it and its module is
    // loaded; if not, why not in the user's language (for a chart asked for).
    bool CanDraw() const { return write_ != nullptr; }
    QString WhyNotDrawn() const { return notLoaded_; }

    // Writes the plan's chart to `path`, given CanDraw(); empty, or why the file was not
    // written, in the user's language.
    QString WriteChart(const loan::Plan &plan, const QString &path) const;

private:
    QStringList arguments_;
    using WriteFunction = bool (*)(const loan::Plan &, const char *, std::string &);
    WriteFunction write_ = nullptr;
    QString notLoaded_; // why the module is not loaded, when asked for
    std::unique_ptr<QCoreApplication> app_;
};

} // namespace cli
