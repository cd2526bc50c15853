#include "simulation/simulation_window.h"

#include "calc/plan_words.h"
#include "chart/chart_picture.h"
#include "chart/plan_chart_view.h"
#include "common/number_text.h"
#include "comparison/comparison_view.h"
#include "qttext/text_style.h"
#include "qttext/utf8_text.h"
#include "simulation/request_form.h"
#include "simulation/scenario_document.h"
#include "widgets/grid_actions.h"
#include "widgets/key_rule.h"
#include "widgets/read_only_box.h"
#include "widgets/schedule_grid.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace simulation {

namespace {

using qttext::FromUtf8;

// A page shown beside the window's own controls keeps no Alt letters of its own: its
// buttons' "Stampa", "Copia" and the like would share letters with the window's, and
// Alt would then only move between them. Its keys (Ctrl+C) and Tab still reach them.
void DropAltLetters(QWidget *page) {
    const auto plain = [](QString text) {
        return text.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
            .remove(u'&')
            .replace(QStringLiteral("\x01"), QStringLiteral("&&"));
    };
    for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
        button->setText(plain(button->text()));
    }
    for (QLabel *label : page->findChildren<QLabel *>()) {
        if (label->buddy() != nullptr) {
            label->setText(plain(label->text()));
        }
    }
}

// The decimal-comma warning of the main window's input boxes.
const QString kCommaWarningText = QStringLiteral("Usare il punto al posto della virgola decimale!");
const QString kCommaWarningTitle = QStringLiteral("Separazione decimale");

// A choice box's items, in the order of the enum's values.
template <typename Value, std::size_t N, typename Field>
QStringList ChoiceTexts(const std::array<Value, N> &values, Field field) {
    QStringList texts;
    for (const Value value : values) {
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
    // Terms the window does not collect yet.
    QStringLiteral("Condizioni"),
    QStringLiteral("Condizioni"),
    QStringLiteral("Condizioni"),
    QStringLiteral("Condizioni"),
};

// The result boxes' names: the main window's four, then the bank's terms'.
constexpr std::array<loan::BankResult, 6> kBankResultOrder = {
    loan::BankResult::Tae,
    loan::BankResult::Taeg,
    loan::BankResult::InstalmentAfterPrepayments,
    loan::BankResult::InterestSaved,
    loan::BankResult::InstalmentCount,
    loan::BankResult::LastDueDate};
constexpr std::array<const char *, kResultBoxes> kResultObjectNames = {"instalmentBox",
                                                                       "monthlyEquivalentBox",
                                                                       "totalBox",
                                                                       "interestBox",
                                                                       "taeBox",
                                                                       "taegBox",
                                                                       "lowerInstalmentBox",
                                                                       "interestSavedBox",
                                                                       "instalmentCountBox",
                                                                       "lastDueDateBox"};

} // namespace

SimulationWindow::SimulationWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , warn_([this](const QString &text, const QString &title) {
        QMessageBox::warning(this, title, text);
    })
    , documents_(this, [this](const QString &text, const QString &title) { warn_(text, title); })
    , form_(new RequestForm(this))
    , computeTimer_(new QTimer(this)) {
    setObjectName(QStringLiteral("simulationWindow"));
    setWindowTitle(kWindowTitle);
    setAccessibleName(kWindowTitle);

    computeTimer_->setSingleShot(true);
    computeTimer_->setInterval(kTypingPauseMs);
    connect(computeTimer_, &QTimer::timeout, this, &SimulationWindow::ComputeNow);
    connect(form_, &RequestForm::edited, this, &SimulationWindow::ScheduleCompute);
    connect(form_, &RequestForm::replaced, this, &SimulationWindow::ShowRequest);

    BuildInputs();
    BuildResults();

    grid_ = new widgets::ScheduleGrid(this);
    grid_->setObjectName(QStringLiteral("simulationGrid"));
    grid_->setAccessibleName(QStringLiteral("Piano di restituzione della simulazione"));
    gridActions_ = new widgets::GridActions(grid_, documents_);
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("planPages"));
    pages_->addTab(grid_, QStringLiteral("Piano"));
    comparison_ = new comparison::ComparisonView(this);
    comparison_->SetWarning(
        [this](const QString &text, const QString &title) { warn_(text, title); });
    comparison_->SetDocumentService(documents_);
    DropAltLetters(comparison_);
    addPage(comparison_, QStringLiteral("Confronto"));
    chart_ = new chart::PlanChartView(
        documents_.Folder(),
        [this](const QString &text, const QString &title) { warn_(text, title); }, this);
    DropAltLetters(chart_);
    addPage(chart_, QStringLiteral("Grafico"));
    connect(pages_, &QTabWidget::currentChanged, this, &SimulationWindow::ShowChartIfVisible);

    printActions_ = new widgets::PrintActions(
        this,
        [this](int) {
            const std::shared_ptr<const loan::Plan> plan = grid_->Model().PlanShown();
            return widgets::PrintActions::Panel{plan, PrintStyleOf(plan), grid_};
        },
        [] { return 1; }, documents_);
    print_ = new QPushButton(QStringLiteral("&Stampa…"), this);
    print_->setObjectName(QStringLiteral("printButton"));
    print_->setAccessibleName(QStringLiteral("Stampa il piano della simulazione"));
    print_->setToolTip(
        QStringLiteral("Stampa il piano (Ctrl+P); anteprima e PDF nel menu del tasto destro"));
    connect(print_, &QPushButton::clicked, this, [this] { printActions_->Print(1); });
    printActions_->AttachMenu(print_, 1);
    printChart_ = new QCheckBox(QStringLiteral("Con i&l grafico"), this);
    printChart_->setObjectName(QStringLiteral("printChartBox"));
    printChart_->setToolTip(
        QStringLiteral("Stampa il grafico del piano su una pagina propria, dopo il piano"));

    auto *inputs = findChild<QWidget *>(QStringLiteral("loanGroup"));
    auto *prepayments = findChild<QWidget *>(QStringLiteral("prepaymentGroup"));
    auto *results = findChild<QWidget *>(QStringLiteral("resultGroup"));
    auto *top = new QHBoxLayout;
    top->addWidget(inputs);
    top->addWidget(prepayments);
    top->addWidget(results);
    scenario_ = new ScenarioDocument(this);
    auto *scenarioButton = new QPushButton(QStringLiteral("Sc&enario"), this);
    scenarioButton->setMenu(scenario_->Menu());
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(scenarioButton);
    buttons->addWidget(problem_, 1);
    buttons->addWidget(printChart_);
    buttons->addWidget(print_);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addWidget(pages_, 1);

    // Inputs top to bottom, the prepayments, the results, then the plan and its printing.
    const std::vector<QWidget *> order = {amount_,
                                          rate_,
                                          years_,
                                          frequency_,
                                          timing_,
                                          hasFirstDue_,
                                          firstDue_,
                                          upfrontCosts_,
                                          instalmentCosts_,
                                          prepaymentAmount_,
                                          prepaymentInstalment_,
                                          addPrepayment_,
                                          prepaymentList_,
                                          removePrepayment_,
                                          lowerInstalment_,
                                          shorterDuration_,
                                          results_[0],
                                          results_[1],
                                          results_[2],
                                          results_[3],
                                          results_[4],
                                          results_[5],
                                          results_[6],
                                          results_[7],
                                          results_[8],
                                          results_[9],
                                          printChart_,
                                          print_,
                                          pages_,
                                          grid_};
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }
    SetColumnWidths();
    resize(1000, 720);
    amount_->setFocus();
}

void SimulationWindow::BuildInputs() {
    auto *group = new QGroupBox(QStringLiteral("Mutuo"), this);
    group->setObjectName(QStringLiteral("loanGroup"));
    auto *form = new QFormLayout(group);
    const auto numberBox = [this](const char *name, const QString &accessibleName,
                                  void (RequestForm::*write)(const QString &)) {
        auto *box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setAlignment(Qt::AlignRight);
        box->setAttribute(Qt::WA_InputMethodEnabled, false);
        box->setAccessibleName(accessibleName);
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, form_, write);
        return box;
    };
    amount_ = numberBox("amountBox", QStringLiteral("Importo"), &RequestForm::SetAmount);
    rate_ =
        numberBox("rateBox", QStringLiteral("Tasso annuo nominale (TAN) %"), &RequestForm::SetRate);
    years_ = numberBox("yearsBox", QStringLiteral("Anni"), &RequestForm::SetYears);
    form->addRow(QStringLiteral("&Importo"), amount_);
    form->addRow(QStringLiteral("&Tasso (TAN) %"), rate_);
    form->addRow(QStringLiteral("&Anni"), years_);

    const auto choiceBox = [this](const char *name, const QString &accessibleName,
                                  const QStringList &choices, int current) {
        auto *box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setAccessibleName(accessibleName);
        box->addItems(choices);
        box->setCurrentIndex(current);
        return box;
    };
    frequency_ = choiceBox("frequencyBox", QStringLiteral("Frequenza delle rate"),
                           ChoiceTexts(loan::kAllFrequencies, &loan::FrequencyWords::choice),
                           static_cast<int>(loan::Frequency::Monthly));
    form->addRow(QStringLiteral("&Frequenza"), frequency_);
    timing_ = choiceBox("timingBox", QStringLiteral("Pagamento"),
                        ChoiceTexts(loan::kAllTimings, &loan::TimingWords::choice), 0);
    connect(frequency_, &QComboBox::currentIndexChanged, form_,
            [this](int index) { form_->SetFrequency(static_cast<loan::Frequency>(index)); });
    connect(timing_, &QComboBox::currentIndexChanged, form_,
            [this](int index) { form_->SetTiming(static_cast<loan::PaymentTiming>(index)); });
    form->addRow(QStringLiteral("&Pagamento"), timing_);

    hasFirstDue_ = new QCheckBox(QStringLiteral("Pri&ma scadenza"), this);
    hasFirstDue_->setObjectName(QStringLiteral("firstDueCheck"));
    firstDue_ = new QDateEdit(QDate::currentDate(), this);
    firstDue_->setObjectName(QStringLiteral("firstDueDate"));
    firstDue_->setAccessibleName(QStringLiteral("Data della prima scadenza"));
    firstDue_->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    firstDue_->setMinimumDate(QDate(1900, 1, 1));
    firstDue_->setMaximumDate(QDate(9999, 12, 31));
    firstDue_->setCalendarPopup(true);
    firstDue_->setEnabled(false);
    connect(hasFirstDue_, &QCheckBox::toggled, firstDue_, &QWidget::setEnabled);
    const auto writeFirstDue = [this] {
        std::optional<std::string> date;
        if (hasFirstDue_->isChecked()) {
            date = firstDue_->date().toString(Qt::ISODate).toStdString();
        }
        form_->SetFirstDueDate(std::move(date));
    };
    connect(hasFirstDue_, &QCheckBox::toggled, form_, writeFirstDue);
    connect(firstDue_, &QDateEdit::dateChanged, form_, writeFirstDue);
    form->addRow(hasFirstDue_, firstDue_);

    upfrontCosts_ = numberBox("upfrontCostsBox", QStringLiteral("Spese iniziali"),
                              &RequestForm::SetUpfrontCosts);
    upfrontCosts_->setToolTip(
        QStringLiteral("Istruttoria, perizia e imposta sostitutiva, in un solo importo"));
    instalmentCosts_ = numberBox("instalmentCostsBox", QStringLiteral("Spese per rata"),
                                 &RequestForm::SetCostsPerInstalment);
    instalmentCosts_->setToolTip(
        QStringLiteral("Incasso rata e assicurazione, in un solo importo per rata"));
    form->addRow(QStringLiteral("Spese i&niziali"), upfrontCosts_);
    form->addRow(QStringLiteral("Spese per &rata"), instalmentCosts_);

    auto *prepaymentGroup = new QGroupBox(QStringLiteral("Anticipi"), this);
    prepaymentGroup->setObjectName(QStringLiteral("prepaymentGroup"));
    auto *grid = new QGridLayout(prepaymentGroup);
    prepaymentAmount_ = new QLineEdit(this);
    prepaymentAmount_->setObjectName(QStringLiteral("prepaymentAmountBox"));
    prepaymentAmount_->setAccessibleName(QStringLiteral("Importo dell'anticipo"));
    prepaymentInstalment_ = new QLineEdit(this);
    prepaymentInstalment_->setObjectName(QStringLiteral("prepaymentInstalmentBox"));
    prepaymentInstalment_->setAccessibleName(QStringLiteral("Rata con cui è pagato l'anticipo"));
    for (QLineEdit *box : {prepaymentAmount_, prepaymentInstalment_}) {
        box->setAlignment(Qt::AlignRight);
        box->setAttribute(Qt::WA_InputMethodEnabled, false);
        box->installEventFilter(this);
    }
    auto *amountLabel = new QLabel(QStringLiteral("Imp&orto"), this);
    amountLabel->setBuddy(prepaymentAmount_);
    auto *instalmentLabel = new QLabel(QStringLiteral("&Con la rata n°"), this);
    instalmentLabel->setBuddy(prepaymentInstalment_);
    addPrepayment_ = new QPushButton(QStringLiteral("A&ggiungi"), this);
    addPrepayment_->setObjectName(QStringLiteral("addPrepaymentButton"));
    addPrepayment_->setAccessibleName(QStringLiteral("Aggiungi l'anticipo"));
    addPrepayment_->setAutoDefault(true);
    connect(addPrepayment_, &QPushButton::clicked, this, &SimulationWindow::AddPrepayment);
    prepaymentList_ = new QListView(this);
    prepaymentList_->setModel(&form_->Prepayments());
    prepaymentList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    prepaymentList_->setObjectName(QStringLiteral("prepaymentList"));
    prepaymentList_->setAccessibleName(QStringLiteral("Elenco degli anticipi"));
    removePrepayment_ = new QPushButton(QStringLiteral("Rimuo&vi"), this);
    removePrepayment_->setObjectName(QStringLiteral("removePrepaymentButton"));
    removePrepayment_->setAccessibleName(QStringLiteral("Rimuovi l'anticipo scelto"));
    removePrepayment_->setAutoDefault(true);
    connect(removePrepayment_, &QPushButton::clicked, this, &SimulationWindow::RemovePrepayment);
    const auto effectText = [](loan::PrepaymentEffect effect) {
        return FromUtf8(loan::WordsOf(effect).button);
    };
    lowerInstalment_ = new QRadioButton(effectText(loan::PrepaymentEffect::LowerInstalment), this);
    lowerInstalment_->setObjectName(QStringLiteral("lowerInstalmentButton"));
    lowerInstalment_->setChecked(true);
    shorterDuration_ = new QRadioButton(effectText(loan::PrepaymentEffect::ShorterDuration), this);
    shorterDuration_->setObjectName(QStringLiteral("shorterDurationButton"));
    connect(lowerInstalment_, &QRadioButton::toggled, form_, [this](bool lower) {
        form_->SetPrepaymentEffect(lower ? loan::PrepaymentEffect::LowerInstalment
                                         : loan::PrepaymentEffect::ShorterDuration);
    });

    grid->addWidget(amountLabel, 0, 0);
    grid->addWidget(prepaymentAmount_, 0, 1);
    grid->addWidget(instalmentLabel, 1, 0);
    grid->addWidget(prepaymentInstalment_, 1, 1);
    grid->addWidget(addPrepayment_, 2, 1);
    grid->addWidget(prepaymentList_, 3, 0, 1, 2);
    grid->addWidget(removePrepayment_, 4, 1);
    grid->addWidget(lowerInstalment_, 5, 0, 1, 2);
    grid->addWidget(shorterDuration_, 6, 0, 1, 2);
}

void SimulationWindow::BuildResults() {
    auto *group = new QGroupBox(QStringLiteral("Risultati"), this);
    group->setObjectName(QStringLiteral("resultGroup"));
    auto *form = new QFormLayout(group);
    std::array<QString, kResultBoxes> titles;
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
        auto *label = new QLabel(titles[i], this);
        label->setBuddy(box);
        form->addRow(label, box);
        results_[i] = box;
    }
    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("problemLabel"));
    problem_->setAccessibleName(QStringLiteral("Perché non c'è un piano"));
    problem_->setWordWrap(true);
}

void SimulationWindow::SetPrinterChooser(widgets::PrintActions::PrinterChooser choose) {
    printActions_->SetPrinterChooser(std::move(choose));
}

void SimulationWindow::addPage(QWidget *page, const QString &title) {
    pages_->addTab(page, title);
}

void SimulationWindow::SetRequest(const loan::RequestTexts &request) {
    form_->SetRequest(request);
    ComputeNow();
}

void SimulationWindow::ShowRequest() {
    // The widgets' own signals would write the request back term by term.
    const loan::RequestTexts request = form_->Request();
    const std::array<QSignalBlocker, 11> quiet = {
        QSignalBlocker(amount_),          QSignalBlocker(rate_),
        QSignalBlocker(years_),           QSignalBlocker(frequency_),
        QSignalBlocker(timing_),          QSignalBlocker(hasFirstDue_),
        QSignalBlocker(firstDue_),        QSignalBlocker(upfrontCosts_),
        QSignalBlocker(instalmentCosts_), QSignalBlocker(lowerInstalment_),
        QSignalBlocker(shorterDuration_)};
    amount_->setText(FromUtf8(request.amount));
    rate_->setText(FromUtf8(request.rate));
    years_->setText(FromUtf8(request.years));
    frequency_->setCurrentIndex(static_cast<int>(request.frequency));
    timing_->setCurrentIndex(static_cast<int>(request.timing));
    hasFirstDue_->setChecked(request.firstDueDate.has_value());
    firstDue_->setEnabled(request.firstDueDate.has_value());
    if (request.firstDueDate) {
        firstDue_->setDate(QDate::fromString(FromUtf8(*request.firstDueDate), Qt::ISODate));
    }
    upfrontCosts_->setText(FromUtf8(request.upfrontCosts.value_or(std::string())));
    instalmentCosts_->setText(FromUtf8(request.costsPerInstalment.value_or(std::string())));
    const bool shorter = request.prepaymentEffect == loan::PrepaymentEffect::ShorterDuration;
    lowerInstalment_->setChecked(!shorter);
    shorterDuration_->setChecked(shorter);
}

bool SimulationWindow::eventFilter(QObject *watched, QEvent *event) {
    // Installed on the number boxes only: the main window's key rule.
    if (event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    switch (widgets::ClassifyKey(*static_cast<QKeyEvent *>(event))) {
    case widgets::KeyOutcome::Pass:
        return false;
    case widgets::KeyOutcome::MoveOn:
        // Enter in a prepayment's box adds it, as a clerk goes through a list.
        if (watched == prepaymentAmount_ || watched == prepaymentInstalment_) {
            AddPrepayment();
        } else {
            focusNextChild();
        }
        return true;
    case widgets::KeyOutcome::WarnAndDiscard:
        warn_(kCommaWarningText, kCommaWarningTitle);
        return true;
    case widgets::KeyOutcome::Discard:
        return true;
    }
    return false;
}

void SimulationWindow::ScheduleCompute() {
    computeTimer_->start();
}

void SimulationWindow::ComputeNow() {
    computeTimer_->stop();
    // The request, read once for the plan, the comparison and what is shown.
    const loan::RequestTexts typed = form_->Request();
    const loan::ReadRequestResult read = loan::ReadRequest(typed, loan::NumberRule::Leading);
    // The one place the window reads the regional style of its texts.
    const loan::TextStyle style = qttext::TextStyleOf(QLocale());
    plan_.reset();
    if (read.mistake) {
        ShowResults(nullptr, style);
        ShowWhy(MistakeText(*read.mistake, typed));
    } else {
        auto plan = std::make_shared<const loan::Plan>(loan::ComputePlan(read.request, previous_));
        previous_ = plan->results;
        ShowResults(plan.get(), style);
        ShowWhy(ProblemText(*plan));
        if (plan->HasFigures()) {
            plan_ = std::move(plan);
        }
        comparison_->setRequest(read.request);
    }
    if (plan_) {
        grid_->ShowPlan(plan_, style, loan::ResultSet::WithBankTerms);
    } else {
        grid_->ClearPlan();
    }
    ShowChartIfVisible();
    emit planChanged(plan_);
}

void SimulationWindow::ShowChartIfVisible() {
    if (pages_->currentWidget() == chart_ && chart_->plan() != plan_) {
        chart_->setPlan(plan_);
    }
}

print::PrintStyle SimulationWindow::PrintStyleOf(std::shared_ptr<const loan::Plan> plan) const {
    print::PrintStyle style;
    style.text = grid_->Model().Style();
    style.results = loan::ResultSet::WithBankTerms;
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
    const std::array<std::string, 4> four =
        plan != nullptr ? loan::ResultTexts(*plan, style) : std::array<std::string, 4>{};
    for (std::size_t i = 0; i < four.size(); ++i) {
        results_[i]->setText(FromUtf8(four[i]));
    }
    const std::vector<loan::BankResult> shown =
        plan != nullptr ? loan::BankResults(*plan) : std::vector<loan::BankResult>{};
    for (std::size_t i = 0; i < kBankResultOrder.size(); ++i) {
        std::string text;
        if (std::find(shown.begin(), shown.end(), kBankResultOrder[i]) != shown.end()) {
            loan::AppendBankResult(text, *plan, kBankResultOrder[i], style);
        }
        results_[four.size() + i]->setText(FromUtf8(text));
    }
}

SimulationWindow::Why SimulationWindow::ProblemText(const loan::Plan &plan) {
    Why why;
    why.brief = FromUtf8(loan::ProblemText(plan.problem));
    why.full = why.brief;
    const std::vector<loan::PrepaymentTexts> &prepayments = form_->Prepayments().Prepayments();
    if (plan.refusedPrepayment && *plan.refusedPrepayment < prepayments.size()) {
        const std::size_t index = *plan.refusedPrepayment;
        why.full += QStringLiteral(" (anticipo %1: %2)")
                        .arg(index + 1)
                        .arg(PrepaymentModel::RowText(prepayments[index]));
        why.prepayment = static_cast<int>(index);
    }
    return why;
}

SimulationWindow::Why SimulationWindow::MistakeText(const loan::RequestMistake &mistake,
                                                    const loan::RequestTexts &typed) {
    const bool prepayment = mistake.term == loan::RequestTerm::PrepaymentAmount ||
                            mistake.term == loan::RequestTerm::PrepaymentInstalment;
    QString term = kTermNames[static_cast<std::size_t>(mistake.term)];
    if (prepayment) {
        term = term.arg(mistake.prepayment + 1);
    }
    const QString reason = FromUtf8(loan::MistakeReason(mistake.mistake));
    Why why;
    why.full = QStringLiteral("il valore di %1 \"%2\" %3")
                   .arg(term, FromUtf8(loan::MistakenText(typed, mistake)), reason);
    why.brief = term + QStringLiteral(": ") + reason;
    if (prepayment) {
        why.prepayment = static_cast<int>(mistake.prepayment);
    }
    return why;
}

void SimulationWindow::ShowWhy(const Why &why) {
    // No plan: the instalment box says why in grey, as in the main window, and the line
    // above the plan says it in full, naming the prepayment refused.
    results_[0]->setPlaceholderText(why.brief);
    problem_->setText(why.full.isEmpty() ? QString()
                                         : QStringLiteral("Nessun piano: ") + why.full + u'.');
    if (why.prepayment) {
        prepaymentList_->setCurrentIndex(form_->Prepayments().index(*why.prepayment));
    }
    // Whole under the pointer too, and read out by a screen reader, whose name for the
    // line is what it is for.
    problem_->setToolTip(problem_->text());
    problem_->setAccessibleDescription(problem_->text());
}

void SimulationWindow::AddPrepayment() {
    const QString amountText = prepaymentAmount_->text().trimmed();
    const QString instalmentText = prepaymentInstalment_->text().trimmed();
    if (amountText.isEmpty() || instalmentText.isEmpty()) {
        return;
    }
    form_->AddPrepayment({amountText.toStdString(), instalmentText.toStdString()});
    prepaymentList_->setCurrentIndex(
        form_->Prepayments().index(form_->Prepayments().rowCount() - 1));
    prepaymentAmount_->clear();
    prepaymentInstalment_->clear();
    prepaymentAmount_->setFocus();
}

void SimulationWindow::RemovePrepayment() {
    form_->RemovePrepayment(prepaymentList_->currentIndex().row());
}

void SimulationWindow::SetColumnWidths() {
    // As wide as the widest text each column can hold, and its title.
    const QFontMetrics metrics(grid_->font());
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
    const QString amount = QStringLiteral("-999999999.99");
    grid_->SetColumnWidths(
        {width({title(0), QStringLiteral(" 32765"), FromUtf8(loan::kPrepaymentNumberText)}),
         width({title(1), amount}), width({title(2), amount}), width({title(3), amount}),
         width({title(4), amount})});
    grid_->SetDueDateColumnWidth(width({FromUtf8(loan::ColumnTitle(loan::ScheduleColumn::DueDate)),
                                        QStringLiteral("00/00/0000")}));
}

} // namespace simulation
