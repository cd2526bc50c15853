// The plan's texts as they leave the program: the description sentence, CSV as RFC 4180
// has it, the HTML table, the columns for a terminal, and files replaced whole.
#include "calc/plan_texts.h"
#include "export/plan_file.h"
#include "export/table_text.h"

#include <QDir>
#include <QFile>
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
    void html();
    void terminalColumns();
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

    // Fields holding the separator, a quote or a line break are quoted, quotes doubled.
    const std::vector<std::vector<std::string>> odd = {{"a;b", "say \"x\"", "two\nlines", "1,5"}};
    QCOMPARE(exports::CsvText(TableOf(odd), ';'),
             std::string("\"a;b\";\"say \"\"x\"\"\";\"two\nlines\";1,5\r\n"));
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
    QCOMPARE(lines.mid(0, 7),
             QStringList({"Piano di restituzione per 100 Euro in 1 anni con  1 rate di 1.50 Euro "
                          "al tasso del 5 %, pagamento a fine periodo.",
                          "", "Rata:      1.50", "Al mese:   2.00", "Totale:    3.00",
                          "Interessi: 4.00", ""}));
    // Right-aligned under headings that hold a two-byte character.
    QCOMPARE(lines[7], QStringLiteral("Rata n°  Quota interessi  Quota capitale  "
                                      "Capitale restituito  Capitale da restituire"));
    QCOMPARE(lines[8], QStringLiteral("%1  %2  %3  %4  %5")
                           .arg("1", 7)
                           .arg("0.10", 15)
                           .arg("9.90", 14)
                           .arg("9.90", 19)
                           .arg("0.00", 22));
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
