// The program's only window: two panels, one above the other. Panel 1 computes plans
// whose instalments fall due at the end of each period, panel 2 at the start. Each has
// three input boxes (amount, rate, years), three schedule buttons (semiannual, annual,
// monthly), a print button, four read-only result boxes and a schedule grid.
//
// How the parts meet:
// - A schedule button hands its panel's three input texts to loan::ComputeSchedule and
//   shows what comes back: the four result texts in the result boxes, the rows in the
//   grid's model (ui/schedule_grid.h). The panel keeps the returned LoanPanel.
// - Every key typed into an input box passes the key rule (ui/key_rule.h); every change
//   of an input box's text empties that panel's result boxes and grid, and keeps its
//   LoanPanel.
// - A print button, its context menu and Ctrl+P go to ui/print_actions.h, which gets
//   the panel's input texts, its LoanPanel and its grid from here.
// - Before the window is first shown, the whole layout (ui/form_design.h) is scaled to
//   the screen (ui/startup_scaling.h), the printer picture with it (ui/pixel_art.h).
// - F1 opens a short guide (ui/help_window.h).
// The two message boxes and the printer dialog sit behind replaceable functions, so that
// tests can record them instead of blocking.
#pragma once

#include "calc/schedule.h"
#include "ui/form_design.h"
#include "ui/print_actions.h"

#include <QPrinter>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {

class HelpWindow;
class ScheduleGrid;

inline const QString kCommaWarningText =
    QStringLiteral("Usare il punto al posto della virgola decimale!");
inline const QString kCommaWarningTitle = QStringLiteral("Separazione decimale");

class Form1 : public QWidget {
    Q_OBJECT

public:
    explicit Form1(QWidget *parent = nullptr);

    // A modal warning with an exclamation icon and an OK button.
    using WarningFunction = std::function<void(const QString &text, const QString &title)>;
    void SetWarningFunction(WarningFunction warn) { warn_ = std::move(warn); }
    void SetPrinterChooser(PrintActions::PrinterChooser choose) {
        printActions_->SetPrinterChooser(std::move(choose));
    }

    // The values of a panel's last calculation (panel 1 or 2).
    const loan::LoanPanel &Values(int panel) const { return values_[Index(panel)]; }
    // The start-up scale factor: the screen's height over 11520 twips.
    double Fattore() const { return fattore_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct PanelMembers;
    static const std::array<PanelMembers, 2> kPanelMembers;

    // A control as drawn, kept for the start-up scaling.
    struct Placed {
        QWidget *widget;
        TwipsRect design;
        float fontSize;
        bool bold;
    };

    static std::size_t Index(int panel) { return static_cast<std::size_t>(panel - 1); }
    void BuildPanel(int panel);
    void Place(QWidget *widget, const QString &name, TwipsRect design, bool bold);
    void SetTabOrder();
    void Load();

    void ComputeSchedule(int panel, loan::ScheduleKind kind, loan::PaymentTiming timing);
    void ClearResults(int panel);
    PrintActions::Panel PanelToPrint(int panel) const;
    int FocusedPanel() const;
    void ShowHelp();

    QLineEdit *InputBox(int panel, std::size_t i) const;
    QLineEdit *ResultBox(int panel, std::size_t i) const;
    ScheduleGrid *Grid(int panel) const;

    // The controls, named as everywhere else in the program.
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7;
    QLabel *Label8, *Label9, *Label10, *Label11, *Label12, *Label13, *Label14;
    QLineEdit *Importo1, *Tasso1, *Anni1, *Importo2, *Tasso2, *Anni2;
    QPushButton *Semestrale1, *Annuale1, *Mensile1, *Semestrale2, *Annuale2, *Mensile2;
    QPushButton *Stampa1, *Stampa2;
    QLineEdit *Rata1, *Mese1, *Totale1, *Interessi1, *Rata2, *Mese2, *Totale2, *Interessi2;
    ScheduleGrid *Griglia1, *Griglia2;

    std::vector<Placed> placed_;
    std::array<loan::LoanPanel, 2> values_{};
    double fattore_ = 0;
    WarningFunction warn_;
    PrintActions *printActions_;
    HelpWindow *help_ = nullptr; // made when first asked for
};

} // namespace ui
