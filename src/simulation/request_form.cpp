#include "simulation/request_form.h"

#include "qttext/utf8_text.h"

namespace simulation {

void PrepaymentModel::SetPrepayments(std::vector<loan::PrepaymentTexts> prepayments) {
    beginResetModel();
    prepayments_ = std::move(prepayments);
    endResetModel();
}

void PrepaymentModel::Append(loan::PrepaymentTexts prepayment) {
    const int row = rowCount();
    beginInsertRows({}, row, row);
    prepayments_.push_back(std::move(prepayment));
    endInsertRows();
}

void PrepaymentModel::Remove(int row) {
    beginRemoveRows({}, row, row);
    prepayments_.erase(prepayments_.begin() + row);
    endRemoveRows();
}

QString PrepaymentModel::RowText(const loan::PrepaymentTexts &prepayment) {
    return QStringLiteral("%1 Euro con la rata %2")
        .arg(qttext::FromUtf8(prepayment.amount))
        .arg(loan::ReadInstalmentNumber(prepayment.instalment, loan::NumberRule::Leading)
                 .value_or(0));
}

int PrepaymentModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(prepayments_.size());
}

QVariant PrepaymentModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() ||
        (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) {
        return {};
    }
    return RowText(prepayments_[static_cast<std::size_t>(index.row())]);
}

RequestForm::RequestForm(QObject *parent)
    : QObject(parent)
    , prepayments_(this) {}

loan::RequestTexts RequestForm::Request() const {
    loan::RequestTexts request = terms_;
    request.prepayments = prepayments_.Prepayments();
    return request;
}

void RequestForm::SetRequest(const loan::RequestTexts &request) {
    const bool changed = !(request == Request());
    terms_ = request;
    terms_.prepayments.clear();
    prepayments_.SetPrepayments(request.prepayments);
    emit replaced();
    if (changed) {
        emit edited();
    }
}

void RequestForm::AddPrepayment(loan::PrepaymentTexts prepayment) {
    prepayments_.Append(std::move(prepayment));
    emit edited();
}

void RequestForm::RemovePrepayment(int row) {
    if (row < 0 || row >= prepayments_.rowCount()) {
        return;
    }
    prepayments_.Remove(row);
    emit edited();
}

std::optional<std::string> RequestForm::CostText(const QString &text) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text.toStdString();
}

} // namespace simulation
