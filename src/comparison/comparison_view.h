// A plan beside its neighbours: the comparison table of calc/comparison.h in a widget
// that stands alone or as a tab of another window. It is given a request
// (setRequest) and shows one of the request's figures (the instalment, the total
// interest, the total repaid, or the TAEG when the request has costs) over a list of
// rates and a list of durations.
//
// How the parts connect: the two list boxes and the value's box choose what to
// compare; loan::Compare computes the table; ComparisonModel shows it in a QTableView,
// whose row and column headers are the rates and the durations (and are read so by a
// screen reader); copy, export and print read the same model.
//
// The lists. The user writes numbers with a point and separates them with commas,
// "4.5, 5, 5.5", as everywhere the program reads numbers. Where the regional decimal
// separator is the comma, "4,5; 5; 5,5" is read too: a list with a semicolon takes the
// comma as the decimal separator. A list is taken when its box is left or Return is
// pressed; a list that cannot be read is not taken, and the reason is shown under the
// boxes in Italian ("Tassi: "abc" non è un numero"), on a line whose room is kept.
// Until the user edits them, the lists are the defaults for each new request (the TAN
// less 1 to plus 1 point, 10 to 30 years and the request's own); once edited they are
// kept, until "Predefiniti".
//
// Copy (Ctrl+C, "Copia"): the selected cells (the whole table when none is selected)
// as tab-separated text and an HTML table, with a header row of "Tasso %" and the
// durations and the rate before each row. Export: CSV or an Excel workbook with a
// colour scale over the cells. Print, preview and PDF: the table's pages
// (comparison/comparison_pages.h), with their progress and "Annulla". Names, the folder
// saved in last, the printer and the wording of failures are those of the window's
// document service (widgets/document_service.h), or of one of its own while it stands
// alone. The dialogs sit behind replaceable functions.
#pragma once

#include "calc/comparison.h"
#include "comparison/comparison_model.h"
#include "widgets/document_service.h"
#include "widgets/grid_actions.h"
#include "widgets/warning.h"

#include <QPrinter>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QMimeData;
class QPagedPaintDevice;
class QPushButton;
class QTableView;

namespace widgets {
class MessageLine;
} // namespace widgets

namespace comparison {

inline const QString kRatesLabel = QStringLiteral("&Tassi (%):");
inline const QString kYearsLabel = QStringLiteral("&Durate (anni):");
inline const QString kValueLabel = QStringLiteral("&Valori:");
inline const QString kTableName = QStringLiteral("Confronto per tasso e durata");

class ComparisonView : public QWidget {
    Q_OBJECT

public:
    using FileChooser = std::function<std::optional<widgets::ExportTarget>(
        QWidget *parent, const QString &proposed)>;
    using PdfFileChooser = std::function<QString(const QString &proposed)>;
    using PrinterChooser = std::function<bool(QPrinter &printer)>;

    explicit ComparisonView(QWidget *parent = nullptr);
    ~ComparisonView() override;

    void SetWarning(widgets::WarningFunction warn) { warn_ = std::move(warn); }
    // Saves, prints and remembers its folder with the window's other documents; `documents`
    // outlives the view.
    void SetDocumentService(widgets::DocumentService &documents);
    widgets::DocumentService &Documents();
    void SetFileChooser(FileChooser choose) { chooseFile_ = std::move(choose); }
    void SetPdfFileChooser(PdfFileChooser choose) { choosePdfFile_ = std::move(choose); }
    void SetPrinterChooser(PrinterChooser choose) { choosePrinter_ = std::move(choose); }

    const loan::Comparison &Comparison() const { return model_.Comparison(); }
    const ComparisonModel &Model() const { return model_; }
    QTableView *Table() const { return table_; }
    QLineEdit *RatesBox() const { return ratesBox_; }
    QLineEdit *YearsBox() const { return yearsBox_; }
    QComboBox *ValueBox() const { return valueBox_; }
    // Why the last list typed was not taken; empty when both were.
    QString Mistake() const;

    // The clipboard's content for the selection (or the whole table).
    std::unique_ptr<QMimeData> SelectionData() const;

public slots:
    // Compares the plans of `request`'s amount, frequency, timing and costs.
    void setRequest(const loan::PlanRequest &request);
    // Both lists at once, as if typed; entries beyond kMostComparedEntries are dropped.
    void setLists(const std::vector<double> &rates, const std::vector<double> &years);
    void restoreDefaults();
    void copy();
    void exportTable();
    void print();
    void preview();
    void saveAsPdf();

signals:
    // The table shown has changed (new request, lists or value).
    void comparisonChanged();

protected:
    void changeEvent(QEvent *event) override;

private:
    void SetCellWidth();
    void TakeList(bool rates);
    // The table as a document of pages, for the service's print, preview and PDF.
    widgets::DocumentService::PagedDocument Pages() const;
    void FillValues();
    void Recompute();
    QString Proposal(const char *suffix);

    loan::PlanRequest request_;
    std::vector<double> rates_;
    std::vector<double> years_;
    bool ratesEdited_ = false;
    bool yearsEdited_ = false;
    QString ratesMistake_;
    QString yearsMistake_;
    ComparisonModel model_;

    QLineEdit *ratesBox_;
    QLineEdit *yearsBox_;
    QComboBox *valueBox_;
    widgets::MessageLine *mistakeLabel_;
    QTableView *table_;

    // The window's service, or one of the table's own while it stands alone.
    std::unique_ptr<widgets::DocumentService> ownDocuments_;
    widgets::DocumentService *documents_ = nullptr;
    widgets::WarningFunction warn_;
    FileChooser chooseFile_;
    PdfFileChooser choosePdfFile_;
    PrinterChooser choosePrinter_;
};

} // namespace comparison
