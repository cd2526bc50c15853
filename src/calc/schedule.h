// One panel's calculation: from the three input texts to the four results and the
// repayment schedule, ready to be shown. The window keeps the returned LoanPanel and
// shows the texts as they are.
#pragma once

#include "calc/annuity.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace loan {

enum class ScheduleKind { Semestrale, Annuale, Mensile };

struct ScheduleConstants {
    double periodsPerYear;
    double rateDivisor;    // annual percentage -> rate of one period
    double monthlyDivisor; // instalment -> its monthly equivalent
};

// The constants of a kind: 2, 200, 6 / 1, 100, 12 / 12, 1200, 1.
const ScheduleConstants &ConstantsOf(ScheduleKind kind);

// The computed values of one panel. All zero before its first calculation.
struct LoanPanel {
    double rata = 0;               // instalment per period
    double alMese = 0;             // its monthly equivalent
    double totale = 0;             // total repaid
    double interessi = 0;          // total interest
    std::int16_t numeroRate = 0;   // number of instalments and of schedule rows
    double capitaleRestituito = 0; // principal repaid up to the last row
    double quotaInteressi = 0;     // interest of the last row written
};

// The largest plan the schedule grid can hold: its row count, numeroRate + 2, must be
// a 16-bit integer too.
inline constexpr std::int16_t kMaxInstalments = 32765;

struct PanelInputs {
    std::string_view amount; // Importo, as typed
    std::string_view rate;   // Tasso, percent a year, as typed
    std::string_view years;  // Anni, as typed
};

// Column texts of one schedule row: instalment number, interest portion, principal
// portion, principal repaid so far, principal still owed.
using ScheduleRow = std::array<std::string, 5>;

// Why a command shows no plan.
enum class PlanProblem {
    None,               // the plan is shown
    NoInstalments,      // no positive number of periods
    TooManyInstalments, // more than kMaxInstalments instalments
    RateTooLow,         // a rate of -100 % a period or less
    NotFinite,          // a result beyond what a double holds
};

// A short Italian phrase for the user, such as "oltre 32765 rate"; empty for None.
std::string_view ProblemText(PlanProblem problem);

struct ScheduleResult {
    LoanPanel panel;
    PlanProblem problem = PlanProblem::None;
    std::array<std::string, 4> results; // instalment, monthly equivalent, total, interest
    std::vector<ScheduleRow> rows;      // rows[k - 1] is instalment k
};

// The calculation of one schedule button. `previous` is the panel's LoanPanel before
// the command: only quotaInteressi carries over, and only when no row is written.
// A plan that cannot be shown (no positive number of periods, more than
// kMaxInstalments instalments, a rate of -100 % a period or less, or any result that
// is not a finite number) gives numeroRate 0, all values 0, no rows and four empty texts.
ScheduleResult ComputeSchedule(const PanelInputs &inputs, ScheduleKind kind, PaymentTiming timing,
                               const LoanPanel &previous, std::string_view decimalSeparator = ".");

} // namespace loan
