#include "calc/typed_date.h"

#include "common/number_text.h"

#include <array>
#include <cstddef>

namespace loan {

namespace {

using Field = DateStyle::Field;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The number written by up to four ASCII digits.
int Value(std::string_view digits) {
    int value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
    }
    return value;
}

// A separator between two numbers of a date: the style's own (blanks aside), or one of
// the signs people put between a day, a month and a year.
bool IsSeparator(std::string_view between, std::string_view own) {
    between = TrimBlanks(between);
    return between == TrimBlanks(own) || between == "/" || between == "." || between == "-";
}

// The three numbers in the order of `order`, as a date; no value when a day or a month
// has other than one or two digits, a year other than four, or they name no plan date.
std::optional<Date> DateOf(const std::array<std::string_view, 3> &numbers,
                           const std::array<Field, 3> &order) {
    int day = 0;
    int month = 0;
    int year = 0;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const std::string_view digits = numbers[i];
        if (order[i] == Field::Year) {
            if (digits.size() != 4) {
                return std::nullopt;
            }
            year = Value(digits);
        } else if (digits.empty() || digits.size() > 2) {
            return std::nullopt;
        } else {
            (order[i] == Field::Day ? day : month) = Value(digits);
        }
    }
    const Date date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                    std::chrono::day(static_cast<unsigned>(day))};
    if (!IsPlanDate(date)) {
        return std::nullopt;
    }
    return date;
}

constexpr std::array<Field, 3> kYearFirst = {Field::Year, Field::Month, Field::Day};

} // namespace

std::optional<Date> ReadTypedDate(std::string_view text, const DateStyle &style) {
    text = TrimBlanks(text);
    // The style's texts before and after the date may be left out.
    if (const std::string_view before = TrimBlanks(style.texts[0]);
        !before.empty() && text.substr(0, before.size()) == before) {
        text = TrimBlanks(text.substr(before.size()));
    }
    if (const std::string_view after = TrimBlanks(style.texts[3]);
        !after.empty() && text.size() >= after.size() &&
        text.substr(text.size() - after.size()) == after) {
        text = TrimBlanks(text.substr(0, text.size() - after.size()));
    }
    if (text.empty() || !IsDigit(text.front()) || !IsDigit(text.back())) {
        return std::nullopt;
    }

    // The runs of digits, and what lies between them.
    std::array<std::string_view, 3> numbers;
    std::array<std::string_view, 2> between;
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); ++count) {
        if (count == numbers.size()) {
            return std::nullopt;
        }
        std::size_t end = at;
        while (end < text.size() && IsDigit(text[end])) {
            ++end;
        }
        std::size_t next = end;
        while (next < text.size() && !IsDigit(text[next])) {
            ++next;
        }
        numbers[count] = text.substr(at, end - at);
        if (count < between.size()) {
            between[count] = text.substr(end, next - end);
        }
        at = next;
    }

    if (count == 1) {
        // Eight digits: the regional order, two for the day and the month.
        const std::string_view digits = numbers[0];
        if (digits.size() != 8) {
            return std::nullopt;
        }
        std::size_t start = 0;
        for (std::size_t i = 0; i < style.order.size(); ++i) {
            const std::size_t size = style.order[i] == Field::Year ? 4 : 2;
            numbers[i] = digits.substr(start, size);
            start += size;
        }
        return DateOf(numbers, style.order);
    }
    if (count != 3 || !IsSeparator(between[0], style.texts[1]) ||
        !IsSeparator(between[1], style.texts[2])) {
        return std::nullopt;
    }
    // A year first is ISO's order whatever the style's.
    return DateOf(numbers, numbers[0].size() == 4 ? kYearFirst : style.order);
}

std::string DateLayout(const DateStyle &style) {
    std::string layout = style.texts[0];
    for (std::size_t i = 0; i < style.order.size(); ++i) {
        switch (style.order[i]) {
        case Field::Day:
            layout += "GG";
            break;
        case Field::Month:
            layout += "MM";
            break;
        case Field::Year:
            layout += "AAAA";
            break;
        }
        layout += style.texts[i + 1];
    }
    return layout;
}

} // namespace loan
