// A plan's grid on its own: the row headers a screen reader announces, and what Ctrl+C
// copies, for every kind of row a plan has.
#include "calc/plan.h"
#include "widgets/document_service.h"
#include "widgets/grid_actions.h"
#include "widgets/schedule_grid.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

#include <memory>

class TestScheduleGrid : public QObject {
    Q_OBJECT

private slots:
    void rowsOfEveryKind_data();
    void rowsOfEveryKind();
};

void TestScheduleGrid::rowsOfEveryKind_data() {
    QTest::addColumn<bool>("preAmortisation");
    QTest::addColumn<bool>("prepayment");
    QTest::addColumn<QStringList>("headers");    // of grid rows 1 to 4 (row 0 is empty)
    QTest::addColumn<QString>("copiedFirstRow"); // after the header row
    QTest::addRow("instalments") << false << false << QStringList{"1", "2", "3", "4"}
                                 << "1\t2025-03-01\t416.67\t243.29\t243.29\t99756.71";
    QTest::addRow("a prepayment after instalment 2")
        << false << true << QStringList{"1", "2", "anticipo", "3"}
        << "1\t2025-03-01\t416.67\t243.29\t243.29\t99756.71";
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
    widgets::DocumentService documents(&window, [](const QString &, const QString &) {});
    auto *grid = new widgets::ScheduleGrid(&window);
    new widgets::GridActions(grid, documents);
    grid->ShowPlan(plan, loan::TextStyle{}, loan::ResultSet::WithBankTerms);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QStringList shown;
    for (int row = 1; row <= headers.size(); ++row)
        shown << grid->Model().headerData(row, Qt::Vertical).toString();
    QCOMPARE(shown, headers);

    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    const QStringList copied =
        QGuiApplication::clipboard()->mimeData()->text().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(copied.size(), static_cast<qsizetype>(plan->instalments.size()) + 1);
    QCOMPARE(copied.value(1), copiedFirstRow);
}

QTEST_MAIN(TestScheduleGrid)
#include "tst_schedule_grid.moc"
