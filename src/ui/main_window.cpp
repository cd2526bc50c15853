#include "ui/main_window.h"

#include "calc/plan_texts.h"
#include "calc/plan_words.h"
#include "common/program_info.h"
#include "qttext/text_style.h"
#include "qttext/utf8_text.h"
#include "ui/dialog_font.h"
#include "ui/help_window.h"
#include "ui/pixel_art.h"
#include "ui/simulation_maker.h"
#include "ui/startup_scaling.h"
#include "ui/window_accessibility.h"
#include "widgets/grid_actions.h"
#include "widgets/key_rule.h"
#include "widgets/read_only_box.h"
#include "widgets/schedule_grid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace ui {

namespace {

using qttext::FromUtf8;
using widgets::ClassifyKey;
using widgets::GridActions;
using widgets::KeyOutcome;
using widgets::PrintActions;
using widgets::ReadOnlyBox;
using widgets::ScheduleGrid;

// Index of the input boxes inside a panel (see PanelDesign).
enum InputField : std::size_t { kAmount, kRate, kYears };
// Index of the "Rata" caption among a panel's labels.
constexpr std::size_t kInstalmentCaption = 3;

// The controls' object names, without the panel's number, in the order of PanelDesign.
constexpr std::array<const char *, 7> kLabelNames = {
    "amountLabel", "rateLabel",    "yearsLabel", "instalmentLabel", "monthlyEquivalentLabel",
    "totalLabel",  "interestLabel"};
constexpr std::array<const char *, 3> kInputNames = {"amountBox", "rateBox", "yearsBox"};
constexpr std::array<const char *, 3> kScheduleButtonNames = {"semiannualButton", "annualButton",
                                                              "monthlyButton"};
constexpr std::array<const char *, 4> kResultBoxNames = {"instalmentBox", "monthlyEquivalentBox",
                                                         "totalBox", "interestBox"};

// What the schedule buttons compute: the frequency by button, the timing by panel.
constexpr std::array<loan::Frequency, 3> kButtonFrequencies = {
    loan::Frequency::Semiannual, loan::Frequency::Annual, loan::Frequency::Monthly};
constexpr std::array<loan::PaymentTiming, 2> kPanelTimings = {loan::PaymentTiming::EndOfPeriod,
                                                              loan::PaymentTiming::StartOfPeriod};

// How a screen reader tells the two panels apart: "pagamento a fine periodo".
QString PanelPayment(loan::PaymentTiming timing) {
    return QStringLiteral("pagamento ") + qttext::FromUtf8(loan::WordsOf(timing).choice);
}

// A schedule button's abbreviated caption in full words: "Rimborso a fine periodo, rate
// semestrali".
QString ButtonDescription(loan::PaymentTiming timing, loan::Frequency frequency) {
    return QStringLiteral("Rimborso ") + qttext::FromUtf8(loan::WordsOf(timing).name) +
           QStringLiteral(", rate ") + qttext::FromUtf8(loan::WordsOf(frequency).plural);
}

// The way into the "Simulazioni" window, in every menu that offers it.
const QString kSimulationItem = QStringLiteral("&Simulazioni…");
const QString kSimulationTip =
    QStringLiteral("Simulazioni: scadenze, spese, TAEG e anticipi, con questi dati (F6)");
// When the window's module is missing from the installation (%1: why).
const QString kSimulationMissingText = QStringLiteral("La finestra Simulazioni non si apre: %1");
const QString kSimulationMissingTitle = QStringLiteral("Simulazioni");

// The printer picture at design size, in pixels.
constexpr QSize kPrinterPictureSize(16, 15);

QFont FormFont(float pointSize, bool bold) {
    QFont font;
    // The face the layout was drawn for where the system has it, else a plain sans-serif
    // face narrow enough for the captions.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

} // namespace

MainWindow::MainWindow(QWidget *parent, QScreen *screen)
    : QWidget(parent)
    , warn_([this](const QString &text, const QString &title) {
        QMessageBox::warning(this, title, text);
    })
    , documents_(this, [this](const QString &text, const QString &title) { warn_(text, title); })
    , printActions_(new PrintActions(
          this,
          [this](int panel) {
              return PrintActions::Panel{PlanToPrint(panel), print::PrintStyle{RegionalStyle()},
                                         panels_[Index(panel)].grid};
          },
          [this] { return FocusedPanel(); }, documents_)) {
    // Maximising makes the grids taller (resizeEvent).
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(FromUtf8(loan::kProgramName) + u' ' + FromUtf8(loan::kAuthorCredit) +
                   QStringLiteral("   ") + FromUtf8(loan::kWebAddress));
    InstallWindowAccessibility();
    setWindowIcon(PixelArtIcon(PixelArt(QStringLiteral(":/pianorate.xpm")),
                               PixelArt(QStringLiteral(":/pianorate-16.xpm"))));

    if (screen != nullptr) {
        setScreen(screen);
    }
    const ScreenMeasures measures = MeasureScreen();
    const StartupLayout layout = LayoutForScreen(measures);
    scaleFactor_ = layout.scaleFactor;
    // While the controls are made, the window carries their face: each lays out its text
    // in the face it shows from the first, and no face the window never shows is loaded
    // at its start.
    setFont(ControlFont(true));
    BuildPanel(1);
    BuildPanel(2);
    SetWindowTextSize(layout);
    SetTabOrder();
    FitToScreen(layout, measures);
    new DialogFont(this);
    panels_[0].inputs[kAmount]->setFocus();

    auto *help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, &MainWindow::ShowHelp);
    auto *simulate = new QShortcut(QKeySequence(Qt::Key_F6), this);
    connect(simulate, &QShortcut::activated, this, [this] { OpenSimulation(FocusedPanel()); });
    printActions_->AddMenuItem(kSimulationItem, [this](int panel) { OpenSimulation(panel); });
}

simulation::WindowControl *MainWindow::MadeSimulation(bool sayWhyNot) {
    if (simulation_ == nullptr) {
        QString why;
        const simulation::MakeWindowFunction make = SimulationMaker(why);
        if (make == nullptr) {
            if (sayWhyNot) {
                warn_(kSimulationMissingText.arg(why), kSimulationMissingTitle);
            }
            return nullptr;
        }
        simulation_.reset(
            make(this, [this](const QString &text, const QString &title) { warn_(text, title); }));
    }
    return simulation_.get();
}

void MainWindow::PrepareSimulationWhenIdle() {
    prepareSimulation_ = true;
}

bool MainWindow::event(QEvent *event) {
    // After the window's first paint, once the events waiting then are handled: the
    // user sees the window as soon as without it.
    if (event->type() == QEvent::Paint && prepareSimulation_) {
        prepareSimulation_ = false;
        auto *idle = new QTimer(this);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, this, [this, idle] {
            idle->deleteLater();
            // A window that cannot be made is said when the user asks for it.
            if (MadeSimulation(false) != nullptr) {
                simulation_->Prepare(*this, scaleFactor_);
            }
        });
        idle->start(0);
    }
    return QWidget::event(event);
}

void MainWindow::OpenScenario(const QString &file) {
    if (MadeSimulation() == nullptr) {
        return;
    }
    // A file that cannot be read is said, and no empty window is shown for it.
    if (simulation_->OpenScenario(file)) {
        simulation_->ShowBeside(*this, scaleFactor_);
    }
}

void MainWindow::OpenSimulation(int panel) {
    if (MadeSimulation() == nullptr) {
        return;
    }
    const Panel &controls = panels_[Index(panel)];
    // The panel's loan; the bank's terms stay as the window has them.
    loan::RequestTexts loan;
    loan.amount = controls.inputs[kAmount]->text().toStdString();
    loan.rate = controls.inputs[kRate]->text().toStdString();
    loan.years = controls.inputs[kYears]->text().toStdString();
    // The frequency of the panel's last plan; monthly before its first.
    loan.frequency = controls.plan->request.frequency;
    loan.timing = kPanelTimings[Index(panel)];
    simulation_->SetLoan(loan);
    // Sized as this window was for the screen, beside or over it.
    simulation_->ShowBeside(*this, scaleFactor_);
}

void MainWindow::ShowHelp() {
    if (help_ == nullptr) {
        help_ = new HelpWindow(this);
    }
    help_->show();
    help_->raise();
    help_->activateWindow();
}

void MainWindow::Place(QWidget *widget, const QString &name, int panel, TwipsRect design,
                       bool bold) {
    widget->setObjectName(name);
    // Its own font, at the screen's scale, so that the window's text size (set once the
    // controls are made) leaves it as it is.
    widget->setFont(ControlFont(bold));
    placed_.push_back({widget, design, panel});
}

void MainWindow::BuildPanel(int panel) {
    const std::size_t p = Index(panel);
    Panel &controls = panels_[p];
    const auto name = [panel](const char *base) {
        return QString::fromLatin1(base) + QString::number(panel);
    };

    for (std::size_t i = 0; i < controls.labels.size(); ++i) {
        const CaptionedDesign &d = kPanelDesign.labels[i];
        auto *label = new QLabel(QString::fromUtf8(d.captions[p]), this);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Labels lie under the boxes they caption where the two overlap.
        label->lower();
        Place(label, name(kLabelNames[i]), panel, InPanel(d.rect, panel), true);
        controls.labels[i] = label;
    }

    for (std::size_t i = 0; i < controls.inputs.size(); ++i) {
        auto *box = new QLineEdit(this);
        box->setAlignment(Qt::AlignRight);
        // Numbers only: no input method composes characters past the key rule.
        box->setAttribute(Qt::WA_InputMethodEnabled, false);
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, [this, panel] { ClearResults(panel); });
        Place(box, name(kInputNames[i]), panel, InPanel(kPanelDesign.inputBoxes[i], panel), true);
        controls.inputs[i] = box;
    }

    const QString payment = PanelPayment(kPanelTimings[p]);
    for (std::size_t i = 0; i < controls.schedules.size(); ++i) {
        const CaptionedDesign &d = kPanelDesign.scheduleButtons[i];
        auto *button = new QPushButton(QString::fromUtf8(d.captions[p]), this);
        // Enter presses a focused button, as Space does.
        button->setAutoDefault(true);
        const loan::Frequency frequency = kButtonFrequencies[i];
        connect(button, &QPushButton::clicked, this,
                [this, panel, frequency] { ComputePlan(panel, frequency); });
        // The abbreviated caption in full words, for a screen reader and under the mouse.
        const QString description = ButtonDescription(kPanelTimings[p], frequency);
        button->setAccessibleDescription(description);
        button->setToolTip(description);
        Place(button, name(kScheduleButtonNames[i]), panel, InPanel(d.rect, panel), true);
        controls.schedules[i] = button;
    }

    auto *print = new QPushButton(this);
    print->setAutoDefault(true);
    const QString printName = QStringLiteral("Stampa il piano di restituzione, ") + payment;
    print->setAccessibleName(printName);
    print->setToolTip(printName);
    connect(print, &QPushButton::clicked, this, [this, panel] { printActions_->Print(panel); });
    printActions_->AttachMenu(print, panel);
    Place(print, name("printButton"), panel, InPanel(kPanelDesign.printButton, panel), false);
    controls.print = print;

    for (std::size_t i = 0; i < controls.results.size(); ++i) {
        auto *box = new ReadOnlyBox(this);
        Place(box, name(kResultBoxNames[i]), panel, InPanel(kPanelDesign.resultBoxes[i], panel),
              true);
        controls.results[i] = box;
    }

    auto *grid = new ScheduleGrid(this);
    grid->setAccessibleName(QStringLiteral("Piano di restituzione, ") + payment);
    Place(grid, name("scheduleGrid"), panel, InPanel(kPanelDesign.grid, panel), false);
    controls.grid = grid;
    // Copy and export read the plan the grid shows.
    auto *gridActions = new GridActions(grid, documents_);
    gridActions->AddMenuItem(kSimulationItem, [this, panel] { OpenSimulation(panel); });

    auto *simulate = new QToolButton(this);
    simulate->setText(QStringLiteral("Simula…"));
    simulate->setAutoRaise(true);
    // Reached by F6 from the keyboard: the panels' tab order stays as drawn.
    simulate->setFocusPolicy(Qt::NoFocus);
    simulate->setToolTip(kSimulationTip);
    simulate->setAccessibleName(QStringLiteral("Simulazioni, ") + payment);
    simulate->setAccessibleDescription(kSimulationTip);
    connect(simulate, &QToolButton::clicked, this, [this, panel] { OpenSimulation(panel); });
    simulate->setObjectName(name("simulationButton"));
    controls.simulate = simulate;

    // A screen reader announces each box with its label's word, and tells the panels apart.
    for (std::size_t i = 0; i < controls.labels.size(); ++i) {
        QLineEdit *box = i < controls.inputs.size() ? controls.inputs[i]
                                                    : controls.results[i - controls.inputs.size()];
        controls.labels[i]->setBuddy(box);
        box->setAccessibleDescription(payment);
    }
}

void MainWindow::SetTabOrder() {
    // Each panel's inputs and schedule buttons, then each panel's results, then the
    // grids, then the print buttons.
    std::vector<QWidget *> order;
    for (const Panel &panel : panels_) {
        order.insert(order.end(), panel.inputs.begin(), panel.inputs.end());
        order.insert(order.end(), panel.schedules.begin(), panel.schedules.end());
    }
    for (const Panel &panel : panels_) {
        order.insert(order.end(), panel.results.begin(), panel.results.end());
    }
    for (const Panel &panel : panels_) {
        order.push_back(panel.grid);
    }
    for (const Panel &panel : panels_) {
        order.push_back(panel.print);
    }
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }
}

MainWindow::ScreenMeasures MainWindow::MeasureScreen() const {
    const QScreen *display = screen();
    // The screen less the desktop's panels: on a screen without any, the whole screen.
    return {kTwipsPerInch / display->logicalDotsPerInch(), display->availableGeometry()};
}

StartupLayout MainWindow::LayoutForScreen(const ScreenMeasures &measures) const {
    // The window is still at its design width here.
    return ScaleToScreen(static_cast<float>(measures.free.width() * measures.twipsPerPixel),
                         static_cast<float>(measures.free.height() * measures.twipsPerPixel),
                         kDesignClientWidthTwips, static_cast<float>(font().pointSizeF()));
}

QFont MainWindow::ControlFont(bool bold) const {
    return FormFont(ScaledFontSize(kDesignFontSize, scaleFactor_), bold);
}

void MainWindow::SetWindowTextSize(const StartupLayout &layout) {
    // The window's own text size, which what opens over it takes (ui/dialog_font.h): the
    // desktop's, scaled with the window, but never below the desktop's own, which is
    // what the user reads everywhere else. Without a size of its own, the window takes
    // the desktop's font as it is (an empty font sets nothing).
    QFont windowFont;
    if (layout.windowFontSize > 0) {
        windowFont = QApplication::font(this);
        windowFont.setPointSizeF(std::max<double>(layout.windowFontSize, windowFont.pointSizeF()));
    }
    setFont(windowFont);
}

void MainWindow::FitToScreen(const StartupLayout &layout, const ScreenMeasures &measures) {
    const auto pixels = [&measures](double twips) {
        return ToPixels(twips, measures.twipsPerPixel);
    };

    startHeight_ = pixels(layout.window.height);
    resize(pixels(layout.window.width), startHeight_);
    // The window's top-left corner is that of its frame: the title bar starts inside the
    // free area, below a panel at the top.
    move(measures.free.x() + pixels(layout.window.left),
         measures.free.y() + pixels(layout.window.top));

    for (Placed &placed : placed_) {
        const TwipsRect r = Scaled(placed.design, scaleFactor_);
        placed.start = QRect(pixels(r.left), pixels(r.top), pixels(r.width), pixels(r.height));
        placed.widget->setGeometry(placed.start);
    }

    for (const int panel : {1, 2}) {
        PlaceSimulationButton(panel);
    }

    std::array<int, widgets::kScheduleColumns> columnPixels{};
    for (std::size_t c = 0; c < columnPixels.size(); ++c) {
        columnPixels[c] = pixels(layout.columnWidths[c]);
    }
    for (const Panel &panel : panels_) {
        panel.grid->SetColumnWidths(columnPixels);
    }

    // The printer picture grows with the controls, by the nearest whole factor, so its
    // pixels stay square blocks.
    const int pictureFactor = WholeFactor(scaleFactor_);
    const QIcon printer(
        QPixmap::fromImage(Enlarged(PixelArt(QStringLiteral(":/printer.xpm")), pictureFactor)));
    for (const Panel &panel : panels_) {
        panel.print->setIcon(printer);
        panel.print->setIconSize(kPrinterPictureSize * pictureFactor);
    }
}

void MainWindow::PlaceSimulationButton(int panel) {
    Panel &controls = panels_[Index(panel)];
    const QLabel *caption = controls.labels[kInstalmentCaption];
    const QFontMetrics captionMetrics(caption->font());
    // On the caption's line, from just after its text to just before the box.
    const int left = caption->x() + captionMetrics.horizontalAdvance(caption->text()) +
                     kSimulationButtonGapPixels;
    const int right = controls.results[0]->x() - kSimulationButtonGapPixels;
    const QRect place(left, caption->y(), right - left, captionMetrics.height());
    controls.simulate->setFont(FormFont(static_cast<float>(font().pointSizeF()), false));
    controls.simulate->setGeometry(place);
    placed_.push_back({controls.simulate, {}, panel, place});
}

void MainWindow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (startHeight_ == 0) {
        return; // not yet placed by the start-up
    }
    // Taller than at the start: each grid takes half of the extra height, and panel 2
    // moves down by the first grid's half. Narrower, wider or shorter: the start-up
    // layout as it is.
    const int extra = std::max(0, height() - startHeight_);
    const std::array<int, 2> growth = {extra / 2, extra - extra / 2};
    for (const Placed &placed : placed_) {
        QRect place = placed.start;
        if (placed.panel == 2) {
            place.translate(0, growth[0]);
        }
        if (placed.widget == panels_[Index(placed.panel)].grid) {
            place.setHeight(place.height() + growth[Index(placed.panel)]);
        }
        placed.widget->setGeometry(place);
    }
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event) {
    // Installed on the six input boxes only.
    if (event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    switch (ClassifyKey(*static_cast<QKeyEvent *>(event))) {
    case KeyOutcome::Pass:
        return false;
    case KeyOutcome::MoveOn:
        focusNextChild();
        return true;
    case KeyOutcome::WarnAndDiscard:
        warn_(kCommaWarningText, kCommaWarningTitle);
        return true;
    case KeyOutcome::Discard:
        return true;
    }
    return false;
}

void MainWindow::ComputePlan(int panel, loan::Frequency frequency) {
    Panel &controls = panels_[Index(panel)];
    loan::PlanRequest request;
    request.amount = controls.inputs[kAmount]->text().toStdString();
    request.rate = controls.inputs[kRate]->text().toStdString();
    request.years = controls.inputs[kYears]->text().toStdString();
    request.frequency = frequency;
    request.timing = kPanelTimings[Index(panel)];

    controls.plan = std::make_shared<const loan::Plan>(
        loan::ComputePlan(std::move(request), controls.plan->results));
    const loan::TextStyle style = RegionalStyle();
    const std::array<std::string, 4> results = loan::ResultTexts(*controls.plan, style);
    for (std::size_t i = 0; i < results.size(); ++i) {
        controls.results[i]->setText(FromUtf8(results[i]));
    }
    // No plan: the instalment box says why, in grey, until the panel changes.
    controls.results[0]->setPlaceholderText(FromUtf8(loan::ProblemText(controls.plan->problem)));
    controls.grid->ShowPlan(controls.plan, style);
}

void MainWindow::ClearResults(int panel) {
    Panel &controls = panels_[Index(panel)];
    for (QLineEdit *box : controls.results) {
        box->clear();
    }
    controls.results[0]->setPlaceholderText({});
    controls.grid->ClearPlan();
}

loan::TextStyle MainWindow::RegionalStyle() {
    return qttext::TextStyleOf(QLocale());
}

std::shared_ptr<const loan::Plan> MainWindow::PlanToPrint(int panel) const {
    // What the grid shows: nothing once an input has been edited since the last plan.
    return panels_[Index(panel)].grid->Model().PlanShown();
}

// The panel whose control holds the focus; panel 1 when none does.
int MainWindow::FocusedPanel() const {
    const QWidget *focused = focusWidget();
    if (focused == nullptr) {
        return 1;
    }
    for (int panel : {1, 2}) {
        const Panel &controls = panels_[Index(panel)];
        std::vector<const QWidget *> widgets = {controls.print, controls.grid};
        widgets.insert(widgets.end(), controls.inputs.begin(), controls.inputs.end());
        widgets.insert(widgets.end(), controls.schedules.begin(), controls.schedules.end());
        widgets.insert(widgets.end(), controls.results.begin(), controls.results.end());
        for (const QWidget *widget : widgets) {
            if (focused == widget || widget->isAncestorOf(focused)) {
                return panel;
            }
        }
    }
    return 1;
}

} // namespace ui
