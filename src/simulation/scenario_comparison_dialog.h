// "Confronta scenari…": two to four scenario files side by side, as the command line
// writes them (exports::ScenarioTable): each one's figures and its difference from the
// first, a chart of their balances over the instalments, copy (Ctrl+C), export (CSV or
// an Excel workbook), and print (Ctrl+P), preview and PDF of the table in pages
// (comparison/comparison_pages.h), through the window's document service.
#pragma once

#include "calc/scenario_figures.h"
#include "widgets/document_service.h"
#include "widgets/grid_actions.h"

#include <QDialog>
#include <QPrinter>
#include <QStringList>

#include <functional>
#include <optional>

class QTableView;
class QStandardItemModel;

class QChart;

namespace simulation {

inline const QString kCompareScenariosItem = QStringLiteral("Con&fronta scenari…");
inline constexpr int kFewestCompared = 2;
inline constexpr int kMostCompared = 4;

class ScenarioComparisonDialog : public QDialog {
    Q_OBJECT

public:
    ScenarioComparisonDialog(widgets::DocumentService &documents, QWidget *parent);

    // Reads and computes the files, the first the one the others are compared with; false,
    // with a message, when there are too few or too many, or one cannot be read or gives
    // no plan.
    bool Load(const QStringList &files);

    const loan::ComparedScenarios &Compared() const { return compared_; }
    QTableView &Table() { return *table_; }
    QChart &Chart() { return *chart_; }

    // The table on the clipboard: tab-separated text and HTML.
    void Copy() const;
    // Asks for a file and writes the table there.
    void Export();
    void SetFileChooser(widgets::GridActions::FileChooser choose) { choose_ = std::move(choose); }
    void Print();
    void Preview();
    void SaveAsPdf();
    // Lets the user set up the printer; false when the user cancelled.
    void SetPrinterChooser(std::function<bool(QPrinter &)> choose) {
        choosePrinter_ = std::move(choose);
    }
    // Asks where to save the PDF, proposing a path; empty when the user cancelled.
    void SetPdfFileChooser(std::function<QString(const QString &)> choose) {
        choosePdfFile_ = std::move(choose);
    }

private:
    widgets::DocumentService::PagedDocument Pages() const;

    widgets::DocumentService &documents_;
    loan::ComparedScenarios compared_;
    QStandardItemModel *model_;
    QTableView *table_;
    QChart *chart_;
    widgets::GridActions::FileChooser choose_;
    std::function<bool(QPrinter &)> choosePrinter_;
    std::function<QString(const QString &)> choosePdfFile_;
};

} // namespace simulation
