// Arbitrary bytes as a request's three numbers, with every frequency and timing: the
// calculation must always return, and what it returns must always be showable.
//
// Input: one byte choosing frequency and timing, then amount, rate and years separated
// by newlines.
#include "calc/plan.h"
#include "calc/plan_texts.h"
#include "common/number_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    const auto frequency = static_cast<loan::Frequency>(data[0] % 3);
    const auto timing =
        (data[0] / 3) % 2 ? loan::PaymentTiming::StartOfPeriod : loan::PaymentTiming::EndOfPeriod;
    std::string_view rest(reinterpret_cast<const char *>(data + 1), size - 1);
    loan::PlanRequest request;
    request.amount = nextField(rest);
    request.rate = nextField(rest);
    request.years = nextField(rest);
    request.frequency = frequency;
    request.timing = timing;

    const loan::Plan r = loan::ComputePlan(request);

    const int count = r.results.instalmentCount;
    if (count < 0 || count > loan::kMaxInstalments || r.instalments.size() != std::size_t(count))
        fail("instalments differ from their count", request.years);
    for (const auto &text : loan::ResultTexts(r, "."))
        checkText(text);
    std::string owedText;
    for (std::size_t i = 0; i < r.instalments.size(); ++i) {
        for (std::size_t column = 0; column < loan::kColumnTitles.size(); ++column) {
            std::string text;
            loan::AppendScheduleCell(text, r, i, column, loan::NumberStyle::Signed, ".");
            checkText(text);
            owedText = std::move(text);
        }
    }

    // A plan of a whole number of periods repays the whole amount. The sum of the
    // principal portions is exact to a few parts in 10^12 of the amount; that is a cent
    // for any amount up to a million.
    const double amount = loan::ParseNumber(request.amount);
    const double periods =
        loan::ParseNumber(request.years) * loan::ConstantsOf(frequency).periodsPerYear;
    if (count > 0 && periods == count) {
        const double owed = amount - r.results.principalRepaid;
        if (!(std::fabs(owed) <= 1e-9 * std::fabs(amount)))
            fail("principal still owed after the last instalment", owedText);
        if (std::fabs(amount) <= 1e6 && owedText != "0.00")
            fail("last row does not read 0.00", owedText);
    }
    return 0;
}
