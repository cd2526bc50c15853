/*
 * Builds the main window as two panels of the same design: the first pays at the end of each
 * period and the second at the start. Each panel has amount, rate and years boxes, three schedule
 * buttons, a print button, four result boxes and a grid. BuildPanel makes one panel's controls and
 * stores them through the member-pointer table kPanelMembers, so one code path serves both panels.
 * Place records each control's design rectangle in twips, and Load, run after both panels exist,
 * scales every rectangle and font to the screen. A schedule button reads its panel's boxes into
 * loan::ComputeSchedule, keeps the returned panel values for printing and copying, and fills the
 * results and grid; any edit of an input clears them again.
 */
#include "ui/form1.h"

#include "calc/plan_description.h"
#include "common/program_info.h"
#include "print/plan_print.h"
#include "ui/grid_actions.h"
#include "ui/help_window.h"
#include "ui/key_rule.h"
#include "ui/pixel_art.h"
#include "ui/read_only_box.h"
#include "ui/schedule_grid.h"
#include "ui/startup_scaling.h"
#include "ui/window_accessibility.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include <string>

namespace ui {

namespace {

// Index of the fields inside a panel's groups (see PanelDesign).
enum InputField : std::size_t { kAmount, kRate, kYears };

// What the schedule buttons compute: the kind by button, the timing by panel.
constexpr std::array<loan::ScheduleKind, 3> kButtonKinds = {
    loan::ScheduleKind::Semestrale, loan::ScheduleKind::Annuale, loan::ScheduleKind::Mensile};
// Indexed by panel, like every per-panel table here: the first panel pays at the end of the
// period, the second at the start, whichever button is pressed.
constexpr std::array<loan::PaymentTiming, 2> kPanelTimings = {loan::PaymentTiming::EndOfPeriod,
                                                              loan::PaymentTiming::StartOfPeriod};

// How a screen reader tells the two panels apart.
const std::array<QString, 2> kPanelPayment = {QStringLiteral("pagamento a fine periodo"),
                                              QStringLiteral("pagamento ad inizio periodo")};

// The schedule buttons' abbreviated captions in full words, by panel and button.
const std::array<std::array<QString, 3>, 2> kButtonDescriptions = {{
    {QStringLiteral("Rimborso a fine periodo, rate semestrali"),
     QStringLiteral("Rimborso a fine periodo, rate annuali"),
     QStringLiteral("Rimborso a fine periodo, rate mensili")},
    {QStringLiteral("Rimborso a inizio periodo, rate semestrali"),
     QStringLiteral("Rimborso a inizio periodo, rate annuali"),
     QStringLiteral("Rimborso a inizio periodo, rate mensili")},
}};

// The printer picture at design size, in pixels.
constexpr QSize kPrinterPictureSize(16, 15);

// The size is passed explicitly because a string_view need not end in a null character.
QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Fonts are made here at a given point size rather than inherited, so that Load can give each
// control its own scaled size.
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

// One panel's controls as members of the window, in the order of PanelDesign's groups.
struct Form1::PanelMembers {
    // Pointers to members rather than widgets, so that one constant table can name either panel's
    // controls and `this->*` reaches the live widget.
    std::array<QLabel * Form1::*, 7> labels;
    std::array<QLineEdit * Form1::*, 3> inputBoxes;
    std::array<QPushButton * Form1::*, 3> scheduleButtons;
    QPushButton *Form1::*printButton;
    std::array<QLineEdit * Form1::*, 4> resultBoxes;
    ScheduleGrid *Form1::*grid;
};

// The label numbering runs on across panels: the second panel's labels are Label8 to Label14, the
// same numbers BuildPanel gives their object names.
const std::array<Form1::PanelMembers, 2> Form1::kPanelMembers = {{
    {{&Form1::Label1, &Form1::Label2, &Form1::Label3, &Form1::Label4, &Form1::Label5,
      &Form1::Label6, &Form1::Label7},
     {&Form1::Importo1, &Form1::Tasso1, &Form1::Anni1},
     {&Form1::Semestrale1, &Form1::Annuale1, &Form1::Mensile1},
     &Form1::Stampa1,
     {&Form1::Rata1, &Form1::Mese1, &Form1::Totale1, &Form1::Interessi1},
     &Form1::Griglia1},
    {{&Form1::Label8, &Form1::Label9, &Form1::Label10, &Form1::Label11, &Form1::Label12,
      &Form1::Label13, &Form1::Label14},
     {&Form1::Importo2, &Form1::Tasso2, &Form1::Anni2},
     {&Form1::Semestrale2, &Form1::Annuale2, &Form1::Mensile2},
     &Form1::Stampa2,
     {&Form1::Rata2, &Form1::Mese2, &Form1::Totale2, &Form1::Interessi2},
     &Form1::Griglia2},
}};

// The print actions get callbacks rather than values, so they read the focused panel and its
// current texts only when a print is asked for.
Form1::Form1(QWidget *parent)
    : QWidget(parent)
    , warn_([this](const QString &text, const QString &title) {
        QMessageBox::warning(this, title, text);
    })
    , printActions_(new PrintActions(
          this, [this](int panel) { return PanelToPrint(panel); },
          [this] { return FocusedPanel(); },
          [this](const QString &text, const QString &title) { warn_(text, title); })) {
    // CustomizeWindowHint keeps only the listed buttons, so the title bar offers minimise and
    // close but no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(FromUtf8(loan::kProgramName) + u' ' + FromUtf8(loan::kAuthorCredit) +
                   QStringLiteral("   ") + FromUtf8(loan::kWebAddress));
    InstallWindowAccessibility();
    // The large picture gives the icon its scaled sizes, and the 16-pixel picture is added for the
    // smallest size.
    QIcon icon = PixelArtIcon(QImage(QStringLiteral(":/pianorate.xpm")));
    icon.addPixmap(QPixmap(QStringLiteral(":/pianorate-16.xpm")));
    setWindowIcon(icon);

    // Both panels must be built before SetTabOrder and Load, which use every control and every
    // entry in placed_.
    BuildPanel(1);
    BuildPanel(2);
    SetTabOrder();
    Load();
    Importo1->setFocus();

    auto *help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, &Form1::ShowHelp);
}

void Form1::ShowHelp() {
    // The help window is made on first use and then reused; raising and activating it brings an
    // open one to the front.
    if (help_ == nullptr) {
        help_ = new HelpWindow(this);
    }
    help_->show();
    help_->raise();
    help_->activateWindow();
}

// Only the name and design font are set here; geometry waits for Load, which needs the screen's
// scale factor.
void Form1::Place(QWidget *widget, const QString &name, TwipsRect design, bool bold) {
    widget->setObjectName(name);
    widget->setFont(FormFont(kDesignFontSize, bold));
    placed_.push_back({widget, design, kDesignFontSize, bold});
}

void Form1::BuildPanel(int panel) {
    const std::size_t p = Index(panel);
    const PanelMembers &m = kPanelMembers[p];
    const auto name = [](const char *base, auto number) {
        return QString::fromLatin1(base) + QString::number(number);
    };

    for (std::size_t i = 0; i < m.labels.size(); ++i) {
        const CaptionedDesign &d = kPanelDesign.labels[i];
        auto *label = new QLabel(QString::fromUtf8(d.captions[p]), this);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Labels lie under the boxes they caption where the two overlap.
        label->lower();
        // With i counting from 0 and p the panel's index, the name is Label(i + 1 + 7p): for p = 1
        // and i = 0 this gives Label8.
        Place(label, name("Label", i + 1 + 7 * p), InPanel(d.rect, panel), true);
        this->*m.labels[i] = label;
    }

    static constexpr std::array<const char *, 3> kInputNames = {"Importo", "Tasso", "Anni"};
    for (std::size_t i = 0; i < m.inputBoxes.size(); ++i) {
        auto *box = new QLineEdit(this);
        box->setAlignment(Qt::AlignRight);
        // Numbers only: no input method composes characters past the key rule.
        box->setAttribute(Qt::WA_InputMethodEnabled, false);
        box->installEventFilter(this);
        // The results are cleared on every change, including text set by code, so results never
        // stand beside inputs that did not produce them.
        connect(box, &QLineEdit::textChanged, this, [this, panel] { ClearResults(panel); });
        Place(box, name(kInputNames[i], panel), InPanel(kPanelDesign.inputBoxes[i], panel), true);
        this->*m.inputBoxes[i] = box;
    }

    static constexpr std::array<const char *, 3> kButtonNames = {"Semestrale", "Annuale",
                                                                 "Mensile"};
    for (std::size_t i = 0; i < m.scheduleButtons.size(); ++i) {
        const CaptionedDesign &d = kPanelDesign.scheduleButtons[i];
        auto *button = new QPushButton(QString::fromUtf8(d.captions[p]), this);
        // Enter presses a focused button, as Space does.
        button->setAutoDefault(true);
        const loan::ScheduleKind kind = kButtonKinds[i];
        connect(button, &QPushButton::clicked, this,
                [this, panel, kind] { ComputeSchedule(panel, kind, kPanelTimings[Index(panel)]); });
        button->setAccessibleDescription(kButtonDescriptions[p][i]);
        Place(button, name(kButtonNames[i], panel), InPanel(d.rect, panel), true);
        this->*m.scheduleButtons[i] = button;
    }

    auto *print = new QPushButton(this);
    print->setAutoDefault(true);
    const QString printName =
        QStringLiteral("Stampa il piano di restituzione, ") + kPanelPayment[p];
    print->setAccessibleName(printName);
    print->setToolTip(printName);
    connect(print, &QPushButton::clicked, this, [this, panel] { printActions_->Print(panel); });
    printActions_->AttachMenu(print, panel);
    Place(print, name("Stampa", panel), InPanel(kPanelDesign.printButton, panel), false);
    this->*m.printButton = print;

    static constexpr std::array<const char *, 4> kResultNames = {"Rata", "Mese", "Totale",
                                                                 "Interessi"};
    for (std::size_t i = 0; i < m.resultBoxes.size(); ++i) {
        auto *box = new ReadOnlyBox(this);
        Place(box, name(kResultNames[i], panel), InPanel(kPanelDesign.resultBoxes[i], panel), true);
        this->*m.resultBoxes[i] = box;
    }

    auto *grid = new ScheduleGrid(this);
    grid->setAccessibleName(QStringLiteral("Piano di restituzione, ") + kPanelPayment[p]);
    Place(grid, name("Griglia", panel), InPanel(kPanelDesign.grid, panel), false);
    this->*m.grid = grid;
    // Copy and export: the grid holds the rows, the panel the rest of the plan.
    new GridActions(
        grid,
        [this, panel] {
            const loan::LoanPanel &values = values_[Index(panel)];
            PlanHeading heading;
            heading.description = loan::PlanDescription(
                InputBox(panel, kAmount)->text().toStdString(),
                InputBox(panel, kYears)->text().toStdString(),
                InputBox(panel, kRate)->text().toStdString(), values.numeroRate, values.rata,
                kPanelTimings[Index(panel)], QLocale().decimalPoint().toStdString());
            for (std::size_t i = 0; i < heading.results.size(); ++i) {
                heading.results[i] = ResultBox(panel, i)->text().toStdString();
            }
            return heading;
        },
        [this](const QString &text, const QString &title) { warn_(text, title); });

    // A screen reader announces each box with its label's word, and tells the panels apart.
    for (std::size_t i = 0; i < m.labels.size(); ++i) {
        // The seven labels caption the three input boxes and then the four result boxes, in that
        // order, so index i past the inputs picks result box i - 3.
        QLineEdit *box = i < m.inputBoxes.size() ? this->*m.inputBoxes[i]
                                                 : this->*m.resultBoxes[i - m.inputBoxes.size()];
        (this->*m.labels[i])->setBuddy(box);
        box->setAccessibleDescription(kPanelPayment[p]);
    }
}

void Form1::SetTabOrder() {
    // Both panels' inputs and buttons first, then all the results, then the grids and print
    // buttons: 24 controls, 12 per panel.
    const std::array<QWidget *, 24> order = {
        Importo1, Tasso1,   Anni1,   Semestrale1, Annuale1, Mensile1, //
        Importo2, Tasso2,   Anni2,   Semestrale2, Annuale2, Mensile2, //
        Rata1,    Mese1,    Totale1, Interessi1,                      //
        Rata2,    Mese2,    Totale2, Interessi2,                      //
        Griglia1, Griglia2, Stampa1, Stampa2,
    };
    // Each pair links a control to the next; the last one's successor is left as Qt sets it.
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }
}

void Form1::Load() {
    const QScreen *display = screen();
    // With 1440 twips per inch, a screen at 96 logical dots per inch gives 15 twips per pixel.
    const double twipsPerPixel = kTwipsPerInch / display->logicalDotsPerInch();
    const QRect screenPixels = display->geometry();
    const auto pixels = [twipsPerPixel](double twips) { return ToPixels(twips, twipsPerPixel); };

    // The window is still at its design width here.
    const StartupLayout layout =
        ScaleToScreen(static_cast<float>(screenPixels.width() * twipsPerPixel),
                      static_cast<float>(screenPixels.height() * twipsPerPixel),
                      kDesignClientWidthTwips, static_cast<float>(font().pointSizeF()));
    fattore_ = layout.fattore;

    // The window's font changes only when the layout gives a positive size; otherwise it keeps its
    // own.
    if (layout.windowFontSize > 0) {
        QFont windowFont = font();
        windowFont.setPointSizeF(layout.windowFontSize);
        setFont(windowFont);
    }
    resize(pixels(layout.window.width), pixels(layout.window.height));
    // The screen's origin is added so that the window lands on its own screen when the desktop has
    // several.
    move(screenPixels.x() + pixels(layout.window.left),
         screenPixels.y() + pixels(layout.window.top));

    for (const Placed &placed : placed_) {
        // Every recorded control is placed from its design rectangle and design font size scaled
        // by the same factor, so proportions hold on any screen.
        const TwipsRect r = Scaled(placed.design, fattore_);
        placed.widget->setGeometry(pixels(r.left), pixels(r.top), pixels(r.width),
                                   pixels(r.height));
        placed.widget->setFont(FormFont(ScaledFontSize(placed.fontSize, fattore_), placed.bold));
    }

    std::array<int, kScheduleColumns> columnPixels{};
    for (std::size_t c = 0; c < columnPixels.size(); ++c) {
        columnPixels[c] = pixels(layout.columnWidths[c]);
    }
    // Both grids get the same column widths, so the two plans line up side by side.
    Griglia1->SetColumnWidths(columnPixels);
    Griglia2->SetColumnWidths(columnPixels);

    // The printer picture grows with the controls, by the nearest whole factor, so its
    // pixels stay square blocks.
    const int pictureFactor = WholeFactor(fattore_);
    const QIcon printer(
        QPixmap::fromImage(Enlarged(QImage(QStringLiteral(":/printer.xpm")), pictureFactor)));
    for (QPushButton *print : {Stampa1, Stampa2}) {
        print->setIcon(printer);
        // The icon size follows the picture: a factor of 2 gives 32 by 30 pixels.
        print->setIconSize(kPrinterPictureSize * pictureFactor);
    }
}

QLineEdit *Form1::InputBox(int panel, std::size_t i) const {
    return this->*kPanelMembers[Index(panel)].inputBoxes[i];
}

QLineEdit *Form1::ResultBox(int panel, std::size_t i) const {
    return this->*kPanelMembers[Index(panel)].resultBoxes[i];
}

ScheduleGrid *Form1::Grid(int panel) const {
    return this->*kPanelMembers[Index(panel)].grid;
}

bool Form1::eventFilter(QObject *watched, QEvent *event) {
    // Installed on the six input boxes only.
    if (event->type() != QEvent::KeyPress) {
        // Events other than key presses go on to the base class unchanged.
        return QWidget::eventFilter(watched, event);
    }
    switch (ClassifyKey(*static_cast<QKeyEvent *>(event))) {
    case KeyOutcome::Pass:
        return false;
    case KeyOutcome::MoveOn:
        // Moves to the next control in the order that SetTabOrder set.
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

void Form1::ComputeSchedule(int panel, loan::ScheduleKind kind, loan::PaymentTiming timing) {
    const std::string amount = InputBox(panel, kAmount)->text().toStdString();
    const std::string rate = InputBox(panel, kRate)->text().toStdString();
    const std::string years = InputBox(panel, kYears)->text().toStdString();
    const std::string separator = QLocale().decimalPoint().toStdString();

    // The panel's stored values go into the computation and are replaced by those it returns,
    // which printing and copying read later.
    loan::LoanPanel &values = values_[Index(panel)];
    loan::ScheduleResult result =
        loan::ComputeSchedule({amount, rate, years}, kind, timing, values, separator);
    values = result.panel;
    for (std::size_t i = 0; i < result.results.size(); ++i) {
        ResultBox(panel, i)->setText(QString::fromStdString(result.results[i]));
    }
    // No plan: the instalment box says why, in grey, until the panel changes.
    ResultBox(panel, 0)->setPlaceholderText(FromUtf8(loan::ProblemText(result.problem)));
    Grid(panel)->ShowSchedule(std::move(result.rows));
}

void Form1::ClearResults(int panel) {
    for (QLineEdit *Form1::*box : kPanelMembers[Index(panel)].resultBoxes) {
        (this->*box)->clear();
    }
    // The reason is cleared too, or it would reappear grey in the emptied box.
    ResultBox(panel, 0)->setPlaceholderText({});
    Grid(panel)->CutBack();
}

PrintActions::Panel Form1::PanelToPrint(int panel) const {
    // The sheet takes the boxes' texts as they stand and the values of the panel's last
    // computation.
    print::PlanSheet sheet;
    sheet.panel = panel;
    sheet.amountText = InputBox(panel, kAmount)->text();
    sheet.yearsText = InputBox(panel, kYears)->text();
    sheet.rateText = InputBox(panel, kRate)->text();
    sheet.values = values_[Index(panel)];
    return {sheet, Grid(panel)};
}

// The panel whose control holds the focus; panel 1 when none does.
int Form1::FocusedPanel() const {
    const QWidget *focused = focusWidget();
    for (int panel : {1, 2}) {
        const PanelMembers &m = kPanelMembers[Index(panel)];
        // A control's descendants count too, which covers focus on a part inside the grid.
        std::vector<const QWidget *> controls = {this->*m.printButton, this->*m.grid};
        for (auto box : m.inputBoxes)
            controls.push_back(this->*box);
        for (auto button : m.scheduleButtons)
            controls.push_back(this->*button);
        for (auto box : m.resultBoxes)
            controls.push_back(this->*box);
        for (const QWidget *control : controls) {
            // When no widget has focus, nothing matches and the loops end with panel 1.
            if (focused && (focused == control || control->isAncestorOf(focused)))
                return panel;
        }
    }
    return 1;
}

} // namespace ui
