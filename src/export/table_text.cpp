/*
 * Renders a lazy TextTable as CSV, tab-separated lines, an HTML document or terminal text, and
 * builds the plan's tables that these read. Each writer walks rows and then columns, clearing one
 * scratch string before every cell call, because a cell may write its text there and return a view
 * of it; the view is used before the next call reuses scratch. TerminalText reads the table twice,
 * first to measure each column's widest cell and then to write padded rows. Widths count UTF-8
 * characters, not bytes.
 */
#include "export/table_text.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace exports {

namespace {

// Characters as a terminal counts them: UTF-8 continuation bytes take no column.
std::size_t Columns(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        // A byte of the form 10xxxxxx continues a character; every other byte starts one, so the
        // two bytes of "è" count as one column.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

void AppendPadded(std::string &out, std::string_view text, std::size_t width) {
    const std::size_t used = Columns(text);
    // Padding goes on the left, so texts are right-aligned; a text wider than width is appended
    // whole, without padding.
    if (used < width) {
        out.append(width - used, ' ');
    }
    out += text;
}

// The entity that stands for a character in HTML text; null for one that stands for itself.
const char *HtmlEntity(char c) {
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    default:
        return nullptr;
    }
}

// Which bytes HtmlEntity replaces, looked up at once for every character of a table.
constexpr std::array<bool, 256> kEscapedBytes = [] {
    // Must mark the same four characters that HtmlEntity maps, because AppendEscaped appends its
    // result without checking it.
    std::array<bool, 256> escaped{};
    for (const char c : {'&', '<', '>', '"'}) {
        escaped[static_cast<unsigned char>(c)] = true;
    }
    return escaped;
}();

// The width of the terminal the plan's text is laid out for.
constexpr std::size_t kTerminalColumns = 80;

// The text broken at blanks into lines of at most `width` columns, each ended by a
// line feed; a word longer than a line stands alone on its own.
void AppendWrapped(std::string &out, std::string_view text, std::size_t width) {
    const auto trimmed = [](std::string_view part) {
        while (!part.empty() && part.back() == ' ') {
            part.remove_suffix(1);
        }
        while (!part.empty() && part.front() == ' ') {
            part.remove_prefix(1);
        }
        return part;
    };
    text = trimmed(text);
    // E.g. with width 10, "aaa bbb ccc" has 11 columns; the scan records blanks at 3 and then 7,
    // cuts at 7, writes "aaa bbb" and keeps "ccc".
    while (Columns(text) > width) {
        std::size_t cut = std::string_view::npos;
        std::size_t columns = 0; // of text[0, i)
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Keep the last blank whose line before it fits in width; if none fits, the first
            // blank found, even past the width, so an overlong word ends its own line.
            if (text[i] == ' ' && (columns <= width || cut == std::string_view::npos)) {
                cut = i;
            }
            // Past the width with a cut in hand, no later blank could be used.
            if (columns > width && cut != std::string_view::npos) {
                break;
            }
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
                ++columns;
            }
        }
        // No blank at all: the rest is one word, written whole on the last line.
        if (cut == std::string_view::npos) {
            break;
        }
        // Trimming drops the blank at the cut, so no line starts or ends with one.
        out += trimmed(text.substr(0, cut));
        out += '\n';
        text = trimmed(text.substr(cut));
    }
    out += text;
    out += '\n';
}

void AppendEscaped(std::string &out, std::string_view text) {
    // Runs without a character to escape are appended whole: a plan's table is mostly
    // figures.
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (kEscapedBytes[static_cast<unsigned char>(text[i])]) {
            out.append(text.substr(run, i - run));
            out += HtmlEntity(text[i]);
            run = i + 1;
        }
    }
    // The tail after the last escaped byte, or the whole text when nothing was escaped.
    out.append(text.substr(run));
}

void AppendCsvField(std::string &out, std::string_view field, char delimiter) {
    // With ';' as delimiter the field 1234,56 goes out bare, while a"b goes out as "a""b".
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
    // Twelve bytes per cell only sizes the first reservation; the string still grows past it.
    out.reserve(table.rows * table.columns * 12);
    std::string scratch;
    for (std::size_t r = 0; r < table.rows; ++r) {
        for (std::size_t c = 0; c < table.columns; ++c) {
            if (c > 0) {
                out += separator;
            }
            // Cleared before each call, since cells append into scratch.
            scratch.clear();
            append(out, table.cell(r, c, scratch));
        }
        out += end;
    }
    return out;
}

} // namespace

TextTable ScheduleTable(const loan::Plan &plan, const loan::TextStyle &style) {
    const std::span<const loan::ScheduleColumn> columns = loan::ScheduleColumns(plan);
    // Row k after the header reads instalment k - 1; style is copied into the lambda, plan is only
    // referenced.
    return {plan.instalments.size() + 1, columns.size(),
            [&plan, columns, style](std::size_t row, std::size_t column,
                                    std::string &scratch) -> std::string_view {
                if (row == 0) {
                    return loan::ColumnTitle(columns[column]);
                }
                loan::AppendCell(scratch, plan, row - 1, columns[column], loan::NumberStyle::Plain,
                                 style);
                return scratch;
            }};
}

TextTable YearTable(const loan::Plan &plan, const loan::TextStyle &style) {
    const std::span<const loan::YearColumn> columns = loan::YearColumns(plan);
    // The year rows are computed once, here, and shared by every copy of the cell function, which
    // keeps them alive as long as the table.
    auto rows = std::make_shared<const std::vector<loan::YearRow>>(loan::PlanByYear(plan));
    return {rows->size() + 1, columns.size(),
            [&plan, columns, style, rows](std::size_t row, std::size_t column,
                                          std::string &scratch) -> std::string_view {
                if (row == 0) {
                    return loan::YearColumnTitle(columns[column]);
                }
                loan::AppendYearCell(scratch, plan, (*rows)[row - 1], columns[column], style);
                return scratch;
            }};
}

TextTable ViewTable(const loan::Plan &plan, const loan::TextStyle &style, loan::PlanView view) {
    return view == loan::PlanView::ByYear ? YearTable(plan, style) : ScheduleTable(plan, style);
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
    std::string scratch;
    using namespace std::string_view_literals;
    for (std::size_t r = 0; r < table.rows; ++r) {
        const bool heading = headerRow && r == 0;
        // Only the first row, and only with headerRow, uses th; every other cell is right-aligned.
        const std::string_view open = heading ? "<th>"sv : "<td align=\"right\">"sv;
        const std::string_view close = heading ? "</th>"sv : "</td>"sv;
        out += "<tr>"sv;
        for (std::size_t c = 0; c < table.columns; ++c) {
            out += open;
            scratch.clear();
            AppendEscaped(out, table.cell(r, c, scratch));
            out += close;
        }
        out += "</tr>\n"sv;
    }
    out += "</table></body></html>\n";
    return out;
}

std::string TerminalText(const loan::Plan &plan, const loan::TextStyle &style,
                         loan::ResultSet resultSet, loan::PlanView view) {
    std::string out;
    AppendWrapped(out, loan::PlanDescription(plan, style), kTerminalColumns);
    out += '\n';

    const std::array<std::string_view, 4> names = loan::ResultTitles(plan);
    std::size_t nameWidth = 0;
    for (const std::string_view name : names) {
        // One more than the title for the colon appended below, so nameWidth is the widest
        // "name:".
        nameWidth = std::max(nameWidth, Columns(name) + 1);
    }
    const std::array<std::string, 4> results = loan::ResultTexts(plan, style);
    for (std::size_t i = 0; i < results.size(); ++i) {
        const std::string name = std::string(names[i]) + ':';
        out += name;
        // Pads each name to nameWidth plus one blank so the values line up: for titles "Rata" and
        // "Interessi", nameWidth is 10, "Rata:" gets 6 blanks and "Interessi:" 1.
        out.append(nameWidth - Columns(name) + 1, ' ');
        out += results[i];
        out += '\n';
    }
    // As the bank writes them, "TAE: 5.12 %", after the four.
    if (resultSet == loan::ResultSet::WithBankTerms) {
        for (const loan::BankResult result : loan::BankResults(plan)) {
            out += loan::BankResultTitle(result);
            out += ": ";
            loan::AppendBankResult(out, plan, result, style);
            out += '\n';
        }
    }
    out += '\n';

    // Each title on two lines, broken at its last blank ("Capitale da" over
    // "restituire"), so that the table fits a terminal of 80 columns.
    const TextTable table = ViewTable(plan, style, view);
    std::vector<std::pair<std::string_view, std::string_view>> titles;
    std::vector<std::size_t> widths;
    std::string titleScratch; // the titles are constants: none is written here
    for (std::size_t c = 0; c < table.columns; ++c) {
        const std::string_view title = table.cell(0, c, titleScratch);
        // A title without a blank gets an empty first line, so it sits on the lower line beside
        // the broken ones.
        const std::size_t blank = title.rfind(' ');
        const auto &lines = titles.emplace_back(
            blank == std::string_view::npos ? std::string_view() : title.substr(0, blank),
            blank == std::string_view::npos ? title : title.substr(blank + 1));
        // Each column starts as wide as its wider title line and grows to its widest cell in the
        // loop below.
        widths.push_back(std::max(Columns(lines.first), Columns(lines.second)));
    }
    std::string scratch;
    for (std::size_t r = 1; r < table.rows; ++r) {
        for (std::size_t c = 0; c < table.columns; ++c) {
            scratch.clear();
            widths[c] = std::max(widths[c], Columns(table.cell(r, c, scratch)));
        }
    }
    // Sixty bytes a row is only a guess for the reservation.
    out.reserve(out.size() + table.rows * 60);
    // Two blanks between columns; each cell is padded on the left to its column's width.
    const auto appendRow = [&out, &widths](auto cellText) {
        for (std::size_t c = 0; c < widths.size(); ++c) {
            if (c > 0) {
                out += "  ";
            }
            AppendPadded(out, cellText(c), widths[c]);
        }
        out += '\n';
    };
    appendRow([&titles](std::size_t c) { return titles[c].first; });
    appendRow([&titles](std::size_t c) { return titles[c].second; });
    for (std::size_t r = 1; r < table.rows; ++r) {
        // The cells are asked for again here, after the measuring pass, so the cell function must
        // give the same text on both readings.
        appendRow([&](std::size_t c) {
            scratch.clear();
            return table.cell(r, c, scratch);
        });
    }
    return out;
}

} // namespace exports
