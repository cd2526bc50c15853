// The "Simulazioni" window's request as a document: a scenario file (scenario/
// scenario_file.h) opened, saved and saved under another name, as a desktop program
// keeps its documents.
//
// - "Nuovo scenario dal debito residuo" in the grid's menu: a new scenario for the
//   balance after the current row;
// - "Confronta scenari…": two to four scenario files side by side;
// - "Proprietà dello scenario…": its name and its note, in a small dialog; a change
//   is a change of the document, saved with it;
// - Apri… (Ctrl+O), Salva (Ctrl+S), Salva come… (Ctrl+Maiusc+S) and the files opened or
//   saved last (kept in the settings, the most recent first), in a menu of their own and
//   as the window's shortcuts;
// - once the request has a file (opened or saved), the window's title names the
//   scenario (its name, else its file's) and marks unsaved changes, and closing the
//   window or opening another file with unsaved changes asks whether to save them
//   first. Before that the window is the calculator the main window's panels fill, and
//   closes as it always did.
// A file that cannot be read or written is said in a message; the window keeps what it
// had.
#pragma once

#include "scenario/scenario_file.h"
#include "widgets/save_file.h"
#include "widgets/warning.h"

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>

class QAction;
class QMenu;

namespace simulation {

class SimulationWindow;

inline const QString kUntitledScenario = QStringLiteral("Senza nome");
// The grid's menu item that starts a new scenario from a row's balance.
inline const QString kFromBalanceItem = QStringLiteral("Nuovo scenario dal debito residuo");
inline const QString kPropertiesItem = QStringLiteral("&Proprietà dello scenario…");
// How many files the recent files' menu lists.
inline constexpr int kRecentScenarios = 8;

class ScenarioDocument : public QObject {
    Q_OBJECT

public:
    explicit ScenarioDocument(SimulationWindow *window);

    // Reads `path` into the window; false, with a message, when it cannot be read.
    bool Open(const QString &path);
    // Writes the window's request to its file, or asks for one first; false when not
    // written (cancelled, or a failure said in a message).
    bool Save();
    bool SaveAs();
    // Asks which file to open, and opens it.
    void AskAndOpen();
    // A new scenario, without a file, for what is left after the grid's current row
    // (scenario::RemainingLoan): the grid's menu item.
    void NewFromBalance();
    // Asks for two to four scenario files and shows them side by side
    // (ScenarioComparisonDialog).
    void CompareScenarios();
    // Opens the dialog of the scenario's name and note; its "OK" takes them.
    void EditProperties();
    // The name and the note as the window holds them (saved or not).
    const std::string &Name() const { return name_; }
    const std::string &Note() const { return note_; }
    void SetProperties(std::string name, std::string note);

    QString Path() const { return path_; }
    const scenario::Scenario &Saved() const { return saved_; }
    // Whether the window holds changes that its file does not; never before it has one.
    bool IsModified() const;
    // The files opened or saved last, the most recent first.
    static QStringList RecentFiles();

    // The menu of the actions above, for a button of the window.
    QMenu *Menu() const { return menu_; }

    // What the dialogs would ask, for tests: the file to save into (nothing: cancelled),
    // the file to open (empty: cancelled), the files to compare, and what to do with unsaved
    // changes (Save, Discard or Cancel).
    using SaveAsker = std::function<std::optional<QString>(const QString &proposed)>;
    using OpenAsker = std::function<QString()>;
    using CloseAsker = std::function<QMessageBox::StandardButton(const QString &question)>;
    using FilesAsker = std::function<QStringList()>;
    void SetSaveAsker(SaveAsker ask) { askSave_ = std::move(ask); }
    void SetOpenAsker(OpenAsker ask) { askOpen_ = std::move(ask); }
    void SetCloseAsker(CloseAsker ask) { askClose_ = std::move(ask); }
    void SetFilesAsker(FilesAsker ask) { askFiles_ = std::move(ask); }
    void SetWarningFunction(widgets::WarningFunction warn) { warn_ = std::move(warn); }

protected:
    // The window's close, stopped when the user keeps unsaved changes.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool WriteTo(const QString &path);
    // Whether the window may leave its scenario: no unsaved changes, or the user saved
    // them or let them go when asked `question`.
    bool MayLeave(const QString &question);
    void Remember(const QString &path);
    void ShowTitle();
    void FillRecentMenu();

    SimulationWindow *window_;
    QString path_;             // empty until opened or saved
    scenario::Scenario saved_; // what the file holds
    std::string name_;         // the name and note as edited
    std::string note_;
    widgets::SaveFolder folder_; // where Salva come… proposes a file
    QMenu *menu_;
    QMenu *recent_;
    SaveAsker askSave_;
    OpenAsker askOpen_;
    CloseAsker askClose_;
    FilesAsker askFiles_;
    widgets::WarningFunction warn_;
};

} // namespace simulation
