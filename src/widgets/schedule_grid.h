// One panel's schedule grid: a table view over the panel's ScheduleModel, with the
// header row and the instalment-number column drawn as fixed headings.
//
// Rows are counted as the grid shows them: row 0 is the header row, row 1 the empty
// row, row k + 1 instalment k (see ui/schedule_model.h).
//
// A click on an instalment number selects its whole row; Shift extends the rows from
// the last one clicked, Ctrl adds or removes a row, and dragging selects the rows
// passed over.
//
// The current cell is an amount of an instalment, as in a grid whose first row and
// column are fixed: the keys never take it to the instalment numbers or to the empty
// row. As in a spreadsheet, a key selects the cell it moves to, Ctrl only takes it
// further (Ctrl+End: the last amount), and Shift extends the selection instead. A grid that gets
// the focus other than by the mouse (Tab, Shift+Tab, coming back to the window) makes the first
// instalment in view current, in its first amount column, when its current cell is out of view;
// while it holds the focus its current cell is framed.
#pragma once

#include "calc/plan.h"
#include "widgets/schedule_model.h"

#include <QString>
#include <QTableView>

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace widgets {

class ScheduleGrid : public QTableView {
    Q_OBJECT

public:
    explicit ScheduleGrid(QWidget *parent = nullptr);

    // The rows the grid shows, the header row and the empty row included.
    int RowCount() const;
    // Shows a new plan, its amounts written with the decimal separator given; the
    // current cell is then the last one written: column 4 of the last instalment's row,
    // shown as the current cell, not selected.
    void ShowPlan(std::shared_ptr<const loan::Plan> plan, loan::TextStyle style,
                  loan::ResultSet results = loan::ResultSet::Four);
    // Drops every instalment row: the header row and the empty row remain.
    void ClearPlan();
    // The text of a cell as shown; no value when the grid has no such row or column.
    std::optional<QString> CellText(int row, int column) const;
    // Makes a cell of row 1 or below the current one; the view stays where it is.
    void SetCurrentCell(int row, int column);
    // The widths of the plain plan's five columns, in pixels.
    void SetColumnWidths(const std::array<int, kScheduleColumns> &pixels);
    // The width of the "Scadenza" column, for plans with due dates.
    void SetDueDateColumnWidth(int pixels);
    // The grid's last column: the balance owed.
    int LastColumn() const { return model_.columnCount() - 1; }

    ScheduleModel &Model() { return model_; }
    const ScheduleModel &Model() const { return model_; }

    // Width in pixels of the frame that shows the grid has the focus.
    static constexpr int kFocusFrameWidth = 2;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Makes the first instalment in view current when the current cell is out of view.
    void BringCurrentIntoView();
    // A press of the left button on an instalment number starts selecting rows; false
    // when the press is not about a row there.
    bool StartRowSelection(const QMouseEvent &event);
    // Handles a press or drag of the left button over the number column; false when the
    // event is not about a row there.
    bool SelectRowsAt(const QPoint &position, Qt::KeyboardModifiers modifiers, bool dragging);

    // Gives each column the width set for what it shows; the columns change with the plan.
    void ApplyColumnWidths();

    ScheduleModel model_;
    // Widths in pixels by loan::ScheduleColumn; 0 leaves a column as the view made it.
    std::array<int, 6> columnWidths_{};
    int anchorRow_ = -1; // model row of the last instalment number clicked
    bool draggingRows_ = false;
};

} // namespace widgets
