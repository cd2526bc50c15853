#include "cli/chart_option.h"

#include "chart/chart_module.h"
#include "common/program_module.h"
#include "filewrite/careful_file.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <string>
#include <string_view>

namespace cli {

namespace {

// The descriptors the drawing application needs free as it starts and writes the
// picture: Qt's platform, its fonts and its event loop, and the file's own; with some
// room to spare (it starts with five).
constexpr int kDescriptorsToDraw = 10;

} // namespace

bool AsksForChart(int argc, char *argv[]) {
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument == "--") {
            return false; // what follows is no option
        }
        if (argument.starts_with("--")) {
            argument.remove_prefix(2);
        } else if (argument.starts_with("-")) {
            argument.remove_prefix(1);
        } else {
            continue;
        }
        if (argument == "grafico" || argument.starts_with("grafico=")) {
            return true;
        }
    }
    return false;
}

bool IsChartFileName(const QString &path) {
    return path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive) ||
           path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive);
}

CommandLineApplication::CommandLineApplication(int &argc, char *argv[]) {
    if (!AsksForChart(argc, argv)) {
        app_ = std::make_unique<QCoreApplication>(argc, argv);
        arguments_ = QCoreApplication::arguments();
        return;
    }
    // The drawing application sees none of the arguments (Qt would take some of them
    // for itself); the command line reads them here, as Qt would decode them.
    for (int i = 0; i < argc; ++i) {
        arguments_ << QString::fromLocal8Bit(argv[i]);
    }
    // Qt and the libraries it starts stop the program when they cannot open a file;
    // without room for them the chart is not drawn, and the user is told why, in words
    // read once the application has set the user's language.
    if (!filewrite::DescriptorsFree(kDescriptorsToDraw)) {
        app_ = std::make_unique<QCoreApplication>(argc, argv);
        notLoaded_ = QString::fromStdString(filewrite::SystemMessage(EMFILE));
        return;
    }
    std::string why;
    void *module = loan::OpenProgramModule(PIANORATE_CHART_MODULE, why);
    const auto make = module != nullptr ? loan::ModuleFunction<chart::MakeApplicationFunction>(
                                              module, chart::kMakeApplicationName, why)
                                        : nullptr;
    if (make != nullptr) {
        write_ = loan::ModuleFunction<WriteFunction>(module, chart::kWriteFileName, why);
    }
    if (make != nullptr && write_ != nullptr) {
        app_.reset(make(argv[0]));
    } else {
        notLoaded_ = QString::fromLocal8Bit(why);
        app_ = std::make_unique<QCoreApplication>(argc, argv);
    }
    // The module stays loaded to the end: Qt's objects and plugins come from it.
}

CommandLineApplication::~CommandLineApplication() = default;

QString CommandLineApplication::WriteChart(const loan::Plan &plan, const QString &path) const {
    std::string why;
    if (!write_(plan, QFile::encodeName(path).constData(), why)) {
        return QString::fromStdString(why);
    }
    return {};
}

} // namespace cli
