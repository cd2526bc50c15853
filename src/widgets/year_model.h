// The plan year by year, as a table (loan::PlanByYear): the rows of the first year one
// by one, one row for each later year, and the total row; the columns are the plan's
// (loan::YearColumns). The model keeps the plan and its rows as numbers and writes a
// cell's text only when the view asks for it (loan::AppendYearCell). Rows are headed by
// their period ("rata 1", "anno 2", "Totale"), which a screen reader announces as a
// cell's row header.
#pragma once

#include "calc/plan.h"
#include "calc/plan_texts.h"

#include <QAbstractTableModel>

#include <memory>
#include <vector>

namespace widgets {

class YearModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit YearModel(QObject *parent = nullptr);

    // Shows the plan year by year in the regional style given; no plan: no rows.
    void SetPlan(std::shared_ptr<const loan::Plan> plan, loan::TextStyle style);
    const std::vector<loan::YearRow> &Rows() const { return rows_; }
    // The plan shown; null when none is.
    const std::shared_ptr<const loan::Plan> &PlanShown() const { return plan_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QString Cell(const loan::YearRow &row, loan::YearColumn column) const;

    std::shared_ptr<const loan::Plan> plan_;
    loan::TextStyle style_;
    std::vector<loan::YearRow> rows_;
};

} // namespace widgets
