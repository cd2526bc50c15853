// Copying from the schedule grids and exporting their plans, through real key and mouse
// events in the window: the clipboard's texts, the context menu, and the exported files
// read back by Python (tests/export/check_plan_file.py).
#include "calc/plan_texts.h"
#include "qttext/utf8_text.h"
#include "widgets/grid_actions.h"
#include "widgets/print_actions.h"
#include "widgets/save_file.h"
#include "widgets/schedule_grid.h"
#include "window_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <array>
#include <functional>

#include <sys/stat.h>

namespace {

// Drives the main window's schedule grids with real key and mouse events and checks what reaches
// the clipboard, what the grid's context menu offers, and what the export and PDF save paths
// propose and write. Each test slot starts from a window opened in init and ends in cleanup, which
// also resets the default locale that some slots set to Italian. Compute fills a panel's amount,
// rate and years boxes and presses a frequency button, ClickCell turns a CellClick into events on
// the grid's viewport, and UseMenu answers the popup menu from a polling timer while the menu's
// own loop runs. The export slots swap the GridActions file chooser for a lambda that returns a
// fixed target and have a Python script compare the written file with an expected text.
// TemporaryHome points HOME at a temporary folder so that the proposed save folders can be
// checked.
const QString kHeader = QStringLiteral(
    "Rata n°\tQuota interessi\tQuota capitale\tCapitale restituito\tCapitale da restituire\n");
// The first instalments of the worked example (100000 at 5 % over 20 years, monthly,
// end of period), as copied.
const QStringList kWorkedRows = {
    QStringLiteral("1\t416.67\t243.29\t243.29\t99756.71\n"),
    QStringLiteral("2\t415.65\t244.30\t487.59\t99512.41\n"),
    QStringLiteral("3\t414.64\t245.32\t732.91\t99267.09\n"),
    QStringLiteral("4\t413.61\t246.34\t979.26\t99020.74\n"),
};

// Plain, Shift and Ctrl press and release with that modifier; Press only presses, leaving the
// button down for a later DragHere, which moves there with the button held and releases.
enum class Click { Plain, Shift, Ctrl, Press, DragHere };
// A click of the left button on a grid cell: (row as the grid counts, column).
struct CellClick {
    // ClickCell subtracts one to get the model row, so row 2 here is model row 1, the first
    // instalment (interest 416.67) in the data below, and row 1 is the row that the copies leave
    // out.
    int row;
    int column;
    Click how;
};

} // namespace

// Lets QTest::addColumn and QFETCH carry a QList<CellClick> as a QVariant; the macro has to sit
// outside any namespace, hence the anonymous namespace is closed and reopened around it.
Q_DECLARE_METATYPE(QList<CellClick>)

namespace {

// A home folder of the test's own, with no configuration folder named apart from it, for
// as long as it lives.
class TemporaryHome {
public:
    // With XDG_CONFIG_HOME unset, QSettings and QStandardPaths fall back to a configuration folder
    // under HOME, which lastFolderKeptForTheNextRun looks for as .config/pianorate.
    TemporaryHome() {
        qputenv("HOME", QFile::encodeName(dir_.path()));
        qunsetenv("XDG_CONFIG_HOME");
    }
    // qgetenv gives a null array for an unset variable, so XDG_CONFIG_HOME is set again only if it
    // was set before; otherwise it stays unset.
    ~TemporaryHome() {
        qputenv("HOME", oldHome_);
        if (!oldConfig_.isNull())
            qputenv("XDG_CONFIG_HOME", oldConfig_);
    }
    // Not copyable: each object restores the environment exactly once, in its own destructor.
    TemporaryHome(const TemporaryHome &) = delete;
    TemporaryHome &operator=(const TemporaryHome &) = delete;

    QString path() const { return dir_.path(); }
    QString filePath(const QString &name) const { return dir_.filePath(name); }

private:
    // Removed with its contents when the object is destroyed, after the destructor body has
    // restored the environment.
    QTemporaryDir dir_;
    // Declared after dir_, these initialise before the constructor body runs, so they hold the
    // values from before the constructor's qputenv and qunsetenv.
    QByteArray oldHome_ = qgetenv("HOME");
    QByteArray oldConfig_ = qgetenv("XDG_CONFIG_HOME");
};

} // namespace

class TestGridActions : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and before each data row, so every row starts from a newly
    // opened window.
    void init() { window_.Open(); }
    // contextMenu and exportPlan set an Italian default locale for decimal commas; resetting it
    // here keeps that from reaching the next slot.
    void cleanup() {
        window_.Close();
        QLocale::setDefault(QLocale::system());
    }

    void copyAll();
    void copySelection_data();
    void copySelection();
    void contextMenu_data();
    void contextMenu();
    void menuBeforeAnyPlan();
    void exportPlan_data();
    void exportPlan();
    void exportThatFailsLeavesNoFile();
    void exportCancelled();
    void pdfAndExportProposeOneNameAndFolder();
    void lastFolderKeptForTheNextRun();
    void saveDialogSettlesTheNameBeforeAsking_data();
    void saveDialogSettlesTheNameBeforeAsking();

private:
    // Looks the grid up by object name, scheduleGrid1 or scheduleGrid2.
    widgets::ScheduleGrid *Grid(int panel) const {
        return window_.Control<widgets::ScheduleGrid>(QStringLiteral("scheduleGrid%1").arg(panel));
    }
    void Compute(int panel, const QString &amount, const QString &rate, const QString &years,
                 const QString &button);
    void ClickCell(int panel, const CellClick &click);
    // Opens the grid's context menu with `open` and picks the action `pick` (Escape when
    // empty); returns each action's text, with "(off)" after a disabled one.
    QStringList UseMenu(const std::function<void()> &open, const QString &pick);
    // Reads the text part of whatever the clipboard currently holds.
    static QString ClipboardText() { return QGuiApplication::clipboard()->mimeData()->text(); }

    // Opened and closed around each slot; the export slots check the warnings it collects.
    WindowFixture window_;
};

// Each name gets the panel's digit appended, so panel 2 fills amountBox2, rateBox2 and yearsBox2
// and then presses, for example, monthlyButton2.
void TestGridActions::Compute(int panel, const QString &amount, const QString &rate,
                              const QString &years, const QString &button) {
    const QString digit = QString::number(panel);
    for (const auto &[box, text] : {std::pair{QStringLiteral("amountBox"), amount},
                                    std::pair{QStringLiteral("rateBox"), rate},
                                    std::pair{QStringLiteral("yearsBox"), years}}) {
        auto *edit = window_.Control<QLineEdit>(box + digit);
        // Cleared first so that the typed text replaces any earlier value rather than adding to
        // it, then typed key by key as a user would.
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    QTest::mouseClick(window_.Control<QPushButton>(button + digit), Qt::LeftButton);
}

void TestGridActions::ClickCell(int panel, const CellClick &click) {
    widgets::ScheduleGrid *grid = Grid(panel);
    const QModelIndex index = grid->Model().index(click.row - 1, click.column);
    // Rows far down the plan may be out of view; scrolling first makes visualRect's centre fall on
    // the visible cell.
    grid->scrollTo(index);
    const QPoint at = grid->visualRect(index).center();
    if (click.how == Click::DragHere) {
        // The button held down since the last Press, moved here and let go.
        QMouseEvent move(QEvent::MouseMove, at, grid->viewport()->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        // Sent directly, with LeftButton among the held buttons, so the grid takes it as a drag
        // from the row pressed before.
        QApplication::sendEvent(grid->viewport(), &move);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        return;
    }
    // Shift extends the selection from the last clicked cell and Ctrl toggles one; the row {2
    // Plain, 4 Shift, 3 Ctrl} copies instalments 1 and 3.
    const Qt::KeyboardModifiers modifiers = click.how == Click::Shift  ? Qt::ShiftModifier
                                            : click.how == Click::Ctrl ? Qt::ControlModifier
                                                                       : Qt::NoModifier;
    QTest::mousePress(grid->viewport(), Qt::LeftButton, modifiers, at);
    // A Press leaves the button down, so the next CellClick must be a DragHere.
    if (click.how != Click::Press) {
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, modifiers, at);
    }
}

// Opening the menu blocks until the menu closes, so the menu is read and answered from a timer
// that fires inside that loop.
QStringList TestGridActions::UseMenu(const std::function<void()> &open, const QString &pick) {
    QStringList seen;
    bool found = false;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        // The first tick that finds a popup does the work; ticks before the menu appears simply
        // return.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu) {
            return;
        }
        // Stopped at once so the menu is answered only once.
        poll.stop();
        found = true;
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            // A separator has empty text, so it shows as "" in the list, as the expected lists in
            // contextMenu and menuBeforeAnyPlan show.
            seen << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
            // Matched on the full text, mnemonic ampersand included.
            if (action->text() == pick) {
                chosen = action;
            }
        }
        // A missing or disabled action still closes the menu with Escape, so open() returns.
        if (chosen && chosen->isEnabled()) {
            menu->setActiveAction(chosen);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            QTest::keyClick(menu, Qt::Key_Escape);
        }
    });
    poll.start();
    // The menu runs its own loop inside open(); a menu that never opened shows here.
    QTimer::singleShot(3000, &poll, &QTimer::stop);
    open();
    // Also false when open() returns without running a loop in which the timer could fire.
    if (!found) {
        seen << QStringLiteral("<no menu>");
    }
    return seen;
}

// Ctrl+A then Ctrl+C on the focused grid copies every instalment of the worked example.
void TestGridActions::copyAll() {
    Compute(1, "100000", "5", "20", "monthlyButton");
    widgets::ScheduleGrid *grid = Grid(1);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);

    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    const QStringList lines = data->text().split(u'\n');
    // 20 years monthly is 240 instalments; the text ends with a newline, so split leaves an empty
    // last element: 1 + 240 + 1 = 242.
    QCOMPARE(lines.size(), 1 + 240 + 1); // the header, every instalment, nothing after the last
    QCOMPARE(lines[0] + u'\n', kHeader);
    QCOMPARE(lines[1] + u'\n', kWorkedRows[0]);
    // The last instalment closes the plan: 100000.00 repaid and 0.00 left.
    QCOMPARE(lines[240], QStringLiteral("240\t2.74\t657.22\t100000.00\t0.00"));
    QVERIFY(lines.last().isEmpty());

    const QString html = data->html();
    // One <tr> for the header plus one for each of the 240 instalments, and one <th> for each of
    // the five columns.
    QCOMPARE(html.count(QStringLiteral("<tr>")), 241);
    QCOMPARE(html.count(QStringLiteral("<th>")), 5);
    QVERIFY(html.contains(QStringLiteral("<th>Rata n°</th>")));
    QVERIFY(html.contains(QStringLiteral("<td align=\"right\">99756.71</td>")));
}

void TestGridActions::copySelection_data() {
    QTest::addColumn<QList<CellClick>>("clicks");
    QTest::addColumn<QString>("copied");

    // Rows 2–3, columns 1–2: interest and capital of the first two instalments, without a header
    // since no whole row is selected.
    QTest::newRow("a block of cells")
        << QList<CellClick>{{2, 1, Click::Plain}, {3, 2, Click::Shift}}
        << QStringLiteral("416.67\t243.29\n415.65\t244.30\n");
    // Row 4, column 4 is what remains after the third instalment.
    QTest::newRow("one cell") << QList<CellClick>{{4, 4, Click::Plain}}
                              << QStringLiteral("99267.09\n");
    // Clicks on column 0, the instalment numbers, select whole rows, and whole rows are copied
    // with the header line.
    QTest::newRow("rows by their numbers")
        << QList<CellClick>{{2, 0, Click::Plain}, {4, 0, Click::Shift}}
        << kHeader + kWorkedRows[0] + kWorkedRows[1] + kWorkedRows[2];
    QTest::newRow("rows picked with Ctrl")
        << QList<CellClick>{{2, 0, Click::Plain}, {5, 0, Click::Ctrl}}
        << kHeader + kWorkedRows[0] + kWorkedRows[3];
    QTest::newRow("a row taken back with Ctrl")
        << QList<CellClick>{{2, 0, Click::Plain}, {4, 0, Click::Shift}, {3, 0, Click::Ctrl}}
        << kHeader + kWorkedRows[0] + kWorkedRows[2];
    QTest::newRow("rows dragged over their numbers")
        << QList<CellClick>{{5, 0, Click::Press}, {3, 0, Click::DragHere}}
        << kHeader + kWorkedRows[1] + kWorkedRows[2] + kWorkedRows[3];
    // The selection starts on row 1, yet only row 2's two cells reach the clipboard.
    QTest::newRow("the empty row is never copied")
        << QList<CellClick>{{1, 1, Click::Plain}, {2, 2, Click::Shift}}
        << QStringLiteral("416.67\t243.29\n");
    // The last cell written is out of view: given the focus, the grid makes the first
    // amount in view current.
    QTest::newRow("nothing selected: the current cell")
        << QList<CellClick>{} << QStringLiteral("416.67\n");
}

// Each row clicks its cells, then copies with Ctrl+C and compares the text and the HTML.
void TestGridActions::copySelection() {
    QFETCH(QList<CellClick>, clicks);
    QFETCH(QString, copied);
    Compute(1, "100000", "5", "20", "monthlyButton");
    // Cleared so that text from an earlier row cannot pass as this row's copy.
    QGuiApplication::clipboard()->clear();
    for (const CellClick &click : clicks) {
        ClickCell(1, click);
    }
    widgets::ScheduleGrid *grid = Grid(1);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(ClipboardText(), copied);
    // The HTML carries <th> header cells exactly when the text starts with the header, that is
    // when whole rows were copied.
    const bool rows = copied.startsWith(kHeader);
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->html().contains(QStringLiteral("<th>")),
             rows);
}

// The same menu opened three ways: a mouse click, Shift+F10 and the Menu key.
void TestGridActions::contextMenu_data() {
    QTest::addColumn<int>("panel");
    QTest::addColumn<QString>("how");
    QTest::newRow("right click, panel 1") << 1 << "right click";
    QTest::newRow("Shift+F10, panel 2") << 2 << "Shift+F10";
    QTest::newRow("Menu key, panel 1") << 1 << "Menu";
}

void TestGridActions::contextMenu() {
    QFETCH(int, panel);
    QFETCH(QString, how);
    // Italian numbers, so the copied amounts use a decimal comma, as in 5000,00.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    // 2.5 years, annual: the two selected rows are the first two instalments.
    Compute(panel, "100000", "5", "2.5", "annualButton");
    widgets::ScheduleGrid *grid = Grid(panel);
    // Selects grid rows 2 and 3 through the number column, the rows the Copy action must copy.
    ClickCell(panel, {2, 0, Click::Plain});
    ClickCell(panel, {3, 0, Click::Shift});
    // Cleared so the comparison sees only what the menu's Copy put there.
    QGuiApplication::clipboard()->clear();

    const QStringList actions = UseMenu(
        [&] {
            if (how == "right click") {
                // Through the window, as the platform delivers a click.
                const QPoint at = grid->viewport()->mapTo(
                    window_.window.get(), grid->visualRect(grid->Model().index(1, 2)).center());
                QTest::mouseClick(window_.window->windowHandle(), Qt::RightButton, {}, at);
            } else if (how == "Shift+F10") {
                QTest::keyClick(grid, Qt::Key_F10, Qt::ShiftModifier);
            } else {
                QTest::keyClick(grid, Qt::Key_Menu);
            }
        },
        widgets::kCopyActionText);
    // The window's own item after a separator: the way into the simulation.
    QCOMPARE(actions, QStringList({widgets::kCopyActionText, widgets::kExportActionText, "",
                                   "&Simulazioni…"}));
    // Panel 1 pays at the end of the period, so instalment 1 carries a year's interest, 5 % of
    // 100000 = 5000,00; panel 2 pays at the start, so its first instalment carries 0,00.
    const QString expected =
        panel == 1 ? kHeader + QStringLiteral("1\t5000,00\t38542,68\t38542,68\t61457,32\n"
                                              "2\t2560,98\t40981,70\t79524,38\t20475,62\n")
                   : kHeader + QStringLiteral("1\t0,00\t41469,22\t41469,22\t58530,78\n"
                                              "2\t2439,02\t39030,19\t80499,41\t19500,59\n");
    QCOMPARE(ClipboardText(), expected);
}

// Before any Compute both actions are offered but disabled, and Ctrl+A, Ctrl+C change nothing.
void TestGridActions::menuBeforeAnyPlan() {
    widgets::ScheduleGrid *grid = Grid(1);
    grid->setFocus();
    const QStringList actions =
        UseMenu([&] { QTest::keyClick(grid, Qt::Key_Menu); }, widgets::kCopyActionText);
    QCOMPARE(actions, QStringList({widgets::kCopyActionText + " (off)",
                                   widgets::kExportActionText + " (off)", "", "&Simulazioni…"}));
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    // Set just before the copy keys, so finding it unchanged shows that the copy wrote nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(ClipboardText(), QStringLiteral("before"));
}

// panel and button pick the plan, comma sets Italian numbers, and file's suffix picks CSV or
// workbook.
void TestGridActions::exportPlan_data() {
    QTest::addColumn<int>("panel");
    QTest::addColumn<QString>("years");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("comma");
    QTest::addColumn<QString>("file");

    QTest::newRow("worked example, CSV") << 1 << "20"
                                         << "monthlyButton" << false << "piano.csv";
    QTest::newRow("worked example, workbook") << 1 << "20"
                                              << "monthlyButton" << false << "piano.xlsx";
    QTest::newRow("2.5 years, workbook") << 1 << "2.5"
                                         << "annualButton" << false << "piano.xlsx";
    QTest::newRow("panel 2, decimal comma, CSV") << 2 << "20"
                                                 << "monthlyButton" << true << "p.csv";
    QTest::newRow("panel 2, decimal comma, workbook") << 2 << "20"
                                                      << "semiannualButton" << true << "p.xlsx";
    QTest::newRow("largest plan, CSV") << 1 << "2730.4"
                                       << "monthlyButton" << false << "grande.csv";
    QTest::newRow("largest plan, workbook") << 2 << "2730.4"
                                            << "monthlyButton" << true << "g.xlsx";
}

// Writes the plan through the grid menu's Export action, then has the Python script compare the
// file with what the window shows.
void TestGridActions::exportPlan() {
    QFETCH(int, panel);
    QFETCH(QString, years);
    QFETCH(QString, button);
    QFETCH(bool, comma);
    QFETCH(QString, file);
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/python3"))) {
        QSKIP("no /usr/bin/python3 to read the file back");
    }
    if (comma) {
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    }
    Compute(panel, "100000", "5", years, button);
    widgets::ScheduleGrid *grid = Grid(panel);

    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    auto *actions = grid->findChild<widgets::GridActions *>();
    QVERIFY(actions);
    // No dialog opens: the chooser returns the fixed path, with CSV for a .csv name and a workbook
    // otherwise.
    actions->SetFileChooser([&](QWidget *, const QString &) {
        return widgets::ExportTarget{path, file.endsWith(".csv")
                                               ? exports::FileFormat::Csv
                                               : exports::FileFormat::ExcelWorkbook};
    });
    grid->setFocus();
    UseMenu([&] { QTest::keyClick(grid, Qt::Key_Menu); }, widgets::kExportActionText);
    QVERIFY(window_.warnings.isEmpty());
    // Hidden entries are included, so a temporary file left beside the export would fail this.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{file});

    // What the window shows, for the reader to compare with: the separator, the
    // description as printed, the four results, and the grid's rows.
    const QString separator = QLocale().decimalPoint();
    QString expected =
        separator + u'\n' +
        qttext::FromUtf8(loan::PlanDescription(window_.window->PlanOf(panel),
                                               loan::TextStyle{separator.toStdString()})) +
        u'\n';
    QStringList results;
    for (const char *box : {"instalmentBox", "monthlyEquivalentBox", "totalBox", "interestBox"}) {
        results << window_.Control<QLineEdit>(box + QString::number(panel))->text();
    }
    expected += results.join(u'\t') + u'\n' + kHeader;
    // Each grid row from 2 up, cells trimmed of padding and joined with tabs, one line per
    // instalment.
    for (int row = 2; row < grid->RowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < widgets::kScheduleColumns; ++column) {
            cells << grid->CellText(row, column)->trimmed();
        }
        expected += cells.join(u'\t') + u'\n';
    }
    // Written only after the listing check above, so it does not disturb that check.
    QFile expectedFile(dir.filePath(QStringLiteral("expected.txt")));
    QVERIFY(expectedFile.open(QIODevice::WriteOnly));
    expectedFile.write(expected.toUtf8());
    expectedFile.close();

    QProcess reader;
    reader.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral(PLAN_FILES_DIR "/check_plan_file.py"), path, expectedFile.fileName()});
    // Up to two minutes, enough for reading back the largest plans.
    QVERIFY(reader.waitForFinished(120000));
    const QByteArray said = reader.readAllStandardOutput() + reader.readAllStandardError();
    // Reading a workbook needs openpyxl; its absence skips the row rather than failing it.
    if (said.contains("No module named 'openpyxl'")) {
        QSKIP("python3-openpyxl is not installed");
    }
    // Whatever the script printed becomes the failure message.
    QVERIFY2(reader.exitCode() == 0, said.constData());
}

void TestGridActions::exportThatFailsLeavesNoFile() {
    Compute(1, "100000", "5", "20", "monthlyButton");
    widgets::ScheduleGrid *grid = Grid(1);
    QTemporaryDir dir;
    // A folder in the way of the file: writing succeeds, putting it in place does not.
    const QString path = dir.filePath(QStringLiteral("piano.xlsx"));
    // A folder named like the target: the export must fail when putting the file in place,
    // whichever format is used.
    QVERIFY(QDir().mkdir(path));
    for (const exports::FileFormat format :
         {exports::FileFormat::ExcelWorkbook, exports::FileFormat::Csv}) {
        // Cleared for each format, so each pass must raise its own single warning.
        window_.warnings.clear();
        grid->findChild<widgets::GridActions *>()->SetFileChooser([&](QWidget *, const QString &) {
            return widgets::ExportTarget{path, format};
        });
        grid->setFocus();
        UseMenu([&] { QTest::keyClick(grid, Qt::Key_Menu); }, widgets::kExportActionText);
        QCOMPARE(window_.warnings.size(), 1);
        QVERIFY2(window_.warnings[0].startsWith(widgets::kExportFailedTitle + ": ") &&
                     window_.warnings[0].contains(path),
                 qPrintable(window_.warnings[0]));
        // Nothing but the folder is left, so no partial or temporary file is left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("piano.xlsx")});
        QVERIFY(QDir(path).isEmpty());
    }
}

// A chooser that returns an empty optional stands for the user cancelling.
void TestGridActions::exportCancelled() {
    Compute(1, "100000", "5", "20", "monthlyButton");
    widgets::ScheduleGrid *grid = Grid(1);
    int asked = 0;
    grid->findChild<widgets::GridActions *>()->SetFileChooser([&](QWidget *, const QString &) {
        ++asked;
        return std::optional<widgets::ExportTarget>();
    });
    grid->setFocus();
    UseMenu([&] { QTest::keyClick(grid, Qt::Key_Menu); }, widgets::kExportActionText);
    // Asked once and silent: a cancel raises no warning.
    QCOMPARE(asked, 1);
    QVERIFY(window_.warnings.isEmpty());
}

// The PDF and the export of a plan are proposed under one name, made from the plan, in
// one folder: the one saved in last, otherwise Documents, otherwise the home folder.
void TestGridActions::pdfAndExportProposeOneNameAndFolder() {
    // A home folder of the test's own, without and then with a Documents folder.
    const TemporaryHome home;

    // Panel 1 pays at the end of the period and panel 2 at the start, hence the two names below.
    Compute(1, "100000", "5", "20", "monthlyButton");
    Compute(2, "100000", "5", "20", "monthlyButton");
    auto *print = window_.window->findChild<widgets::PrintActions *>();
    QString chosen; // what the dialogs answer: nothing, or this path
    QString proposed;
    // An empty chosen answers as a cancelled dialog; the proposed path is kept either way.
    print->SetPdfFileChooser([&](const QString &path) {
        proposed = path;
        return chosen;
    });
    for (int panel : {1, 2}) {
        Grid(panel)->findChild<widgets::GridActions *>()->SetFileChooser(
            [&](QWidget *, const QString &path) -> std::optional<widgets::ExportTarget> {
                proposed = path;
                if (chosen.isEmpty())
                    return std::nullopt;
                return widgets::ExportTarget{chosen, exports::FileFormat::Csv};
            });
    }
    // What the print button's menu and the grid's menu propose.
    const auto pdf = [&](int panel) {
        auto *button = window_.Control<QPushButton>(QStringLiteral("printButton%1").arg(panel));
        button->setFocus();
        // Picks the print menu's PDF item, which calls the chooser set above.
        UseMenu([&] { QTest::keyClick(button, Qt::Key_Menu); }, QStringLiteral("Salva come PDF…"));
        return proposed;
    };
    const auto exported = [&](int panel) {
        Grid(panel)->setFocus();
        UseMenu([&] { QTest::keyClick(Grid(panel), Qt::Key_Menu); }, widgets::kExportActionText);
        return proposed;
    };
    const QString name = QStringLiteral("Piano 100000 al 5% in 20 anni, rate mensili a ");
    const QString end = name + QStringLiteral("fine periodo");
    const QString start = name + QStringLiteral("inizio periodo");

    // No Documents folder yet, so the home folder.
    QCOMPARE(pdf(1), home.filePath(end + ".pdf"));
    // Once Documents exists it wins over home, for both panels and both kinds of file.
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Documents")));
    const QString documents = home.filePath(QStringLiteral("Documents"));
    QCOMPARE(exported(1), documents + u'/' + end + ".xlsx");
    QCOMPARE(pdf(2), documents + u'/' + start + ".pdf");
    QCOMPARE(exported(2), documents + u'/' + start + ".xlsx");

    // Saved elsewhere once, the plans are proposed there, PDF and export alike.
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("altrove")));
    const QString elsewhere = home.filePath(QStringLiteral("altrove"));
    // Saving a CSV in altrove makes altrove the last folder, for the PDF as well.
    chosen = elsewhere + QStringLiteral("/p.csv");
    exported(2);
    QVERIFY(QFileInfo::exists(chosen));
    chosen.clear();
    QCOMPARE(pdf(1), elsewhere + u'/' + end + ".pdf");
    // Each proposal keeps its own suffix: .xlsx for the export even after a .csv was saved.
    QCOMPARE(exported(1), elsewhere + u'/' + end + ".xlsx");
    chosen = documents + QStringLiteral("/p.pdf");
    pdf(2);
    // QTRY_VERIFY keeps processing events until the file appears or its timeout runs out.
    QTRY_VERIFY(QFileInfo::exists(chosen));
    chosen.clear();
    // The PDF saved in Documents made Documents the last folder again.
    QCOMPARE(exported(2), documents + u'/' + start + ".xlsx");
    QVERIFY(window_.warnings.isEmpty());
}

// The program keeps the folder saved in last in its settings: the next run, and any
// window of this one, proposes it, as long as it is there.
void TestGridActions::lastFolderKeptForTheNextRun() {
    const TemporaryHome home;
    // Clears the organization name whenever the slot ends, failed checks included, since
    // QSettings() takes its file from it.
    const auto restore = qScopeGuard([] { QCoreApplication::setOrganizationName(QString()); });
    // Gives QSettings() a file under the temporary home's .config/pianorate.
    QCoreApplication::setOrganizationName(QStringLiteral("pianorate"));

    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("altrove")));
    const QString elsewhere = home.filePath(QStringLiteral("altrove"));
    // Made before any save, standing for a window opened earlier.
    const widgets::SaveFolder earlier;
    // No Documents folder here, so the home folder.
    QCOMPARE(earlier.Proposal(QStringLiteral("Piano"), "pdf"), home.filePath("Piano.pdf"));
    widgets::SaveFolder first;
    first.Remember(elsewhere + QStringLiteral("/p.csv"));
    // A window opened before, and the next run's.
    QCOMPARE(earlier.Proposal(QStringLiteral("Piano"), "pdf"), elsewhere + "/Piano.pdf");
    // Flushed to disk so a new SaveFolder reads it as the next run would.
    QSettings().sync();
    const widgets::SaveFolder next;
    QCOMPARE(next.Proposal(QStringLiteral("Confronto"), "xlsx"), elsewhere + "/Confronto.xlsx");
    QVERIFY(QFileInfo::exists(home.filePath(".config/pianorate")));
    // Gone since: Documents or the home folder again.
    QVERIFY(QDir(elsewhere).removeRecursively());
    // A last folder that no longer exists is passed over.
    QCOMPARE(next.Proposal(QStringLiteral("Piano"), "pdf"), home.filePath("Piano.pdf"));
}

void TestGridActions::saveDialogSettlesTheNameBeforeAsking_data() {
    QTest::addColumn<QString>("dialog");   // "export" or "PDF"
    QTest::addColumn<QString>("existing"); // a file made first: "name" or "fifo name"
    QTest::addColumn<bool>("csvFilter");   // the CSV filter chosen in the dialog
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("answer"); // to the replace question: "", "yes", "no"
    QTest::addColumn<QString>("path");   // chosen, in the folder; empty: none
    QTest::addColumn<int>("format");     // index into the dialog's formats

    QTest::newRow("a new name takes the workbook's suffix") << "export"
                                                            << "" << false << "piano"
                                                            << ""
                                                            << "piano.xlsx" << 0;
    QTest::newRow("the name of a workbook there, without suffix: asked, kept")
        << "export"
        << "piano.xlsx" << false << "piano"
        << "no"
        << "" << 0;
    QTest::newRow("the name of a workbook there, without suffix: asked, replaced")
        << "export"
        << "piano.xlsx" << false << "piano"
        << "yes"
        << "piano.xlsx" << 0;
    QTest::newRow("another file of that name but another suffix: nothing asked")
        << "export"
        << "piano" << false << "piano"
        << ""
        << "piano.xlsx" << 0;
    QTest::newRow("the CSV filter gives its suffix") << "export"
                                                     << "" << true << "piano"
                                                     << ""
                                                     << "piano.csv" << 1;
    QTest::newRow("the CSV filter renames the name proposed") << "export"
                                                              << "" << true << ""
                                                              << ""
                                                              << "Piano.csv" << 1;
    QTest::newRow("a CSV name keeps its suffix and writes CSV") << "export"
                                                                << "" << false << "piano.CSV"
                                                                << ""
                                                                << "piano.CSV" << 1;
    QTest::newRow("a name with a dot of its own still takes the suffix")
        << "export"
        << "" << false << "piano v1.2"
        << ""
        << "piano v1.2.xlsx" << 0;
    // A pipe named tubo is there; typing tubo chooses it as it is, without a suffix.
    QTest::newRow("a pipe is written as it is named") << "export"
                                                      << "fifo tubo" << false << "tubo"
                                                      << ""
                                                      << "tubo" << 0;
    QTest::newRow("PDF: a new name takes its suffix") << "PDF"
                                                      << "" << false << "piano"
                                                      << ""
                                                      << "piano.pdf" << 0;
    QTest::newRow("PDF: the name of a PDF there: asked, kept") << "PDF"
                                                               << "piano.pdf" << false << "piano"
                                                               << "no"
                                                               << "" << 0;
    QTest::newRow("PDF: a pipe is written as it is named") << "PDF"
                                                           << "fifo tubo" << false << "tubo"
                                                           << ""
                                                           << "tubo" << 0;
}

// The real save dialog over the window, typed into: the format's suffix is added before
// the dialog looks for an existing file, so that it asks before replacing one; a pipe
// (like a device) is taken as it is named.
void TestGridActions::saveDialogSettlesTheNameBeforeAsking() {
    QFETCH(QString, dialog);
    QFETCH(QString, existing);
    QFETCH(bool, csvFilter);
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    QFETCH(QString, path);
    QFETCH(int, format);

    QTemporaryDir dir;
    // mid(5) drops the "fifo " prefix; the pipe is made with owner-only read and write.
    if (existing.startsWith(QStringLiteral("fifo "))) {
        QVERIFY(::mkfifo(QFile::encodeName(dir.filePath(existing.mid(5))).constData(), 0600) == 0);
    } else if (!existing.isEmpty()) {
        // An empty file of that name, enough for the dialog to find.
        QFile file(dir.filePath(existing));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QStringList asked;
    bool stillOpenAfterNo = false;
    // Set up before the dialog is asked for below, which blocks until it closes.
    WhenShown<QFileDialog>([&](QFileDialog *files) {
        files->activateWindow();
        // A dialog that never gets focus is rejected, so the call returns with nothing and the
        // comparisons fail instead of waiting.
        if (!QTest::qWaitForWindowActive(files)) {
            files->reject();
            return;
        }
        if (csvFilter) {
            auto *filters = files->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            filters->setFocus();
            // Down moves the file type filter to its second entry, the CSV one.
            QTest::keyClick(filters, Qt::Key_Down);
        }
        // The name the dialog proposes, selected and typed over.
        auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, typed);
        if (!answer.isEmpty()) {
            // Set up before Return, which brings up the replace question.
            WhenShown<QMessageBox>([&, files](QMessageBox *question) {
                asked << question->text();
                QTest::mouseClick(
                    question->button(answer == "yes" ? QMessageBox::Yes : QMessageBox::No),
                    Qt::LeftButton);
                if (answer == "no") {
                    // After No, the dialog should still be open a moment later; it is checked,
                    // then rejected to end the call.
                    QTimer::singleShot(100, files, [&, files] {
                        stillOpenAfterNo = files->isVisible();
                        files->reject();
                    });
                }
            });
        }
        QTest::keyClick(name, Qt::Key_Return);
    });
    // The name proposed, Piano with the dialog's default suffix; "the CSV filter renames the name
    // proposed" expects it to become Piano.csv.
    const QString proposed =
        dir.filePath(QStringLiteral("Piano.") + (dialog == "PDF" ? QStringLiteral("pdf") : "xlsx"));
    QString chosen;
    int chosenFormat = 0;
    if (dialog == "PDF") {
        // One format only, so the PDF answer's format is always index 0.
        const std::array<widgets::SaveFormat, 1> formats = {{{"Documenti PDF (*.pdf)", "pdf"}}};
        if (const auto choice = widgets::AskWhereToSave(
                window_.window.get(), QStringLiteral("Salva come PDF"), proposed, formats)) {
            chosen = choice->path;
            chosenFormat = int(choice->format);
        }
    } else if (const auto target = widgets::ChooseExportFile(window_.window.get(), proposed)) {
        chosen = target->path;
        // Mapped onto the data's format column: 1 for CSV, 0 for a workbook.
        chosenFormat = target->format == exports::FileFormat::Csv ? 1 : 0;
    }

    QCOMPARE(chosen, path.isEmpty() ? QString() : dir.filePath(path));
    QCOMPARE(chosenFormat, format);
    if (answer.isEmpty()) {
        QCOMPARE(asked, QStringList());
    } else {
        QCOMPARE(asked.size(), 1);
        // The question names the file it would replace.
        QVERIFY2(asked[0].contains(QFileInfo(dir.filePath(existing)).fileName()),
                 qPrintable(asked[0]));
    }
    if (answer == "no") {
        QVERIFY(stillOpenAfterNo);
    }
}

QTEST_MAIN(TestGridActions)
#include "tst_grid_actions.moc"
