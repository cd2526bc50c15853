/*
 * A widget in which the user chooses a list of rates, a list of durations and the value to compare
 * for a loan request; it computes the table with loan::Compare into its ComparisonModel and shows
 * it in a QTableView. Every change of input ends in Recompute: a new request, a list box left, the
 * value box changed, setLists or restoreDefaults. Recompute refreshes the model, writes the taken
 * lists back into their boxes, shows any list mistake and makes the request's own cell current.
 * Copy, export, print, preview and PDF all read that same model. Files and printing go through a
 * DocumentService that is either handed in or made on first use, and the dialogs are function
 * members that setters can replace.
 */
#include "comparison/comparison_view.h"

#include "comparison/comparison_pages.h"
#include "export/comparison_file.h"
#include "qttext/text_style.h"
#include "qttext/utf8_text.h"
#include "widgets/message_line.h"
#include "widgets/print_actions.h"
#include "widgets/save_file.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPrintDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <tuple>

namespace comparison {

namespace {

// How a failure names the document.
const QString kDocumentName = QStringLiteral("Il confronto");

// The user's regional decimal separator, for the table's texts and the lists.
std::string DecimalSeparator() {
    // Read from the default QLocale on every call, so nothing is cached between recomputes.
    return qttext::TextStyleOf(QLocale()).decimalSeparator;
}

// Decides whether ParseNumberList also accepts the semicolon form with comma decimals, and how
// NumberListText writes the lists back into their boxes.
bool RegionalComma() {
    return DecimalSeparator() == ",";
}

void ShowWarning(QWidget *parent, const QString &text, const QString &title) {
    QMessageBox::warning(parent, title, text);
}

} // namespace

// The warning and the three choosers start as real dialogs parented to the view; SetWarning and
// the chooser setters can swap them afterwards.
ComparisonView::ComparisonView(QWidget *parent)
    : QWidget(parent)
    , ratesBox_(new QLineEdit(this))
    , yearsBox_(new QLineEdit(this))
    , valueBox_(new QComboBox(this))
    , mistakeLabel_(new widgets::MessageLine(1, this))
    , table_(new QTableView(this))
    , warn_([this](const QString &text, const QString &title) { ShowWarning(this, text, title); })
    , chooseFile_(widgets::ChooseExportFile)
    , choosePdfFile_(
          [this](const QString &proposed) { return widgets::AskForPdfFile(this, proposed); })
    , choosePrinter_([this](QPrinter &printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    }) {
    setObjectName(QStringLiteral("ComparisonView"));
    auto *ratesLabel = new QLabel(kRatesLabel, this);
    auto *yearsLabel = new QLabel(kYearsLabel, this);
    auto *valueLabel = new QLabel(kValueLabel, this);
    ratesLabel->setBuddy(ratesBox_);
    yearsLabel->setBuddy(yearsBox_);
    valueLabel->setBuddy(valueBox_);
    ratesBox_->setObjectName(QStringLiteral("RatesBox"));
    yearsBox_->setObjectName(QStringLiteral("YearsBox"));
    valueBox_->setObjectName(QStringLiteral("ValueBox"));
    ratesBox_->setAccessibleName(QStringLiteral("Tassi in percento"));
    yearsBox_->setAccessibleName(QStringLiteral("Durate in anni"));
    valueBox_->setAccessibleName(QStringLiteral("Valori delle celle"));
    const QString listHelp =
        QStringLiteral("Numeri con il punto decimale separati da virgole, per esempio 4.5, 5, 5.5");
    ratesBox_->setToolTip(listHelp);
    yearsBox_->setToolTip(listHelp);
    ratesBox_->setAccessibleDescription(listHelp);
    yearsBox_->setAccessibleDescription(listHelp);
    // Its room is kept, so that a list refused and taken again moves nothing.
    mistakeLabel_->setObjectName(QStringLiteral("MistakeLabel"));
    // A label draws its text in the palette's WindowText colour, so only the message turns dark
    // red.
    QPalette warning = mistakeLabel_->palette();
    warning.setColor(QPalette::WindowText, QColor(170, 0, 0));
    mistakeLabel_->setPalette(warning);

    auto *defaults = new QPushButton(QStringLiteral("&Predefiniti"), this);
    auto *copyButton = new QPushButton(QStringLiteral("&Copia"), this);
    auto *exportButton = new QPushButton(QStringLiteral("&Esporta…"), this);
    auto *printButton = new QPushButton(QStringLiteral("&Stampa…"), this);
    auto *previewButton = new QPushButton(QStringLiteral("&Anteprima…"), this);
    auto *pdfButton = new QPushButton(QStringLiteral("Salva P&DF…"), this);

    table_->setObjectName(QStringLiteral("ComparisonTable"));
    table_->setModel(&model_);
    table_->setAccessibleName(kTableName);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Fixed resize mode keeps every section at the default size that SetCellWidth sets.
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    SetCellWidth();
    // ActionsContextMenu turns the table's own QActions into its right-click menu, so copy,
    // export, print, preview and PDF are offered there too.
    table_->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *copyAction = new QAction(QStringLiteral("&Copia"), table_);
    copyAction->setShortcut(QKeySequence::Copy);
    // WidgetShortcut limits Ctrl+C to times when the table has focus, so the list boxes keep their
    // own text copy.
    copyAction->setShortcutContext(Qt::WidgetShortcut);
    table_->addAction(copyAction);
    // Menu texts paired with the member slots they trigger, connected in the loop below.
    const std::array<std::pair<QString, void (ComparisonView::*)()>, 4> more = {{
        {QStringLiteral("&Esporta…"), &ComparisonView::exportTable},
        {QStringLiteral("&Stampa…"), &ComparisonView::print},
        {QStringLiteral("&Anteprima di stampa…"), &ComparisonView::preview},
        {QStringLiteral("Salva come P&DF…"), &ComparisonView::saveAsPdf},
    }};
    connect(copyAction, &QAction::triggered, this, &ComparisonView::copy);
    for (const auto &[text, slot] : more) {
        auto *action = new QAction(text, table_);
        table_->addAction(action);
        connect(action, &QAction::triggered, this, slot);
    }

    auto *lists = new QGridLayout;
    lists->addWidget(ratesLabel, 0, 0);
    lists->addWidget(ratesBox_, 0, 1);
    lists->addWidget(yearsLabel, 1, 0);
    lists->addWidget(yearsBox_, 1, 1);
    lists->addWidget(valueLabel, 2, 0);
    auto *valueRow = new QHBoxLayout;
    valueRow->addWidget(valueBox_);
    valueRow->addStretch();
    valueRow->addWidget(defaults);
    lists->addLayout(valueRow, 2, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {copyButton, exportButton, printButton, previewButton, pdfButton}) {
        buttons->addWidget(button);
    }
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addWidget(mistakeLabel_);
    layout->addWidget(table_, 1);
    layout->addLayout(buttons);

    // editingFinished fires on Return or when the box loses focus, the two moments at which a list
    // is taken.
    connect(ratesBox_, &QLineEdit::editingFinished, this, [this] { TakeList(true); });
    connect(yearsBox_, &QLineEdit::editingFinished, this, [this] { TakeList(false); });
    // FillValues blocks this signal while it refills the box, so a refill does not recompute
    // halfway.
    connect(valueBox_, &QComboBox::currentIndexChanged, this, [this] { Recompute(); });
    connect(defaults, &QPushButton::clicked, this, &ComparisonView::restoreDefaults);
    connect(copyButton, &QPushButton::clicked, this, &ComparisonView::copy);
    connect(exportButton, &QPushButton::clicked, this, &ComparisonView::exportTable);
    connect(printButton, &QPushButton::clicked, this, &ComparisonView::print);
    connect(previewButton, &QPushButton::clicked, this, &ComparisonView::preview);
    connect(pdfButton, &QPushButton::clicked, this, &ComparisonView::saveAsPdf);
    setTabOrder(ratesBox_, yearsBox_);
    setTabOrder(yearsBox_, valueBox_);
    setTabOrder(valueBox_, defaults);
    setTabOrder(defaults, table_);

    // A starting request fills the lists and the table before any request is given from outside.
    setRequest(loan::PlanRequest{"100000", "5", "20"});
}

ComparisonView::~ComparisonView() {
    // The boxes and the table go after the members they report to and show: closing the
    // window would finish a box's editing into a model already gone.
    for (QObject *box : std::initializer_list<QObject *>{ratesBox_, yearsBox_, valueBox_}) {
        // Only this view's connections are cut; the boxes' other connections stay.
        box->disconnect(this);
    }
    // Deleting the table here removes it while model_ still exists; as a child widget it would
    // otherwise be deleted by QWidget's destructor, after the members are already gone.
    delete table_;
}

// Called from the constructor and again on every font change, so the columns follow the font.
void ComparisonView::SetCellWidth() {
    // As wide as the widest figure in the table's font of the moment, which follows the
    // window's.
    table_->horizontalHeader()->setDefaultSectionSize(
        table_->fontMetrics().horizontalAdvance(QStringLiteral("0000000,00")) + 16);
}

void ComparisonView::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        SetCellWidth();
    }
}

QString ComparisonView::Mistake() const {
    return mistakeLabel_->text();
}

void ComparisonView::setRequest(const loan::PlanRequest &request) {
    request_ = request;
    // Lists the user has edited survive a new request; only untouched ones are rebuilt from the
    // request's defaults.
    if (!ratesEdited_) {
        rates_ = loan::DefaultRates(request_);
    }
    if (!yearsEdited_) {
        years_ = loan::DefaultYears(request_);
    }
    // The value box is refilled first, because Recompute reads its current data.
    FillValues();
    Recompute();
}

void ComparisonView::setLists(const std::vector<double> &rates, const std::vector<double> &years) {
    // Keeps at most kMostComparedEntries entries from the start of each list; with a limit of 3,
    // {4, 5, 6, 7} would become {4, 5, 6}.
    const auto limited = [](const std::vector<double> &list) {
        return std::vector<double>(
            list.begin(), list.begin() + static_cast<std::ptrdiff_t>(
                                             std::min(list.size(), loan::kMostComparedEntries)));
    };
    rates_ = limited(rates);
    years_ = limited(years);
    // Both lists are marked edited, so a later setRequest keeps them.
    ratesEdited_ = yearsEdited_ = true;
    // Clearing the mistakes lets Recompute write the new lists into both boxes.
    ratesMistake_.clear();
    yearsMistake_.clear();
    Recompute();
}

void ComparisonView::restoreDefaults() {
    // With the flags cleared, setRequest on the unchanged request reloads both default lists.
    ratesEdited_ = yearsEdited_ = false;
    ratesMistake_.clear();
    yearsMistake_.clear();
    setRequest(request_);
}

// The values the request may compare, the one chosen kept when it still may be.
void ComparisonView::FillValues() {
    // The chosen value is read before clear() erases it.
    const QVariant chosen = valueBox_->currentData();
    // The blocker keeps clear and addItem from emitting currentIndexChanged, so no recompute runs
    // on a half-filled list; setRequest recomputes once afterwards.
    const QSignalBlocker quiet(valueBox_);
    valueBox_->clear();
    for (const loan::ComparedValue value : loan::ComparableValues(request_)) {
        valueBox_->addItem(ValueTitle(request_, value), static_cast<int>(value));
    }
    // A value the new request no longer offers, such as the TAEG for a request without costs,
    // falls back to the first entry.
    const int kept = valueBox_->findData(chosen);
    valueBox_->setCurrentIndex(kept >= 0 ? kept : 0);
}

void ComparisonView::TakeList(bool rates) {
    QLineEdit *box = rates ? ratesBox_ : yearsBox_;
    box->setModified(false); // taken now: the box may show the list as read
    // The text is read with the regional separator rule, so "4,5; 5" is accepted only where the
    // comma is the decimal separator.
    const loan::NumberList read = loan::ParseNumberList(box->text().toStdString(), RegionalComma());
    QString &mistake = rates ? ratesMistake_ : yearsMistake_;
    // A refused list leaves rates_ or years_ unchanged, so the table keeps the last good list. The
    // stored mistake is shown, and it also stops Recompute from overwriting what the user typed.
    if (!read.mistake.empty()) {
        // The reason is prefixed with which list failed and closed with a full stop, for the
        // shared message line.
        mistake = (rates ? QStringLiteral("Tassi: ") : QStringLiteral("Durate: ")) +
                  QString::fromStdString(read.mistake) + u'.';
    } else {
        mistake.clear();
        std::vector<double> &list = rates ? rates_ : years_;
        // Only a list that differs counts as edited: leaving the box does not.
        if (list != read.numbers) {
            (rates ? ratesEdited_ : yearsEdited_) = true;
            list = read.numbers;
        }
    }
    // Recompute runs even when nothing changed, so a mistake that was just cleared also leaves the
    // message line.
    Recompute();
}

void ComparisonView::Recompute() {
    // FillValues stored each ComparedValue as an int in the item data; it is cast back here.
    const auto value = static_cast<loan::ComparedValue>(valueBox_->currentData().toInt());
    // The request goes to the model as well, which uses it for the last-instalment tooltips of an
    // Italian plan.
    model_.SetComparison(loan::Compare(request_, rates_, years_, value), DecimalSeparator(),
                         request_);
    const loan::Comparison &table = model_.Comparison();

    // The boxes show the lists taken, unless the user's text was refused or is being
    // typed (a new request may come while the user edits a list).
    const bool comma = RegionalComma();
    // Both boxes are handled alike through pointers to their list and mistake.
    for (const auto &[box, list, mistake] : {std::tuple{ratesBox_, &rates_, &ratesMistake_},
                                             std::tuple{yearsBox_, &years_, &yearsMistake_}}) {
        // While a box has focus and unsaved typing, a request arriving in the meantime must not
        // wipe the user's text. Once TakeList has cleared the modified flag, the taken list is
        // rewritten as NumberListText writes it.
        if (mistake->isEmpty() && !(box->hasFocus() && box->isModified())) {
            box->setText(QString::fromStdString(loan::NumberListText(*list, comma)));
        }
    }
    // With only one mistake, the other is empty and leaves a stray space, which trimmed() removes.
    const QString mistake = QStringList{ratesMistake_, yearsMistake_}.join(u' ').trimmed();
    mistakeLabel_->Say(mistake);
    // The message also becomes the label's accessible name, so a screen reader reads the mistake
    // itself.
    mistakeLabel_->setAccessibleName(mistake);

    table_->setAccessibleDescription(QStringLiteral("%1 per tasso (righe) e durata (colonne)")
                                         .arg(ValueTitle(request_, table.value)));
    // Both indices are optional: only when the request's own rate and duration are in the lists is
    // their cell made current and scrolled into view.
    if (table.currentRow && table.currentColumn) {
        const QModelIndex own = model_.index(static_cast<int>(*table.currentRow),
                                             static_cast<int>(*table.currentColumn));
        table_->setCurrentIndex(own);
        table_->scrollTo(own);
    }
    // Emitted on every recompute, whether or not the table's content actually changed.
    emit comparisonChanged();
}

std::unique_ptr<QMimeData> ComparisonView::SelectionData() const {
    const int rows = model_.rowCount();
    const int columns = model_.columnCount();
    // An empty table gives no clipboard data, and copy passes nullptr on to the service.
    if (rows == 0 || columns == 0) {
        return nullptr;
    }
    // The selection's rows and columns; with nothing selected, the whole table.
    std::vector<int> rowList;
    std::vector<int> columnList;
    // Row-major index into the grid of flags; at(rows, 0) is rows * columns, the size of the whole
    // grid.
    const auto at = [columns](int row, int column) {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
               static_cast<std::size_t>(column);
    };
    // When nothing is selected, every flag starts true and the whole table is copied; otherwise
    // all start false and only the selected indexes are set.
    std::vector<bool> selected(at(rows, 0), !table_->selectionModel()->hasSelection());
    for (const QModelIndex &index : table_->selectionModel()->selectedIndexes()) {
        selected[at(index.row(), index.column())] = true;
    }
    // Keeps each row that has any selected cell, in order, and the loop below does the same for
    // columns. Cells (1,2) and (3,0) give rows {1,3} and columns {0,2}, a 2×2 block in which (1,0)
    // and (3,2) stay empty.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (selected[at(r, c)]) {
                rowList.push_back(r);
                break;
            }
        }
    }
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            if (selected[at(r, c)]) {
                columnList.push_back(c);
                break;
            }
        }
    }
    // The cells left out of a selection that is not a rectangle stay empty.
    std::vector<std::string> texts;
    // One extra row and column hold the headers, so the texts form a full grid that the export
    // reads by index.
    texts.reserve((rowList.size() + 1) * (columnList.size() + 1));
    texts.emplace_back(loan::kRatesTitle);
    for (const int c : columnList) {
        texts.push_back(model_.YearsHeader(c).toStdString());
    }
    for (const int r : rowList) {
        // chopped(2) removes the trailing space and percent sign, so "5,00 %" becomes "5,00".
        texts.push_back(model_.RateHeader(r).chopped(2).toStdString()); // without " %"
        for (const int c : columnList) {
            texts.push_back(selected[at(r, c)] ? model_.CellText(r, c).toStdString()
                                               : std::string());
        }
    }
    const std::size_t width = columnList.size() + 1;
    const exports::TextTable table = {
        rowList.size() + 1, width,
        [&texts, width](std::size_t row, std::size_t column, std::string &) -> std::string_view {
            return texts[row * width + column];
        }};
    auto data = std::make_unique<QMimeData>();
    data->setText(QString::fromStdString(exports::TabSeparatedText(table)));
    data->setHtml(QString::fromStdString(exports::HtmlTable(table, true)));
    return data;
}

void ComparisonView::copy() {
    Documents().Copy(SelectionData());
}

// The proposed name carries the value being compared; the service adds the folder and the suffix.
QString ComparisonView::Proposal(const char *suffix) {
    const QString name = QStringLiteral("Confronto %1 per tasso e durata")
                             .arg(ValueTitle(request_, model_.Comparison().value));
    return Documents().Proposal(name, suffix);
}

void ComparisonView::SetDocumentService(widgets::DocumentService &documents) {
    documents_ = &documents;
}

widgets::DocumentService &ComparisonView::Documents() {
    // The service's warnings call warn_ when they happen, so a SetWarning made later still takes
    // effect.
    if (documents_ == nullptr) {
        // Standing alone: a service of its own, made when first needed (its printer takes
        // a while to set up).
        ownDocuments_ = std::make_unique<widgets::DocumentService>(
            this, [this](const QString &text, const QString &title) { warn_(text, title); });
        documents_ = ownDocuments_.get();
    }
    return *documents_;
}

void ComparisonView::exportTable() {
    // The proposal carries the xlsx suffix, but the chooser returns the format actually picked,
    // and that format is what gets written.
    const std::optional<widgets::ExportTarget> target = chooseFile_(this, Proposal("xlsx"));
    if (!target) {
        return;
    }
    // The folder is remembered before writing, so it is kept even if the write fails.
    Documents().Remember(target->path);
    // encodeName gives the path in the local file-name encoding for the std::string interface; an
    // empty result means the file was written.
    const std::string why =
        exports::WriteComparisonFile(QFile::encodeName(target->path).toStdString(), target->format,
                                     model_.Comparison(), model_.DecimalSeparator());
    if (!why.empty()) {
        Documents().WarnNotWritten(kDocumentName, target->path, why, widgets::kExportFailedTitle);
    }
}

// The paint function reads model_ and request_ only when it runs, so each print, preview or PDF
// shows the table as it is at that moment.
widgets::DocumentService::PagedDocument ComparisonView::Pages() const {
    return {kTableName, kDocumentName, QStringLiteral("Preparazione del confronto…"),
            QStringLiteral("Anteprima del confronto"),
            [this](QPagedPaintDevice &device, const print::PageProgress &progress) {
                return PaintComparison(device, model_,
                                       PrintTitle(request_, model_.Comparison().value), progress);
            }};
}

void ComparisonView::print() {
    Documents().Print(Pages(), choosePrinter_);
}

void ComparisonView::preview() {
    Documents().Preview(Pages());
}

void ComparisonView::saveAsPdf() {
    // An empty path means no file was chosen, and nothing is saved.
    const QString path = choosePdfFile_(Proposal(widgets::kPdfFormat[0].suffix));
    if (!path.isEmpty()) {
        Documents().SaveAsPdf(Pages(), path);
    }
}

} // namespace comparison
