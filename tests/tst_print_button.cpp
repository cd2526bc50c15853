// The print buttons of the window, pressed with the mouse: the panel's plan comes out
// of the printer the user chose, Cancel prints nothing, and a print that fails shows
// the printer warning once. The printer dialog is replaced by a chooser that prints
// into a PDF file, which is read back.
#include "calc/schedule.h"
#include "pdf_words.h"
#include "plan_on_paper.h"
#include "print/plan_print.h"
#include "ui/form1.h"

#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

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
    template <typename T> T *Control(const QString &name) {
        T *control = m_window->findChild<T *>(name);
        if (!control)
            qFatal("no control %s", qPrintable(name));
        return control;
    }
    // Types the three inputs of a panel and presses one of its schedule buttons.
    void Compute(int panel, const QString &amount, const QString &rate, const QString &years,
                 const QString &button);

    std::unique_ptr<ui::Form1> m_window;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_pdf;
    bool m_chooserAccepts = true;
    int m_chooserCalls = 0;
    QStringList m_warnings;
};

void TestPrintButton::init() {
    QLocale::setDefault(QLocale::c());
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_pdf = m_dir->filePath("plan.pdf");
    m_chooserAccepts = true;
    m_chooserCalls = 0;
    m_warnings.clear();

    m_window = std::make_unique<ui::Form1>();
    m_window->SetPrinterChooser([this](QPrinter &printer) {
        ++m_chooserCalls;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_pdf);
        return m_chooserAccepts;
    });
    m_window->SetWarningFunction([this](const QString &text, const QString &title) {
        m_warnings << title + QStringLiteral(": ") + text;
    });
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestPrintButton::cleanup() {
    m_window.reset();
    m_dir.reset();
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
    QCOMPARE(m_chooserCalls, 1);
    QCOMPARE(m_warnings, QStringList());

    // The plan as the core computes it from the same inputs.
    const QByteArray a = amount.toUtf8(), r = rate.toUtf8(), y = years.toUtf8();
    const loan::ScheduleResult plan = loan::ComputeSchedule(
        {a.constData(), r.constData(), y.constData()}, loan::ScheduleKind(kind),
        panel == 1 ? loan::PaymentTiming::EndOfPeriod : loan::PaymentTiming::StartOfPeriod, {});
    const print::PlanSheet sheet{panel, amount, years, rate, plan.panel, GridOf(plan)};

    const PdfWords pdf = ReadPdfWords(m_pdf);
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    QCOMPARE(pdf.pages.size(), pages);
    QPrinter printer(QPrinter::HighResolution); // what the chooser left: PDF, default page
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString differences = CompareWithRecording(pdf, sheet, printer);
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
}

void TestPrintButton::cancelPrintsNothing() {
    Compute(1, "100000", "5", "20", "Mensile1");
    m_chooserAccepts = false;
    QTest::mouseClick(Control<QPushButton>("Stampa1"), Qt::LeftButton);
    QCOMPARE(m_chooserCalls, 1);
    QVERIFY(!QFile::exists(m_pdf));
    QCOMPARE(m_warnings, QStringList());
}

// Editing an input cuts the grid back while the panel keeps its count of instalments:
// the grid has no row for the first instalment, and nothing comes out.
void TestPrintButton::printAfterAnEditShowsThePrinterWarningOnce() {
    Compute(1, "100000", "5", "20", "Mensile1");
    QTest::keyClick(Control<QLineEdit>("Tasso1"), Qt::Key_Backspace);
    QTest::mouseClick(Control<QPushButton>("Stampa1"), Qt::LeftButton);

    QCOMPARE(m_warnings, QStringList({"La stampante non è pronta: Assicurarsi che la stampante "
                                      "sia pronta (accensione, collegamento, carta, inchiostro "
                                      "etc.) e poi riprovare."}));
    QVERIFY(!QFile::exists(m_pdf));
    QCOMPARE(int(m_window->Values(1).numeroRate), 240);
    QCOMPARE(Control<QLineEdit>("Importo1")->text(), QStringLiteral("100000"));
    QCOMPARE(Control<QLineEdit>("Tasso1")->text(), QString());
}

QTEST_MAIN(TestPrintButton)
#include "tst_print_button.moc"
