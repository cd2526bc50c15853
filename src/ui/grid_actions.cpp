/*
 * Adds copying, exporting and row selection to a schedule grid, as an event filter on the grid
 * (keys, context menu) and on its viewport (mouse). Copy turns the selected cells into
 * tab-separated text plus an HTML table on the clipboard. Export asks a replaceable chooser for a
 * file and format, then writes the whole plan with the heading from the source given at
 * construction. Clicks and drags in column 0 select whole rows, with draggingRows_ and anchorRow_
 * kept between mouse events. Model row 0 is an empty row, so instalment r is model row r + 1.
 */
#include "ui/grid_actions.h"

#include "export/table_text.h"
#include "ui/schedule_grid.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

#include <vector>

namespace ui {

namespace {

// The export formats the file dialog offers, in its order.
struct ExportFormat {
    const char *filter;
    const char *suffix;
    exports::FileFormat format;
};
constexpr std::array<ExportFormat, 2> kExportFormats = {{
    {"Cartella di lavoro Excel (*.xlsx)", "xlsx", exports::FileFormat::ExcelWorkbook},
    {"CSV, valori separati (*.csv)", "csv", exports::FileFormat::Csv},
}};

// Selected columns of a row as bits (bit c for column c).
using ColumnBits = unsigned;
// Bits 1 to 4, columns 1 to 4: a selected row holding all of them counts as whole, whatever it
// holds of column 0.
constexpr ColumnBits kAmountColumns = 0b11110;

// The text of an instalment's cell (model row >= 1) as a paste wants it.
std::string CellText(const ScheduleModel &model, int row, int column) {
    // Model row r is Rows()[r - 1], so row 0 must never reach here.
    const auto c = static_cast<std::size_t>(column);
    return std::string(
        exports::SpreadsheetCell(model.Rows()[static_cast<std::size_t>(row - 1)][c], c));
}

} // namespace

// The grid owns this object; mouse events of an item view arrive at its viewport, hence the second
// filter.
GridActions::GridActions(ScheduleGrid *grid, HeadingSource heading, WarningFunction warn)
    : QObject(grid)
    , grid_(grid)
    , heading_(std::move(heading))
    , warn_(std::move(warn))
    , chooseFile_(ChooseExportFile) {
    setObjectName(QStringLiteral("GridActions"));
    grid_->installEventFilter(this);
    grid_->viewport()->installEventFilter(this);
}

std::unique_ptr<QMimeData> GridActions::SelectionData() const {
    const ScheduleModel &model = grid_->Model();
    const int rowCount = model.rowCount();

    // The selection as columns per row; row 0, the empty row, never counts.
    std::vector<ColumnBits> selected(static_cast<std::size_t>(rowCount), 0);
    // Overlapping ranges just OR their bits: rows 0–3 × columns 1–2 give rows 1, 2 and 3 the bits
    // 0b110.
    for (const QItemSelectionRange &range : grid_->selectionModel()->selection()) {
        ColumnBits bits = 0;
        for (int c = range.left(); c <= range.right(); ++c) {
            bits |= 1U << c;
        }
        for (int r = std::max(range.top(), 1); r <= range.bottom() && r < rowCount; ++r) {
            selected[static_cast<std::size_t>(r)] |= bits;
        }
    }
    std::vector<int> rows;
    bool wholeRows = true;
    ColumnBits columns = 0;
    // One row short of columns 1–4 turns the copy into a cell copy: rows with 0b11110 and 0b11111
    // stay whole, one with 0b00110 does not.
    for (int r = 1; r < rowCount; ++r) {
        const ColumnBits bits = selected[static_cast<std::size_t>(r)];
        if (bits != 0) {
            rows.push_back(r);
            columns |= bits;
            wholeRows = wholeRows && (bits & kAmountColumns) == kAmountColumns;
        }
    }
    const QModelIndex current = grid_->currentIndex();
    // Only an instalment cell can stand in for an empty selection; a current cell on row 0 copies
    // nothing.
    if (rows.empty() && current.isValid() && current.row() >= 1) {
        // Nothing selected: the current cell alone.
        rows.push_back(current.row());
        wholeRows = false;
        columns = 1U << current.column();
        selected[static_cast<std::size_t>(current.row())] = columns;
    }
    if (rows.empty()) {
        return nullptr;
    }
    // A whole-row copy takes every column, column 0 too, and a header line.
    if (wholeRows) {
        columns = (1U << kScheduleColumns) - 1;
    }

    std::vector<int> columnList;
    for (int c = 0; c < kScheduleColumns; ++c) {
        if ((columns & (1U << c)) != 0) {
            columnList.push_back(c);
        }
    }
    // Every text once, row by row; cells of a row left out of the selection stay empty.
    std::vector<std::string> texts;
    // One extra row of room for the header line.
    texts.reserve((rows.size() + 1) * columnList.size());
    if (wholeRows) {
        for (const int c : columnList) {
            texts.push_back(kColumnHeaders[static_cast<std::size_t>(c)].toStdString());
        }
    }
    for (const int r : rows) {
        // In a cell copy each row keeps its own columns among the union: row 2 with column 1 and
        // row 4 with column 3 give columns {1, 3} and the rows [x, ""] and ["", y].
        const ColumnBits bits = wholeRows ? columns : selected[static_cast<std::size_t>(r)];
        for (const int c : columnList) {
            texts.push_back((bits & (1U << c)) != 0 ? CellText(model, r, c) : std::string());
        }
    }
    // The lambda reads texts by reference, so the table is only good while texts lives, here until
    // the return.
    const exports::TextTable table = {
        texts.size() / columnList.size(), columnList.size(),
        [&texts, width = columnList.size()](std::size_t row, std::size_t column) {
            return std::string_view(texts[row * width + column]);
        }};

    auto data = std::make_unique<QMimeData>();
    // Both forms go out, so that each paste target takes the one it reads.
    data->setText(QString::fromStdString(exports::TabSeparatedText(table)));
    data->setHtml(QString::fromStdString(exports::HtmlTable(table, wholeRows)));
    return data;
}

void GridActions::Copy() const {
    if (std::unique_ptr<QMimeData> data = SelectionData()) {
        // The clipboard takes ownership of the data; with nothing to copy the clipboard keeps what
        // it had.
        QGuiApplication::clipboard()->setMimeData(data.release());
    }
}

void GridActions::Export() {
    const ScheduleModel &model = grid_->Model();
    // An empty plan opens no dialog at all.
    if (model.InstalmentCount() == 0) {
        return;
    }
    const std::optional<ExportTarget> target = chooseFile_(grid_->window());
    if (!target) {
        return;
    }
    // The heading is read only after a file was chosen, so it matches the panel as it is now.
    const PlanHeading heading = heading_();
    exports::PlanDocument plan;
    plan.description = heading.description;
    plan.results = heading.results;
    // Separator of the default locale, the same as the window's text style.
    plan.decimalSeparator = QLocale().decimalPoint().toStdString();
    plan.rows = model.Rows();

    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::string error =
        exports::WritePlanFile(QFile::encodeName(target->path).toStdString(), target->format, plan);
    // Restored before the warning, which would otherwise show the busy cursor.
    QApplication::restoreOverrideCursor();
    if (!error.empty()) {
        warn_(
            QStringLiteral("Il piano non è stato scritto in %1: %2.")
                .arg(QDir::toNativeSeparators(target->path), QString::fromLocal8Bit(error.c_str())),
            kExportFailedTitle);
    }
}

bool GridActions::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    // Accepting the override keeps the window's shortcuts from taking Ctrl+C or the menu key;
    // acting only on the press then copies once per keystroke.
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        if (watched != grid_) {
            break;
        }
        auto *key = static_cast<QKeyEvent *>(event);
        // Shift+F10 counts only with Shift alone; Ctrl+Shift+F10 passes on.
        const bool menuKey = key->key() == Qt::Key_Menu ||
                             (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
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
    case QEvent::ContextMenu: {
        auto *menu = static_cast<QContextMenuEvent *>(event);
        // From the mouse the menu opens at the pointer, from the keyboard at the current cell.
        ShowMenu(menu->reason() == QContextMenuEvent::Mouse ? menu->globalPos()
                                                            : KeyboardMenuPosition());
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        if (watched != grid_->viewport()) {
            break;
        }
        auto *mouse = static_cast<QMouseEvent *>(event);
        const bool press = event->type() != QEvent::MouseMove;
        // A left press outside column 0 is not taken, and goes to the grid as usual.
        if (press && mouse->button() == Qt::LeftButton) {
            draggingRows_ = SelectRowsAt(mouse->position().toPoint(), mouse->modifiers(), false);
            return draggingRows_;
        }
        // Moves only extend while a drag started in column 0 and the button is still down.
        if (!press && draggingRows_ && (mouse->buttons() & Qt::LeftButton) != 0) {
            SelectRowsAt(mouse->position().toPoint(), Qt::ShiftModifier, true);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        // Ends the drag and keeps the release from the grid, which saw no press either.
        if (watched == grid_->viewport() && draggingRows_) {
            draggingRows_ = false;
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool GridActions::SelectRowsAt(const QPoint &position, Qt::KeyboardModifiers modifiers,
                               bool dragging) {
    const QModelIndex index = grid_->indexAt(position);
    // A drag may pass over any column; only a first click must be in column 0.
    if (!index.isValid() || (!dragging && index.column() != 0)) {
        return false;
    }
    const int row = index.row();
    if (row < 1) {
        // A drag over row 0 is swallowed without changing anything; a click there goes to the
        // grid.
        return dragging; // the empty row has no number to click
    }
    const ScheduleModel &model = grid_->Model();
    QItemSelectionModel *selection = grid_->selectionModel();
    const auto rows = [&model](int from, int to) {
        return QItemSelection(model.index(std::min(from, to), 0),
                              model.index(std::max(from, to), kScheduleColumns - 1));
    };
    // With anchor 3, Shift on row 7 selects rows 3–7 across every column, adding to the selection
    // if Ctrl is held too; the anchor stays at 3.
    if ((modifiers & Qt::ShiftModifier) != 0 && anchorRow_ >= 1 && anchorRow_ < model.rowCount()) {
        selection->select(rows(anchorRow_, row), (modifiers & Qt::ControlModifier) != 0
                                                     ? QItemSelectionModel::Select
                                                     : QItemSelectionModel::ClearAndSelect);
    } else if ((modifiers & Qt::ControlModifier) != 0) {
        selection->select(rows(row, row), QItemSelectionModel::Toggle);
        anchorRow_ = row;
    } else {
        selection->select(rows(row, row), QItemSelectionModel::ClearAndSelect);
        anchorRow_ = row;
    }
    // Current cell moved to the row without touching the selection, kept off column 0.
    const int column = std::max(grid_->currentIndex().column(), 1);
    selection->setCurrentIndex(model.index(row, column), QItemSelectionModel::NoUpdate);
    grid_->setFocus(Qt::MouseFocusReason);
    return true;
}

QPoint GridActions::KeyboardMenuPosition() const {
    const QRect cell = grid_->visualRect(grid_->currentIndex());
    // Below the current cell's left edge when it is in view, else the viewport's top-left corner.
    const QPoint local = cell.isValid() && grid_->viewport()->rect().intersects(cell)
                             ? cell.bottomLeft()
                             : QPoint(0, 0);
    return grid_->viewport()->mapToGlobal(local);
}

void GridActions::ShowMenu(const QPoint &globalPosition) {
    QMenu menu(grid_);
    QAction *copy = menu.addAction(kCopyActionText);
    // Shows Ctrl+C in the menu; the filter above does the copying.
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    // Matches SelectionData: something to copy needs a selection or an instalment cell.
    copy->setEnabled(grid_->currentIndex().row() >= 1 || grid_->selectionModel()->hasSelection());
    QAction *exportPlan = menu.addAction(kExportActionText);
    exportPlan->setEnabled(grid_->Model().InstalmentCount() > 0);

    const QAction *chosen = menu.exec(globalPosition);
    if (chosen == copy) {
        Copy();
    } else if (chosen == exportPlan) {
        Export();
    }
}

// Proposes piano.xlsx in the home folder with the first filter chosen; an empty path means
// cancelled.
std::optional<ExportTarget> ChooseExportFile(QWidget *parent) {
    QStringList filters;
    for (const ExportFormat &format : kExportFormats) {
        filters << QString::fromUtf8(format.filter);
    }
    QString filter = filters.constFirst();
    QString path = QFileDialog::getSaveFileName(
        parent, QStringLiteral("Esporta piano"),
        QDir::home().filePath(QStringLiteral("piano.") + QLatin1String(kExportFormats[0].suffix)),
        filters.join(QStringLiteral(";;")), &filter);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    // The name's suffix decides when it names a format; otherwise the filter, whose
    // suffix the name then gets.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const ExportFormat *chosen = &kExportFormats[0];
    bool suffixKnown = false;
    for (const ExportFormat &format : kExportFormats) {
        if (suffix == QLatin1String(format.suffix)) {
            chosen = &format;
            suffixKnown = true;
        }
    }
    if (!suffixKnown) {
        for (const ExportFormat &format : kExportFormats) {
            if (filter == QString::fromUtf8(format.filter)) {
                chosen = &format;
            }
        }
        path += u'.' + QLatin1String(chosen->suffix);
    }
    return ExportTarget{path, chosen->format};
}

} // namespace ui
