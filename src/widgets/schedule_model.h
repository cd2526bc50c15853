// The plan one panel's grid shows.
//
// Grid rows: row 0 is the header row (the view's horizontal header), row 1 always stays
// empty, row k + 1 holds instalment k. In the model, row 0 is that empty row and row k is
// instalment k. The model holds the plan as numbers and makes the text of a cell only
// when the view asks for it, so a plan of tens of thousands of instalments is shown at
// once.
#pragma once

#include "calc/plan.h"

#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <memory>
#include <string>

namespace widgets {

inline constexpr int kScheduleColumns = 5;

// The column title of the grid's header row.
QString ColumnTitle(int column);

class ScheduleModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ScheduleModel(QObject *parent = nullptr);

    // Shows every instalment of the plan, its amounts written with the decimal separator
    // given.
    void SetPlan(std::shared_ptr<const loan::Plan> plan, std::string decimalSeparator);
    // Back to the empty row alone.
    void Clear();
    int InstalmentCount() const;
    // The plan shown; null when none is.
    const std::shared_ptr<const loan::Plan> &PlanShown() const { return plan_; }
    const std::string &DecimalSeparator() const { return decimalSeparator_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    std::shared_ptr<const loan::Plan> plan_;
    std::string decimalSeparator_ = ".";
};

} // namespace widgets
