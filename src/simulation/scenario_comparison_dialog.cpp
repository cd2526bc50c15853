/*
 * Shows two to four saved scenarios side by side in a dialog. Load reads each file, computes its
 * plan, and sets compared_ only when every file succeeds. It then copies the export table into a
 * read-only item model and draws each plan's remaining balance as a line chart. Copy and Export
 * rebuild the table from compared_, while printing, preview and PDF page through the item model.
 * All of these do nothing until a Load has succeeded. The file, printer and PDF choosers are
 * function members, so they can be swapped through the setters.
 */
#include "simulation/scenario_comparison_dialog.h"

#include "comparison/comparison_pages.h"
#include "export/comparison_file.h"
#include "export/table_text.h"
#include "qttext/text_style.h"
#include "scenario/scenario_file.h"

#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeySequence>
#include <QLineSeries>
#include <QLocale>
#include <QMimeData>
#include <QPrintDialog>
#include <QPushButton>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <array>
#include <memory>

namespace simulation {

namespace {

const QString kTitle = QStringLiteral("Confronto di scenari");

// The order matters: the first format supplies the file-name suffix that Export proposes and is
// the first filter offered.
constexpr std::array<exports::FileFormat, 2> kFormats = {exports::FileFormat::ExcelWorkbook,
                                                         exports::FileFormat::Csv};

// The style is read from the default QLocale on each call, so every table is built with the locale
// in force at that moment.
loan::TextStyle Style() {
    return qttext::TextStyleOf(QLocale());
}

} // namespace

ScenarioComparisonDialog::ScenarioComparisonDialog(widgets::DocumentService &documents,
                                                   QWidget *parent)
    : QDialog(parent)
    , documents_(documents)
    , model_(new QStandardItemModel(this))
    , table_(new QTableView(this))
    , chart_(new QChart)
    , choose_([](QWidget *window, const QString &proposed) {
        // The filters are built from kFormats in the same order, and AskForTarget receives both
        // lists together.
        constexpr std::array<widgets::SaveFormat, 2> offered = {{
            {exports::WordsOf(kFormats[0]).filter.data(),
             exports::WordsOf(kFormats[0]).suffix.data()},
            {exports::WordsOf(kFormats[1]).filter.data(),
             exports::WordsOf(kFormats[1]).suffix.data()},
        }};
        return widgets::AskForTarget<widgets::ExportTarget>(
            window, QStringLiteral("Esporta il confronto"), proposed, offered, kFormats);
    })
    , choosePrinter_([this](QPrinter &printer) {
        QPrintDialog dialog(&printer, this);
        // Returns true only when the user accepts the print dialog.
        return dialog.exec() == QDialog::Accepted;
    })
    , choosePdfFile_(
          [this](const QString &proposed) { return widgets::AskForPdfFile(this, proposed); }) {
    setWindowTitle(kTitle);
    table_->setModel(model_);
    table_->setAccessibleName(kTitle);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    chart_->setTitle(QStringLiteral("Capitale da restituire"));
    // QChartView takes ownership of chart_, which was created without a parent.
    auto *chartView = new QChartView(chart_, this);
    chartView->setMinimumHeight(240);
    auto *copy = new QPushButton(QStringLiteral("&Copia"), this);
    auto *save = new QPushButton(QStringLiteral("&Esporta…"), this);
    connect(copy, &QPushButton::clicked, this, &ScenarioComparisonDialog::Copy);
    connect(save, &QPushButton::clicked, this, &ScenarioComparisonDialog::Export);
    connect(new QShortcut(QKeySequence::Copy, this), &QShortcut::activated, this,
            &ScenarioComparisonDialog::Copy);
    auto *print = new QPushButton(QStringLiteral("&Stampa…"), this);
    auto *preview = new QPushButton(QStringLiteral("&Anteprima…"), this);
    auto *pdf = new QPushButton(QStringLiteral("Salva P&DF…"), this);
    connect(print, &QPushButton::clicked, this, &ScenarioComparisonDialog::Print);
    connect(preview, &QPushButton::clicked, this, &ScenarioComparisonDialog::Preview);
    connect(pdf, &QPushButton::clicked, this, &ScenarioComparisonDialog::SaveAsPdf);
    connect(new QShortcut(QKeySequence::Print, this), &QShortcut::activated, this,
            &ScenarioComparisonDialog::Print);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // With autoDefault turned off, pressing Enter in the dialog does not trigger whichever button
    // last had focus.
    for (QPushButton *button : {copy, save, print, preview, pdf}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    // The stretch factor gives any extra height to the chart.
    layout->addWidget(chartView, 1);
    layout->addLayout(buttons);
}

bool ScenarioComparisonDialog::Load(const QStringList &files) {
    // The count is checked before any file is read.
    if (files.size() < kFewestCompared || files.size() > kMostCompared) {
        documents_.Warn(QStringLiteral("Scegliere da %1 a %2 scenari da confrontare.")
                            .arg(kFewestCompared)
                            .arg(kMostCompared),
                        kTitle);
        return false;
    }
    loan::ComparedScenarios compared;
    for (const QString &file : files) {
        const scenario::ReadScenarioResult read =
            scenario::ReadScenarioFile(QFile::encodeName(file).toStdString());
        const std::string shown = ('"' + QFileInfo(file).fileName() + '"').toStdString();
        // The first failure ends the load with a message, and compared_ keeps the scenarios shown
        // before.
        if (!read.scenario) {
            documents_.Warn(QString::fromStdString(scenario::OpeningMistake(shown, read.mistake)),
                            kTitle);
            return false;
        }
        const loan::ReadRequestResult request =
            loan::ReadRequest(read.scenario->request, loan::NumberRule::Leading);
        // A request that fails to read gets an empty Plan, which the check below then rejects.
        loan::Plan plan = request.mistake ? loan::Plan() : loan::ComputePlan(request.request);
        if (request.mistake || !plan.HasFigures() || plan.instalments.empty()) {
            documents_.Warn(QStringLiteral("Lo scenario %1 non dà un piano.")
                                .arg(QString::fromStdString(shown)),
                            kTitle);
            return false;
        }
        // A scenario with no name takes its file's name without the last suffix.
        compared.names.push_back(read.scenario->name.empty()
                                     ? QFileInfo(file).completeBaseName().toStdString()
                                     : read.scenario->name);
        compared.plans.push_back(std::move(plan));
    }
    // compared_ is assigned only after every file has given a plan.
    compared_ = std::move(compared);

    const exports::TextTable table = exports::ScenarioTable(compared_, Style());
    model_->clear();
    // Row 0 and column 0 of the text table are headers and become header items, hence the minus
    // one. For example, a table of 5 rows and 3 columns gives a model of 4 rows and 2 columns.
    model_->setRowCount(int(table.rows) - 1);
    model_->setColumnCount(int(table.columns) - 1);
    // scratch is reused for each cell, and each result is copied into a std::string before the
    // next call clears it.
    std::string scratch;
    const auto text = [&](std::size_t row, std::size_t column) {
        scratch.clear();
        return QString::fromStdString(std::string(table.cell(row, column, scratch)));
    };
    for (std::size_t c = 1; c < table.columns; ++c) {
        model_->setHorizontalHeaderItem(int(c) - 1, new QStandardItem(text(0, c)));
    }
    for (std::size_t r = 1; r < table.rows; ++r) {
        model_->setVerticalHeaderItem(int(r) - 1, new QStandardItem(text(r, 0)));
        for (std::size_t c = 1; c < table.columns; ++c) {
            auto *item = new QStandardItem(text(r, c));
            // Figures are right-aligned so their digits line up.
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            model_->setItem(int(r) - 1, int(c) - 1, item);
        }
    }
    table_->resizeColumnsToContents();

    // Series and axes from an earlier Load are removed so that a reload does not stack on top of
    // them.
    chart_->removeAllSeries();
    for (QAbstractAxis *axis : chart_->axes()) {
        chart_->removeAxis(axis);
    }
    auto *across = new QValueAxis;
    across->setTitleText(QStringLiteral("Rata n°"));
    across->setLabelFormat(QStringLiteral("%d"));
    auto *up = new QValueAxis;
    up->setLabelFormat(QStringLiteral("%.0f"));
    chart_->addAxis(across, Qt::AlignBottom);
    chart_->addAxis(up, Qt::AlignLeft);
    // The axes cover every plan, from zero up to the largest number and balance. For example,
    // plans of 120 and 180 instalments give an x axis from 0 to 180.
    double highest = 0;
    int longest = 0;
    for (std::size_t s = 0; s < compared_.plans.size(); ++s) {
        auto *series = new QLineSeries;
        series->setName(QString::fromStdString(compared_.names[s]));
        for (const loan::Instalment &row : compared_.plans[s].instalments) {
            series->append(row.number, row.owed);
            highest = std::max(highest, row.owed);
            longest = std::max<int>(longest, row.number);
        }
        chart_->addSeries(series);
        // A series must already belong to the chart before it can be attached to that chart's
        // axes.
        series->attachAxis(across);
        series->attachAxis(up);
    }
    across->setRange(0, longest);
    up->setRange(0, highest);
    return true;
}

void ScenarioComparisonDialog::Copy() const {
    if (compared_.plans.empty()) {
        return;
    }
    // The table is rebuilt from compared_ in the current locale, as both plain text and HTML.
    const exports::TextTable table = exports::ScenarioTable(compared_, Style());
    auto data = std::make_unique<QMimeData>();
    data->setText(QString::fromStdString(exports::TabSeparatedText(table)));
    data->setHtml(QString::fromStdString(exports::HtmlTable(table, true)));
    documents_.Copy(std::move(data));
}

widgets::DocumentService::PagedDocument ScenarioComparisonDialog::Pages() const {
    // The painter reads the item model when the pages are made, so print, preview and PDF show the
    // texts as displayed.
    return {kTitle, QStringLiteral("Il confronto"), QStringLiteral("Preparazione del confronto…"),
            QStringLiteral("Anteprima del confronto"),
            [this](QPagedPaintDevice &device, const print::PageProgress &progress) {
                // The table as shown: the figures down the side, a column per scenario.
                comparison::PagedTable table;
                table.rows = model_->rowCount();
                table.columns = model_->columnCount();
                table.rowHeader = [this](int r) { return model_->verticalHeaderItem(r)->text(); };
                table.columnHeader = [this](int c) {
                    return model_->horizontalHeaderItem(c)->text();
                };
                table.cell = [this](int r, int c) { return model_->item(r, c)->text(); };
                return comparison::PaintTablePages(device, table, kTitle, progress);
            }};
}

void ScenarioComparisonDialog::Print() {
    if (!compared_.plans.empty()) {
        documents_.Print(Pages(), choosePrinter_);
    }
}

void ScenarioComparisonDialog::Preview() {
    if (!compared_.plans.empty()) {
        documents_.Preview(Pages());
    }
}

void ScenarioComparisonDialog::SaveAsPdf() {
    if (compared_.plans.empty()) {
        return;
    }
    // An empty path means the user cancelled the chooser.
    const QString path = choosePdfFile_(documents_.Proposal(kTitle, "pdf"));
    if (!path.isEmpty()) {
        documents_.SaveAsPdf(Pages(), path);
    }
}

void ScenarioComparisonDialog::Export() {
    if (compared_.plans.empty()) {
        return;
    }
    const std::optional<widgets::ExportTarget> target =
        choose_(this, documents_.Proposal(kTitle, exports::WordsOf(kFormats[0]).suffix.data()));
    if (!target) {
        return;
    }
    // The target's path is remembered before writing, whether or not the write succeeds.
    documents_.Remember(target->path);
    filewrite::CarefulFile file(QFile::encodeName(target->path).toStdString());
    const std::string why =
        exports::WriteScenarioComparison(file, target->format, compared_, Style());
    // A non-empty reason means the file was not written, and the user is told why.
    if (!why.empty()) {
        documents_.WarnNotWritten(QStringLiteral("Il confronto"), target->path, why,
                                  widgets::kExportFailedTitle);
    }
}

} // namespace simulation
