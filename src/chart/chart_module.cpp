// The chart's module for the command line (chart/chart_module.h).
#include "chart/chart_module.h"

#include "chart/chart_picture.h"
#include "qttext/text_style.h"

#include <QApplication>
#include <QFile>
#include <QLocale>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <type_traits>

namespace {

// Qt keeps the arguments it was given for the application's whole life: they live with
// it, made before it.
struct DrawingArguments {
    explicit DrawingArguments(const char *program)
        : name(program != nullptr ? program : "") {}
    std::string name;
    std::string platformOption = "-platform";
    std::string platform = "offscreen";
    int argc = 3;
    std::array<char *, 4> argv = {name.data(), platformOption.data(), platform.data(), nullptr};
};

// Qt's own notes (a missing runtime folder, a platform's limits) are no concern of the
// command line's user, whose standard error carries the program's lines alone; Qt's
// critical and fatal messages still go through.
void QuietMessages(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fputs(
            (QStringLiteral("pianorate: ") + qFormatLogMessage(type, context, message) + u'\n')
                .toLocal8Bit()
                .constData(),
            stderr);
    }
}

// Qt asks for the user's runtime folder as it starts, and makes one (in the temporary
// folder, or where XDG_RUNTIME_DIR names a folder that is not there) when the session
// gave none it can use. A picture needs none: then Qt is given a private folder of the
// program's own, removed once Qt has started (so that even a kill while drawing leaves
// nothing), and again at the end, should Qt have made it anew.
class PrivateRuntimeFolder {
public:
    PrivateRuntimeFolder() {
        const char *given = std::getenv("XDG_RUNTIME_DIR");
        struct stat status {};
        if (given != nullptr && *given != '\0' && ::lstat(given, &status) == 0 &&
            S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
            (status.st_mode & 0777) == 0700) {
            return; // the session's own, as Qt takes it
        }
        const char *temporary = std::getenv("TMPDIR");
        std::string name = (temporary != nullptr && *temporary != '\0' ? temporary : "/tmp") +
                           std::string("/pianorate-XXXXXX");
        if (::mkdtemp(name.data()) != nullptr) {
            folder_ = name;
            ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
        }
    }
    ~PrivateRuntimeFolder() { Remove(); }
    PrivateRuntimeFolder(const PrivateRuntimeFolder &) = delete;
    PrivateRuntimeFolder &operator=(const PrivateRuntimeFolder &) = delete;

protected:
    void Remove() const {
        if (!folder_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
    }

private:
    std::string folder_;
};

class DrawingApplication : private DrawingArguments,
                           private PrivateRuntimeFolder,
                           public QApplication {
public:
    explicit DrawingApplication(const char *program)
        : DrawingArguments(program)
        , QApplication(DrawingArguments::argc, DrawingArguments::argv.data()) {
        Remove();
    }
};

} // namespace

extern "C" {

__attribute__((visibility("default"))) QCoreApplication *
PianoRateChartApplication(const char *program) {
    qInstallMessageHandler(QuietMessages);
    return new DrawingApplication(program);
}

__attribute__((visibility("default"))) bool PianoRateChartFile(const loan::Plan &plan,
                                                               const char *path, std::string &why) {
    const std::optional<chart::PictureFormat> format =
        chart::PictureFormatOf(QFile::decodeName(path));
    if (!format) {
        why = "il grafico si scrive solo in PNG (.png) o SVG (.svg)";
        return false;
    }
    why = chart::WriteChartFile(path, *format, plan, qttext::TextStyleOf(QLocale()));
    return why.empty();
}

} // extern "C"

// The types the command line looks the functions up as.
static_assert(std::is_same_v<decltype(&PianoRateChartApplication), chart::MakeApplicationFunction>);
static_assert(std::is_same_v<decltype(&PianoRateChartFile), chart::WriteFileFunction>);
