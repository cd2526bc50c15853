// The printed plan through a real printing system: the plan goes as one job to the
// default queue of the scheduler that tests/cups/run_cups_test.sh starts, whose backend
// keeps every job it receives as a file "job-<id>.pdf" in a folder. Job ids grow by one
// for every job the scheduler creates, so a print that must leave no job is followed by
// one whose id is the next.
#include "calc/plan.h"
#include "pdf_words.h"
#include "plan_on_paper.h"
#include "print/plan_print.h"

#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <memory>

namespace {

// Runs a CUPS command; its standard output, or no value when it failed.
std::optional<QString> Run(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// True when the queue holds no job that is waiting or printing.
bool QueueIsIdle(const QString &queue) {
    const std::optional<QString> jobs =
        Run(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue});
    return jobs && jobs->trimmed().isEmpty();
}

bool SchedulerIsRunning() {
    return Run(QStringLiteral("lpstat"), {QStringLiteral("-r")}) ==
           QStringLiteral("scheduler is running\n");
}

// What stops the printing system from taking a job after the printer dialog closed.
enum class Fault { QueueRejects, QueueDeleted, SchedulerStopped };

} // namespace

class TestPrintCups : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void planComesOutOfTheDefaultQueue();
    void cancelSendsNoJob();
    void refusedJobIsAFailure_data();
    void refusedJobIsAFailure();

private:
    // Waits for the one job that a print sent, checks that it is the next job of the
    // scheduler and that it holds the whole plan.
    void ExpectOneWholeJob(const loan::Plan &plan, QPrinter &printer);
    void Apply(Fault fault);
    void Undo(Fault fault);

    QString m_queue;
    QDir m_jobs;
    int m_lastJob = 0;
    loan::Plan m_plan;
    std::unique_ptr<QProcess> m_restarted; // the scheduler started again
};

void TestPrintCups::initTestCase() {
    m_queue = qEnvironmentVariable("PIANORATE_TEST_QUEUE");
    m_jobs.setPath(qEnvironmentVariable("PIANORATE_TEST_JOBS"));
    if (m_queue.isEmpty())
        QSKIP("needs the CUPS scheduler of tests/cups/run_cups_test.sh");
    QCOMPARE(QPrinterInfo::defaultPrinterName(), m_queue);
    m_plan = loan::ComputePlan({"100000", "5", "20"});
}

void TestPrintCups::ExpectOneWholeJob(const loan::Plan &plan, QPrinter &printer) {
    const QStringList pdfOnly{QStringLiteral("*.pdf")};
    QTRY_VERIFY_WITH_TIMEOUT(QueueIsIdle(m_queue) && !m_jobs.entryList(pdfOnly).isEmpty(), 30000);
    const QStringList jobs = m_jobs.entryList(pdfOnly);
    QCOMPARE(jobs.size(), 1);
    static const QRegularExpression jobName(QStringLiteral("^job-(\\d+)\\.pdf$"));
    const QRegularExpressionMatch match = jobName.match(jobs.first());
    QVERIFY(match.hasMatch());
    const int job = match.captured(1).toInt();
    if (m_lastJob > 0)
        QCOMPARE(job, m_lastJob + 1);
    m_lastJob = job;

    const PdfWords pdf = ReadPdfWords(m_jobs.filePath(jobs.first()));
    QVERIFY(m_jobs.remove(jobs.first()));
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    QCOMPARE(pdf.pages.size(), 5);
    const QString differences = CompareWithRecording(pdf, plan, ".", printer);
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
}

// A print that failed half-way is followed by one that goes through: only the second
// comes out, whole.
void TestPrintCups::planComesOutOfTheDefaultQueue() {
    loan::Plan cutBack = m_plan;
    cutBack.instalments.clear();

    QPrinter printer(QPrinter::HighResolution);
    QCOMPARE(printer.outputFormat(), QPrinter::NativeFormat);
    QCOMPARE(printer.printerName(), m_queue);
    QCOMPARE(print::PrintPlanOn(printer, cutBack, print::PrintStyle{{"."}}),
             print::PrintOutcome::Failed);
    QCOMPARE(print::PrintPlanOn(printer, m_plan, print::PrintStyle{{"."}}),
             print::PrintOutcome::Printed);
    ExpectOneWholeJob(m_plan, printer);
}

// Stopped on its third page, the plan never reaches the queue.
void TestPrintCups::cancelSendsNoJob() {
    QPrinter printer(QPrinter::HighResolution);
    int pagesSeen = 0;
    const auto stopAtPage3 = [&pagesSeen](int done, int total) {
        pagesSeen = done;
        return total == 5 && done < 3;
    };
    QCOMPARE(print::PrintPlanOn(printer, m_plan, print::PrintStyle{{"."}}, stopAtPage3),
             print::PrintOutcome::Cancelled);
    QCOMPARE(pagesSeen, 3);
    QCOMPARE(print::PrintPlanOn(printer, m_plan, print::PrintStyle{{"."}}),
             print::PrintOutcome::Printed);
    ExpectOneWholeJob(m_plan, printer);
}

void TestPrintCups::Apply(Fault fault) {
    switch (fault) {
    case Fault::QueueRejects:
        QVERIFY(Run(QStringLiteral("cupsreject"), {m_queue}));
        break;
    case Fault::QueueDeleted:
        QVERIFY(Run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), m_queue}));
        break;
    case Fault::SchedulerStopped:
        QVERIFY(::kill(qEnvironmentVariableIntValue("PIANORATE_TEST_CUPSD_PID"), SIGTERM) == 0);
        QTRY_VERIFY_WITH_TIMEOUT(!SchedulerIsRunning(), 10000);
        break;
    }
}

void TestPrintCups::Undo(Fault fault) {
    switch (fault) {
    case Fault::QueueRejects:
        QVERIFY(Run(QStringLiteral("cupsaccept"), {m_queue}));
        break;
    case Fault::QueueDeleted:
        QVERIFY(Run(QStringLiteral("lpadmin"),
                    {QStringLiteral("-p"), m_queue, QStringLiteral("-E"), QStringLiteral("-v"),
                     qEnvironmentVariable("PIANORATE_TEST_DEVICE_URI")}));
        QVERIFY(Run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), m_queue}));
        break;
    case Fault::SchedulerStopped: {
        m_restarted = std::make_unique<QProcess>();
        m_restarted->setStandardOutputFile(QProcess::nullDevice());
        m_restarted->setStandardErrorFile(QProcess::nullDevice());
        m_restarted->start(QStringLiteral("/usr/sbin/cupsd"),
                           {QStringLiteral("-f"), QStringLiteral("-c"),
                            qEnvironmentVariable("PIANORATE_TEST_CUPSD_CONF"), QStringLiteral("-s"),
                            qEnvironmentVariable("PIANORATE_TEST_CUPSD_FILES")});
        QVERIFY(m_restarted->waitForStarted(10000));
        QFile pid(qEnvironmentVariable("PIANORATE_TEST_CUPSD_RESTARTED"));
        QVERIFY(pid.open(QIODevice::WriteOnly));
        pid.write(QByteArray::number(m_restarted->processId()));
        pid.close();
        QTRY_VERIFY_WITH_TIMEOUT(SchedulerIsRunning(), 10000);
        break;
    }
    }
}

void TestPrintCups::refusedJobIsAFailure_data() {
    QTest::addColumn<Fault>("fault");
    QTest::newRow("queue rejects jobs") << Fault::QueueRejects;
    QTest::newRow("queue deleted after the dialog closed") << Fault::QueueDeleted;
    QTest::newRow("scheduler stopped after the dialog closed") << Fault::SchedulerStopped;
}

// The printer chosen in the dialog cannot take the job: the print fails and leaves no
// job behind, and once the printing system is back the next print comes out whole.
void TestPrintCups::refusedJobIsAFailure() {
    QFETCH(Fault, fault);
    QPrinter printer(QPrinter::HighResolution);
    QCOMPARE(printer.printerName(), m_queue);

    Apply(fault);
    const print::PrintOutcome refused =
        print::PrintPlanOn(printer, m_plan, print::PrintStyle{{"."}});
    Undo(fault);
    QCOMPARE(refused, print::PrintOutcome::Failed);
    QCOMPARE(print::PrintPlanOn(printer, m_plan, print::PrintStyle{{"."}}),
             print::PrintOutcome::Printed);
    ExpectOneWholeJob(m_plan, printer);
}

QTEST_MAIN(TestPrintCups)
#include "tst_print_cups.moc"
