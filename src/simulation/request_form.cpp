/*
 * Keeps the loan request that the simulation window edits, and moves prepayments and rate changes
 * to new instalment numbers when the plan's frequency or timing changes. The two term lists live
 * only in their list models: Request() joins them to the other terms kept in terms_, and
 * SetRequest splits a whole request back into those stores. The row-text functions give the text
 * each list row shows.
 */
#include "simulation/request_form.h"

#include "qttext/utf8_text.h"

#include <algorithm>
#include <limits>

namespace simulation {

namespace {

// How many of a plan's periods lie between the day its due dates are counted from and
// the due date of instalment 1.
int PeriodsBeforeTheFirst(const loan::RequestTexts &request, loan::PaymentTiming timing) {
    // Only an end-of-period plan with no first due date has a period before instalment 1. With a
    // first due date, the count starts at that date, so instalment 1 is period zero.
    return !request.firstDueDate && timing == loan::PaymentTiming::EndOfPeriod ? 1 : 0;
}

} // namespace

MovedTerms KeepDueDates(loan::RequestTexts &request, loan::Frequency frequency,
                        loan::PaymentTiming timing) {
    const std::int64_t monthsBefore = loan::ConstantsOf(frequency).monthsPerPeriod;
    const std::int64_t monthsNow = loan::ConstantsOf(request.frequency).monthsPerPeriod;
    // Both counts read the request's firstDueDate, so only the timing differs between the old plan
    // and the new.
    const std::int64_t skippedBefore = PeriodsBeforeTheFirst(request, timing);
    const std::int64_t skippedNow = PeriodsBeforeTheFirst(request, request.timing);
    const auto move = [&](auto &rows) {
        std::vector<MovedTerm> moved;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            std::string &instalment = rows[i].instalment;
            const std::int32_t from =
                loan::ReadInstalmentNumber(instalment, loan::NumberRule::Leading).value_or(0);
            // A term whose instalment is unreadable or not positive keeps its text and is not
            // reported.
            if (from <= 0) {
                continue;
            }
            // Months from where the due dates are counted to the instalment's day, then
            // the first instalment due on it or after: the periods to cover it, rounded up.
            const std::int64_t months = (from - 1 + skippedBefore) * monthsBefore;
            // Example: from = 7 on a monthly end-of-period plan with no first due date gives
            // months = (7 - 1 + 1) * 1 = 7. For a quarterly end-of-period plan, periods = (7 + 2)
            // / 3 = 3 and to = 3 + 1 - 1 = 3. Instalment 3 falls in month 9, the first quarterly
            // instalment on or after month 7.
            const std::int64_t periods = (months + monthsNow - 1) / monthsNow;
            // The clamp keeps the result at instalment 1 or later, and within the int32 range that
            // the stored number is read back into.
            const auto to = static_cast<std::int32_t>(std::clamp<std::int64_t>(
                periods + 1 - skippedNow, 1, std::numeric_limits<std::int32_t>::max()));
            // Only terms whose number changed are rewritten and reported, each with its index in
            // its own list.
            if (to != from) {
                instalment = std::to_string(to);
                moved.push_back({i, from, to});
            }
        }
        return moved;
    };
    return {move(request.prepayments), move(request.rateChanges)};
}

QString PrepaymentText(const loan::PrepaymentTexts &prepayment) {
    return QStringLiteral("%1 Euro con la rata %2")
        .arg(qttext::FromUtf8(prepayment.amount))
        .arg(loan::ReadInstalmentNumber(prepayment.instalment, loan::NumberRule::Leading)
                 .value_or(0));
}

QString RateChangeText(const loan::RateChangeTexts &change) {
    return QStringLiteral("dalla rata %1: %2 %")
        .arg(loan::ReadInstalmentNumber(change.instalment, loan::NumberRule::Leading).value_or(0))
        .arg(qttext::FromUtf8(change.rate));
}

RequestForm::RequestForm(QObject *parent)
    : QObject(parent)
    , prepayments_(this)
    , rateChanges_(this) {}

loan::RequestTexts RequestForm::Request() const {
    // terms_ holds empty lists, so the two models supply the lists.
    loan::RequestTexts request = terms_;
    request.prepayments = prepayments_.Rows();
    request.rateChanges = rateChanges_.Rows();
    return request;
}

void RequestForm::SetRequest(const loan::RequestTexts &request) {
    // The comparison is made before anything is replaced. `replaced` is emitted every time, and
    // `edited` only when the request really differs.
    const bool changed = !(request == Request());
    terms_ = request;
    // The copies in terms_ are emptied so that the models stay the only store of the lists.
    terms_.prepayments.clear();
    terms_.rateChanges.clear();
    prepayments_.SetRows(request.prepayments);
    rateChanges_.SetRows(request.rateChanges);
    emit replaced();
    if (changed) {
        emit edited();
    }
}

std::optional<std::string> RequestForm::CostText(const QString &text) {
    // An empty box becomes nullopt, which means no value at all, rather than an empty string.
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text.toStdString();
}

} // namespace simulation
