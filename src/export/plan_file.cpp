/*
 * Writes a plan into a CarefulFile and commits it, through the step that the comparison files
 * share. PlanText picks the view's table as CSV or tab-separated text, or the terminal text for
 * Text. WriteInFormat checks that the file opened, then either runs the workbook writers for
 * ExcelWorkbook or writes the text, and commits. WritePlan and WritePlanFile only bind a plan to
 * those two paths.
 */
#include "export/plan_file.h"

#include "export/table_text.h"
#include "export/workbook_writers.h"

namespace exports {

std::string PlanText(const loan::Plan &plan, FileFormat format, const loan::TextStyle &style,
                     loan::ResultSet results, loan::PlanView view) {
    switch (format) {
    case FileFormat::Csv:
        return CsvText(ViewTable(plan, style, view), CsvDelimiter(style.decimalSeparator));
    case FileFormat::TabSeparated:
        return TabSeparatedText(ViewTable(plan, style, view));
    case FileFormat::Text:
    case FileFormat::ExcelWorkbook:
        break;
    }
    return TerminalText(plan, style, results, view);
}

std::string
WriteInFormat(filewrite::CarefulFile &file, FileFormat format,
              const std::function<std::string()> &text,
              const std::function<bool(const WorkbookWriters &, std::string &why)> &workbook) {
    // A file that failed when opened is reported at once, before any text or workbook is built.
    if (file.Error() != 0) {
        return filewrite::SystemMessage(file.Error());
    }
    if (format == FileFormat::ExcelWorkbook) {
        std::string why;
        const std::optional<WorkbookWriters> writers = FindWorkbookWriters(why);
        // FindWorkbookWriters and the workbook callback both report into why, which is returned as
        // it is; the commit is then skipped.
        if (!writers || !workbook(*writers, why)) {
            return why;
        }
    } else {
        file.Write(text());
    }
    // The empty string means success; on failure the message comes from the error the file
    // recorded.
    return file.Commit() ? std::string() : filewrite::SystemMessage(file.Error());
}

std::string WritePlan(filewrite::CarefulFile &file, FileFormat format, const loan::Plan &plan,
                      const loan::TextStyle &style, loan::ResultSet results, loan::PlanView view) {
    return WriteInFormat(
        file, format, [&] { return PlanText(plan, format, style, results, view); },
        [&](const WorkbookWriters &writers, std::string &why) {
            return writers.plan(file, plan, style, results, view, why);
        });
}

std::string WritePlanFile(const std::string &path, FileFormat format, const loan::Plan &plan,
                          const loan::TextStyle &style, loan::ResultSet results,
                          loan::PlanView view) {
    filewrite::CarefulFile file(path);
    return WritePlan(file, format, plan, style, results, view);
}

} // namespace exports
