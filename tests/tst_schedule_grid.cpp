// A plan's grid on its own: the row headers a screen reader announces, and what Ctrl+C
// copies, for every kind of row a plan has.
#include "calc/plan.h"
#include "widgets/document_service.h"
#include "widgets/grid_actions.h"
#include "widgets/schedule_grid.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <memory>

// Computes plans with loan::ComputePlan, shows them in a ScheduleGrid with GridActions attached,
// and checks the vertical header texts and what Ctrl+A then Ctrl+C put on the clipboard, for plain
// instalments, a prepayment row and a pre-amortisation row. A second test copies a year-by-year
// view through PlanViewSelectionData from a plain QTableView, both with every row selected and
// with the current cell alone.
class TestScheduleGrid : public QObject {
    Q_OBJECT

private slots:
    void rowsOfEveryKind_data();
    void rowsOfEveryKind();
    void yearViewCopied_data();
    void yearViewCopied();
};

void TestScheduleGrid::rowsOfEveryKind_data() {
    QTest::addColumn<bool>("preAmortisation");
    QTest::addColumn<bool>("prepayment");
    QTest::addColumn<QStringList>("headers");    // of grid rows 1 to 4 (row 0 is empty)
    QTest::addColumn<QString>("copiedFirstRow"); // after the header row
    // 100000 at 5% from 2025-03-01: the first interest is 100000 × 5% / 12 = 416.67, and 100000 −
    // 243.29 leaves 99756.71.
    QTest::addRow("instalments") << false << false << QStringList{"1", "2", "3", "4"}
                                 << "1\t2025-03-01\t416.67\t243.29\t243.29\t99756.71";
    QTest::addRow("a prepayment after instalment 2")
        << false << true << QStringList{"1", "2", "anticipo", "3"}
        << "1\t2025-03-01\t416.67\t243.29\t243.29\t99756.71";
    // 164.38 is 100000 × 5% × 12/365, the 12 days from the 2025-01-20 disbursement to 2025-02-01;
    // no principal is paid.
    QTest::addRow("pre-amortisation first")
        << true << false << QStringList{"preammortamento", "1", "2", "3"}
        << "preammortamento\t2025-02-01\t164.38\t0.00\t0.00\t100000.00";
}

void TestScheduleGrid::rowsOfEveryKind() {
    QFETCH(bool, preAmortisation);
    QFETCH(bool, prepayment);
    QFETCH(QStringList, headers);
    QFETCH(QString, copiedFirstRow);
    loan::PlanRequest request{"100000", "5", "20"};
    request.firstDueDate = loan::ParseIsoDate("2025-03-01");
    if (preAmortisation)
        request.disbursement = loan::ParseIsoDate("2025-01-20");
    if (prepayment)
        request.prepayments.push_back({1000, 2});
    auto plan = std::make_shared<const loan::Plan>(loan::ComputePlan(request));
    QVERIFY(plan->HasFigures());

    QWidget window;
    // Warnings are dropped; GridActions is built on a DocumentService.
    widgets::DocumentService documents(&window, [](const QString &, const QString &) {});
    auto *grid = new widgets::ScheduleGrid(&window);
    new widgets::GridActions(grid, documents);
    grid->ShowPlan(plan, loan::TextStyle{}, loan::ResultSet::WithBankTerms);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QStringList shown;
    // From 1, since grid row 0 is empty.
    for (int row = 1; row <= headers.size(); ++row)
        shown << grid->Model().headerData(row, Qt::Vertical).toString();
    QCOMPARE(shown, headers);

    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    const QStringList copied =
        QGuiApplication::clipboard()->mimeData()->text().split(u'\n', Qt::SkipEmptyParts);
    // One clipboard line per instalment plus the title line; empty lines are skipped.
    QCOMPARE(copied.size(), static_cast<qsizetype>(plan->instalments.size()) + 1);
    QCOMPARE(copied.value(1), copiedFirstRow);
}

void TestScheduleGrid::yearViewCopied_data() {
    QTest::addColumn<bool>("wholeRows"); // or the current cell alone
    QTest::addColumn<QStringList>("lines");
    QTest::addRow("every row, under the titles")
        << true
        << QStringList{"Periodo\tImporto pagato\tQuota interessi\tSpese\tQuota capitale\t"
                       "Capitale da restituire",
                       "rata 1\t15000.00\t5000.00\t0.00\t10000.00\t90000.00",
                       "anno 2\t14500.00\t4500.00\t0.00\t10000.00\t80000.00",
                       "anno 10\t10500.00\t500.00\t0.00\t10000.00\t0.00",
                       "Totale\t127500.00\t27500.00\t0.00\t100000.00\t0.00"};
    // 127500.00 is the total paid, the cell chosen below.
    QTest::addRow("the current cell") << false << QStringList{"127500.00"};
}

// A grid of the plan year by year (rows as the schedule's grid lays them out: the empty
// row, then one row a year) copies its texts as the schedule's grid does.
void TestScheduleGrid::yearViewCopied() {
    QFETCH(bool, wholeRows);
    QFETCH(QStringList, lines);
    loan::PlanRequest request{"100000", "5", "10", loan::Frequency::Annual};
    request.type = loan::PlanType::Italian;
    const loan::Plan plan = loan::ComputePlan(request);
    const std::vector<loan::YearRow> years = loan::PlanByYear(plan);
    // Ten years plus a total row make 11.
    QCOMPARE(years.size(), 11U);

    // The model only sizes the view, one extra row for the empty first one; its items stay empty,
    // so copied text comes from the plan.
    QStandardItemModel model(static_cast<int>(years.size()) + 1,
                             static_cast<int>(loan::YearColumns(plan).size()));
    QTableView grid;
    grid.setModel(&model);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setFocus();
    if (wholeRows) {
        QTest::keyClick(&grid, Qt::Key_A, Qt::ControlModifier);
    } else {
        // Row 11 is the total (row 0 empty, years in rows 1 to 10), column 1 its amount paid.
        grid.setCurrentIndex(model.index(11, 1)); // the total's amount paid
        // Cleared so only the current cell is copied.
        grid.selectionModel()->clearSelection();
    }
    const std::unique_ptr<QMimeData> data =
        widgets::PlanViewSelectionData(grid, plan, loan::TextStyle{}, loan::PlanView::ByYear);
    QVERIFY(data != nullptr);
    // Titles plus 11 rows give 12 lines; the lone cell gives one.
    QCOMPARE(data->text().split(u'\n', Qt::SkipEmptyParts).size(), wholeRows ? 12 : 1);
    for (const QString &line : lines)
        QVERIFY2(data->text().split(u'\n').contains(line), qPrintable(line));
    // The HTML has a header cell only when whole rows are copied.
    QCOMPARE(data->html().contains(QStringLiteral("<th>Periodo</th>")), wholeRows);
}

QTEST_MAIN(TestScheduleGrid)
#include "tst_schedule_grid.moc"
