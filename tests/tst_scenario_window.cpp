// The "Simulazioni" window's request as a document: saved and opened by its keys, its
// name in the title with the mark of unsaved changes, the question before closing or
// opening another, recent files, and `pianorate FILE` through the main window.
#include "common/number_text.h"
#include "export/comparison_file.h"
#include "export/table_text.h"
#include "pdf_words.h"
#include "qttext/text_style.h"
#include "scenario/scenario_file.h"
#include "simulation/scenario_comparison_dialog.h"
#include "simulation/scenario_document.h"
#include "simulation/simulation_window.h"
#include "ui/main_window.h"

#include "widgets/schedule_grid.h"
#include "widgets/schedule_model.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using simulation::ScenarioDocument;
using simulation::SimulationWindow;

// Drives a SimulationWindow through its ScenarioDocument with every dialog replaced by a lambda:
// the save, open and close askers return what the fixture's fields hold at call time, and every
// close question and warning is recorded for the test to check. Tests type into the named line
// edits and send the standard key sequences, then check the title, the [*] modified mark, the file
// read back with scenario::ReadScenarioFile and the recent-file list. Settings are pointed at a
// temporary directory once and cleared before each test, so recent files do not carry over between
// tests. The metatype lets a StandardButton be a data column.
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

namespace {

// A window whose dialogs answer as the test says and record what they were asked.
struct Fixture {
    // Declared before `document`, which is bound from it; members start in declaration order, so
    // swapping the two would call Scenario() on an unbuilt window.
    SimulationWindow window;
    ScenarioDocument &document = window.Scenario();
    // What the save asker hands back; it is always wrapped in an engaged optional, so the asker
    // never answers with a cancel.
    QString saveInto;
    QString openFile;
    // Returned by the close asker; Cancel until a test sets another answer, and the cancel row
    // shows Cancel keeps the window open.
    QMessageBox::StandardButton answer = QMessageBox::Cancel;
    // Each close question's text, in order; tests count them to prove a question was, or was not,
    // asked.
    QStringList questions;
    QStringList warnings;

    Fixture() {
        // The lambdas capture `this`, not copies, so a test may set saveInto, openFile or answer
        // after construction and the next dialog sees the new value.
        document.SetSaveAsker([this](const QString &) { return std::optional(saveInto); });
        document.SetOpenAsker([this] { return openFile; });
        document.SetCloseAsker([this](const QString &question) {
            questions << question;
            return answer;
        });
        // Document and window report into the same list, so one check covers warnings from both.
        document.SetWarningFunction(
            [this](const QString &text, const QString &) { warnings << text; });
        window.SetWarningFunction(
            [this](const QString &text, const QString &) { warnings << text; });
        // Shown and activated so key sequences sent to the window reach its shortcuts.
        window.show();
        window.activateWindow();
    }

    QLineEdit *Box(const char *name) { return window.findChild<QLineEdit *>(name); }
    // Selects the whole text first so the typed keys replace it rather than append, as a user's
    // edit would.
    void Type(const char *box, const QString &text) {
        Box(box)->selectAll();
        QTest::keyClicks(Box(box), text);
    }
    void Keys(QKeySequence keys) { QTest::keySequence(&window, keys); }
};

} // namespace

class TestScenarioWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void saveThenOpen();
    void closeWithUnsavedChanges_data();
    void closeWithUnsavedChanges();
    void damagedFileKeepsTheWindow();
    void openedFromTheDesktop();
    void unreadableFileFromTheDesktopShowsNoWindow();
    void newScenarioFromARowsBalance();
    void compareScenarios();
    void nameAndNoteComeBack();

private:
    QTemporaryDir dir_;
};

void TestScenarioWindow::initTestCase() {
    QCoreApplication::setOrganizationName(QStringLiteral("pianorate-test"));
    // Points the native-format user settings at the temporary directory, which lives as long as
    // the test object, so the recent-file list is kept there.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path());
}

void TestScenarioWindow::init() {
    // init runs before each test function and each data row, so every one starts with empty
    // settings and no recent files.
    QSettings().clear();
}

void TestScenarioWindow::saveThenOpen() {
    Fixture f;
    // The key sequences below only work once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    // Before it has a file, the window is the panels' calculator: no name, no question.
    f.Type("amountBox", "150000");
    f.Type("rateBox", "3.5");
    f.Type("yearsBox", "25");
    QCOMPARE(f.window.windowTitle(), QStringLiteral("Simulazioni"));
    QVERIFY(!f.document.IsModified());

    // The scenario's name is the file's base name without the suffix: "Banca Uno.pianorate" gives
    // "Banca Uno", in the title and in the file.
    f.saveInto = dir_.filePath("Banca Uno.pianorate");
    f.Keys(QKeySequence::Save);
    // QTRY_ because the save may finish after the key event returns; [*] in the title is shown by
    // Qt only while windowModified is set.
    QTRY_VERIFY(!f.window.isWindowModified());
    QCOMPARE(f.window.windowTitle(), QStringLiteral("Banca Uno[*] — Simulazioni"));
    const scenario::ReadScenarioResult written =
        scenario::ReadScenarioFile(f.saveInto.toStdString());
    QVERIFY(written.scenario);
    // The file must hold exactly the request on screen.
    QCOMPARE(written.scenario->request, f.window.Request());
    QCOMPARE(written.scenario->name, std::string("Banca Uno"));
    // Kept to compare after the reopen, once the rate has been changed and then discarded.
    const loan::RequestTexts saved = f.window.Request();

    // Changed, then another file opened: asked first; let go, the file's request is back.
    f.Type("rateBox", "4");
    QVERIFY(f.window.isWindowModified());
    // Discard lets the open go ahead without writing the 4; reopening the same file must bring its
    // 3.5 back into the box.
    f.answer = QMessageBox::Discard;
    f.openFile = f.saveInto;
    f.Keys(QKeySequence::Open);
    QTRY_COMPARE(f.questions.size(), 1);
    QCOMPARE(f.window.Request(), saved);
    QCOMPARE(f.Box("rateBox")->text(), QStringLiteral("3.5"));
    QVERIFY(!f.window.isWindowModified());
    // The path is listed once after the save and the open of the same file.
    QCOMPARE(ScenarioDocument::RecentFiles(), QStringList{f.saveInto});
}

void TestScenarioWindow::closeWithUnsavedChanges_data() {
    // Per row: the answer to the close question, whether close() then succeeds, and whether the
    // file ends with the second amount.
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("written"); // the changes, into the file
    QTest::newRow("cancel") << QMessageBox::Cancel << false << false;
    QTest::newRow("save") << QMessageBox::Save << true << true;
    QTest::newRow("discard") << QMessageBox::Discard << true << false;
}

void TestScenarioWindow::closeWithUnsavedChanges() {
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, closed);
    QFETCH(bool, written);
    Fixture f;
    // Named after the answer's numeric value, so the three rows never share a file.
    f.saveInto = dir_.filePath(QStringLiteral("chiuso-%1.pianorate").arg(int(answer)));
    f.Type("amountBox", "1000");
    // Saved by calling Save directly; the asker supplies saveInto as the path.
    QVERIFY(f.document.Save());
    // Unchanged: closes without asking.
    QVERIFY(f.window.close());
    QVERIFY(f.questions.isEmpty());
    // Shown again so the same window and document can be closed a second time, now with a change.
    f.window.show();
    f.Type("amountBox", "2000");
    f.answer = answer;
    // Cancel refuses the close; Save and Discard both let it close, Save first writing 2000 into
    // the file.
    QCOMPARE(f.window.close(), closed);
    QCOMPARE(f.questions.size(), 1);
    // The question names the file in quotes, for example "chiuso-…".
    QVERIFY(f.questions.constFirst().contains(QStringLiteral("\"chiuso-")));
    const scenario::ReadScenarioResult read = scenario::ReadScenarioFile(f.saveInto.toStdString());
    QVERIFY(read.scenario);
    QCOMPARE(read.scenario->request.amount, std::string(written ? "2000" : "1000"));
}

void TestScenarioWindow::damagedFileKeepsTheWindow() {
    Fixture f;
    f.Type("amountBox", "2000");
    const QString path = dir_.filePath("rotto.pianorate");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\n  \"formato\": \"pianorate-scenario\",\n  \"versione\": 1 2\n}");
    file.close();
    // Open fails, warns once with the path and the parse position, and leaves the typed 2000 and
    // an empty path.
    QVERIFY(!f.document.Open(path));
    QCOMPARE(f.warnings, QStringList{"impossibile aprire lo scenario \"" + path +
                                     "\": il testo è danneggiato alla riga 3, colonna 17"});
    QCOMPARE(f.Box("amountBox")->text(), QStringLiteral("2000"));
    QVERIFY(f.document.Path().isEmpty());
}

void TestScenarioWindow::openedFromTheDesktop() {
    scenario::Scenario offer{"Surroga", "", {}};
    offer.request.amount = "80000";
    offer.request.rate = "2.9";
    offer.request.years = "15";
    offer.request.prepayments = {{"5000", "36"}};
    const QString path = dir_.filePath("surroga.pianorate");
    // WriteScenarioFile reports failure as message text; an empty string means it wrote the file.
    QCOMPARE(scenario::WriteScenarioFile(path.toStdString(), offer), std::string());
    ui::MainWindow main;
    // Any warning fails the test, since this file must open cleanly.
    main.SetWarningFunction([](const QString &text, const QString &) { QFAIL(qPrintable(text)); });
    main.show();
    // The same entry the program uses for a file given on the command line.
    main.OpenScenario(path);
    QVERIFY(main.Simulation() != nullptr);
    QTRY_VERIFY(main.Simulation()->isVisible());
    QCOMPARE(main.Simulation()->Request(), offer.request);
    // The file is surroga.pianorate but the title shows Surroga, the name stored in the file.
    QCOMPARE(main.Simulation()->windowTitle(), QStringLiteral("Surroga[*] — Simulazioni"));
    QVERIFY(!main.Simulation()->isWindowModified());
}

// A file the desktop hands over that cannot be read is said, and no empty window opens.
void TestScenarioWindow::unreadableFileFromTheDesktopShowsNoWindow() {
    const QString path = dir_.filePath("nessuno.pianorate");
    ui::MainWindow main;
    QStringList warnings;
    main.SetWarningFunction(
        [&warnings](const QString &text, const QString &) { warnings.append(text); });
    main.show();
    main.OpenScenario(path);
    // Exactly one warning, naming the path; the simulation window is either never made or not
    // shown.
    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings.front().contains(path));
    QVERIFY(main.Simulation() == nullptr || !main.Simulation()->isVisible());
}

// The grid's menu item: the balance after the row chosen becomes a new scenario, with
// no file, due the instalment after it, for what is left.
void TestScenarioWindow::newScenarioFromARowsBalance() {
    Fixture f;
    loan::RequestTexts request;
    request.amount = "100000";
    request.rate = "5";
    request.years = "20";
    request.firstDueDate = "2025-01-15";
    f.window.SetRequest(request);
    // Taken before the menu item runs, since after it the grid shows the new scenario's plan.
    const std::shared_ptr<const loan::Plan> plan = f.window.Grid().Model().PlanShown();
    QVERIFY(plan);
    // The grid's row 12 is the plan's row 11: instalment 12.
    widgets::ScheduleGrid &grid = f.window.Grid();
    grid.setFocus();
    grid.setCurrentIndex(grid.model()->index(12, 0));
    // The timer fires once sendEvent has put the menu up, finds it as the active popup, triggers
    // the item by its text and closes it.
    QTimer::singleShot(0, [] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        for (QAction *action : menu->actions()) {
            if (action->text() == simulation::kFromBalanceItem) {
                action->trigger();
            }
        }
        menu->close();
    });
    // A keyboard context-menu event, as from the menu key, with no mouse position.
    QContextMenuEvent press(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QApplication::sendEvent(grid.viewport(), &press);
    // Monthly from 2025-01-15, instalment 12 falls on 2025-12-15, so the new plan starts on
    // 2026-01-15 and 20 years minus the one paid leave 19.
    QTRY_COMPARE(f.window.Request().years, std::string("19"));
    // The amount becomes the balance owed after instalment 12, formatted as the amount box shows
    // figures.
    QCOMPARE(f.Box("amountBox")->text(),
             QString::fromStdString(loan::FormatAmount(plan->instalments[11].owed)));
    QCOMPARE(f.window.Request().firstDueDate, std::optional<std::string>("2026-01-15"));
    // The new scenario has no file, so the title is the bare window name.
    QCOMPARE(f.window.windowTitle(), QStringLiteral("Simulazioni"));
    QVERIFY(f.warnings.isEmpty());
}

// Scenarios side by side: the table as the command line writes it, a balance line per
// scenario, copy and export; too few files are said.
void TestScenarioWindow::compareScenarios() {
    Fixture f;
    QStringList files;
    // Two offers; the second has no name, so the comparison names it after its file, offerta-2.
    for (const auto &[name, rate, years] :
         {std::tuple{"Banca Uno", "3.5", "25"}, std::tuple{"", "3.1", "20"}}) {
        scenario::Scenario offer{name, "", {}};
        offer.request.amount = "150000";
        offer.request.rate = rate;
        offer.request.years = years;
        offer.request.upfrontCosts = "1200";
        // Numbered from 1 by the list's size before the append: offerta-1, offerta-2.
        files << dir_.filePath(QStringLiteral("offerta-%1.pianorate").arg(files.size() + 1));
        QCOMPARE(scenario::WriteScenarioFile(files.last().toStdString(), offer), std::string());
    }
    // One file is too few: a warning, and no dialog is created.
    f.document.SetFilesAsker([&] { return files.mid(0, 1); });
    f.document.CompareScenarios();
    QCOMPARE(f.warnings, QStringList{"Scegliere da 2 a 4 scenari da confrontare."});
    QVERIFY(!f.window.findChild<simulation::ScenarioComparisonDialog *>());

    f.document.SetFilesAsker([&] { return files; });
    f.document.CompareScenarios();
    auto *dialog = f.window.findChild<simulation::ScenarioComparisonDialog *>();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    const loan::TextStyle style = qttext::TextStyleOf(QLocale());
    // Expected cells come from the table builder the command line uses, with the current locale's
    // text style.
    const exports::TextTable table = exports::ScenarioTable(dialog->Compared(), style);
    QCOMPARE(dialog->Compared().names, (std::vector<std::string>{"Banca Uno", "offerta-2"}));
    auto *model = qobject_cast<QStandardItemModel *>(dialog->Table().model());
    // The text table's row 0 and column 0 are titles, which the model keeps in its headers, so
    // table cell (r, c) is model item (r−1, c−1).
    for (std::size_t r = 1; r < table.rows; ++r) {
        for (std::size_t c = 1; c < table.columns; ++c) {
            std::string scratch;
            QCOMPARE(model->item(int(r) - 1, int(c) - 1)->text().toStdString(),
                     std::string(table.cell(r, c, scratch)));
        }
    }
    const QList<QAbstractSeries *> lines = dialog->Chart().series();
    // One line per scenario; the second offer's 20 years give 240 points, 12 a year.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(qobject_cast<QLineSeries *>(lines.at(1))->count(), 240);

    dialog->Copy();
    QCOMPARE(QGuiApplication::clipboard()->text().toStdString(), exports::TabSeparatedText(table));
    const QString csv = dir_.filePath("confronto.csv");
    // The file dialog is bypassed, returning a CSV target in the temporary directory.
    dialog->SetFileChooser([&](QWidget *, const QString &) {
        return std::optional(widgets::ExportTarget{csv, exports::FileFormat::Csv});
    });
    dialog->Export();
    QFile written(csv);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll().toStdString(),
             exports::ScenarioComparisonText(dialog->Compared(), exports::FileFormat::Csv, style));

    // The table on paper: "Salva PDF…" and Ctrl+P give the same pages, every figure of
    // the table in them.
    const QString saved = dir_.filePath("confronto.pdf");
    const QString printed = dir_.filePath("stampa.pdf");
    // Both paper paths are redirected to PDF files in the temporary directory.
    dialog->SetPdfFileChooser([&](const QString &) { return saved; });
    dialog->SetPrinterChooser([&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    });
    // Found by its text, & mnemonic included.
    QPushButton *pdfButton = nullptr;
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("Salva P&DF…"))
            pdfButton = button;
    QVERIFY(pdfButton);
    QTest::mouseClick(pdfButton, Qt::LeftButton);
    QTRY_VERIFY(QFile::exists(saved));
    // Activated again after the save so Ctrl+P reaches the dialog.
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QTest::keyClick(dialog, Qt::Key_P, Qt::ControlModifier);
    QTRY_VERIFY(QFile::exists(printed));
    // Each PDF is read back word by word; every header and cell of the on-screen model must appear
    // in the joined text.
    for (const QString &path : {saved, printed}) {
        const PdfWords pdf = ReadPdfWords(path);
        QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
        QStringList words;
        for (const QStringList &page : WordsByPage(pdf))
            words << page;
        const QString text = words.join(u' ');
        QStringList expected = {QStringLiteral("Confronto di scenari"), QStringLiteral("Banca Uno"),
                                QStringLiteral("offerta-2")};
        for (int r = 0; r < model->rowCount(); ++r) {
            expected << model->verticalHeaderItem(r)->text();
            for (int c = 0; c < model->columnCount(); ++c)
                expected << model->item(r, c)->text();
        }
        for (const QString &figure : expected)
            QVERIFY2(text.contains(figure), qPrintable(figure + QStringLiteral(" in ") + text));
    }
    // The single warning is the one from the one-file attempt: copy, export, save and print raised
    // none.
    QCOMPARE(f.warnings.size(), 1);
}

// The name and the note, edited in their dialog: a change of the document, saved and
// read back with it; "Annulla" changes nothing.
void TestScenarioWindow::nameAndNoteComeBack() {
    const QString path = dir_.filePath("offerta.pianorate");
    // Each dialog goes once closed; the next is a new one.
    const auto openProperties = [](Fixture &f) -> QDialog * {
        // QPointer turns null once the previous dialog is deleted; waiting for that keeps
        // findChild from returning the old one.
        QPointer<QDialog> previous = f.window.findChild<QDialog *>("scenarioProperties");
        if (previous && !QTest::qWaitFor([&previous] { return previous.isNull(); }))
            return nullptr;
        for (QAction *action : f.document.Menu()->actions())
            if (action->text() == simulation::kPropertiesItem)
                action->trigger();
        auto *dialog = f.window.findChild<QDialog *>("scenarioProperties");
        // Null when no dialog appears or it never becomes visible, which the caller's QVERIFY
        // reports.
        return dialog && QTest::qWaitFor([dialog] { return dialog->isVisible(); }) ? dialog
                                                                                   : nullptr;
    };
    {
        // A scope of its own, so this window is gone before the file is read back and opened by a
        // new one.
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.Type("amountBox", "150000");
        f.saveInto = path;
        f.Keys(QKeySequence::Save);
        // Before editing, the name is the file's base name, offerta.
        QTRY_COMPARE(f.window.windowTitle(), QStringLiteral("offerta[*] — Simulazioni"));

        QDialog *dialog = openProperties(f);
        QVERIFY(dialog);
        auto *name = dialog->findChild<QLineEdit *>("scenarioName");
        QCOMPARE(name->text(), QStringLiteral("offerta"));
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Mutuo casa"));
        QTest::keyClicks(dialog->findChild<QPlainTextEdit *>("scenarioNote"),
                         QStringLiteral("Tasso fisso, offerta valida"));
        QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
        QTRY_COMPARE(f.window.windowTitle(), QStringLiteral("Mutuo casa[*] — Simulazioni"));
        // Editing name and note marks the document modified, though no request field changed.
        QVERIFY(f.window.isWindowModified());

        // "Annulla" leaves them as they are.
        dialog = openProperties(f);
        QVERIFY(dialog);
        QTest::keyClicks(dialog->findChild<QLineEdit *>("scenarioName"), QStringLiteral("xyz"));
        // Escape rejects the dialog, so the typed xyz is dropped.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QCOMPARE(f.document.Name(), std::string("Mutuo casa"));

        // Back to the window so the save shortcut reaches it.
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.Keys(QKeySequence::Save);
        QTRY_VERIFY(!f.window.isWindowModified());
    }
    const scenario::ReadScenarioResult written = scenario::ReadScenarioFile(path.toStdString());
    QVERIFY(written.scenario);
    QCOMPARE(written.scenario->name, std::string("Mutuo casa"));
    QCOMPARE(written.scenario->note, std::string("Tasso fisso, offerta valida"));

    Fixture f;
    QVERIFY(f.document.Open(path));
    // Opened by path, the title shows the stored name, not the file's offerta.
    QCOMPARE(f.window.windowTitle(), QStringLiteral("Mutuo casa[*] — Simulazioni"));
    QVERIFY(!f.window.isWindowModified());
    QDialog *dialog = openProperties(f);
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QPlainTextEdit *>("scenarioNote")->toPlainText(),
             QStringLiteral("Tasso fisso, offerta valida"));
    dialog->reject();
    QVERIFY(f.warnings.isEmpty());
}

QTEST_MAIN(TestScenarioWindow)
#include "tst_scenario_window.moc"
