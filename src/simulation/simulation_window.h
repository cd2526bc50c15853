// The "Simulazioni" window: one plan as a bank writes it. Besides the main window's
// amount, rate and years it takes the frequency (quarterly too), the timing, an optional
// first due date, the upfront costs, the costs per instalment and a list of
// prepayments with what the bank recomputes after them.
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
//   phrases (loan::ProblemText), naming the prepayment refused.
// - The result boxes show the four results and those of the bank's terms
//   (loan::BankResults); the grid (widgets/schedule_grid.h) shows the plan with its
//   "Scadenza" column and prepayment rows, in the regional style (qttext/text_style.h).
// - Copy and export (widgets/grid_actions.h) and print, preview and PDF
//   (widgets/print_actions.h) are the main window's, given the bank's print style.
// - The plan area is a tab widget: the grid ("Piano"), the table of the same loan over
//   neighbouring rates and durations ("Confronto", comparison/comparison_view.h) and
//   the plan's chart ("Grafico", chart/plan_chart_view.h), which is drawn only while
//   its page is shown, so that a large plan costs it nothing until then. The chart can
//   go on a page of its own after the printed plan.
#pragma once

#include "calc/plan.h"
#include "calc/plan_texts.h"
#include "calc/request.h"
#include "simulation/request_form.h"
#include "widgets/document_service.h"
#include "widgets/print_actions.h"
#include "widgets/save_file.h"
#include "widgets/warning.h"

#include <QString>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;

namespace chart {
class PlanChartView;
} // namespace chart

namespace comparison {
class ComparisonView;
} // namespace comparison

namespace widgets {
class GridActions;
class ScheduleGrid;
} // namespace widgets

namespace simulation {

class ScenarioDocument;

inline const QString kWindowTitle = QStringLiteral("Simulazioni");

// The results shown, in order: the four of the main window, then those of the bank's
// terms in loan::BankResults' order.
inline constexpr std::size_t kResultBoxes = 10;

class SimulationWindow : public QWidget {
    Q_OBJECT

public:
    explicit SimulationWindow(QWidget *parent = nullptr);

    // Shows the request in the window's inputs and computes at once.
    void SetRequest(const loan::RequestTexts &request);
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

signals:
    // A new plan, or null when the inputs give none.
    void planChanged(std::shared_ptr<const loan::Plan> plan);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildInputs();
    void BuildResults();
    void ScheduleCompute();
    void ShowRequest();
    // The results of a plan, or none.
    void ShowResults(const loan::Plan *plan, const loan::TextStyle &style);
    // Why there is no plan: briefly in the instalment box, in full above the plan, and
    // the prepayment at fault chosen in its list.
    struct Why {
        QString brief;
        QString full;
        std::optional<int> prepayment;
    };
    Why ProblemText(const loan::Plan &plan);
    static Why MistakeText(const loan::RequestMistake &mistake, const loan::RequestTexts &typed);
    void ShowWhy(const Why &why);
    void AddPrepayment();
    void RemovePrepayment();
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
    QCheckBox *hasFirstDue_;
    QDateEdit *firstDue_;
    QLineEdit *upfrontCosts_;
    QLineEdit *instalmentCosts_;
    QLineEdit *prepaymentAmount_;
    QLineEdit *prepaymentInstalment_;
    QPushButton *addPrepayment_;
    QListView *prepaymentList_;
    QPushButton *removePrepayment_;
    QRadioButton *lowerInstalment_;
    QRadioButton *shorterDuration_;
    std::array<QLineEdit *, kResultBoxes> results_{};
    QLabel *problem_;
    QTabWidget *pages_;
    widgets::ScheduleGrid *grid_;
    widgets::GridActions *gridActions_;
    comparison::ComparisonView *comparison_;
    chart::PlanChartView *chart_;
    QPushButton *print_;
    QCheckBox *printChart_;
    widgets::PrintActions *printActions_;
    QTimer *computeTimer_;

    std::shared_ptr<const loan::Plan> plan_;
    loan::PlanResults previous_;
};

} // namespace simulation
