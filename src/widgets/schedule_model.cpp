#include "widgets/schedule_model.h"

#include "calc/plan_texts.h"
#include "qttext/utf8_text.h"

namespace widgets {

QString ColumnTitle(int column) {
    return qttext::FromUtf8(loan::kColumnTitles[static_cast<std::size_t>(column)]);
}

ScheduleModel::ScheduleModel(QObject *parent)
    : QAbstractTableModel(parent) {}

void ScheduleModel::SetPlan(std::shared_ptr<const loan::Plan> plan, std::string decimalSeparator) {
    beginResetModel();
    plan_ = std::move(plan);
    decimalSeparator_ = std::move(decimalSeparator);
    endResetModel();
}

void ScheduleModel::Clear() {
    beginResetModel();
    plan_.reset();
    endResetModel();
}

int ScheduleModel::InstalmentCount() const {
    return plan_ ? static_cast<int>(plan_->instalments.size()) : 0;
}

int ScheduleModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : 1 + InstalmentCount();
}

int ScheduleModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : kScheduleColumns;
}

QVariant ScheduleModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole: {
        if (index.row() == 0) {
            return QString(); // the empty row under the header
        }
        std::string text;
        loan::AppendScheduleCell(text, *plan_, static_cast<std::size_t>(index.row() - 1),
                                 static_cast<std::size_t>(index.column()),
                                 loan::NumberStyle::Signed, decimalSeparator_);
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
        section < kScheduleColumns) {
        return ColumnTitle(section);
    }
    // Rows are headed by their instalment number (the empty row by nothing), which is
    // what a screen reader announces as a cell's row header.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole && section >= 0 &&
        section < rowCount()) {
        return section == 0 ? QString() : QString::number(section);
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
