#include "calc/comparison.h"

#include "calc/plan_texts.h"
#include "calc/plan_words.h"
#include "common/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace loan {

namespace {

constexpr std::array<double, 5> kDefaultYears = {10, 15, 20, 25, 30};
constexpr double kRateSpan = 1;    // points either side of the TAN
constexpr double kRateStep = 0.25; // points from one row to the next

// Beyond this amount a plan's rows, added up, may leave the doubles although its
// results do not: such a cell is taken from the whole plan.
constexpr double kLargestQuickAmount = 1e300;

ComparisonCell problem(PlanProblem why) {
    return {std::nullopt, why};
}

// One of the amounts compared, from a plan's results or its figures alike.
template <typename Figures> double AmountOf(const Figures &figures, ComparedValue value) {
    return value == ComparedValue::Interest ? figures.interest
           : value == ComparedValue::Total  ? figures.total
                                            : figures.instalment;
}

// The cell from a whole plan, for the rare requests the formulas alone cannot judge.
ComparisonCell fromPlan(const Plan &plan, ComparedValue value) {
    if (plan.problem != PlanProblem::None) {
        return problem(plan.problem);
    }
    if (plan.instalments.empty()) {
        return problem(PlanProblem::NoInstalments);
    }
    if (value == ComparedValue::Taeg) {
        return {plan.results.taeg};
    }
    return {AmountOf(plan.results, value)};
}

} // namespace

std::string_view ComparedValueTitle(ComparedValue value) {
    return WordsOf(value).title;
}

bool HasCosts(const PlanRequest &request) {
    return request.upfrontCosts != 0 || request.costsPerInstalment != 0;
}

std::vector<ComparedValue> ComparableValues(const PlanRequest &request) {
    std::vector<ComparedValue> values = {ComparedValue::Instalment, ComparedValue::Interest,
                                         ComparedValue::Total};
    if (HasCosts(request)) {
        values.push_back(ComparedValue::Taeg);
    }
    return values;
}

std::vector<double> DefaultRates(const PlanRequest &request) {
    const double tan = ParseNumber(request.rate);
    const int steps = static_cast<int>(kRateSpan / kRateStep);
    std::vector<double> rates;
    for (int k = -steps; k <= steps; ++k) {
        rates.push_back(tan + k * kRateStep); // k = 0 is the TAN itself, exactly
    }
    return rates;
}

std::vector<double> DefaultYears(const PlanRequest &request) {
    std::vector<double> years(kDefaultYears.begin(), kDefaultYears.end());
    const double own = ParseNumber(request.years);
    if (std::isfinite(own) && std::find(years.begin(), years.end(), own) == years.end()) {
        years.insert(std::upper_bound(years.begin(), years.end(), own), own);
    }
    return years;
}

std::string_view CellReason(const ComparisonCell &cell) {
    if (cell.value) {
        return {};
    }
    if (cell.problem != PlanProblem::None) {
        return ProblemText(cell.problem);
    }
    static const std::string noTaeg = "nessun TAEG: " + std::string(CostsTakeAllText());
    return noTaeg;
}

PlanRequest CellRequest(const PlanRequest &request, double ratePercent, double years) {
    PlanRequest cell = request;
    cell.rate = ShortNumberText(ratePercent);
    cell.years = ShortNumberText(years);
    if (!cell.disbursement) {
        cell.firstDueDate.reset();
    }
    cell.prepayments.clear();
    cell.rateChanges.clear();
    return cell;
}

namespace {

// The plan's own figures (FiguresOf, the first steps of ComputePlan), so that the cell
// has the plan's figures bit for bit and the plan's reason when it has none; `amount` is
// the request's, read once for the whole table.
ComparisonCell CellOf(const PlanRequest &request, double amount, double ratePercent, double years,
                      ComparedValue value) {
    if (!(std::fabs(amount) < kLargestQuickAmount)) {
        return fromPlan(ComputePlan(CellRequest(request, ratePercent, years)), value);
    }
    const PlanFigures figures = FiguresOf(request, amount, ratePercent, years);
    if (figures.problem != PlanProblem::None) {
        return problem(figures.problem);
    }
    // A plan of less than half a period has figures but no instalment to show.
    if (figures.instalmentCount == 0) {
        return problem(PlanProblem::NoInstalments);
    }
    // A pre-amortisation keeps the first due date, and the plan's dates must be plan dates.
    if (request.disbursement && request.firstDueDate &&
        !DueDate(*request.firstDueDate, ConstantsOf(request.frequency).monthsPerPeriod,
                 figures.instalmentCount)) {
        return problem(PlanProblem::DueDateBeyond9999);
    }
    if (value == ComparedValue::Taeg) {
        return {PlainTaeg(figures, request)};
    }
    return {AmountOf(figures, value)};
}

} // namespace

ComparisonCell CompareCell(const PlanRequest &request, double ratePercent, double years,
                           ComparedValue value) {
    return CellOf(request, ParseNumber(request.amount), ratePercent, years, value);
}

Comparison Compare(const PlanRequest &request, std::vector<double> rates, std::vector<double> years,
                   ComparedValue value) {
    Comparison table;
    table.rates = std::move(rates);
    table.years = std::move(years);
    table.value = value;
    table.cells.reserve(table.rates.size() * table.years.size());
    const double amount = ParseNumber(request.amount);
    for (const double rate : table.rates) {
        for (const double duration : table.years) {
            table.cells.push_back(CellOf(request, amount, rate, duration, value));
        }
    }
    const double ownRate = ParseNumber(request.rate);
    const double ownYears = ParseNumber(request.years);
    const auto rateAt = std::find(table.rates.begin(), table.rates.end(), ownRate);
    const auto yearsAt = std::find(table.years.begin(), table.years.end(), ownYears);
    if (rateAt != table.rates.end()) {
        table.currentRow = static_cast<std::size_t>(rateAt - table.rates.begin());
    }
    if (yearsAt != table.years.end()) {
        table.currentColumn = static_cast<std::size_t>(yearsAt - table.years.begin());
    }
    return table;
}

NumberList ParseNumberList(std::string_view text, bool regionalComma) {
    NumberList list;
    const bool commaDecimals = regionalComma && text.find(';') != std::string_view::npos;
    const char separator = commaDecimals ? ';' : ',';
    if (TrimBlanks(text).empty()) {
        list.mistake = "la lista è vuota";
        return list;
    }
    std::size_t position = 1;
    for (std::size_t start = 0; start <= text.size(); ++position) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string entry(TrimBlanks(text.substr(start, end - start)));
        if (commaDecimals) {
            std::replace(entry.begin(), entry.end(), ',', '.');
        }
        const auto refuseEntry = [&](std::string_view reason) {
            list.numbers.clear();
            list.mistake = "\"" + entry + "\" " + std::string(reason);
            list.entry = entry;
            list.entryReason = reason;
            return list;
        };
        if (entry.empty()) {
            list.numbers.clear();
            list.mistake = "il valore n. " + std::to_string(position) + " è vuoto";
            return list;
        }
        if (!IsNumberText(entry)) {
            return refuseEntry("non è un numero");
        }
        const double number = ParseNumber(entry);
        if (!std::isfinite(number)) {
            return refuseEntry("è troppo grande");
        }
        if (list.numbers.size() == kMostComparedEntries) {
            list.numbers.clear();
            list.mistake = "più di " + std::to_string(kMostComparedEntries) + " valori";
            return list;
        }
        list.numbers.push_back(number);
        start = end + 1;
    }
    return list;
}

std::string ShortNumberText(double number, std::string_view decimalSeparator) {
    std::array<char, 400> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number,
                                            std::chars_format::fixed);
    std::string text(buffer.data(), error == std::errc() ? end : buffer.data());
    if (const std::size_t point = text.find('.'); point != std::string::npos) {
        text.replace(point, 1, decimalSeparator);
    }
    return text;
}

std::string NumberListText(const std::vector<double> &numbers, bool regionalComma) {
    std::string text;
    for (const double number : numbers) {
        if (!text.empty()) {
            text += regionalComma ? "; " : ", ";
        }
        text += ShortNumberText(number, regionalComma ? "," : ".");
    }
    return text;
}

std::string RateNumberText(double ratePercent, std::string_view decimalSeparator) {
    // Two decimals unless the rate has more; then as many as it has, up to ten (a rate
    // worked out from a TAN such as 5.1234 carries the binary's noise beyond them).
    std::array<char, 400> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                            ratePercent, std::chars_format::fixed, 10);
    if (error != std::errc()) {
        return {};
    }
    std::string text(buffer.data(), end);
    const std::size_t point = text.find('.');
    if (point != std::string::npos) {
        const std::size_t last = text.find_last_not_of('0');
        text.resize(std::max(last + 1, point + 3));
        text.replace(point, 1, decimalSeparator);
    }
    if (text.starts_with('-') && text.find_first_not_of("-0.,") == std::string::npos) {
        text.erase(0, 1); // never "-0.00"
    }
    return text;
}

std::string YearsTitle(double years, std::string_view decimalSeparator) {
    return ShortNumberText(years, decimalSeparator) + (years == 1 ? " anno" : " anni");
}

} // namespace loan
