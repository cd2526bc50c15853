// Arbitrary bytes as a panel's three input texts, with every kind and timing: the
// calculation must always return, and what it returns must always be showable.
//
// Input: one byte choosing kind and timing, then amount, rate and years separated by
// newlines.
#include "calc/schedule.h"
#include "common/number_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

[[noreturn]] void fail(const char *what, std::string_view text)
{
    std::fprintf(stderr, "%s: \"%.*s\"\n", what, static_cast<int>(text.size()), text.data());
    std::abort();
}

void checkText(std::string_view text)
{
    if (text.find("nan") != std::string_view::npos || text.find("inf") != std::string_view::npos)
        fail("not a number shown", text);
    if (text == "-0.00")
        fail("negative zero shown", text);
}

std::string_view nextField(std::string_view &rest)
{
    const auto end = rest.find('\n');
    const std::string_view field = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    return field;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto kind = static_cast<loan::ScheduleKind>(data[0] % 3);
    const auto timing = (data[0] / 3) % 2 ? loan::PaymentTiming::StartOfPeriod
                                          : loan::PaymentTiming::EndOfPeriod;
    std::string_view rest(reinterpret_cast<const char *>(data + 1), size - 1);
    const loan::PanelInputs inputs{nextField(rest), nextField(rest), nextField(rest)};

    const loan::ScheduleResult r = loan::ComputeSchedule(inputs, kind, timing, {});

    const int count = r.panel.numeroRate;
    if (count < 0 || count > loan::kMaxInstalments || r.rows.size() != std::size_t(count))
        fail("row count differs from numeroRate", inputs.years);
    for (const auto &text : r.results)
        checkText(text);
    for (const auto &row : r.rows)
        for (const auto &text : row)
            checkText(text);

    // A plan of a whole number of periods repays the whole amount. The sum of the
    // principal portions is exact to a few parts in 10^12 of the amount; that is a cent
    // for any amount up to a million.
    const double amount = loan::ParseNumber(inputs.amount);
    const double periods = loan::ParseNumber(inputs.years) * loan::ConstantsOf(kind).periodsPerYear;
    if (count > 0 && periods == count) {
        const double owed = amount - r.panel.capitaleRestituito;
        if (!(std::fabs(owed) <= 1e-9 * std::fabs(amount)))
            fail("principal still owed after the last instalment", r.rows.back()[4]);
        if (std::fabs(amount) <= 1e6 && r.rows.back()[4] != "0.00")
            fail("last row does not read 0.00", r.rows.back()[4]);
    }
    return 0;
}
