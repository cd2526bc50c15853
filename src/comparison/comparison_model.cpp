/*
 * Shows a grid of compared plans as a Qt table: each row is a rate, each column a duration, and
 * each cell holds that plan's compared value, or a reason when there is no plan. SetComparison
 * swaps in the comparison, the decimal separator and the request together, and every count, cell
 * and header is then derived from those three. The cell at the current row and column is bold, on
 * an amber ground with black text, and true under kCurrentPlanRole. For Italian plans compared by
 * instalment, a cell's tooltip also gives its last instalment.
 */
#include "comparison/comparison_model.h"

#include "calc/plan_texts.h"
#include "common/number_text.h"
#include "qttext/utf8_text.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace comparison {

// The instalment takes the plan type's first result title, so it is named as the plan's results
// name it; every other value uses its own comparison title.
QString ValueTitle(const loan::PlanRequest &request, loan::ComparedValue value) {
    return qttext::FromUtf8(value == loan::ComparedValue::Instalment
                                ? loan::ResultTitles(request.type)[0]
                                : loan::ComparedValueTitle(value));
}

namespace {

// The ground of the current plan's cell: a pale amber that black text reads well on.
const QColor kCurrentGround(255, 224, 138);

QFont BoldFont() {
    QFont font;
    font.setBold(true);
    return font;
}

} // namespace

ComparisonModel::ComparisonModel(QObject *parent)
    : QAbstractTableModel(parent) {}

// All three are replaced inside one model reset, so attached views discard their cached rows,
// columns and headers and read the new grid whole.
void ComparisonModel::SetComparison(loan::Comparison comparison, std::string decimalSeparator,
                                    loan::PlanRequest request) {
    beginResetModel();
    comparison_ = std::move(comparison);
    decimalSeparator_ = std::move(decimalSeparator);
    request_ = std::move(request);
    endResetModel();
}

// Recomputes this cell's plan from the stored request with the row's rate and the column's years,
// the amount parsed from the request's text. The result is empty for any other plan type or
// compared value, or when the calculation reports a problem, and the tooltip then drops this line.
QString ComparisonModel::LastInstalmentText(int row, int column) const {
    if (request_.type != loan::PlanType::Italian ||
        comparison_.value != loan::ComparedValue::Instalment) {
        return {};
    }
    const double rate = comparison_.rates[static_cast<std::size_t>(row)];
    const double years = comparison_.years[static_cast<std::size_t>(column)];
    const loan::PlanFigures figures = loan::FiguresOf(
        loan::CellRequest(request_, rate, years), loan::ParseNumber(request_.amount), rate, years);
    if (figures.problem != loan::PlanProblem::None) {
        return {};
    }
    return qttext::FromUtf8(loan::ResultTitles(loan::PlanType::Italian)[1]) + QStringLiteral(": ") +
           QString::fromStdString(loan::FormatAmount(figures.lastInstalment, decimalSeparator_));
}

// A flat table: a valid parent has no children; one row per rate, one column per duration.
int ComparisonModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(comparison_.rates.size());
}

int ComparisonModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(comparison_.years.size());
}

// currentRow and currentColumn are optionals; an empty one never equals a size_t, so a comparison
// without a current plan marks no cell.
bool ComparisonModel::IsCurrent(int row, int column) const {
    return comparison_.currentRow == static_cast<std::size_t>(row) &&
           comparison_.currentColumn == static_cast<std::size_t>(column);
}

// A cell without a value shows empty text; its reason appears only in the tooltip and the
// accessible text.
QString ComparisonModel::CellText(int row, int column) const {
    const loan::ComparisonCell &cell =
        comparison_.At(static_cast<std::size_t>(row), static_cast<std::size_t>(column));
    return cell.value ? QString::fromStdString(loan::FormatAmount(*cell.value, decimalSeparator_))
                      : QString();
}

QString ComparisonModel::RateHeader(int row) const {
    return QString::fromStdString(loan::RateNumberText(
               comparison_.rates[static_cast<std::size_t>(row)], decimalSeparator_)) +
           QStringLiteral(" %");
}

QString ComparisonModel::YearsHeader(int column) const {
    return QString::fromStdString(
        loan::YearsTitle(comparison_.years[static_cast<std::size_t>(column)], decimalSeparator_));
}

// Indexes past the counts get an empty QVariant, so the rates and years vectors are never read out
// of range.
QVariant ComparisonModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) {
        return {};
    }
    const int row = index.row();
    const int column = index.column();
    const bool current = IsCurrent(row, column);
    const loan::ComparisonCell &cell =
        comparison_.At(static_cast<std::size_t>(row), static_cast<std::size_t>(column));
    switch (role) {
    case Qt::DisplayRole:
        return CellText(row, column);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        // A cell with no plan gives only its reason; otherwise the last instalment, then the
        // current-plan text when current, either alone or joined by ", ".
        if (!cell.value) {
            return qttext::FromUtf8(loan::CellReason(cell));
        }
        if (const QString last = LastInstalmentText(row, column); !last.isEmpty()) {
            return current ? last + QStringLiteral(", ") + kCurrentPlanText : last;
        }
        return current ? QVariant(kCurrentPlanText) : QVariant();
    // Unlike the tooltip, this is never empty: a cell with no plan is read as "nessun piano: " and
    // its reason.
    case Qt::AccessibleTextRole: {
        QString text = cell.value ? CellText(row, column)
                                  : QStringLiteral("nessun piano: ") +
                                        qttext::FromUtf8(loan::CellReason(cell));
        return current ? text + QStringLiteral(", ") + kCurrentPlanText : text;
    }
    case Qt::FontRole:
        return current ? QVariant(BoldFont()) : QVariant();
    case Qt::BackgroundRole:
        return current ? QVariant(QBrush(kCurrentGround)) : QVariant();
    case Qt::ForegroundRole:
        return current ? QVariant(QBrush(Qt::black)) : QVariant();
    case kCurrentPlanRole:
        return current;
    default:
        return {};
    }
}

// Horizontal sections are the duration columns and vertical ones the rate rows, each bounded by
// its own count.
QVariant ComparisonModel::headerData(int section, Qt::Orientation orientation, int role) const {
    const bool horizontal = orientation == Qt::Horizontal;
    if (section < 0 || section >= (horizontal ? columnCount() : rowCount())) {
        return {};
    }
    // The header is current when its section equals the current column or row; with no current
    // plan, none is.
    const std::optional<std::size_t> &own =
        horizontal ? comparison_.currentColumn : comparison_.currentRow;
    const bool current = own == static_cast<std::size_t>(section);
    switch (role) {
    case Qt::DisplayRole:
        return horizontal ? YearsHeader(section) : RateHeader(section);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(horizontal ? Qt::AlignCenter
                                              : (Qt::AlignRight | Qt::AlignVCenter));
    case Qt::FontRole:
        return current ? QVariant(BoldFont()) : QVariant();
    case Qt::ToolTipRole:
        return current ? QVariant(horizontal ? QStringLiteral("durata del piano attuale")
                                             : QStringLiteral("tasso del piano attuale"))
                       : QVariant();
    case kCurrentPlanRole:
        return current;
    default:
        return {};
    }
}

} // namespace comparison
