#include "export/plan_file.h"

#include "export/table_text.h"
#include "export/xlsx_workbook.h"

namespace exports {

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

std::string WritePlan(filewrite::CarefulFile &file, FileFormat format, const loan::Plan &plan,
                      std::string_view decimalSeparator) {
    if (file.Error() != 0) {
        return filewrite::SystemMessage(file.Error());
    }
    if (format == FileFormat::ExcelWorkbook) {
        std::string why = WriteWorkbook(file, plan, decimalSeparator);
        if (!why.empty()) {
            return why;
        }
    } else {
        file.Write(PlanText(plan, format, decimalSeparator));
    }
    return file.Commit() ? std::string() : filewrite::SystemMessage(file.Error());
}

std::string WritePlanFile(const std::string &path, FileFormat format, const loan::Plan &plan,
                          std::string_view decimalSeparator) {
    filewrite::CarefulFile file(path);
    return WritePlan(file, format, plan, decimalSeparator);
}

} // namespace exports
