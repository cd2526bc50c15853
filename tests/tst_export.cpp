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

exports::TextTable TableOf(const std::vector<std::vector<std::string>> &rows) {
    return {rows.size(), rows.empty() ? 0 : rows[0].size(),
            [&rows](std::size_t r, std::size_t c, std::string &) {
                return std::string_view(rows[r][c]);
            }};
}

// A plan of one instalment, with figures easy to read.
loan::Plan SmallPlan() {
    loan::Plan plan;
    plan.request = {"100", "5", "1", loan::Frequency::Annual, loan::PaymentTiming::EndOfPeriod};
    plan.results = {1.5, 2, 3, 4, 1, 9.9, 0.1};
    plan.instalments = {{0.1, 9.9, 9.9, 0, 1}};
    return plan;
}

} // namespace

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
    plan.request = {"100000", "5", "20", loan::Frequency::Monthly, loan::PaymentTiming(timing)};
    plan.results.instalmentCount = 240;
    plan.results.instalment = 659.9557;
    const std::string text = loan::PlanDescription(plan, separator.toStdString());
    QCOMPARE(QString::fromStdString(text), sentence);
}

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
    QCOMPARE(QString::fromStdString(
                 exports::PlanText(SmallPlan(), exports::FileFormat::Csv, separator.toStdString())),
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
    QTest::newRow("comma delimiter") << "1,5" << QChar(u',') << "\"1,5\"";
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
    const std::string d(1, static_cast<char>(delimiter.unicode()));
    QCOMPARE(QString::fromStdString(
                 exports::CsvText(TableOf(row), static_cast<char>(delimiter.unicode()))),
             QString::fromStdString("x" + d + written.toStdString() + d + "y\r\n"));
}

void TestExport::html() {
    const std::vector<std::vector<std::string>> rows = {{"Rata n°", "<&>"}, {"1", "\"2\""}};
    const std::string html = exports::HtmlTable(TableOf(rows), true);
    QVERIFY(html.find("<tr><th>Rata n°</th><th>&lt;&amp;&gt;</th></tr>") != std::string::npos);
    QVERIFY(html.find("<td align=\"right\">&quot;2&quot;</td>") != std::string::npos);
    QVERIFY(exports::HtmlTable(TableOf(rows), false).find("<th>") == std::string::npos);
}

void TestExport::terminalColumns() {
    const QStringList lines =
        QString::fromStdString(exports::TerminalText(SmallPlan(), ".")).split(u'\n');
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
    QTest::newRow("worked example") << "20" << int(loan::PaymentTiming::EndOfPeriod);
    QTest::newRow("start of period") << "20" << int(loan::PaymentTiming::StartOfPeriod);
    QTest::newRow("largest plan") << "2730.4" << int(loan::PaymentTiming::EndOfPeriod);
}

// Every line of the plan for a terminal fits 80 columns; the description's words come
// back whole and in order.
void TestExport::terminalFitsEightyColumns() {
    QFETCH(QString, years);
    QFETCH(int, timing);
    const loan::Plan plan =
        loan::ComputePlan({"100000", "5", years.toStdString(), loan::Frequency::Monthly,
                           loan::PaymentTiming(timing)});
    const QString text = QString::fromStdString(exports::TerminalText(plan, ","));
    const QStringList lines = text.split(u'\n');
    for (const QString &line : lines)
        QVERIFY2(line.size() <= 80, qPrintable(line));
    const QString description = QString::fromStdString(loan::PlanDescription(plan, ","));
    const qsizetype end = text.indexOf(QStringLiteral("\n\n"));
    QCOMPARE(text.left(end).split(QRegularExpression(QStringLiteral("\\s+"))),
             description.split(QRegularExpression(QStringLiteral("\\s+"))));
    QCOMPARE(lines.size(), 2 + 1 + 4 + 1 + 2 + plan.results.instalmentCount + 1);
}

void TestExport::fileReplacedWhole() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("piano.csv"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(100000, 'x'));
    old.close();

    const loan::Plan plan = SmallPlan();
    QCOMPARE(
        exports::WritePlanFile(path.toStdString(), exports::FileFormat::TabSeparated, plan, "."),
        std::string());
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll().toStdString(),
             exports::PlanText(plan, exports::FileFormat::TabSeparated, "."));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"piano.csv"});

    // No folder to put it in: the reason comes back, nothing is left anywhere.
    const std::string missing = dir.filePath(QStringLiteral("none/piano.csv")).toStdString();
    QVERIFY(!exports::WritePlanFile(missing, exports::FileFormat::Csv, plan, ".").empty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"piano.csv"});
}

QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
