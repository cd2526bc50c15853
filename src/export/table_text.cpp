#include "export/table_text.h"

#include <algorithm>
#include <vector>

namespace exports {

namespace {

// Characters as a terminal counts them: UTF-8 continuation bytes take no column.
std::size_t Columns(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

void AppendPadded(std::string &out, std::string_view text, std::size_t width) {
    const std::size_t used = Columns(text);
    if (used < width) {
        out.append(width - used, ' ');
    }
    out += text;
}

void AppendEscaped(std::string &out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
}

void AppendCsvField(std::string &out, std::string_view field, char delimiter) {
    const bool quoted = std::any_of(field.begin(), field.end(), [delimiter](char c) {
        return c == delimiter || c == '"' || c == '\r' || c == '\n';
    });
    if (!quoted) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
}

// Every row's fields joined by `separator`, each row ended by `end`.
template <typename AppendField>
std::string Joined(const TextTable &table, char separator, std::string_view end,
                   AppendField append) {
    std::string out;
    out.reserve(table.rows * table.columns * 12);
    for (std::size_t r = 0; r < table.rows; ++r) {
        for (std::size_t c = 0; c < table.columns; ++c) {
            if (c > 0) {
                out += separator;
            }
            append(out, table.cell(r, c));
        }
        out += end;
    }
    return out;
}

} // namespace

std::string_view SpreadsheetCell(std::string_view text, std::size_t column) {
    return column != 0 || text.empty() || text.front() != ' ' ? text : text.substr(1);
}

TextTable ScheduleTable(const PlanDocument &plan) {
    return {plan.rows.size() + 1, kColumnTitles.size(),
            [&plan](std::size_t row, std::size_t column) -> std::string_view {
                if (row == 0) {
                    return kColumnTitles[column];
                }
                return SpreadsheetCell(plan.rows[row - 1][column], column);
            }};
}

char CsvDelimiter(std::string_view decimalSeparator) {
    return decimalSeparator == "," ? ';' : ',';
}

std::string CsvText(const TextTable &table, char delimiter) {
    return Joined(table, delimiter, "\r\n", [delimiter](std::string &out, std::string_view field) {
        AppendCsvField(out, field, delimiter);
    });
}

std::string TabSeparatedText(const TextTable &table) {
    return Joined(table, '\t', "\n",
                  [](std::string &out, std::string_view field) { out += field; });
}

std::string HtmlTable(const TextTable &table, bool headerRow) {
    std::string out = "<html><head><meta charset=\"utf-8\"></head><body><table>\n";
    out.reserve(table.rows * table.columns * 32);
    for (std::size_t r = 0; r < table.rows; ++r) {
        const bool heading = headerRow && r == 0;
        out += "<tr>";
        for (std::size_t c = 0; c < table.columns; ++c) {
            out += heading ? "<th>" : "<td align=\"right\">";
            AppendEscaped(out, table.cell(r, c));
            out += heading ? "</th>" : "</td>";
        }
        out += "</tr>\n";
    }
    out += "</table></body></html>\n";
    return out;
}

std::string TerminalText(const PlanDocument &plan) {
    std::string out = plan.description + "\n\n";

    std::size_t nameWidth = 0;
    for (const std::string_view name : kResultNames) {
        nameWidth = std::max(nameWidth, Columns(name) + 1);
    }
    for (std::size_t i = 0; i < kResultNames.size(); ++i) {
        const std::string name = std::string(kResultNames[i]) + ':';
        out += name;
        out.append(nameWidth - Columns(name) + 1, ' ');
        out += plan.results[i];
        out += '\n';
    }
    out += '\n';

    const TextTable table = ScheduleTable(plan);
    std::vector<std::size_t> widths(table.columns, 0);
    for (std::size_t r = 0; r < table.rows; ++r) {
        for (std::size_t c = 0; c < table.columns; ++c) {
            widths[c] = std::max(widths[c], Columns(table.cell(r, c)));
        }
    }
    out.reserve(out.size() + table.rows * 90);
    for (std::size_t r = 0; r < table.rows; ++r) {
        for (std::size_t c = 0; c < table.columns; ++c) {
            if (c > 0) {
                out += "  ";
            }
            AppendPadded(out, table.cell(r, c), widths[c]);
        }
        out += '\n';
    }
    return out;
}

} // namespace exports
