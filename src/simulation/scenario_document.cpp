/*
 * Ties the simulation window's request, together with a name and a note, to a scenario file, and
 * keeps the window's menu, recent-file list and title in step with it. saved_ holds the state last
 * opened, saved or started from; the document counts as modified only when it has a path and the
 * window's request, name_ or note_ differs from saved_. Each action that would discard changes
 * calls MayLeave first, including the window's close, which an event filter catches. Every user
 * question goes through a function member, so the dialogs can be replaced.
 */
#include "simulation/scenario_document.h"

#include "scenario/remaining_loan.h"
#include "simulation/scenario_comparison_dialog.h"
#include "simulation/simulation_window.h"
#include "widgets/grid_actions.h"
#include "widgets/schedule_grid.h"
#include "widgets/schedule_model.h"

#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>

#include <array>

namespace simulation {

namespace {

// The QSettings key under which the recent-file list is stored.
const QString kRecentKey = QStringLiteral("scenari/recenti");
const QString kOpenFailedTitle = QStringLiteral("Apertura non riuscita");
const QString kBeforeOpening =
    QStringLiteral("Salvare le modifiche allo scenario prima di aprirne un altro?");
// The one scenario format: its filter is used by the save, open and compare dialogs, and its
// suffix by proposed names.
constexpr std::array<widgets::SaveFormat, 1> kScenarioFormat = {
    {{"Scenari (*.pianorate)", "pianorate"}}};

QString Native(const QString &path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

ScenarioDocument::ScenarioDocument(SimulationWindow *window)
    : QObject(window)
    , window_(window)
    , menu_(new QMenu(QStringLiteral("Scenario"), window))
    , recent_(new QMenu(QStringLiteral("File &recenti"), window))
    , askSave_([this](const QString &proposed) -> std::optional<QString> {
        const auto choice = widgets::AskWhereToSave(window_, QStringLiteral("Salva lo scenario"),
                                                    proposed, kScenarioFormat);
        // Returns nullopt when the user cancels the save dialog.
        return choice ? std::optional<QString>(choice->path) : std::nullopt;
    })
    , askOpen_([this] {
        // Starts in the folder of the path that folder_ would propose for an untitled scenario.
        return QFileDialog::getOpenFileName(
            window_, QStringLiteral("Apri uno scenario"),
            QFileInfo(folder_.Proposal(kUntitledScenario, "pianorate")).absolutePath(),
            QString::fromLatin1(kScenarioFormat[0].filter));
    })
    , askClose_([this](const QString &question) {
        // Save is the default button, so pressing Enter saves.
        return QMessageBox::question(window_, QStringLiteral("Modifiche non salvate"), question,
                                     QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                     QMessageBox::Save);
    })
    , askFiles_([this] {
        return QFileDialog::getOpenFileNames(
            window_, QStringLiteral("Scenari da confrontare (da 2 a 4)"),
            QFileInfo(folder_.Proposal(kUntitledScenario, "pianorate")).absolutePath(),
            QString::fromLatin1(kScenarioFormat[0].filter));
    })
    , warn_([this](const QString &text, const QString &title) {
        QMessageBox::warning(window_, title, text);
    }) {
    // The baseline is the window's request as it stands, so a new document starts out unmodified.
    saved_.request = window_->Request();
    const auto add = [this](const QString &text, const QKeySequence &keys, auto run) {
        QAction *action = menu_->addAction(text);
        action->setShortcut(keys);
        // The shortcut is scoped to the window and the action is added to it, so the keys work
        // anywhere in the window even while the menu is closed.
        action->setShortcutContext(Qt::WindowShortcut);
        window_->addAction(action);
        connect(action, &QAction::triggered, this, run);
    };
    add(QStringLiteral("&Apri…"), QKeySequence::Open, [this] { AskAndOpen(); });
    menu_->addMenu(recent_);
    menu_->addSeparator();
    add(QStringLiteral("&Salva"), QKeySequence::Save, [this] { Save(); });
    add(QStringLiteral("Salva &come…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
        [this] { SaveAs(); });
    menu_->addSeparator();
    add(kCompareScenariosItem, QKeySequence(), [this] { CompareScenarios(); });
    add(kPropertiesItem, QKeySequence(), [this] { EditProperties(); });
    // This item goes into the schedule grid's commands rather than into this menu.
    window_->GridCommands().AddMenuItem(kFromBalanceItem, [this] { NewFromBalance(); });
    // The recent menu is rebuilt from the settings each time it opens.
    connect(recent_, &QMenu::aboutToShow, this, &ScenarioDocument::FillRecentMenu);
    // Each edit of the request refreshes the title and its modified mark.
    connect(&window_->Form(), &RequestForm::edited, this, &ScenarioDocument::ShowTitle);
    // Lets eventFilter see the window's Close event.
    window_->installEventFilter(this);
    ShowTitle();
}

bool ScenarioDocument::Open(const QString &path) {
    const scenario::ReadScenarioResult read =
        scenario::ReadScenarioFile(QFile::encodeName(path).toStdString());
    // A file that cannot be read leaves the current document untouched.
    if (!read.scenario) {
        warn_(QString::fromStdString(
                  scenario::OpeningMistake(('"' + Native(path) + '"').toStdString(), read.mistake)),
              kOpenFailedTitle);
        return false;
    }
    saved_ = *read.scenario;
    name_ = saved_.name;
    note_ = saved_.note;
    window_->SetRequest(saved_.request);
    // As the window holds it, so that an unchanged scenario is not taken for a changed one.
    saved_.request = window_->Request();
    path_ = QFileInfo(path).absoluteFilePath();
    Remember(path_);
    ShowTitle();
    return true;
}

bool ScenarioDocument::Save() {
    // An untitled scenario goes through SaveAs, which asks for a path.
    return path_.isEmpty() ? SaveAs() : WriteTo(path_);
}

bool ScenarioDocument::SaveAs() {
    const QString name = name_.empty() ? kUntitledScenario : QString::fromStdString(name_);
    // Proposes the file already in use, or else a path in folder_ named after the scenario.
    const std::optional<QString> path =
        askSave_(path_.isEmpty() ? folder_.Proposal(name, kScenarioFormat[0].suffix) : path_);
    // Returns false when the user cancels or the write fails.
    return path && WriteTo(*path);
}

bool ScenarioDocument::MayLeave(const QString &question) {
    if (!IsModified()) {
        return true;
    }
    const QMessageBox::StandardButton answer = askClose_(question);
    // Discard leaves without saving. Save leaves only if the save succeeds, so a save that fails
    // or is cancelled keeps the user here, as Cancel does.
    return answer == QMessageBox::Discard || (answer == QMessageBox::Save && Save());
}

void ScenarioDocument::NewFromBalance() {
    const std::shared_ptr<const loan::Plan> plan = window_->Grid().Model().PlanShown();
    // The grid's row k is the plan's row k - 1; its row 0 stays empty.
    const int row = window_->Grid().currentIndex().row() - 1;
    const std::optional<loan::RequestTexts> next =
        plan && row >= 0 ? scenario::RemainingLoan(*plan, std::size_t(row)) : std::nullopt;
    if (!next) {
        warn_(QStringLiteral("Dopo questa riga non resta debito da restituire."), kFromBalanceItem);
        return;
    }
    // The user is asked to save only once it is known that a new scenario can be made.
    if (!MayLeave(QStringLiteral("Salvare le modifiche allo scenario prima di farne uno "
                                 "nuovo?"))) {
        return;
    }
    // The new scenario is untitled, so IsModified stays false until it is saved to a file.
    path_.clear();
    saved_ = scenario::Scenario();
    name_.clear();
    note_.clear();
    window_->SetRequest(*next);
    saved_.request = window_->Request();
    ShowTitle();
}

void ScenarioDocument::CompareScenarios() {
    const QStringList files = askFiles_();
    if (files.isEmpty()) {
        return;
    }
    // The dialog is parented to the window and deletes itself when closed. If Load fails, Load has
    // already shown a message and the dialog is deleted here.
    auto *dialog = new ScenarioComparisonDialog(window_->Documents(), window_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (!dialog->Load(files)) {
        delete dialog;
        return;
    }
    dialog->show();
}

void ScenarioDocument::AskAndOpen() {
    // Unsaved changes are dealt with before the file dialog opens.
    if (!MayLeave(kBeforeOpening)) {
        return;
    }
    const QString path = askOpen_();
    if (!path.isEmpty()) {
        Open(path);
    }
}

bool ScenarioDocument::IsModified() const {
    // An untitled scenario never counts as modified, so leaving it never prompts.
    return !path_.isEmpty() &&
           (window_->Request() != saved_.request || name_ != saved_.name || note_ != saved_.note);
}

QStringList ScenarioDocument::RecentFiles() {
    // Returns an empty list when the key has not been written.
    return QSettings().value(kRecentKey).toStringList();
}

bool ScenarioDocument::WriteTo(const QString &path) {
    scenario::Scenario scenario{name_, note_, window_->Request()};
    // A scenario saved for the first time goes by its file's name.
    if (scenario.name.empty()) {
        // For example, saving to "casa.v2.pianorate" names the scenario "casa.v2".
        scenario.name = QFileInfo(path).completeBaseName().toStdString();
    }
    const std::string why =
        scenario::WriteScenarioFile(QFile::encodeName(path).toStdString(), scenario);
    if (!why.empty()) {
        warn_(widgets::NotWrittenText(QStringLiteral("Lo scenario"), path, why),
              widgets::kSaveFailedTitle);
        return false;
    }
    // saved_ takes the name as written, so name_ follows it.
    saved_ = std::move(scenario);
    name_ = saved_.name;
    path_ = QFileInfo(path).absoluteFilePath();
    // folder_ keeps the path for the next proposal, and the recent list keeps it as well.
    folder_.Remember(path_);
    Remember(path_);
    ShowTitle();
    return true;
}

void ScenarioDocument::Remember(const QString &path) {
    QStringList recent = RecentFiles();
    // The path moves to the front with any duplicate removed, and the list is cut to
    // kRecentScenarios. For example, remembering b in [a, b, c] gives [b, a, c].
    recent.removeAll(path);
    recent.prepend(path);
    QSettings().setValue(kRecentKey, recent.mid(0, kRecentScenarios));
}

void ScenarioDocument::FillRecentMenu() {
    recent_->clear();
    const QStringList files = RecentFiles();
    for (int i = 0; i < files.size(); ++i) {
        const QString &file = files.at(i);
        // Items are numbered from 1 as mnemonics. Ampersands in file names are doubled so they
        // show as text rather than marking a mnemonic.
        QAction *action = recent_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(
            QFileInfo(file).fileName().replace(u'&', QStringLiteral("&&"))));
        action->setToolTip(Native(file));
        // The path is captured by value, so each item opens its own file even after the menu is
        // rebuilt.
        connect(action, &QAction::triggered, this, [this, file] {
            if (MayLeave(kBeforeOpening)) {
                Open(file);
            }
        });
    }
    // The menu is disabled while the list is empty.
    recent_->setEnabled(!files.isEmpty());
}

void ScenarioDocument::ShowTitle() {
    if (path_.isEmpty()) {
        window_->setWindowTitle(kWindowTitle);
        return;
    }
    const QString name =
        !name_.empty() ? QString::fromStdString(name_) : QFileInfo(path_).completeBaseName();
    // Qt replaces "[*]" with the modified mark when setWindowModified(true) is in effect, and
    // hides it otherwise.
    window_->setWindowTitle(name + QStringLiteral("[*] — ") + kWindowTitle);
    window_->setWindowModified(IsModified());
}

void ScenarioDocument::SetProperties(std::string name, std::string note) {
    name_ = std::move(name);
    note_ = std::move(note);
    // A change of name or note does not emit `edited`, so the title is refreshed here.
    ShowTitle();
}

void ScenarioDocument::EditProperties() {
    auto *dialog = new QDialog(window_);
    dialog->setObjectName(QStringLiteral("scenarioProperties"));
    dialog->setWindowTitle(QStringLiteral("Proprietà dello scenario"));
    // The dialog and its children are freed when it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *name = new QLineEdit(QString::fromStdString(name_), dialog);
    name->setObjectName(QStringLiteral("scenarioName"));
    name->setPlaceholderText(kUntitledScenario);
    auto *note = new QPlainTextEdit(QString::fromStdString(note_), dialog);
    note->setObjectName(QStringLiteral("scenarioNote"));
    // Tab leaves the note, as it leaves every other box.
    note->setTabChangesFocus(true);
    auto *form = new QFormLayout(dialog);
    form->addRow(QStringLiteral("&Nome:"), name);
    form->addRow(QStringLiteral("N&ota:"), note);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annulla"));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(dialog, &QDialog::accepted, this, [this, name, note] {
        // The name is trimmed. An empty name falls back to the file name in the title and when
        // saving.
        SetProperties(name->text().trimmed().toStdString(), note->toPlainText().toStdString());
    });
    // open() does not block, so the result arrives through the `accepted` signal.
    dialog->open();
}

bool ScenarioDocument::eventFilter(QObject *watched, QEvent *event) {
    // The part of the title before "[*]" is the scenario's shown name, which the question quotes.
    if (watched == window_ && event->type() == QEvent::Close &&
        !MayLeave(QStringLiteral("Lo scenario \"%1\" ha modifiche non salvate. Salvarle prima "
                                 "di chiudere?")
                      .arg(window_->windowTitle().section(QStringLiteral("[*]"), 0, 0)))) {
        // Ignoring the event keeps the window open, and returning true stops the event there.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace simulation
