/*
 * Turns a computed plan into the figures compared across scenarios, measures each against the
 * first plan's, and writes both as text. FigureOf yields a number or a date, FigureDifference
 * works on two such values, and FigureText and DifferenceText format a value and a difference by
 * the figure's kind, so a caller passes the same ScenarioFigure to each.
 */
#include "calc/scenario_figures.h"

#include "calc/plan_texts.h"
#include "common/number_text.h"

#include <chrono>
#include <cmath>

namespace loan {

FigureValue FigureOf(const Plan &plan, ScenarioFigure figure) {
    // A plan without figures gives neither a number nor a date, which FigureDifference turns into
    // no difference and FigureText into an empty text.
    if (!plan.HasFigures()) {
        return {};
    }
    const PlanResults &r = plan.results;
    // Costs count once upfront and once per instalment: 200 upfront and 2 on each of 120
    // instalments make 440, which Paid adds to the total.
    const double costs =
        plan.request.upfrontCosts + plan.request.costsPerInstalment * r.instalmentCount;
    switch (figure) {
    case ScenarioFigure::Instalment:
        return {r.instalment, {}};
    case ScenarioFigure::InstalmentCount:
        return {double(r.instalmentCount), {}};
    case ScenarioFigure::LastDueDate:
        return {{}, r.lastDueDate};
    case ScenarioFigure::Interest:
        return {r.interest, {}};
    case ScenarioFigure::Costs:
        return {costs, {}};
    case ScenarioFigure::Paid:
        return {r.total + costs, {}};
    case ScenarioFigure::Taeg:
        return {r.taeg, {}};
    case ScenarioFigure::ScenarioTaeg:
        return {r.scenarioTaeg, {}};
    }
    return {};
}

std::optional<double> FigureDifference(const FigureValue &value, const FigureValue &first) {
    // Two dates differ in whole days; a date against a number, or any missing value, gives no
    // difference.
    if (value.date && first.date) {
        return double(
            (std::chrono::sys_days(*value.date) - std::chrono::sys_days(*first.date)).count());
    }
    if (value.number && first.number) {
        // The difference of the figures as shown, to the cent, so that it adds up on the
        // page.
        const auto shown = [](double number) { return ParseNumber(FormatAmount(number)); };
        // 1234.567 and 1000.004 are shown as 1234.57 and 1000.00, so the difference is 234.57
        // rather than 234.563.
        return shown(*value.number) - shown(*first.number);
    }
    return std::nullopt;
}

std::string FigureText(ScenarioFigure figure, const FigureValue &value, const TextStyle &style) {
    if (value.date) {
        return DateText(*value.date, style.dates);
    }
    if (!value.number) {
        return {};
    }
    switch (figure) {
    case ScenarioFigure::InstalmentCount:
        return std::to_string(std::llround(*value.number));
    case ScenarioFigure::Taeg:
    case ScenarioFigure::ScenarioTaeg:
        return RateText(*value.number, style.decimalSeparator);
    default:
        return FormatAmount(*value.number, style.decimalSeparator);
    }
}

std::string DifferenceText(ScenarioFigure figure, double difference,
                           std::string_view decimalSeparator) {
    std::string text;
    switch (figure) {
    case ScenarioFigure::InstalmentCount:
        text = std::to_string(std::llround(difference));
        break;
    case ScenarioFigure::LastDueDate:
        text = std::to_string(std::llround(difference)) + " giorni";
        break;
    case ScenarioFigure::Taeg:
    case ScenarioFigure::ScenarioTaeg:
        text = RateText(difference, decimalSeparator);
        break;
    default:
        text = FormatAmount(difference, decimalSeparator);
        break;
    }
    // A sign for what grows; nothing for what rounds to no difference.
    const bool nothing = text.find_first_of("123456789") == std::string::npos;
    if (!nothing && text.front() != '-') {
        text.insert(text.begin(), '+');
    }
    return text;
}

} // namespace loan
