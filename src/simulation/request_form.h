// The request the "Simulazioni" window edits, held apart from its widgets: every term as
// the user wrote it (loan::RequestTexts), the prepayments and the rate changes in list
// models that are their one store and that the window's lists show.
//
// The window's widgets write each edit here (the Set... functions, Add... and
// Remove...), and the form says `edited` when the request changed; the window
// then computes. SetRequest replaces the whole request, for the main window's panels
// and for anything that hands the window a request of its own; the form then says
// `replaced`, and the window shows the new request in its widgets.
#pragma once

#include "calc/request.h"

#include <QAbstractListModel>
#include <QObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace simulation {

// A prepayment or a rate change moved to another instalment: its place in its list, the
// instalment it was given with, and the one it is given with now.
struct MovedTerm {
    std::size_t index = 0;
    std::int32_t from = 0;
    std::int32_t to = 0;

    bool operator==(const MovedTerm &) const = default;
};

struct MovedTerms {
    std::vector<MovedTerm> prepayments;
    std::vector<MovedTerm> rateChanges;

    bool Empty() const { return prepayments.empty() && rateChanges.empty(); }
};

// Moves each prepayment and each rate change of `request`, given by the instalments of
// a plan of `frequency` and `timing`, to the first instalment of `request`'s own
// frequency and timing that falls due on or after the day its own did: counted from the
// first due date when the request has one, else from the loan's start (instalment k of
// a plan paid at the end of each period falls due k periods after it, at the start
// k - 1). One whose instalment is no number of an instalment stays as written. Says
// which moved.
MovedTerms KeepDueDates(loan::RequestTexts &request, loan::Frequency frequency,
                        loan::PaymentTiming timing);

// A list of a request's terms as written, one row each, in the order given: the
// prepayments ("10000 Euro con la rata 24") and the rate changes ("dalla rata 25: 3.5 %").
// `RowText` says how a row shows; a screen reader reads the same text.
template <typename Row, QString (*RowText)(const Row &)>
class TermListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    const std::vector<Row> &Rows() const { return rows_; }
    void SetRows(std::vector<Row> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    void Append(Row row) {
        const int at = rowCount();
        beginInsertRows({}, at, at);
        rows_.push_back(std::move(row));
        endInsertRows();
    }
    void Remove(int row) {
        beginRemoveRows({}, row, row);
        rows_.erase(rows_.begin() + row);
        endRemoveRows();
    }

    int rowCount(const QModelIndex &parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override {
        if (!index.isValid() || index.row() >= rowCount() ||
            (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) {
            return {};
        }
        return RowText(rows_[static_cast<std::size_t>(index.row())]);
    }

private:
    std::vector<Row> rows_;
};

// How a row shows a prepayment: its amount as written, its instalment as read.
QString PrepaymentText(const loan::PrepaymentTexts &prepayment);
// How a row shows a rate change: its instalment as read, its rate as written.
QString RateChangeText(const loan::RateChangeTexts &change);

using PrepaymentModel = TermListModel<loan::PrepaymentTexts, PrepaymentText>;
using RateChangeModel = TermListModel<loan::RateChangeTexts, RateChangeText>;

class RequestForm : public QObject {
    Q_OBJECT

public:
    explicit RequestForm(QObject *parent = nullptr);

    // The whole request, as the widgets show it.
    loan::RequestTexts Request() const;
    // Replaces the whole request; says `replaced` (and `edited` when it differs).
    void SetRequest(const loan::RequestTexts &request);

    // One term, as a widget edits it; says `edited` when it changed.
    void SetAmount(const QString &text) { Edit(&loan::RequestTexts::amount, text.toStdString()); }
    void SetRate(const QString &text) { Edit(&loan::RequestTexts::rate, text.toStdString()); }
    void SetYears(const QString &text) { Edit(&loan::RequestTexts::years, text.toStdString()); }
    void SetFrequency(loan::Frequency frequency) {
        Edit(&loan::RequestTexts::frequency, frequency);
    }
    void SetTiming(loan::PaymentTiming timing) { Edit(&loan::RequestTexts::timing, timing); }
    void SetFirstDueDate(std::optional<std::string> isoDate) {
        Edit(&loan::RequestTexts::firstDueDate, std::move(isoDate));
    }
    // An empty box is no cost.
    void SetUpfrontCosts(const QString &text) {
        Edit(&loan::RequestTexts::upfrontCosts, CostText(text));
    }
    void SetCostsPerInstalment(const QString &text) {
        Edit(&loan::RequestTexts::costsPerInstalment, CostText(text));
    }
    void SetPrepaymentEffect(loan::PrepaymentEffect effect) {
        Edit(&loan::RequestTexts::prepaymentEffect, effect);
    }
    void SetPlanType(loan::PlanType type) { Edit(&loan::RequestTexts::type, type); }
    // An empty box is no cap.
    void SetRateCap(const QString &text) { Edit(&loan::RequestTexts::rateCap, CostText(text)); }
    void SetDisbursement(std::optional<std::string> isoDate) {
        Edit(&loan::RequestTexts::disbursement, std::move(isoDate));
    }
    void SetDayCount(loan::DayCount count) { Edit(&loan::RequestTexts::dayCount, count); }
    void AddPrepayment(loan::PrepaymentTexts prepayment) {
        Add(prepayments_, std::move(prepayment));
    }
    void RemovePrepayment(int row) { Remove(prepayments_, row); }
    void AddRateChange(loan::RateChangeTexts change) { Add(rateChanges_, std::move(change)); }
    void RemoveRateChange(int row) { Remove(rateChanges_, row); }

    PrepaymentModel &Prepayments() { return prepayments_; }
    RateChangeModel &RateChanges() { return rateChanges_; }

signals:
    // The request changed, by an edit or by SetRequest.
    void edited();
    // SetRequest gave a whole new request, for the widgets to show.
    void replaced();

private:
    static std::optional<std::string> CostText(const QString &text);

    template <typename Term, typename Value>
    void Edit(Term loan::RequestTexts::*term, Value value) {
        if (terms_.*term == value) {
            return;
        }
        terms_.*term = std::move(value);
        emit edited();
    }

    template <typename Model, typename Row> void Add(Model &list, Row row) {
        list.Append(std::move(row));
        emit edited();
    }
    template <typename Model> void Remove(Model &list, int row) {
        if (row < 0 || row >= list.rowCount()) {
            return;
        }
        list.Remove(row);
        emit edited();
    }

    loan::RequestTexts terms_; // every term but the two lists
    PrepaymentModel prepayments_;
    RateChangeModel rateChanges_;
};

} // namespace simulation
