#include "qttext/text_style.h"

#include <optional>

namespace qttext {

namespace {

using Field = loan::DateStyle::Field;

// The date style a Qt date format writes, read token by token: runs of one letter are
// fields ("dd", "M", "yy"), text in single quotes is literal ("''" is a quote), and
// everything else stands for itself. No value for a format with a field other than a
// numeric day, month or year, or without exactly one of each.
std::optional<loan::DateStyle> NumericDateStyle(const QString &format) {
    loan::DateStyle style;
    std::size_t fields = 0;
    bool seen[3] = {false, false, false};
    QString literal;
    const auto closeLiteral = [&] {
        style.texts[fields] = literal.toStdString();
        literal.clear();
    };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'') {
            const qsizetype end = format.indexOf(u'\'', i + 1);
            if (end == i + 1) {
                literal += u'\''; // '' is a quote
                i += 2;
                continue;
            }
            literal += format.mid(i + 1, (end < 0 ? format.size() : end) - i - 1);
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        if (!(c >= u'a' && c <= u'z') && !(c >= u'A' && c <= u'Z')) {
            literal += c;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c) {
            ++run;
        }
        std::optional<Field> field;
        if (c == u'd' && run <= 2) {
            field = Field::Day;
            style.padDay = run == 2;
        } else if (c == u'M' && run <= 2) {
            field = Field::Month;
            style.padMonth = run == 2;
        } else if (c == u'y') {
            field = Field::Year;
        }
        if (!field || fields == 3 || seen[static_cast<int>(*field)]) {
            return std::nullopt;
        }
        seen[static_cast<int>(*field)] = true;
        closeLiteral();
        style.order[fields++] = *field;
        i += run;
    }
    if (fields != 3) {
        return std::nullopt;
    }
    closeLiteral();
    return style;
}

} // namespace

loan::TextStyle TextStyleOf(const QLocale &locale) {
    loan::TextStyle style;
    style.decimalSeparator = locale.decimalPoint().toStdString();
    if (locale.language() != QLocale::C) {
        style.dates = DateStyleOf(locale.dateFormat(QLocale::ShortFormat));
    }
    return style;
}

loan::DateStyle DateStyleOf(const QString &format) {
    return NumericDateStyle(format).value_or(loan::DateStyle{});
}

} // namespace qttext
