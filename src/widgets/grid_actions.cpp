/*
 * Serves copying and exporting for a schedule grid. GridActions filters the events of the grid and
 * of its viewport, and turns Ctrl+C, the menu key and context-menu events into a copy or a context
 * menu. A copy runs from the member SelectionData through PlanViewSelectionData to the free
 * SelectionData. That function folds the selection ranges into one column bitmask per row, lays
 * the cell texts out in one buffer and renders them as tab-separated text and as an HTML table.
 * Export asks the replaceable file chooser for a target, passes the path to the document service
 * and writes the plan under a wait cursor.
 */
#include "widgets/grid_actions.h"

#include "calc/plan_texts.h"
#include "export/table_text.h"
#include "qttext/utf8_text.h"
#include "widgets/context_menu_key.h"
#include "widgets/schedule_grid.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

#include <span>
#include <vector>

namespace widgets {

namespace {

// The export formats the file dialog offers, in its order, and what each writes.
constexpr std::array<exports::FileFormat, 2> kExportFileFormats = {
    exports::FileFormat::ExcelWorkbook, exports::FileFormat::Csv};
// Takes the dialog filter and the file suffix of a format from exports::WordsOf, so that
// kExportFormats stays in step with kExportFileFormats, index for index.
constexpr SaveFormat SaveFormatOf(exports::FileFormat format) {
    return {exports::WordsOf(format).filter.data(), exports::WordsOf(format).suffix.data()};
}
// Entry i describes format i of kExportFileFormats. ChooseExportFile passes both arrays, and
// Export proposes the suffix of entry 0, the Excel workbook.
constexpr std::array<SaveFormat, 2> kExportFormats = {SaveFormatOf(kExportFileFormats[0]),
                                                      SaveFormatOf(kExportFileFormats[1])};

// Selected columns of a row as bits (bit c for column c).
using ColumnBits = unsigned;

} // namespace

// Parented to the grid, so the grid deletes it.
GridActions::GridActions(ScheduleGrid *grid, DocumentService &documents)
    : QObject(grid)
    , grid_(grid)
    , documents_(documents)
    , chooseFile_(ChooseExportFile) {
    setObjectName(QStringLiteral("GridActions"));
    // Key events are taken from the grid itself; context-menu events may come from either object.
    grid_->installEventFilter(this);
    grid_->viewport()->installEventFilter(this);
}

std::unique_ptr<QMimeData> SelectionData(const QTableView &grid,
                                         const std::function<std::string_view(int)> &title,
                                         const CellWriter &appendCell, int firstRow) {
    const int rowCount = grid.model()->rowCount();
    const int columnCount = grid.model()->columnCount();
    // A whole row: every column but the first, which is never selected.
    const ColumnBits allColumns = (1U << columnCount) - 1;
    const ColumnBits rowBits = allColumns & ~1U;

    // The selection as columns per row; the rows above firstRow (the empty row) never count.
    std::vector<ColumnBits> selected(static_cast<std::size_t>(rowCount), 0);
    // Each range is a rectangle. Its columns become one mask, which is OR-ed into every row it
    // covers, so overlapping or disjoint ranges merge. Rows above firstRow are clamped away, and
    // rows past the model's end are dropped.
    for (const QItemSelectionRange &range : grid.selectionModel()->selection()) {
        ColumnBits bits = 0;
        for (int c = range.left(); c <= range.right(); ++c) {
            bits |= 1U << c;
        }
        for (int r = std::max(range.top(), firstRow); r <= range.bottom() && r < rowCount; ++r) {
            selected[static_cast<std::size_t>(r)] |= bits;
        }
    }
    std::vector<int> rows;
    bool wholeRows = true;
    ColumnBits columns = 0;
    for (int r = firstRow; r < rowCount; ++r) {
        const ColumnBits bits = selected[static_cast<std::size_t>(r)];
        if (bits != 0) {
            rows.push_back(r);
            columns |= bits;
            // wholeRows stays true only if every selected row covers every column but 0. With 5
            // columns, a row with bits 0b01110 lacks column 4 and turns it false.
            wholeRows = wholeRows && (bits & rowBits) == rowBits;
        }
    }
    const QModelIndex current = grid.currentIndex();
    // The fallback also clears wholeRows, so a single cell never gets a title row.
    if (rows.empty() && current.isValid() && current.row() >= firstRow) {
        // Nothing selected: the current cell alone.
        rows.push_back(current.row());
        wholeRows = false;
        columns = 1U << current.column();
        selected[static_cast<std::size_t>(current.row())] = columns;
    }
    // Null when nothing is selected and the current cell is invalid or lies on a row above
    // firstRow.
    if (rows.empty()) {
        return nullptr;
    }
    if (wholeRows) {
        // Whole rows copy every column, including column 0, which no selection holds.
        columns = allColumns;
    }

    // The union of the columns of all rows, in ascending order. A ragged selection becomes a
    // rectangle whose missing cells are left empty.
    std::vector<int> columnList;
    for (int c = 0; c < columnCount; ++c) {
        if ((columns & (1U << c)) != 0) {
            columnList.push_back(c);
        }
    }
    // Every text once, row by row, into one buffer; cells of a row left out of the
    // selection stay empty.
    std::string texts;
    std::vector<std::size_t> ends; // where each cell's text ends in `texts`
    // Only a capacity hint: about ten bytes a cell, plus one row for the titles.
    texts.reserve((rows.size() + 1) * columnList.size() * 10);
    ends.reserve((rows.size() + 1) * columnList.size());
    if (wholeRows) {
        for (const int c : columnList) {
            // The titles form the first row only for whole rows; each row still adds exactly
            // columnList.size() ends.
            texts += title(c);
            ends.push_back(texts.size());
        }
    }
    for (const int r : rows) {
        const ColumnBits bits = wholeRows ? columns : selected[static_cast<std::size_t>(r)];
        for (const int c : columnList) {
            if ((bits & (1U << c)) != 0) {
                // The writer gets the plan's row, which is the grid row less firstRow: with
                // firstRow 1, grid row 3 becomes row 2. The column is the grid's.
                appendCell(texts, r - firstRow, c);
            }
            // An end is pushed even for a skipped cell, giving an empty text, so every row keeps
            // the same width.
            ends.push_back(texts.size());
        }
    }
    // The row count is ends.size() divided by the width. For example, 3 whole rows of 4 columns
    // give 16 ends, which make 4 rows with the titles. The lambda refers to local buffers and is
    // only used by the two calls below.
    const exports::TextTable table = {ends.size() / columnList.size(), columnList.size(),
                                      [&texts, &ends, width = columnList.size()](
                                          std::size_t row, std::size_t column, std::string &) {
                                          const std::size_t cell = row * width + column;
                                          // Each cell begins where the previous one ends. With
                                          // ends {3, 3, 8}, cell 1 is empty and cell 2 is bytes 3
                                          // to 8.
                                          const std::size_t begin = cell == 0 ? 0 : ends[cell - 1];
                                          return std::string_view(texts).substr(begin,
                                                                                ends[cell] - begin);
                                      }};

    auto data = std::make_unique<QMimeData>();
    data->setText(QString::fromStdString(exports::TabSeparatedText(table)));
    // HtmlTable is also given wholeRows, the same flag that put the titles first.
    data->setHtml(QString::fromStdString(exports::HtmlTable(table, wholeRows)));
    return data;
}

std::unique_ptr<QMimeData> PlanViewSelectionData(const QTableView &grid, const loan::Plan &plan,
                                                 const loan::TextStyle &style, loan::PlanView view,
                                                 int firstRow) {
    if (view == loan::PlanView::ByYear) {
        // The years are computed once per copy. The writer captures them by reference, and they
        // live until SelectionData returns.
        const std::vector<loan::YearRow> years = loan::PlanByYear(plan);
        const std::span<const loan::YearColumn> columns = loan::YearColumns(plan);
        return SelectionData(
            grid,
            [columns](int c) {
                return loan::YearColumnTitle(columns[static_cast<std::size_t>(c)]);
            },
            [&](std::string &out, int row, int column) {
                // A grid row with no matching year yields an empty cell instead of an out-of-range
                // read.
                if (static_cast<std::size_t>(row) < years.size()) {
                    loan::AppendYearCell(out, plan, years[static_cast<std::size_t>(row)],
                                         columns[static_cast<std::size_t>(column)], style);
                }
            },
            firstRow);
    }
    // In the schedule view, titles come from ScheduleColumns and numbers are written in
    // NumberStyle::Plain.
    const std::span<const loan::ScheduleColumn> columns = loan::ScheduleColumns(plan);
    return SelectionData(
        grid, [columns](int c) { return loan::ColumnTitle(columns[static_cast<std::size_t>(c)]); },
        [&](std::string &out, int row, int column) {
            loan::AppendCell(out, plan, static_cast<std::size_t>(row),
                             columns[static_cast<std::size_t>(column)], loan::NumberStyle::Plain,
                             style);
        });
}

// Null while no plan is shown. Otherwise the copy always uses the schedule view and the default
// firstRow.
std::unique_ptr<QMimeData> GridActions::SelectionData() const {
    const ScheduleModel &model = grid_->Model();
    if (!model.PlanShown()) {
        return nullptr;
    }
    return PlanViewSelectionData(*grid_, *model.PlanShown(), model.Style(),
                                 loan::PlanView::Schedule);
}

void GridActions::Copy() const {
    documents_.Copy(SelectionData());
}

void GridActions::Export(loan::PlanView view) {
    const ScheduleModel &model = grid_->Model();
    // Returns before any dialog when there are no instalments; the menu item is disabled in that
    // same case.
    if (model.InstalmentCount() == 0) {
        return;
    }
    const std::optional<ExportTarget> target =
        chooseFile_(grid_->window(),
                    documents_.Proposal(qttext::FromUtf8(loan::PlanFileName(*model.PlanShown())),
                                        kExportFormats[0].suffix));
    if (!target) {
        return;
    }
    // The path is remembered before writing, so a failed write still records it.
    documents_.Remember(target->path);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // QFile::encodeName turns the path into the local 8-bit file name for the std::string API. An
    // empty error string means success.
    const std::string error =
        exports::WritePlanFile(QFile::encodeName(target->path).toStdString(), target->format,
                               *model.PlanShown(), model.Style(), model.Results(), view);
    // The cursor is restored before any warning, so the message box does not show the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!error.empty()) {
        documents_.WarnNotWritten(QStringLiteral("Il piano"), target->path, error,
                                  kExportFailedTitle);
    }
}

bool GridActions::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    // Accepting ShortcutOverride delivers the key as a KeyPress instead of firing a window
    // shortcut. Only KeyPress acts, so each press copies or opens the menu once.
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        // Key events of the viewport pass through untouched.
        if (watched != grid_) {
            break;
        }
        auto *key = static_cast<QKeyEvent *>(event);
        const bool menuKey = AsksForContextMenu(*key);
        if (!key->matches(QKeySequence::Copy) && !menuKey) {
            break;
        }
        // Ours before any shortcut of the window; the grid's own copy takes one cell only.
        event->accept();
        if (event->type() == QEvent::KeyPress) {
            if (menuKey) {
                ShowMenu(KeyboardMenuPosition());
            } else {
                Copy();
            }
        }
        return true;
    }
    // A mouse request opens the menu at the pointer, a keyboard request under the current cell.
    // Returning true keeps the grid from handling the event itself.
    case QEvent::ContextMenu: {
        auto *menu = static_cast<QContextMenuEvent *>(event);
        ShowMenu(menu->reason() == QContextMenuEvent::Mouse ? menu->globalPos()
                                                            : KeyboardMenuPosition());
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

QPoint GridActions::KeyboardMenuPosition() const {
    // Uses the bottom-left corner of the current cell when it is valid and visible in the
    // viewport, otherwise the viewport's top-left corner. The result is mapped to global
    // coordinates, which QMenu::exec expects.
    const QRect cell = grid_->visualRect(grid_->currentIndex());
    const QPoint local = cell.isValid() && grid_->viewport()->rect().intersects(cell)
                             ? cell.bottomLeft()
                             : QPoint(0, 0);
    return grid_->viewport()->mapToGlobal(local);
}

void GridActions::ShowMenu(const QPoint &globalPosition) {
    QMenu menu(grid_);
    QAction *copy = menu.addAction(kCopyActionText, this, &GridActions::Copy);
    copy->setShortcut(QKeySequence::Copy);
    // The shortcut is shown beside the item, and Qt::WidgetShortcut keeps it from firing outside
    // the menu. Ctrl+C in the grid is handled by eventFilter.
    copy->setShortcutContext(Qt::WidgetShortcut);
    // Enabled when the current cell is below the empty row 0, or when anything is selected.
    copy->setEnabled(grid_->currentIndex().row() >= 1 || grid_->selectionModel()->hasSelection());
    // The menu always exports the schedule view.
    menu.addAction(kExportActionText, this, [this] { Export(); })
        ->setEnabled(grid_->Model().InstalmentCount() > 0);

    // The separator is added only when there are extra items; those follow in the order they were
    // added.
    if (!extraItems_.empty()) {
        menu.addSeparator();
    }
    for (const MenuItem &item : extraItems_) {
        menu.addAction(item.text, this, item.act);
    }

    // Blocks until an item is chosen or the menu is dismissed.
    menu.exec(globalPosition);
}

std::optional<ExportTarget> ChooseExportFile(QWidget *parent, const QString &proposed) {
    // The two arrays are matched index for index.
    return AskForTarget<ExportTarget>(parent, QStringLiteral("Esporta piano"), proposed,
                                      kExportFormats, kExportFileFormats);
}

} // namespace widgets
