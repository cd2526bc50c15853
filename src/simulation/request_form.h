// The request the "Simulazioni" window edits, held apart from its widgets: every term as
// the user wrote it (loan::RequestTexts), the prepayments in a list model that is their
// one store and that the window's list shows.
//
// The window's widgets write each edit here (the Set... functions, AddPrepayment,
// RemovePrepayment), and the form says `edited` when the request changed; the window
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

// A prepayment moved to another instalment: its place in the list, the instalment it
// was paid with, and the one it is paid with now.
struct MovedPrepayment {
    std::size_t index = 0;
    std::int32_t from = 0;
    std::int32_t to = 0;

    bool operator==(const MovedPrepayment &) const = default;
};

// Moves each prepayment of `request`, given by the instalments of a plan of `frequency`
// and `timing`, to the first instalment of `request`'s own frequency and timing that
// falls due on or after the day its own did: counted from the first due date when the
// request has one, else from the loan's start (instalment k of a plan paid at the end of
// each period falls due k periods after it, at the start k - 1). A prepayment whose
// instalment is no number of an instalment stays as written. Says which moved.
std::vector<MovedPrepayment> KeepPrepaymentDates(loan::RequestTexts &request,
                                                 loan::Frequency frequency,
                                                 loan::PaymentTiming timing);

// The prepayments as written, one row each: "10000 Euro con la rata 24".
class PrepaymentModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    const std::vector<loan::PrepaymentTexts> &Prepayments() const { return prepayments_; }
    void SetPrepayments(std::vector<loan::PrepaymentTexts> prepayments);
    void Append(loan::PrepaymentTexts prepayment);
    void Remove(int row);

    // How a row shows a prepayment: its amount as written, its instalment as read.
    static QString RowText(const loan::PrepaymentTexts &prepayment);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    std::vector<loan::PrepaymentTexts> prepayments_;
};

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
    void AddPrepayment(loan::PrepaymentTexts prepayment);
    void RemovePrepayment(int row);

    PrepaymentModel &Prepayments() { return prepayments_; }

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

    loan::RequestTexts terms_; // every term but the prepayments
    PrepaymentModel prepayments_;
};

} // namespace simulation
