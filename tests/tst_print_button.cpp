// The print buttons of the window, pressed with the mouse: the panel's plan comes out
// of the printer the user chose, Cancel prints nothing, and a print that fails shows
// the printer warning once. The printer dialog is replaced by a chooser that prints
// into a PDF file, which is read back.
#include "calc/schedule.h"
#include "pdf_words.h"
#include "plan_on_paper.h"
#include "print/plan_print.h"
#include "ui/form1.h"
#include "window_fixture.h"

#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTest>


class TestPrintButton : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void printsThePanelsPlan_data();
    void printsThePanelsPlan();
    void cancelPrintsNothing();
    void printAfterAnEditShowsThePrinterWarningOnce();

private:
    template <typename T> T *Control(const QString &name) { return m_fixture.Control<T>(name); }
    // Types the three inputs of a panel and presses one of its schedule buttons.
    void Compute(int panel, const QString &amount, const QString &rate, const QString &years,
                 const QString &button);

    WindowFixture m_fixture;
};

void TestPrintButton::init() {
    m_fixture.Open();
}

void TestPrintButton::cleanup() {
    m_fixture.Close();
}

void TestPrintButton::Compute(int panel, const QString &amount, const QString &rate,
                              const QString &years, const QString &button) {
    const QString digit = QString::number(panel);
    QTest::keyClicks(Control<QLineEdit>(QStringLiteral("Importo") + digit), amount);
    QTest::keyClicks(Control<QLineEdit>(QStringLiteral("Tasso") + digit), rate);
    QTest::keyClicks(Control<QLineEdit>(QStringLiteral("Anni") + digit), years);
    QTest::mouseClick(Control<QPushButton>(button), Qt::LeftButton);
}

void TestPrintButton::printsThePanelsPlan_data() {
    QTest::addColumn<int>("panel");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("years");
    QTest::addColumn<QString>("scheduleButton");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("pages");

    QTest::newRow("panel 1, monthly, 240 instalments on five pages")
        << 1 << "100000"
        << "5"
        << "20"
        << "Mensile1" << int(loan::ScheduleKind::Mensile) << 5;
    QTest::newRow("panel 2, semiannual, 6 instalments on one page")
        << 2 << "10000"
        << "6"
        << "3"
        << "Semestrale2" << int(loan::ScheduleKind::Semestrale) << 1;
}

void TestPrintButton::printsThePanelsPlan() {
    QFETCH(int, panel);
    QFETCH(QString, amount);
    QFETCH(QString, rate);
    QFETCH(QString, years);
    QFETCH(QString, scheduleButton);
    QFETCH(int, kind);
    QFETCH(int, pages);

    Compute(panel, amount, rate, years, scheduleButton);
    QTest::mouseClick(Control<QPushButton>(QStringLiteral("Stampa%1").arg(panel)), Qt::LeftButton);
    QCOMPARE(m_fixture.chooserCalls, 1);
    QCOMPARE(m_fixture.warnings, QStringList());

    // The plan as the core computes it from the same inputs.
    const QByteArray a = amount.toUtf8(), r = rate.toUtf8(), y = years.toUtf8();
    const loan::ScheduleResult plan = loan::ComputeSchedule(
        {a.constData(), r.constData(), y.constData()}, loan::ScheduleKind(kind),
        panel == 1 ? loan::PaymentTiming::EndOfPeriod : loan::PaymentTiming::StartOfPeriod, {});
    const print::PlanSheet sheet{panel, amount, years, rate, plan.panel, GridOf(plan)};

    const PdfWords pdf = ReadPdfWords(m_fixture.pdf);
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    QCOMPARE(pdf.pages.size(), pages);
    QPrinter printer(QPrinter::HighResolution); // what the chooser left: PDF, default page
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString differences = CompareWithRecording(pdf, sheet, printer);
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
}

void TestPrintButton::cancelPrintsNothing() {
    Compute(1, "100000", "5", "20", "Mensile1");
    m_fixture.chooserAccepts = false;
    QTest::mouseClick(Control<QPushButton>("Stampa1"), Qt::LeftButton);
    QCOMPARE(m_fixture.chooserCalls, 1);
    QVERIFY(!QFile::exists(m_fixture.pdf));
    QCOMPARE(m_fixture.warnings, QStringList());
}

// Editing an input cuts the grid back while the panel keeps its count of instalments:
// the grid has no row for the first instalment, and nothing comes out.
void TestPrintButton::printAfterAnEditShowsThePrinterWarningOnce() {
    Compute(1, "100000", "5", "20", "Mensile1");
    QTest::keyClick(Control<QLineEdit>("Tasso1"), Qt::Key_Backspace);
    QTest::mouseClick(Control<QPushButton>("Stampa1"), Qt::LeftButton);

    QCOMPARE(m_fixture.warnings,
             QStringList({"La stampante non è pronta: Assicurarsi che la stampante "
                          "sia pronta (accensione, collegamento, carta, inchiostro "
                          "etc.) e poi riprovare."}));
    QVERIFY(!QFile::exists(m_fixture.pdf));
    QCOMPARE(int(m_fixture.window->Values(1).numeroRate), 240);
    QCOMPARE(Control<QLineEdit>("Importo1")->text(), QStringLiteral("100000"));
    QCOMPARE(Control<QLineEdit>("Tasso1")->text(), QString());
}

QTEST_MAIN(TestPrintButton)
#include "tst_print_button.moc"
