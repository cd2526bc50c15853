// The plan one grid shows.
//
// Grid rows: row 0 is the header row (the view's horizontal header), row 1 always stays
// empty, row k + 1 holds the plan's row k (plan.instalments[k - 1]). In the model, row 0
// is that empty row and row k is the plan's row k. The model holds the plan as numbers
// and makes the text of a cell only when the view asks for it, so a plan of tens of
// thousands of instalments is shown at once.
//
// The columns are the plan's (loan::ScheduleColumns): the main window's plans have the
// five of kColumnTitles; a plan with a first due date has a "Scadenza" column after the
// instalment number, and prepayments show as rows of their own.
#pragma once

#include "calc/plan.h"
#include "calc/plan_texts.h"

#include <QAbstractTableModel>
#include <QString>

#include <memory>
#include <span>
#include <string>

namespace widgets {

// The columns of a plan without due dates: every grid shows at least these.
inline constexpr int kScheduleColumns = 5;

// The column title of the plain plan's grid's header row.
QString ColumnTitle(int column);

class ScheduleModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ScheduleModel(QObject *parent = nullptr);

    // Shows every row of the plan in the regional style given. `results` is what the
    // plan's files and printed pages carry besides the four results.
    void SetPlan(std::shared_ptr<const loan::Plan> plan, loan::TextStyle style,
                 loan::ResultSet results);
    // Back to the empty row alone.
    void Clear();
    // The plan's rows (instalments and prepayments).
    int InstalmentCount() const;
    // The plan shown; null when none is.
    const std::shared_ptr<const loan::Plan> &PlanShown() const { return plan_; }
    const loan::TextStyle &Style() const { return style_; }
    loan::ResultSet Results() const { return results_; }
    // What each column of the grid shows, in order.
    std::span<const loan::ScheduleColumn> Columns() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    std::shared_ptr<const loan::Plan> plan_;
    loan::TextStyle style_;
    loan::ResultSet results_ = loan::ResultSet::Four;
};

} // namespace widgets
