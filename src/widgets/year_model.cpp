/*
 * Serves a plan grouped by year to a Qt table view. SetPlan computes the year rows once with
 * loan::PlanByYear inside a model reset, and data and headerData write one cell's text at a time
 * through Cell. The columns are loan::YearColumns of the plan, so with no plan there are no rows
 * and no columns.
 */
#include "widgets/year_model.h"

#include "qttext/utf8_text.h"

#include <string>

namespace widgets {

YearModel::YearModel(QObject *parent)
    : QAbstractTableModel(parent) {}

void YearModel::SetPlan(std::shared_ptr<const loan::Plan> plan, loan::TextStyle style) {
    beginResetModel();
    plan_ = std::move(plan);
    style_ = std::move(style);
    // The rows are recomputed only here, so rows_ always matches plan_. A new style needs a
    // SetPlan call as well.
    rows_ = plan_ ? loan::PlanByYear(*plan_) : std::vector<loan::YearRow>{};
    endResetModel();
}

int YearModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int YearModel::columnCount(const QModelIndex &parent) const {
    // With no plan there are zero columns, so checkIndex and the section checks fail before plan_
    // is dereferenced.
    return parent.isValid() || !plan_ ? 0 : static_cast<int>(loan::YearColumns(*plan_).size());
}

QString YearModel::Cell(const loan::YearRow &row, loan::YearColumn column) const {
    std::string text;
    loan::AppendYearCell(text, *plan_, row, column, style_);
    return qttext::FromUtf8(text);
}

QVariant YearModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    const loan::YearRow &row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return Cell(row, loan::YearColumns(*plan_)[static_cast<std::size_t>(index.column())]);
    case Qt::TextAlignmentRole:
        // Only the first column is left-aligned; every other column is right-aligned.
        return QVariant::fromValue((index.column() == 0 ? Qt::AlignLeft : Qt::AlignRight) |
                                   Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant YearModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || section < 0) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (orientation == Qt::Horizontal && section < columnCount()) {
        return qttext::FromUtf8(
            loan::YearColumnTitle(loan::YearColumns(*plan_)[static_cast<std::size_t>(section)]));
    }
    if (orientation == Qt::Vertical && section < rowCount()) {
        // The row header reuses the row's Period cell text.
        return Cell(rows_[static_cast<std::size_t>(section)], loan::YearColumn::Period);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace widgets
