// Number <-> text: how the numbers of a plan are read from what the user wrote, and
// written for the user to read.
//
// Input is read with a point as the decimal separator whatever the user's settings;
// amounts are written with the separator the caller passes (the window passes the
// user's regional one). Nothing here depends on the C or C++ locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace loan {

// The number at the start of a text: decimal digits with "." as the decimal point.
// Reading stops at the first character that cannot continue the number, a second "."
// included ("1.2.3" reads 1.2). A text with no leading number, "" included, reads 0.
//
// Typing lets only digits and "." into an input box; pasting can bring anything, and
// that is read like this:
// - blanks and tabs before the number are skipped ("  7" reads 7);
// - one "+" or "-" straight before the digits gives the sign ("-5" reads -5);
// - a comma, a letter, an exponent or any other character ends the number
//   ("12,5 abc" reads 12, "1e400" reads 1, "5%" reads 5);
// - only ASCII digits are digits: a text of other digits reads 0;
// - digits beyond what a double holds give +/-infinity; the caller decides what
//   such a value means.
double ParseNumber(std::string_view text);

// The text without the blanks and tabs at either end, as a typed number or date is read.
std::string_view TrimBlanks(std::string_view text);

// Whether a text is a number as the window's input boxes take it, and ParseNumber reads
// it whole: decimal digits with at most one point, at least one digit, an optional sign
// before them, nothing else.
bool IsNumberText(std::string_view text);

// A double by the pattern "0.00": at least one digit before the separator, exactly two
// after it, no grouping, a leading "-" for a negative value. The rounding is that of
// the exact binary value, a half going away from zero; a value that rounds to zero is
// written "0.00", never "-0.00". A value that is not finite gives the empty text.
std::string FormatAmount(double value, std::string_view decimalSeparator = ".");

// FormatAmount written at the end of `out`, for callers that fill many texts in place.
void AppendAmount(std::string &out, double value, std::string_view decimalSeparator = ".");

// A 16-bit integer as text: a blank before a value that is not negative, "-" before
// one that is (1 gives " 1", -3 gives "-3").
std::string IntegerText(std::int16_t value);

// Rounding to the nearest integer, a half to the even neighbour (2.5 gives 2, 3.5
// gives 4). No value when the result leaves the type's range or the input is NaN.
std::optional<std::int16_t> RoundToInt16(double value);
std::optional<std::int32_t> RoundToInt32(double value);

} // namespace loan
