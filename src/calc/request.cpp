/*
 * Turns the texts typed for a loan request into a PlanRequest, stopping at the first term that
 * cannot be read and recording which term failed, why, and, for a prepayment or a rate change,
 * which entry. ReadRequest checks the terms in a fixed order through helpers that share a
 * NumberRule: under Leading every text counts as a number and is taken for whatever ParseNumber
 * reads from it, while the other rule first requires IsNumberText. MistakeReason and MistakenText
 * turn a recorded mistake back into its Italian reason and the text that caused it.
 */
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

// The ceiling for instalment numbers: larger inputs are clamped to it rather than refused.
constexpr auto kLargestInstalment = std::numeric_limits<std::int32_t>::max();

// Why a term is refused, by TextMistake.
constexpr std::array<std::string_view, kTextMistakeCount> kReasons = {
    /* NotANumber      */ "non è un numero (cifre, con il punto come separatore decimale)",
    /* Negative        */ "è negativo",
    /* TooLarge        */ "è troppo grande",
    /* NotADate        */ "non è una data AAAA-MM-GG",
    /* NotAnInstalment */ "non è un numero di rata (cifre)",
};
// Checked at compile time, so a TextMistake added without a reason fails the build instead of
// showing an empty reason.
static_assert(std::none_of(kReasons.begin(), kReasons.end(),
                           [](std::string_view reason) { return reason.empty(); }));

bool IsNumber(std::string_view text, NumberRule rule) {
    return rule == NumberRule::Leading || IsNumberText(text);
}

} // namespace

std::optional<std::int32_t> ReadInstalmentNumber(std::string_view text, NumberRule rule) {
    if (rule == NumberRule::Leading) {
        const double value = std::floor(ParseNumber(text));
        // The negated test also catches NaN, so a text with no number in it gives 0 under Leading;
        // it is never refused.
        if (!(value > 0)) {
            return 0;
        }
        return static_cast<std::int32_t>(std::min(value, static_cast<double>(kLargestInstalment)));
    }
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // Under the strict rule only plain digits are accepted: no sign, blank or decimal point.
        return std::nullopt;
    }
    std::int64_t number = 0;
    for (const char c : text) {
        // Clamping at each step keeps number at or below the int32 ceiling, so number * 10 + 9
        // always fits in int64; for example, "99999999999" gives 2147483647.
        number = std::min<std::int64_t>(number * 10 + (c - '0'), kLargestInstalment);
    }
    return static_cast<std::int32_t>(number);
}

namespace {

// A number within the doubles, and not negative unless `negativeAllowed`.
std::optional<TextMistake> ReadFinite(std::string_view text, NumberRule rule, bool negativeAllowed,
                                      double &value) {
    // The checks run in this order, so a negative infinite value is reported as Negative, not
    // TooLarge, when negatives are refused.
    if (!IsNumber(text, rule)) {
        return TextMistake::NotANumber;
    }
    // value is written before the range checks, so on Negative or TooLarge it still holds the
    // parsed number.
    value = ParseNumber(text);
    if (value < 0 && !negativeAllowed) {
        return TextMistake::Negative;
    }
    if (!std::isfinite(value)) {
        return TextMistake::TooLarge;
    }
    return std::nullopt;
}

// A cost: a number, not negative, within the doubles.
std::optional<TextMistake> ReadCost(const std::optional<std::string> &text, NumberRule rule,
                                    double &cost) {
    // A missing cost is not a mistake, and the request keeps its default cost.
    if (!text) {
        return std::nullopt;
    }
    return ReadFinite(*text, rule, false, cost);
}

} // namespace

std::optional<std::pair<std::string_view, std::string_view>> SplitAtSign(std::string_view text) {
    const std::size_t at = text.find('@');
    // Exactly one '@' is required: "a@b" gives {"a", "b"}, "@" gives two empty halves, and "a@b@c"
    // or a text without '@' gives no value.
    if (at == std::string_view::npos || text.find('@', at + 1) != std::string_view::npos) {
        return std::nullopt;
    }
    return std::pair{text.substr(0, at), text.substr(at + 1)};
}

std::string_view MistakeReason(TextMistake mistake) {
    return kReasons[static_cast<std::size_t>(mistake)];
}

std::string_view MistakenText(const RequestTexts &typed, const RequestMistake &mistake) {
    // Absent optional texts and out-of-range entry indexes read as an empty text. Every view
    // returned refers into typed and is valid only while typed lives.
    const auto optional = [](const std::optional<std::string> &text) {
        return text ? std::string_view(*text) : std::string_view();
    };
    const PrepaymentTexts *prepayment = mistake.prepayment < typed.prepayments.size()
                                            ? &typed.prepayments[mistake.prepayment]
                                            : nullptr;
    const RateChangeTexts *change = mistake.rateChange < typed.rateChanges.size()
                                        ? &typed.rateChanges[mistake.rateChange]
                                        : nullptr;
    switch (mistake.term) {
    case RequestTerm::Amount:
        return typed.amount;
    case RequestTerm::Rate:
        return typed.rate;
    case RequestTerm::Years:
        return typed.years;
    case RequestTerm::FirstDueDate:
        return optional(typed.firstDueDate);
    case RequestTerm::UpfrontCosts:
        return optional(typed.upfrontCosts);
    case RequestTerm::CostsPerInstalment:
        return optional(typed.costsPerInstalment);
    case RequestTerm::PrepaymentAmount:
        return prepayment ? std::string_view(prepayment->amount) : std::string_view();
    case RequestTerm::PrepaymentInstalment:
        return prepayment ? std::string_view(prepayment->instalment) : std::string_view();
    case RequestTerm::RateChangeInstalment:
        return change ? std::string_view(change->instalment) : std::string_view();
    case RequestTerm::RateChangeRate:
        return change ? std::string_view(change->rate) : std::string_view();
    case RequestTerm::RateCap:
        return optional(typed.rateCap);
    case RequestTerm::Disbursement:
        return optional(typed.disbursement);
    }
    // Reached only for a term outside the enum's values.
    return {};
}

ReadRequestResult ReadRequest(const RequestTexts &typed, NumberRule rule) {
    ReadRequestResult read;
    // The returned result keeps whatever request fields were already filled. Only the first
    // mistake found is reported.
    const auto refuse = [&](RequestTerm term, TextMistake mistake, std::size_t prepayment = 0,
                            std::size_t rateChange = 0) {
        read.mistake = RequestMistake{term, mistake, prepayment, rateChange};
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
    // Amount, rate and years are only checked to be numbers here and are copied as typed.
    request.amount = typed.amount;
    request.rate = typed.rate;
    request.years = typed.years;
    request.frequency = typed.frequency;
    request.timing = typed.timing;
    request.prepaymentEffect = typed.prepaymentEffect;
    request.type = typed.type;
    request.dayCount = typed.dayCount;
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
        // Each cost is read straight into its field of the request.
        if (const std::optional<TextMistake> mistake = ReadCost(*text, rule, *cost)) {
            return refuse(term, *mistake);
        }
    }
    request.prepayments.reserve(typed.prepayments.size());
    for (std::size_t i = 0; i < typed.prepayments.size(); ++i) {
        const PrepaymentTexts &prepayment = typed.prepayments[i];
        // A prepayment's amount is only checked to be a number; it is parsed with no sign or range
        // check, unlike the costs.
        if (!IsNumber(prepayment.amount, rule)) {
            return refuse(RequestTerm::PrepaymentAmount, TextMistake::NotANumber, i);
        }
        const std::optional<std::int32_t> instalment =
            ReadInstalmentNumber(prepayment.instalment, rule);
        if (!instalment) {
            return refuse(RequestTerm::PrepaymentInstalment, TextMistake::NotAnInstalment, i);
        }
        // Under Leading an unreadable instalment becomes 0 rather than a mistake.
        request.prepayments.push_back({ParseNumber(prepayment.amount), *instalment});
    }
    request.rateChanges.reserve(typed.rateChanges.size());
    for (std::size_t i = 0; i < typed.rateChanges.size(); ++i) {
        const RateChangeTexts &change = typed.rateChanges[i];
        const std::optional<std::int32_t> instalment =
            ReadInstalmentNumber(change.instalment, rule);
        if (!instalment) {
            // Rate-change mistakes carry the entry index in the rateChange slot, leaving
            // prepayment at 0.
            return refuse(RequestTerm::RateChangeInstalment, TextMistake::NotAnInstalment, 0, i);
        }
        double rate = 0;
        // Negative rates are allowed here, unlike costs and the cap; a rate that is not finite is
        // still refused.
        if (const std::optional<TextMistake> mistake = ReadFinite(change.rate, rule, true, rate)) {
            return refuse(RequestTerm::RateChangeRate, *mistake, 0, i);
        }
        request.rateChanges.push_back({*instalment, rate});
    }
    if (typed.rateCap) {
        double cap = 0;
        if (const std::optional<TextMistake> mistake =
                ReadFinite(*typed.rateCap, rule, false, cap)) {
            return refuse(RequestTerm::RateCap, *mistake);
        }
        request.rateCap = cap;
    }
    if (typed.disbursement) {
        // Dates must be ISO, whatever the reader's regional style.
        request.disbursement = ParseIsoDate(*typed.disbursement);
        if (!request.disbursement) {
            return refuse(RequestTerm::Disbursement, TextMistake::NotADate);
        }
    }
    return read;
}

} // namespace loan
