// A computed plan as it leaves the program: its description sentence, its four results
// and its schedule rows, all as the window shows them (amounts written with the
// decimal separator of the regional settings).
#pragma once

#include "calc/plan_description.h"
#include "calc/schedule.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace exports {

struct PlanDocument {
    std::string description;             // "Piano di restituzione per ..."
    std::array<std::string, 4> results;  // instalment, monthly equivalent, total, interest
    std::vector<loan::ScheduleRow> rows; // rows[k - 1] is instalment k, number " k"
    std::string decimalSeparator = ".";  // the one the amounts are written with
};

using loan::kColumnTitles;

// The names of the four results, as in the window.
inline constexpr std::array<std::string_view, 4> kResultNames = {"Rata", "Al mese", "Totale",
                                                                 "Interessi"};

} // namespace exports
