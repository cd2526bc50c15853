#include "export/plan_file.h"

#include "export/table_text.h"
#include "export/xlsx_workbook.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace exports {

namespace {

std::string SystemError(int error) {
    return std::strerror(error);
}

// Creates a new, empty file beside `path` under a name of its own; returns its name and
// an open descriptor, or the reason it could not.
struct TemporaryFile {
    std::string name;
    int fd = -1;
};

TemporaryFile CreateBeside(const std::string &path, std::string &error) {
    const std::filesystem::path target(path);
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string name =
            (folder / ("." + target.filename().string() + "." + std::to_string(random()) + ".tmp"))
                .string();
        // 0666 as for any new file: the user's umask decides the rest.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            return {name, fd};
        }
        if (errno != EEXIST) {
            error = SystemError(errno);
            return {};
        }
    }
    error = SystemError(EEXIST);
    return {};
}

bool WriteAll(int fd, const std::string &text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

std::string PlanText(const loan::Plan &plan, FileFormat format, std::string_view decimalSeparator) {
    switch (format) {
    case FileFormat::Csv:
        return CsvText(ScheduleTable(plan, decimalSeparator), CsvDelimiter(decimalSeparator));
    case FileFormat::TabSeparated:
        return TabSeparatedText(ScheduleTable(plan, decimalSeparator));
    case FileFormat::Text:
    case FileFormat::ExcelWorkbook:
        break;
    }
    return TerminalText(plan, decimalSeparator);
}

std::string WritePlanFile(const std::string &path, FileFormat format, const loan::Plan &plan,
                          std::string_view decimalSeparator) {
    std::string error;
    TemporaryFile temporary = CreateBeside(path, error);
    if (temporary.fd < 0) {
        return error;
    }
    if (format == FileFormat::ExcelWorkbook) {
        ::close(temporary.fd);
        error = WriteWorkbook(temporary.name, plan, decimalSeparator);
    } else {
        if (!WriteAll(temporary.fd, PlanText(plan, format, decimalSeparator))) {
            error = SystemError(errno);
        }
        if (::close(temporary.fd) != 0 && error.empty()) {
            error = SystemError(errno);
        }
    }
    if (error.empty() && std::rename(temporary.name.c_str(), path.c_str()) != 0) {
        error = SystemError(errno);
    }
    if (!error.empty()) {
        ::unlink(temporary.name.c_str());
    }
    return error;
}

} // namespace exports
