// The plan's texts as they leave the program: the description sentence, CSV as RFC 4180
// has it, the HTML table, the columns for a terminal, and files replaced whole.
#include "calc/plan_texts.h"
#include "export/plan_file.h"
#include "export/table_text.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Wraps a vector of rows as a TextTable whose cell callback ignores its string argument and
// returns a view into the vector itself. The lambda captures rows by reference, so the table must
// not outlive the vector passed in. The column count is taken from the first row, or 0 when there
// are no rows, so every row is expected to be as long as the first.
exports::TextTable TableOf(const std::vector<std::vector<std::string>> &rows) {
    return {rows.size(), rows.empty() ? 0 : rows[0].size(),
            [&rows](std::size_t r, std::size_t c, std::string &) {
                return std::string_view(rows[r][c]);
            }};
}

// A plan of one instalment, with figures easy to read.
loan::Plan SmallPlan() {
    loan::Plan plan;
    // Amount, rate and years are given as text, and the description repeats them as written: "100
    // Euro in 1 anni ... tasso del 5 %".
    plan.request = {"100", "5", "1", loan::Frequency::Annual, loan::PaymentTiming::EndOfPeriod};
    // The first four figures show up in order as Rata 1.50, Al mese 2.00, Totale 3.00 and
    // Interessi 4.00. The fifth is the count that the description prints as "1 rate".
    plan.results = {1.5, 2, 3, 4, 1, 9.9, 0.1};
    // One row with interest 0.10, principal 9.90, repaid 9.90, owed 0.00 and number 1, which is
    // exactly the CSV data line "1,0.10,9.90,9.90,0.00".
    plan.instalments = {{0.1, 9.9, 9.9, 0, 1}};
    return plan;
}

// A plan with the bank's terms, figures easy to read: instalment 1, a prepayment paid
// with it, instalment 2, each with its due date.
loan::Plan DatedPlan() {
    loan::Plan plan;
    plan.request = {"100", "12", "0.25", loan::Frequency::Monthly,
                    loan::PaymentTiming::EndOfPeriod};
    // Setting a first due date is what brings the Scadenza column into the expected texts.
    plan.request.firstDueDate = std::chrono::year(2025) / 1 / 31;
    plan.request.prepayments = {{50, 1}};
    loan::PlanResults &r = plan.results;
    r.instalment = 34;
    r.monthlyEquivalent = 34;
    r.total = 101.17;
    r.interest = 1.17;
    r.instalmentCount = 2;
    r.instalmentAfterPrepayments = 17.17;
    r.interestSaved = 0.5;
    // The expected texts print this as "12,68 %" under the Italian style.
    r.tae = 12.6825030131969;
    r.taeg = 13.125; // exactly a half cent: 13.13
    r.lastDueDate = std::chrono::year(2025) / 2 / 28;
    // Each row is derived from repaid alone, as owed = 100 - repaid. For example, repaid 33 gives
    // owed 67 and repaid 83 gives owed 17, matching the last column of the expected files.
    const auto row = [](double interest, double principal, double repaid, int number,
                        loan::RowKind kind, unsigned month, unsigned day) {
        loan::Instalment i;
        i.interest = interest;
        i.principal = principal;
        i.repaid = repaid;
        i.owed = 100 - repaid;
        i.number = static_cast<std::int16_t>(number);
        i.kind = kind;
        i.due = std::chrono::year(2025) / month / day;
        return i;
    };
    // The prepayment row keeps the number 1 of the instalment it is paid with. It is printed as
    // "anticipo", not as a number, and it carries the same due date.
    plan.instalments = {row(1, 33, 33, 1, loan::RowKind::Instalment, 1, 31),
                        row(0, 50, 83, 1, loan::RowKind::Prepayment, 1, 31),
                        row(0.17, 17, 100, 2, loan::RowKind::Instalment, 2, 28)};
    return plan;
}

using Field = loan::DateStyle::Field;
// The default style writes ISO dates such as 2025-01-31 and a decimal point.
const loan::TextStyle kIso;
// The four strings go before the first field, between the fields and after the last, so day, month
// and year come out as 31/01/2025.
const loan::TextStyle kItalian{",", {{Field::Day, Field::Month, Field::Year}, {"", "/", "/", ""}}};
const loan::TextStyle kGerman{",", {{Field::Day, Field::Month, Field::Year}, {"", ".", ".", ""}}};

} // namespace

// Needed so that TextStyle can be a QTest data column in bankTermsInFiles_data.
Q_DECLARE_METATYPE(loan::TextStyle)

class TestExport : public QObject {
    Q_OBJECT

private slots:
    void description_data();
    void description();
    void csv_data();
    void csv();
    void csvField_data();
    void csvField();
    void html();
    void terminalColumns();
    void terminalFitsEightyColumns_data();
    void terminalFitsEightyColumns();
    void fileReplacedWhole();
    void bankTermsInFiles_data();
    void bankTermsInFiles();
    void plainTextsOfADatedPlan();
};

void TestExport::description_data() {
    QTest::addColumn<int>("timing");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("end of period, point")
        << int(loan::PaymentTiming::EndOfPeriod) << "."
        << "Piano di restituzione per 100000 Euro in 20 anni con  240 rate di 659.96 Euro al "
           "tasso del 5 %, pagamento a fine periodo.";
    QTest::newRow("start of period, comma")
        << int(loan::PaymentTiming::StartOfPeriod) << ","
        << "Piano di restituzione per 100000 Euro in 20 anni con  240 rate di 659,96 Euro al "
           "tasso del 5 %, pagamento ad inizio  periodo.";
}

void TestExport::description() {
    QFETCH(int, timing);
    QFETCH(QString, separator);
    QFETCH(QString, sentence);
    loan::Plan plan;
    // The timing is cast back from the int data column. Only the timing and the decimal separator
    // differ between the two rows.
    plan.request = {"100000", "5", "20", loan::Frequency::Monthly, loan::PaymentTiming(timing)};
    plan.results.instalmentCount = 240;
    // Rounded to the cent: 659.9557 becomes 659.96, or 659,96 when the separator is a comma.
    plan.results.instalment = 659.9557;
    const std::string text = loan::PlanDescription(plan, loan::TextStyle{separator.toStdString()});
    QCOMPARE(QString::fromStdString(text), sentence);
}

// With a decimal comma, the fields are split by semicolons, so the amounts need no quoting. Every
// line, the last one included, ends in CRLF.
void TestExport::csv_data() {
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("csv");
    QTest::newRow("decimal point: commas between fields")
        << "."
        << "Rata n°,Quota interessi,Quota capitale,Capitale restituito,"
           "Capitale da restituire\r\n1,0.10,9.90,9.90,0.00\r\n";
    QTest::newRow("decimal comma: semicolons between fields")
        << ","
        << "Rata n°;Quota interessi;Quota capitale;Capitale restituito;"
           "Capitale da restituire\r\n1;0,10;9,90;9,90;0,00\r\n";
}

void TestExport::csv() {
    QFETCH(QString, separator);
    QFETCH(QString, csv);
    // With ResultSet::Four the CSV holds only the schedule table: no description and no result
    // lines.
    QCOMPARE(QString::fromStdString(exports::PlanText(SmallPlan(), exports::FileFormat::Csv,
                                                      loan::TextStyle{separator.toStdString()},
                                                      loan::ResultSet::Four)),
             csv);
}

// A field is quoted when it holds the field separator, a quote, a carriage return or a
// line feed (quotes doubled inside), and only then.
void TestExport::csvField_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QChar>("delimiter");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "1,5" << QChar(u';') << "1,5";
    QTest::newRow("blanks kept, not quoted") << " a b " << QChar(u',') << " a b ";
    QTest::newRow("semicolon delimiter") << "a;b" << QChar(u';') << "\"a;b\"";
    // The same "1,5" that the plain row leaves alone is quoted here, because the comma is now the
    // delimiter.
    QTest::newRow("comma delimiter") << "1,5" << QChar(u',') << "\"1,5\"";
    // Each inner quote is doubled and the whole field is wrapped: say "x" is written as "say
    // ""x""".
    QTest::newRow("quote") << "say \"x\"" << QChar(u';') << "\"say \"\"x\"\"\"";
    QTest::newRow("carriage return") << "a\rb" << QChar(u',') << "\"a\rb\"";
    QTest::newRow("line feed") << "two\nlines" << QChar(u';') << "\"two\nlines\"";
    QTest::newRow("CR LF") << "a\r\nb" << QChar(u',') << "\"a\r\nb\"";
    QTest::newRow("only a quote") << "\"" << QChar(u',') << "\"\"\"\"";
}

void TestExport::csvField() {
    QFETCH(QString, field);
    QFETCH(QChar, delimiter);
    QFETCH(QString, written);
    // The field between two plain ones, so that the separators around it show too.
    const std::vector<std::vector<std::string>> row = {{"x", field.toStdString(), "y"}};
    // The delimiter is narrowed to one char; every delimiter in the data is ASCII.
    const std::string d(1, static_cast<char>(delimiter.unicode()));
    // For the semicolon row, for example, the expected line is x;"a;b";y followed by CRLF.
    QCOMPARE(QString::fromStdString(
                 exports::CsvText(TableOf(row), static_cast<char>(delimiter.unicode()))),
             QString::fromStdString("x" + d + written.toStdString() + d + "y\r\n"));
}

void TestExport::html() {
    const std::vector<std::vector<std::string>> rows = {{"Rata n°", "<&>"}, {"1", "\"2\""}};
    // With true, the first row becomes a header of th cells. Every cell has < & > and the double
    // quote escaped as entities, and the data cells are right-aligned.
    const std::string html = exports::HtmlTable(TableOf(rows), true);
    QVERIFY(html.find("<tr><th>Rata n°</th><th>&lt;&amp;&gt;</th></tr>") != std::string::npos);
    QVERIFY(html.find("<td align=\"right\">&quot;2&quot;</td>") != std::string::npos);
    // With false, no header cells are written at all.
    QVERIFY(exports::HtmlTable(TableOf(rows), false).find("<th>") == std::string::npos);
}

void TestExport::terminalColumns() {
    const QStringList lines =
        QString::fromStdString(
            exports::TerminalText(SmallPlan(), loan::TextStyle{}, loan::ResultSet::Four))
            .split(u'\n');
    // The default style uses a decimal point. The description wraps before "del". The result
    // labels are padded to the width of "Interessi: " (11 characters), so all four values start in
    // the same column.
    QCOMPARE(lines.mid(0, 8),
             QStringList({"Piano di restituzione per 100 Euro in 1 anni con  1 rate di 1.50 Euro "
                          "al tasso",
                          "del 5 %, pagamento a fine periodo.", "", "Rata:      1.50",
                          "Al mese:   2.00", "Totale:    3.00", "Interessi: 4.00", ""}));
    // Each title over two lines, broken at its last blank; the amounts right-aligned
    // under them.
    QCOMPARE(lines.mid(8), QStringList({"Rata      Quota     Quota    Capitale  Capitale da",
                                        "  n°  interessi  capitale  restituito   restituire",
                                        "   1       0.10      9.90        9.90         0.00", ""}));
}

void TestExport::terminalFitsEightyColumns_data() {
    QTest::addColumn<QString>("years");
    QTest::addColumn<int>("timing");
    QTest::addColumn<bool>("bankTerms");
    QTest::newRow("worked example") << "20" << int(loan::PaymentTiming::EndOfPeriod) << false;
    QTest::newRow("start of period") << "20" << int(loan::PaymentTiming::StartOfPeriod) << false;
    // The longest span in these rows, with monthly instalments, so the plan has its largest row
    // count and widest numbers.
    QTest::newRow("largest plan") << "2730.4" << int(loan::PaymentTiming::EndOfPeriod) << false;
    QTest::newRow("largest plan, dated, 100 prepayments")
        << "2730.4" << int(loan::PaymentTiming::EndOfPeriod) << true;
}

// Every line of the plan for a terminal fits 80 columns; the description's words come
// back whole and in order.
void TestExport::terminalFitsEightyColumns() {
    QFETCH(QString, years);
    QFETCH(int, timing);
    QFETCH(bool, bankTerms);
    loan::PlanRequest request{"100000", "5", years.toStdString(), loan::Frequency::Monthly,
                              loan::PaymentTiming(timing)};
    if (bankTerms) {
        request.firstDueDate = std::chrono::year(2025) / 1 / 31;
        request.upfrontCosts = 1500;
        for (int k = 1; k <= 100; ++k)
            request.prepayments.push_back({100.25, 300 * k});
    }
    const loan::Plan plan = loan::ComputePlan(request);
    // Confirms that ComputePlan produced figures before the text is measured.
    QVERIFY(plan.HasFigures());
    const loan::ResultSet results =
        bankTerms ? loan::ResultSet::WithBankTerms : loan::ResultSet::Four;
    const QString text = QString::fromStdString(exports::TerminalText(plan, kItalian, results));
    const QStringList lines = text.split(u'\n');
    // QVERIFY2 prints the offending line when it is too long.
    for (const QString &line : lines)
        QVERIFY2(line.size() <= 80, qPrintable(line));
    const QString description =
        QString::fromStdString(loan::PlanDescription(plan, loan::TextStyle{","}));
    // The first blank line closes the description. Comparing its words split on whitespace ignores
    // where the lines were broken, but still checks that the words match and stay in order.
    const qsizetype end = text.indexOf(QStringLiteral("\n\n"));
    QCOMPARE(text.left(end).split(QRegularExpression(QStringLiteral("\\s+"))),
             description.split(QRegularExpression(QStringLiteral("\\s+"))));
    const auto extra = static_cast<qsizetype>(bankTerms ? loan::BankResults(plan).size() : 0);
    // Two description lines, a blank, the four results, the bank results when asked for, a blank,
    // two header lines, one line per row, and the empty string after the final newline. This also
    // requires the description to wrap to exactly two lines.
    QCOMPARE(lines.size(), 2 + 1 + 4 + extra + 1 + 2 + qsizetype(plan.instalments.size()) + 1);
}

void TestExport::fileReplacedWhole() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("piano.csv"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // The old file is far longer than the plan, so any of its bytes left behind would show after
    // the plan text.
    old.write(QByteArray(100000, 'x'));
    old.close();

    const loan::Plan plan = SmallPlan();
    // An empty string means success. The file gets the format passed in, tab-separated here,
    // whatever its .csv name suggests.
    QCOMPARE(exports::WritePlanFile(path.toStdString(), exports::FileFormat::TabSeparated, plan,
                                    loan::TextStyle{}, loan::ResultSet::Four),
             std::string());
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll().toStdString(),
             exports::PlanText(plan, exports::FileFormat::TabSeparated, loan::TextStyle{},
                               loan::ResultSet::Four));
    // Hidden files are listed too, so no temporary or leftover file may remain beside the plan.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"piano.csv"});

    // No folder to put it in: the reason comes back, nothing is left anywhere.
    const std::string missing = dir.filePath(QStringLiteral("none/piano.csv")).toStdString();
    QVERIFY(!exports::WritePlanFile(missing, exports::FileFormat::Csv, plan, loan::TextStyle{},
                                    loan::ResultSet::Four)
                 .empty());
    // AllEntries also lists folders, so the missing folder must not have been created either.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"piano.csv"});
}

void TestExport::bankTermsInFiles_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<loan::TextStyle>("style");
    QTest::addColumn<QString>("text");
    // A CSV file keeps its comma delimiter and decimal point with ISO dates.
    QTest::newRow("CSV, ISO dates")
        << int(exports::FileFormat::Csv) << kIso
        << "Rata n°,Scadenza,Quota interessi,Quota capitale,Capitale restituito,"
           "Capitale da restituire\r\n"
           "1,2025-01-31,1.00,33.00,33.00,67.00\r\n"
           "anticipo,2025-01-31,0.00,50.00,83.00,17.00\r\n"
           "2,2025-02-28,0.17,17.00,100.00,0.00\r\n";
    QTest::newRow("CSV, Italian dates, semicolons")
        << int(exports::FileFormat::Csv) << kItalian
        << "Rata n°;Scadenza;Quota interessi;Quota capitale;Capitale restituito;"
           "Capitale da restituire\r\n"
           "1;31/01/2025;1,00;33,00;33,00;67,00\r\n"
           "anticipo;31/01/2025;0,00;50,00;83,00;17,00\r\n"
           "2;28/02/2025;0,17;17,00;100,00;0,00\r\n";
    // Tab-separated lines end in a bare LF, while CSV lines end in CRLF.
    QTest::newRow("tab-separated, German dates")
        << int(exports::FileFormat::TabSeparated) << kGerman
        << "Rata n°\tScadenza\tQuota interessi\tQuota capitale\tCapitale restituito\t"
           "Capitale da restituire\n"
           "1\t31.01.2025\t1,00\t33,00\t33,00\t67,00\n"
           "anticipo\t31.01.2025\t0,00\t50,00\t83,00\t17,00\n"
           "2\t28.02.2025\t0,17\t17,00\t100,00\t0,00\n";
    // The four results aligned as ever, then the bank's as "TAE: 12,68 %"; the rates to
    // the cent, a half away from zero.
    QTest::newRow("terminal, Italian")
        << int(exports::FileFormat::Text) << kItalian
        << "Piano di restituzione per 100 Euro in 0.25 anni con  2 rate di 34,00 Euro al\n"
           "tasso del 12 %, pagamento a fine periodo.\n"
           "\n"
           "Rata:      34,00\n"
           "Al mese:   34,00\n"
           "Totale:    101,17\n"
           "Interessi: 1,17\n"
           "TAE: 12,68 %\n"
           "TAEG: 13,13 %\n"
           "Rata dopo gli anticipi: 17,17\n"
           "Interessi risparmiati: 0,50\n"
           "Numero di rate: 2\n"
           "Ultima scadenza: 28/02/2025\n"
           "\n"
           "    Rata                  Quota     Quota    Capitale  Capitale da\n"
           "      n°    Scadenza  interessi  capitale  restituito   restituire\n"
           "       1  31/01/2025       1,00     33,00       33,00        67,00\n"
           "anticipo  31/01/2025       0,00     50,00       83,00        17,00\n"
           "       2  28/02/2025       0,17     17,00      100,00         0,00\n";
}

// The Scadenza column after Rata n°, a prepayment's row, the regional dates; with the
// bank's results, the lines after the four.
void TestExport::bankTermsInFiles() {
    QFETCH(int, format);
    QFETCH(loan::TextStyle, style);
    QFETCH(QString, text);
    // The format is cast back from the int data column.
    QCOMPARE(QString::fromStdString(exports::PlanText(DatedPlan(), exports::FileFormat(format),
                                                      style, loan::ResultSet::WithBankTerms)),
             text);
}

// A plain plan's texts are the same whatever the style's dates (it has none); a dated
// plan without the bank's results has the four alone.
void TestExport::plainTextsOfADatedPlan() {
    const loan::Plan plain = loan::ComputePlan(
        {"100000", "5", "20", loan::Frequency::Monthly, loan::PaymentTiming::EndOfPeriod});
    for (const auto format :
         {exports::FileFormat::Text, exports::FileFormat::Csv, exports::FileFormat::TabSeparated}) {
        // The plain plan has no due date, so kItalian and a style with only the separator must
        // give the same text in every format.
        QCOMPARE(exports::PlanText(plain, format, kItalian, loan::ResultSet::Four),
                 exports::PlanText(plain, format, loan::TextStyle{","}, loan::ResultSet::Four));
    }
    std::string cells;
    std::string separatorOnlyCells;
    for (std::size_t row = 0; row < plain.instalments.size(); ++row) {
        // For an undated plan the column list must be exactly kPlainColumns. It is checked again
        // for each row.
        const std::span<const loan::ScheduleColumn> columns = loan::ScheduleColumns(plain);
        QVERIFY(std::equal(columns.begin(), columns.end(), loan::kPlainColumns.begin(),
                           loan::kPlainColumns.end()));
        for (const loan::ScheduleColumn column : columns) {
            // The cells of both styles are appended side by side and compared whole after the
            // loop, so any cell that depended on the date fields would show up.
            loan::AppendCell(cells, plain, row, column, loan::NumberStyle::Signed, kItalian);
            loan::AppendCell(separatorOnlyCells, plain, row, column, loan::NumberStyle::Signed,
                             loan::TextStyle{","});
        }
    }
    QCOMPARE(cells, separatorOnlyCells);

    const QStringList lines =
        QString::fromStdString(
            exports::PlanText(DatedPlan(), exports::FileFormat::Text, kIso, loan::ResultSet::Four))
            .split(u'\n');
    QCOMPARE(lines.mid(3, 5), QStringList({"Rata:      34.00", "Al mese:   34.00",
                                           "Totale:    101.17", "Interessi: 1.17", ""}));
}

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
