#include "common/number_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace loan {

namespace {

// Longest decimal separator written by the fast path (a few UTF-8 code units).
constexpr std::size_t kMaxSeparator = 8;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Appends the decimal digits of n.
void appendDigits(std::string &out, std::uint64_t n) {
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, n);
    (void)ec; // 24 characters always hold a 64-bit number
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

// |value| * 100 rounded to the nearest integer, a half away from zero, computed from
// the exact binary value: |value| = m * 2^-shift with a 53-bit m, so m * 100 fits in
// 64 bits and one shift with a rounding bit gives the exact answer. No value when the
// cents do not fit in 64 bits. `value` is finite.
std::optional<std::uint64_t> exactCents(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const int biasedExponent = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    int shift = 1074; // subnormal: |value| = mantissa * 2^-1074
    if (biasedExponent != 0) {
        mantissa |= std::uint64_t{1} << 52;
        shift = 1075 - biasedExponent;
    }
    if (mantissa == 0) {
        return 0;
    }
    const std::uint64_t scaled = mantissa * 100; // below 2^60
    if (shift <= 0) {
        if (shift < -3) { // scaled * 2^-shift would pass 2^63
            return std::nullopt;
        }
        return scaled << -shift;
    }
    if (shift >= 64) {
        return 0; // below 2^-4 cents, far from half a cent
    }
    const std::uint64_t quotient = scaled >> shift;
    const std::uint64_t remainder = scaled & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    return quotient + (remainder >= half ? 1 : 0);
}

template <typename Int> std::optional<Int> roundTo(double value) {
    const double rounded = std::nearbyint(value); // to nearest, ties to even
    if (!(rounded >= static_cast<double>(std::numeric_limits<Int>::min()) &&
          rounded <= static_cast<double>(std::numeric_limits<Int>::max()))) {
        return std::nullopt; // out of range, or NaN
    }
    return static_cast<Int>(rounded);
}

} // namespace

double ParseNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // The longest run of digits with at most one point.
    const std::size_t start = i;
    bool seenPoint = false;
    bool seenDigit = false;
    bool wholePartNonZero = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (isDigit(c)) {
            seenDigit = true;
            wholePartNonZero = wholePartNonZero || (c != '0' && !seenPoint);
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!seenDigit) {
        return 0;
    }
    double value = 0;
    const auto result =
        std::from_chars(text.data() + start, text.data() + i, value, std::chars_format::fixed);
    if (result.ec == std::errc::result_out_of_range) {
        // Too many digits for a double, or a fraction too small to be anything but zero.
        value = wholePartNonZero ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (result.ec != std::errc{}) {
        value = 0;
    }
    return negative ? -value : value;
}

std::string_view TrimBlanks(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool IsNumberText(std::string_view text) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        text.remove_prefix(1);
    }
    bool digit = false;
    bool point = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

void AppendAmount(std::string &out, double value, std::string_view decimalSeparator) {
    if (!std::isfinite(value)) {
        return;
    }
    const auto cents = exactCents(value);
    if (cents && decimalSeparator.size() > kMaxSeparator) {
        std::string withPoint;
        AppendAmount(withPoint, value, ".");
        const auto point = withPoint.find('.');
        out.append(withPoint, 0, point).append(decimalSeparator).append(withPoint, point + 1);
        return;
    }
    if (cents) {
        // Sign, whole part, separator and cents into one buffer that is appended at
        // once: this runs for every cell of a schedule that is written out.
        char buffer[32 + kMaxSeparator];
        char *last = buffer;
        if (*cents != 0 && value < 0) {
            *last++ = '-';
        }
        last = std::to_chars(last, buffer + 24, *cents / 100).ptr; // 20 digits at most
        last = std::copy(decimalSeparator.begin(), decimalSeparator.end(), last);
        const auto fraction = static_cast<unsigned>(*cents % 100);
        *last++ = static_cast<char>('0' + fraction / 10);
        *last++ = static_cast<char>('0' + fraction % 10);
        out.append(buffer, static_cast<std::size_t>(last - buffer));
        return;
    }
    // Beyond 2^63 cents every double is a whole number: its digits, then ".00".
    char buffer[400];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
    (void)ec; // 400 characters hold any finite double without decimals
    out.append(buffer, static_cast<std::size_t>(end - buffer));
    out += decimalSeparator;
    out += "00";
}

std::string FormatAmount(double value, std::string_view decimalSeparator) {
    std::string out;
    AppendAmount(out, value, decimalSeparator);
    return out;
}

std::string IntegerText(std::int16_t value) {
    std::string out(value < 0 ? "-" : " ");
    appendDigits(out, static_cast<std::uint64_t>(std::abs(static_cast<int>(value))));
    return out;
}

std::optional<std::int16_t> RoundToInt16(double value) {
    return roundTo<std::int16_t>(value);
}

std::optional<std::int32_t> RoundToInt32(double value) {
    return roundTo<std::int32_t>(value);
}

} // namespace loan
