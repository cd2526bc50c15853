#include "calc/request.h"

#include "calc/due_dates.h"
#include "common/number_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

namespace loan {

namespace {

constexpr auto kLargestInstalment = std::numeric_limits<std::int32_t>::max();

// Why a term is refused, by TextMistake.
constexpr std::array<std::string_view, kTextMistakeCount> kReasons = {
    /* NotANumber      */ "non è un numero (cifre, con il punto come separatore decimale)",
    /* Negative        */ "è negativo",
    /* TooLarge        */ "è troppo grande",
    /* NotADate        */ "non è una data AAAA-MM-GG",
    /* NotAnInstalment */ "non è un numero di rata (cifre)",
};
static_assert(std::none_of(kReasons.begin(), kReasons.end(),
                           [](std::string_view reason) { return reason.empty(); }));

bool IsNumber(std::string_view text, NumberRule rule) {
    return rule == NumberRule::Leading || IsNumberText(text);
}

} // namespace

std::optional<std::int32_t> ReadInstalmentNumber(std::string_view text, NumberRule rule) {
    if (rule == NumberRule::Leading) {
        const double value = std::floor(ParseNumber(text));
        if (!(value > 0)) {
            return 0;
        }
        return static_cast<std::int32_t>(std::min(value, static_cast<double>(kLargestInstalment)));
    }
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::int64_t number = 0;
    for (const char c : text) {
        number = std::min<std::int64_t>(number * 10 + (c - '0'), kLargestInstalment);
    }
    return static_cast<std::int32_t>(number);
}

namespace {

// A cost: a number, not negative, within the doubles.
std::optional<TextMistake> ReadCost(const std::optional<std::string> &text, NumberRule rule,
                                    double &cost) {
    if (!text) {
        return std::nullopt;
    }
    if (!IsNumber(*text, rule)) {
        return TextMistake::NotANumber;
    }
    cost = ParseNumber(*text);
    if (cost < 0) {
        return TextMistake::Negative;
    }
    if (!std::isfinite(cost)) {
        return TextMistake::TooLarge;
    }
    return std::nullopt;
}

} // namespace

std::string_view MistakeReason(TextMistake mistake) {
    return kReasons[static_cast<std::size_t>(mistake)];
}

std::string_view MistakenText(const RequestTexts &typed, const RequestMistake &mistake) {
    // The terms in the order of RequestTerm: the three numbers, the three optional texts,
    // then the prepayments'.
    constexpr std::array<std::string RequestTexts::*, 3> kNumbers = {
        &RequestTexts::amount, &RequestTexts::rate, &RequestTexts::years};
    constexpr std::array<std::optional<std::string> RequestTexts::*, 3> kOptional = {
        &RequestTexts::firstDueDate, &RequestTexts::upfrontCosts,
        &RequestTexts::costsPerInstalment};
    const auto term = static_cast<std::size_t>(mistake.term);
    if (term < kNumbers.size()) {
        return typed.*kNumbers[term];
    }
    if (term < kNumbers.size() + kOptional.size()) {
        const std::optional<std::string> &text = typed.*kOptional[term - kNumbers.size()];
        return text ? std::string_view(*text) : std::string_view();
    }
    const PrepaymentTexts &prepayment = typed.prepayments.at(mistake.prepayment);
    return mistake.term == RequestTerm::PrepaymentAmount ? prepayment.amount
                                                         : prepayment.instalment;
}

ReadRequestResult ReadRequest(const RequestTexts &typed, NumberRule rule) {
    ReadRequestResult read;
    const auto refuse = [&](RequestTerm term, TextMistake mistake, std::size_t prepayment = 0) {
        read.mistake = RequestMistake{term, mistake, prepayment};
        return read;
    };
    for (const auto &[term, text] :
         {std::pair{RequestTerm::Amount, &typed.amount}, std::pair{RequestTerm::Rate, &typed.rate},
          std::pair{RequestTerm::Years, &typed.years}}) {
        if (!IsNumber(*text, rule)) {
            return refuse(term, TextMistake::NotANumber);
        }
    }
    PlanRequest &request = read.request;
    request.amount = typed.amount;
    request.rate = typed.rate;
    request.years = typed.years;
    request.frequency = typed.frequency;
    request.timing = typed.timing;
    request.prepaymentEffect = typed.prepaymentEffect;
    if (typed.firstDueDate) {
        request.firstDueDate = ParseIsoDate(*typed.firstDueDate);
        if (!request.firstDueDate) {
            return refuse(RequestTerm::FirstDueDate, TextMistake::NotADate);
        }
    }
    for (const auto &[term, text, cost] :
         {std::tuple{RequestTerm::UpfrontCosts, &typed.upfrontCosts, &request.upfrontCosts},
          std::tuple{RequestTerm::CostsPerInstalment, &typed.costsPerInstalment,
                     &request.costsPerInstalment}}) {
        if (const std::optional<TextMistake> mistake = ReadCost(*text, rule, *cost)) {
            return refuse(term, *mistake);
        }
    }
    request.prepayments.reserve(typed.prepayments.size());
    for (std::size_t i = 0; i < typed.prepayments.size(); ++i) {
        const PrepaymentTexts &prepayment = typed.prepayments[i];
        if (!IsNumber(prepayment.amount, rule)) {
            return refuse(RequestTerm::PrepaymentAmount, TextMistake::NotANumber, i);
        }
        const std::optional<std::int32_t> instalment =
            ReadInstalmentNumber(prepayment.instalment, rule);
        if (!instalment) {
            return refuse(RequestTerm::PrepaymentInstalment, TextMistake::NotAnInstalment, i);
        }
        request.prepayments.push_back({ParseNumber(prepayment.amount), *instalment});
    }
    return read;
}

} // namespace loan
