/*
 * Builds and runs the simulation window: a scrolling column of loan inputs with prepayment and
 * rate-change lists, a grid of result boxes, and tabbed pages holding the plan, a comparison and a
 * chart. Each input writes its term into a RequestForm, whose edited signal restarts a single-shot
 * timer; once typing pauses, ComputeNow reads the request once, computes a plan from it and the
 * previous results, fills the result boxes and the problem line, refreshes the grid and whichever
 * of the chart or year table is visible, and emits planChanged. When the form's request is
 * replaced whole, ShowRequest copies it back into the inputs with their signals blocked. An event
 * filter gives the inputs the main window's Enter and number-key rules, and gives the year table
 * its copy and menu keys. Prepare builds and draws the window once off screen, so ShowBeside only
 * has to place and show it.
 */
#include "simulation/simulation_window.h"

#include "calc/plan_words.h"
#include "calc/typed_date.h"
#include "chart/chart_picture.h"
#include "chart/plan_chart_view.h"
#include "common/number_text.h"
#include "comparison/comparison_view.h"
#include "qttext/text_style.h"
#include "qttext/utf8_text.h"
#include "simulation/request_form.h"
#include "simulation/scenario_document.h"
#include "widgets/context_menu_key.h"
#include "widgets/date_box.h"
#include "widgets/grid_actions.h"
#include "widgets/key_rule.h"
#include "widgets/message_line.h"
#include "widgets/read_only_box.h"
#include "widgets/schedule_grid.h"
#include "widgets/window_place.h"
#include "widgets/year_model.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDate>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <string_view>
#include <tuple>

namespace simulation {

namespace {

using qttext::FromUtf8;

// A page shown beside the window's own controls keeps no Alt letters of its own: its
// buttons' "Stampa", "Copia" and the like would share letters with the window's, and
// Alt would then only move between them. Its keys (Ctrl+C) and Tab still reach them.
void DropAltLetters(QWidget *page) {
    // Removes each single ampersand (an Alt letter's mark) but keeps each doubled one, which
    // stands for a literal ampersand. The pairs are first parked under a control character so that
    // remove(u'&') cannot split them, then restored. For example "&Copia && esporta" becomes
    // "Copia && esporta".
    const auto plain = [](QString text) {
        return text.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
            .remove(u'&')
            .replace(QStringLiteral("\x01"), QStringLiteral("&&"));
    };
    // findChildren searches the whole tree under the page, so nested buttons lose their Alt
    // letters too.
    for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
        button->setText(plain(button->text()));
    }
    for (QLabel *label : page->findChildren<QLabel *>()) {
        // Only a label with a buddy turns its ampersand into an Alt letter for another control, so
        // only those labels are rewritten; every other label keeps its text unchanged.
        if (label->buddy() != nullptr) {
            label->setText(plain(label->text()));
        }
    }
}

// The decimal-comma warning of the main window's input boxes.
const QString kCommaWarningText = QStringLiteral("Usare il punto al posto della virgola decimale!");
// Title of the message that eventFilter shows when ClassifyKey answers WarnAndDiscard for a number
// box.
const QString kCommaWarningTitle = QStringLiteral("Separazione decimale");

// A choice box's items, in the order of the enum's values.
template <typename Value, std::size_t N, typename Field>
QStringList ChoiceTexts(const std::array<Value, N> &values, Field field) {
    // The order of `values` must match the enum's numeric order, because BuildInputs casts a box's
    // current index straight to the enum and ShowRequest casts the enum straight back to an index.
    QStringList texts;
    for (const Value value : values) {
        // `field` is a pointer to a member of the words struct (for example
        // &loan::FrequencyWords::choice), read from each value's words through .*.
        texts << FromUtf8(loan::WordsOf(value).*field);
    }
    return texts;
}

// How a mistake names the term at fault, by loan::RequestTerm: the input's label (%1,
// for a prepayment, its place in the list).
const std::array<QString, loan::kRequestTermCount> kTermNames = {
    QStringLiteral("Importo"),
    QStringLiteral("Tasso (TAN) %"),
    QStringLiteral("Anni"),
    QStringLiteral("Prima scadenza"),
    QStringLiteral("Spese iniziali"),
    QStringLiteral("Spese per rata"),
    QStringLiteral("Importo dell'anticipo %1"),
    QStringLiteral("Rata dell'anticipo %1"),
    QStringLiteral("Rata del cambio di tasso %1"),
    QStringLiteral("Tasso del cambio di tasso %1"),
    QStringLiteral("Tetto %"),
    QStringLiteral("Erogazione")};

// The result boxes' names: the main window's four, then the bank's terms'.
constexpr std::array<loan::BankResult, 7> kBankResultOrder = {
    loan::BankResult::Tae,
    loan::BankResult::Taeg,
    loan::BankResult::InstalmentAfterPrepayments,
    loan::BankResult::InterestSaved,
    loan::BankResult::InstalmentCount,
    loan::BankResult::LastDueDate,
    loan::BankResult::ScenarioTaeg};
// One object name per result box, in the boxes' order: first the four main results, then the seven
// bank results in kBankResultOrder's order. The last entry is the scenario TAEG box that
// kScenarioTaegBox indexes.
constexpr std::array<const char *, kResultBoxes> kResultObjectNames = {"instalmentBox",
                                                                       "monthlyEquivalentBox",
                                                                       "totalBox",
                                                                       "interestBox",
                                                                       "taeBox",
                                                                       "taegBox",
                                                                       "lowerInstalmentBox",
                                                                       "interestSavedBox",
                                                                       "instalmentCountBox",
                                                                       "lastDueDateBox",
                                                                       "scenarioTaegBox"};
// The box shown only for the plans that have its result, in room kept for it.
constexpr std::size_t kScenarioTaegBox = kResultBoxes - 1;

// The inputs' column: as wide as its inputs need, with some air for the numbers typed
// and room for the scroll bar that comes when the window is too low for them all; never
// scrolled across.
class InputColumn : public QScrollArea {
public:
    explicit InputColumn(QWidget *parent)
        : QScrollArea(parent) {
        setObjectName(QStringLiteral("inputColumn"));
        setFrameShape(QFrame::NoFrame);
        // The page is stretched to the viewport's width, so its rows are never cut off across, and
        // with the horizontal bar always off only a vertical bar can ever appear.
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Fixed across, so the column keeps the width that Width() computes and every extra pixel
        // of the window's width goes to the plan beside it.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        // A column of controls, not a document: no focus of its own.
        setFocusPolicy(Qt::NoFocus);
    }

    // Asks for the page's full height, so a window tall enough shows every input with no
    // scrolling.
    QSize sizeHint() const override { return {Width(), widget()->sizeHint().height()}; }
    QSize minimumSizeHint() const override {
        // Lets the window shrink until only about four text lines of inputs show, or fewer if the
        // page needs less; whatever does not fit is reached by scrolling.
        return {Width(),
                std::min(widget()->minimumSizeHint().height(), 4 * fontMetrics().height())};
    }

private:
    // The page's narrowest width, plus two lines' height as air for long numbers, plus a vertical
    // scroll bar's width and both frame edges. The bar's width is counted even while no bar shows,
    // so the column does not widen when one appears. For example a 300-pixel page, 16-pixel lines,
    // a 15-pixel bar and no frame give 300 + 32 + 15 = 347 pixels.
    int Width() const {
        return widget()->minimumSizeHint().width() + 2 * fontMetrics().height() +
               style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 2 * frameWidth();
    }
};

loan::Date TodayDate() {
    const QDate today = QDate::currentDate();
    // Qt's month and day are always positive, so the unsigned casts keep their values when
    // building the loan library's chrono date.
    return loan::Date{std::chrono::year(today.year()),
                      std::chrono::month(static_cast<unsigned>(today.month())),
                      std::chrono::day(static_cast<unsigned>(today.day()))};
}

} // namespace

SimulationWindow::SimulationWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , warn_([this](const QString &text, const QString &title) {
        // The window's own default warning: a message box over this window.
        QMessageBox::warning(this, title, text);
    })
    , documents_(this, [this](const QString &text, const QString &title) { warn_(text, title); })
    , form_(new RequestForm(this))
    , computeTimer_(new QTimer(this)) {
    setObjectName(QStringLiteral("simulationWindow"));
    setWindowTitle(kWindowTitle);
    setAccessibleName(kWindowTitle);

    // Single-shot and restarted by every edit (ScheduleCompute), so the plan is computed once
    // typing has paused for kTypingPauseMs instead of on every key.
    computeTimer_->setSingleShot(true);
    computeTimer_->setInterval(kTypingPauseMs);
    connect(computeTimer_, &QTimer::timeout, this, &SimulationWindow::ComputeNow);
    connect(form_, &RequestForm::edited, this, &SimulationWindow::ScheduleCompute);
    // A request replaced whole in the form is copied back into the inputs, which would otherwise
    // keep showing the old terms.
    connect(form_, &RequestForm::replaced, this, &SimulationWindow::ShowRequest);

    // Why there is no plan: two lines kept, beside the printing.
    problem_ = new widgets::MessageLine(2, this);
    problem_->setObjectName(QStringLiteral("problemLabel"));
    problem_->setAccessibleName(QStringLiteral("Perché non c'è un piano"));

    // The inputs sit on one page inside the scrolling column; the rate-change group gets stretch
    // factor 1, so any spare height goes to it and not between the three groups.
    auto *inputs = new InputColumn(this);
    auto *inputPage = new QWidget(inputs);
    auto *inputLayout = new QVBoxLayout(inputPage);
    inputLayout->setContentsMargins(0, 0, 0, 0);
    inputLayout->addWidget(BuildInputs());
    inputLayout->addWidget(BuildPrepayments());
    inputLayout->addWidget(BuildRateChanges(), 1);
    inputs->setWidget(inputPage);
    QWidget *results = BuildResults();

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("planPages"));
    pages_->addTab(BuildPlanPage(), QStringLiteral("Piano"));
    comparison_ = new comparison::ComparisonView(this);
    // Like the document service, the comparison's lambda reads warn_ when it speaks, so it follows
    // a later SetWarningFunction.
    comparison_->SetWarning(
        [this](const QString &text, const QString &title) { warn_(text, title); });
    comparison_->SetDocumentService(documents_);
    // Run after the page has built its controls, so every button and buddied label it made loses
    // its Alt letter.
    DropAltLetters(comparison_);
    addPage(comparison_, QStringLiteral("Confronto"));
    chart_ = new chart::PlanChartView(documents_, this);
    DropAltLetters(chart_);
    addPage(chart_, QStringLiteral("Grafico"));
    // The chart is drawn only while its page is current: switching to the page hands it the
    // current plan if it holds a different one.
    connect(pages_, &QTabWidget::currentChanged, this, &SimulationWindow::ShowChartIfVisible);

    printActions_ = new widgets::PrintActions(
        this,
        [this](int) {
            // Called at print time, whatever the panel number: the plan the grid is showing at
            // that moment, with the print style the switches give at that moment.
            const std::shared_ptr<const loan::Plan> plan = grid_->Model().PlanShown();
            return widgets::PrintActions::Panel{plan, PrintStyleOf(plan), grid_};
        },
        [] { return 1; }, documents_);
    print_ = new QPushButton(QStringLiteral("&Stampa…"), this);
    print_->setObjectName(QStringLiteral("printButton"));
    print_->setAccessibleName(QStringLiteral("Stampa il piano della simulazione"));
    print_->setToolTip(
        QStringLiteral("Stampa il piano (Ctrl+P); anteprima e PDF nel menu del tasto destro"));
    print_->setAutoDefault(true);
    // The button and the menu attached to it both name panel 1, the one panel the count function
    // reports.
    connect(print_, &QPushButton::clicked, this, [this] { printActions_->Print(1); });
    printActions_->AttachMenu(print_, 1);
    printChart_ = new QCheckBox(QStringLiteral("Con i&l grafico"), this);
    printChart_->setObjectName(QStringLiteral("printChartBox"));
    printChart_->setToolTip(
        QStringLiteral("Stampa il grafico del piano su una pagina propria, dopo il piano"));

    // The scenario document is made over this window and provides the menu of the Scenario button
    // below.
    scenario_ = new ScenarioDocument(this);
    // The scenario's messages go where the window's go.
    scenario_->SetWarningFunction(
        [this](const QString &text, const QString &title) { warn_(text, title); });
    auto *scenarioButton = new QPushButton(QStringLiteral("Scenario"), this);
    scenarioButton->setMenu(scenario_->Menu());
    // A row of its own between the results and the pages: the Scenario button, the problem line,
    // which takes all spare width, and the printing controls.
    auto *printing = new QHBoxLayout;
    printing->addWidget(scenarioButton);
    printing->addWidget(problem_, 1);
    printing->addWidget(printChart_);
    printing->addWidget(print_);
    auto *plan = new QVBoxLayout;
    plan->addWidget(results);
    plan->addLayout(printing);
    // The plan's pages take the spare height, below the results and the printing row.
    plan->addWidget(pages_, 1);
    auto *columns = new QHBoxLayout;
    columns->addWidget(inputs);
    columns->addLayout(plan, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);

    // Enter moves on from every input, as in the main window.
    for (QWidget *input : std::initializer_list<QWidget *>{
             frequency_, timing_, planType_, hasFirstDue_, firstDue_, hasDisbursement_,
             disbursement_, dayCount_, prepaymentList_, lowerInstalment_, shorterDuration_,
             rateChangeList_, printChart_, byYear_}) {
        // Enter moves on from combo boxes, check and radio buttons, lists and the by-year switch
        // through eventFilter; the number boxes installed the same filter in NumberBox.
        input->installEventFilter(this);
    }
    // Tab order and column widths need every widget already built, so they come last, after which
    // the window takes its design size and the amount box the focus.
    SetTabOrder();
    SetColumnWidths();
    resize(kDesignSize);
    amount_->setFocus();
}

void SimulationWindow::SetTabOrder() {
    // Inputs top to bottom, the prepayments, then the printing and the plan's pages. The
    // result boxes are read, not tab stops.
    const std::vector<QWidget *> order = {amount_,
                                          rate_,
                                          years_,
                                          frequency_,
                                          timing_,
                                          planType_,
                                          hasFirstDue_,
                                          firstDue_,
                                          hasDisbursement_,
                                          disbursement_,
                                          dayCount_,
                                          upfrontCosts_,
                                          instalmentCosts_,
                                          prepaymentAmount_,
                                          prepaymentInstalment_,
                                          addPrepayment_,
                                          prepaymentList_,
                                          removePrepayment_,
                                          lowerInstalment_,
                                          shorterDuration_,
                                          rateChangeInstalment_,
                                          rateChangeRate_,
                                          addRateChange_,
                                          rateChangeList_,
                                          removeRateChange_,
                                          rateCap_,
                                          printChart_,
                                          print_,
                                          pages_,
                                          byYear_,
                                          grid_,
                                          yearTable_};
    // Chains each widget to the next: setTabOrder(a, b) puts b right after a, so N widgets take N
    // - 1 calls, and the i + 1 test keeps the unsigned index from wrapping on an empty list.
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }
}

QWidget *SimulationWindow::BuildInputs() {
    auto *group = new QGroupBox(QStringLiteral("Mutuo"), this);
    group->setObjectName(QStringLiteral("loanGroup"));
    auto *form = new QFormLayout(group);
    // Each number box writes its text into the form on every change, which restarts the compute
    // timer.
    amount_ = NumberBox("amountBox", QStringLiteral("Importo"), &RequestForm::SetAmount);
    rate_ =
        NumberBox("rateBox", QStringLiteral("Tasso annuo nominale (TAN) %"), &RequestForm::SetRate);
    years_ = NumberBox("yearsBox", QStringLiteral("Anni"), &RequestForm::SetYears);
    // QFormLayout turns each text into a label whose buddy is the box, so the ampersand gives the
    // box its Alt letter.
    form->addRow(QStringLiteral("&Importo"), amount_);
    form->addRow(QStringLiteral("&Tasso (TAN) %"), rate_);
    form->addRow(QStringLiteral("&Anni"), years_);

    // Builds a combo box with its items and starting index; its connection to the form is made
    // afterwards, so the starting index writes nothing into the form.
    const auto choiceBox = [this](const char *name, const QString &accessibleName,
                                  const QStringList &choices, int current) {
        auto *box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setAccessibleName(accessibleName);
        box->addItems(choices);
        box->setCurrentIndex(current);
        return box;
    };
    // The starting index is the enum's own value: Monthly's place in kAllFrequencies must equal
    // its numeric value, since index changes are cast straight back to loan::Frequency.
    frequency_ = choiceBox("frequencyBox", QStringLiteral("Frequenza delle rate"),
                           ChoiceTexts(loan::kAllFrequencies, &loan::FrequencyWords::choice),
                           static_cast<int>(loan::Frequency::Monthly));
    form->addRow(QStringLiteral("&Frequenza"), frequency_);
    timing_ = choiceBox("timingBox", QStringLiteral("Pagamento"),
                        ChoiceTexts(loan::kAllTimings, &loan::TimingWords::choice), 0);
    // Each choice box's index is cast to its enum and written into the form; the timing box is
    // wired here too, before its row is added.
    connect(frequency_, &QComboBox::currentIndexChanged, form_,
            [this](int index) { form_->SetFrequency(static_cast<loan::Frequency>(index)); });
    connect(timing_, &QComboBox::currentIndexChanged, form_,
            [this](int index) { form_->SetTiming(static_cast<loan::PaymentTiming>(index)); });
    form->addRow(QStringLiteral("&Pagamento"), timing_);
    planType_ = choiceBox("planTypeBox", QStringLiteral("Ammortamento"),
                          ChoiceTexts(loan::kAllPlanTypes, &loan::PlanTypeWords::choice),
                          static_cast<int>(loan::PlanType::French));
    connect(planType_, &QComboBox::currentIndexChanged, form_,
            [this](int index) { form_->SetPlanType(static_cast<loan::PlanType>(index)); });
    form->addRow(QStringLiteral("Ammortam&ento"), planType_);

    // The check box itself is the row's label, so the date box sits beside it and is enabled only
    // while the check is ticked.
    hasFirstDue_ = new QCheckBox(QStringLiteral("Pri&ma scadenza"), this);
    hasFirstDue_->setObjectName(QStringLiteral("firstDueCheck"));
    firstDue_ =
        OptionalDate(hasFirstDue_, "firstDueDate", QStringLiteral("Data della prima scadenza"),
                     &RequestForm::SetFirstDueDate);
    form->addRow(hasFirstDue_, firstDue_);
    // Pre-amortisation: the amount paid out before the first period begins.
    hasDisbursement_ = new QCheckBox(QStringLiteral("Eroga&zione"), this);
    hasDisbursement_->setObjectName(QStringLiteral("disbursementCheck"));
    hasDisbursement_->setToolTip(
        QStringLiteral("Data in cui è versato l'importo, prima dell'inizio del primo periodo: "
                       "gli interessi dei giorni fino ad allora sono il preammortamento"));
    disbursement_ =
        OptionalDate(hasDisbursement_, "disbursementDate", QStringLiteral("Data dell'erogazione"),
                     &RequestForm::SetDisbursement);
    form->addRow(hasDisbursement_, disbursement_);
    // The day count is read for the pre-amortisation days between the disbursement date and the
    // first period.
    dayCount_ = choiceBox("dayCountBox", QStringLiteral("Giorni dell'anno per il preammortamento"),
                          ChoiceTexts(loan::kAllDayCounts, &loan::DayCountWords::choice),
                          static_cast<int>(loan::DayCount::Civil));
    connect(dayCount_, &QComboBox::currentIndexChanged, form_,
            [this](int index) { form_->SetDayCount(static_cast<loan::DayCount>(index)); });
    form->addRow(QStringLiteral("Giorni"), dayCount_);

    // The upfront and per-instalment costs are single amounts written into the form like any other
    // number.
    upfrontCosts_ = NumberBox("upfrontCostsBox", QStringLiteral("Spese iniziali"),
                              &RequestForm::SetUpfrontCosts);
    upfrontCosts_->setToolTip(
        QStringLiteral("Istruttoria, perizia e imposta sostitutiva, in un solo importo"));
    instalmentCosts_ = NumberBox("instalmentCostsBox", QStringLiteral("Spese per rata"),
                                 &RequestForm::SetCostsPerInstalment);
    instalmentCosts_->setToolTip(
        QStringLiteral("Incasso rata e assicurazione, in un solo importo per rata"));
    form->addRow(QStringLiteral("Spese i&niziali"), upfrontCosts_);
    form->addRow(QStringLiteral("Spese per &rata"), instalmentCosts_);
    return group;
}

QLineEdit *SimulationWindow::NumberBox(const char *name, const QString &accessibleName,
                                       void (RequestForm::*write)(const QString &)) {
    auto *box = new QLineEdit(this);
    box->setObjectName(QString::fromLatin1(name));
    box->setAlignment(Qt::AlignRight);
    // Input methods off, so each key reaches eventFilter as a plain key press that ClassifyKey can
    // judge.
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
    box->setAccessibleName(accessibleName);
    // Every number box takes its keys through eventFilter: Enter moves on or adds a row, and a
    // decimal comma is warned about and dropped.
    box->installEventFilter(this);
    // A null `write` is for the lists' entry boxes, whose text reaches the form only when Add
    // takes the row.
    if (write != nullptr) {
        connect(box, &QLineEdit::textChanged, form_, write);
    }
    return box;
}

widgets::DateBox *
SimulationWindow::OptionalDate(QCheckBox *check, const char *name, const QString &accessibleName,
                               void (RequestForm::*write)(std::optional<std::string>)) {
    auto *box = new widgets::DateBox(this);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(accessibleName);
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
    // Starts at today, so the tooltip's example is a real date written in the box's own layout.
    box->SetDate(TodayDate());
    box->setToolTip(QStringLiteral("Per esempio %1, o AAAA-MM-GG; Alt+Giù apre il calendario")
                        .arg(box->text()));
    // Disabled until its check box is ticked; the toggle connection keeps the two in step.
    box->setEnabled(false);
    connect(check, &QCheckBox::toggled, box, &QWidget::setEnabled);
    // The form, not the window: the connection lives as long as the form does.
    const auto writeDate = [form = form_, check, box, write] {
        // Unticked sends no date at all; ticked sends the box's text in the request's own form.
        // Both the toggle and every text change send it again.
        std::optional<std::string> date;
        if (check->isChecked()) {
            date = box->RequestText();
        }
        (form->*write)(std::move(date));
    };
    connect(check, &QCheckBox::toggled, form_, writeDate);
    connect(box, &QLineEdit::textChanged, form_, writeDate);
    return box;
}

QWidget *SimulationWindow::BuildPrepayments() {
    auto *group = new QGroupBox(QStringLiteral("Anticipi"), this);
    group->setObjectName(QStringLiteral("prepaymentGroup"));
    auto *form = new QFormLayout(group);
    // What the window did with the prepayments of its own accord, or why one was not
    // added: three lines kept, at the group's end.
    prepaymentMessage_ = new widgets::MessageLine(3, this);
    prepaymentMessage_->setObjectName(QStringLiteral("prepaymentMessage"));
    prepaymentMessage_->setAccessibleName(QStringLiteral("Avviso sugli anticipi"));
    // nullptr for `write`: these boxes hold a row being typed, not a term of the request.
    prepaymentAmount_ =
        NumberBox("prepaymentAmountBox", QStringLiteral("Importo dell'anticipo"), nullptr);
    prepaymentInstalment_ = NumberBox("prepaymentInstalmentBox",
                                      QStringLiteral("Rata con cui è pagato l'anticipo"), nullptr);
    addPrepayment_ = ListButton(QStringLiteral("A&ggiungi"), "addPrepaymentButton",
                                QStringLiteral("Aggiungi l'anticipo"));
    prepaymentList_ =
        TermList(form_->Prepayments(), "prepaymentList", QStringLiteral("Elenco degli anticipi"));
    removePrepayment_ = ListButton(QStringLiteral("Rimuo&vi"), "removePrepaymentButton",
                                   QStringLiteral("Rimuovi l'anticipo scelto"));
    // The list's entry as Add and WireList use it: its two boxes, the list, the message line, the
    // words of the complaint, and how the form adds and removes a row.
    prepaymentEntry_ = {prepaymentAmount_,
                        prepaymentInstalment_,
                        prepaymentList_,
                        prepaymentMessage_,
                        QStringLiteral("Anticipo non aggiunto"),
                        QStringLiteral("l'importo"),
                        QStringLiteral("il numero della rata con cui è pagato"),
                        [this](std::string amount, std::string instalment) {
                            form_->AddPrepayment({std::move(amount), std::move(instalment)});
                        },
                        [this](int row) { form_->RemovePrepayment(row); }};
    // WireList captures a reference to the member prepaymentEntry_, so its lambdas read the entry
    // filled just above.
    WireList(prepaymentEntry_, addPrepayment_, removePrepayment_);
    const auto effectText = [](loan::PrepaymentEffect effect) {
        return FromUtf8(loan::WordsOf(effect).button);
    };
    lowerInstalment_ = new QRadioButton(effectText(loan::PrepaymentEffect::LowerInstalment), this);
    lowerInstalment_->setObjectName(QStringLiteral("lowerInstalmentButton"));
    lowerInstalment_->setChecked(true);
    shorterDuration_ = new QRadioButton(effectText(loan::PrepaymentEffect::ShorterDuration), this);
    shorterDuration_->setObjectName(QStringLiteral("shorterDurationButton"));
    // Both radios share this window as parent, so they are exclusive: checking either one toggles
    // lowerInstalment_, and its signal alone covers both choices.
    connect(lowerInstalment_, &QRadioButton::toggled, form_, [this](bool lower) {
        form_->SetPrepaymentEffect(lower ? loan::PrepaymentEffect::LowerInstalment
                                         : loan::PrepaymentEffect::ShorterDuration);
    });

    form->addRow(QStringLiteral("Imp&orto"), prepaymentAmount_);
    // A label of its own, so the instalment box and the add button share one row while the label's
    // Alt letter still goes to the box.
    auto *instalmentLabel = new QLabel(QStringLiteral("&Con la rata n°"), this);
    instalmentLabel->setBuddy(prepaymentInstalment_);
    auto *instalment = new QHBoxLayout;
    instalment->addWidget(prepaymentInstalment_, 1);
    instalment->addWidget(addPrepayment_);
    form->addRow(instalmentLabel, instalment);
    // The list across the form, then the remove button on a row of its own.
    AddListRows(*form, prepaymentList_, removePrepayment_);
    form->addRow(lowerInstalment_);
    form->addRow(shorterDuration_);
    form->addRow(prepaymentMessage_);
    return group;
}

QWidget *SimulationWindow::BuildRateChanges() {
    auto *group = new QGroupBox(QStringLiteral("Tasso variabile"), this);
    group->setObjectName(QStringLiteral("rateChangeGroup"));
    auto *form = new QFormLayout(group);
    rateChangeMessage_ = new widgets::MessageLine(2, this);
    rateChangeMessage_->setObjectName(QStringLiteral("rateChangeMessage"));
    rateChangeMessage_->setAccessibleName(QStringLiteral("Avviso sui cambi di tasso"));
    rateChangeInstalment_ = NumberBox("rateChangeInstalmentBox",
                                      QStringLiteral("Rata da cui vale il nuovo tasso"), nullptr);
    rateChangeRate_ = NumberBox("rateChangeRateBox", QStringLiteral("Nuovo tasso %"), nullptr);
    addRateChange_ = ListButton(QStringLiteral("Aggiungi"), "addRateChangeButton",
                                QStringLiteral("Aggiungi il cambio di tasso"));
    // The list view shows the form's own rate-change model, so rows added or removed through the
    // form appear at once.
    rateChangeList_ = TermList(form_->RateChanges(), "rateChangeList",
                               QStringLiteral("Elenco dei cambi di tasso"));
    removeRateChange_ = ListButton(QStringLiteral("Rimuovi"), "removeRateChangeButton",
                                   QStringLiteral("Rimuovi il cambio di tasso scelto"));
    rateChangeEntry_ = {rateChangeInstalment_,
                        rateChangeRate_,
                        rateChangeList_,
                        rateChangeMessage_,
                        QStringLiteral("Cambio di tasso non aggiunto"),
                        QStringLiteral("il numero della rata da cui vale"),
                        QStringLiteral("il nuovo tasso"),
                        [this](std::string instalment, std::string rate) {
                            form_->AddRateChange({std::move(instalment), std::move(rate)});
                        },
                        [this](int row) { form_->RemoveRateChange(row); }};
    WireList(rateChangeEntry_, addRateChange_, removeRateChange_);
    // The rate cap is a term of the request like the amount, written into the form on every
    // change.
    rateCap_ =
        NumberBox("rateCapBox", QStringLiteral("Tetto del tasso %"), &RequestForm::SetRateCap);
    rateCap_->setToolTip(QStringLiteral("Nessun tasso del piano, il primo compreso, lo supera"));

    form->addRow(QStringLiteral("Cam&bio dalla rata n°"), rateChangeInstalment_);
    auto *rate = new QHBoxLayout;
    rate->addWidget(rateChangeRate_, 1);
    rate->addWidget(addRateChange_);
    auto *rateLabel = new QLabel(QStringLiteral("Nuovo tasso %"), this);
    rateLabel->setBuddy(rateChangeRate_);
    // The rate box and the add button share a row, as in the prepayment group.
    form->addRow(rateLabel, rate);
    AddListRows(*form, rateChangeList_, removeRateChange_);
    form->addRow(QStringLiteral("Tetto (ma&x) %"), rateCap_);
    form->addRow(rateChangeMessage_);
    return group;
}

QPushButton *SimulationWindow::ListButton(const QString &text, const char *name,
                                          const QString &accessibleName) {
    auto *button = new QPushButton(text, this);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(accessibleName);
    button->setAutoDefault(true);
    return button;
}

QListView *SimulationWindow::TermList(QAbstractItemModel &model, const char *name,
                                      const QString &accessibleName) {
    auto *list = new QListView(this);
    list->setModel(&model);
    list->setObjectName(QString::fromLatin1(name));
    list->setAccessibleName(accessibleName);
    // No editing in place: rows change only through the add and remove buttons.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A few rows high, so that the groups fit a low screen.
    list->setMaximumHeight(5 * list->fontMetrics().height());
    return list;
}

void SimulationWindow::AddListRows(QFormLayout &form, QListView *list, QPushButton *remove) {
    // The list spans the whole form row; the remove button goes on a row of its own, pushed to the
    // right by the stretch.
    form.addRow(list);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(remove);
    form.addRow(row);
}

void SimulationWindow::WireList(const ListEntry &entry, QPushButton *add, QPushButton *remove) {
    connect(add, &QPushButton::clicked, this, [this, &entry] { Add(entry); });
    connect(remove, &QPushButton::clicked, this,
            [&entry] { entry.remove(entry.list->currentIndex().row()); });
    // A complaint about a row not added goes once either box is typed into.
    for (QLineEdit *box : {entry.first, entry.second}) {
        // textEdited fires only on the user's typing, not on setText or clear, so the complaint
        // stays until one of the boxes is actually typed into.
        connect(box, &QLineEdit::textEdited, this, [&entry] { entry.message->Say({}); });
    }
}

QWidget *SimulationWindow::BuildResults() {
    // Six across, each title above its box: the results take little of the height the
    // plan's pages need.
    auto *group = new QGroupBox(QStringLiteral("Risultati"), this);
    group->setObjectName(QStringLiteral("resultGroup"));
    auto *grid = new QGridLayout(group);
    // Box i goes in row 2 × (i / 6) with its box in the row below, column i % 6; for example box 7
    // has its title in row 2 and its box in row 3, column 1.
    constexpr int kAcross = 6;
    std::array<QString, kResultBoxes> titles;
    // Titles in the order of kResultObjectNames: the main results' titles first, then the bank
    // results' in kBankResultOrder's order.
    for (std::size_t i = 0; i < loan::kResultTitles.size(); ++i) {
        titles[i] = FromUtf8(loan::kResultTitles[i]);
    }
    for (std::size_t i = 0; i < kBankResultOrder.size(); ++i) {
        titles[loan::kResultTitles.size() + i] =
            FromUtf8(loan::BankResultTitle(kBankResultOrder[i]));
    }
    for (std::size_t i = 0; i < kResultBoxes; ++i) {
        auto *box = new widgets::ReadOnlyBox(this);
        box->setObjectName(QString::fromLatin1(kResultObjectNames[i]));
        box->setAccessibleName(titles[i]);
        box->setAlignment(Qt::AlignRight);
        // Read and selected with the mouse, read by a screen reader; no tab stop.
        box->setFocusPolicy(Qt::ClickFocus);
        auto *label = new QLabel(titles[i], this);
        label->setBuddy(box);
        const int row = 2 * (static_cast<int>(i) / kAcross);
        const int column = static_cast<int>(i) % kAcross;
        grid->addWidget(label, row, column);
        grid->addWidget(box, row + 1, column);
        // Every column gets the same stretch, so the six share the width evenly.
        grid->setColumnStretch(column, 1);
        results_[i] = box;
        resultTitles_[i] = label;
    }
    // The scenario TAEG box and its title start hidden but keep their room, so ShowResults can
    // show them without moving the other boxes.
    for (QWidget *shown : {static_cast<QWidget *>(results_[kScenarioTaegBox]),
                           static_cast<QWidget *>(resultTitles_[kScenarioTaegBox])}) {
        QSizePolicy policy = shown->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        shown->setSizePolicy(policy);
        shown->hide();
    }
    return group;
}

QWidget *SimulationWindow::BuildPlanPage() {
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("planPage"));
    grid_ = new widgets::ScheduleGrid(page);
    grid_->setObjectName(QStringLiteral("simulationGrid"));
    grid_->setAccessibleName(QStringLiteral("Piano di restituzione della simulazione"));
    // The grid's copy, export and menu actions, using the document service.
    gridActions_ = new widgets::GridActions(grid_, documents_);
    // The plan year by year, as the pre-contract sheet gives it, in place of the grid.
    byYear_ = new QCheckBox(QStringLiteral("Piano per anno"), page);
    byYear_->setObjectName(QStringLiteral("byYearSwitch"));
    byYear_->setToolTip(QStringLiteral(
        "Le rate del primo anno, poi una riga per anno e il totale, come nel prospetto "
        "informativo"));
    // The year-by-year model is filled only while the switch is on (ShowYearsIfVisible).
    yearModel_ = new widgets::YearModel(this);
    yearTable_ = new QTableView(page);
    yearTable_->setObjectName(QStringLiteral("yearTable"));
    yearTable_->setAccessibleName(QStringLiteral("Piano per anno della simulazione"));
    yearTable_->setModel(yearModel_);
    yearTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    yearTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The period is its first column already.
    yearTable_->verticalHeader()->hide();
    yearTable_->hide();
    // Its copy and export are the grid's, of the plan year by year.
    yearTable_->installEventFilter(this);
    // The table's context menu lists its own actions, copy and export.
    yearTable_->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *copyYears = new QAction(widgets::kCopyActionText, yearTable_);
    copyYears->setShortcut(QKeySequence::Copy);
    // The action's Ctrl+C applies only while the table has focus, so it does not take the grid's
    // or the input boxes' Ctrl+C.
    copyYears->setShortcutContext(Qt::WidgetShortcut);
    connect(copyYears, &QAction::triggered, this, &SimulationWindow::CopyYears);
    auto *exportYears = new QAction(widgets::kExportActionText, yearTable_);
    connect(exportYears, &QAction::triggered, this,
            [this] { gridActions_->Export(loan::PlanView::ByYear); });
    yearTable_->addActions({copyYears, exportYears});
    // The switch swaps the grid for the table and fills the table only when it has just been
    // shown.
    connect(byYear_, &QCheckBox::toggled, this, [this](bool byYear) {
        grid_->setVisible(!byYear);
        yearTable_->setVisible(byYear);
        ShowYearsIfVisible();
    });
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(byYear_);
    layout->addWidget(grid_, 1);
    layout->addWidget(yearTable_, 1);
    return page;
}

void SimulationWindow::ShowYearsIfVisible() {
    // Filled lazily: only while the by-year switch is on, and only when the plan differs from the
    // one the model holds; a plan reset to none is passed on as well.
    if (byYear_->isChecked() && yearModel_->PlanShown() != plan_) {
        yearModel_->SetPlan(plan_, grid_->Model().Style());
    }
}

void SimulationWindow::CopyYears() const {
    // Nothing is copied while the table shows no plan; otherwise the table's selection goes out
    // year by year, in the grid's text style.
    if (const std::shared_ptr<const loan::Plan> &plan = yearModel_->PlanShown()) {
        documents_.Copy(widgets::PlanViewSelectionData(*yearTable_, *plan, grid_->Model().Style(),
                                                       loan::PlanView::ByYear, 0));
    }
}

void SimulationWindow::SetPrinterChooser(widgets::PrintActions::PrinterChooser choose) {
    // Handed to the print actions, which ask it when a printer is needed.
    printActions_->SetPrinterChooser(std::move(choose));
}

void SimulationWindow::addPage(QWidget *page, const QString &title) {
    // Same as addTab on the plan's pages.
    pages_->addTab(page, title);
}

void SimulationWindow::SetRequest(const loan::RequestTexts &request) {
    // The form takes the request whole, then the plan is computed at once rather than after the
    // typing pause.
    form_->SetRequest(request);
    ComputeNow();
}

void SimulationWindow::ShowRequest() {
    // The widgets' own signals would write the request back term by term.
    const loan::RequestTexts request = form_->Request();
    // One blocker per input, all released together when the vector is destroyed at the function's
    // end, after every input has been written.
    std::vector<std::unique_ptr<QSignalBlocker>> quiet;
    // The prepayment and rate-change lists need no writing here: their views show the form's own
    // models.
    for (QObject *input : std::initializer_list<QObject *>{
             amount_, rate_, years_, frequency_, timing_, planType_, hasFirstDue_, firstDue_,
             hasDisbursement_, disbursement_, dayCount_, upfrontCosts_, instalmentCosts_,
             lowerInstalment_, shorterDuration_, rateCap_}) {
        quiet.push_back(std::make_unique<QSignalBlocker>(input));
    }
    amount_->setText(FromUtf8(request.amount));
    rate_->setText(FromUtf8(request.rate));
    years_->setText(FromUtf8(request.years));
    frequency_->setCurrentIndex(static_cast<int>(request.frequency));
    timing_->setCurrentIndex(static_cast<int>(request.timing));
    planType_->setCurrentIndex(static_cast<int>(request.type));
    for (const auto &[check, box, date] :
         {std::tuple{hasFirstDue_, firstDue_, &request.firstDueDate},
          std::tuple{hasDisbursement_, disbursement_, &request.disbursement}}) {
        // A set date ticks its check and enables its box; an unset one leaves the box's last text,
        // shown disabled.
        check->setChecked(date->has_value());
        box->setEnabled(date->has_value());
        if (date->has_value()) {
            box->SetRequestText(**date);
        }
    }
    dayCount_->setCurrentIndex(static_cast<int>(request.dayCount));
    // An absent optional term shows as an empty box.
    rateCap_->setText(FromUtf8(request.rateCap.value_or(std::string())));
    upfrontCosts_->setText(FromUtf8(request.upfrontCosts.value_or(std::string())));
    instalmentCosts_->setText(FromUtf8(request.costsPerInstalment.value_or(std::string())));
    const bool shorter = request.prepaymentEffect == loan::PrepaymentEffect::ShorterDuration;
    // Both radios are set explicitly, since their blocked signals would not report the change to
    // the form anyway.
    lowerInstalment_->setChecked(!shorter);
    shorterDuration_->setChecked(shorter);
}

bool SimulationWindow::eventFilter(QObject *watched, QEvent *event) {
    // On the plan year by year: Ctrl+C copies its rows, before the table's own copy of
    // one cell.
    // Shift+F10 opens its menu, as it opens the grid's.
    if (watched == yearTable_ &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool menuKey = widgets::AsksForContextMenu(*key);
        // ShortcutOverride is accepted too, so Ctrl+C and the menu key come back as key presses to
        // this filter instead of firing a shortcut; only the KeyPress acts, so each key acts once.
        if (key->matches(QKeySequence::Copy) || menuKey) {
            event->accept();
            if (event->type() == QEvent::KeyPress && menuKey) {
                // The menu opens at the current cell's bottom-left corner, as a keyboard
                // context-menu event; the table's ActionsContextMenu policy then shows its copy
                // and export.
                const QRect cell = yearTable_->visualRect(yearTable_->currentIndex());
                QContextMenuEvent menu(QContextMenuEvent::Keyboard, cell.bottomLeft(),
                                       yearTable_->viewport()->mapToGlobal(cell.bottomLeft()));
                QCoreApplication::sendEvent(yearTable_, &menu);
            } else if (event->type() == QEvent::KeyPress) {
                CopyYears();
            }
            return true;
        }
    }
    // Installed on the inputs: Enter moves on from each of them; the number boxes take
    // their keys by the main window's rule.
    if (event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    const auto *key = static_cast<QKeyEvent *>(event);
    // Anything that is not a line edit, or is a date box, follows only the Enter rule; its other
    // keys are left to the widget.
    if (!qobject_cast<QLineEdit *>(watched) || qobject_cast<widgets::DateBox *>(watched)) {
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter with no modifier but the keypad's: Enter on the keypad carries KeypadModifier,
        // which the mask drops, while Shift+Enter or Ctrl+Enter are passed on.
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            focusNextChild();
            return true;
        }
        // False lets the widget handle the key itself.
        return false;
    }
    switch (widgets::ClassifyKey(*key)) {
    case widgets::KeyOutcome::Pass:
        return false;
    case widgets::KeyOutcome::MoveOn:
        // Enter in a list's second box adds the row, as a clerk goes through a list.
        if (watched == prepaymentInstalment_) {
            Add(prepaymentEntry_);
        } else if (watched == rateChangeRate_) {
            Add(rateChangeEntry_);
        } else {
            focusNextChild();
        }
        return true;
    case widgets::KeyOutcome::WarnAndDiscard:
        // The key is dropped after the warning, so no comma reaches the box.
        warn_(kCommaWarningText, kCommaWarningTitle);
        return true;
    case widgets::KeyOutcome::Discard:
        return true;
    }
    return false;
}

void SimulationWindow::ScheduleCompute() {
    // start() on a running single-shot timer restarts it, so each edit pushes the computation back
    // by the full pause.
    computeTimer_->start();
}

void SimulationWindow::ComputeNow() {
    // Stopped first, so that a direct call (SetRequest) is not followed by the timer's own later
    // call for the same request.
    computeTimer_->stop();
    // The request, read once for the plan, the comparison and what is shown.
    const loan::RequestTexts typed = form_->Request();
    const loan::ReadRequestResult read = loan::ReadRequest(typed, loan::NumberRule::Leading);
    // The one place the window reads the regional style of its texts.
    const loan::TextStyle style = qttext::TextStyleOf(QLocale());
    // plan_ is set again only for a plan with figures: a mistake, or a plan without figures,
    // leaves it empty, and the grid, the chart and the year table are then cleared.
    plan_.reset();
    if (read.mistake) {
        ShowResults(nullptr, style);
        ShowWhy(MistakeText(*read.mistake, typed));
    } else {
        // ComputePlan is given the previous results, and previous_ is updated from every computed
        // plan, even one without figures.
        auto plan = std::make_shared<const loan::Plan>(loan::ComputePlan(read.request, previous_));
        previous_ = plan->results;
        ShowResults(plan.get(), style);
        ShowWhy(ProblemText(*plan));
        if (plan->HasFigures()) {
            plan_ = std::move(plan);
        }
        // The comparison receives every request that reads without a mistake, whether or not its
        // plan has figures.
        comparison_->setRequest(read.request);
    }
    if (plan_) {
        grid_->ShowPlan(plan_, style, loan::ResultSet::WithBankTerms);
    } else {
        grid_->ClearPlan();
    }
    // Column widths follow the plan, since a pre-amortisation row widens the first column.
    SetColumnWidths();
    ShowChartIfVisible();
    ShowYearsIfVisible();
    // Emitted after every computation, with the plan or with nothing.
    emit planChanged(plan_);
}

void SimulationWindow::ShowChartIfVisible() {
    // Handed only while the chart's page is current and only when it differs from the chart's
    // plan; an empty plan_ is passed on too.
    if (pages_->currentWidget() == chart_ && chart_->plan() != plan_) {
        chart_->setPlan(plan_);
    }
}

print::PrintStyle SimulationWindow::PrintStyleOf(std::shared_ptr<const loan::Plan> plan) const {
    print::PrintStyle style;
    style.text = grid_->Model().Style();
    style.results = loan::ResultSet::WithBankTerms;
    // The print follows the switch above the grid: the plan year by year or the full schedule.
    style.view = byYear_->isChecked() ? loan::PlanView::ByYear : loan::PlanView::Schedule;
    // Without the check there is no extra page; the lambda takes its own copy of the text style
    // along with the plan.
    if (printChart_->isChecked()) {
        // The page keeps the plan printed alive: it is drawn when its page is, perhaps
        // after the inputs have changed.
        style.extraPage = [plan = std::move(plan), text = style.text](QPainter &painter,
                                                                      const QRectF &area) {
            chart::PaintPlanChart(painter, area, *plan, text);
        };
    }
    return style;
}

void SimulationWindow::ShowResults(const loan::Plan *plan, const loan::TextStyle &style) {
    // Without a plan, four empty texts, so the four main boxes are cleared.
    const std::array<std::string, 4> four =
        plan != nullptr ? loan::ResultTexts(*plan, style) : std::array<std::string, 4>{};
    // Their titles are the plan type's: "Prima rata" and "Ultima rata" for an Italian
    // plan, even while there is none.
    const std::array<std::string_view, 4> titles = loan::ResultTitles(form_->Request().type);
    for (std::size_t i = 0; i < four.size(); ++i) {
        results_[i]->setText(FromUtf8(four[i]));
        resultTitles_[i]->setText(FromUtf8(titles[i]));
        // The accessible name follows the title, so a screen reader hears the plan type's words.
        results_[i]->setAccessibleName(FromUtf8(titles[i]));
    }
    // Only the bank results this plan has are filled; the others get empty text.
    const std::vector<loan::BankResult> shown =
        plan != nullptr ? loan::BankResults(*plan) : std::vector<loan::BankResult>{};
    for (std::size_t i = 0; i < kBankResultOrder.size(); ++i) {
        std::string text;
        if (std::find(shown.begin(), shown.end(), kBankResultOrder[i]) != shown.end()) {
            // Reached only when `shown` holds the result, and `shown` is empty without a plan, so
            // plan is never null here.
            loan::AppendBankResult(text, *plan, kBankResultOrder[i], style);
        }
        // A TAEG that cannot be computed: the box says why in grey, as a box with no
        // plan does.
        const std::string noTaeg = kBankResultOrder[i] == loan::BankResult::Taeg && plan != nullptr
                                       ? std::string(loan::NoTaegText(*plan))
                                       : std::string();
        QLineEdit *box = results_[four.size() + i];
        // The placeholder shows only while the box is empty, so a number is set only when there is
        // no TAEG reason: a plan whose TAEG cannot be computed shows the reason in grey and no
        // number.
        box->setPlaceholderText(FromUtf8(noTaeg));
        box->setText(noTaeg.empty() ? FromUtf8(text) : QString());
    }
    const bool scenario =
        std::find(shown.begin(), shown.end(), loan::BankResult::ScenarioTaeg) != shown.end();
    // The scenario TAEG box and its title appear only for plans that have that result; their room
    // is kept either way.
    results_[kScenarioTaegBox]->setVisible(scenario);
    resultTitles_[kScenarioTaegBox]->setVisible(scenario);
}

SimulationWindow::Why SimulationWindow::ProblemText(const loan::Plan &plan) {
    Why why;
    // The brief and the full reason start the same; only the full one gains the refused rows.
    why.brief = FromUtf8(loan::ProblemText(plan.problem));
    why.full = why.brief;
    const std::vector<loan::PrepaymentTexts> &prepayments = form_->Prepayments().Rows();
    // A refused index is named only when it falls within the form's current rows.
    if (plan.refusedPrepayment && *plan.refusedPrepayment < prepayments.size()) {
        const std::size_t index = *plan.refusedPrepayment;
        // Shown counting from 1: index 0 reads "anticipo 1".
        why.full += QStringLiteral(" (anticipo %1: %2)")
                        .arg(index + 1)
                        .arg(PrepaymentText(prepayments[index]));
        // Kept so that ShowWhy can select the row the reason names in its list.
        why.prepayment = static_cast<int>(index);
    }
    const std::vector<loan::RateChangeTexts> &changes = form_->RateChanges().Rows();
    if (plan.refusedRateChange && *plan.refusedRateChange < changes.size()) {
        const std::size_t index = *plan.refusedRateChange;
        why.full += QStringLiteral(" (cambio di tasso %1: %2)")
                        .arg(index + 1)
                        .arg(RateChangeText(changes[index]));
        why.rateChange = static_cast<int>(index);
    }
    return why;
}

SimulationWindow::Why SimulationWindow::MistakeText(const loan::RequestMistake &mistake,
                                                    const loan::RequestTexts &typed) const {
    const bool prepayment = mistake.term == loan::RequestTerm::PrepaymentAmount ||
                            mistake.term == loan::RequestTerm::PrepaymentInstalment;
    const bool rateChange = mistake.term == loan::RequestTerm::RateChangeInstalment ||
                            mistake.term == loan::RequestTerm::RateChangeRate;
    // kTermNames is indexed by the enum's value, so its order must follow loan::RequestTerm.
    QString term = kTermNames[static_cast<std::size_t>(mistake.term)];
    if (prepayment) {
        // Only the list terms carry %1: a mistake in the third prepayment's amount has prepayment
        // 2 and reads "Importo dell'anticipo 3".
        term = term.arg(mistake.prepayment + 1);
    } else if (rateChange) {
        term = term.arg(mistake.rateChange + 1);
    }
    QString reason = FromUtf8(loan::MistakeReason(mistake.mistake));
    if (mistake.mistake == loan::TextMistake::NotADate) {
        // The date box reads more than the request's own form: say the ways it reads.
        const QString iso = FromUtf8(loan::DateLayout(loan::DateStyle{}));
        // The date box's regional layout, read from the first-due box; both date boxes are built
        // the same way.
        const QString regional = firstDue_->Layout();
        reason = QStringLiteral("non è una data (%1)")
                     .arg(regional == iso ? iso : regional + QStringLiteral(" o ") + iso);
    }
    Why why;
    // The full reason quotes the mistaken text; the brief one names only the term and the reason,
    // for the narrow instalment box.
    why.full = QStringLiteral("il valore di %1 \"%2\" %3")
                   .arg(term, FromUtf8(loan::MistakenText(typed, mistake)), reason);
    why.brief = term + QStringLiteral(": ") + reason;
    if (prepayment) {
        why.prepayment = static_cast<int>(mistake.prepayment);
    }
    if (rateChange) {
        why.rateChange = static_cast<int>(mistake.rateChange);
    }
    return why;
}

void SimulationWindow::ShowWhy(const Why &why) {
    // No plan: the instalment box says why in grey, as in the main window, and the line
    // above the plan says it in full, naming the prepayment refused.
    // The line says it whole under the pointer too, and to a screen reader, whose name
    // for the line is what it is for.
    results_[0]->setPlaceholderText(why.brief);
    // An empty full reason clears the line; any other is prefixed with "Nessun piano: " and closed
    // with a full stop.
    problem_->Say(why.full.isEmpty() ? QString()
                                     : QStringLiteral("Nessun piano: ") + why.full + u'.');
    // Selects the row the reason names in its list; a reason with no row leaves the selection as
    // it was.
    if (why.prepayment) {
        prepaymentList_->setCurrentIndex(form_->Prepayments().index(*why.prepayment));
    }
    if (why.rateChange) {
        rateChangeList_->setCurrentIndex(form_->RateChanges().index(*why.rateChange));
    }
}

void SimulationWindow::Add(const ListEntry &entry) {
    // Trimmed, so a box holding only spaces counts as empty.
    const QString first = entry.first->text().trimmed();
    const QString second = entry.second->text().trimmed();
    if (first.isEmpty() || second.isEmpty()) {
        // Said under the boxes, and the box to fill takes the focus.
        const QString missing = first.isEmpty() && second.isEmpty()
                                    ? entry.firstName + QStringLiteral(" e ") + entry.secondName
                                : first.isEmpty() ? entry.firstName
                                                  : entry.secondName;
        entry.message->Say(QStringLiteral("%1: scrivere %2.").arg(entry.notAdded, missing));
        (first.isEmpty() ? entry.first : entry.second)->setFocus(Qt::OtherFocusReason);
        return;
    }
    entry.message->Say({});
    // The texts go to the form unread; a value that does not read shows later as a request mistake
    // naming the row.
    entry.add(first.toStdString(), second.toStdString());
    QAbstractItemModel *rows = entry.list->model();
    // Then the list's last row is made current, both boxes are cleared and the first one takes the
    // focus for the next row.
    entry.list->setCurrentIndex(rows->index(rows->rowCount() - 1, 0));
    entry.first->clear();
    entry.second->clear();
    entry.first->setFocus();
}

void SimulationWindow::SetColumnWidths() {
    // As wide as the widest text each column can hold, and its title, in the grid's font
    // of the moment: it follows the window's.
    const QFontMetrics metrics(grid_->font());
    // Air around each column: two spaces' width plus 8 pixels, for example 2 × 4 + 8 = 16 pixels
    // with a 4-pixel space.
    const int air = 2 * metrics.horizontalAdvance(u' ') + 8;
    const auto width = [&](std::initializer_list<QString> texts) {
        int widest = 0;
        for (const QString &text : texts) {
            widest = std::max(widest, metrics.horizontalAdvance(text));
        }
        return widest + air;
    };
    const auto title = [](std::size_t column) {
        return FromUtf8(loan::ColumnTitle(loan::kPlainColumns[column]));
    };
    // The amount text every money column is sized to fit, beside its title.
    const QString amount = QStringLiteral("-999999999.99");
    // Only a plan with a pre-amortisation has its longer word in the first column.
    const bool hasPreAmortisation =
        plan_ && !plan_->instalments.empty() &&
        plan_->instalments.front().kind == loan::RowKind::PreAmortisation;
    const QString preAmortisation =
        hasPreAmortisation ? FromUtf8(loan::kPreAmortisationNumberText) : QString();
    // Column 0 fits its title, a sample row number, the prepayment's number text and, only when
    // the plan has one, the pre-amortisation text; columns 1 to 4 fit their title or the amount,
    // whichever is wider.
    grid_->SetColumnWidths({width({title(0), QStringLiteral(" 32765"),
                                   FromUtf8(loan::kPrepaymentNumberText), preAmortisation}),
                            width({title(1), amount}), width({title(2), amount}),
                            width({title(3), amount}), width({title(4), amount})});
    // A fixed date, written in the locale's date style, sizes the due-date column together with
    // its title.
    const loan::Date widestDate{std::chrono::year(2888), std::chrono::month(10),
                                std::chrono::day(28)};
    grid_->SetDueDateColumnWidth(
        width({FromUtf8(loan::ColumnTitle(loan::ScheduleColumn::DueDate)),
               FromUtf8(loan::DateText(widestDate, qttext::TextStyleOf(locale()).dates))}));
}

void SimulationWindow::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // A font or locale change alters the texts' widths and the date's layout, so the columns are
    // measured again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LocaleChange) {
        SetColumnWidths();
    }
}

void SimulationWindow::SetLoan(const loan::RequestTexts &loan) {
    // Starts from the window's own request: only the amount, rate, years, frequency and timing
    // come from the other loan; costs, dates, lists, the cap and the rest stay.
    loan::RequestTexts request = form_->Request();
    // The old frequency and timing are kept so that the lists' instalment numbers can be moved
    // when the frequency changes.
    const loan::Frequency frequency = request.frequency;
    const loan::PaymentTiming timing = request.timing;
    request.amount = loan.amount;
    request.rate = loan.rate;
    request.years = loan.years;
    request.frequency = loan.frequency;
    request.timing = loan.timing;
    MovedTerms moved;
    // Only a frequency change moves rows; a change of timing alone moves none.
    if (request.frequency != frequency) {
        moved = KeepDueDates(request, frequency, timing);
    }
    SetRequest(request);
    // Each list's line says what moved in it.
    const QString plural = FromUtf8(loan::WordsOf(request.frequency).plural);
    for (const auto &[rows, line, what] :
         {std::tuple{&moved.prepayments, prepaymentMessage_, QStringLiteral("ogni anticipo")},
          std::tuple{&moved.rateChanges, rateChangeMessage_,
                     QStringLiteral("ogni cambio di tasso")}}) {
        // A list with no moved rows keeps its line as it was.
        if (rows->empty()) {
            continue;
        }
        QStringList moves;
        for (const MovedTerm &move : *rows) {
            // Each move reads "rata" with the old and the new number, the moves joined by
            // semicolons.
            moves << QStringLiteral("rata %1 → %2").arg(move.from).arg(move.to);
        }
        line->Say(QStringLiteral("Rate ora %1: %2 passa alla rata che scade alla sua data o "
                                 "subito dopo (%3).")
                      .arg(plural, what, moves.join(QStringLiteral("; "))));
    }
}

void SimulationWindow::Prepare(const QWidget &owner, double scaleFactor) {
    // Runs once only; ShowBeside calls it on every showing.
    if (prepared_) {
        return;
    }
    prepared_ = true;
    // The owner's font (ui/dialog_font.h) before the sizes are read.
    ensurePolished();
    const widgets::OwnerRoom room = widgets::RoomBeside(owner);
    // A scale factor that is not finite or not positive counts as 1; with 1.5, a design size of
    // 800×600 becomes 1200×900.
    const QSize scaled =
        (QSizeF(kDesignSize) * (std::isfinite(scaleFactor) && scaleFactor > 0 ? scaleFactor : 1.0))
            .toSize();
    // At least the minimum size hint and at most the free room beside the owner less the window
    // frame; the upper bound is applied last, so the room wins when the two conflict.
    resize(scaled.expandedTo(minimumSizeHint()).boundedTo(room.free.size() - room.frame));
    // Shown and drawn once off the screen, so that every control has had its first
    // showing and every text and picture in it has been drawn once (the longest parts of
    // opening the window); then on the display, hidden.
    setAttribute(Qt::WA_DontShowOnScreen);
    show();
    grab();
    hide();
    setAttribute(Qt::WA_DontShowOnScreen, false);
    // Creates the native window now, while hidden, so that the first real showing does not have
    // to.
    winId();
}

void SimulationWindow::ShowBeside(QWidget &owner, double scaleFactor) {
    Prepare(owner, scaleFactor);
    // Placed beside the owner only on the first showing; afterwards the window stays wherever it
    // was left.
    if (!placed_) {
        placed_ = true;
        const widgets::OwnerRoom room = widgets::RoomBeside(owner);
        // The window's size plus its frame is fitted into the free room beside the owner's frame.
        move(widgets::PlaceBeside(owner.frameGeometry(), size() + room.frame, room.free).topLeft());
    }
    show();
    // Raised and activated on every call, so the window comes to the front even when it is already
    // shown.
    raise();
    activateWindow();
}

} // namespace simulation
