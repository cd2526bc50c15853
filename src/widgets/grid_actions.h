// What a schedule grid offers beyond showing the plan: copying cells or rows to the
// clipboard, and exporting the whole plan to a file.
//
// - Ctrl+C, or "Copia" in the grid's context menu, puts the selection on the clipboard
//   as tab-separated text and as an HTML table, texts as the grid shows them; whole
//   rows come with the header row first. The empty row under the header is never
//   copied. With nothing selected the current cell is copied.
// - "Esporta piano…" asks for a file (CSV or Excel workbook), proposing the plan's name
//   in the folder saved in last (widgets/document_service.h), and writes the plan there.
// - The context menu opens with a right click, Shift+F10 or the Menu key; a window may
//   add items of its own at its end.
// The file dialog and the message box sit behind replaceable functions, so that tests
// need neither.
#pragma once

#include "calc/plan_texts.h"
#include "export/plan_file.h"
#include "widgets/document_service.h"
#include "widgets/save_file.h"
#include "widgets/warning.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QMimeData;
class QTableView;
class QWidget;

namespace widgets {

class ScheduleGrid;

// A file to export to, and its format.
struct ExportTarget {
    QString path;
    exports::FileFormat format = exports::FileFormat::Csv;
};

inline const QString kCopyActionText = QStringLiteral("&Copia");
inline const QString kExportActionText = QStringLiteral("&Esporta piano…");

class GridActions : public QObject {
    Q_OBJECT

public:
    // Asks the user for the file, proposing a path; no value when the user cancelled.
    using FileChooser =
        std::function<std::optional<ExportTarget>(QWidget *parent, const QString &proposed)>;

    // Serves `grid` for its whole life (the grid owns it), reading the plan it shows.
    // `documents` outlives it: the window's, shared with its other documents.
    GridActions(ScheduleGrid *grid, DocumentService &documents);

    void SetFileChooser(FileChooser choose) { chooseFile_ = std::move(choose); }
    // An item of the window's own at the end of the context menu, after a separator.
    void AddMenuItem(const QString &text, std::function<void()> act) {
        extraItems_.push_back({text, std::move(act)});
    }

    // The clipboard content for the grid's selection; null when there is nothing to copy.
    std::unique_ptr<QMimeData> SelectionData() const;
    void Copy() const;
    // Exports the plan the grid shows, in the view given (a window showing the plan
    // year by year exports that).
    void Export(loan::PlanView view = loan::PlanView::Schedule);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowMenu(const QPoint &globalPosition);
    QPoint KeyboardMenuPosition() const;

    ScheduleGrid *grid_;
    DocumentService &documents_;
    FileChooser chooseFile_;
    struct MenuItem {
        QString text;
        std::function<void()> act;
    };
    std::vector<MenuItem> extraItems_;
};

// Writes the text of a cell, by the plan's row (the grid's row less the empty one) and
// the grid's column, as copied.
using CellWriter = std::function<void(std::string &out, int row, int column)>;

// The clipboard content for the selection of a grid laid out as the schedule's (row 0
// the empty row under the header, column 0 the fixed column, never selected), as
// GridActions copies it: tab-separated text and an HTML table, whole rows with the
// column titles first, the current cell alone when nothing is selected. Null when there
// is nothing to copy. A grid without the empty row gives firstRow 0.
std::unique_ptr<QMimeData> SelectionData(const QTableView &grid,
                                         const std::function<std::string_view(int)> &title,
                                         const CellWriter &appendCell, int firstRow = 1);

// The same for a grid that shows `plan` in one of its views, row for row: the schedule
// (as the schedule grid shows it) or the plan year by year (loan::PlanByYear, in
// loan::YearColumns). What a grid of the plan year by year copies; firstRow as above.
std::unique_ptr<QMimeData> PlanViewSelectionData(const QTableView &grid, const loan::Plan &plan,
                                                 const loan::TextStyle &style, loan::PlanView view,
                                                 int firstRow = 1);

// The file dialog: Excel workbook or CSV, the name's suffix matching the format.
std::optional<ExportTarget> ChooseExportFile(QWidget *parent, const QString &proposed);

} // namespace widgets
