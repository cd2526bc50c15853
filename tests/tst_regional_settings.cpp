// Every output of the plan under the regional settings the test runs in (LC_ALL, set by
// CTest to Italian, German or C), with the C library's locale really in effect as the
// application object sets it: the window's result boxes and grid, the clipboard, the
// printed plan (its PDF read back), the exported CSV and workbook, and the command
// line's text, TSV, CSV and workbook, read back by Python's csv module and openpyxl,
// with and without a column of due dates in the settings' short date.
#include "calc/plan_texts.h"
#include "pdf_words.h"
#include "qttext/utf8_text.h"
#include "widgets/grid_actions.h"
#include "widgets/schedule_grid.h"
#include "window_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The settings a run may be given, the decimal separator each writes amounts with, and
// how it writes a date (QDate::toString's pattern).
struct Setting {
    const char *name;
    const char *separator;
    const char *datePattern;
};
constexpr Setting kSettings[] = {
    {"it_IT.UTF-8", ",", "dd/MM/yyyy"},
    {"de_DE.UTF-8", ",", "dd.MM.yyyy"},
    {"C", ".", "yyyy-MM-dd"},
};

// The first due date the command line is given, and its instalments' dates: a month
// apart from it, on the last day of the shorter months.
const QDate kFirstDueDate(2025, 1, 31);

const QString kHeader = QStringLiteral(
    "Rata n°\tQuota interessi\tQuota capitale\tCapitale restituito\tCapitale da restituire");

// The C library's own decimal separator, as printf writes it in this thread.
QString PrintfSeparator() {
    char text[8];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    return QString::fromLatin1(text).mid(1, 1);
}

} // namespace

class TestRegionalSettings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup() { window_.Close(); }

    void windowAndClipboard();
    void printedPlan();
    void exportedFiles_data();
    void exportedFiles();
    void commandLine_data();
    void commandLine();

private:
    QString S(const char *pointText) const {
        return QString::fromLatin1(pointText).replace(u'.', separator_);
    }
    widgets::ScheduleGrid *Grid() const {
        return window_.Control<widgets::ScheduleGrid>(QStringLiteral("scheduleGrid1"));
    }
    // What the window shows for panel 1, for check_plan_file.py: the separator, the
    // description, the four results, and the grid's rows; for the plan dated from
    // kFirstDueDate, the results of the bank's terms after the four and each row's due
    // date after its number.
    QString WindowTexts(bool dated) const;
    // The due date of instalment k of the dated plan, in the settings' short date.
    QString DueDate(int k) const { return kFirstDueDate.addMonths(k - 1).toString(datePattern_); }
    // Runs tests/export/check_plan_file.py on a file against the window's texts.
    void CheckFile(const QString &path, bool dated = false);
    void ComputeWorkedExample();

    WindowFixture window_;
    QString setting_;
    QString separator_;
    QString datePattern_;
    QTemporaryDir dir_;
};

void TestRegionalSettings::initTestCase() {
    const char *asked = std::getenv("LC_ALL");
    QVERIFY2(asked != nullptr, "LC_ALL names the settings to test");
    for (const Setting &setting : kSettings) {
        if (QLatin1String(setting.name) == QLatin1String(asked)) {
            setting_ = QString::fromLatin1(setting.name);
            separator_ = QString::fromLatin1(setting.separator);
            datePattern_ = QString::fromLatin1(setting.datePattern);
        }
    }
    QVERIFY2(!setting_.isEmpty(), asked);
    // The application object has set the C library's locale from the environment: it
    // must have taken it, or the test would silently run in "C".
    const char *taken = std::setlocale(LC_ALL, nullptr);
    QVERIFY2(taken != nullptr && QLatin1String(taken) == setting_,
             qPrintable(QStringLiteral("the C library runs in %1, not %2 (is the locale "
                                       "generated? scripts/setup.sh does it)")
                            .arg(QLatin1String(taken ? taken : "?"), setting_)));
    QCOMPARE(QString::fromLatin1(std::localeconv()->decimal_point), separator_);
    QCOMPARE(PrintfSeparator(), separator_);
    QCOMPARE(QLocale::system().decimalPoint(), separator_);
    QVERIFY(dir_.isValid());
}

void TestRegionalSettings::init() {
    window_.Open();
    // The fixture writes with a point; here the window follows the system's settings.
    QLocale::setDefault(QLocale::system());
}

void TestRegionalSettings::ComputeWorkedExample() {
    for (const auto &[box, text] : {std::pair{"amountBox1", "100000"}, std::pair{"rateBox1", "5"},
                                    std::pair{"yearsBox1", "20"}}) {
        QTest::keyClicks(window_.Control<QLineEdit>(QString::fromLatin1(box)),
                         QString::fromLatin1(text));
    }
    QTest::mouseClick(window_.Control<QPushButton>(QStringLiteral("monthlyButton1")),
                      Qt::LeftButton);
}

QString TestRegionalSettings::WindowTexts(bool dated) const {
    QString texts = separator_ + u'\n' +
                    qttext::FromUtf8(loan::PlanDescription(
                        window_.window->PlanOf(1), loan::TextStyle{separator_.toStdString()})) +
                    u'\n';
    QStringList results;
    for (const char *box : {"instalmentBox1", "monthlyEquivalentBox1", "totalBox1", "interestBox1"})
        results << window_.Control<QLineEdit>(QString::fromLatin1(box))->text();
    QString header = kHeader;
    widgets::ScheduleGrid *grid = Grid();
    if (dated) {
        results << QStringLiteral("TAE: ") + S("5.12 %") << QStringLiteral("TAEG: ") + S("5.12 %")
                << QStringLiteral("Numero di rate: 240")
                << QStringLiteral("Ultima scadenza: ") + DueDate(grid->RowCount() - 2);
        header.replace(QStringLiteral("Rata n°\t"), QStringLiteral("Rata n°\tScadenza\t"));
    }
    texts += results.join(u'\t') + u'\n' + header + u'\n';
    for (int row = 2; row < grid->RowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < widgets::kScheduleColumns; ++column)
            cells << grid->CellText(row, column)->trimmed();
        if (dated)
            cells.insert(1, DueDate(row - 1));
        texts += cells.join(u'\t') + u'\n';
    }
    return texts;
}

void TestRegionalSettings::CheckFile(const QString &path, bool dated) {
    QFile expected(dir_.filePath(QStringLiteral("expected.txt")));
    QVERIFY(expected.open(QIODevice::WriteOnly | QIODevice::Truncate));
    expected.write(WindowTexts(dated).toUtf8());
    expected.close();
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(PLAN_FILES_DIR "/check_plan_file.py"), path, expected.fileName()});
    QVERIFY(reader.waitForFinished(120000));
    const QByteArray said = reader.readAllStandardOutput() + reader.readAllStandardError();
    QVERIFY2(reader.exitStatus() == QProcess::NormalExit && reader.exitCode() == 0,
             said.constData());
}

void TestRegionalSettings::windowAndClipboard() {
    ComputeWorkedExample();
    QCOMPARE(window_.Control<QLineEdit>(QStringLiteral("instalmentBox1"))->text(), S("659.96"));
    QCOMPARE(window_.Control<QLineEdit>(QStringLiteral("totalBox1"))->text(), S("158389.38"));
    QCOMPARE(window_.Control<QLineEdit>(QStringLiteral("interestBox1"))->text(), S("58389.38"));
    QCOMPARE(Grid()->CellText(2, 1)->trimmed(), S("416.67"));
    QCOMPARE(Grid()->CellText(241, 4)->trimmed(), S("0.00"));

    widgets::ScheduleGrid *grid = Grid();
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = QGuiApplication::clipboard()->mimeData()->text().split(u'\n');
    QCOMPARE(lines.size(), 1 + 240 + 1);
    QCOMPARE(lines[0], kHeader);
    QCOMPARE(lines[1], S("1\t416.67\t243.29\t243.29\t99756.71"));
    QCOMPARE(lines[240], S("240\t2.74\t657.22\t100000.00\t0.00"));
    QVERIFY(QGuiApplication::clipboard()->mimeData()->html().contains(
        QStringLiteral("<td align=\"right\">") + S("99756.71") + QStringLiteral("</td>")));
}

void TestRegionalSettings::printedPlan() {
    ComputeWorkedExample();
    QTest::mouseClick(window_.Control<QPushButton>(QStringLiteral("printButton1")), Qt::LeftButton);
    QCOMPARE(window_.warnings, QStringList());
    const PdfWords pdf = ReadPdfWords(window_.pdf);
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    QCOMPARE(pdf.pages.size(), 5);
    // The description's instalment and the first instalment's line.
    const QString text = WordsByPage(pdf).value(0).join(u' ');
    QVERIFY2(text.contains(QStringLiteral("rate di ") + S("659.96") + QStringLiteral(" Euro")),
             qPrintable(text));
    QVERIFY2(text.contains(S(" 1 416.67 243.29 243.29 99756.71 2 415.65")), qPrintable(text));
}

void TestRegionalSettings::exportedFiles_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("format");
    QTest::newRow("CSV") << "piano.csv" << int(exports::FileFormat::Csv);
    QTest::newRow("workbook") << "piano.xlsx" << int(exports::FileFormat::ExcelWorkbook);
}

// "Esporta piano…" from the grid's menu; the file read back by Python. Writing the
// workbook leaves the window's regional settings as they were, the C library's too.
void TestRegionalSettings::exportedFiles() {
    QFETCH(QString, file);
    QFETCH(int, format);
    ComputeWorkedExample();
    const QString path = dir_.filePath(file);
    widgets::ScheduleGrid *grid = Grid();
    grid->findChild<widgets::GridActions *>()->SetFileChooser([&](QWidget *, const QString &) {
        return widgets::ExportTarget{path, exports::FileFormat(format)};
    });
    bool picked = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        poll.stop();
        for (QAction *action : menu->actions()) {
            if (action->text() == widgets::kExportActionText) {
                menu->setActiveAction(action);
                picked = true;
            }
        }
        QTest::keyClick(menu, picked ? Qt::Key_Return : Qt::Key_Escape);
    });
    poll.start(10);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Menu);
    QVERIFY(picked);
    QCOMPARE(window_.warnings, QStringList());
    QVERIFY(QFile::exists(path));
    CheckFile(path);

    QCOMPARE(QString::fromLatin1(std::localeconv()->decimal_point), separator_);
    QCOMPARE(PrintfSeparator(), separator_);
    QCOMPARE(window_.Control<QLineEdit>(QStringLiteral("instalmentBox1"))->text(), S("659.96"));
}

void TestRegionalSettings::commandLine_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("dated");
    QTest::newRow("text") << "testo" << false;
    QTest::newRow("TSV") << "tsv" << false;
    QTest::newRow("CSV") << "csv" << false;
    QTest::newRow("workbook") << "xlsx" << false;
    QTest::newRow("text, dated") << "testo" << true;
    QTest::newRow("TSV, dated") << "tsv" << true;
    QTest::newRow("CSV, dated") << "csv" << true;
    QTest::newRow("workbook, dated") << "xlsx" << true;
}

// The program run as a user runs it, in the same settings (it inherits LC_ALL); dated,
// the plan's texts are the window's with a column of due dates and the results of the
// bank's terms.
void TestRegionalSettings::commandLine() {
    QFETCH(QString, format);
    QFETCH(bool, dated);
    ComputeWorkedExample(); // the texts the files are compared with
    const QString path = dir_.filePath(QStringLiteral("cli.") + format);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    program.setProcessEnvironment(environment);
    QStringList arguments = {"--importo",   "100000",  "--tasso",   "5",    "--anni",   "20",
                             "--frequenza", "mensile", "--formato", format, "--output", path};
    if (dated)
        arguments << QStringLiteral("--prima-scadenza") << kFirstDueDate.toString(Qt::ISODate);
    program.start(QStringLiteral(PIANORATE_PROGRAM), arguments);
    QVERIFY(program.waitForFinished(60000));
    QVERIFY2(program.exitCode() == 0, program.readAllStandardError().constData());
    QCOMPARE(program.readAllStandardError(), QByteArray());

    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    if (format == "testo" && !dated) {
        QVERIFY(text.contains(QStringLiteral("rate di ") + S("659.96") + QStringLiteral(" Euro")));
        QVERIFY(text.contains(QStringLiteral("Totale:    ") + S("158389.38") + u'\n'));
        QVERIFY(text.contains(S("   1     416.67    243.29      243.29     99756.71\n")));
        QVERIFY(!text.contains(QStringLiteral("TAE")));
    } else if (format == "testo") {
        QVERIFY(text.contains(S("Interessi: 58389.38\nTAE: 5.12 %\nTAEG: 5.12 %\n")));
        QVERIFY(text.contains(QStringLiteral("Ultima scadenza: ") + DueDate(240) + u'\n'));
        QVERIFY(text.contains(S("   1  ") + DueDate(1) +
                              S("     416.67    243.29      243.29     99756.71\n")));
        QVERIFY(text.contains(S(" 240  ") + DueDate(240) +
                              S("       2.74    657.22   100000.00         0.00\n")));
    } else if (format == "tsv") {
        const QStringList lines = text.split(u'\n');
        const QStringList expected = WindowTexts(dated).split(u'\n').mid(3);
        QCOMPARE(lines, expected);
    } else {
        CheckFile(path, dated);
    }
}

QTEST_MAIN(TestRegionalSettings)
#include "tst_regional_settings.moc"
