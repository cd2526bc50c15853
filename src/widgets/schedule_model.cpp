/*
 * Serves a loan plan to a Qt table view. SetPlan and Clear swap the shared plan inside a model
 * reset, and data and headerData write text only for the cell asked for. Model row 0 is blank and
 * model row k reads the plan's row at index k - 1. Columns falls back to the plain columns when no
 * plan is held, so the header keeps its titles.
 */
#include "widgets/schedule_model.h"

#include "qttext/utf8_text.h"

#include <array>

namespace widgets {

// Indexes kPlainColumns directly and ignores any plan, so column must be a valid index into
// kPlainColumns.
QString ColumnTitle(int column) {
    return qttext::FromUtf8(
        loan::ColumnTitle(loan::kPlainColumns[static_cast<std::size_t>(column)]));
}

ScheduleModel::ScheduleModel(QObject *parent)
    : QAbstractTableModel(parent) {}

void ScheduleModel::SetPlan(std::shared_ptr<const loan::Plan> plan, loan::TextStyle style,
                            loan::ResultSet results) {
    // The reset makes the view reread both counts, since a new plan can change the column count as
    // well as the row count.
    beginResetModel();
    plan_ = std::move(plan);
    style_ = std::move(style);
    results_ = results;
    endResetModel();
}

void ScheduleModel::Clear() {
    beginResetModel();
    // Only the plan is dropped, and style and results keep their last values. rowCount then gives
    // 1, the empty row alone.
    plan_.reset();
    endResetModel();
}

int ScheduleModel::InstalmentCount() const {
    return plan_ ? static_cast<int>(plan_->instalments.size()) : 0;
}

std::span<const loan::ScheduleColumn> ScheduleModel::Columns() const {
    return plan_ ? loan::ScheduleColumns(*plan_)
                 : std::span<const loan::ScheduleColumn>(loan::kPlainColumns);
}

int ScheduleModel::rowCount(const QModelIndex &parent) const {
    // For example, a plan of 120 rows gives 121 model rows.
    return parent.isValid() ? 0 : 1 + InstalmentCount();
}

int ScheduleModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(Columns().size());
}

QVariant ScheduleModel::data(const QModelIndex &index, int role) const {
    // Indexes outside the current counts stop here, so index.row() - 1 below always names an
    // existing plan row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole: {
        if (index.row() == 0) {
            return QString(); // the empty row under the header
        }
        std::string text;
        // Cells use the Signed number style, while the row headers use the Plain one.
        loan::AppendCell(text, *plan_, static_cast<std::size_t>(index.row() - 1),
                         Columns()[static_cast<std::size_t>(index.column())],
                         loan::NumberStyle::Signed, style_);
        return qttext::FromUtf8(text);
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant ScheduleModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < columnCount()) {
        return qttext::FromUtf8(loan::ColumnTitle(Columns()[static_cast<std::size_t>(section)]));
    }
    // Rows are headed by their number column's text (the instalment's number,
    // "anticipo", "preammortamento"; the empty row by nothing), which is what a screen
    // reader announces as a cell's row header.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole && section >= 0 &&
        section < rowCount()) {
        if (section == 0) {
            return QString();
        }
        std::string text;
        loan::AppendCell(text, *plan_, static_cast<std::size_t>(section - 1),
                         loan::ScheduleColumn::Number, loan::NumberStyle::Plain, style_);
        return qttext::FromUtf8(text);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ScheduleModel::flags(const QModelIndex &index) const {
    // The instalment numbers form a fixed column: shown, never selected.
    if (index.isValid() && index.column() == 0) {
        return Qt::ItemIsEnabled;
    }
    return QAbstractTableModel::flags(index);
}

} // namespace widgets
