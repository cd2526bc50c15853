// Scenario files: saved and opened again they give back the same request, and so every
// text and file of its plan; damaged files, newer versions and foreign fields are
// refused with a reason that says where.
#include "calc/plan.h"
#include "calc/request.h"
#include "common/number_text.h"
#include "export/plan_file.h"
#include "scenario/remaining_loan.h"
#include "scenario/scenario_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(scenario::Scenario)
Q_DECLARE_METATYPE(loan::RequestTexts)

namespace {

using loan::RequestTexts;
using scenario::Scenario;

// A request with every term given, choices away from their defaults, numbers written
// as a user writes them (trailing zeros, a leading point, many digits).
RequestTexts EveryTerm() {
    RequestTexts r;
    r.amount = "150000.50";
    r.rate = "3.875";
    r.years = "25";
    r.frequency = loan::Frequency::Quarterly;
    r.timing = loan::PaymentTiming::EndOfPeriod;
    r.type = loan::PlanType::Italian;
    r.firstDueDate = "2025-01-31";
    r.disbursement = "2024-10-15";
    r.dayCount = loan::DayCount::Commercial;
    r.upfrontCosts = "1500.00";
    r.costsPerInstalment = ".5";
    r.rateCap = "6.10";
    r.rateChanges = {{"9", "4.25"}, {"41", "2.0000000000000001"}};
    r.prepayments = {{"10000", "12"}, {"5000.25", "12"}, {"7000", "60"}};
    r.prepaymentEffect = loan::PrepaymentEffect::ShorterDuration;
    return r;
}

RequestTexts Plain(const char *amount, const char *rate, const char *years) {
    RequestTexts r;
    r.amount = amount;
    r.rate = rate;
    r.years = years;
    return r;
}

// Every text the plan of a request gives, in every text format and view.
std::vector<std::string> PlanTexts(const RequestTexts &texts) {
    const loan::ReadRequestResult read = loan::ReadRequest(texts, loan::NumberRule::Leading);
    if (read.mistake) {
        return {"mistake"};
    }
    const loan::Plan plan = loan::ComputePlan(read.request);
    std::vector<std::string> out;
    for (const auto format :
         {exports::FileFormat::Text, exports::FileFormat::Csv, exports::FileFormat::TabSeparated}) {
        for (const auto view : {loan::PlanView::Schedule, loan::PlanView::ByYear}) {
            out.push_back(exports::PlanText(plan, format, loan::TextStyle{},
                                            loan::ResultSet::WithBankTerms, view));
        }
    }
    return out;
}

std::string Saved(const Scenario &s) {
    return scenario::ScenarioText(s);
}

} // namespace

class TestScenario : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void refused_data();
    void refused();
    void unreadableFile();
    void remainingLoan_data();
    void remainingLoan();
};

void TestScenario::roundTrip_data() {
    QTest::addColumn<Scenario>("saved");
    Scenario every{"Offerta Banca Uno", "tasso variabile,\nsurroga dopo 3 anni", EveryTerm()};
    QTest::newRow("every term") << every;
    Scenario start{"", "", Plain("100000", "5", "20")};
    start.request.timing = loan::PaymentTiming::StartOfPeriod;
    start.request.frequency = loan::Frequency::Semiannual;
    QTest::newRow("plain, at the start") << start;
    Scenario french = every;
    french.request.type = loan::PlanType::French;
    french.request.prepaymentEffect = loan::PrepaymentEffect::LowerInstalment;
    french.request.frequency = loan::Frequency::Monthly;
    QTest::newRow("French, lower instalment") << french;
    // Texts the window keeps as typed, even where they read as no number.
    Scenario typed{"«Casa» — 1°", "\"virgolette\" \\ \t e \u00e8", Plain("1e5", "-0,5", " 30")};
    typed.request.upfrontCosts = "";
    typed.request.frequency = loan::Frequency::Annual;
    QTest::newRow("texts as typed") << typed;
}

void TestScenario::roundTrip() {
    QFETCH(Scenario, saved);
    const QTemporaryDir dir;
    const std::string path = (dir.path() + "/scenario.pianorate").toStdString();
    QCOMPARE(scenario::WriteScenarioFile(path, saved), std::string());
    const scenario::ReadScenarioResult opened = scenario::ReadScenarioFile(path);
    QCOMPARE(opened.mistake, std::string());
    QVERIFY(opened.scenario.has_value());
    QVERIFY(*opened.scenario == saved);
    QCOMPARE(Saved(*opened.scenario), Saved(saved));
    QCOMPARE(PlanTexts(opened.scenario->request), PlanTexts(saved.request));
}

void TestScenario::refused_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("mistake");
    const QByteArray good = QByteArray::fromStdString(Saved({"a", "", Plain("1000", "5", "2")}));
    const auto with = [&](const char *from, const char *to) {
        QByteArray text = good;
        return text.replace(from, to);
    };
    // The saved text's third line is the version, its fourth the name; a fault is placed
    // at the last character the reader took (the end of a token it did not expect).
    QTest::newRow("newer version")
        << with("\"versione\": 1", "\"versione\": 2")
        << "è della versione 2 del formato degli scenari, più recente della 1 che questo "
           "programma legge";
    QTest::newRow("comma missing") << with("\"nome\": \"a\",", "\"nome\": \"a\"")
                                   << "il testo è danneggiato alla riga 5, colonna 8";
    QTest::newRow("cut short") << good.left(good.indexOf("\"tasso\"") + 3)
                               << "il testo finisce prima del tempo, alla riga 7, colonna 6";
    QTest::newRow("columns in characters") << with("\"nome\": \"a\",", "\"nome\": \"àè\" x,")
                                           << "il testo è danneggiato alla riga 4, colonna 16";
    QTest::newRow("not UTF-8") << with("\"a\"", "\"\xff\"")
                               << "il testo è danneggiato alla riga 4, colonna 12";
    QTest::newRow("number beyond the doubles")
        << with("\"versione\": 1", "\"versione\": 1e999")
        << "il testo ha un numero fuori misura alla riga 3, colonna 15";
    QTest::newRow("empty") << QByteArray()
                           << "il testo finisce prima del tempo, alla riga 1, "
                              "colonna 1";
    QTest::newRow("deeply nested") << QByteArray(100000, '[') + QByteArray(100000, ']')
                                   << "non è un file di scenario (non è un oggetto JSON)";
    QTest::newRow("another format") << with("pianorate-scenario", "altro")
                                    << "non è un file di scenario (manca \"formato\": "
                                       "\"pianorate-scenario\")";
    QTest::newRow("version as text") << with("\"versione\": 1", "\"versione\": \"1\"")
                                     << "il campo \"versione\" non è un numero di versione";
    QTest::newRow("version not whole") << with("\"versione\": 1", "\"versione\": 1.5")
                                       << "il campo \"versione\" non è un numero di versione";
    QTest::newRow("unknown field")
        << with("\"nome\"", "\"colore\"") << "campo sconosciuto \"colore\"";
    QTest::newRow("field with an escape")
        << with("\"nome\"", "\"\\u001b[31m\"") << "campo sconosciuto \"\\u001b[31m\"";
    QTest::newRow("repeated field") << with("\"nome\": \"a\",", "\"nome\": \"a\", \"nome\": \"b\",")
                                    << "il campo \"nome\" è ripetuto";
    QTest::newRow("number as a number") << with("\"importo\": \"1000\"", "\"importo\": 1000")
                                        << "il campo \"importo\" non è un testo";
    QTest::newRow("amount missing")
        << with("\"importo\": \"1000\",", "") << "manca il campo \"importo\"";
    QTest::newRow("choice unknown")
        << with("\"mensile\"", "\"settimanale\"")
        << "il campo \"frequenza\" vale \"settimanale\", non uno tra semestrale, annuale, "
           "mensile, trimestrale";
    QTest::newRow("prepayments not a list")
        << with("\"anticipi\": []", "\"anticipi\": {}") << "il campo \"anticipi\" non è una lista";
    QTest::newRow("prepayment not an object") << with("\"anticipi\": []", "\"anticipi\": [1]")
                                              << "un elemento di \"anticipi\" non è un oggetto";
    QTest::newRow("prepayment's instalment missing")
        << with("\"anticipi\": []", "\"anticipi\": [{\"importo\": \"5\"}]")
        << "manca il campo \"anticipi[1].rata\"";
    QTest::newRow("prepayment's field unknown")
        << with("\"anticipi\": []",
                "\"anticipi\": [{\"importo\": \"5\", \"rata\": \"2\", \"data\": \"\"}]")
        << "campo sconosciuto \"anticipi[1].data\"";
    QTest::newRow("rate change's rate a number")
        << with("\"tassi-da\": []", "\"tassi-da\": [{\"rata\": \"5\", \"tasso\": 2}]")
        << "il campo \"tassi-da[1].tasso\" non è un testo";
}

void TestScenario::refused() {
    QFETCH(QByteArray, text);
    QFETCH(QString, mistake);
    const scenario::ReadScenarioResult read = scenario::ReadScenarioText(text.toStdString());
    QVERIFY(!read.scenario);
    QCOMPARE(QString::fromStdString(read.mistake), mistake);
}

// A file that cannot be read, or is too long for a scenario, says so with the file's
// name.
void TestScenario::unreadableFile() {
    const QTemporaryDir dir;
    const std::string missing = (dir.path() + "/nessuno.pianorate").toStdString();
    const scenario::ReadScenarioResult read = scenario::ReadScenarioFile(missing);
    QVERIFY(!read.scenario);
    QVERIFY(!read.mistake.empty());
    QCOMPARE(scenario::OpeningMistake("\"nessuno.pianorate\"", "perché"),
             std::string("impossibile aprire lo scenario \"nessuno.pianorate\": perché"));

    QFile big(dir.path() + "/grande.pianorate");
    QVERIFY(big.open(QIODevice::WriteOnly));
    QVERIFY(big.resize(qint64(scenario::kLongestFile) + 1));
    big.close();
    QCOMPARE(scenario::ReadScenarioFile(big.fileName().toStdString()).mistake,
             std::string("il file supera i 4 MiB di uno scenario"));
}

void TestScenario::remainingLoan_data() {
    QTest::addColumn<RequestTexts>("texts");
    QTest::addColumn<int>("row"); // the plan's row after which the new loan starts
    // A day every month has: a new loan's dates count from its own first one, so after a
    // 28 February they would stay on the 28th where the old loan's go back to the 31st.
    RequestTexts dated = Plain("100000", "5", "20");
    dated.firstDueDate = "2025-01-15";
    QTest::newRow("monthly, after instalment 12") << dated << 11;
    QTest::newRow("before the first instalment") << dated << 0;
    RequestTexts later = dated;
    later.frequency = loan::Frequency::Quarterly;
    later.rateChanges = {{"5", "3.5"}, {"30", "6"}};
    later.prepayments = {{"5000", "3"}, {"10000", "40"}};
    later.costsPerInstalment = "2";
    // Rows: 1, 2, 3, the prepayment with 3, 4, ...: row 4 is instalment 4.
    QTest::newRow("after a rate change, changes and prepayments to come") << later << 4;
}

// The new loan goes on as the old one would: the same instalments, dates and balances,
// with the changes and prepayments still to come.
void TestScenario::remainingLoan() {
    QFETCH(RequestTexts, texts);
    QFETCH(int, row);
    const loan::Plan old =
        loan::ComputePlan(loan::ReadRequest(texts, loan::NumberRule::Whole).request);
    QVERIFY(old.HasFigures());
    const std::optional<RequestTexts> next = scenario::RemainingLoan(old, std::size_t(row));
    QVERIFY(next);
    const loan::ReadRequestResult read = loan::ReadRequest(*next, loan::NumberRule::Whole);
    QVERIFY(!read.mistake);
    const loan::Plan plan = loan::ComputePlan(read.request);
    QVERIFY(plan.HasFigures());
    const int paid = old.instalments[std::size_t(row)].number;
    QCOMPARE(int(plan.results.instalmentCount), old.results.instalmentCount - paid);
    QCOMPARE(next->amount, loan::FormatAmount(old.instalments[std::size_t(row)].owed));
    // Row for row, to the cent, from the one after the row chosen.
    for (std::size_t i = 0; i < plan.instalments.size(); ++i) {
        const loan::Instalment &mine = plan.instalments[i];
        const loan::Instalment &theirs = old.instalments[std::size_t(row) + 1 + i];
        QCOMPARE(mine.kind, theirs.kind);
        QCOMPARE(int(mine.number), theirs.number - paid);
        QVERIFY(mine.due == theirs.due);
        for (const auto amount : {&loan::Instalment::interest, &loan::Instalment::owed}) {
            QVERIFY2(std::abs(mine.*amount - theirs.*amount) < 0.015,
                     qPrintable(QStringLiteral("row %1").arg(i)));
        }
    }
    // Nothing is left after the last row.
    QVERIFY(!scenario::RemainingLoan(old, old.instalments.size() - 1));
    QVERIFY(!scenario::RemainingLoan(old, old.instalments.size()));
}

QTEST_APPLESS_MAIN(TestScenario)
#include "tst_scenario.moc"
