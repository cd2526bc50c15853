#include "export/plan_file.h"

#include "export/table_text.h"
#include "export/xlsx_workbook.h"

namespace exports {

std::string PlanText(const loan::Plan &plan, FileFormat format, const loan::TextStyle &style,
                     loan::ResultSet results) {
    switch (format) {
    case FileFormat::Csv:
        return CsvText(ScheduleTable(plan, style), CsvDelimiter(style.decimalSeparator));
    case FileFormat::TabSeparated:
        return TabSeparatedText(ScheduleTable(plan, style));
    case FileFormat::Text:
    case FileFormat::ExcelWorkbook:
        break;
    }
    return TerminalText(plan, style, results);
}

std::string WritePlan(filewrite::CarefulFile &file, FileFormat format, const loan::Plan &plan,
                      const loan::TextStyle &style, loan::ResultSet results) {
    if (file.Error() != 0) {
        return filewrite::SystemMessage(file.Error());
    }
    if (format == FileFormat::ExcelWorkbook) {
        std::string why = WriteWorkbook(file, plan, style, results);
        if (!why.empty()) {
            return why;
        }
    } else {
        file.Write(PlanText(plan, format, style, results));
    }
    return file.Commit() ? std::string() : filewrite::SystemMessage(file.Error());
}

std::string WritePlanFile(const std::string &path, FileFormat format, const loan::Plan &plan,
                          const loan::TextStyle &style, loan::ResultSet results) {
    filewrite::CarefulFile file(path);
    return WritePlan(file, format, plan, style, results);
}

} // namespace exports
