// The print buttons of the window, pressed with the mouse: the panel's plan comes out
// of the printer the user chose, Cancel prints nothing, and a print that fails shows
// the printer warning once. Their context menu prints, previews and saves a PDF; Ctrl+P
// prints the plan of the panel that holds the focus; a long print can be cancelled from
// its progress dialog. The printer dialog is replaced by a chooser that prints into a
// PDF file, the file dialog by one that answers a path; the files are read back.
#include "calc/plan.h"
#include "pdf_words.h"
#include "plan_on_paper.h"
#include "print/plan_print.h"
#include "ui/main_window.h"
#include "widgets/plan_preview.h"
#include "widgets/print_actions.h"
#include "window_fixture.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// The monthly plan of panel 1 that the tests compute through the window: 240 instalments.
const loan::Plan &WorkedExample() {
    static const loan::Plan plan = loan::ComputePlan({"100000", "5", "20"});
    return plan;
}

} // namespace

class TestPrintButton : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void printsThePanelsPlan_data();
    void printsThePanelsPlan();
    void cancelPrintsNothing();
    void nothingToPrint_data();
    void nothingToPrint();
    void contextMenu_data();
    void contextMenu();
    void printFromThePreview();
    void previewPaintsOnlyThePagesShown();
    void ctrlPPrintsTheFocusedPanel_data();
    void ctrlPPrintsTheFocusedPanel();
    void pdfThatCannotBeWritten_data();
    void pdfThatCannotBeWritten();
    void annullaStopsALongPrint();

private:
    template <typename T> T *Control(const QString &name) { return m_fixture.Control<T>(name); }
    // Types the three inputs of a panel and presses one of its schedule buttons.
    void Compute(int panel, const QString &amount, const QString &rate, const QString &years,
                 const QString &button);

    widgets::PrintActions *Actions() {
        return m_fixture.window->findChild<widgets::PrintActions *>();
    }
    // Compares a PDF with the worked example on the default paper.
    static void ExpectWorkedExample(const QString &pdfPath);

    WindowFixture m_fixture;
};

void TestPrintButton::ExpectWorkedExample(const QString &pdfPath) {
    const PdfWords pdf = ReadPdfWords(pdfPath);
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    QCOMPARE(pdf.pages.size(), 5);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString differences = CompareWithRecording(pdf, WorkedExample(), ".", printer);
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
}

void TestPrintButton::init() {
    m_fixture.Open();
}

void TestPrintButton::cleanup() {
    m_fixture.Close();
}

void TestPrintButton::Compute(int panel, const QString &amount, const QString &rate,
                              const QString &years, const QString &button) {
    const QString digit = QString::number(panel);
    QTest::keyClicks(Control<QLineEdit>(QStringLiteral("amountBox") + digit), amount);
    QTest::keyClicks(Control<QLineEdit>(QStringLiteral("rateBox") + digit), rate);
    QTest::keyClicks(Control<QLineEdit>(QStringLiteral("yearsBox") + digit), years);
    QTest::mouseClick(Control<QPushButton>(button), Qt::LeftButton);
}

void TestPrintButton::printsThePanelsPlan_data() {
    QTest::addColumn<int>("panel");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("years");
    QTest::addColumn<QString>("scheduleButton");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("pages");

    QTest::newRow("panel 1, monthly, 240 instalments on five pages")
        << 1 << "100000"
        << "5"
        << "20"
        << "monthlyButton1" << int(loan::Frequency::Monthly) << 5;
    QTest::newRow("panel 2, semiannual, 6 instalments on one page")
        << 2 << "10000"
        << "6"
        << "3"
        << "semiannualButton2" << int(loan::Frequency::Semiannual) << 1;
}

void TestPrintButton::printsThePanelsPlan() {
    QFETCH(int, panel);
    QFETCH(QString, amount);
    QFETCH(QString, rate);
    QFETCH(QString, years);
    QFETCH(QString, scheduleButton);
    QFETCH(int, frequency);
    QFETCH(int, pages);

    Compute(panel, amount, rate, years, scheduleButton);
    QTest::mouseClick(Control<QPushButton>(QStringLiteral("printButton%1").arg(panel)),
                      Qt::LeftButton);
    QCOMPARE(m_fixture.chooserCalls, 1);
    QCOMPARE(m_fixture.warnings, QStringList());

    // The plan as the core computes it from the same inputs.
    const loan::Plan plan = loan::ComputePlan(
        {amount.toStdString(), rate.toStdString(), years.toStdString(), loan::Frequency(frequency),
         panel == 1 ? loan::PaymentTiming::EndOfPeriod : loan::PaymentTiming::StartOfPeriod});

    const PdfWords pdf = ReadPdfWords(m_fixture.pdf);
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    QCOMPARE(pdf.pages.size(), pages);
    QPrinter printer(QPrinter::HighResolution); // what the chooser left: PDF, default page
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString differences = CompareWithRecording(pdf, plan, ".", printer);
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
}

void TestPrintButton::cancelPrintsNothing() {
    Compute(1, "100000", "5", "20", "monthlyButton1");
    m_fixture.chooserAccepts = false;
    QTest::mouseClick(Control<QPushButton>("printButton1"), Qt::LeftButton);
    QCOMPARE(m_fixture.chooserCalls, 1);
    QVERIFY(!QFile::exists(m_fixture.pdf));
    QCOMPARE(m_fixture.warnings, QStringList());
}

void TestPrintButton::nothingToPrint_data() {
    QTest::addColumn<QString>("panelState");
    QTest::addColumn<QString>("asking");
    for (const char *state : {"before any plan", "an input edited", "no plan for the inputs"}) {
        for (const char *asking : {"print button", "Ctrl+P", "menu"}) {
            QTest::addRow("%s, %s", state, asking) << state << asking;
        }
    }
}

// A panel with no plan (none computed yet, its grid cut back by an edit, or none for its
// inputs) prints nothing: the print button and Ctrl+P say so once, without asking for a
// printer, and the print menu offers its commands disabled. (An edited panel still
// holds its last plan's count: it used to print a page and then the printer warning.)
void TestPrintButton::nothingToPrint() {
    QFETCH(QString, panelState);
    QFETCH(QString, asking);

    if (panelState == "an input edited") {
        Compute(1, "100000", "5", "20", "monthlyButton1");
        QTest::keyClick(Control<QLineEdit>("rateBox1"), Qt::Key_Backspace);
        QCOMPARE(int(m_fixture.window->PlanOf(1).results.instalmentCount), 240);
    } else if (panelState == "no plan for the inputs") {
        Compute(1, "100000", "5", "3000", "monthlyButton1");
    }
    auto *button = Control<QPushButton>("printButton1");
    QStringList offered;
    if (asking == "print button") {
        QTest::mouseClick(button, Qt::LeftButton);
    } else if (asking == "Ctrl+P") {
        auto *amount = Control<QLineEdit>("amountBox1");
        amount->setFocus();
        QTest::keyClick(amount, Qt::Key_P, Qt::ControlModifier);
    } else {
        WhenShown<QMenu>([&](QMenu *menu) {
            for (const QAction *action : menu->actions())
                offered << action->text() + (action->isEnabled() ? "" : " (off)");
            QTest::keyClick(menu, Qt::Key_Escape);
        });
        button->setFocus();
        QTest::keyClick(button, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(!offered.isEmpty());
    }

    QCOMPARE(m_fixture.chooserCalls, 0);
    QVERIFY(!QFile::exists(m_fixture.pdf));
    if (asking == "menu") {
        // The way into the simulation stays on without a plan.
        QCOMPARE(offered, QStringList({"Stampa… (off)", "Anteprima di stampa… (off)",
                                       "Salva come PDF… (off)", "", "&Simulazioni…"}));
        QCOMPARE(m_fixture.warnings, QStringList());
    } else {
        QCOMPARE(m_fixture.warnings,
                 QStringList({"Piano di restituzione: Nessun piano da stampare: premere prima "
                              "un pulsante di rimborso."}));
    }
}

void TestPrintButton::contextMenu_data() {
    QTest::addColumn<QString>("opening");
    QTest::addColumn<int>("item");
    QTest::newRow("right click, Stampa") << "mouse" << 0;
    QTest::newRow("Shift+F10, Anteprima di stampa") << "shift+f10" << 1;
    QTest::newRow("Menu key, Salva come PDF") << "menu key" << 2;
}

// The print button's context menu, opened with the mouse or the keyboard, offers the
// three commands; each gives the plan the button prints.
void TestPrintButton::contextMenu() {
    QFETCH(QString, opening);
    QFETCH(int, item);

    Compute(1, "100000", "5", "20", "monthlyButton1");
    QTemporaryDir dir;
    QString proposed;
    Actions()->SetPdfFileChooser([&](const QString &path) {
        proposed = path;
        return dir.filePath("salvato.pdf");
    });
    QStringList offered;
    WhenShown<QMenu>([&](QMenu *menu) {
        for (const QAction *action : menu->actions())
            offered << action->text();
        for (int i = 0; i <= item; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    int previewPages = -1;
    if (item == 1) {
        WhenShown<widgets::PlanPreview>([&](widgets::PlanPreview *preview) {
            previewPages = preview->PageCount();
            QTest::keyClick(preview, Qt::Key_Escape);
        });
    }

    auto *button = Control<QPushButton>("printButton1");
    if (opening == "mouse") {
        // Through the window, where a right click becomes a context-menu event.
        QTest::mouseClick(button->window()->windowHandle(), Qt::RightButton, Qt::NoModifier,
                          button->mapTo(button->window(), button->rect().center()));
    } else {
        button->setFocus();
        if (opening == "shift+f10")
            QTest::keyClick(button, Qt::Key_F10, Qt::ShiftModifier);
        else
            QTest::keyClick(button, Qt::Key_Menu);
    }
    QTRY_COMPARE(offered, QStringList({"Stampa…", "Anteprima di stampa…", "Salva come PDF…", "",
                                       "&Simulazioni…"}));
    QCOMPARE(m_fixture.warnings, QStringList());

    switch (item) {
    case 0:
        QTRY_COMPARE(m_fixture.chooserCalls, 1);
        ExpectWorkedExample(m_fixture.pdf);
        break;
    case 1:
        QTRY_COMPARE(previewPages, 5);
        QCOMPARE(m_fixture.chooserCalls, 0);
        QVERIFY(!QFile::exists(m_fixture.pdf));
        break;
    case 2:
        QTRY_VERIFY(QFile::exists(dir.filePath("salvato.pdf")));
        // The folder proposed is tried in tst_grid_actions, with the export's.
        QCOMPARE(QFileInfo(proposed).fileName(),
                 QStringLiteral("Piano 100000 al 5% in 20 anni, rate mensili a fine periodo.pdf"));
        ExpectWorkedExample(dir.filePath("salvato.pdf"));
        break;
    }
}

// The preview's own print button closes it and prints the plan as the print button
// does: the printer is asked for, and the plan comes out on it.
void TestPrintButton::printFromThePreview() {
    Compute(1, "100000", "5", "20", "monthlyButton1");
    bool printPressed = false;
    WhenShown<widgets::PlanPreview>([&](widgets::PlanPreview *preview) {
        for (QAction *action : preview->findChildren<QAction *>()) {
            if (action->text() == QStringLiteral("Stampa…")) {
                printPressed = true;
                QTest::mouseClick(preview->findChild<QToolBar *>()->widgetForAction(action),
                                  Qt::LeftButton);
                return;
            }
        }
        preview->reject();
    });
    Actions()->Preview(1);
    QVERIFY(printPressed);
    QCOMPARE(m_fixture.chooserCalls, 1);
    QCOMPARE(m_fixture.warnings, QStringList());
    ExpectWorkedExample(m_fixture.pdf);
}

// The preview of the largest plan (547 pages) paints only the pages in view, and turns
// its pages with the keyboard and the toolbar.
void TestPrintButton::previewPaintsOnlyThePagesShown() {
    Compute(1, "100000", "5", "2730.4", "monthlyButton1");
    QList<int> painted;
    QList<int> shown; // the page number the toolbar shows after each step
    int pageCount = 0;
    WhenShown<widgets::PlanPreview>([&](widgets::PlanPreview *preview) {
        connect(preview, &widgets::PlanPreview::PagePainted, preview,
                [&](int page) { painted << page; });
        pageCount = preview->PageCount();
        auto *pageNumber = preview->findChild<QSpinBox *>();
        auto *view = preview->focusWidget();
        const auto step = [&] {
            QApplication::processEvents();
            view->repaint();
            shown << pageNumber->value();
        };
        step();
        QTest::keyClick(view, Qt::Key_End);
        step();
        QTest::keyClick(view, Qt::Key_Home);
        step();
        const auto click = [preview](const QString &text) {
            for (QAction *action : preview->findChildren<QAction *>()) {
                if (action->text() == text)
                    QTest::mouseClick(preview->findChild<QToolBar *>()->widgetForAction(action),
                                      Qt::LeftButton);
            }
        };
        click(QStringLiteral("Successiva"));
        step();
        click(QStringLiteral("Ultima"));
        click(QStringLiteral("Precedente"));
        step();
        pageNumber->setFocus();
        pageNumber->selectAll();
        QTest::keyClicks(pageNumber, "300");
        QTest::keyClick(pageNumber, Qt::Key_Return);
        step();
        QTest::keyClick(preview, Qt::Key_Escape);
    });
    WhenShown<QMenu>([](QMenu *menu) {
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    auto *button = Control<QPushButton>("printButton1");
    button->setFocus();
    QTest::keyClick(button, Qt::Key_F10, Qt::ShiftModifier);

    QCOMPARE(pageCount, 547);
    QCOMPARE(shown, QList<int>({1, 547, 1, 2, 546, 300}));
    for (int page : {1, 547, 2, 546, 300})
        QVERIFY2(painted.contains(page), qPrintable(QString::number(page)));
    // Each step shows a page or two: nothing is painted ahead of being shown.
    QList<int> distinct = painted;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    QVERIFY2(distinct.size() <= 12, qPrintable(QString::number(distinct.size())));
    QCOMPARE(m_fixture.chooserCalls, 0);
    QCOMPARE(m_fixture.warnings, QStringList());
}

void TestPrintButton::ctrlPPrintsTheFocusedPanel_data() {
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("pages");
    QTest::newRow("amount box of panel 2: panel 2's plan on one page") << "amountBox2" << 1;
    QTest::newRow("grid of panel 1: panel 1's plan on five pages") << "scheduleGrid1" << 5;
    QTest::newRow("print button of panel 2") << "printButton2" << 1;
}

void TestPrintButton::ctrlPPrintsTheFocusedPanel() {
    QFETCH(QString, focused);
    QFETCH(int, pages);

    Compute(1, "100000", "5", "20", "monthlyButton1");
    Compute(2, "10000", "6", "3", "semiannualButton2");
    auto *widget = Control<QWidget>(focused);
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(m_fixture.chooserCalls, 1);
    QCOMPARE(m_fixture.warnings, QStringList());
    const PdfWords pdf = ReadPdfWords(m_fixture.pdf);
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    QCOMPARE(pdf.pages.size(), pages);
}

void TestPrintButton::pdfThatCannotBeWritten_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("error");
    // A device that is always full, made in the test's folder, so that a fault cannot
    // replace the system's own /dev/full.
    QTest::newRow("disk full") << "full" << ENOSPC;
    QTest::newRow("folder that cannot be written") << "/proc/piano.pdf" << ENOENT;
    QTest::newRow("folder that does not exist") << "/nonexistent-folder/piano.pdf" << ENOENT;
}

// Saved as a PDF where it cannot be written, the plan shows one message naming the file
// and the system's reason, and leaves no file.
void TestPrintButton::pdfThatCannotBeWritten() {
    QFETCH(QString, path);
    QFETCH(int, error);

    QTemporaryDir dir;
    if (path == "full") {
        path = dir.filePath(path);
        if (::mknod(path.toLocal8Bit().constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
            QSKIP("making a full device needs root");
    }
    Compute(1, "100000", "5", "20", "monthlyButton1");
    const bool existed = QFileInfo::exists(path);
    Actions()->SetPdfFileChooser([&](const QString &) { return path; });
    Actions()->SaveAsPdf(1);
    QCOMPARE(m_fixture.warnings,
             QStringList({QStringLiteral("Salvataggio non riuscito: Il piano non è stato scritto "
                                         "in %1: %2.")
                              .arg(path, QString::fromLocal8Bit(std::strerror(error)))}));
    QCOMPARE(QFileInfo::exists(path), existed);
    QVERIFY(!QFileInfo(path).isFile());
}

// "Annulla" in the progress dialog of the largest plan stops the print: nothing comes
// out and no warning shows.
void TestPrintButton::annullaStopsALongPrint() {
    Compute(1, "100000", "5", "2730.4", "monthlyButton1");
    QCOMPARE(int(m_fixture.window->PlanOf(1).results.instalmentCount), 32765);
    Actions()->SetProgressDelay(0);
    QString label;
    QStringList buttons;
    WhenShown<QProgressDialog>([&](QProgressDialog *progress) {
        label = progress->findChild<QLabel *>()->text();
        for (QPushButton *button : progress->findChildren<QPushButton *>())
            buttons << button->text();
        QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
    });
    QTest::mouseClick(Control<QPushButton>("printButton1"), Qt::LeftButton);

    QCOMPARE(m_fixture.chooserCalls, 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^Pagina \\d+ di 547$")).match(label).hasMatch() ||
                 label == QStringLiteral("Preparazione del piano di restituzione…"),
             qPrintable(label));
    QCOMPARE(buttons, QStringList({"Annulla"}));
    QVERIFY(!QFile::exists(m_fixture.pdf));
    QCOMPARE(m_fixture.warnings, QStringList());
}

QTEST_MAIN(TestPrintButton)
#include "tst_print_button.moc"
