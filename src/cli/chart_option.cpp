#include "cli/chart_option.h"

#include "chart/chart_module.h"
#include "filewrite/careful_file.h"

#include <QCoreApplication>
#include <QFile>

#include <dlfcn.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace cli {

namespace {

// The chart's module: beside the program in the build folder, in the program's own
// library folder once installed. Null, with why in `why`, when it cannot be loaded.
void *OpenChartModule(QString &why) {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    for (const char *folder : {".", PIANORATE_MODULE_DIR}) {
        const std::filesystem::path path = program.parent_path() / folder / PIANORATE_CHART_MODULE;
        if (!error && std::filesystem::exists(path)) {
            void *module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (module == nullptr) {
                why = QString::fromLocal8Bit(dlerror());
            }
            return module;
        }
    }
    why = QStringLiteral("manca il modulo " PIANORATE_CHART_MODULE);
    return nullptr;
}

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
    void *module = OpenChartModule(notLoaded_);
    const auto make = module != nullptr ? reinterpret_cast<chart::MakeApplicationFunction>(
                                              dlsym(module, chart::kMakeApplicationName))
                                        : nullptr;
    write_ = module != nullptr
                 ? reinterpret_cast<WriteFunction>(dlsym(module, chart::kWriteFileName))
                 : nullptr;
    if (module != nullptr && (make == nullptr || write_ == nullptr)) {
        notLoaded_ = QString::fromLocal8Bit(dlerror());
        write_ = nullptr;
    }
    if (write_ != nullptr) {
        app_.reset(make(argv[0]));
    } else {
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
