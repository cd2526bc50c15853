// Arbitrary bytes as a request, with every frequency and timing, and the bank's terms:
// the calculation must always return, and what it returns must always be showable.
//
// Input: one byte choosing frequency, timing, what prepayments do, whether there is a
// first due date (31/01/2024, or 29/02/2024), the Italian plan and the commercial year;
// then, separated by newlines, amount, rate and years, the upfront costs and the costs
// per instalment, then one term a line: a prepayment as "amount@instalment", a rate
// change as "instalment#rate", a cap as "^rate", a disbursement as "=days" before the
// first due date.
#include "calc/plan.h"
#include "calc/plan_texts.h"
#include "common/number_text.h"

#include <chrono>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Prepayments and rate changes read from one input; more only make a run slower.
constexpr int kMostPrepayments = 64;
constexpr int kMostRateChanges = 64;

[[noreturn]] void fail(const char *what, std::string_view text) {
    std::fprintf(stderr, "%s: \"%.*s\"\n", what, static_cast<int>(text.size()), text.data());
    std::abort();
}

void checkText(std::string_view text) {
    if (text.find("nan") != std::string_view::npos || text.find("inf") != std::string_view::npos)
        fail("not a number shown", text);
    if (text == "-0.00")
        fail("negative zero shown", text);
}

std::string_view nextField(std::string_view &rest) {
    const auto end = rest.find('\n');
    const std::string_view field = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    return field;
}

double number(std::string_view text) {
    return loan::ParseNumber(text);
}

// An instalment number as the fuzzer writes it, within reach of every plan and beyond.
std::int32_t instalment(std::string_view text) {
    return static_cast<std::int32_t>(std::fmax(-1, std::fmin(number(text), 40000)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    const auto frequency = static_cast<loan::Frequency>(data[0] % 4);
    const auto timing =
        (data[0] / 4) % 2 ? loan::PaymentTiming::StartOfPeriod : loan::PaymentTiming::EndOfPeriod;
    std::string_view rest(reinterpret_cast<const char *>(data + 1), size - 1);
    loan::PlanRequest request;
    request.amount = nextField(rest);
    request.rate = nextField(rest);
    request.years = nextField(rest);
    request.frequency = frequency;
    request.timing = timing;
    request.prepaymentEffect = (data[0] / 8) % 2 ? loan::PrepaymentEffect::ShorterDuration
                                                 : loan::PrepaymentEffect::LowerInstalment;
    if ((data[0] / 16) % 2)
        request.firstDueDate = (data[0] / 128) % 2 ? std::chrono::year(2024) / 2 / 29
                                                   : std::chrono::year(2024) / 1 / 31;
    if ((data[0] / 32) % 2)
        request.type = loan::PlanType::Italian;
    if ((data[0] / 64) % 2)
        request.dayCount = loan::DayCount::Commercial;
    request.upfrontCosts = number(nextField(rest));
    request.costsPerInstalment = number(nextField(rest));
    while (!rest.empty() && request.prepayments.size() < kMostPrepayments &&
           request.rateChanges.size() < kMostRateChanges) {
        const std::string_view line = nextField(rest);
        if (line.starts_with('^')) {
            request.rateCap = number(line.substr(1));
        } else if (line.starts_with('=')) {
            const auto days = static_cast<int>(std::fmin(std::fabs(number(line.substr(1))), 4e6));
            if (request.firstDueDate) {
                request.disbursement =
                    std::chrono::sys_days(*request.firstDueDate) - std::chrono::days(days);
            } else {
                request.disbursement = std::chrono::year(2023) / 12 / 1;
            }
        } else if (const auto hash = line.find('#'); hash != std::string_view::npos) {
            request.rateChanges.push_back(
                {instalment(line.substr(0, hash)), number(line.substr(hash + 1))});
        } else {
            const auto at = line.find('@');
            request.prepayments.push_back(
                {number(line.substr(0, at)),
                 at == std::string_view::npos ? 0 : instalment(line.substr(at + 1))});
        }
    }

    const loan::Plan r = loan::ComputePlan(request);

    const int count = r.results.instalmentCount;
    if (count < 0 || count > loan::kMaxInstalments)
        fail("instalments beyond their limits", request.years);
    if (!r.HasFigures() && (!r.instalments.empty() || loan::ProblemText(r.problem).empty()))
        fail("no plan, but rows or no reason", request.years);
    for (const auto &text : loan::ResultTexts(r, loan::TextStyle{}))
        checkText(text);
    for (const auto &rate : {r.results.tae, r.results.taeg, r.results.scenarioTaeg})
        if (rate)
            checkText(loan::FormatAmount(*rate));
    if (r.results.scenarioTaeg && request.prepayments.empty() && request.rateChanges.empty())
        fail("a scenario's TAEG without a scenario", request.years);
    if (r.HasFigures() && !loan::IsOffered(request.type, request.timing))
        fail("an Italian plan at the start of each period", request.years);

    // The rates: a first step at instalment 1, then later ones, each at or below the cap.
    if (r.HasFigures() != !r.rateSteps.empty() ||
        (!r.rateSteps.empty() && r.rateSteps.front().instalment != 1))
        fail("no first rate", request.rate);
    for (std::size_t i = 0; i < r.rateSteps.size(); ++i) {
        if ((i > 0 && r.rateSteps[i].instalment <= r.rateSteps[i - 1].instalment) ||
            (request.rateCap && r.rateSteps[i].ratePercent > *request.rateCap))
            fail("rates out of order or above the cap", request.rate);
    }

    // The texts every reader writes: each column's cell in a regional style, and the
    // results of the bank's terms.
    using Field = loan::DateStyle::Field;
    const loan::TextStyle italian{",",
                                  {{Field::Day, Field::Month, Field::Year}, {"", "/", "/", ""}}};
    std::string text;
    for (const loan::BankResult result : loan::BankResults(r)) {
        text.clear();
        loan::AppendBankResult(text, r, result, italian);
        checkText(text);
        if (text.empty())
            fail("a result of the bank's terms without a text", loan::BankResultTitle(result));
    }
    for (std::size_t i = 0; i < r.instalments.size(); ++i) {
        for (const loan::ScheduleColumn column : loan::ScheduleColumns(r)) {
            text.clear();
            loan::AppendCell(text, r, i, column, loan::NumberStyle::Plain, italian);
            checkText(text);
            if (text.empty())
                fail("an empty cell", loan::ColumnTitle(column));
        }
    }

    // The pre-amortisation first, only for a disbursement; then instalments numbered 1,
    // 2, ..., each followed by the prepayments paid with it, all with their dates when
    // there is a first one, and in order.
    int instalments = 0;
    std::string owedText;
    for (std::size_t i = 0; i < r.instalments.size(); ++i) {
        const loan::Instalment &row = r.instalments[i];
        if (row.kind == loan::RowKind::PreAmortisation &&
            (i != 0 || !request.disbursement || row.principal != 0))
            fail("a pre-amortisation out of place", request.years);
        if (row.kind == loan::RowKind::Instalment)
            ++instalments;
        if (row.number != instalments)
            fail("rows out of order", request.years);
        if (bool(row.due) != bool(request.firstDueDate) ||
            (row.due && i > 0 && *row.due < *r.instalments[i - 1].due))
            fail("due dates missing or out of order", request.years);
        for (const loan::ScheduleColumn column : loan::ScheduleColumns(r)) {
            std::string text;
            loan::AppendCell(text, r, i, column, loan::NumberStyle::Signed, loan::TextStyle{});
            checkText(text);
            owedText = std::move(text);
        }
    }
    if (instalments != count)
        fail("instalments differ from their count", request.years);

    // The plan by year: every cell showable, the total row adding up the rows.
    const std::vector<loan::YearRow> years = loan::PlanByYear(r);
    if (years.empty() != r.instalments.empty() ||
        (!years.empty() && years.back().kind != loan::YearRowKind::Total))
        fail("the plan by year without its total", request.years);
    for (const loan::YearRow &row : years) {
        for (const loan::YearColumn column : loan::YearColumns(r)) {
            text.clear();
            loan::AppendYearCell(text, r, row, column, italian);
            checkText(text);
            if (text.empty() && column != loan::YearColumn::DueDate)
                fail("an empty cell of the plan by year", loan::YearColumnTitle(column));
        }
    }
    if (!years.empty()) {
        const loan::YearRow &total = years.back();
        const double scale = std::fabs(total.interest) + std::fabs(total.principal) + 1;
        if (total.instalments != count ||
            !(std::fabs(total.principal - r.results.principalRepaid) <= 1e-9 * scale))
            fail("the total by year is not the plan's", request.years);
    }
    if (!r.instalments.empty() && r.results.lastDueDate != r.instalments.back().due)
        fail("the last due date is not the last row's", request.years);

    // A plan of a whole number of periods repays the whole amount. The sum of the
    // principal portions is exact to a few parts in 10^12 of the amount; that is a cent
    // for any amount up to a million.
    const double amount = number(request.amount);
    const double periods = number(request.years) * loan::ConstantsOf(frequency).periodsPerYear;
    if (count > 0 && periods == std::round(periods)) {
        const double owed = amount - r.results.principalRepaid;
        if (!(std::fabs(owed) <= 1e-9 * std::fabs(amount)))
            fail("principal still owed after the last instalment", owedText);
        if (std::fabs(amount) <= 1e6 && owedText != "0.00")
            fail("last row does not read 0.00", owedText);
    }
    return 0;
}
