// One panel's schedule grid: a table view over the panel's ScheduleModel, with the
// header row and the instalment-number column drawn as fixed headings.
//
// Rows are counted as the grid shows them: row 0 is the header row, row 1 the empty
// row, row k + 1 instalment k (see ui/schedule_model.h).
#pragma once

#include "calc/schedule.h"
#include "ui/schedule_model.h"

#include <QString>
#include <QTableView>

#include <array>
#include <optional>
#include <vector>

namespace ui {

class ScheduleGrid : public QTableView {
    Q_OBJECT

public:
    explicit ScheduleGrid(QWidget *parent = nullptr);

    // The rows the grid shows, the header row and the empty row included.
    int RowCount() const;
    // Shows a new plan; the current cell is then the last one written: column 4 of the
    // last instalment's row, shown as the current cell, not selected.
    void ShowSchedule(std::vector<loan::ScheduleRow> rows);
    // Drops every instalment row: the header row and the empty row remain.
    void CutBack();
    // The text of a cell; no value when the grid has no such row or column.
    std::optional<QString> CellText(int row, int column) const;
    // Makes a cell of row 1 or below the current one; the view stays where it is.
    void SetCurrentCell(int row, int column);
    void SetColumnWidths(const std::array<int, kScheduleColumns> &pixels);

    ScheduleModel &Model() { return model_; }

    // Width in pixels of the frame that shows the grid has the focus.
    static constexpr int kFocusFrameWidth = 2;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    ScheduleModel model_;
};

} // namespace ui
