// The printed plan through a real printing system: Qt's CUPS support hands the job to
// the default queue of the scheduler that tests/cups/run_cups_test.sh starts, whose
// backend keeps every job it receives as a file in a folder.
#include "calc/schedule.h"
#include "pdf_words.h"
#include "plan_on_paper.h"
#include "print/plan_print.h"

#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTest>

namespace {

// True when the queue holds no job that is waiting or printing.
bool QueueIsIdle(const QString &queue) {
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue});
    if (!lpstat.waitForFinished(5000)) {
        lpstat.kill();
        lpstat.waitForFinished(5000);
        return false;
    }
    return lpstat.exitCode() == 0 && lpstat.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

class TestPrintCups : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void planComesOutOfTheDefaultQueue();

private:
    QString m_queue;
    QDir m_jobs;
};

void TestPrintCups::initTestCase() {
    m_queue = qEnvironmentVariable("PIANORATE_TEST_QUEUE");
    m_jobs.setPath(qEnvironmentVariable("PIANORATE_TEST_JOBS"));
    if (m_queue.isEmpty())
        QSKIP("needs the CUPS scheduler of tests/cups/run_cups_test.sh");
    QCOMPARE(QPrinterInfo::defaultPrinterName(), m_queue);
}

// A print that failed half-way is followed by one that goes through: only the second
// comes out, whole.
void TestPrintCups::planComesOutOfTheDefaultQueue() {
    const loan::ScheduleResult plan = loan::ComputeSchedule(
        {"100000", "5", "20"}, loan::ScheduleKind::Mensile, loan::PaymentTiming::EndOfPeriod, {});
    const print::PlanSheet sheet{1, "100000", "20", "5", plan.panel, GridOf(plan)};
    print::PlanSheet cutBack = sheet;
    cutBack.cell = [](int, int) -> std::optional<QString> { return std::nullopt; };

    QPrinter printer(QPrinter::HighResolution);
    QCOMPARE(printer.outputFormat(), QPrinter::NativeFormat);
    QCOMPARE(printer.printerName(), m_queue);
    QCOMPARE(print::PrintPlanOn(printer, cutBack), print::PrintOutcome::Failed);
    QCOMPARE(print::PrintPlanOn(printer, sheet), print::PrintOutcome::Printed);

    const QStringList pdfOnly{QStringLiteral("*.pdf")};
    QTRY_VERIFY_WITH_TIMEOUT(QueueIsIdle(m_queue) && !m_jobs.entryList(pdfOnly).isEmpty(), 30000);
    const QStringList jobs = m_jobs.entryList(pdfOnly);
    QCOMPARE(jobs.size(), 1);

    const PdfWords pdf = ReadPdfWords(m_jobs.filePath(jobs.first()));
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    QCOMPARE(pdf.pages.size(), 5);
    const QString differences = CompareWithRecording(pdf, sheet, printer);
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
}

QTEST_MAIN(TestPrintCups)
#include "tst_print_cups.moc"
