// The "Simulazioni" window, driven through the main window as a user does: opened by
// its key, its menus and its button with a panel's inputs, typed into, and read back
// from its result boxes, its grid, the clipboard, the exported file and the printed PDF.
#include "calc/request.h"
#include "chart/plan_chart.h"
#include "chart/plan_chart_view.h"
#include "comparison/comparison_view.h"
#include "pdf_words.h"
#include "simulation/simulation_window.h"
#include "widgets/grid_actions.h"
#include "widgets/schedule_grid.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <tuple>

Q_DECLARE_METATYPE(loan::RequestTexts)

class TestSimulation : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensWithThePanelsInputs_data();
    void opensWithThePanelsInputs();
    void mainWindowKeepsItsTabOrder();
    void typingComputesTheResults();
    void costsRaiseTheTaegOnly();
    void prepaymentsInBothModes_data();
    void prepaymentsInBothModes();
    void refusedPrepaymentSaysWhy_data();
    void refusedPrepaymentSaysWhy();
    void firstDueDateAddsTheDueDates();
    void commaWarnsAsInTheMainWindow();
    void copyExportAndPrintCarryTheBankTerms();
    void otherViewsFollowThePlan();
    void gridOpensAtTheFirstInstalment_data();
    void gridOpensAtTheFirstInstalment();
    void chartNamesThePrepayments();
    void chartPrintedOnAPageOfItsOwn();
    void requestComesBackWhole_data();
    void requestComesBackWhole();
    void pastedNegativeCostsAreRefused();

private:
    // Picks `item` from the menu that `open` pops up.
    void UseMenu(const std::function<void()> &open, const QString &item);
    void ComputeInPanel(int panel, const char *button);
    simulation::SimulationWindow *OpenByKey();
    // Clears a box of the simulation window and types `text` into it, as keys.
    void TypeInto(const char *box, const QString &text);
    QString Result(const char *box) const;
    void AddPrepayment(const QString &amount, const QString &instalment);

    template <typename T> T *Sim(const char *name) const {
        T *control = sim_->findChild<T *>(QString::fromLatin1(name));
        if (!control)
            qFatal("no control %s", name);
        return control;
    }

    WindowFixture fixture_;
    simulation::SimulationWindow *sim_ = nullptr;
};

void TestSimulation::init() {
    fixture_.Open();
    sim_ = nullptr;
}

void TestSimulation::cleanup() {
    fixture_.Close();
}

void TestSimulation::UseMenu(const std::function<void()> &open, const QString &item) {
    bool picked = false;
    QStringList seen;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        poll.stop();
        for (QAction *action : menu->actions()) {
            seen << action->text();
            if (action->text() == item && action->isEnabled()) {
                picked = true;
                menu->close();
                action->trigger();
                return;
            }
        }
        menu->close();
    });
    poll.start();
    open();
    QTRY_VERIFY2(picked, qPrintable(seen.join(u'|')));
}

void TestSimulation::ComputeInPanel(int panel, const char *button) {
    const QString digit = QString::number(panel);
    const std::array<std::pair<const char *, const char *>, 3> inputs = {
        {{"amountBox", "100000"}, {"rateBox", "5"}, {"yearsBox", "20"}}};
    for (const auto &[name, text] : inputs) {
        auto *box = fixture_.Control<QLineEdit>(QString::fromLatin1(name) + digit);
        box->setFocus();
        QTest::keyClicks(box, QString::fromLatin1(text));
    }
    QTest::mouseClick(fixture_.Control<QPushButton>(QString::fromLatin1(button) + digit),
                      Qt::LeftButton);
}

simulation::SimulationWindow *TestSimulation::OpenByKey() {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    sim_ = fixture_.window->Simulation();
    if (sim_ == nullptr || !QTest::qWaitForWindowExposed(sim_))
        return nullptr;
    sim_->activateWindow();
    return QTest::qWaitForWindowActive(sim_) ? sim_ : nullptr;
}

void TestSimulation::TypeInto(const char *box, const QString &text) {
    auto *edit = Sim<QLineEdit>(box);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

QString TestSimulation::Result(const char *box) const {
    return Sim<QLineEdit>(box)->text();
}

void TestSimulation::AddPrepayment(const QString &amount, const QString &instalment) {
    TypeInto("prepaymentAmountBox", amount);
    TypeInto("prepaymentInstalmentBox", instalment);
    const QAbstractItemModel *list = Sim<QListView>("prepaymentList")->model();
    const int before = list->rowCount();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::AltModifier);
    QTRY_COMPARE(list->rowCount(), before + 1);
}

void TestSimulation::opensWithThePanelsInputs_data() {
    QTest::addColumn<int>("panel");
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("frequency");
    QTest::addRow("F6 in the top panel") << 1 << "key" << int(loan::Frequency::Monthly);
    QTest::addRow("F6 in the bottom panel") << 2 << "key" << int(loan::Frequency::Annual);
    QTest::addRow("the grid's menu") << 2 << "grid menu" << int(loan::Frequency::Semiannual);
    QTest::addRow("the print button's menu") << 1 << "print menu" << int(loan::Frequency::Annual);
    QTest::addRow("the button by Rata") << 2 << "button" << int(loan::Frequency::Monthly);
}

void TestSimulation::opensWithThePanelsInputs() {
    QFETCH(int, panel);
    QFETCH(QString, way);
    QFETCH(int, frequency);
    constexpr std::array<const char *, 3> kButtons = {"semiannualButton", "annualButton",
                                                      "monthlyButton"};
    ComputeInPanel(panel, kButtons[static_cast<std::size_t>(frequency)]);
    const QString digit = QString::number(panel);
    // The focus in the panel, on a control that does not itself take F6.
    fixture_.Control<QLineEdit>(QStringLiteral("yearsBox") + digit)->setFocus();

    if (way == "key") {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    } else if (way == "grid menu") {
        auto *grid =
            fixture_.Control<widgets::ScheduleGrid>(QStringLiteral("scheduleGrid") + digit);
        grid->setFocus(Qt::TabFocusReason);
        UseMenu([grid] { QTest::keyClick(grid, Qt::Key_F10, Qt::ShiftModifier); },
                QStringLiteral("&Simulazioni…"));
    } else if (way == "print menu") {
        auto *print = fixture_.Control<QPushButton>(QStringLiteral("printButton") + digit);
        print->setFocus(Qt::TabFocusReason);
        UseMenu([print] { QTest::keyClick(print, Qt::Key_F10, Qt::ShiftModifier); },
                QStringLiteral("&Simulazioni…"));
    } else {
        auto *button = fixture_.Control<QToolButton>(QStringLiteral("simulationButton") + digit);
        QVERIFY(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    sim_ = fixture_.window->Simulation();
    QVERIFY(sim_ != nullptr);
    QTRY_VERIFY(sim_->isVisible());
    QCOMPARE(sim_->windowTitle(), QStringLiteral("Simulazioni"));
    QCOMPARE(Sim<QLineEdit>("amountBox")->text(), QStringLiteral("100000"));
    QCOMPARE(Sim<QLineEdit>("rateBox")->text(), QStringLiteral("5"));
    QCOMPARE(Sim<QLineEdit>("yearsBox")->text(), QStringLiteral("20"));
    QCOMPARE(Sim<QComboBox>("frequencyBox")->currentIndex(), frequency);
    QCOMPARE(Sim<QComboBox>("timingBox")->currentIndex(), panel - 1);
    // Computed at once, as the panel's own button did.
    QCOMPARE(Result("instalmentBox"),
             fixture_.Control<QLineEdit>(QStringLiteral("instalmentBox") + digit)->text());
}

void TestSimulation::mainWindowKeepsItsTabOrder() {
    // The way in by mouse takes no tab stop: 24 stops and back to the amount.
    auto *start = fixture_.Control<QLineEdit>(QStringLiteral("amountBox1"));
    start->setFocus();
    int stops = 0;
    do {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ++stops;
        QVERIFY(!QApplication::focusWidget()->objectName().startsWith("simulationButton"));
    } while (QApplication::focusWidget() != start && stops < 100);
    QCOMPARE(stops, 24);
}

void TestSimulation::typingComputesTheResults() {
    QVERIFY(OpenByKey());
    TypeInto("amountBox", "100000");
    TypeInto("rateBox", "5");
    TypeInto("yearsBox", "20");
    QTRY_COMPARE(Result("instalmentBox"), QStringLiteral("659.96"));
    QCOMPARE(Result("monthlyEquivalentBox"), QStringLiteral("659.96"));
    QCOMPARE(Result("totalBox"), QStringLiteral("158389.38"));
    QCOMPARE(Result("interestBox"), QStringLiteral("58389.38"));
    QCOMPARE(Result("taeBox"), QStringLiteral("5.12 %"));
    QCOMPARE(Result("taegBox"), QStringLiteral("5.12 %"));
    QCOMPARE(Result("instalmentCountBox"), QStringLiteral("240"));
    QCOMPARE(Result("lastDueDateBox"), QString());
    QCOMPARE(sim_->Grid().RowCount(), 2 + 240);

    // Quarterly: 4 periods a year at rate/4; a third of the instalment a month.
    auto *frequency = Sim<QComboBox>("frequencyBox");
    frequency->setFocus();
    QTest::keyClick(frequency, Qt::Key_Down); // "mensile" -> "trimestrale"
    QCOMPARE(frequency->currentText(), QStringLiteral("trimestrale"));
    QTRY_COMPARE(Result("instalmentCountBox"), QStringLiteral("80"));
    QCOMPARE(Result("instalmentBox"), QStringLiteral("1984.65"));
    QCOMPARE(Result("monthlyEquivalentBox"), QStringLiteral("661.55"));
    QCOMPARE(Result("taeBox"), QStringLiteral("5.09 %"));

    // An impossible request: the same reason, in grey, as the main window gives.
    TypeInto("yearsBox", "0");
    QTRY_COMPARE(Result("instalmentBox"), QString());
    QVERIFY(!Sim<QLineEdit>("instalmentBox")->placeholderText().isEmpty());
    QCOMPARE(sim_->plan(), nullptr);
    QCOMPARE(sim_->Grid().RowCount(), 2);
}

void TestSimulation::costsRaiseTheTaegOnly() {
    QVERIFY(OpenByKey());
    TypeInto("amountBox", "100000");
    TypeInto("rateBox", "5");
    TypeInto("yearsBox", "20");
    QTRY_COMPARE(Result("taegBox"), QStringLiteral("5.12 %"));
    TypeInto("upfrontCostsBox", "1500");
    TypeInto("instalmentCostsBox", "2.5");
    QTRY_VERIFY(Result("taegBox") != QStringLiteral("5.12 %"));
    // Costs paid on top of the plan: a higher rate, the same instalment and interest.
    const double taeg = Result("taegBox").chopped(2).toDouble();
    QVERIFY2(taeg > 5.3 && taeg < 5.6, qPrintable(Result("taegBox")));
    QCOMPARE(Result("taeBox"), QStringLiteral("5.12 %"));
    QCOMPARE(Result("instalmentBox"), QStringLiteral("659.96"));
    QCOMPARE(Result("interestBox"), QStringLiteral("58389.38"));

    // Costs that leave nothing lent, then nothing lent at all: a plan with no TAEG, whose
    // box says why in grey; a TAEG again clears the reason.
    const QString noTaeg = QStringLiteral("non calcolabile: ");
    for (const auto &[amount, costs, why] :
         {std::tuple{"100000", "100000", "le spese iniziali non lasciano nulla da prestare"},
          std::tuple{"0", "0", "nessun importo prestato"}}) {
        TypeInto("amountBox", amount);
        TypeInto("upfrontCostsBox", costs);
        QTRY_COMPARE(Sim<QLineEdit>("taegBox")->placeholderText(), noTaeg + why);
        QCOMPARE(Result("taegBox"), QString());
        QCOMPARE(Result("taeBox"), QStringLiteral("5.12 %"));
    }
    TypeInto("amountBox", "100000");
    QTRY_VERIFY(!Result("taegBox").isEmpty());
    QCOMPARE(Sim<QLineEdit>("taegBox")->placeholderText(), QString());
}

void TestSimulation::prepaymentsInBothModes_data() {
    QTest::addColumn<bool>("shorter");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("lowerInstalment");
    // 100000 at 5 % for 20 years, monthly; 10000 prepaid with instalment 12 leaves
    // 87012.64 owed: 228 instalments of 591.93, or 192 more of 659.96.
    QTest::addRow("riduci la rata") << false << "240"
                                    << "591.93";
    QTest::addRow("riduci la durata") << true << "204"
                                      << "";
}

void TestSimulation::prepaymentsInBothModes() {
    QFETCH(bool, shorter);
    QFETCH(QString, count);
    QFETCH(QString, lowerInstalment);
    QVERIFY(OpenByKey());
    TypeInto("amountBox", "100000");
    TypeInto("rateBox", "5");
    TypeInto("yearsBox", "20");
    if (shorter) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
        QTRY_VERIFY(Sim<QRadioButton>("shorterDurationButton")->isChecked());
    }
    AddPrepayment("10000", "12");
    const QAbstractItemModel *prepayments = Sim<QListView>("prepaymentList")->model();
    QTRY_COMPARE(prepayments->rowCount(), 1);
    QCOMPARE(prepayments->index(0, 0).data().toString(),
             QStringLiteral("10000 Euro con la rata 12"));
    QTRY_VERIFY(sim_->plan() && !sim_->plan()->request.prepayments.empty());
    QCOMPARE(Result("instalmentCountBox"), count);
    QCOMPARE(Result("lowerInstalmentBox"), lowerInstalment);
    QCOMPARE(Result("instalmentBox"), QStringLiteral("659.96"));
    QVERIFY(Result("interestSavedBox").toDouble() > 0);

    // The prepayment's own row after instalment 12 (grid row 13).
    widgets::ScheduleGrid &grid = sim_->Grid();
    QCOMPARE(grid.CellText(13, 0), QStringLiteral(" 12"));
    QCOMPARE(grid.CellText(14, 0), QStringLiteral("anticipo"));
    QCOMPARE(grid.CellText(14, 1), QStringLiteral("0.00"));
    QCOMPARE(grid.CellText(14, 2), QStringLiteral("10000.00"));
    QCOMPARE(grid.CellText(15, 0), QStringLiteral(" 13"));
    const int last = grid.RowCount() - 1;
    QCOMPARE(last, 2 + count.toInt()); // the header, the empty row, one row each
    QCOMPARE(grid.CellText(last, 4), QStringLiteral("0.00"));

    // Removing it gives the plain plan back.
    auto *list = Sim<QListView>("prepaymentList");
    list->setFocus();
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_V, Qt::AltModifier);
    QTRY_COMPARE(list->model()->rowCount(), 0);
    QTRY_COMPARE(Result("interestSavedBox"), QString());
    QCOMPARE(Result("instalmentCountBox"), QStringLiteral("240"));
}

void TestSimulation::refusedPrepaymentSaysWhy_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("instalment");
    QTest::addColumn<QString>("why");
    QTest::addRow("above the balance")
        << "200000"
        << "12"
        << "Nessun piano: anticipo oltre il capitale da restituire (anticipo 2: 200000 Euro "
           "con la rata 12).";
    QTest::addRow("outside the plan")
        << "1000"
        << "241"
        << "Nessun piano: anticipo su una rata fuori dal piano (anticipo 2: 1000 Euro con la "
           "rata 241).";
    QTest::addRow("zero") << "0"
                          << "5"
                          << "Nessun piano: anticipo non positivo (anticipo 2: 0 Euro con la "
                             "rata 5).";
}

void TestSimulation::refusedPrepaymentSaysWhy() {
    QFETCH(QString, amount);
    QFETCH(QString, instalment);
    QFETCH(QString, why);
    QVERIFY(OpenByKey());
    TypeInto("amountBox", "100000");
    TypeInto("rateBox", "5");
    TypeInto("yearsBox", "20");
    AddPrepayment("5000", "6");
    QTRY_COMPARE(Result("instalmentCountBox"), QStringLiteral("240"));
    QSignalSpy changes(sim_, &simulation::SimulationWindow::planChanged);
    AddPrepayment(amount, instalment);
    QTRY_COMPARE(Sim<QLabel>("problemLabel")->text(), why);
    QCOMPARE(Result("instalmentBox"), QString());
    // Said under the pointer and to a screen reader, by the line; the box tells a screen
    // reader why it is empty.
    auto *line = Sim<QLabel>("problemLabel");
    QCOMPARE(QAccessible::queryAccessibleInterface(line)->text(QAccessible::Description), why);
    QCOMPARE(line->toolTip(), why);
    const QString reason =
        why.section(u'(', 0, 0).mid(QStringLiteral("Nessun piano: ").size()).trimmed();
    QVERIFY(QAccessible::queryAccessibleInterface(Sim<QLineEdit>("instalmentBox"))
                ->text(QAccessible::Description)
                .startsWith(reason));
    QCOMPARE(Sim<QListView>("prepaymentList")->currentIndex().row(), 1);
    QCOMPARE(sim_->Grid().RowCount(), 2);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes[0][0].value<std::shared_ptr<const loan::Plan>>(), nullptr);
}

void TestSimulation::firstDueDateAddsTheDueDates() {
    QVERIFY(OpenByKey());
    TypeInto("amountBox", "100000");
    TypeInto("rateBox", "5");
    TypeInto("yearsBox", "20");
    QTRY_COMPARE(Result("instalmentCountBox"), QStringLiteral("240"));
    QCOMPARE(sim_->Grid().CellText(0, 1), QStringLiteral("Quota interessi"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::AltModifier);
    QTRY_VERIFY(Sim<QCheckBox>("firstDueCheck")->isChecked());
    auto *date = Sim<QDateEdit>("firstDueDate");
    QVERIFY(date->isEnabled());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), date);
    // Tab selects the day; a section full of digits passes to the next.
    QTest::keyClicks(date, "31012025");
    QCOMPARE(date->date(), QDate(2025, 1, 31));

    QTRY_COMPARE(Result("lastDueDateBox"), QStringLiteral("2044-12-31"));
    widgets::ScheduleGrid &grid = sim_->Grid();
    QCOMPARE(grid.CellText(0, 0), QStringLiteral("Rata n°"));
    QCOMPARE(grid.CellText(0, 1), QStringLiteral("Scadenza"));
    QCOMPARE(grid.CellText(0, 2), QStringLiteral("Quota interessi"));
    QCOMPARE(grid.CellText(2, 1), QStringLiteral("2025-01-31"));
    QCOMPARE(grid.CellText(3, 1), QStringLiteral("2025-02-28"));
    QCOMPARE(grid.CellText(4, 1), QStringLiteral("2025-03-31"));
    QCOMPARE(grid.CellText(241, 5), QStringLiteral("0.00"));
    QVERIFY(grid.columnWidth(1) > 0);

    // Off again: the plain columns.
    Sim<QCheckBox>("firstDueCheck")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTRY_COMPARE(grid.CellText(0, 1), QStringLiteral("Quota interessi"));
    QCOMPARE(Result("lastDueDateBox"), QString());
}

void TestSimulation::commaWarnsAsInTheMainWindow() {
    QVERIFY(OpenByKey());
    TypeInto("rateBox", "4,5");
    QCOMPARE(Sim<QLineEdit>("rateBox")->text(), QStringLiteral("45"));
    QCOMPARE(fixture_.warnings,
             QStringList{WindowFixture::Warning(ui::kCommaWarningText, ui::kCommaWarningTitle)});
    // Letters are dropped without a word; Enter moves on.
    TypeInto("upfrontCostsBox", "1x2");
    QCOMPARE(Sim<QLineEdit>("upfrontCostsBox")->text(), QStringLiteral("12"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), Sim<QLineEdit>("instalmentCostsBox"));
    QCOMPARE(fixture_.warnings.size(), 1);
}

void TestSimulation::copyExportAndPrintCarryTheBankTerms() {
    QVERIFY(OpenByKey());
    TypeInto("amountBox", "100000");
    TypeInto("rateBox", "5");
    TypeInto("yearsBox", "20");
    TypeInto("upfrontCostsBox", "1500");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::AltModifier);
    QTRY_VERIFY(Sim<QDateEdit>("firstDueDate")->isEnabled());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "31012025");
    AddPrepayment("10000", "1");
    QTRY_VERIFY(sim_->plan() && sim_->plan()->request.firstDueDate &&
                !sim_->plan()->request.prepayments.empty());

    // Copy: whole rows with the due dates and the prepayment's row.
    widgets::ScheduleGrid &grid = sim_->Grid();
    grid.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&grid, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = QGuiApplication::clipboard()->text().split(u'\n');
    QCOMPARE(lines.value(0), QStringLiteral("Rata n°\tScadenza\tQuota interessi\tQuota capitale\t"
                                            "Capitale restituito\tCapitale da restituire"));
    QVERIFY2(lines.value(1).startsWith(QStringLiteral("1\t2025-01-31\t416.67\t")),
             qPrintable(lines.mid(0, 3).join(u'|')));
    QVERIFY(lines.value(2).startsWith(QStringLiteral("anticipo\t2025-01-31\t0.00\t10000.00\t")));

    // Export as CSV, through the grid's own command.
    const QString csv = QDir(QDir::tempPath()).filePath(QStringLiteral("simulazione-test.csv"));
    QFile::remove(csv);
    sim_->GridCommands().SetFileChooser([&csv](QWidget *, const QString &proposed) {
        return std::optional<widgets::ExportTarget>(widgets::ExportTarget{
            csv, proposed.isEmpty() ? exports::FileFormat::Csv : exports::FileFormat::Csv});
    });
    sim_->GridCommands().Export();
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString exported = QString::fromUtf8(file.readAll());
    QVERIFY2(exported.contains(QStringLiteral("Scadenza")), qPrintable(exported.left(300)));
    QVERIFY(exported.contains(QStringLiteral("anticipo,2025-01-31,0.00,10000.00")));
    file.close();
    QFile::remove(csv);

    // Print into a PDF by Ctrl+P: the due dates and the bank's terms on paper.
    sim_->SetPrinterChooser([this](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(fixture_.pdf);
        return true;
    });
    QTest::keyClick(&grid, Qt::Key_P, Qt::ControlModifier);
    QTRY_VERIFY(QFile::exists(fixture_.pdf));
    const PdfWords pdf = ReadPdfWords(fixture_.pdf);
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    const QString text = WordsByPage(pdf).value(0).join(u' ');
    for (const char *expected :
         {"Rate mensili, prima scadenza il 2025-01-31.", "Spese iniziali: 1500.00 Euro",
          "Anticipi: 1 per 10000.00 Euro, riduci la rata", "TAE: 5.12 %",
          "TAEG:", "Ultima scadenza: 2044-12-31", "Rata n° Scadenza Quota interessi",
          "1 2025-01-31 416.67", "anticipo 2025-01-31 0.00 10000.00"}) {
        QVERIFY2(text.contains(QString::fromUtf8(expected)),
                 qPrintable(QString::fromUtf8(expected) + QStringLiteral(" in ") + text));
    }
    QVERIFY(fixture_.warnings.isEmpty());
}

void TestSimulation::otherViewsFollowThePlan() {
    QVERIFY(OpenByKey());
    auto *tabs = Sim<QTabWidget>("planPages");
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(1), QStringLiteral("Confronto"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Grafico"));

    QSignalSpy changes(sim_, &simulation::SimulationWindow::planChanged);
    TypeInto("amountBox", "100000");
    TypeInto("rateBox", "5");
    TypeInto("yearsBox", "20");
    // Keys typed quicker than the pause make one plan each pause, not one a key.
    QTRY_VERIFY(sim_->plan() != nullptr);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes[0][0].value<std::shared_ptr<const loan::Plan>>(), sim_->plan());
    QCOMPARE(sim_->plan()->results.instalmentCount, 240);

    // The comparison holds the same loan, its own cell marked with the plan's instalment.
    comparison::ComparisonView &table = sim_->Comparison();
    const auto marked = [&table] {
        const comparison::ComparisonModel &model = table.Model();
        for (int row = 0; row < model.rowCount(); ++row)
            for (int column = 0; column < model.columnCount(); ++column)
                if (model.index(row, column)
                        .data(comparison::ComparisonModel::kCurrentPlanRole)
                        .toBool())
                    return model.data(model.index(row, column), Qt::DisplayRole).toString();
        return QString();
    };
    QCOMPARE(marked(), Result("instalmentBox"));

    // With the comparison shown, Alt+S is still the window's "Stampa…" alone.
    QTabBar *bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    QTRY_COMPARE(tabs->currentWidget(), static_cast<QWidget *>(&table));
    bool asked = false;
    sim_->SetPrinterChooser([&asked](QPrinter &) {
        asked = true;
        return false;
    });
    Sim<QLineEdit>("yearsBox")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(asked);

    // The chart is drawn only once its page is shown, then follows every new plan.
    chart::PlanChartView &chart = sim_->Chart();
    QVERIFY(chart.plan() == nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    QTRY_COMPARE(tabs->currentWidget(), static_cast<QWidget *>(&chart));
    QCOMPARE(chart.plan(), sim_->plan());
    TypeInto("yearsBox", "10");
    QTRY_COMPARE(sim_->plan()->results.instalmentCount, 120);
    QCOMPARE(chart.plan(), sim_->plan());
    QTRY_COMPARE(marked(), Result("instalmentBox"));
    QVERIFY(marked().contains(QStringLiteral("1060")));
}

void TestSimulation::chartPrintedOnAPageOfItsOwn() {
    QVERIFY(OpenByKey());
    TypeInto("amountBox", "1000");
    TypeInto("rateBox", "12");
    TypeInto("yearsBox", "1");
    QTRY_VERIFY(sim_->plan() != nullptr && sim_->plan()->results.instalmentCount == 12);
    sim_->SetPrinterChooser([this](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(fixture_.pdf);
        return true;
    });
    const auto printedPages = [this]() -> std::optional<QList<QStringList>> {
        QFile::remove(fixture_.pdf);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
        if (!QTest::qWaitFor([this] { return QFile::exists(fixture_.pdf); }))
            return std::nullopt;
        const PdfWords pdf = ReadPdfWords(fixture_.pdf);
        if (!pdf.error.isEmpty())
            return std::nullopt;
        QList<QStringList> pages(pdf.pages.size());
        for (const PdfWord &word : pdf.words)
            pages[word.page] << word.text;
        return pages;
    };
    const auto plain = printedPages();
    QVERIFY(plain.has_value());
    QCOMPARE(plain->size(), 1);

    sim_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(sim_));
    Sim<QLineEdit>("yearsBox")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::AltModifier);
    QTRY_VERIFY(Sim<QCheckBox>("printChartBox")->isChecked());
    const auto withChart = printedPages();
    QVERIFY(withChart.has_value());
    QCOMPARE(withChart->size(), 2);
    QCOMPARE(withChart->first(), plain->first());
    // The chart's page: its title and axes, and nothing of the plan's results.
    const QString chartPage = withChart->last().join(u' ');
    QVERIFY2(chartPage.contains(QStringLiteral("Capitale da restituire (Euro)")),
             qPrintable(chartPage));
    QVERIFY2(!chartPage.contains(QStringLiteral("TAEG")), qPrintable(chartPage));
    QVERIFY(fixture_.warnings.isEmpty());
}

void TestSimulation::gridOpensAtTheFirstInstalment_data() {
    QTest::addColumn<QString>("way");
    QTest::addRow("opened with a plan") << "open";
    QTest::addRow("computed behind the chart's page") << "behind";
}

// Whenever the grid comes into view with a new plan it shows the top of the plan, the
// last instalment staying its current cell, as in the main window.
void TestSimulation::gridOpensAtTheFirstInstalment() {
    QFETCH(QString, way);
    ComputeInPanel(1, "monthlyButton");
    QVERIFY(OpenByKey());
    widgets::ScheduleGrid &grid = sim_->Grid();
    auto *tabs = Sim<QTabWidget>("planPages");
    if (way == "behind") {
        QTabBar *bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
        QTRY_VERIFY(!grid.isVisible());
        TypeInto("yearsBox", "25");
        QTRY_COMPARE(sim_->plan()->results.instalmentCount, 300);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    }
    QTRY_VERIFY(grid.isVisible());
    const int last = sim_->plan()->results.instalmentCount;
    QCOMPARE(grid.currentIndex(), grid.Model().index(last, grid.LastColumn()));
    // Laid out and painted: the view's top is the empty row, then instalment 1.
    QTRY_VERIFY(grid.viewport()->height() > 3 * grid.rowHeight(1));
    QCOMPARE(grid.rowAt(0), 0);
    QCOMPARE(grid.verticalScrollBar()->value(), 0);
}

// The chart drawn first with no plan, then with one that has a prepayment: its legend
// names the prepayments like the other series.
void TestSimulation::chartNamesThePrepayments() {
    ComputeInPanel(1, "monthlyButton");
    QVERIFY(OpenByKey());
    AddPrepayment("10000", "24");
    QTRY_COMPARE(Result("interestSavedBox"), QStringLiteral("5185.53"));
    QTabBar *bar = Sim<QTabWidget>("planPages")->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    const QLegend *legend = sim_->Chart().Chart()->legend();
    const auto named = [legend] {
        QStringList names;
        for (const QGraphicsItem *entry : legend->childItems().constFirst()->childItems()) {
            for (const QGraphicsItem *part : entry->childItems()) {
                if (const auto *text = dynamic_cast<const QGraphicsTextItem *>(part))
                    names << text->toPlainText();
            }
        }
        return names;
    };
    QTRY_COMPARE(named(), QStringList({chart::kPrincipalName, chart::kInterestName,
                                       chart::kOwedName, chart::kPrepaymentsName}));
}

// A request handed to the window is the one it then holds, every term of it: the
// widgets show it, and what they write back is the request again.
void TestSimulation::requestComesBackWhole_data() {
    QTest::addColumn<loan::RequestTexts>("request");
    loan::RequestTexts plain;
    plain.amount = "100000";
    plain.rate = "5";
    plain.years = "20";
    QTest::addRow("the three numbers") << plain;
    loan::RequestTexts every = plain;
    every.frequency = loan::Frequency::Quarterly;
    every.timing = loan::PaymentTiming::StartOfPeriod;
    every.firstDueDate = "2025-01-31";
    every.upfrontCosts = "1500";
    every.costsPerInstalment = "2.5";
    every.prepayments = {{"10000", "24"}, {"500.50", "3"}};
    every.prepaymentEffect = loan::PrepaymentEffect::ShorterDuration;
    QTest::addRow("every term") << every;
    loan::RequestTexts costsOnly = plain;
    costsOnly.frequency = loan::Frequency::Semiannual;
    costsOnly.costsPerInstalment = "3";
    QTest::addRow("costs per instalment alone") << costsOnly;
    loan::RequestTexts dateOnly = plain;
    dateOnly.frequency = loan::Frequency::Annual;
    dateOnly.firstDueDate = "2024-02-29";
    QTest::addRow("a first due date alone") << dateOnly;
    loan::RequestTexts prepaymentsOnly = plain;
    prepaymentsOnly.prepayments = {{"1000", "2"}};
    QTest::addRow("a prepayment alone") << prepaymentsOnly;
}

void TestSimulation::requestComesBackWhole() {
    QFETCH(loan::RequestTexts, request);
    QVERIFY(OpenByKey());
    // From a different request, so that every term changes.
    loan::RequestTexts other;
    other.amount = "1";
    other.firstDueDate = "2030-06-15";
    other.upfrontCosts = "7";
    other.prepayments = {{"9", "9"}};
    sim_->SetRequest(other);
    QVERIFY(sim_->Request() == other);

    sim_->SetRequest(request);
    QVERIFY(sim_->Request() == request);
    QCOMPARE(Sim<QLineEdit>("amountBox")->text(), QString::fromStdString(request.amount));
    QCOMPARE(Sim<QComboBox>("frequencyBox")->currentIndex(), int(request.frequency));
    QCOMPARE(Sim<QCheckBox>("firstDueCheck")->isChecked(), request.firstDueDate.has_value());
    QCOMPARE(Sim<QLineEdit>("upfrontCostsBox")->text(),
             QString::fromStdString(request.upfrontCosts.value_or("")));
    QCOMPARE(Sim<QListView>("prepaymentList")->model()->rowCount(),
             int(request.prepayments.size()));
    QCOMPARE(Sim<QRadioButton>("shorterDurationButton")->isChecked(),
             request.prepaymentEffect == loan::PrepaymentEffect::ShorterDuration);
    QVERIFY(sim_->plan());

    // The widgets' own edits write back what they show: the first due date off and on
    // again, each box typed over with its own text.
    auto *check = Sim<QCheckBox>("firstDueCheck");
    check->setFocus();
    QTest::keyClick(check, Qt::Key_Space);
    QTest::keyClick(check, Qt::Key_Space);
    for (const char *box :
         {"amountBox", "rateBox", "yearsBox", "upfrontCostsBox", "instalmentCostsBox"})
        TypeInto(box, Sim<QLineEdit>(box)->text());
    QVERIFY(sim_->Request() == request);
}

// A pasted "-500" reaches the costs box, which no key can type: the request is refused
// with the command line's reason, and no TAEG is shown.
void TestSimulation::pastedNegativeCostsAreRefused() {
    QVERIFY(OpenByKey());
    TypeInto("amountBox", "100000");
    TypeInto("rateBox", "5");
    TypeInto("yearsBox", "20");
    QTRY_COMPARE(Result("taegBox"), QStringLiteral("5.12 %"));
    QSignalSpy changes(sim_, &simulation::SimulationWindow::planChanged);
    QGuiApplication::clipboard()->setText(QStringLiteral("-500"));
    auto *costs = Sim<QLineEdit>("upfrontCostsBox");
    costs->setFocus();
    QTest::keyClick(costs, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(costs->text(), QStringLiteral("-500"));
    QTRY_COMPARE(Sim<QLabel>("problemLabel")->text(),
                 QStringLiteral("Nessun piano: il valore di Spese iniziali \"-500\" è negativo."));
    QCOMPARE(Result("taegBox"), QString());
    QCOMPARE(Result("instalmentBox"), QString());
    QCOMPARE(sim_->Grid().RowCount(), 2);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes[0][0].value<std::shared_ptr<const loan::Plan>>(), nullptr);
    QVERIFY(
        Sim<QLabel>("problemLabel")
            ->text()
            .contains(QString::fromUtf8(loan::MistakeReason(loan::TextMistake::Negative).data())));

    // Typed over with a cost, the plan is back, its TAEG above the TAE.
    TypeInto("upfrontCostsBox", "500");
    QTRY_COMPARE(Sim<QLabel>("problemLabel")->text(), QString());
    QVERIFY(Result("taegBox") > Result("taeBox"));
}

QTEST_MAIN(TestSimulation)
#include "tst_simulation.moc"
