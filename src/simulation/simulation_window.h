// The "Simulazioni" window: one plan as a bank writes it. Besides the main window's
// amount, rate and years it takes the frequency (quarterly too), the timing, the plan's
// type (French or Italian), an optional first due date, an optional disbursement before
// it with its day count (pre-amortisation), the upfront costs, the costs per
// instalment, a list of prepayments with what the bank recomputes after them, and a
// list of rate changes under an optional cap.
//
// Its layout: on the left the inputs, in groups of form rows ("Mutuo", "Anticipi",
// "Tasso variabile"), which scroll when the window is too low for them all; on the right
// the results, the line that says why there is no plan, the printing, and the plan's
// pages below, which take all the height left. Under the prepayments' boxes a line says
// what the window did with them of its own accord, or why one was not added; so does a
// line under the rate changes. The lines keep their room, so that a message moves
// nothing (widgets/message_line.h).
//
// How the parts meet:
// - The inputs write each edit into the window's request form (simulation/request_form.h),
//   which holds every term as typed and the prepayments in the list's model. Every edit
//   restarts a short single-shot timer; when it runs out the form's request is read once
//   (loan::ReadRequest) for loan::ComputePlan and the comparison. Keystrokes typed faster
//   than the timer make one plan, so even the largest plan keeps up with the typing. A
//   request with a mistake (a pasted negative cost) says why, as the command line does.
// - The number boxes take keys by the main window's rule (widgets/key_rule.h), with
//   its comma warning; a request that gives no plan says why with the main window's
//   phrases (loan::ProblemText), naming the prepayment refused. Enter moves on from
//   every input as Tab does; in the prepayment's instalment it adds the prepayment. The
//   result boxes are no tab stops, but a screen reader reads them.
// - The first due date is a date box (widgets/date_box.h): typed as people type it, or
//   picked from a calendar. A text that names no date goes into the request as typed,
//   and the request refuses it: the plan goes, and the line above the plan says why,
//   naming the ways a date is written, as for any term refused.
// - The result boxes show the four results (their titles the plan type's: "Prima rata"
//   and "Ultima rata" for an Italian plan, loan::ResultTitles) and those of the bank's
//   terms (loan::BankResults); the box of the scenario's TAEG shows only for a plan
//   with prepayments or rate changes, in room kept for it. The grid
//   (widgets/schedule_grid.h) shows the plan with its "Scadenza" column, its
//   prepayment and pre-amortisation rows, in the regional style (qttext/text_style.h).
// - Copy and export (widgets/grid_actions.h) and print, preview and PDF
//   (widgets/print_actions.h) are the main window's, given the bank's print style; all
//   of them take the view shown, the plan row by row or year by year.
// - Opened from the main window, it takes that window's start-up scale factor for its
//   size (its font is that window's already, ui/dialog_font.h) and opens in the
//   screen's free area beside or over it (widgets/window_place.h).
// - The plan area is a tab widget: the grid ("Piano", with a switch above it to the plan
//   year by year, widgets/year_model.h, made only while it is shown), the table of the
//   same loan over neighbouring rates and durations ("Confronto",
//   comparison/comparison_view.h) and the plan's chart ("Grafico",
//   chart/plan_chart_view.h), which is drawn only while its page is shown, so that a
//   large plan costs it nothing until then. The chart can go on a page of its own after
//   the printed plan.
#pragma once

#include "calc/plan.h"
#include "calc/plan_texts.h"
#include "calc/request.h"
#include "simulation/request_form.h"
#include "widgets/document_service.h"
#include "widgets/print_actions.h"
#include "widgets/save_file.h"
#include "widgets/warning.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractItemModel;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QTimer;

namespace chart {
class PlanChartView;
} // namespace chart

namespace comparison {
class ComparisonView;
} // namespace comparison

namespace widgets {
class DateBox;
class GridActions;
class MessageLine;
class ScheduleGrid;
class YearModel;
} // namespace widgets

namespace simulation {

class ScenarioDocument;

inline const QString kWindowTitle = QStringLiteral("Simulazioni");

// The results shown, in order: the four of the main window, then those of the bank's
// terms in loan::BankResults' order.
inline constexpr std::size_t kResultBoxes = 11;

class SimulationWindow : public QWidget {
    Q_OBJECT

public:
    explicit SimulationWindow(QWidget *parent = nullptr);

    // Shows the request in the window's inputs and computes at once.
    void SetRequest(const loan::RequestTexts &request);
    // Takes another window's loan (its amount, rate, years, frequency and timing),
    // keeping this window's own terms, and computes at once. When the frequency changes,
    // each prepayment and each rate change keeps its due date (KeepDueDates), and the
    // line under each list says which moved.
    void SetLoan(const loan::RequestTexts &loan);
    // Shows the window as a second window of the program opened from `owner`: the first
    // time as large as the design at the owner's start-up factor (and as its texts
    // need), inside the screen's free area, beside or over the owner; then where the
    // user left it.
    void ShowBeside(QWidget &owner, double scaleFactor);
    // What the first ShowBeside does before the window is placed, done ahead while it
    // stays hidden: polished, sized and laid out, on the display; once.
    void Prepare(const QWidget &owner, double scaleFactor);
    // The request as the inputs hold it.
    loan::RequestTexts Request() const { return form_->Request(); }
    RequestForm &Form() { return *form_; }
    // The request as a scenario file: open, save, recent files, the title.
    ScenarioDocument &Scenario() { return *scenario_; }
    widgets::DocumentService &Documents() { return documents_; }

    // The plan shown; null when the inputs give none.
    std::shared_ptr<const loan::Plan> plan() const { return plan_; }
    // A further page of the plan area, after "Piano".
    void addPage(QWidget *page, const QString &title);

    void SetWarningFunction(widgets::WarningFunction warn) { warn_ = std::move(warn); }
    void SetPrinterChooser(widgets::PrintActions::PrinterChooser choose);
    widgets::PrintActions &Printing() { return *printActions_; }
    widgets::GridActions &GridCommands() { return *gridActions_; }
    widgets::ScheduleGrid &Grid() { return *grid_; }
    comparison::ComparisonView &Comparison() { return *comparison_; }
    chart::PlanChartView &Chart() { return *chart_; }
    // Computes now instead of when the typing pauses.
    void ComputeNow();

    // How long the typing pauses before the plan is computed.
    static constexpr int kTypingPauseMs = 150;
    // The window's size, in pixels, on a 768-pixel-high screen: as high as the main
    // window there. Other screens scale it by the main window's start-up factor.
    static constexpr QSize kDesignSize{1100, 700};

signals:
    // A new plan, or null when the inputs give none.
    void planChanged(std::shared_ptr<const loan::Plan> plan);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *BuildInputs();
    QWidget *BuildPrepayments();
    QWidget *BuildRateChanges();
    QWidget *BuildResults();
    QWidget *BuildPlanPage();
    // A box for a number, read by the main window's key rule, written into the form.
    QLineEdit *NumberBox(const char *name, const QString &accessibleName,
                         void (RequestForm::*write)(const QString &));
    // A date box off until its check box is ticked, written into the form as the
    // request's text (none while unticked).
    widgets::DateBox *OptionalDate(QCheckBox *check, const char *name,
                                   const QString &accessibleName,
                                   void (RequestForm::*write)(std::optional<std::string>));
    void SetTabOrder();
    void ScheduleCompute();
    void ShowRequest();
    // The results of a plan, or none.
    void ShowResults(const loan::Plan *plan, const loan::TextStyle &style);
    // Why there is no plan: briefly in the instalment box, in full above the plan, and
    // the prepayment or the rate change at fault chosen in its list.
    struct Why {
        QString brief;
        QString full;
        std::optional<int> prepayment;
        std::optional<int> rateChange;
    };
    Why ProblemText(const loan::Plan &plan);
    Why MistakeText(const loan::RequestMistake &mistake, const loan::RequestTexts &typed) const;
    void ShowWhy(const Why &why);
    // A row of a list typed into two boxes: added when both are filled, else the line
    // under them says what to write.
    struct ListEntry {
        QLineEdit *first = nullptr;
        QLineEdit *second = nullptr;
        QListView *list = nullptr;
        widgets::MessageLine *message = nullptr;
        QString notAdded;   // "Anticipo non aggiunto"
        QString firstName;  // "l'importo"
        QString secondName; // "il numero della rata con cui è pagato"
        std::function<void(std::string first, std::string second)> add;
        std::function<void(int row)> remove;
    };
    void Add(const ListEntry &entry);
    void WireList(const ListEntry &entry, QPushButton *add, QPushButton *remove);
    QPushButton *ListButton(const QString &text, const char *name, const QString &accessibleName);
    QListView *TermList(QAbstractItemModel &model, const char *name, const QString &accessibleName);
    // The list, then its "Rimuovi" at the right.
    static void AddListRows(QFormLayout &form, QListView *list, QPushButton *remove);
    void ShowYearsIfVisible();
    // The selection of the plan year by year to the clipboard.
    void CopyYears() const;
    void SetColumnWidths();
    void ShowChartIfVisible();
    print::PrintStyle PrintStyleOf(std::shared_ptr<const loan::Plan> plan) const;

    widgets::WarningFunction warn_;
    widgets::DocumentService documents_;
    RequestForm *form_;
    ScenarioDocument *scenario_ = nullptr;

    QLineEdit *amount_;
    QLineEdit *rate_;
    QLineEdit *years_;
    QComboBox *frequency_;
    QComboBox *timing_;
    QComboBox *planType_;
    QCheckBox *hasFirstDue_;
    widgets::DateBox *firstDue_;
    QCheckBox *hasDisbursement_;
    widgets::DateBox *disbursement_;
    QComboBox *dayCount_;
    QLineEdit *upfrontCosts_;
    QLineEdit *instalmentCosts_;
    QLineEdit *prepaymentAmount_;
    QLineEdit *prepaymentInstalment_;
    QPushButton *addPrepayment_;
    QListView *prepaymentList_;
    QPushButton *removePrepayment_;
    QRadioButton *lowerInstalment_;
    QRadioButton *shorterDuration_;
    QLineEdit *rateChangeInstalment_;
    QLineEdit *rateChangeRate_;
    QPushButton *addRateChange_;
    QListView *rateChangeList_;
    QPushButton *removeRateChange_;
    QLineEdit *rateCap_;
    widgets::MessageLine *rateChangeMessage_;
    ListEntry prepaymentEntry_;
    ListEntry rateChangeEntry_;
    std::array<QLineEdit *, kResultBoxes> results_{};
    std::array<QLabel *, kResultBoxes> resultTitles_{};
    widgets::MessageLine *problem_;
    widgets::MessageLine *prepaymentMessage_;
    QTabWidget *pages_;
    widgets::ScheduleGrid *grid_;
    QCheckBox *byYear_;
    QTableView *yearTable_;
    widgets::YearModel *yearModel_;
    widgets::GridActions *gridActions_;
    comparison::ComparisonView *comparison_;
    chart::PlanChartView *chart_;
    QPushButton *print_;
    QCheckBox *printChart_;
    widgets::PrintActions *printActions_;
    QTimer *computeTimer_;
    bool prepared_ = false; // by Prepare, once
    bool placed_ = false;   // by ShowBeside, once

    std::shared_ptr<const loan::Plan> plan_;
    loan::PlanResults previous_;
};

} // namespace simulation
