// The comparison table in its widget, driven with keys as a user would: the default
// lists, the value switched, the lists edited and refused, the plan's own cell marked
// for the eye and for a screen reader, copy, export and the PDF.
#include "calc/comparison.h"
#include "calc/plan.h"
#include "common/number_text.h"
#include "comparison/comparison_view.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFont>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using comparison::ComparisonModel;
using comparison::ComparisonView;

namespace {

// The request most tests start from: 100000 at 5 % over 20 years, monthly, paid at the end of each
// period. With the default lists its rate is row 4 (5.00 %) and its duration is column 2 (20
// anni), which is why the tests keep returning to index (4, 2) and to 659.96.
loan::PlanRequest Worked() {
    return loan::PlanRequest{"100000", "5", "20", loan::Frequency::Monthly,
                             loan::PaymentTiming::EndOfPeriod};
}

// Formats with a point as the decimal separator, which is how the model writes numbers in the C
// locale that init sets. The expected texts are built from the same formatter, so they match digit
// for digit.
QString Amount(double value) {
    return QString::fromStdString(loan::FormatAmount(value, "."));
}

// Replaces a box's text as a user does: Ctrl+A, Delete, the new text, Return.
void TypeInto(QLineEdit *box, const QString &text) {
    // Ctrl+A selects the whole text, so Delete empties the box before the new text goes in. Return
    // ends the edit, and only then are the lists read: aNewRequestLeavesAListBeingTyped shows that
    // text typed without Return is not yet taken.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace

// Each slot checks one behaviour on a fresh view built by init. The _data slots feed rows to the
// slot of the same name.
class ComparisonViewTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsTheDefaultTableWithItsHeaders();
    void marksThePlansOwnCell();
    void switchesTheValueWithKeys();
    void taegOnlyWithCosts();
    void italianPlanByItsFirstInstalment();
    void editsTheListsWithKeys();
    void refusesListsThatAreNotNumbers_data();
    void refusesListsThatAreNotNumbers();
    void readsTheRegionalStyleWithSemicolons();
    void keepsEditedListsForANewRequest();
    void emptyCellsSayWhy();
    void aNewRequestLeavesAListBeingTyped();
    void copiesTheSelectionWithHeaders();
    void copiesTheWholeTableWithNothingSelected();
    void exportsCsv();
    void savesAPdf();
    void printsALargeTableOnSeveralPages();
    void previewShowsThePages();
    void printingShowsItsProgressAndAnnulla();

private:
    // Rebuilt in init and destroyed in cleanup, so each test starts from the default lists and
    // from Worked().
    std::unique_ptr<ComparisonView> view_;
    // Collects the texts the view would otherwise show as warnings, so that tests can check that
    // none, or exactly one, was raised.
    QStringList warnings_;
};

void ComparisonViewTest::init() {
    // The C locale gives points in numbers and headers. readsTheRegionalStyleWithSemicolons
    // switches to Italian, so the default is set here and again in cleanup.
    QLocale::setDefault(QLocale::c());
    warnings_.clear();
    view_ = std::make_unique<ComparisonView>();
    // Records only the message text; the second argument is ignored.
    view_->SetWarning([this](const QString &text, const QString &) { warnings_ << text; });
    view_->resize(900, 600);
    // The request is set before the view is shown, so the lists and the plan's own cell already
    // derive from Worked().
    view_->setRequest(Worked());
    view_->show();
    // Waits until the window is on screen, so the key clicks that follow reach visible widgets.
    QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
    // Activates the window, so setFocus in the tests lands on the intended widget.
    view_->activateWindow();
}

void ComparisonViewTest::cleanup() {
    // The view goes before the locale is reset, so it never sees the default change while it
    // lives.
    view_.reset();
    QLocale::setDefault(QLocale::c());
}

void ComparisonViewTest::showsTheDefaultTableWithItsHeaders() {
    const ComparisonModel &model = view_->Model();
    // The tester checks the model's consistency for as long as it lives, which is the rest of this
    // test, and reports failures as QtTest failures.
    QAbstractItemModelTester tester(const_cast<ComparisonModel *>(&model),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The defaults for a 5 % and 20-year request: 9 rates from 4 to 6 in steps of 0.25 as rows,
    // and 5 durations from 10 to 30 in steps of 5 as columns.
    QCOMPARE(model.rowCount(), 9);
    QCOMPARE(model.columnCount(), 5);
    // Rate headers use two decimals and a percent sign; duration headers use "anni".
    QCOMPARE(model.headerData(0, Qt::Vertical).toString(), QStringLiteral("4.00 %"));
    QCOMPARE(model.headerData(4, Qt::Vertical).toString(), QStringLiteral("5.00 %"));
    QCOMPARE(model.headerData(8, Qt::Vertical).toString(), QStringLiteral("6.00 %"));
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("10 anni"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("20 anni"));
    QCOMPARE(view_->RatesBox()->text(),
             QStringLiteral("4, 4.25, 4.5, 4.75, 5, 5.25, 5.5, 5.75, 6"));
    QCOMPARE(view_->YearsBox()->text(), QStringLiteral("10, 15, 20, 25, 30"));
    // The plan's own cell: 5 % over 20 years gives an instalment of 659.96. Cell (0, 0), 4 % over
    // 10 years, gives 1012.45.
    QCOMPARE(model.index(4, 2).data().toString(), QStringLiteral("659.96"));
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("1012.45"));
    // Both lists read without error, so there is no reason to show.
    QVERIFY(view_->Mistake().isEmpty());
}

void ComparisonViewTest::marksThePlansOwnCell() {
    const ComparisonModel &model = view_->Model();
    const QModelIndex own = model.index(4, 2);
    // The view makes the plan's own cell the table's current cell.
    QCOMPARE(view_->Table()->currentIndex(), own);
    QVERIFY(own.data(ComparisonModel::kCurrentPlanRole).toBool());
    QVERIFY(own.data(Qt::FontRole).value<QFont>().bold());
    QVERIFY(own.data(Qt::BackgroundRole).isValid());
    // The accessible text adds ", piano attuale", so a screen reader also tells the user which
    // cell is the plan's own.
    QCOMPARE(own.data(Qt::AccessibleTextRole).toString(), QStringLiteral("659.96, piano attuale"));
    // The headers of row 4 and column 2 are bold as well.
    QVERIFY(model.headerData(4, Qt::Vertical, Qt::FontRole).value<QFont>().bold());
    QVERIFY(model.headerData(2, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    // No other cell, nor header, is marked.
    for (int r = 0; r < model.rowCount(); ++r) {
        for (int c = 0; c < model.columnCount(); ++c) {
            if (r != 4 || c != 2) {
                // All 44 other cells must be neither flagged nor tinted.
                QVERIFY(!model.index(r, c).data(ComparisonModel::kCurrentPlanRole).toBool());
                QVERIFY(!model.index(r, c).data(Qt::BackgroundRole).isValid());
            }
        }
    }
    // An unmarked header returns no font at all, rather than a font that is not bold.
    QVERIFY(!model.headerData(3, Qt::Vertical, Qt::FontRole).isValid());
}

void ComparisonViewTest::switchesTheValueWithKeys() {
    QComboBox *box = view_->ValueBox();
    // With no upfront costs, three values are offered. The Down presses below show their order:
    // instalment, interest, total.
    QCOMPARE(box->count(), 3);
    box->setFocus();
    // Computed with the same library, so the expected texts come out rounded and formatted exactly
    // as the cell's.
    const loan::Plan plan = loan::ComputePlan(Worked());
    const QStringList expected = {Amount(plan.results.interest), Amount(plan.results.total)};
    for (const QString &text : expected) {
        // Each Down selects the next value, and the plan's own cell changes at once, without any
        // other event.
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(view_->Model().index(4, 2).data().toString(), text);
    }
    QCOMPARE(view_->Comparison().value, loan::ComparedValue::Total);
    // Two presses of Up return to the first entry, the instalment.
    QTest::keyClick(box, Qt::Key_Up);
    QTest::keyClick(box, Qt::Key_Up);
    QCOMPARE(view_->Model().index(4, 2).data().toString(), Amount(plan.results.instalment));
}

void ComparisonViewTest::taegOnlyWithCosts() {
    loan::PlanRequest request = Worked();
    // Upfront costs add a fourth value, TAEG, at index 3.
    request.upfrontCosts = 1500;
    view_->setRequest(request);
    QComboBox *box = view_->ValueBox();
    QCOMPARE(box->count(), 4);
    QCOMPARE(box->itemText(3), QStringLiteral("TAEG"));
    box->setFocus();
    // End jumps to the last entry, TAEG.
    QTest::keyClick(box, Qt::Key_End);
    QCOMPARE(view_->Comparison().value, loan::ComparedValue::Taeg);
    const loan::Plan plan = loan::ComputePlan(request);
    // TAEG is optional in the results; with costs set it is there to be dereferenced.
    QCOMPARE(view_->Model().index(4, 2).data().toString(), Amount(*plan.results.taeg));
    // The costs gone, so is the TAEG: the instalment again.
    view_->setRequest(Worked());
    QCOMPARE(box->count(), 3);
    // The view falls back to the instalment once the TAEG it showed is no longer offered.
    QCOMPARE(view_->Comparison().value, loan::ComparedValue::Instalment);
}

void ComparisonViewTest::italianPlanByItsFirstInstalment() {
    loan::PlanRequest request = Worked();
    request.type = loan::PlanType::Italian;
    view_->setRequest(request);
    QComboBox *box = view_->ValueBox();
    // In an Italian plan the instalments change over time, so the first entry is named "Prima
    // rata".
    QCOMPARE(box->itemText(0), QStringLiteral("Prima rata"));
    // The table's accessible description begins with the name of the value shown.
    QVERIFY(view_->Table()->accessibleDescription().startsWith(QStringLiteral("Prima rata ")));
    // The plan's own cell shows what its plan starts with, and the others theirs.
    const loan::Plan plan = loan::ComputePlan(request);
    QCOMPARE(view_->Model().index(4, 2).data().toString(), Amount(plan.results.instalment));
    // For an Italian plan the first instalment differs from the constant instalment of the
    // Worked() plan.
    QVERIFY(view_->Model().index(4, 2).data().toString() !=
            Amount(loan::ComputePlan(Worked()).results.instalment));
    // And the last as its tooltip.
    QCOMPARE(view_->Model().index(4, 2).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Ultima rata: ") + Amount(plan.results.lastInstalment) +
                 QStringLiteral(", piano attuale"));
    // Changed only on this copy to build the expected tooltip of column 0 (10 anni). The view
    // itself still holds 20 years.
    request.years = "10";
    QCOMPARE(view_->Model().index(4, 0).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Ultima rata: ") +
                 Amount(loan::ComputePlan(request).results.lastInstalment));
    // Set back to 20 so that the setRequest below differs from the current request only in its
    // timing.
    request.years = "20";
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(view_->Model().index(4, 2).data().toString(), Amount(plan.results.interest));
    // Showing interest, the last-instalment tooltip goes away: the role returns an empty QVariant.
    QCOMPARE(view_->Model().index(4, 0).data(Qt::ToolTipRole), QVariant());
    // Not offered at the start of each period: every cell says so.
    request.timing = loan::PaymentTiming::StartOfPeriod;
    view_->setRequest(request);
    // With payments at the start of each period there is no Italian plan: the cell is empty and
    // its tooltip gives the reason.
    QCOMPARE(view_->Model().index(4, 2).data().toString(), QString());
    QCOMPARE(view_->Model().index(4, 2).data(Qt::ToolTipRole).toString(),
             QStringLiteral("ammortamento all'italiana solo con rate a fine periodo"));
    view_->setRequest(Worked());
    // An ordinary plan names the first entry "Rata" again.
    QCOMPARE(box->itemText(0), QStringLiteral("Rata"));
}

void ComparisonViewTest::editsTheListsWithKeys() {
    // Spaces after the commas are optional. The years keep the order they were typed in, and a
    // fractional duration such as 2.5 is accepted.
    TypeInto(view_->RatesBox(), QStringLiteral("3.5, 5,6.125"));
    TypeInto(view_->YearsBox(), QStringLiteral("20,1, 2.5"));
    const ComparisonModel &model = view_->Model();
    QCOMPARE(view_->Comparison().rates, (std::vector<double>{3.5, 5, 6.125}));
    QCOMPARE(view_->Comparison().years, (std::vector<double>{20, 1, 2.5}));
    // Two decimals at least, more when the value needs them: 6.125 stays whole.
    QCOMPARE(model.headerData(2, Qt::Vertical).toString(), QStringLiteral("6.125 %"));
    // A single year takes the singular, "1 anno".
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("1 anno"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("2.5 anni"));
    // The box is rewritten in its tidy form, with a comma and a space between values.
    QCOMPARE(view_->RatesBox()->text(), QStringLiteral("3.5, 5, 6.125"));
    // The plan's own cell follows the lists: 5 % in row 1, 20 years in column 0.
    QCOMPARE(view_->Table()->currentIndex(), model.index(1, 0));
    QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("659.96"));
}

void ComparisonViewTest::refusesListsThatAreNotNumbers_data() {
    QTest::addColumn<bool>("rates");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("mistake");
    // Each row gives which box to type into, the text typed, and the exact Italian reason
    // expected.
    QTest::newRow("lettere") << true << "4, cinque"
                             << "Tassi: \"cinque\" non è un numero.";
    QTest::newRow("vuota") << false << ""
                           << "Durate: la lista è vuota.";
    QTest::newRow("valore vuoto") << false << "10,,20"
                                  << "Durate: il valore n. 2 è vuoto.";
    // Exponent notation is refused even though it would parse as a number in C.
    QTest::newRow("esponente") << true << "5e1"
                               << "Tassi: \"5e1\" non è un numero.";
}

void ComparisonViewTest::refusesListsThatAreNotNumbers() {
    QFETCH(bool, rates);
    QFETCH(QString, typed);
    QFETCH(QString, mistake);
    // Kept so the test can show that a refused list leaves both lists exactly as they were.
    const loan::Comparison before = view_->Comparison();
    QLineEdit *box = rates ? view_->RatesBox() : view_->YearsBox();
    TypeInto(box, typed);
    QCOMPARE(view_->Mistake(), mistake);
    QCOMPARE(box->text(), typed); // left as typed, to be corrected
    QCOMPARE(view_->Comparison().rates, before.rates);
    QCOMPARE(view_->Comparison().years, before.years);
    // Corrected, the reason goes.
    TypeInto(box, QStringLiteral("5"));
    QVERIFY(view_->Mistake().isEmpty());
}

void ComparisonViewTest::readsTheRegionalStyleWithSemicolons() {
    // In the Italian locale the comma is the decimal separator, so values are separated by
    // semicolons.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    TypeInto(view_->RatesBox(), QStringLiteral("4,5; 5"));
    QCOMPARE(view_->Comparison().rates, (std::vector<double>{4.5, 5}));
    // Headers and cells follow the locale: "4,50 %" and "659,96". Row 1 is now 5 %, and column 2
    // is still 20 anni.
    QCOMPARE(view_->Model().headerData(0, Qt::Vertical).toString(), QStringLiteral("4,50 %"));
    QCOMPARE(view_->Model().index(1, 2).data().toString(), QStringLiteral("659,96"));
    // In this locale the tidy form is values separated by a semicolon and a space, which is the
    // typed text itself.
    QCOMPARE(view_->RatesBox()->text(), QStringLiteral("4,5; 5"));
    // Points and commas are read there too.
    TypeInto(view_->RatesBox(), QStringLiteral("4.5, 6"));
    QCOMPARE(view_->Comparison().rates, (std::vector<double>{4.5, 6}));
}

void ComparisonViewTest::keepsEditedListsForANewRequest() {
    // Only the years are edited.
    TypeInto(view_->YearsBox(), QStringLiteral("5, 20"));
    const loan::PlanRequest other{"100000", "3", "20", loan::Frequency::Monthly,
                                  loan::PaymentTiming::EndOfPeriod};
    // A 3 % request would otherwise move both lists.
    view_->setRequest(other);
    QCOMPARE(view_->Comparison().years, (std::vector<double>{5, 20}));
    QCOMPARE(view_->Comparison().rates, loan::DefaultRates(other)); // not edited: follows
    // restoreDefaults drops the edited years, and they follow the current request again.
    view_->restoreDefaults();
    QCOMPARE(view_->Comparison().years, loan::DefaultYears(other));
}

void ComparisonViewTest::aNewRequestLeavesAListBeingTyped() {
    QLineEdit *box = view_->YearsBox();
    box->setFocus();
    // The selection is replaced by the typing, with no Return, so the edit is still open.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QStringLiteral("5, 1"));
    view_->setRequest(Worked()); // as the window computes while the user types
    // The request does not overwrite text that is still being edited.
    QCOMPARE(box->text(), QStringLiteral("5, 1"));
    QTest::keyClicks(box, QStringLiteral("0"));
    QTest::keyClick(box, Qt::Key_Return);
    // The typing goes on from where it was: "5, 1" plus "0" reads as 5 and 10.
    QCOMPARE(view_->Comparison().years, (std::vector<double>{5, 10}));
}

void ComparisonViewTest::emptyCellsSayWhy() {
    // 2731 years of monthly instalments is 2731 × 12 = 32772 instalments, above 32765, so there is
    // no plan. 0 years gives no instalment at all.
    TypeInto(view_->YearsBox(), QStringLiteral("20, 2731, 0"));
    const ComparisonModel &model = view_->Model();
    const QModelIndex past = model.index(0, 1);
    QCOMPARE(past.data().toString(), QString());
    QCOMPARE(past.data(Qt::ToolTipRole).toString(), QStringLiteral("oltre 32765 rate"));
    QCOMPARE(past.data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("nessun piano: oltre 32765 rate"));
    QCOMPARE(model.index(0, 2).data(Qt::ToolTipRole).toString(), QStringLiteral("nessuna rata"));
    // Column 0 (20 years) has a plan, so it has no tooltip at all.
    QVERIFY(!model.index(0, 0).data(Qt::ToolTipRole).isValid());
}

void ComparisonViewTest::copiesTheSelectionWithHeaders() {
    QTableView *table = view_->Table();
    // Focus goes to the table. Its current cell is the plan's own, (4, 2), where the selection
    // starts.
    table->setFocus();
    // From the plan's own cell, one to the right and one down.
    QTest::keyClick(table, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(table, Qt::Key_Down, Qt::ShiftModifier);
    // Cleared, so what is checked is what Ctrl+C puts on the clipboard.
    QApplication::clipboard()->clear();
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    const QMimeData *data = QApplication::clipboard()->mimeData();
    QVERIFY(data != nullptr);
    // Tab-separated text. The corner cell is "Tasso %", and each row starts with its rate in two
    // decimals, without the percent sign.
    QCOMPARE(data->text(), QStringLiteral("Tasso %\t20 anni\t25 anni\n"
                                          "5.00\t659.96\t584.59\n"
                                          "5.25\t673.84\t599.25\n"));
    // An HTML version is also put on the clipboard, with header cells and right-aligned numbers.
    QVERIFY(data->html().contains(QStringLiteral("<th>Tasso %</th><th>20 anni</th>")));
    QVERIFY(data->html().contains(QStringLiteral("<td align=\"right\">659.96</td>")));
}

void ComparisonViewTest::copiesTheWholeTableWithNothingSelected() {
    view_->Table()->clearSelection();
    QApplication::clipboard()->clear();
    // Alt+C on the view copies the whole table when nothing is selected.
    QTest::keyClick(view_.get(), Qt::Key_C, Qt::AltModifier);
    // Polls until the clipboard holds the text.
    QTRY_VERIFY(QApplication::clipboard()->mimeData() != nullptr &&
                !QApplication::clipboard()->text().isEmpty());
    const QStringList lines = QApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
    // One header line and one line for each of the 9 rates.
    QCOMPARE(lines.size(), 10);
    QCOMPARE(lines[0], QStringLiteral("Tasso %\t10 anni\t15 anni\t20 anni\t25 anni\t30 anni"));
    QVERIFY(lines[5].startsWith(QStringLiteral("5.00\t1060.66\t")));
}

void ComparisonViewTest::exportsCsv() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("confronto.csv"));
    QString proposed;
    // Replaces the file dialog. It records the proposed name and answers with a CSV path in the
    // temporary folder.
    view_->SetFileChooser([&](QWidget *, const QString &offered) {
        proposed = offered;
        return std::optional<widgets::ExportTarget>({path, exports::FileFormat::Csv});
    });
    view_->exportTable();
    // The proposed name carries the compared value, "Rata", and an .xlsx suffix, even though CSV
    // is then chosen.
    QVERIFY(proposed.endsWith(QStringLiteral("Confronto Rata per tasso e durata.xlsx")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Fields are separated by commas and rows end in CRLF, so splitting on '\n' leaves a trailing
    // '\r'.
    QCOMPARE(lines[0], QByteArray("Tasso %,10 anni,15 anni,20 anni,25 anni,30 anni\r"));
    QVERIFY(lines[5].startsWith("5.00,1060.66,790.79,659.96,"));
    QVERIFY(warnings_.isEmpty());
    // A folder that is not there: the user is told, in Italian.
    view_->SetFileChooser([&](QWidget *, const QString &) {
        // The subfolder "manca" does not exist, so the file cannot be written, and exactly one
        // warning follows.
        return std::optional<widgets::ExportTarget>(
            {folder.filePath(QStringLiteral("manca/confronto.csv")), exports::FileFormat::Csv});
    });
    view_->exportTable();
    QCOMPARE(warnings_.size(), 1);
    QVERIFY(warnings_[0].startsWith(QStringLiteral("Il confronto non è stato scritto in")));
}

void ComparisonViewTest::savesAPdf() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("confronto.pdf"));
    // The PDF chooser answers with the path, without a dialog.
    view_->SetPdfFileChooser([&](const QString &) { return path; });
    view_->saveAsPdf();
    QVERIFY(QFile::exists(path));
    QProcess text;
    // pdftotext with "-" writes the PDF's text to standard output.
    text.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    // The test is skipped when the tool cannot run or does not finish within 20 s.
    if (!text.waitForFinished(20000) || text.exitCode() != 0) {
        QSKIP("pdftotext is not there");
    }
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    for (const QString &word :
         {QStringLiteral("Tasso %"), QStringLiteral("20 anni"), QStringLiteral("5.00 %"),
          QStringLiteral("659.96"), QStringLiteral("Confronto per tasso e durata: Rata.")}) {
        QVERIFY2(words.contains(word), qPrintable(word));
    }
}

// A table wider and longer than a page: blocks of columns, each over as many pages as
// its rows need, every page with the rates' column and the header row.
void ComparisonViewTest::printsALargeTableOnSeveralPages() {
    std::vector<double> rates;
    std::vector<double> years;
    // 81 rates from 1.0 to 9.0 in steps of 0.1, and 41 durations from 1 to 41 years.
    for (int k = 0; k <= 80; ++k) {
        rates.push_back(1 + 0.1 * k);
    }
    for (int k = 1; k <= 41; ++k) {
        years.push_back(k);
    }
    // Sets both lists at once, without going through the boxes.
    view_->setLists(rates, years);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("stampa.pdf"));
    // Replaces the printer dialog with an A4 portrait PDF printer; returning true goes on to
    // print.
    view_->SetPrinterChooser([&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        return true;
    });
    view_->print();
    QProcess info;
    // pdfinfo reports the page count on a line "Pages: n".
    info.start(QStringLiteral("pdfinfo"), {path});
    if (!info.waitForFinished(20000) || info.exitCode() != 0) {
        QSKIP("pdfinfo is not there");
    }
    const QString details = QString::fromUtf8(info.readAllStandardOutput());
    const qsizetype at = details.indexOf(QStringLiteral("Pages:"));
    QVERIFY(at >= 0);
    // Skips the 6 characters of "Pages:" and reads the rest of that line as the number.
    const int pages = details.mid(at + 6).section(u'\n', 0, 0).trimmed().toInt();
    QVERIFY2(pages >= 4, qPrintable(details));
    // Every page must carry the rates' column header and the footer "Pagina k di n".
    for (int page = 1; page <= pages; ++page) {
        QProcess text;
        text.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                    QString::number(page), path, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(20000));
        const QString words = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(words.contains(QStringLiteral("Tasso %")), qPrintable(QString::number(page)));
        QVERIFY(words.contains(QStringLiteral("Pagina %1 di %2").arg(page).arg(pages)));
    }
    // Every duration and every rate is printed somewhere.
    QProcess all;
    all.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    QVERIFY(all.waitForFinished(20000));
    const QString words = QString::fromUtf8(all.readAllStandardOutput());
    // The first and last durations and rates all appear somewhere in the document.
    QVERIFY(words.contains(QStringLiteral("41 anni")));
    QVERIFY(words.contains(QStringLiteral("1 anno")));
    QVERIFY(words.contains(QStringLiteral("9.00 %")));
    QVERIFY(words.contains(QStringLiteral("1.00 %")));
}

void ComparisonViewTest::previewShowsThePages() {
    int pages = -1;
    QString title;
    // preview() blocks in the dialog's own loop, so this timer, firing inside that loop, reads the
    // dialog and rejects it, and preview() then returns.
    QTimer::singleShot(50, this, [&] {
        auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        if (dialog != nullptr) {
            title = dialog->windowTitle();
            if (auto *pagesView = dialog->findChild<QPrintPreviewWidget *>()) {
                pages = pagesView->pageCount();
            }
            dialog->reject();
        }
    });
    view_->preview();
    QCOMPARE(title, QStringLiteral("Anteprima del confronto"));
    // The default table fits on one page.
    QCOMPARE(pages, 1);
}

// A table of many pages, saved as a PDF, shows its pages in a progress dialog whose
// "Annulla" leaves no file; let run, the file is written.
void ComparisonViewTest::printingShowsItsProgressAndAnnulla() {
    std::vector<double> rates;
    std::vector<double> years;
    // 200 rates and 200 durations: 40000 cells, enough pages to show progress.
    for (int k = 0; k < 200; ++k) {
        rates.push_back(1 + 0.05 * k);
        years.push_back(1 + k);
    }
    view_->setLists(rates, years);
    // No delay, so the progress dialog shows at once.
    view_->Documents().SetProgressDelay(0);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("confronto.pdf"));
    view_->SetPdfFileChooser([&](const QString &) { return path; });

    QString title;
    QStringList buttons;
    bool cancel = true;
    // Polls every 5 ms while saveAsPdf runs, looking for the modal progress dialog.
    QTimer poll;
    poll.setInterval(5);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *progress = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        if (progress == nullptr || !progress->isVisible())
            return;
        // Stopped, so the dialog is inspected once for each save.
        poll.stop();
        title = progress->windowTitle();
        for (QPushButton *button : progress->findChildren<QPushButton *>())
            buttons << button->text();
        if (cancel)
            QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
    });
    poll.start();
    view_->saveAsPdf();
    QCOMPARE(title, comparison::kTableName);
    QCOMPARE(buttons, QStringList({"Annulla"}));
    // A cancelled save leaves no file behind.
    QVERIFY(!QFile::exists(path));

    // On the second run the dialog is only read, and the save completes.
    cancel = false;
    buttons.clear();
    poll.start();
    view_->saveAsPdf();
    QCOMPARE(buttons, QStringList({"Annulla"}));
    QVERIFY(QFile::exists(path));
    QVERIFY(warnings_.isEmpty());
}

QTEST_MAIN(ComparisonViewTest)
#include "tst_comparison_view.moc"
