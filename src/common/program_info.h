// The program's name, credit and address, shown in the title bar and on the printed plan.
#pragma once

#include <string_view>

namespace loan {

inline constexpr std::string_view kProgramName = "Piano Rate";
inline constexpr std::string_view kAuthorCredit = "di Officina Piano Rate";
inline constexpr std::string_view kWebAddress = "www.pianorate.example";

} // namespace loan
