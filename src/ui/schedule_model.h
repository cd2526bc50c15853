// The rows of one panel's repayment schedule, as its grid shows them.
//
// Grid rows: row 0 is the header row (the view's horizontal header), row 1 always stays
// empty, row k + 1 holds instalment k. In the model, row 0 is that empty row and row k is
// instalment k. The texts stay as the calculation wrote them and become QStrings only
// when the view asks for a visible cell, so a plan of tens of thousands of instalments
// is shown at once.
#pragma once

#include "calc/plan_description.h"
#include "calc/schedule.h"

#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <vector>

namespace ui {

inline constexpr int kScheduleColumns = 5;

// The column titles as the grid shows them in its header row.
inline QString ColumnTitle(std::size_t column) {
    const std::string_view title = loan::kColumnTitles[column];
    return QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
}
inline const std::array<QString, kScheduleColumns> kColumnHeaders = {
    ColumnTitle(0), ColumnTitle(1), ColumnTitle(2), ColumnTitle(3), ColumnTitle(4)};

class ScheduleModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ScheduleModel(QObject *parent = nullptr);

    // Replaces every instalment row at once; rows[k - 1] is instalment k.
    void SetRows(std::vector<loan::ScheduleRow> rows);
    // Back to the empty row alone.
    void Clear();
    int InstalmentCount() const { return static_cast<int>(rows_.size()); }
    // The rows as the calculation wrote them; model row k is Rows()[k - 1].
    const std::vector<loan::ScheduleRow> &Rows() const { return rows_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    std::vector<loan::ScheduleRow> rows_;
};

} // namespace ui
