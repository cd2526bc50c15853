// A request as the user wrote it, and the one place it is read and checked.
//
// Each front end only collects what the user typed or gave as options into a
// RequestTexts, hands it to ReadRequest, and either computes the PlanRequest it gives
// (ComputePlan) or shows the mistake it names, with the reason written here
// (MistakeReason) after its own name for the term at fault: the window's label, the
// command line's option.
//
// What is read here is what a text alone can say: whether a cost or a cap is a number,
// not negative and not beyond the doubles, whether a rate is a number within the
// doubles, whether a prepayment's or a rate change's instalment is a number of an
// instalment, whether a date is one. What depends on the plan (a prepayment of 0 or
// above the balance, an instalment the plan does not have, a date past 9999, a
// disbursement after the first period's start, an Italian plan at the start of each
// period) is ComputePlan's to say, as a PlanProblem.
#pragma once

#include "calc/plan.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace loan {

// A prepayment as written: its amount and the number of the instalment it is paid with.
struct PrepaymentTexts {
    std::string amount;
    std::string instalment;

    bool operator==(const PrepaymentTexts &) const = default;
};

// A rate change as written: the number of the instalment it starts from and the rate, in
// percent a year.
struct RateChangeTexts {
    std::string instalment;
    std::string rate;

    bool operator==(const RateChangeTexts &) const = default;
};

// The two texts around the one "@" of "K@X" ("10000@24" for a prepayment, "25@3.5" for
// a rate change), as the command line writes a pair; no value without exactly one "@".
std::optional<std::pair<std::string_view, std::string_view>> SplitAtSign(std::string_view text);

// Every term of a request, as texts where the user writes them; a choice is its value.
struct RequestTexts {
    std::string amount;
    std::string rate;
    std::string years;
    Frequency frequency = Frequency::Monthly;
    PaymentTiming timing = PaymentTiming::EndOfPeriod;
    std::optional<std::string> firstDueDate = {};       // "AAAA-MM-GG"; none: no dates
    std::optional<std::string> upfrontCosts = {};       // none: no costs
    std::optional<std::string> costsPerInstalment = {}; // none: no costs
    std::vector<PrepaymentTexts> prepayments = {};
    PrepaymentEffect prepaymentEffect = PrepaymentEffect::LowerInstalment;
    PlanType type = PlanType::French;
    std::vector<RateChangeTexts> rateChanges = {};
    std::optional<std::string> rateCap = {};      // percent; none: no cap
    std::optional<std::string> disbursement = {}; // "AAAA-MM-GG"; none: no pre-amortisation
    DayCount dayCount = DayCount::Civil;

    bool operator==(const RequestTexts &) const = default;
};

// How a front end's numbers are read.
enum class NumberRule : std::uint8_t {
    // The number at the start of the text (ParseNumber), as the windows read what is
    // typed into their boxes; a prepayment's instalment is the whole part of it.
    Leading,
    // The whole text is a number (IsNumberText), as the command line takes its
    // options; a prepayment's instalment is digits alone.
    Whole,
};

// The term a mistake is in.
enum class RequestTerm : std::uint8_t {
    Amount,
    Rate,
    Years,
    FirstDueDate,
    UpfrontCosts,
    CostsPerInstalment,
    PrepaymentAmount,     // of prepayments[RequestMistake::prepayment]
    PrepaymentInstalment, // of prepayments[RequestMistake::prepayment]
    RateChangeInstalment, // of rateChanges[RequestMistake::rateChange]
    RateChangeRate,       // of rateChanges[RequestMistake::rateChange]
    RateCap,
    Disbursement,
};
inline constexpr std::size_t kRequestTermCount =
    static_cast<std::size_t>(RequestTerm::Disbursement) + 1;

enum class TextMistake : std::uint8_t {
    NotANumber,      // not a number by the front end's rule
    Negative,        // a cost or a cap below 0
    TooLarge,        // a cost, a cap or a rate beyond the doubles
    NotADate,        // not "AAAA-MM-GG" naming a date
    NotAnInstalment, // not the number of an instalment
};
inline constexpr std::size_t kTextMistakeCount =
    static_cast<std::size_t>(TextMistake::NotAnInstalment) + 1;

struct RequestMistake {
    RequestTerm term = RequestTerm::Amount;
    TextMistake mistake = TextMistake::NotANumber;
    std::size_t prepayment = 0; // which one, for the prepayments' terms
    std::size_t rateChange = 0; // which one, for the rate changes' terms

    bool operator==(const RequestMistake &) const = default;
};

// Why a term is refused, as a phrase that follows the term's name and its text:
// "è negativo", "non è una data AAAA-MM-GG".
std::string_view MistakeReason(TextMistake mistake);

// The request read, or the first mistake in the order of RequestTerm (prepayments and
// rate changes in the order given).
struct ReadRequestResult {
    PlanRequest request;
    std::optional<RequestMistake> mistake;
};

ReadRequestResult ReadRequest(const RequestTexts &typed, NumberRule rule);

// The text a mistake is in, as typed: the term's own, or the part at fault of the
// prepayment or the rate change it names.
std::string_view MistakenText(const RequestTexts &typed, const RequestMistake &mistake);

// The number of the instalment a prepayment is paid with, as ReadRequest reads it; one
// beyond any plan reads as the largest int32, which the plan refuses as outside it. No
// value when the text is not the number of an instalment.
std::optional<std::int32_t> ReadInstalmentNumber(std::string_view text, NumberRule rule);

} // namespace loan
