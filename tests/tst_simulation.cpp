// The "Simulazioni" window, driven through the main window as a user does: opened by
// its key, its menus and its button with a panel's inputs, typed into, and read back
// from its result boxes, its grid, the clipboard, the exported file and the printed PDF.
#include "calc/request.h"
#include "chart/plan_chart.h"
#include "chart/plan_chart_view.h"
#include "comparison/comparison_view.h"
#include "pdf_words.h"
#include "simulation/simulation_window.h"
#include "widgets/date_box.h"
#include "widgets/grid_actions.h"
#include "widgets/schedule_grid.h"
#include "widgets/window_place.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QCalendarWidget>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGraphicsTextItem>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <tuple>

// Registers loan::RequestTexts with Qt's meta-type system so that requestComesBackWhole_data can
// declare it as a QTest data column and requestComesBackWhole can read it back with QFETCH.
Q_DECLARE_METATYPE(loan::RequestTexts)

namespace {

// The test's screens (tests/offscreen_screens.json), by name.
QScreen *ScreenNamed(const QString &name) {
    // Scans every screen the application knows and returns the first whose name matches exactly,
    // so the data rows of fitsEveryScreen and madeAheadOpensAsIfMadeByF6 must use names that
    // screens carry.
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    // A missing screen aborts the whole run, not only the current test, because no test can go on
    // without the screen it asked for.
    qFatal("no screen %s", qPrintable(name));
}

// The texts of `root`'s controls that do not fit their room, as "name: text".
QStringList CutTexts(const QWidget *root) {
    // Each entry reads "objectName: text (needed > room)", so a failing QVERIFY2 shows which
    // control is short and by how many pixels.
    QStringList cut;
    // Only visible widgets are judged, since a hidden control has no real width; the text counts
    // as cut when the width it needs is strictly greater than the width it has.
    const auto check = [&](const QWidget *w, const QString &text, int needed, int room) {
        if (w->isVisible() && needed > room)
            cut << QStringLiteral("%1: %2 (%3 > %4)")
                       .arg(w->objectName(), text)
                       .arg(needed)
                       .arg(room);
    };
    // Tool buttons are left out; every other button is judged by its size hint against its actual
    // width.
    for (const QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if (!qobject_cast<const QToolButton *>(button))
            check(button, button->text(), button->sizeHint().width(), button->width());
    }
    // Word-wrapped labels can break their text over lines and empty labels need no room, so only
    // single-line labels with text are checked.
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (!label->wordWrap() && !label->text().isEmpty())
            check(label, label->text(), label->sizeHint().width(), label->width());
    }
    // A tab's text is measured with the bar's own font and set against the whole tab rectangle, so
    // the tab's padding is counted as room.
    for (const QTabBar *bar : root->findChildren<QTabBar *>()) {
        for (int i = 0; i < bar->count(); ++i)
            check(bar, bar->tabText(i), bar->fontMetrics().horizontalAdvance(bar->tabText(i)),
                  bar->tabRect(i).width());
    }
    // Only visible horizontal headers are checked; vertical headers hold row names that the other
    // checks do not cover.
    for (const QHeaderView *header : root->findChildren<QHeaderView *>()) {
        if (header->orientation() != Qt::Horizontal || !header->isVisible())
            continue;
        // For each section the style is asked for the label rectangle of a header exactly as wide
        // as the section, so margins and any sort indicator are taken off the room before the
        // title's width is compared with it.
        for (int c = 0; c < header->count(); ++c) {
            QStyleOptionHeader option;
            option.initFrom(header);
            option.rect = QRect(0, 0, header->sectionSize(c), header->height());
            option.text = header->model()->headerData(c, Qt::Horizontal).toString();
            const QRect room =
                header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
            check(header, option.text, header->fontMetrics().horizontalAdvance(option.text),
                  room.width());
        }
    }
    // An empty list means every checked text fits.
    return cut;
}

} // namespace

// Each private slot is one QTest case; init and cleanup run around every one of them, so every
// case starts from a freshly opened main window with no simulation window yet.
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
    void firstDueDateTypedInOneGo_data();
    void firstDueDateTypedInOneGo();
    void impossibleDateIsRefusedAsTyped_data();
    void impossibleDateIsRefusedAsTyped();
    void calendarPicksTheDate();
    void enterMovesOnFromEveryInput_data();
    void enterMovesOnFromEveryInput();
    void tabReachesEveryControl();
    void addingWithoutANumberSaysWhy_data();
    void addingWithoutANumberSaysWhy();
    void messagesMoveNothing();
    void prepaymentsKeepTheirDueDates_data();
    void prepaymentsKeepTheirDueDates();
    void panelOfAnotherFrequencyMovesThePrepayments();
    void placedBesideItsOwner_data();
    void placedBesideItsOwner();
    void fitsEveryScreen_data();
    void fitsEveryScreen();
    void madeAheadOpensAsIfMadeByF6();
    void planTypeChangesTheResults_data();
    void planTypeChangesTheResults();
    void rateChangesUnderACap();
    void preAmortisationRowIsNamed_data();
    void preAmortisationRowIsNamed();
    void planByYearSwitch();
    void yearViewIsCopiedExportedAndPrinted();

private:
    // Picks `item` from the menu that `open` pops up.
    void UseMenu(const std::function<void()> &open, const QString &item);
    // Fills a panel of the main window by keys and presses one of its compute buttons; `panel` is
    // 1 or 2 and is appended to each object name, as "amountBox1".
    void ComputeInPanel(int panel, const char *button);
    // Opens the simulation window with F6 from wherever the focus is and waits for it to be shown
    // and active; nullptr if any step fails, so callers wrap it in QVERIFY.
    simulation::SimulationWindow *OpenByKey();
    // Clears a box of the simulation window and types `text` into it, as keys.
    void TypeInto(const char *box, const QString &text);
    // The text of a result box of the simulation window; empty when there is no result, the reason
    // then being the box's placeholder.
    QString Result(const char *box) const;
    // Types a prepayment into its two boxes and adds it with Alt+G, then waits for the prepayment
    // list to grow by one row.
    void AddPrepayment(const QString &amount, const QString &instalment);
    // Opens the window with a plan of 100000 at 5 % for 20 years, monthly, and the first
    // due date's box ticked, in an Italian user's box (the day first).
    widgets::DateBox *OpenWithFirstDueDate();

    // Finds a control of the simulation window by object name at any depth; a missing name aborts
    // the run, so a renamed control shows up at once instead of as a null pointer later.
    template <typename T> T *Sim(const char *name) const {
        T *control = sim_->findChild<T *>(QString::fromLatin1(name));
        if (!control)
            qFatal("no control %s", name);
        return control;
    }

    // Opened in init and closed in cleanup; it gives access to the main window, its controls, the
    // warnings it would have shown, and the path tests print their PDFs to.
    WindowFixture fixture_;
    // Set by OpenByKey or read from the main window after a test opens the window another way;
    // every Sim and Result call needs it set.
    simulation::SimulationWindow *sim_ = nullptr;
};

void TestSimulation::init() {
    fixture_.Open();
    // Reset so that no test can reach a window left over from the one before.
    sim_ = nullptr;
}

void TestSimulation::cleanup() {
    // Closing the fixture after each case keeps the next init from finding the previous main
    // window.
    fixture_.Close();
}

// Works both when open() returns at once and when it returns only after the menu closes, because
// the polling timer runs inside whatever event loop the menu uses.
void TestSimulation::UseMenu(const std::function<void()> &open, const QString &item) {
    // Set only when the wanted item is found enabled and triggered; the final check waits on it.
    bool picked = false;
    // Every item text seen in the menu, joined by '|' in the failure message so a renamed or
    // disabled item is easy to spot.
    QStringList seen;
    QTimer poll;
    poll.setInterval(10);
    // The timer looks every 10 ms for a popup menu; until one is active it does nothing.
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Stopped at the first menu found, so only that menu is searched, and a second popup would
        // not be looked at.
        poll.stop();
        for (QAction *action : menu->actions()) {
            seen << action->text();
            // The text is compared exactly, mnemonic ampersand and ellipsis included, and a
            // disabled item with the right text is passed over, so the check fails instead of
            // picking it.
            if (action->text() == item && action->isEnabled()) {
                picked = true;
                // The menu is closed before the action runs, so whatever the action opens (a
                // window, a dialog) is not started while a popup still holds the input.
                menu->close();
                action->trigger();
                return;
            }
        }
        // No match: the menu is closed so the test does not hang on it, and `picked` stays false.
        menu->close();
    });
    // Started before open(), since open() may block in the menu's own loop until the menu closes.
    poll.start();
    open();
    // QTRY waits out the timer and any queued work the action started; on failure the message
    // lists the items that were there.
    QTRY_VERIFY2(picked, qPrintable(seen.join(u'|')));
}

void TestSimulation::ComputeInPanel(int panel, const char *button) {
    const QString digit = QString::number(panel);
    // The same loan in every panel: 100000 at 5 % for 20 years.
    const std::array<std::pair<const char *, const char *>, 3> inputs = {
        {{"amountBox", "100000"}, {"rateBox", "5"}, {"yearsBox", "20"}}};
    for (const auto &[name, text] : inputs) {
        // keyClicks appends to whatever the box holds, so these boxes are expected empty, as they
        // are in a fresh main window.
        auto *box = fixture_.Control<QLineEdit>(QString::fromLatin1(name) + digit);
        box->setFocus();
        // Typed as keys, not set with setText, so the panel's validators and handlers see the
        // input as a user would produce it.
        QTest::keyClicks(box, QString::fromLatin1(text));
    }
    QTest::mouseClick(fixture_.Control<QPushButton>(QString::fromLatin1(button) + digit),
                      Qt::LeftButton);
}

simulation::SimulationWindow *TestSimulation::OpenByKey() {
    // The key goes to the focused widget, as a real key press would; F6 then has to be handled by
    // whichever main-window control holds the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    sim_ = fixture_.window->Simulation();
    // Returns nullptr either when F6 made no window or when the window never became exposed within
    // QTest's default wait.
    if (sim_ == nullptr || !QTest::qWaitForWindowExposed(sim_))
        return nullptr;
    // Activated explicitly, since many checks send Alt letters and shortcuts that reach only the
    // active window.
    sim_->activateWindow();
    return QTest::qWaitForWindowActive(sim_) ? sim_ : nullptr;
}

void TestSimulation::TypeInto(const char *box, const QString &text) {
    auto *edit = Sim<QLineEdit>(box);
    edit->setFocus();
    // Ctrl+A then Delete empties the box by keys; typing over the selection would also work, but
    // deleting first makes an empty `text` leave the box empty.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    // Each character goes through the box's validator, which is what lets
    // commaWarnsAsInTheMainWindow see the comma dropped and warned about.
    QTest::keyClicks(edit, text);
}

QString TestSimulation::Result(const char *box) const {
    return Sim<QLineEdit>(box)->text();
}

void TestSimulation::AddPrepayment(const QString &amount, const QString &instalment) {
    TypeInto("prepaymentAmountBox", amount);
    TypeInto("prepaymentInstalmentBox", instalment);
    // The list's model is read before the add so the wait below can compare against the count from
    // before.
    const QAbstractItemModel *list = Sim<QListView>("prepaymentList")->model();
    const int before = list->rowCount();
    // Sent to the focused widget, the instalment box after TypeInto; Alt+G is the mnemonic of the
    // add button, so the press reaches it through the window's shortcut handling.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::AltModifier);
    // The list grows even when the plan then refuses the prepayment (see
    // refusedPrepaymentSaysWhy), so this wait does not depend on the plan being computable.
    QTRY_COMPARE(list->rowCount(), before + 1);
}

void TestSimulation::opensWithThePanelsInputs_data() {
    // Which main-window panel computes the loan, 1 for the top and 2 for the bottom.
    QTest::addColumn<int>("panel");
    // How the window is opened: "key", "grid menu", "print menu" or anything else, which means the
    // tool button beside the instalment.
    QTest::addColumn<QString>("way");
    // The loan::Frequency value; it picks the compute button and is the index the window's
    // frequency box is expected to show.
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
    // Indexed by the frequency's enum value, so the order here must follow loan::Frequency:
    // Semiannual 0, Annual 1, Monthly 2.
    constexpr std::array<const char *, 3> kButtons = {"semiannualButton", "annualButton",
                                                      "monthlyButton"};
    // E.g. frequency Monthly (2) in panel 1 clicks "monthlyButton1" after typing the three inputs.
    ComputeInPanel(panel, kButtons[static_cast<std::size_t>(frequency)]);
    const QString digit = QString::number(panel);
    // The focus in the panel, on a control that does not itself take F6.
    fixture_.Control<QLineEdit>(QStringLiteral("yearsBox") + digit)->setFocus();

    // F6 sent to the years box, which is known to pass F6 on rather than take it.
    if (way == "key") {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    } else if (way == "grid menu") {
        auto *grid =
            fixture_.Control<widgets::ScheduleGrid>(QStringLiteral("scheduleGrid") + digit);
        // The grid needs the focus for Shift+F10 to open its context menu.
        grid->setFocus(Qt::TabFocusReason);
        // Shift+F10 asks the focused widget for its context menu, as the keyboard's menu key does;
        // the item is picked by its exact text.
        UseMenu([grid] { QTest::keyClick(grid, Qt::Key_F10, Qt::ShiftModifier); },
                QStringLiteral("&Simulazioni…"));
    } else if (way == "print menu") {
        auto *print = fixture_.Control<QPushButton>(QStringLiteral("printButton") + digit);
        print->setFocus(Qt::TabFocusReason);
        UseMenu([print] { QTest::keyClick(print, Qt::Key_F10, Qt::ShiftModifier); },
                QStringLiteral("&Simulazioni…"));
    } else {
        auto *button = fixture_.Control<QToolButton>(QStringLiteral("simulationButton") + digit);
        // Clicked only if visible: a mouse click on a hidden button would not reach it.
        QVERIFY(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Whichever way was used, the main window keeps the simulation window it opened.
    sim_ = fixture_.window->Simulation();
    QVERIFY(sim_ != nullptr);
    // QTRY because opening through a menu item may finish only after the test's call has returned.
    QTRY_VERIFY(sim_->isVisible());
    QCOMPARE(sim_->windowTitle(), QStringLiteral("Simulazioni"));
    QCOMPARE(Sim<QLineEdit>("amountBox")->text(), QStringLiteral("100000"));
    QCOMPARE(Sim<QLineEdit>("rateBox")->text(), QStringLiteral("5"));
    QCOMPARE(Sim<QLineEdit>("yearsBox")->text(), QStringLiteral("20"));
    // The window takes the frequency of the panel it opened from, e.g. Semiannual from the grid
    // menu row.
    QCOMPARE(Sim<QComboBox>("frequencyBox")->currentIndex(), frequency);
    // The timing box's index follows the panel: the top panel gives index 0, the bottom panel
    // index 1.
    QCOMPARE(Sim<QComboBox>("timingBox")->currentIndex(), panel - 1);
    // Computed at once, as the panel's own button did.
    QCOMPARE(Result("instalmentBox"),
             fixture_.Control<QLineEdit>(QStringLiteral("instalmentBox") + digit)->text());
}

void TestSimulation::mainWindowKeepsItsTabOrder() {
    // The way in by mouse takes no tab stop: 24 stops and back to the amount.
    auto *start = fixture_.Control<QLineEdit>(QStringLiteral("amountBox1"));
    // The tour starts at the first panel's amount box and ends when the focus comes back to it.
    start->setFocus();
    int stops = 0;
    // Capped at 100 presses so an order that never returns to the start ends the loop and fails
    // the count below.
    do {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ++stops;
        // Checked at every stop, so the failing press is the one that reached a tool button.
        QVERIFY(!QApplication::focusWidget()->objectName().startsWith("simulationButton"));
    } while (QApplication::focusWidget() != start && stops < 100);
    // The main window's Tab order, counted in stops; a new stop or a missing one changes it.
    QCOMPARE(stops, 24);
}

void TestSimulation::typingComputesTheResults() {
    QVERIFY(OpenByKey());
    TypeInto("amountBox", "100000");
    TypeInto("rateBox", "5");
    TypeInto("yearsBox", "20");
    // QTRY since the window computes after a pause in typing, not on each key; 659.96 is the
    // monthly annuity for 100000 at 5 %/12 over 240 months.
    QTRY_COMPARE(Result("instalmentBox"), QStringLiteral("659.96"));
    QCOMPARE(Result("monthlyEquivalentBox"), QStringLiteral("659.96"));
    QCOMPARE(Result("totalBox"), QStringLiteral("158389.38"));
    QCOMPARE(Result("interestBox"), QStringLiteral("58389.38"));
    // The annual effective rate of 5 % paid monthly: (1 + 0.05/12)^12 − 1 ≈ 5.116 %, shown as 5.12
    // %; with no costs the TAEG equals it.
    QCOMPARE(Result("taeBox"), QStringLiteral("5.12 %"));
    QCOMPARE(Result("taegBox"), QStringLiteral("5.12 %"));
    QCOMPARE(Result("instalmentCountBox"), QStringLiteral("240"));
    // With no first due date there are no calendar dates, so the last due date box stays empty.
    QCOMPARE(Result("lastDueDateBox"), QString());
    // The grid's header row and its empty first row, then one row per instalment.
    QCOMPARE(sim_->Grid().RowCount(), 2 + 240);

    // Quarterly: 4 periods a year at rate/4; a third of the instalment a month.
    auto *frequency = Sim<QComboBox>("frequencyBox");
    frequency->setFocus();
    // One step down from index 2 (monthly) gives index 3, the quarterly frequency.
    QTest::keyClick(frequency, Qt::Key_Down); // "mensile" -> "trimestrale"
    QCOMPARE(frequency->currentText(), QStringLiteral("trimestrale"));
    // 20 years at 4 a year: 80 instalments.
    QTRY_COMPARE(Result("instalmentCountBox"), QStringLiteral("80"));
    QCOMPARE(Result("instalmentBox"), QStringLiteral("1984.65"));
    // The quarterly instalment spread over its three months: 1984.65 / 3 = 661.55.
    QCOMPARE(Result("monthlyEquivalentBox"), QStringLiteral("661.55"));
    // (1 + 0.05/4)^4 − 1 ≈ 5.0945 %, so fewer compounding periods give a lower TAE than the
    // monthly 5.12 %.
    QCOMPARE(Result("taeBox"), QStringLiteral("5.09 %"));

    // An impossible request: the same reason, in grey, as the main window gives.
    TypeInto("yearsBox", "0");
    // A zero duration gives no plan: every result box empties and the reason is shown as the box's
    // placeholder instead of its text.
    QTRY_COMPARE(Result("instalmentBox"), QString());
    QVERIFY(!Sim<QLineEdit>("instalmentBox")->placeholderText().isEmpty());
    // No plan is held, and the grid falls back to its two fixed rows.
    QCOMPARE(sim_->plan(), nullptr);
    QCOMPARE(sim_->Grid().RowCount(), 2);
}

void TestSimulation::costsRaiseTheTaegOnly() {
    QVERIFY(OpenByKey());
    TypeInto("amountBox", "100000");
    TypeInto("rateBox", "5");
    TypeInto("yearsBox", "20");
    // The baseline: with no costs the TAEG equals the TAE.
    QTRY_COMPARE(Result("taegBox"), QStringLiteral("5.12 %"));
    TypeInto("upfrontCostsBox", "1500");
    TypeInto("instalmentCostsBox", "2.5");
    // QTRY waits for the pause after typing to produce a plan that includes both costs.
    QTRY_VERIFY(Result("taegBox") != QStringLiteral("5.12 %"));
    // Costs paid on top of the plan: a higher rate, the same instalment and interest.
    const double taeg = Result("taegBox").chopped(2).toDouble();
    QVERIFY2(taeg > 5.3 && taeg < 5.6, qPrintable(Result("taegBox")));
    // Costs change only the cost-inclusive rate; the TAE, the instalment and the interest are
    // those of the plain loan.
    QCOMPARE(Result("taeBox"), QStringLiteral("5.12 %"));
    QCOMPARE(Result("instalmentBox"), QStringLiteral("659.96"));
    QCOMPARE(Result("interestBox"), QStringLiteral("58389.38"));

    // Costs that leave nothing lent, then nothing lent at all: a plan with no TAEG, whose
    // box says why in grey; a TAEG again clears the reason.
    const QString noTaeg = QStringLiteral("non calcolabile: ");
    // Each tuple is an amount, the upfront costs, and the reason expected after the common prefix;
    // the cases run in order, the second starting from the first's state.
    for (const auto &[amount, costs, why] :
         {std::tuple{"100000", "100000", "le spese iniziali non lasciano nulla da prestare"},
          std::tuple{"0", "0", "nessun importo prestato"}}) {
        // Upfront costs equal to the amount leave nothing actually lent; an amount of 0 lends
        // nothing at all.
        TypeInto("amountBox", amount);
        TypeInto("upfrontCostsBox", costs);
        // The TAEG box is emptied and says why in its placeholder, while the TAE, which ignores
        // costs, is still shown.
        QTRY_COMPARE(Sim<QLineEdit>("taegBox")->placeholderText(), noTaeg + why);
        QCOMPARE(Result("taegBox"), QString());
        QCOMPARE(Result("taeBox"), QStringLiteral("5.12 %"));
    }
    // Back to 100000 with the upfront costs left at "0" by the last case; the instalment costs of
    // 2.5 still give a TAEG.
    TypeInto("amountBox", "100000");
    QTRY_VERIFY(!Result("taegBox").isEmpty());
    // A computed TAEG clears the reason, so an old placeholder never shows under a new value.
    QCOMPARE(Sim<QLineEdit>("taegBox")->placeholderText(), QString());
}

void TestSimulation::prepaymentsInBothModes_data() {
    // True to keep the instalment and shorten the plan, false to keep the length and lower the
    // instalment.
    QTest::addColumn<bool>("shorter");
    // The instalment count the result box should show.
    QTest::addColumn<QString>("count");
    // The lowered instalment, empty when the duration is shortened instead.
    QTest::addColumn<QString>("lowerInstalment");
    // 100000 at 5 % for 20 years, monthly; 10000 prepaid with instalment 12 leaves
    // 87012.64 owed: 228 instalments of 591.93, or 192 more of 659.96.
    QTest::addRow("riduci la rata") << false << "240"
                                    << "591.93";
    // Shortening: 12 paid plus 192 more at the old 659.96 makes 204.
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
        // Alt+D is the radio button's mnemonic; it selects the shorter-duration effect before the
        // prepayment is added.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
        QTRY_VERIFY(Sim<QRadioButton>("shorterDurationButton")->isChecked());
    }
    AddPrepayment("10000", "12");
    const QAbstractItemModel *prepayments = Sim<QListView>("prepaymentList")->model();
    QTRY_COMPARE(prepayments->rowCount(), 1);
    // The list shows each prepayment as its amount and the instalment it is paid with.
    QCOMPARE(prepayments->index(0, 0).data().toString(),
             QStringLiteral("10000 Euro con la rata 12"));
    // Waits for a plan that actually includes the prepayment; the pause after typing may first
    // produce one without it.
    QTRY_VERIFY(sim_->plan() && !sim_->plan()->request.prepayments.empty());
    QCOMPARE(Result("instalmentCountBox"), count);
    QCOMPARE(Result("lowerInstalmentBox"), lowerInstalment);
    // The contract's instalment stays the plan's first instalment in both modes.
    QCOMPARE(Result("instalmentBox"), QStringLiteral("659.96"));
    QVERIFY(Result("interestSavedBox").toDouble() > 0);

    // The prepayment's own row after instalment 12 (grid row 13).
    widgets::ScheduleGrid &grid = sim_->Grid();
    // Grid row r is instalment r − 1: the header at row 0 and the empty row at row 1, so
    // instalment 12 is row 13.
    QCOMPARE(grid.CellText(13, 0), QStringLiteral(" 12"));
    // The prepayment gets its own row straight after the instalment it is paid with, with no
    // interest and the whole amount as capital.
    QCOMPARE(grid.CellText(14, 0), QStringLiteral("anticipo"));
    QCOMPARE(grid.CellText(14, 1), QStringLiteral("0.00"));
    QCOMPARE(grid.CellText(14, 2), QStringLiteral("10000.00"));
    // The instalments after it are shifted one row down.
    QCOMPARE(grid.CellText(15, 0), QStringLiteral(" 13"));
    const int last = grid.RowCount() - 1;
    // Rows are 0 to 2 + count: header, empty row, count instalments and one prepayment row, so the
    // last index is 2 + count, e.g. 206 for 204.
    QCOMPARE(last, 2 + count.toInt()); // the header, the empty row, one row each
    // Column 4 is the balance left to repay when no due date column is shown; it reaches zero on
    // the last row.
    QCOMPARE(grid.CellText(last, 4), QStringLiteral("0.00"));

    // Removing it gives the plain plan back.
    auto *list = Sim<QListView>("prepaymentList");
    list->setFocus();
    // The prepayment to remove must be the list's current item.
    list->setCurrentIndex(list->model()->index(0, 0));
    // Alt+V is the remove button's mnemonic.
    QTest::keyClick(list, Qt::Key_V, Qt::AltModifier);
    QTRY_COMPARE(list->model()->rowCount(), 0);
    // With no prepayment there is no saving, so the box empties.
    QTRY_COMPARE(Result("interestSavedBox"), QString());
    QCOMPARE(Result("instalmentCountBox"), QStringLiteral("240"));
}

void TestSimulation::refusedPrepaymentSaysWhy_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("instalment");
    QTest::addColumn<QString>("why");
    // More than the balance left after instalment 12.
    QTest::addRow("above the balance")
        << "200000"
        << "12"
        << "Nessun piano: anticipo oltre il capitale da restituire (anticipo 2: 200000 Euro "
           "con la rata 12).";
    // 241 is past the 240 instalments of the plan.
    QTest::addRow("outside the plan")
        << "1000"
        << "241"
        << "Nessun piano: anticipo su una rata fuori dal piano (anticipo 2: 1000 Euro con la "
           "rata 241).";
    // An amount of zero is refused as not positive.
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
    // A valid prepayment first, so the refused one below is the second, "anticipo 2" in the
    // message.
    AddPrepayment("5000", "6");
    QTRY_COMPARE(Result("instalmentCountBox"), QStringLiteral("240"));
    // Attached after the valid plan exists, so the spy records only the change caused by the
    // refused prepayment.
    QSignalSpy changes(sim_, &simulation::SimulationWindow::planChanged);
    AddPrepayment(amount, instalment);
    // The refused prepayment stays in the list, and the problem line names it by its position and
    // its text.
    QTRY_COMPARE(Sim<QLabel>("problemLabel")->text(), why);
    QCOMPARE(Result("instalmentBox"), QString());
    // Said under the pointer and to a screen reader, by the line; the box tells a screen
    // reader why it is empty.
    auto *line = Sim<QLabel>("problemLabel");
    QCOMPARE(QAccessible::queryAccessibleInterface(line)->text(QAccessible::Description), why);
    QCOMPARE(line->toolTip(), why);
    // The reason alone: the part before "(", without the "Nessun piano: " prefix, trimmed, e.g.
    // "anticipo non positivo".
    const QString reason =
        why.section(u'(', 0, 0).mid(QStringLiteral("Nessun piano: ").size()).trimmed();
    // The empty result box's accessible description starts with the same reason, so a screen
    // reader says why the box is empty.
    QVERIFY(QAccessible::queryAccessibleInterface(Sim<QLineEdit>("instalmentBox"))
                ->text(QAccessible::Description)
                .startsWith(reason));
    // The refused prepayment, row 1, is made the list's current item so it can be removed at once.
    QCOMPARE(Sim<QListView>("prepaymentList")->currentIndex().row(), 1);
    QCOMPARE(sim_->Grid().RowCount(), 2);
    // Exactly one planChanged, carrying a null plan, so views that follow the plan clear once.
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes[0][0].value<std::shared_ptr<const loan::Plan>>(), nullptr);
}

void TestSimulation::firstDueDateAddsTheDueDates() {
    QVERIFY(OpenByKey());
    TypeInto("amountBox", "100000");
    TypeInto("rateBox", "5");
    TypeInto("yearsBox", "20");
    QTRY_COMPARE(Result("instalmentCountBox"), QStringLiteral("240"));
    // Without a first due date, column 1 is the interest.
    QCOMPARE(sim_->Grid().CellText(0, 1), QStringLiteral("Quota interessi"));

    // Alt+M is the check box's mnemonic; ticking it enables the date box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::AltModifier);
    QTRY_VERIFY(Sim<QCheckBox>("firstDueCheck")->isChecked());
    auto *date = Sim<widgets::DateBox>("firstDueDate");
    QVERIFY(date->isEnabled());
    // An Italian user's box, the day first; the plan's texts stay in the C settings.
    date->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    // Tab from the check box goes straight to the date box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), date);
    // Tab selects the whole date; eight digits are a day, a month and a year.
    QTest::keyClicks(date, "31012025");
    // RequestText is the date as the request carries it, in ISO form whatever the box's locale.
    QCOMPARE(QString::fromStdString(date->RequestText()), QStringLiteral("2025-01-31"));

    // 240 monthly instalments from 2025-01-31: the last is 239 months later, 2044-12-31.
    QTRY_COMPARE(Result("lastDueDateBox"), QStringLiteral("2044-12-31"));
    widgets::ScheduleGrid &grid = sim_->Grid();
    QCOMPARE(grid.CellText(0, 0), QStringLiteral("Rata n°"));
    // With a first due date the grid inserts a due date column after the instalment number, moving
    // the interest to column 2.
    QCOMPARE(grid.CellText(0, 1), QStringLiteral("Scadenza"));
    QCOMPARE(grid.CellText(0, 2), QStringLiteral("Quota interessi"));
    QCOMPARE(grid.CellText(2, 1), QStringLiteral("2025-01-31"));
    // A due day past the month's end falls on its last day: 2025-02-28, then back to the 31st in
    // March.
    QCOMPARE(grid.CellText(3, 1), QStringLiteral("2025-02-28"));
    QCOMPARE(grid.CellText(4, 1), QStringLiteral("2025-03-31"));
    // The balance column moved from 4 to 5; row 241 holds instalment 240.
    QCOMPARE(grid.CellText(241, 5), QStringLiteral("0.00"));
    QVERIFY(grid.columnWidth(1) > 0);

    // Off again: the plain columns.
    Sim<QCheckBox>("firstDueCheck")->setFocus();
    // Space on the focused check box unticks it, as a user would.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTRY_COMPARE(grid.CellText(0, 1), QStringLiteral("Quota interessi"));
    QCOMPARE(Result("lastDueDateBox"), QString());
}

void TestSimulation::commaWarnsAsInTheMainWindow() {
    QVERIFY(OpenByKey());
    // Typed as keys, so the rate box's validator sees the comma.
    TypeInto("rateBox", "4,5");
    // The comma is dropped and the digits kept: "4,5" becomes "45".
    QCOMPARE(Sim<QLineEdit>("rateBox")->text(), QStringLiteral("45"));
    // One warning, the same text and title the main window shows for a comma, recorded by the
    // fixture instead of shown.
    QCOMPARE(fixture_.warnings,
             QStringList{WindowFixture::Warning(ui::kCommaWarningText, ui::kCommaWarningTitle)});
    // Letters are dropped without a word; Enter moves on.
    TypeInto("upfrontCostsBox", "1x2");
    // Letters are dropped silently: "1x2" becomes "12" with no new warning.
    QCOMPARE(Sim<QLineEdit>("upfrontCostsBox")->text(), QStringLiteral("12"));
    // Return in an input moves on to the next input instead of computing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), Sim<QLineEdit>("instalmentCostsBox"));
    // Still the single comma warning: the letters and the Return added none.
    QCOMPARE(fixture_.warnings.size(), 1);
}

void TestSimulation::copyExportAndPrintCarryTheBankTerms() {
    QVERIFY(OpenByKey());
    TypeInto("amountBox", "100000");
    TypeInto("rateBox", "5");
    TypeInto("yearsBox", "20");
    TypeInto("upfrontCostsBox", "1500");
    // Alt+M ticks the first due date box; the date box is enabled once the tick is handled.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::AltModifier);
    QTRY_VERIFY(Sim<widgets::DateBox>("firstDueDate")->isEnabled());
    // An Italian user's box, the day first; the plan's texts stay in the C settings.
    Sim<widgets::DateBox>("firstDueDate")->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // After Tab the focus is the date box; "31012025" is 31 January 2025.
    QTest::keyClicks(QApplication::focusWidget(), "31012025");
    // A prepayment with instalment 1, so its row sits near the top of the copy and the print.
    AddPrepayment("10000", "1");
    // Waits for a plan carrying both the date and the prepayment, since the pause may first give
    // one without them.
    QTRY_VERIFY(sim_->plan() && sim_->plan()->request.firstDueDate &&
                !sim_->plan()->request.prepayments.empty());

    // Copy: whole rows with the due dates and the prepayment's row.
    widgets::ScheduleGrid &grid = sim_->Grid();
    grid.setFocus(Qt::TabFocusReason);
    // Ctrl+A then Ctrl+C copies the whole grid, header row included.
    QTest::keyClick(&grid, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = QGuiApplication::clipboard()->text().split(u'\n');
    QCOMPARE(lines.value(0), QStringLiteral("Rata n°\tScadenza\tQuota interessi\tQuota capitale\t"
                                            "Capitale restituito\tCapitale da restituire"));
    // Instalment 1: 100000 × 0.05 / 12 = 416.67 of interest, due on the first due date.
    QVERIFY2(lines.value(1).startsWith(QStringLiteral("1\t2025-01-31\t416.67\t")),
             qPrintable(lines.mid(0, 3).join(u'|')));
    // The prepayment row carries the due date of the instalment it is paid with.
    QVERIFY(lines.value(2).startsWith(QStringLiteral("anticipo\t2025-01-31\t0.00\t10000.00\t")));

    // Export as CSV, through the grid's own command.
    const QString csv = QDir(QDir::tempPath()).filePath(QStringLiteral("simulazione-test.csv"));
    // Removed first so the open below can only succeed on a file this export wrote.
    QFile::remove(csv);
    // The chooser stands in for the save dialog: it returns the temporary path, so Export writes
    // without asking.
    sim_->GridCommands().SetFileChooser([&csv](QWidget *, const QString &proposed) {
        return std::optional<widgets::ExportTarget>(widgets::ExportTarget{
            csv, proposed.isEmpty() ? exports::FileFormat::Csv : exports::FileFormat::Csv});
    });
    sim_->GridCommands().Export();
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString exported = QString::fromUtf8(file.readAll());
    QVERIFY2(exported.contains(QStringLiteral("Scadenza")), qPrintable(exported.left(300)));
    // The CSV separates the same cells with commas.
    QVERIFY(exported.contains(QStringLiteral("anticipo,2025-01-31,0.00,10000.00")));
    file.close();
    QFile::remove(csv);

    // Print into a PDF by Ctrl+P: the due dates and the bank's terms on paper.
    sim_->SetPrinterChooser([this](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(fixture_.pdf);
        return true;
    });
    // Ctrl+P sent to the grid, which has the focus in the window.
    QTest::keyClick(&grid, Qt::Key_P, Qt::ControlModifier);
    // QTRY because printing may finish after the key press returns.
    QTRY_VERIFY(QFile::exists(fixture_.pdf));
    const PdfWords pdf = ReadPdfWords(fixture_.pdf);
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    // Only the first page's words, joined by spaces, so each expected phrase can be found as a run
    // of words.
    const QString text = WordsByPage(pdf).value(0).join(u' ');
    // The header lines of the print: frequency and first due date, costs, prepayments and their
    // effect, the bank rates and the last due date, then the grid's first rows.
    for (const char *expected :
         {"Rate mensili, prima scadenza il 2025-01-31.", "Spese iniziali: 1500.00 Euro",
          "Anticipi: 1 per 10000.00 Euro, riduci la rata", "TAE: 5.12 %",
          "TAEG:", "Ultima scadenza: 2044-12-31", "Rata n° Scadenza Quota interessi",
          "1 2025-01-31 416.67", "anticipo 2025-01-31 0.00 10000.00"}) {
        QVERIFY2(text.contains(QString::fromUtf8(expected)),
                 qPrintable(QString::fromUtf8(expected) + QStringLiteral(" in ") + text));
    }
    // None of the copy, export or print raised a warning.
    QVERIFY(fixture_.warnings.isEmpty());
}

void TestSimulation::otherViewsFollowThePlan() {
    QVERIFY(OpenByKey());
    auto *tabs = Sim<QTabWidget>("planPages");
    // The plan's pages: the grid, then "Confronto" and "Grafico".
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(1), QStringLiteral("Confronto"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Grafico"));

    // Attached before typing, so it records every plan the three inputs cause.
    QSignalSpy changes(sim_, &simulation::SimulationWindow::planChanged);
    TypeInto("amountBox", "100000");
    TypeInto("rateBox", "5");
    TypeInto("yearsBox", "20");
    // Keys typed quicker than the pause make one plan each pause, not one a key.
    QTRY_VERIFY(sim_->plan() != nullptr);
    // Only one planChanged for the three inputs typed in a row.
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes[0][0].value<std::shared_ptr<const loan::Plan>>(), sim_->plan());
    QCOMPARE(sim_->plan()->results.instalmentCount, 240);

    // The comparison holds the same loan, its own cell marked with the plan's instalment.
    comparison::ComparisonView &table = sim_->Comparison();
    // Scans the comparison model cell by cell for the one flagged with kCurrentPlanRole and
    // returns its shown text; an empty string when no cell is flagged.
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
    // The flagged cell shows the same instalment as the result box, so the comparison was computed
    // for this loan.
    QCOMPARE(marked(), Result("instalmentBox"));

    // With the comparison shown, Alt+S is still the window's "Stampa…" alone.
    QTabBar *bar = tabs->tabBar();
    // A click on the tab's centre, as a user would pick the page.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    QTRY_COMPARE(tabs->currentWidget(), static_cast<QWidget *>(&table));
    bool asked = false;
    // The chooser records being asked and returns false, so nothing is printed.
    sim_->SetPrinterChooser([&asked](QPrinter &) {
        asked = true;
        return false;
    });
    Sim<QLineEdit>("yearsBox")->setFocus();
    // Alt+S from an input must reach the window's print command, not a control of the comparison
    // page.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(asked);

    // The chart is drawn only once its page is shown, then follows every new plan.
    chart::PlanChartView &chart = sim_->Chart();
    // The chart draws nothing until its page is shown.
    QVERIFY(chart.plan() == nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    QTRY_COMPARE(tabs->currentWidget(), static_cast<QWidget *>(&chart));
    // Once shown, the chart holds the window's current plan.
    QCOMPARE(chart.plan(), sim_->plan());
    TypeInto("yearsBox", "10");
    // 10 years monthly: 120 instalments.
    QTRY_COMPARE(sim_->plan()->results.instalmentCount, 120);
    QCOMPARE(chart.plan(), sim_->plan());
    QTRY_COMPARE(marked(), Result("instalmentBox"));
    // 100000 at 5 %/12 over 120 months gives an instalment of about 1060.66.
    QVERIFY(marked().contains(QStringLiteral("1060")));
}

void TestSimulation::chartPrintedOnAPageOfItsOwn() {
    QVERIFY(OpenByKey());
    TypeInto("amountBox", "1000");
    TypeInto("rateBox", "12");
    TypeInto("yearsBox", "1");
    // 1000 at 12 % for 1 year: 12 monthly instalments, a short plan that fits one printed page.
    QTRY_VERIFY(sim_->plan() != nullptr && sim_->plan()->results.instalmentCount == 12);
    sim_->SetPrinterChooser([this](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(fixture_.pdf);
        return true;
    });
    // Prints once by Ctrl+P and returns the words grouped by page; nullopt when no PDF appears
    // within qWaitFor's wait or it cannot be read.
    const auto printedPages = [this]() -> std::optional<QList<QStringList>> {
        // The previous PDF is removed so the wait below sees only the new one.
        QFile::remove(fixture_.pdf);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
        if (!QTest::qWaitFor([this] { return QFile::exists(fixture_.pdf); }))
            return std::nullopt;
        const PdfWords pdf = ReadPdfWords(fixture_.pdf);
        if (!pdf.error.isEmpty())
            return std::nullopt;
        // One list per page of the PDF, filled by each word's page index.
        QList<QStringList> pages(pdf.pages.size());
        for (const PdfWord &word : pdf.words)
            pages[word.page] << word.text;
        return pages;
    };
    const auto plain = printedPages();
    QVERIFY(plain.has_value());
    // Without the chart option the plan fits one page.
    QCOMPARE(plain->size(), 1);

    // Activated again so the Alt shortcut below reaches this window after the print.
    sim_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(sim_));
    Sim<QLineEdit>("yearsBox")->setFocus();
    // Alt+L is the mnemonic of the chart check box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::AltModifier);
    QTRY_VERIFY(Sim<QCheckBox>("printChartBox")->isChecked());
    const auto withChart = printedPages();
    QVERIFY(withChart.has_value());
    QCOMPARE(withChart->size(), 2);
    // The chart is added on a second page; the first page is word for word the same as before.
    QCOMPARE(withChart->first(), plain->first());
    // The chart's page: its title and axes, and nothing of the plan's results.
    const QString chartPage = withChart->last().join(u' ');
    QVERIFY2(chartPage.contains(QStringLiteral("Capitale da restituire (Euro)")),
             qPrintable(chartPage));
    // The chart's page holds no results, e.g. no TAEG.
    QVERIFY2(!chartPage.contains(QStringLiteral("TAEG")), qPrintable(chartPage));
    QVERIFY(fixture_.warnings.isEmpty());
}

void TestSimulation::gridOpensAtTheFirstInstalment_data() {
    QTest::addColumn<QString>("way");
    // The grid is shown at once with the plan the window opened with.
    QTest::addRow("opened with a plan") << "open";
    // The plan changes while the chart page hides the grid, and the grid is shown afterwards.
    QTest::addRow("computed behind the chart's page") << "behind";
}

// Whenever the grid comes into view with a new plan it shows the top of the plan, the
// last instalment staying its current cell, as in the main window.
void TestSimulation::gridOpensAtTheFirstInstalment() {
    QFETCH(QString, way);
    // The main window's plan is computed first, so the window opens with a plan already.
    ComputeInPanel(1, "monthlyButton");
    QVERIFY(OpenByKey());
    widgets::ScheduleGrid &grid = sim_->Grid();
    auto *tabs = Sim<QTabWidget>("planPages");
    if (way == "behind") {
        QTabBar *bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
        // QTRY waits for the page switch to hide the grid before the plan is changed.
        QTRY_VERIFY(!grid.isVisible());
        TypeInto("yearsBox", "25");
        // 25 years monthly: 300 instalments.
        QTRY_COMPARE(sim_->plan()->results.instalmentCount, 300);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    }
    QTRY_VERIFY(grid.isVisible());
    // Model row k holds instalment k, so the last instalment's row is the instalment count.
    const int last = sim_->plan()->results.instalmentCount;
    QCOMPARE(grid.currentIndex(), grid.Model().index(last, grid.LastColumn()));
    // Laid out and painted: the view's top is the empty row, then instalment 1.
    QTRY_VERIFY(grid.viewport()->height() > 3 * grid.rowHeight(1));
    // The top visible row is the model's row 0, the empty row, with the scroll bar at its start.
    QCOMPARE(grid.rowAt(0), 0);
    QCOMPARE(grid.verticalScrollBar()->value(), 0);
}

// The chart drawn first with no plan, then with one that has a prepayment: its legend
// names the prepayments like the other series.
void TestSimulation::chartNamesThePrepayments() {
    ComputeInPanel(1, "monthlyButton");
    QVERIFY(OpenByKey());
    AddPrepayment("10000", "24");
    // The saving for 10000 paid with instalment 24, which shows the prepayment is in the plan.
    QTRY_COMPARE(Result("interestSavedBox"), QStringLiteral("5185.53"));
    QTabBar *bar = Sim<QTabWidget>("planPages")->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    // The legend is read after the chart page is shown, since the chart draws only then.
    const QLegend *legend = sim_->Chart().Chart()->legend();
    const auto named = [legend] {
        QStringList names;
        // The legend's first child holds one item per entry; each entry's text items hold its
        // name.
        for (const QGraphicsItem *entry : legend->childItems().constFirst()->childItems()) {
            for (const QGraphicsItem *part : entry->childItems()) {
                if (const auto *text = dynamic_cast<const QGraphicsTextItem *>(part))
                    names << text->toPlainText();
            }
        }
        return names;
    };
    // QTRY, since the legend fills once the chart has drawn the plan; the names are expected in
    // this order, the prepayments last.
    QTRY_COMPARE(named(), QStringList({chart::kPrincipalName, chart::kInterestName,
                                       chart::kOwedName, chart::kPrepaymentsName}));
}

// A request handed to the window is the one it then holds, every term of it: the
// widgets show it, and what they write back is the request again.
void TestSimulation::requestComesBackWhole_data() {
    QTest::addColumn<loan::RequestTexts>("request");
    // Only the three required numbers; every other term keeps its default.
    loan::RequestTexts plain;
    plain.amount = "100000";
    plain.rate = "5";
    plain.years = "20";
    QTest::addRow("the three numbers") << plain;
    // Every term that has a widget set away from its default.
    loan::RequestTexts every = plain;
    every.frequency = loan::Frequency::Quarterly;
    every.timing = loan::PaymentTiming::StartOfPeriod;
    every.firstDueDate = "2025-01-31";
    every.upfrontCosts = "1500";
    every.costsPerInstalment = "2.5";
    // Two prepayments, one with cents, listed in the order given.
    every.prepayments = {{"10000", "24"}, {"500.50", "3"}};
    every.prepaymentEffect = loan::PrepaymentEffect::ShorterDuration;
    QTest::addRow("every term") << every;
    // Instalment costs alone, with no upfront costs.
    loan::RequestTexts costsOnly = plain;
    costsOnly.frequency = loan::Frequency::Semiannual;
    costsOnly.costsPerInstalment = "3";
    QTest::addRow("costs per instalment alone") << costsOnly;
    loan::RequestTexts dateOnly = plain;
    dateOnly.frequency = loan::Frequency::Annual;
    // A leap day as the first due date.
    dateOnly.firstDueDate = "2024-02-29";
    QTest::addRow("a first due date alone") << dateOnly;
    loan::RequestTexts prepaymentsOnly = plain;
    prepaymentsOnly.prepayments = {{"1000", "2"}};
    QTest::addRow("a prepayment alone") << prepaymentsOnly;
    loan::RequestTexts italian = plain;
    italian.type = loan::PlanType::Italian;
    QTest::addRow("an Italian plan") << italian;
    loan::RequestTexts variable = plain;
    // Two rate changes, from instalments 61 and 121, under a cap of 5.5.
    variable.rateChanges = {{"61", "6"}, {"121", "3.5"}};
    variable.rateCap = "5.5";
    QTest::addRow("rate changes under a cap") << variable;
    loan::RequestTexts preAmortisation = plain;
    preAmortisation.firstDueDate = "2025-01-31";
    preAmortisation.disbursement = "2024-12-10";
    // A disbursement before the first due date, with the interest of those days counted by the
    // commercial year.
    preAmortisation.dayCount = loan::DayCount::Commercial;
    QTest::addRow("a disbursement, the commercial year") << preAmortisation;
    loan::RequestTexts everyNew = every;
    // The Italian plan only at the end of each period, paid out before the first.
    everyNew.timing = loan::PaymentTiming::EndOfPeriod;
    everyNew.type = loan::PlanType::Italian;
    everyNew.rateChanges = {{"25", "4"}};
    everyNew.rateCap = "4.5";
    everyNew.disbursement = "2024-10-01";
    everyNew.dayCount = loan::DayCount::Commercial;
    QTest::addRow("every term, the new ones too") << everyNew;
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
    other.rateChanges = {{"2", "1"}, {"3", "2"}, {"4", "3"}};
    other.rateCap = "9";
    other.disbursement = "2030-05-01";
    sim_->SetRequest(other);
    // The window gives back exactly what it was given, as the baseline for the row's request.
    QVERIFY(sim_->Request() == other);

    sim_->SetRequest(request);
    QVERIFY(sim_->Request() == request);
    QCOMPARE(Sim<QLineEdit>("amountBox")->text(), QString::fromStdString(request.amount));
    QCOMPARE(Sim<QComboBox>("frequencyBox")->currentIndex(), int(request.frequency));
    // An absent optional term shows as an unticked box and an empty field.
    QCOMPARE(Sim<QCheckBox>("firstDueCheck")->isChecked(), request.firstDueDate.has_value());
    QCOMPARE(Sim<QLineEdit>("upfrontCostsBox")->text(),
             QString::fromStdString(request.upfrontCosts.value_or("")));
    QCOMPARE(Sim<QListView>("prepaymentList")->model()->rowCount(),
             int(request.prepayments.size()));
    QCOMPARE(Sim<QRadioButton>("shorterDurationButton")->isChecked(),
             request.prepaymentEffect == loan::PrepaymentEffect::ShorterDuration);
    QCOMPARE(Sim<QComboBox>("planTypeBox")->currentIndex(), int(request.type));
    QCOMPARE(Sim<QListView>("rateChangeList")->model()->rowCount(),
             int(request.rateChanges.size()));
    QCOMPARE(Sim<QLineEdit>("rateCapBox")->text(),
             QString::fromStdString(request.rateCap.value_or("")));
    QCOMPARE(Sim<QCheckBox>("disbursementCheck")->isChecked(), request.disbursement.has_value());
    QCOMPARE(Sim<QComboBox>("dayCountBox")->currentIndex(), int(request.dayCount));
    // Every row's request is computable, so a plan exists.
    QVERIFY(sim_->plan());

    // The widgets' own edits write back what they show: the first due date off and on
    // again, each box typed over with its own text.
    for (const char *name : {"firstDueCheck", "disbursementCheck"}) {
        auto *check = Sim<QCheckBox>(name);
        check->setFocus();
        QTest::keyClick(check, Qt::Key_Space);
        QTest::keyClick(check, Qt::Key_Space);
    }
    // Each box cleared and retyped with its own text by keys: what the keys write must read back
    // as the same request.
    for (const char *box : {"amountBox", "rateBox", "yearsBox", "upfrontCostsBox",
                            "instalmentCostsBox", "rateCapBox"})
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
    // A paste goes past the key filter, which would drop the minus sign when typed.
    QGuiApplication::clipboard()->setText(QStringLiteral("-500"));
    auto *costs = Sim<QLineEdit>("upfrontCostsBox");
    costs->setFocus();
    QTest::keyClick(costs, Qt::Key_V, Qt::ControlModifier);
    // The pasted text is kept as it is in the box.
    QCOMPARE(costs->text(), QStringLiteral("-500"));
    QTRY_COMPARE(Sim<QLabel>("problemLabel")->text(),
                 QStringLiteral("Nessun piano: il valore di Spese iniziali \"-500\" è negativo."));
    QCOMPARE(Result("taegBox"), QString());
    QCOMPARE(Result("instalmentBox"), QString());
    QCOMPARE(sim_->Grid().RowCount(), 2);
    // Exactly one planChanged, carrying a null plan.
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes[0][0].value<std::shared_ptr<const loan::Plan>>(), nullptr);
    // The reason text is the one the request parser gives for a negative value, so the window and
    // the parser use the same words.
    QVERIFY(
        Sim<QLabel>("problemLabel")
            ->text()
            .contains(QString::fromUtf8(loan::MistakeReason(loan::TextMistake::Negative).data())));

    // Typed over with a cost, the plan is back, its TAEG above the TAE.
    TypeInto("upfrontCostsBox", "500");
    // Typing a valid cost clears the problem line once the plan is back.
    QTRY_COMPARE(Sim<QLabel>("problemLabel")->text(), QString());
    QVERIFY(Result("taegBox") > Result("taeBox"));
}

widgets::DateBox *TestSimulation::OpenWithFirstDueDate() {
    // Returns nullptr if the window cannot be opened, as OpenByKey does.
    if (!OpenByKey())
        return nullptr;
    TypeInto("amountBox", "100000");
    TypeInto("rateBox", "5");
    TypeInto("yearsBox", "20");
    auto *date = Sim<widgets::DateBox>("firstDueDate");
    // The plan's texts stay in the C settings, the box reads an Italian user's dates.
    date->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    // The date is set before the box is ticked, so ticking gives a plan from 15/06/2030 at once.
    date->setText(QStringLiteral("15/06/2030"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::AltModifier);
    // Waits for a plan that carries the date; 240 monthly instalments from 2030-06-15 end on
    // 2050-05-15.
    if (!QTest::qWaitFor([this] {
            return sim_->plan() && sim_->plan()->request.firstDueDate &&
                   Result("lastDueDateBox") == QStringLiteral("2050-05-15");
        }))
        return nullptr;
    return date;
}

void TestSimulation::firstDueDateTypedInOneGo_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("typed");
    // Each way of reaching the box with each of the four ways of writing 31 January 2025: 20 rows.
    for (const char *way : {"Tab", "Shift+Tab", "click", "click at its end", "Alt+M then Tab"}) {
        for (const char *typed : {"31/1/2025", "31/01/2025", "2025-01-31", "31012025"}) {
            QTest::addRow("%s, %s", way, typed) << way << typed;
        }
    }
}

// However the box is reached, with the whole date selected or not, a date typed in one go
// is the date typed, and the box keeps it as typed.
void TestSimulation::firstDueDateTypedInOneGo() {
    QFETCH(QString, way);
    QFETCH(QString, typed);
    widgets::DateBox *date = OpenWithFirstDueDate();
    QVERIFY(date);
    // Tab forward from the check box just before the date box.
    if (way == "Tab") {
        auto *check = Sim<QCheckBox>("firstDueCheck");
        check->setFocus();
        QTest::keyClick(check, Qt::Key_Tab);
    } else if (way == "Shift+Tab") {
        auto *after = Sim<QCheckBox>("disbursementCheck");
        after->setFocus();
        // Shift+Tab back from the check box just after the date box.
        QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
    } else if (way.startsWith("click")) {
        // The focus is moved away first, so the click is what brings it into the box.
        Sim<QLineEdit>("amountBox")->setFocus();
        // "click" hits the centre; "click at its end" hits 5/6 of the width, e.g. 60 + 40 = 100
        // for a box 120 pixels wide.
        const QPoint at = way == "click" ? date->rect().center()
                                         : QPoint(date->width() / 2, date->height() / 2) +
                                               QPoint(date->width() / 3, 0);
        QTest::mouseClick(date, Qt::LeftButton, {}, at);
    } else {
        // Off and on again by its Alt letter, then on to the box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::AltModifier);
        // Alt+M twice: the first untick disables the box, the second tick enables it again.
        QTRY_VERIFY(!date->isEnabled());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::AltModifier);
        QTRY_VERIFY(date->isEnabled());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(date));
    QTest::keyClicks(date, typed);
    // The box shows what was typed, not a reformatted date, so the old "15/06/2030" was fully
    // replaced.
    QCOMPARE(date->text(), typed);
    // From 2025-01-31 the 240th monthly instalment falls on 2044-12-31.
    QTRY_COMPARE(Result("lastDueDateBox"), QStringLiteral("2044-12-31"));
    // All four forms yield the same ISO date in the request.
    QCOMPARE(loan::IsoDate(*sim_->plan()->request.firstDueDate), std::string("2025-01-31"));
    QCOMPARE(sim_->Grid().CellText(2, 1), QStringLiteral("2025-01-31"));
    QCOMPARE(Sim<QLabel>("problemLabel")->text(), QString());
}

void TestSimulation::impossibleDateIsRefusedAsTyped_data() {
    QTest::addColumn<QString>("typed");
    // Dates the calendar lacks, a two-digit year, a thirteenth month, and a word.
    for (const char *typed : {"30/02/2025", "29/02/2025", "31/04/2025", "2025-02-30", "31/01/25",
                              "31/13/2025", "trenta"}) {
        QTest::newRow(typed) << typed;
    }
}

// A date the calendar lacks is never moved to a near one: no plan, and why, naming the
// ways a date is written; the box keeps what was typed. A date then typed over it
// gives the plan back.
void TestSimulation::impossibleDateIsRefusedAsTyped() {
    QFETCH(QString, typed);
    widgets::DateBox *date = OpenWithFirstDueDate();
    QVERIFY(date);
    auto *check = Sim<QCheckBox>("firstDueCheck");
    check->setFocus();
    // Tab from the check box reaches the date box.
    QTest::keyClick(check, Qt::Key_Tab);
    QTest::keyClicks(date, typed);
    const QString why =
        QStringLiteral("Nessun piano: il valore di Prima scadenza \"%1\" non è una data "
                       "(GG/MM/AAAA o AAAA-MM-GG).")
            .arg(typed);
    // The reason quotes the text as typed and names both accepted forms.
    QTRY_COMPARE(Sim<QLabel>("problemLabel")->text(), why);
    QCOMPARE(sim_->plan(), nullptr);
    QCOMPARE(sim_->Grid().RowCount(), 2);
    QCOMPARE(Result("lastDueDateBox"), QString());
    // The instalment box's placeholder says the same, shorter, without the "Nessun piano" prefix.
    QCOMPARE(Sim<QLineEdit>("instalmentBox")->placeholderText(),
             QStringLiteral("Prima scadenza: non è una data (GG/MM/AAAA o AAAA-MM-GG)"));
    // The box is not corrected to a near date: it keeps the text typed.
    QCOMPARE(date->text(), typed);
    // A bad date is shown in the problem line, not raised as a warning.
    QVERIFY(fixture_.warnings.isEmpty());

    // Ctrl+A selects the bad text so the new date replaces it.
    QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(date, QStringLiteral("28/02/2025"));
    // 240 monthly instalments from 2025-02-28 end on 2045-01-28.
    QTRY_COMPARE(Result("lastDueDateBox"), QStringLiteral("2045-01-28"));
    QCOMPARE(Sim<QLabel>("problemLabel")->text(), QString());
}

// The calendar opens on the box's date, by its keys and by its picture; a day chosen
// there is written into the box; Escape leaves the box as it was.
void TestSimulation::calendarPicksTheDate() {
    widgets::DateBox *date = OpenWithFirstDueDate();
    QVERIFY(date);
    // TabFocusReason makes the box take the focus as by Tab.
    date->setFocus(Qt::TabFocusReason);
    // Alt+Down opens the calendar popup on the box's current date.
    QTest::keyClick(date, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(date->CalendarPopup() != nullptr);
    QCOMPARE(date->Calendar()->selectedDate(), QDate(2030, 6, 15));
    // The calendar, or a child of it, takes the keyboard so the arrows move its day.
    QTRY_VERIFY(date->Calendar()->hasFocus() ||
                date->Calendar()->isAncestorOf(QApplication::focusWidget()));
    // Right moves one day on; Return picks 16 June 2030 and closes the popup.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(date->CalendarPopup() == nullptr);
    // Written back in the box's Italian day-first form.
    QCOMPARE(date->text(), QStringLiteral("16/06/2030"));
    // The plan follows the picked date: 239 months after 2030-06-16 is 2050-05-16.
    QTRY_COMPARE(Result("lastDueDateBox"), QStringLiteral("2050-05-16"));
    // The focus comes back to the box after the popup closes.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(date));

    // F4 opens it too; Escape closes it, the date untouched.
    QTest::keyClick(date, Qt::Key_F4);
    QTRY_VERIFY(date->CalendarPopup() != nullptr);
    // Left would move to 15 June, but Escape closes without picking.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(date->CalendarPopup() == nullptr);
    QCOMPARE(date->text(), QStringLiteral("16/06/2030"));

    // The picture at the box's end, under the mouse: a click on a day picks it.
    QToolButton *picture = nullptr;
    // The last visible tool button inside the box is taken as its calendar button.
    for (auto *button : date->findChildren<QToolButton *>())
        if (button->isVisible())
            picture = button;
    QVERIFY(picture);
    QTest::mouseClick(picture, Qt::LeftButton);
    QTRY_VERIFY(date->CalendarPopup() != nullptr);
    QCalendarWidget *calendar = date->Calendar();
    calendar->setSelectedDate(QDate(2030, 7, 1));
    // Emitting clicked stands for a mouse click on that day in the calendar.
    emit calendar->clicked(QDate(2030, 7, 1));
    QTRY_VERIFY(date->CalendarPopup() == nullptr);
    QCOMPARE(date->text(), QStringLiteral("01/07/2030"));
}

void TestSimulation::enterMovesOnFromEveryInput_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // Each pair is where the focus starts and where Enter should take it; the two date boxes are
    // in the chain because both check boxes are ticked in the test.
    const QList<std::pair<const char *, const char *>> steps = {
        {"amountBox", "rateBox"},
        {"rateBox", "yearsBox"},
        {"yearsBox", "frequencyBox"},
        {"frequencyBox", "timingBox"},
        {"timingBox", "planTypeBox"},
        {"planTypeBox", "firstDueCheck"},
        {"firstDueCheck", "firstDueDate"},
        {"firstDueDate", "disbursementCheck"},
        {"disbursementCheck", "disbursementDate"},
        {"disbursementDate", "dayCountBox"},
        {"dayCountBox", "upfrontCostsBox"},
        {"upfrontCostsBox", "instalmentCostsBox"},
        {"instalmentCostsBox", "prepaymentAmountBox"},
        {"prepaymentAmountBox", "prepaymentInstalmentBox"},
        {"prepaymentList", "removePrepaymentButton"},
        {"lowerInstalmentButton", "rateChangeInstalmentBox"},
        {"rateChangeInstalmentBox", "rateChangeRateBox"},
        {"rateChangeList", "removeRateChangeButton"},
        {"rateCapBox", "printChartBox"},
        {"printChartBox", "printButton"},
        {"byYearSwitch", "simulationGrid"},
    };
    // Each row is named after the control Enter starts from.
    for (const auto &[from, to] : steps)
        QTest::newRow(from) << from << to;
}

// Enter moves on as Tab does, as in the main window: typing goes on in the next input,
// never into the one left.
void TestSimulation::enterMovesOnFromEveryInput() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QVERIFY(OpenByKey());
    // Ticked directly so both date boxes are enabled and take the focus.
    Sim<QCheckBox>("firstDueCheck")->setChecked(true);
    Sim<QCheckBox>("disbursementCheck")->setChecked(true);
    auto *start = sim_->findChild<QWidget *>(from);
    QVERIFY(start);
    start->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), start);
    auto *box = qobject_cast<QLineEdit *>(start);
    // The text before Enter, for a box only, to check afterwards that nothing was typed into it.
    const QString before = box ? box->text() : QString();
    QTest::keyClick(start, Qt::Key_Return);
    // QTRY, since moving the focus may be queued.
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), to);
    if (box) {
        // Typing on after Enter must land in the next control: the box left keeps its text.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
        QCOMPARE(box->text(), before);
    }
    // Enter in a prepayment or rate change input moves on without adding anything.
    QCOMPARE(Sim<QListView>("prepaymentList")->model()->rowCount(), 0);
    QCOMPARE(Sim<QListView>("rateChangeList")->model()->rowCount(), 0);
    QVERIFY(fixture_.warnings.isEmpty());
}

// Tab goes through every control of the window and comes back to where it started;
// Shift+Tab goes the same way back. The result boxes are no stops, but a screen reader
// reads them.
void TestSimulation::tabReachesEveryControl() {
    QVERIFY(OpenByKey());
    TypeInto("amountBox", "100000");
    TypeInto("rateBox", "5");
    TypeInto("yearsBox", "20");
    QTRY_COMPARE(Result("instalmentBox"), QStringLiteral("659.96"));
    // Ticked so the two date boxes are enabled and take part in the Tab order.
    Sim<QCheckBox>("firstDueCheck")->setChecked(true);
    Sim<QCheckBox>("disbursementCheck")->setChecked(true);
    auto *start = Sim<QLineEdit>("amountBox");
    start->setFocus(Qt::TabFocusReason);
    QList<QWidget *> forward;
    // Records every stop until the focus comes back to the amount box, at most 100 presses.
    do {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        forward << QApplication::focusWidget();
    } while (forward.constLast() != start && forward.size() < 100);
    QCOMPARE(forward.constLast(), static_cast<QWidget *>(start));
    QStringList names;
    for (QWidget *stop : forward)
        names << stop->objectName();
    // Every control the window lets a user reach must be among the stops; the failure message
    // names the missing one.
    for (const char *control : {"rateBox",
                                "yearsBox",
                                "frequencyBox",
                                "timingBox",
                                "firstDueCheck",
                                "firstDueDate",
                                "upfrontCostsBox",
                                "instalmentCostsBox",
                                "prepaymentAmountBox",
                                "prepaymentInstalmentBox",
                                "addPrepaymentButton",
                                "prepaymentList",
                                "removePrepaymentButton",
                                "lowerInstalmentButton",
                                "planTypeBox",
                                "disbursementCheck",
                                "disbursementDate",
                                "dayCountBox",
                                "rateChangeInstalmentBox",
                                "rateChangeRateBox",
                                "addRateChangeButton",
                                "rateChangeList",
                                "removeRateChangeButton",
                                "rateCapBox",
                                "printChartBox",
                                "printButton",
                                "byYearSwitch",
                                "simulationGrid"})
        QVERIFY2(names.contains(QString::fromLatin1(control)), control);
    // In the order of the window: the inputs, the printing, the plan's pages.
    QVERIFY(names.indexOf("instalmentCostsBox") < names.indexOf("prepaymentAmountBox"));
    // The prepayment inputs come before the print controls, and those before the grid.
    QVERIFY(names.indexOf("lowerInstalmentButton") < names.indexOf("printChartBox"));
    QVERIFY(names.indexOf("printChartBox") < names.indexOf("printButton"));
    QVERIFY(names.indexOf("printButton") < names.indexOf("simulationGrid"));
    // The result boxes, which a screen reader reads and Tab passes by.
    const QList<QLineEdit *> results = Sim<QGroupBox>("resultGroup")->findChildren<QLineEdit *>();
    // The result group holds eleven read-only boxes, none of which is a Tab stop.
    QCOMPARE(results.size(), 11);
    for (QLineEdit *box : results) {
        QVERIFY2(!names.contains(box->objectName()), qPrintable(box->objectName()));
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(box);
        QVERIFY(read->state().readOnly);
        // A screen reader reads the same text the box shows.
        QCOMPARE(read->text(QAccessible::Value), box->text());
    }
    // The box is named "Rata" for a screen reader, from its label.
    QCOMPARE(QAccessible::queryAccessibleInterface(Sim<QLineEdit>("instalmentBox"))
                 ->text(QAccessible::Name),
             QStringLiteral("Rata"));

    QList<QWidget *> back;
    do {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        // Each stop is put at the front, so the list ends in forward order: [start, s1, …,
        // s(n−1)].
        back.prepend(QApplication::focusWidget());
    } while (back.constFirst() != start && back.size() < 100);
    // Dropping the leading start and appending it gives [s1, …, s(n−1), start], the same as the
    // forward list when Shift+Tab retraces Tab.
    back.removeFirst();
    back << start;
    QCOMPARE(back, forward);
}

void TestSimulation::addingWithoutANumberSaysWhy_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("instalment");
    QTest::addColumn<QString>("why");
    // The box expected to hold the focus after the refused add.
    QTest::addColumn<QString>("missing");
    // An amount without an instalment.
    QTest::newRow("no instalment") << "10000"
                                   << ""
                                   << "Anticipo non aggiunto: scrivere il numero della rata "
                                      "con cui è pagato."
                                   << "prepaymentInstalmentBox";
    // An instalment without an amount.
    QTest::newRow("no amount") << ""
                               << "24"
                               << "Anticipo non aggiunto: scrivere l'importo."
                               << "prepaymentAmountBox";
    // Both boxes empty: the message asks for both, and the focus goes to the first, the amount.
    QTest::newRow("neither") << ""
                             << ""
                             << "Anticipo non aggiunto: scrivere l'importo e il numero della "
                                "rata con cui è pagato."
                             << "prepaymentAmountBox";
}

// "Aggiungi" with a box left empty adds nothing and says why, under the prepayments,
// with the box to fill in the focus; typing there takes the message away.
void TestSimulation::addingWithoutANumberSaysWhy() {
    QFETCH(QString, amount);
    QFETCH(QString, instalment);
    QFETCH(QString, why);
    QFETCH(QString, missing);
    QVERIFY(OpenByKey());
    // Typed by keys, including an empty text, which leaves the box empty.
    TypeInto("prepaymentAmountBox", amount);
    TypeInto("prepaymentInstalmentBox", instalment);
    // Alt+G presses the add button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::AltModifier);
    auto *message = Sim<QLabel>("prepaymentMessage");
    QTRY_COMPARE(message->text(), why);
    // The message is also the label's accessible description, so a screen reader hears it.
    QCOMPARE(QAccessible::queryAccessibleInterface(message)->text(QAccessible::Description), why);
    // The focus goes to the box to fill.
    QCOMPARE(QApplication::focusWidget()->objectName(), missing);
    QCOMPARE(Sim<QListView>("prepaymentList")->model()->rowCount(), 0);
    // Nothing is raised as a warning; the message line alone says why.
    QVERIFY(fixture_.warnings.isEmpty());
    // Typing one character in the box takes the message away at once.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1"));
    QCOMPARE(message->text(), QString());
}

// What the window says comes in room kept for it: the plan's pages stay where they
// were, and so does the comparison's table.
void TestSimulation::messagesMoveNothing() {
    QVERIFY(OpenByKey());
    TypeInto("amountBox", "100000");
    TypeInto("rateBox", "5");
    TypeInto("yearsBox", "20");
    QTRY_COMPARE(Result("instalmentBox"), QStringLiteral("659.96"));
    auto *tabs = Sim<QTabWidget>("planPages");
    QTabBar *bar = tabs->tabBar();
    // The comparison page is shown so its table's place can be recorded.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    QTRY_COMPARE(tabs->currentWidget(), static_cast<QWidget *>(&sim_->Comparison()));
    QTableView *table = sim_->Comparison().Table();
    // The places of the pages, the comparison's table, the prepayment list and the instalment box,
    // compared before and after messages appear.
    const auto places = [&] {
        return QList<QRect>{tabs->geometry(), table->geometry(),
                            Sim<QListView>("prepaymentList")->geometry(),
                            Sim<QLineEdit>("instalmentBox")->geometry()};
    };
    QTRY_VERIFY(table->isVisible());
    // Recorded with the table visible and laid out.
    const QList<QRect> before = places();

    // A list the comparison cannot read.
    QLineEdit *rates = sim_->Comparison().RatesBox();
    rates->setFocus();
    QTest::keyClick(rates, Qt::Key_A, Qt::ControlModifier);
    // "abc" is not a rate, so the comparison reports a mistake.
    QTest::keyClicks(rates, QStringLiteral("4.5, abc, 6"));
    QTest::keyClick(rates, Qt::Key_Return);
    QTRY_VERIFY(!sim_->Comparison().Mistake().isEmpty());
    // No plan, and why; a prepayment not added, and why.
    TypeInto("yearsBox", "3000");
    QTRY_VERIFY(!Sim<QLabel>("problemLabel")->text().isEmpty());
    // An amount without an instalment: the add is refused and its message line fills.
    TypeInto("prepaymentAmountBox", "100");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::AltModifier);
    QTRY_VERIFY(!Sim<QLabel>("prepaymentMessage")->text().isEmpty());
    // Pending layout requests run before the places are compared.
    QApplication::processEvents();
    // All three messages shown, and every recorded rectangle is where it was.
    QTRY_COMPARE(places(), before);

    // And all gone again.
    QTest::mouseClick(sim_->Comparison().findChild<QPushButton *>(), Qt::LeftButton);
    TypeInto("yearsBox", "20");
    QTRY_VERIFY(Sim<QLabel>("problemLabel")->text().isEmpty());
    // With the messages gone, the places are still those recorded at the start.
    QTRY_COMPARE(places(), before);
}

void TestSimulation::prepaymentsKeepTheirDueDates_data() {
    using loan::Frequency;
    using loan::PaymentTiming;
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("timingBefore");
    QTest::addColumn<int>("now");
    QTest::addColumn<int>("timingNow");
    QTest::addColumn<bool>("firstDueDate");
    QTest::addColumn<QString>("instalment");
    QTest::addColumn<QString>("moved");
    // The timing values as ints, for the data columns.
    const int end = int(PaymentTiming::EndOfPeriod);
    const int start = int(PaymentTiming::StartOfPeriod);
    // Adds one row: the frequency and timing before, the frequency and timing now, whether a first
    // due date is set, the instalment typed and the instalment it should become.
    const auto row = [&](const char *name, Frequency before, int timingBefore, Frequency now,
                         int timingNow, bool date, const char *instalment, const char *moved) {
        QTest::newRow(name) << int(before) << timingBefore << int(now) << timingNow << date
                            << instalment << moved;
    };
    // 24 quarters after the loan's start are 72 months; instalment 1 is due a period in.
    row("quarter 24 is month 72", Frequency::Quarterly, end, Frequency::Monthly, end, false, "24",
        "72");
    row("month 72 is quarter 24", Frequency::Monthly, end, Frequency::Quarterly, end, false, "72",
        "24");
    // Month 25 has no quarter of its own; quarters fall at 3, 6, …, 27 months, so the next is
    // quarter 9.
    row("month 25 goes to the quarter after", Frequency::Monthly, end, Frequency::Quarterly, end,
        false, "25", "9");
    // Month 1 is due before the first half-year, so it moves to half-year 1, due at 6 months.
    row("month 1 goes to the first half-year", Frequency::Monthly, end, Frequency::Semiannual, end,
        false, "1", "1");
    // Year 2 is due at 24 months, as half-year 4 is.
    row("year 2 is half-year 4", Frequency::Annual, end, Frequency::Semiannual, end, false, "2",
        "4");
    // Half-year 3 is due at 18 months; the first year due then or after is year 2, at 24 months.
    row("half-year 3 goes to year 2", Frequency::Semiannual, end, Frequency::Annual, end, false,
        "3", "2");
    // Paid at the start of each period, instalment 1 falls due at the loan's start.
    row("at the start, quarter 24 is month 70", Frequency::Quarterly, start, Frequency::Monthly,
        start, false, "24", "70");
    // Quarter 24 paid at the start is due at 69 months; month 69 paid at the end is due then too.
    row("from the start to the end", Frequency::Quarterly, start, Frequency::Monthly, end, false,
        "24", "69");
    // From a first due date, instalment k falls k - 1 periods after it, either timing.
    row("from a first due date, quarter 24 is month 70", Frequency::Quarterly, end,
        Frequency::Monthly, end, true, "24", "70");
    // Month 70 is 69 months after the date; quarter k is 3(k − 1) months after it, and 69 gives k
    // = 24.
    row("from a first due date, month 70 is quarter 24", Frequency::Monthly, start,
        Frequency::Quarterly, end, true, "70", "24");
    // "24.9" is read by its leading number, 24, and moves as 24 does, to 72.
    row("a leading number as the window reads it", Frequency::Quarterly, end, Frequency::Monthly,
        end, false, "24.9", "72");
    // A text with no leading number cannot be moved and stays as typed.
    row("no number stays as written", Frequency::Quarterly, end, Frequency::Monthly, end, false,
        "abc", "abc");
    // The same frequency and timing leave every instalment where it was.
    row("the same frequency moves nothing", Frequency::Monthly, end, Frequency::Monthly, end, false,
        "24", "24");
}

void TestSimulation::prepaymentsKeepTheirDueDates() {
    QFETCH(int, before);
    QFETCH(int, timingBefore);
    QFETCH(int, now);
    QFETCH(int, timingNow);
    QFETCH(bool, firstDueDate);
    QFETCH(QString, instalment);
    QFETCH(QString, moved);
    loan::RequestTexts request;
    // The request already has the new frequency and timing; KeepDueDates is told the old ones.
    request.frequency = static_cast<loan::Frequency>(now);
    request.timing = static_cast<loan::PaymentTiming>(timingNow);
    if (firstDueDate)
        request.firstDueDate = "2025-03-31";
    // The second prepayment, "abc", must stay untouched while the first moves.
    request.prepayments = {{"10000", instalment.toStdString()}, {"500", "abc"}};
    // A rate change from the same instalment moves alike, after one that stays.
    request.rateChanges = {{"abc", "4"}, {instalment.toStdString(), "6"}};
    // KeepDueDates rewrites the request in place and returns what it moved.
    const simulation::MovedTerms said =
        simulation::KeepDueDates(request, static_cast<loan::Frequency>(before),
                                 static_cast<loan::PaymentTiming>(timingBefore));
    QCOMPARE(QString::fromStdString(request.prepayments[0].instalment), moved);
    QCOMPARE(request.prepayments[0].amount, std::string("10000"));
    QCOMPARE(request.prepayments[1].instalment, std::string("abc"));
    QCOMPARE(QString::fromStdString(request.rateChanges[1].instalment), moved);
    QCOMPARE(request.rateChanges[1].rate, std::string("6"));
    QCOMPARE(request.rateChanges[0].instalment, std::string("abc"));
    // When nothing moved, including the "abc" and same-frequency rows, nothing is reported.
    if (moved == instalment) {
        QVERIFY(said.Empty());
    } else {
        // The reported start is the leading number of what was typed, e.g. 24 for "24.9".
        const auto from = static_cast<std::int32_t>(instalment.toDouble());
        // Each moved term is reported by its index in its list, the instalment it was and the one
        // it became.
        QCOMPARE(said.prepayments, (std::vector<simulation::MovedTerm>{{0, from, moved.toInt()}}));
        QCOMPARE(said.rateChanges, (std::vector<simulation::MovedTerm>{{1, from, moved.toInt()}}));
    }
}

// Opened from the second panel, whose plan is annual and paid at the start of each year,
// the monthly window's prepayment keeps its due date (instalment 24 of the months, paid at
// their end, falls due 24 months in, as instalment 3 of the years does), and the window
// says so.
void TestSimulation::panelOfAnotherFrequencyMovesThePrepayments() {
    // Panel 1 is monthly, paid at the end of each month.
    ComputeInPanel(1, "monthlyButton");
    QVERIFY(OpenByKey());
    AddPrepayment("10000", "24");
    // The saving for 10000 paid with instalment 24 confirms the prepayment is in the plan.
    QTRY_COMPARE(Result("interestSavedBox"), QStringLiteral("5185.53"));
    TypeInto("rateChangeInstalmentBox", "121");
    TypeInto("rateChangeRateBox", "6");
    // Return in the rate box adds the change from instalment 121 at 6 %.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Two rate steps: the starting rate and the change.
    QTRY_VERIFY(sim_->plan() && sim_->plan()->rateSteps.size() == 2);
    // Panel 2 annual; opened from the bottom panel, the window is paid at the start of each
    // period.
    ComputeInPanel(2, "annualButton");
    // The main window active again: the second is its transient, which Qt counts as
    // the main window's being active too, so the test waits for the window itself.
    fixture_.window->activateWindow();
    // The main window's own activation must be seen before F6 is sent.
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(fixture_.window.get()));
    fixture_.Control<QLineEdit>(QStringLiteral("yearsBox2"))->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    // Reopened from the annual panel, the window takes its frequency.
    QTRY_COMPARE(Sim<QComboBox>("frequencyBox")->currentIndex(), int(loan::Frequency::Annual));
    // Month 24, paid at its end, falls 24 months in; a year paid at its start is due at 12(k − 1)
    // months, so year 3.
    QCOMPARE(Sim<QListView>("prepaymentList")->model()->index(0, 0).data().toString(),
             QStringLiteral("10000 Euro con la rata 3"));
    QCOMPARE(Sim<QLabel>("prepaymentMessage")->text(),
             QStringLiteral("Rate ora annuali: ogni anticipo passa alla rata che scade alla sua "
                            "data o subito dopo (rata 24 → 3)."));
    // The plan carries the moved instalment, not only the list.
    QTRY_VERIFY(sim_->plan() && sim_->plan()->request.prepayments.size() == 1);
    QCOMPARE(sim_->plan()->request.prepayments[0].instalment, 3);
    // The rate from month 121 on is the rate from the year whose instalment falls due then
    // or after: the twelfth, due 132 months in.
    QCOMPARE(Sim<QListView>("rateChangeList")->model()->index(0, 0).data().toString(),
             QStringLiteral("dalla rata 12: 6 %"));
    QCOMPARE(Sim<QLabel>("rateChangeMessage")->text(),
             QStringLiteral("Rate ora annuali: ogni cambio di tasso passa alla rata che scade "
                            "alla sua data o subito dopo (rata 121 → 12)."));
    QCOMPARE(sim_->plan()->request.rateChanges[0].instalment, 12);

    // Opened again from the same panel, nothing moves and nothing is said anew.
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(sim_));
    Sim<QLineEdit>("prepaymentAmountBox")->setFocus();
    // One key typed into the window before the second F6.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
    fixture_.window->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(fixture_.window.get()));
    fixture_.Control<QLineEdit>(QStringLiteral("yearsBox2"))->setFocus();
    // F6 again from the same annual panel.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(sim_));
    // Already annual, the prepayment stays at instalment 3, and the earlier message is not shown
    // again.
    QCOMPARE(Sim<QListView>("prepaymentList")->model()->index(0, 0).data().toString(),
             QStringLiteral("10000 Euro con la rata 3"));
    QCOMPARE(Sim<QLabel>("prepaymentMessage")->text(), QString());
}

void TestSimulation::placedBesideItsOwner_data() {
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("free");
    QTest::addColumn<QPoint>("placed");
    // A 1366 x 768 screen with a 40-pixel panel at its top; one of 1920 x 1080 without.
    const QRect panel(0, 40, 1366, 728);
    const QRect wide(0, 0, 1920, 1080);
    // The owner ends at 100 + 700 = 800, and 800 + 900 ≤ 1920, so the window goes right of it at
    // its top.
    QTest::newRow("right of the owner")
        << QRect(100, 100, 700, 500) << QSize(900, 600) << wide << QPoint(800, 100);
    // 1700 + 900 passes 1920, so left: 1000 − 900 = 100.
    QTest::newRow("left where the right is short")
        << QRect(1000, 200, 700, 500) << QSize(900, 600) << wide << QPoint(100, 200);
    // At the owner's top 700 + 600 would pass 1080, so it is moved up to 1080 − 600 = 480.
    QTest::newRow("level with the owner, up to the free area's end")
        << QRect(100, 700, 700, 300) << QSize(900, 600) << wide << QPoint(800, 480);
    // Neither 1000 + 900 ≤ 1366 nor 300 − 900 ≥ 0, so centred on the owner: 650 − 450 = 200 and
    // 350 − 300 = 50.
    QTest::newRow("over the owner where neither side has room")
        << QRect(300, 100, 700, 500) << QSize(900, 600) << panel << QPoint(200, 50);
    // Centred on the owner it would start at −200, −70; held inside the free area it goes to 0,
    // 40, under the panel.
    QTest::newRow("never under the panel")
        << QRect(0, 40, 700, 500) << QSize(1100, 720) << panel << QPoint(0, 40);
    // Too large for the free area: put at its top-left corner.
    QTest::newRow("larger than the free area, at its corner")
        << QRect(300, 300, 400, 300) << QSize(1500, 800) << panel << QPoint(0, 40);
    // The owner ends at 1700, off the right side; left of it 1300 − 600 = 700 fits.
    QTest::newRow("an owner off the free area's side")
        << QRect(1300, 40, 400, 300) << QSize(600, 400) << panel << QPoint(700, 40);
}

// Beside the window it opens from where it fits, else over it; inside the free area
// always.
void TestSimulation::placedBesideItsOwner() {
    QFETCH(QRect, owner);
    QFETCH(QSize, frame);
    QFETCH(QRect, free);
    QFETCH(QPoint, placed);
    // PlaceBeside is a plain function, tested here without any window.
    const QRect place = widgets::PlaceBeside(owner, frame, free);
    QCOMPARE(place.topLeft(), placed);
    // Only the position changes; the size asked is always kept.
    QCOMPARE(place.size(), frame);
    // The containment holds only when the frame fits; a larger frame is checked by its corner
    // alone.
    if (frame.width() <= free.width() && frame.height() <= free.height())
        QVERIFY(free.contains(place));
}

// The program has the window made while the main window is idle after its first paint;
// F6 then shows it as a window made by F6 would be: same size, the panel's loan
// computed, and beside where its owner is now, not where it was when it was made.
void TestSimulation::madeAheadOpensAsIfMadeByF6() {
    // Shows a new main window, optionally has it prepare the simulation window while idle, fills
    // panel 1 and presses F6; returns the shown window, or nullptr when a step fails.
    const auto openedByF6 = [this](ui::MainWindow &window, bool madeAhead) {
        // Warnings are collected by the fixture instead of shown in a box.
        window.SetWarningFunction([this](const QString &text, const QString &title) {
            fixture_.warnings << WindowFixture::Warning(text, title);
        });
        if (madeAhead)
            window.PrepareSimulationWhenIdle();
        window.show();
        window.activateWindow();
        // The cast gives the lambda's returns one type.
        if (!QTest::qWaitForWindowActive(&window))
            return static_cast<simulation::SimulationWindow *>(nullptr);
        if (madeAhead) {
            // Made once the window was painted, and still hidden.
            if (!QTest::qWaitFor([&window] { return window.Simulation() != nullptr; }) ||
                window.Simulation()->isVisible())
                return static_cast<simulation::SimulationWindow *>(nullptr);
            // The owner is moved after the window was prepared, so placement must use where the
            // owner is when F6 is pressed.
            window.move(window.pos() + QPoint(120, 60));
        }
        for (const auto &[box, text] : {std::pair{"amountBox1", "100000"},
                                        std::pair{"rateBox1", "5"}, std::pair{"yearsBox1", "20"}}) {
            auto *edit = window.findChild<QLineEdit *>(QString::fromLatin1(box));
            edit->setFocus();
            QTest::keyClicks(edit, QString::fromLatin1(text));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        simulation::SimulationWindow *sim = window.Simulation();
        return sim != nullptr && QTest::qWaitForWindowExposed(sim) ? sim : nullptr;
    };
    // The reference: a window made by F6, on the screen with a panel.
    ui::MainWindow byF6(nullptr, ScreenNamed(QStringLiteral("768p-panel")));
    simulation::SimulationWindow *made = openedByF6(byF6, false);
    QVERIFY(made);
    const QSize size = made->size();
    const int rows = made->Grid().model()->rowCount();
    // The panel's 240-instalment plan is in the grid, with its fixed rows above.
    QVERIFY(rows > 240);
    // Both hidden so they do not affect the second window's placement or activation.
    byF6.hide();
    made->hide();

    ui::MainWindow ahead(nullptr, ScreenNamed(QStringLiteral("768p-panel")));
    simulation::SimulationWindow *sim = openedByF6(ahead, true);
    QVERIFY(sim);
    // Same size as the window made by F6.
    QCOMPARE(sim->size(), size);
    const QRect free = ahead.screen()->availableGeometry();
    const QSize frame = sim->frameGeometry().size();
    // Placed beside the owner's current frame, inside the free area, as PlaceBeside would place it
    // now.
    QCOMPARE(sim->frameGeometry().topLeft(),
             widgets::PlaceBeside(ahead.frameGeometry(), frame, free).topLeft());
    // The panel's plan computed before it was shown: the same rows as the reference.
    QCOMPARE(sim->Grid().model()->rowCount(), rows);
    QVERIFY(fixture_.warnings.isEmpty());
}

void TestSimulation::fitsEveryScreen_data() {
    QTest::addColumn<QString>("screen");
    QTest::newRow("1920 x 1080") << "1080p";
    QTest::newRow("1366 x 768") << "768p";
    QTest::newRow("1366 x 768 with a panel") << "768p-panel";
}

// On each screen the window takes the main window's start-up factor and text size, opens
// inside the free area, and has room for its texts (none cut), eight rows of the
// comparison and a chart whose labels are whole.
void TestSimulation::fitsEveryScreen() {
    QFETCH(QString, screen);
    // A main window made on the named screen.
    ui::MainWindow window(nullptr, ScreenNamed(screen));
    window.SetWarningFunction([this](const QString &text, const QString &title) {
        fixture_.warnings << WindowFixture::Warning(text, title);
    });
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    for (const auto &[box, text] : {std::pair{"amountBox1", "100000"}, std::pair{"rateBox1", "5"},
                                    std::pair{"yearsBox1", "20"}}) {
        auto *edit = window.findChild<QLineEdit *>(QString::fromLatin1(box));
        edit->setFocus();
        QTest::keyClicks(edit, QString::fromLatin1(text));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    simulation::SimulationWindow *sim = window.Simulation();
    QVERIFY(sim);
    QVERIFY(QTest::qWaitForWindowExposed(sim));
    // A prepayment added through the form and computed at once, without waiting for the pause, so
    // the grid and chart have a prepayment row and series.
    sim->Form().AddPrepayment({"10000", "24"});
    sim->ComputeNow();

    const QRect free = window.screen()->availableGeometry();
    // The window opens on its owner's screen, inside the free area, with the owner's font.
    QCOMPARE(sim->screen(), window.screen());
    QVERIFY2(free.contains(sim->frameGeometry()), qPrintable(screen));
    QCOMPARE(sim->font(), window.font());
    // The design size scaled by the main window's start-up factor.
    const QSize designed =
        (QSizeF(simulation::SimulationWindow::kDesignSize) * window.ScaleFactor()).toSize();
    // At least the scaled design size, or the whole free area where that is smaller.
    QVERIFY(sim->width() >= std::min(designed.width(), free.width()));
    QVERIFY(sim->height() >= std::min(designed.height(), free.height()));

    auto *pages = sim->findChild<QTabWidget *>(QStringLiteral("planPages"));
    // The texts of the whole window must all fit their controls.
    QStringList cut = CutTexts(sim);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    // The grid shows more than eight rows of the plan.
    QVERIFY(sim->Grid().viewport()->height() > 8 * sim->Grid().rowHeight(1));
    // The plan year by year, in the grid's place.
    auto *byYear = sim->findChild<QCheckBox *>(QStringLiteral("byYearSwitch"));
    // The year table replaces the grid; its texts must fit too.
    byYear->setChecked(true);
    QTRY_VERIFY(sim->findChild<QTableView *>(QStringLiteral("yearTable"))->isVisible());
    cut = CutTexts(sim);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    byYear->setChecked(false);

    pages->setCurrentWidget(&sim->Comparison());
    QTableView *table = sim->Comparison().Table();
    // At least eight comparison rows exist, and the viewport has room for eight.
    QTRY_VERIFY(table->isVisible() && table->model()->rowCount() >= 8);
    QVERIFY(table->viewport()->height() >= 8 * table->rowHeight(0));
    cut = CutTexts(&sim->Comparison());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));

    pages->setCurrentWidget(&sim->Chart());
    chart::PlanChart *chart = sim->Chart().Chart();
    // The plot area is laid out only once the chart page is shown.
    QTRY_VERIFY(chart->plotArea().height() > 0);
    QVERIFY2(chart->plotArea().height() >= 200,
             qPrintable(QString::number(chart->plotArea().height())));
    QStringList labels;
    // Every visible text item of the chart's scene: titles, axis labels, legend.
    for (QGraphicsItem *item : sim->Chart().Canvas()->scene()->items()) {
        if (auto *text = dynamic_cast<QGraphicsTextItem *>(item); text && text->isVisible())
            labels << text->toPlainText();
    }
    QVERIFY(!labels.isEmpty());
    // None cut short with three dots or the "…" character.
    for (const QString &label : labels)
        QVERIFY2(!label.contains(QStringLiteral("...")) && !label.contains(QChar(0x2026)),
                 qPrintable(label));
    QVERIFY(fixture_.warnings.isEmpty());
}

void TestSimulation::planTypeChangesTheResults_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("timing");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("why");
    const int french = int(loan::PlanType::French);
    const int italian = int(loan::PlanType::Italian);
    // The timing values as ints, also the number of Down presses on the timing box.
    const int end = int(loan::PaymentTiming::EndOfPeriod);
    const int start = int(loan::PaymentTiming::StartOfPeriod);
    // 100000 at 5 % over 10 years, annual.
    QTest::newRow("French, as today")
        << french << end << QStringList{"Rata", "Al mese", "Totale", "Interessi"}
        << QStringList{"12950.46", "1079.20", "129504.57", "29504.57"} << QString();
    // The Italian plan repays 10000 of capital a year: first instalment 10000 + 5000 = 15000, last
    // 10000 + 500 = 10500; the interest is 5 % of 550000 of balances, 27500.
    QTest::newRow("Italian: first and last instalments")
        << italian << end << QStringList{"Prima rata", "Ultima rata", "Totale", "Interessi"}
        << QStringList{"15000.00", "10500.00", "127500.00", "27500.00"} << QString();
    // An Italian plan paid at the start of each period gives no plan and its reason.
    QTest::newRow("Italian at the start of each period: why not")
        << italian << start << QStringList{"Prima rata", "Ultima rata", "Totale", "Interessi"}
        << QStringList{"", "", "", ""}
        << "Nessun piano: ammortamento all'italiana solo con rate a fine periodo.";
}

// The plan type is chosen with the keys; the first two results take its titles, for a
// screen reader too, and an Italian plan at the start of each period says why there is
// none.
void TestSimulation::planTypeChangesTheResults() {
    QFETCH(int, type);
    QFETCH(int, timing);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, values);
    QFETCH(QString, why);
    QVERIFY(OpenByKey());
    TypeInto("amountBox", "100000");
    TypeInto("rateBox", "5");
    TypeInto("yearsBox", "10");
    // Monthly to annual, one up; then the timing and the type, down as far as asked.
    auto *frequency = Sim<QComboBox>("frequencyBox");
    frequency->setFocus();
    // Up from monthly (index 2) gives annual (index 1).
    QTest::keyClick(frequency, Qt::Key_Up);
    // Each box is stepped down from index 0 as many times as its value: the timing, then the type.
    for (const auto &[name, steps] :
         {std::pair{"timingBox", timing}, std::pair{"planTypeBox", type}}) {
        auto *box = Sim<QComboBox>(name);
        box->setFocus();
        for (int i = 0; i < steps; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->currentIndex(), steps);
    }
    // Empty for the two computable rows, the reason for the third.
    QTRY_COMPARE(Sim<QLabel>("problemLabel")->text(), why);
    // Waits on the total so every box has been updated before being checked.
    QTRY_COMPARE(Result("totalBox"), values[2]);
    const std::array<const char *, 4> boxes = {"instalmentBox", "monthlyEquivalentBox", "totalBox",
                                               "interestBox"};
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        auto *box = Sim<QLineEdit>(boxes[i]);
        QCOMPARE(box->text(), values[int(i)]);
        // The box's accessible name follows the plan type.
        QCOMPARE(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name),
                 titles[int(i)]);
        const QList<QLabel *> labels = sim_->findChildren<QLabel *>();
        // The label whose buddy is the box; its text changes with the type, e.g. "Prima rata" for
        // an Italian plan.
        const auto label = std::find_if(labels.begin(), labels.end(),
                                        [box](const QLabel *l) { return l->buddy() == box; });
        QVERIFY(label != labels.end());
        QCOMPARE((*label)->text(), titles[int(i)]);
    }
    // No prepayment, no change of rate: no scenario's TAEG.
    QVERIFY(!Sim<QLineEdit>("scenarioTaegBox")->isVisible());
    QVERIFY(fixture_.warnings.isEmpty());
}

// Rate changes are typed into their two boxes (Enter in the rate adds one, as a clerk
// goes through a list) and listed; the plan runs at each from its instalment and the
// scenario's TAEG shows beside the contract's, in room kept for it. A cap holds every
// rate down; a change past the plan is refused, naming it.
void TestSimulation::rateChangesUnderACap() {
    QVERIFY(OpenByKey());
    TypeInto("amountBox", "100000");
    TypeInto("rateBox", "5");
    TypeInto("yearsBox", "20");
    QTRY_COMPARE(Result("instalmentBox"), QStringLiteral("659.96"));
    auto *scenario = Sim<QLineEdit>("scenarioTaegBox");
    QVERIFY(!scenario->isVisible());
    // Recorded so that showing the scenario box can be checked not to move the grid.
    const QRect placeOfTheGrid = sim_->Grid().geometry();

    TypeInto("rateChangeInstalmentBox", "121");
    // Return in the instalment box moves to the rate box instead of adding.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("rateChangeRateBox"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
    // Return in the rate box adds the change and brings the focus back to the instalment box for
    // the next one.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    auto *list = Sim<QListView>("rateChangeList");
    QTRY_COMPARE(list->model()->rowCount(), 1);
    QCOMPARE(list->model()->index(0, 0).data().toString(), QStringLiteral("dalla rata 121: 7 %"));
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("rateChangeInstalmentBox"));
    // Two steps: the starting rate, then 7 % from instalment 121.
    QTRY_VERIFY(sim_->plan() && sim_->plan()->rateSteps.size() == 2);
    QCOMPARE(sim_->plan()->rateSteps[1].ratePercent, 7.0);
    QTRY_VERIFY(scenario->isVisible());
    std::string expected;
    // The expected text is formatted by the same function and style the grid's model uses.
    loan::AppendBankResult(expected, *sim_->plan(), loan::BankResult::ScenarioTaeg,
                           sim_->Grid().Model().Style());
    QCOMPARE(scenario->text(), QString::fromStdString(expected));
    QVERIFY(Result("taegBox") < scenario->text());
    QCOMPARE(Sim<QLabel>("problemLabel")->text(), QString());
    QCOMPARE(sim_->Grid().geometry(), placeOfTheGrid);

    // A cap below the change: the rate stops at it.
    TypeInto("rateCapBox", "6");
    // The plan reads the cap as the number 6.
    QTRY_VERIFY(sim_->plan() && sim_->plan()->request.rateCap == 6.0);
    // The change to 7 % is held at the 6 % cap.
    QCOMPARE(sim_->plan()->rateSteps[1].ratePercent, 6.0);
    // A change the plan does not reach: refused, named, and chosen in its list.
    TypeInto("rateChangeInstalmentBox", "241");
    TypeInto("rateChangeRateBox", "3");
    // Return adds the change from instalment 241, past the 240 of the plan.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(Sim<QLabel>("problemLabel")->text(),
                 QStringLiteral("Nessun piano: variazione di tasso su una rata fuori dal piano "
                                "(cambio di tasso 2: dalla rata 241: 3 %)."));
    // The refused change, row 1, is made current.
    QCOMPARE(list->currentIndex().row(), 1);
    // With no plan, the scenario TAEG is hidden.
    QVERIFY(!scenario->isVisible());
    // Removed, the plan comes back.
    list->setFocus();
    // Return on the list moves to the remove button, which Space then presses, removing the
    // current row, the refused one.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("removeRateChangeButton"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTRY_COMPARE(list->model()->rowCount(), 1);
    QTRY_COMPARE(Sim<QLabel>("problemLabel")->text(), QString());

    // "Aggiungi" with a box empty says what to write.
    TypeInto("rateChangeRateBox", "4");
    QTest::mouseClick(Sim<QPushButton>("addRateChangeButton"), Qt::LeftButton);
    QCOMPARE(Sim<QLabel>("rateChangeMessage")->text(),
             QStringLiteral("Cambio di tasso non aggiunto: scrivere il numero della rata da cui "
                            "vale."));
    // The focus goes to the box to fill.
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("rateChangeInstalmentBox"));
    QCOMPARE(list->model()->rowCount(), 1);
    QVERIFY(fixture_.warnings.isEmpty());
}

void TestSimulation::preAmortisationRowIsNamed_data() {
    QTest::addColumn<int>("dayCount");
    QTest::addColumn<QString>("interest");
    // 100000 at 5 % from 01/12/2024 to 31/12/2024, the start of the first period: 30 days.
    QTest::newRow("anno civile") << int(loan::DayCount::Civil) << "410.96";
    // 100000 × 5 % × 30 / 360 = 416.67 in the commercial year.
    QTest::newRow("anno commerciale") << int(loan::DayCount::Commercial) << "416.67";
}

// A disbursement before the first period: its own first row, headed "preammortamento"
// as a screen reader announces it, with the interest of the days by the day count chosen.
void TestSimulation::preAmortisationRowIsNamed() {
    QFETCH(int, dayCount);
    QFETCH(QString, interest);
    widgets::DateBox *first = OpenWithFirstDueDate();
    QVERIFY(first);
    // TabFocusReason leaves the date selected, so the typed date replaces it.
    first->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(first, QStringLiteral("2025-01-31"));
    // From 2025-01-31 the last monthly instalment is 2044-12-31.
    QTRY_COMPARE(Result("lastDueDateBox"), QStringLiteral("2044-12-31"));
    auto *check = Sim<QCheckBox>("disbursementCheck");
    check->setFocus();
    // Space ticks the disbursement box, which enables its date, reached by Tab.
    QTest::keyClick(check, Qt::Key_Space);
    QTest::keyClick(check, Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2024-12-01"));
    auto *days = Sim<QComboBox>("dayCountBox");
    days->setFocus();
    // Down steps from index 0 as many times as the day count's value.
    for (int i = 0; i < dayCount; ++i)
        QTest::keyClick(days, Qt::Key_Down);
    widgets::ScheduleGrid &grid = sim_->Grid();
    QTRY_VERIFY(sim_->plan() && sim_->plan()->request.disbursement &&
                sim_->plan()->request.dayCount == loan::DayCount(dayCount));
    // The pre-amortisation row comes first, before instalment 1.
    QTRY_COMPARE(grid.CellText(2, 0), QStringLiteral("preammortamento"));
    // The model's vertical header names the row, which is what a screen reader announces; model
    // row 1 is one row less than the grid's CellText row.
    QCOMPARE(grid.Model().headerData(1, Qt::Vertical).toString(),
             QStringLiteral("preammortamento"));
    QCOMPARE(grid.Model().headerData(2, Qt::Vertical).toString(), QStringLiteral("1"));
    // It runs to the start of the first period, a month before the first due date.
    QCOMPARE(grid.CellText(2, 1), QStringLiteral("2024-12-31"));
    QCOMPARE(grid.CellText(2, 2), interest);
    // The word is whole in its column.
    QVERIFY(grid.columnWidth(0) >= grid.fontMetrics().horizontalAdvance(*grid.CellText(2, 0)));
    QCOMPARE(Sim<QLabel>("problemLabel")->text(), QString());
}

// The switch above the grid shows the plan year by year (the first year's rows, one row
// a year, the total) in its place, and back.
void TestSimulation::planByYearSwitch() {
    QVERIFY(OpenByKey());
    TypeInto("amountBox", "100000");
    TypeInto("rateBox", "5");
    TypeInto("yearsBox", "20");
    QTRY_COMPARE(Result("instalmentBox"), QStringLiteral("659.96"));
    auto *switchBox = Sim<QCheckBox>("byYearSwitch");
    auto *years = Sim<QTableView>("yearTable");
    QVERIFY(!years->isVisible());
    switchBox->setFocus();
    QTest::keyClick(switchBox, Qt::Key_Space);
    QTRY_VERIFY(years->isVisible());
    QVERIFY(!sim_->Grid().isVisible());
    // The expected rows come from the same function the table uses.
    const std::vector<loan::YearRow> rows = loan::PlanByYear(*sim_->plan());
    QAbstractItemModel *model = years->model();
    QCOMPARE(model->rowCount(), int(rows.size()));
    // The first year's 12 instalment rows, one row each for years 2 to 20, then the total.
    QCOMPARE(model->rowCount(), 12 + 19 + 1);
    QCOMPARE(model->headerData(0, Qt::Vertical).toString(), QStringLiteral("rata 1"));
    QCOMPARE(model->headerData(12, Qt::Vertical).toString(), QStringLiteral("anno 2"));
    QCOMPARE(model->headerData(model->rowCount() - 1, Qt::Vertical).toString(),
             QStringLiteral("Totale"));
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Quota interessi"));
    // The total's interest is the plan's.
    QCOMPARE(model->index(model->rowCount() - 1, 2).data().toString(), Result("interestBox"));
    // A new plan is shown year by year at once.
    TypeInto("yearsBox", "10");
    // 10 years: 12 + 9 + 1 rows.
    QTRY_COMPARE(model->rowCount(), 12 + 9 + 1);
    switchBox->setFocus();
    QTest::keyClick(switchBox, Qt::Key_Space);
    QTRY_VERIFY(sim_->Grid().isVisible());
    QVERIFY(!years->isVisible());
}

void TestSimulation::yearViewIsCopiedExportedAndPrinted() {
    QVERIFY(OpenByKey());
    TypeInto("amountBox", "100000");
    TypeInto("rateBox", "5");
    TypeInto("yearsBox", "20");
    QTRY_COMPARE(Result("instalmentBox"), QStringLiteral("659.96"));
    auto *switchBox = Sim<QCheckBox>("byYearSwitch");
    auto *years = Sim<QTableView>("yearTable");
    switchBox->setFocus();
    QTest::keyClick(switchBox, Qt::Key_Space);
    QTRY_VERIFY(years->isVisible());

    // Ctrl+C: every year row, under the column titles, down to the total.
    years->setFocus(Qt::TabFocusReason);
    // Ctrl+A then Ctrl+C copies all rows under the column titles.
    QTest::keyClick(years, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(years, Qt::Key_C, Qt::ControlModifier);
    // Empty lines, such as one after the last row, are skipped.
    const QStringList lines = QGuiApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
    // The title line, 12 instalments of the first year, 19 years and the total.
    QCOMPARE(lines.size(), 1 + 12 + 19 + 1);
    QVERIFY2(lines.value(0).startsWith(QStringLiteral("Periodo\t")), qPrintable(lines.value(0)));
    QVERIFY2(lines.value(1).startsWith(QStringLiteral("rata 1\t")), qPrintable(lines.value(1)));
    QVERIFY2(lines.value(13).startsWith(QStringLiteral("anno 2\t")), qPrintable(lines.value(13)));
    QVERIFY2(lines.last().startsWith(QStringLiteral("Totale\t")), qPrintable(lines.last()));

    // "Esporta piano…" in the table's menu writes the year rows.
    const QString csv = QDir(QDir::tempPath()).filePath(QStringLiteral("simulazione-anni.csv"));
    QFile::remove(csv);
    sim_->GridCommands().SetFileChooser([&csv](QWidget *, const QString &) {
        return std::optional<widgets::ExportTarget>(
            widgets::ExportTarget{csv, exports::FileFormat::Csv});
    });
    // Shift+F10 on the table opens its context menu; the export item is picked by its exact text.
    UseMenu([years] { QTest::keyClick(years, Qt::Key_F10, Qt::ShiftModifier); },
            widgets::kExportActionText);
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString exported = QString::fromUtf8(file.readAll());
    QVERIFY2(exported.contains(QStringLiteral("\nanno 2,")) &&
                 exported.contains(QStringLiteral("\nTotale,")),
             qPrintable(exported.left(600)));
    file.close();
    QFile::remove(csv);

    // Ctrl+P prints the year rows.
    sim_->SetPrinterChooser([this](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(fixture_.pdf);
        return true;
    });
    // The menu gone and the window active again, as a shortcut needs.
    QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
    sim_->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(sim_));
    years->setFocus();
    QTest::keyClick(years, Qt::Key_P, Qt::ControlModifier);
    // A long wait, and on failure the active window, the focus and any modal dialog are named.
    QTRY_VERIFY2_WITH_TIMEOUT(
        QFile::exists(fixture_.pdf),
        qPrintable(QStringLiteral("no PDF; active window %1, focus %2, modal %3")
                       .arg(QApplication::activeWindow()
                                ? QApplication::activeWindow()->objectName()
                                : QStringLiteral("none"),
                            QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                        : QStringLiteral("none"),
                            QApplication::activeModalWidget()
                                ? QApplication::activeModalWidget()->windowTitle()
                                : QStringLiteral("none"))),
        60000);
    const PdfWords pdf = ReadPdfWords(fixture_.pdf);
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    QStringList words;
    // Words from every page, since the year rows may run over more than one.
    for (const QStringList &page : WordsByPage(pdf))
        words << page;
    const QString text = words.join(u' ');
    for (const char *expected : {"rata 1", "anno 2", "anno 20", "Totale"}) {
        QVERIFY2(text.contains(QString::fromUtf8(expected)),
                 qPrintable(QString::fromUtf8(expected) + QStringLiteral(" in ") + text));
    }
    QVERIFY(fixture_.warnings.isEmpty());
}

// Makes the application and runs every private slot, with init and cleanup around each.
QTEST_MAIN(TestSimulation)
#include "tst_simulation.moc"
