// The window as a desktop program: Qt's own dialogs and menus in Italian, the guide on
// F1, the reason a schedule button shows no plan (written whole, as a tooltip and for a
// screen reader), a grid that shows its focus, pixel art enlarged only by whole factors,
// what a screen reader is told, and the window's text size in what opens over it and in
// "Simula…", on a 1920 x 1080 screen and on 1366 x 768 ones.
#include "calc/plan_texts.h"
#include "ui/help_window.h"
#include "ui/italian_translations.h"
#include "ui/main_window.h"
#include "ui/pixel_art.h"
#include "widgets/read_only_box.h"
#include "widgets/schedule_grid.h"
#include "window_fixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

// Lets loan::PlanProblem be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(loan::PlanProblem)

namespace {

// A string_view need not end in a null, so the text is converted using its data and size.
QString ProblemQText(loan::PlanProblem problem) {
    const std::string_view text = loan::ProblemText(problem);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Runs `open`, which shows a popup or a dialog (perhaps blocking in its own loop), hands
// it to `inspect` as soon as it shows, then closes it. Fails if none shows in 10 s.
template <typename Found, typename Open, typename Inspect>
void WhileOpen(Found find, Open open, Inspect inspect) {
    // Set once the dialog or popup has been seen.
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    int ticks = 0;
    // The timer also fires inside the nested event loop of a blocking open(), so the widget is
    // found while open() has not yet returned.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget *shown = find()) {
            poll.stop();
            seen = true;
            inspect(shown);
            // Closing ends the dialog's or menu's loop, so a blocking open() can return.
            shown->close();
        } else if (++ticks > 500) {
            poll.stop();
        }
    });
    poll.start();
    open();
    // Waits up to 10 s more, for when open() returned before the widget showed.
    QTRY_VERIFY2_WITH_TIMEOUT(seen, "nothing opened", 10000);
}

// The test's screens (tests/offscreen_screens.json), by the name a row gives them.
QScreen *ScreenNamed(const QString &name) {
    // Looks the screen up by its name among the application's screens.
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() == name) {
            return screen;
        }
    }
    // Aborts the whole run, since a test without its screen cannot run at all.
    qFatal("no screen %s", qPrintable(name));
}

// The rows of a test for each screen: "1080p" keeps the row's own name.
void AddScreenRows(const QString &row, const std::function<void(QTestData &)> &columns) {
    // Three screens: 1080p, 768p, and 768p with a panel. Each row is added once per screen.
    for (const auto &[screen, suffix] :
         {std::pair{"1080p", ""}, std::pair{"768p", " at 1366 x 768"},
          std::pair{"768p-panel", " at 1366 x 768 with a panel"}}) {
        // The row's name gets the screen's suffix, and the screen's name is the first column.
        QTestData &data = QTest::newRow(qPrintable(row + QString::fromLatin1(suffix)))
                          << QString::fromLatin1(screen);
        // Appends the test's own columns after the screen.
        columns(data);
    }
}

// The window's text size: the desktop's scaled with the window, never below it.
double WindowTextSize(double scaleFactor) {
    // For example, a 9 pt desktop font with a factor of 1.40625 gives 12.65625 pt, while a factor
    // of 0.78125 keeps it at 9 pt.
    const double desktop = QApplication::font().pointSizeF();
    return std::max(desktop, desktop * scaleFactor);
}

QStringList ButtonTexts(const QWidget *parent) {
    QStringList texts;
    for (const QPushButton *button : parent->findChildren<QPushButton *>()) {
        // The '&' that marks a mnemonic is removed, so texts compare as shown.
        texts << button->text().remove(u'&');
    }
    return texts;
}

} // namespace

class TestDesktop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void printerDialogIsItalian();
    void boxMenuIsItalian();
    void f1OpensTheGuide();
    void panelSaysWhyNoPlanIsShown_data();
    void panelSaysWhyNoPlanIsShown();
    void gridShowsItsFocusAndItsCurrentCell();
    void wholeFactors_data();
    void wholeFactors();
    void pictureReadAsQtReadsIt_data();
    void pictureReadAsQtReadsIt();
    void printerPictureKeepsItsPixelsAndTheButtonFace();
    void windowIconIsCrispAtTheSizesDrawn();
    void screenReaderIsToldWhatEachControlIs();
    void scheduleButtonsSpellTheirCaptionsOut();
    void dialogsTakeTheWindowsTextSize_data();
    void dialogsTakeTheWindowsTextSize();
    void simulationButtonInTheWindowsTextSize_data();
    void simulationButtonInTheWindowsTextSize();
    void reasonWrittenWhole_data();
    void reasonWrittenWhole();

private:
    // Looks a control up by its object name in the fixture's window.
    template <typename T> T *Control(const QString &name) { return m_fixture.Control<T>(name); }
    // Puts a text in a box as a user would: typed, or pasted where the key rule would
    // drop its characters.
    void Enter(const QString &box, const QString &text);

    // Opens a fresh window in init and closes it in cleanup.
    WindowFixture m_fixture;
};

void TestDesktop::initTestCase() {
    // Without Qt's Italian translation, every check for Italian texts would fail, so the whole run
    // stops here.
    QVERIFY2(ui::LoadItalianTranslations(*qApp), "Qt's Italian translation is not installed");
}

void TestDesktop::init() {
    m_fixture.Open();
}

void TestDesktop::cleanup() {
    m_fixture.Close();
}

// A text starting with a minus sign is pasted, because typing would drop the sign; any other text
// is typed key by key.
void TestDesktop::Enter(const QString &box, const QString &text) {
    QLineEdit *edit = Control<QLineEdit>(box);
    edit->setFocus();
    if (text.startsWith(u'-')) {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClicks(edit, text);
    }
    // The box must hold exactly the text, none of it dropped.
    QCOMPARE(edit->text(), text);
}

void TestDesktop::printerDialogIsItalian() {
    // The window's own printer dialog, not the fixture's chooser.
    ui::MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A plan to print, or no printer is asked for.
    for (const auto &[box, text] : {std::pair{"amountBox1", "100000"}, std::pair{"rateBox1", "5"},
                                    std::pair{"yearsBox1", "20"}}) {
        // The boxes are empty in a new window, so typing fills them.
        QTest::keyClicks(window.findChild<QLineEdit *>(QString::fromLatin1(box)), text);
    }
    // Computes the plan in panel 1, so there is something to print.
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("monthlyButton1")),
                      Qt::LeftButton);
    QString title;
    QStringList buttons;
    // Looks for a modal print dialog, opens it with the print button, and reads its title and
    // button texts.
    WhileOpen([] { return qobject_cast<QPrintDialog *>(QApplication::activeModalWidget()); },
              [&] {
                  QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("printButton1")),
                                    Qt::LeftButton);
              },
              [&](QWidget *dialog) {
                  title = dialog->windowTitle();
                  buttons = ButtonTexts(dialog);
              });
    QCOMPARE(title, QStringLiteral("Stampa"));
    QVERIFY2(buttons.contains(QStringLiteral("Annulla")), qPrintable(buttons.join(u'|')));
    // No untranslated English button remains.
    QVERIFY2(!buttons.contains(QStringLiteral("Cancel")), qPrintable(buttons.join(u'|')));
}

void TestDesktop::boxMenuIsItalian() {
    // Checks both an input box and a result box.
    for (const QString &name : {QStringLiteral("amountBox1"), QStringLiteral("instalmentBox2")}) {
        QLineEdit *box = Control<QLineEdit>(name);
        QStringList actions;
        WhileOpen([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); },
                  [&] {
                      // A keyboard context-menu event at the box's centre. sendEvent delivers it
                      // at once, and the menu then runs while WhileOpen polls.
                      QContextMenuEvent event(QContextMenuEvent::Keyboard, box->rect().center(),
                                              box->mapToGlobal(box->rect().center()));
                      QApplication::sendEvent(box, &event);
                  },
                  [&](QWidget *menu) {
                      for (const QAction *action : menu->actions()) {
                          // The part after a tab, which holds the shortcut, is dropped.
                          actions << action->text().remove(u'&').section(u'\t', 0, 0);
                      }
                  });
        QVERIFY2(actions.contains(QStringLiteral("Copia")), qPrintable(actions.join(u'|')));
        QVERIFY2(!actions.contains(QStringLiteral("Copy")), qPrintable(actions.join(u'|')));
    }
}

void TestDesktop::f1OpensTheGuide() {
    // F1 pressed in any box opens the guide.
    QTest::keyClick(Control<QLineEdit>(QStringLiteral("rateBox2")), Qt::Key_F1);
    auto *guide = m_fixture.window->findChild<ui::HelpWindow *>();
    QVERIFY(guide);
    QTRY_VERIFY(guide->isVisible());
    QCOMPARE(guide->windowTitle(), QStringLiteral("Guida di Piano Rate"));
    const QString text = guide->findChild<QTextBrowser *>()->toPlainText();
    // The guide must mention each of these words and phrases.
    for (const QString &expected :
         {QStringLiteral("Importo"), QStringLiteral("Tasso"), QStringLiteral("Anni"),
          QStringLiteral("Rata"), QStringLiteral("Al mese"), QStringLiteral("Totale"),
          QStringLiteral("Interessi"), QStringLiteral("Semestrale"), QStringLiteral("stampante"),
          QStringLiteral("Invio"), QStringLiteral("Alt"), QStringLiteral("32765 rate"),
          QStringLiteral("Ctrl+P"), QStringLiteral("Ctrl+C"), QStringLiteral("Esporta piano"),
          QStringLiteral("Salva come PDF"), QStringLiteral("pianorate --help"),
          QStringLiteral("versione " PIANORATE_VERSION), QStringLiteral("licenza MIT")}) {
        QVERIFY2(text.contains(expected), qPrintable(expected));
    }
    // The grid's keys, and the name the PDF and the export propose.
    QVERIFY(text.contains(QStringLiteral("Ctrl+Fine")));
    QVERIFY(text.contains(QStringLiteral("rate mensili a fine periodo")));

    // Escape hides the guide.
    QTest::keyClick(guide, Qt::Key_Escape);
    QTRY_VERIFY(!guide->isVisible());
    // Asked for again, the same guide comes back.
    QTest::keyClick(Control<QLineEdit>(QStringLiteral("amountBox1")), Qt::Key_F1);
    QTRY_VERIFY(guide->isVisible());
    // Pressing F1 again shows the same guide rather than a second one.
    QCOMPARE(m_fixture.window->findChildren<ui::HelpWindow *>().size(), 1);
}

void TestDesktop::panelSaysWhyNoPlanIsShown_data() {
    // The panel is 1 or 2; the other panel is then 3 − panel.
    QTest::addColumn<int>("panel");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("years");
    QTest::addColumn<QString>("button");
    QTest::addColumn<loan::PlanProblem>("problem");

    // 3000 years of monthly instalments is 36000 instalments, above 32765.
    QTest::newRow("3000 years of monthly instalments")
        << 1 << "5"
        << "3000"
        << "monthlyButton1" << loan::PlanProblem::TooManyInstalments;
    QTest::newRow("no years") << 2 << "5"
                              << ""
                              << "annualButton2" << loan::PlanProblem::NoInstalments;
    QTest::newRow("pasted negative years")
        << 1 << "5"
        << "-5"
        << "semiannualButton1" << loan::PlanProblem::NoInstalments;
    // A rate of −200 % a year, paid semiannually, is −100 % for each half-year.
    QTest::newRow("pasted rate of -100 % a half-year")
        << 2 << "-200"
        << "10"
        << "semiannualButton2" << loan::PlanProblem::RateTooLow;
}

void TestDesktop::panelSaysWhyNoPlanIsShown() {
    QFETCH(int, panel);
    QFETCH(QString, rate);
    QFETCH(QString, years);
    QFETCH(QString, button);
    QFETCH(loan::PlanProblem, problem);
    // The digit picks the panel's boxes and buttons by their names.
    const QString digit = QString::number(panel);

    Enter(QStringLiteral("amountBox") + digit, QStringLiteral("100000"));
    Enter(QStringLiteral("rateBox") + digit, rate);
    Enter(QStringLiteral("yearsBox") + digit, years);
    QTest::mouseClick(Control<QPushButton>(button), Qt::LeftButton);

    QLineEdit *rata = Control<QLineEdit>(QStringLiteral("instalmentBox") + digit);
    QVERIFY(rata->text().isEmpty());
    // Guards against an empty text, which would make the comparison below prove nothing.
    QVERIFY(!ProblemQText(problem).isEmpty());
    QCOMPARE(rata->placeholderText(), ProblemQText(problem));
    // The other panel is not told anything.
    QVERIFY(Control<QLineEdit>(QStringLiteral("instalmentBox%1").arg(3 - panel))
                ->placeholderText()
                .isEmpty());
    QVERIFY(m_fixture.warnings.isEmpty()); // said in the panel, not in a message box

    // The change rule clears it like any result.
    QTest::keyClick(Control<QLineEdit>(QStringLiteral("amountBox") + digit), Qt::Key_Backspace);
    QVERIFY(rata->placeholderText().isEmpty());

    // A plan that can be shown says nothing of the kind.
    QTest::mouseClick(Control<QPushButton>(button), Qt::LeftButton);
    // The amount is now 10000, and the same rate and years give the same reason again.
    QCOMPARE(rata->placeholderText(), ProblemQText(problem));
    for (const QString &box : {QStringLiteral("rateBox"), QStringLiteral("yearsBox")}) {
        QLineEdit *edit = Control<QLineEdit>(box + digit);
        // Emptied first, because Enter types on top of the text already there.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        Enter(box + digit, QStringLiteral("5"));
    }
    QTest::mouseClick(Control<QPushButton>(button), Qt::LeftButton);
    QVERIFY(!rata->text().isEmpty());
    QVERIFY(rata->placeholderText().isEmpty());
}

void TestDesktop::gridShowsItsFocusAndItsCurrentCell() {
    Enter(QStringLiteral("amountBox1"), QStringLiteral("100000"));
    Enter(QStringLiteral("rateBox1"), QStringLiteral("5"));
    Enter(QStringLiteral("yearsBox1"), QStringLiteral("20"));
    QTest::mouseClick(Control<QPushButton>(QStringLiteral("monthlyButton1")), Qt::LeftButton);

    auto *grid = Control<widgets::ScheduleGrid>(QStringLiteral("scheduleGrid1"));
    // The last cell written is the current cell, and nothing is selected.
    QCOMPARE(grid->currentIndex(), grid->Model().index(240, 4));
    QVERIFY(!grid->selectionModel()->hasSelection());

    // Taken without focus, to compare with the focused picture.
    const QImage unfocused = grid->grab().toImage();
    // Tab from the last result box lands on the grid.
    QLineEdit *before = Control<QLineEdit>(QStringLiteral("interestBox2"));
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    QTRY_VERIFY(grid->hasFocus());
    const QImage focused = grid->grab().toImage();
    QVERIFY(focused != unfocused);
    const QPoint corner = grid->viewport()->geometry().topLeft();
    // The viewport's top-left pixel is drawn in the highlight colour while the grid has focus.
    QCOMPARE(focused.pixelColor(corner), grid->palette().color(QPalette::Highlight));
    QVERIFY(!grid->selectionModel()->hasSelection());
    // The current cell, now the first amount in view, is framed in the text colour.
    QCOMPARE(grid->currentIndex(), grid->Model().index(1, 1));
    // visualRect is in viewport coordinates, and the grab is of the whole grid, so the rect is
    // shifted by the viewport's offset.
    const QRect cell =
        grid->visualRect(grid->currentIndex()).translated(grid->viewport()->geometry().topLeft());
    // The cell's left edge and bottom edge are drawn in the text colour.
    QCOMPARE(focused.pixelColor(cell.left(), cell.center().y()),
             grid->palette().color(QPalette::Text));
    QCOMPARE(focused.pixelColor(cell.center().x(), cell.bottom()),
             grid->palette().color(QPalette::Text));

    QTest::keyClick(grid, Qt::Key_Tab);
    QTRY_VERIFY(!grid->hasFocus());
    // After Tab away, the corner is drawn as before focus.
    QCOMPARE(grid->grab().toImage().pixelColor(corner),
             unfocused.pixelColor(corner)); // the frame goes with the focus
}

void TestDesktop::wholeFactors_data() {
    QTest::addColumn<double>("scaleFactor");
    QTest::addColumn<int>("whole");
    // The factor is rounded to the nearest whole number, never below 1: 1.40625 gives 1, 1.5 gives
    // 2, 2.8125 gives 3. NaN also gives 1.
    QTest::newRow("a small screen keeps the design size") << 0.78125 << 1;
    QTest::newRow("1080 pixels high") << 1.40625 << 1;
    QTest::newRow("a half rounds up") << 1.5 << 2;
    QTest::newRow("2160 pixels high") << 2.8125 << 3;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 1;
}

void TestDesktop::wholeFactors() {
    QFETCH(double, scaleFactor);
    QFETCH(int, whole);
    QCOMPARE(ui::WholeFactor(scaleFactor), whole);
}

void TestDesktop::pictureReadAsQtReadsIt_data() {
    QTest::addColumn<QString>("path");
    for (const char *path : {":/printer.xpm", ":/pianorate.xpm", ":/pianorate-16.xpm"}) {
        QTest::newRow(path) << QString::fromLatin1(path);
    }
}

void TestDesktop::pictureReadAsQtReadsIt() {
    QFETCH(QString, path);
    // Both images are converted to ARGB32, so only their pixels are compared, not their formats.
    const QImage ours = ui::PixelArt(path);
    const QImage qts(path);
    QVERIFY(!qts.isNull());
    QCOMPARE(ours.convertToFormat(QImage::Format_ARGB32),
             qts.convertToFormat(QImage::Format_ARGB32));
}

void TestDesktop::printerPictureKeepsItsPixelsAndTheButtonFace() {
    const QImage art(QStringLiteral(":/printer.xpm"));
    QCOMPARE(art.size(), QSize(16, 15));
    // Each pixel becomes a 3 × 3 block: 16 × 15 becomes 48 × 45, and pixel (x, y) equals the art's
    // pixel (x / 3, y / 3).
    const QImage big = ui::Enlarged(art, 3);
    QCOMPARE(big.size(), QSize(48, 45));
    for (int y = 0; y < big.height(); ++y) {
        for (int x = 0; x < big.width(); ++x) {
            QCOMPARE(big.pixel(x, y), art.pixel(x / 3, y / 3));
        }
    }

    auto *print = Control<QPushButton>(QStringLiteral("printButton1"));
    // The icon is drawn at the design size times the window's whole factor.
    const int factor = ui::WholeFactor(m_fixture.window->ScaleFactor());
    QCOMPARE(print->iconSize(), QSize(16, 15) * factor);

    // Around the printer the button's own face shows: the picture changes no more
    // pixels of the button than the printer itself covers, that is the pixels unlike the
    // picture's corner, which is background.
    int printerPixels = 0;
    // Counts the pixels that differ from the corner pixel (0, 0), which is the picture's
    // background.
    for (int y = 0; y < art.height(); ++y) {
        for (int x = 0; x < art.width(); ++x) {
            printerPixels += art.pixel(x, y) != art.pixel(0, 0) ? 1 : 0;
        }
    }
    // The button is grabbed with and without its icon, and the icon is then restored.
    const QImage withPicture = print->grab().toImage();
    const QIcon icon = print->icon();
    print->setIcon(QIcon());
    const QImage face = print->grab().toImage();
    print->setIcon(icon);
    int changed = 0;
    for (int y = 0; y < face.height(); ++y) {
        for (int x = 0; x < face.width(); ++x) {
            changed += withPicture.pixel(x, y) != face.pixel(x, y) ? 1 : 0;
        }
    }
    QVERIFY(changed > 0);
    // Each printer pixel covers factor × factor button pixels, so at most that many may change.
    QVERIFY2(changed <= printerPixels * factor * factor,
             qPrintable(QStringLiteral("%1 pixels changed").arg(changed)));
}

void TestDesktop::windowIconIsCrispAtTheSizesDrawn() {
    const QIcon icon = m_fixture.window->windowIcon();
    const QImage art(QStringLiteral(":/pianorate.xpm"));
    const QImage smallArt(QStringLiteral(":/pianorate-16.xpm"));
    // The 16-pixel art at factors 1 and 3, and the larger art at factors 1 and 2.
    const std::vector<std::pair<const QImage *, int>> pictures = {
        {&smallArt, 1}, {&art, 1}, {&smallArt, 3}, {&art, 2}};
    QList<QSize> expected;
    for (const auto &[picture, factor] : pictures) {
        const QSize size = picture->size() * factor;
        expected << size;
        // At each size, the icon's pixmap equals the picture enlarged by whole pixels.
        QCOMPARE(icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32),
                 ui::Enlarged(*picture, factor).convertToFormat(QImage::Format_ARGB32));
    }
    // Only these go to the display server as the window opens.
    QCOMPARE(icon.availableSizes(), expected);
}

void TestDesktop::screenReaderIsToldWhatEachControlIs() {
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(m_fixture.window.get());
    QCOMPARE(window->role(), QAccessible::Window);

    // The accessible description spells out the timing and the frequency of each schedule button.
    const QList<std::pair<QString, QString>> buttons = {
        {"semiannualButton1", "Rimborso a fine periodo, rate semestrali"},
        {"annualButton1", "Rimborso a fine periodo, rate annuali"},
        {"monthlyButton1", "Rimborso a fine periodo, rate mensili"},
        {"semiannualButton2", "Rimborso a inizio periodo, rate semestrali"},
        {"annualButton2", "Rimborso a inizio periodo, rate annuali"},
        {"monthlyButton2", "Rimborso a inizio periodo, rate mensili"}};
    for (const auto &[name, description] : buttons) {
        QCOMPARE(QAccessible::queryAccessibleInterface(Control<QPushButton>(name))
                     ->text(QAccessible::Description),
                 description);
    }

    // One year of monthly instalments is 12 rows, so row 12 exists for the header check below.
    Enter(QStringLiteral("amountBox2"), QStringLiteral("1200"));
    Enter(QStringLiteral("yearsBox2"), QStringLiteral("1"));
    QTest::mouseClick(Control<QPushButton>(QStringLiteral("monthlyButton2")), Qt::LeftButton);
    // One result box from each panel: read-only and not editable, yet given the EditableText role,
    // and its text interface reads the box's whole text.
    for (const QString &name : {QStringLiteral("instalmentBox2"), QStringLiteral("interestBox1")}) {
        QAccessibleInterface *box = QAccessible::queryAccessibleInterface(Control<QLineEdit>(name));
        QVERIFY(box->state().readOnly);
        QVERIFY(!box->state().editable);
        QCOMPARE(box->role(), QAccessible::EditableText);
        QCOMPARE(box->textInterface()->text(0, box->textInterface()->characterCount()),
                 Control<QLineEdit>(name)->text());
    }
    QAccessibleInterface *input =
        QAccessible::queryAccessibleInterface(Control<QLineEdit>(QStringLiteral("amountBox2")));
    // An input box is editable.
    QVERIFY(input->state().editable);

    // Row 0 of the table is the empty row; instalment k is headed k.
    QAccessibleTableInterface *table =
        QAccessible::queryAccessibleInterface(
            Control<widgets::ScheduleGrid>(QStringLiteral("scheduleGrid2")))
            ->tableInterface();
    QVERIFY(table);
    // Each cell's row header names its instalment number.
    for (int row : {1, 2, 12}) {
        const QList<QAccessibleInterface *> headers =
            table->cellAt(row, 2)->tableCellInterface()->rowHeaderCells();
        // Qt hands header cells over unregistered: registered, they are Qt's to delete.
        for (QAccessibleInterface *header : headers) {
            QAccessible::registerAccessibleInterface(header);
        }
        // The guard deletes the registered headers on leaving each iteration, even when a QCOMPARE
        // below returns early.
        const auto cleanup = qScopeGuard([&headers] {
            for (QAccessibleInterface *header : headers) {
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(header));
            }
        });
        QCOMPARE(headers.size(), 1);
        QCOMPARE(headers.first()->text(QAccessible::Name), QString::number(row));
    }
}

// Resting the mouse on a schedule button shows its caption in full words.
void TestDesktop::scheduleButtonsSpellTheirCaptionsOut() {
    const QList<std::pair<QString, QString>> buttons = {
        {"semiannualButton1", "Rimborso a fine periodo, rate semestrali"},
        {"annualButton1", "Rimborso a fine periodo, rate annuali"},
        {"monthlyButton1", "Rimborso a fine periodo, rate mensili"},
        {"semiannualButton2", "Rimborso a inizio periodo, rate semestrali"},
        {"annualButton2", "Rimborso a inizio periodo, rate annuali"},
        {"monthlyButton2", "Rimborso a inizio periodo, rate mensili"}};
    for (const auto &[name, description] : buttons) {
        auto *button = Control<QPushButton>(name);
        // The pointer goes to the amount box first, so the previous tooltip hides and each button
        // shows a fresh one.
        QTest::mouseMove(Control<QLineEdit>(QStringLiteral("amountBox1")));
        QTRY_VERIFY(!QToolTip::isVisible());
        QTest::mouseMove(button);
        // Waits out the tooltip's delay.
        QTRY_VERIFY2(QToolTip::isVisible(), qPrintable(name));
        QCOMPARE(QToolTip::text(), description);
    }
}

void TestDesktop::dialogsTakeTheWindowsTextSize_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("opened");
    // Eight things that open, each on three screens: 24 rows.
    for (const char *opened : {"message box", "printer dialog", "print preview and its toolbar",
                               "PDF dialog", "export dialog", "guide", "grid menu", "tooltip"}) {
        AddScreenRows(QString::fromLatin1(opened),
                      [opened](QTestData &row) { row << QString::fromLatin1(opened); });
    }
}

// What opens over the window is written in the window's own font, which the start-up
// scaled with the screen (here a factor far from 1), not in the desktop's.
void TestDesktop::dialogsTakeTheWindowsTextSize() {
    QFETCH(QString, screen);
    QFETCH(QString, opened);
    m_fixture.window->hide();                            // this one alone on the screen
    ui::MainWindow window(nullptr, ScreenNamed(screen)); // with its own message box and dialogs
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const double size = window.font().pointSizeF();
    // On 1080p the factor must differ from 1 by more than 0.1, so that the window's size and the
    // desktop's tell apart.
    if (screen == "1080p") {
        QVERIFY2(std::abs(window.ScaleFactor() - 1) > 0.1, "a screen that keeps the design size");
    }
    // The window's size must match WindowTextSize within 0.01 pt.
    QVERIFY(std::abs(size - WindowTextSize(window.ScaleFactor())) < 0.01);

    const auto child = [&window](const char *name) {
        return window.findChild<QWidget *>(QString::fromLatin1(name));
    };
    const auto compute = [&] {
        // Computes a plan in panel 1, which printing, the PDF and the export need.
        for (const auto &[box, text] : {std::pair{"amountBox1", "100000"},
                                        std::pair{"rateBox1", "5"}, std::pair{"yearsBox1", "20"}}) {
            QTest::keyClicks(child(box), text);
        }
        QTest::mouseClick(child("monthlyButton1"), Qt::LeftButton);
    };
    // The size of the window that opened and of the texts inside it.
    QList<double> sizes;
    // Records the font of the window that opened and of each label and button inside it.
    const auto measure = [&sizes](QWidget *shown) {
        sizes << shown->font().pointSizeF();
        for (const auto *inside : shown->findChildren<QWidget *>()) {
            if (qobject_cast<const QLabel *>(inside) ||
                qobject_cast<const QAbstractButton *>(inside))
                sizes << inside->font().pointSizeF();
        }
    };
    const auto modal = [] { return QApplication::activeModalWidget(); };
    // Picks `item` (counted from 0) in the menu that opens.
    const auto pickInMenu = [](int item) {
        auto *timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer, item] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                // deleteLater only deletes once control is back in the event loop, so stopping the
                // timer afterwards is still valid.
                timer->deleteLater();
                timer->stop();
                for (int i = 0; i <= item; ++i)
                    QTest::keyClick(menu, Qt::Key_Down);
                QTest::keyClick(menu, Qt::Key_Return);
            }
        });
        timer->start(20);
    };

    if (opened == "message box") {
        WhileOpen(
            modal, [&] { QTest::keyClicks(child("amountBox1"), ","); }, measure);
    } else if (opened == "printer dialog") {
        compute();
        WhileOpen(
            modal, [&] { QTest::mouseClick(child("printButton1"), Qt::LeftButton); }, measure);
    } else if (opened == "print preview and its toolbar" || opened == "PDF dialog") {
        compute();
        // Shift+F10 opens the print button's menu: item 1 is the preview, item 2 the PDF.
        pickInMenu(opened == "PDF dialog" ? 2 : 1);
        WhileOpen(
            modal, [&] { QTest::keyClick(child("printButton1"), Qt::Key_F10, Qt::ShiftModifier); },
            measure);
    } else if (opened == "export dialog") {
        compute();
        // In the grid's menu, item 1 opens the export dialog.
        pickInMenu(1);
        WhileOpen(
            modal, [&] { QTest::keyClick(child("scheduleGrid1"), Qt::Key_F10, Qt::ShiftModifier); },
            measure);
    } else if (opened == "guide") {
        QTest::keyClick(child("amountBox1"), Qt::Key_F1);
        auto *guide = window.findChild<ui::HelpWindow *>();
        QTRY_VERIFY(guide && guide->isVisible());
        measure(guide);
        // The guide's text browser is measured too.
        sizes << guide->findChild<QTextBrowser *>()->font().pointSizeF();
    } else if (opened == "grid menu") {
        // The grid's menu is a popup, not a modal widget.
        WhileOpen([] { return QApplication::activePopupWidget(); },
                  [&] { QTest::keyClick(child("scheduleGrid2"), Qt::Key_F10, Qt::ShiftModifier); },
                  measure);
    } else {
        QTest::mouseMove(child("amountBox2"));
        QTest::mouseMove(child("annualButton2"));
        QTRY_VERIFY(QToolTip::isVisible());
        // The tooltip is a top-level widget of class QTipLabel, so it is found among the
        // top-levels.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->inherits("QTipLabel") && top->isVisible())
                measure(top);
        }
    }
    // At least the opened widget itself was measured.
    QVERIFY(sizes.size() >= 1);
    for (double shown : sizes)
        QCOMPARE(shown, size);
}

void TestDesktop::simulationButtonInTheWindowsTextSize_data() {
    QTest::addColumn<QString>("screen");
    // The rows carry only the screen, with no further columns.
    AddScreenRows(QStringLiteral("Simula…"), [](QTestData &) {});
}

// "Simula…" is written in the window's text size, whole, in the free space between the
// "Rata" caption's text and its box, on the caption's line.
void TestDesktop::simulationButtonInTheWindowsTextSize() {
    QFETCH(QString, screen);
    m_fixture.window->hide();
    ui::MainWindow window(nullptr, ScreenNamed(screen));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const QString &panel : {QStringLiteral("1"), QStringLiteral("2")}) {
        auto *button = window.findChild<QToolButton *>(QStringLiteral("simulationButton") + panel);
        const auto *caption = window.findChild<QLabel *>(QStringLiteral("instalmentLabel") + panel);
        const auto *box = window.findChild<QLineEdit *>(QStringLiteral("instalmentBox") + panel);
        QVERIFY(button && caption && box);
        // The button's font must be exactly the window's text size, and never smaller than the
        // desktop's.
        QCOMPARE(button->font().pointSizeF(), WindowTextSize(window.ScaleFactor()));
        QVERIFY(button->font().pointSizeF() >= QApplication::font().pointSizeF());
        const QFontMetrics captionText(caption->font());
        // The button starts after the end of the caption's text and ends before the box.
        QVERIFY(button->x() > caption->x() + captionText.horizontalAdvance(caption->text()));
        QVERIFY(button->geometry().right() < box->x());
        // Its text and the frame it shows under the pointer fit in its width.
        const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) + 2 * frame <=
                     button->width(),
                 qPrintable(QString::number(button->width())));
        // Centred on the caption's line.
        const int line = caption->y() + captionText.height() / 2;
        QVERIFY2(
            std::abs(button->geometry().center().y() - line) <= 1,
            qPrintable(
                QStringLiteral("%1 against %2").arg(button->geometry().center().y()).arg(line)));
    }
}

void TestDesktop::reasonWrittenWhole_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("years");
    QTest::addColumn<QString>("button");
    QTest::addColumn<loan::PlanProblem>("problem");
    // Adds one row for each of the three screens.
    const auto rows = [](const char *name, const char *rate, const char *years, const char *button,
                         loan::PlanProblem problem) {
        AddScreenRows(QString::fromLatin1(name), [=](QTestData &row) {
            row << QString::fromLatin1(rate) << QString::fromLatin1(years)
                << QString::fromLatin1(button) << problem;
        });
    };
    rows("too many instalments", "5", "3000", "monthlyButton1",
         loan::PlanProblem::TooManyInstalments);
    rows("no instalments", "5", "", "annualButton1", loan::PlanProblem::NoInstalments);
    // −200 % a year, semiannually, is −100 % for each half-year.
    rows("a rate of -100 % a half-year", "-200", "10", "semiannualButton1",
         loan::PlanProblem::RateTooLow);
}

// The reason there is no plan is written whole in the instalment box (smaller, on two
// lines if need be, never below a legible size), and is the box's tooltip and the start
// of what a screen reader is told of it.
void TestDesktop::reasonWrittenWhole() {
    QFETCH(QString, screen);
    QFETCH(QString, rate);
    QFETCH(QString, years);
    QFETCH(QString, button);
    QFETCH(loan::PlanProblem, problem);
    m_fixture.window->hide();
    ui::MainWindow window(nullptr, ScreenNamed(screen));
    // Warnings are ignored, so no message box can block the test.
    window.SetWarningFunction([](const QString &, const QString &) {});
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const auto type = [&window](const char *name, const QString &text) {
        auto *box = window.findChild<QLineEdit *>(QString::fromLatin1(name));
        box->setFocus();
        // Selects the whole text, so the paste replaces it.
        box->selectAll();
        // A minus sign only comes in pasted: the key rule drops it.
        QApplication::clipboard()->setText(text);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(box->text(), text);
    };
    type("amountBox1", QStringLiteral("100000"));
    type("rateBox1", rate);
    type("yearsBox1", years);
    QTest::mouseClick(window.findChild<QPushButton *>(button), Qt::LeftButton);

    auto *box = window.findChild<widgets::ReadOnlyBox *>(QStringLiteral("instalmentBox1"));
    const QString reason = ProblemQText(problem);
    QCOMPARE(box->placeholderText(), reason);
    // The area where the reason is drawn must lie inside the box.
    const QRect room = box->PlaceholderRect();
    const QFont font = box->PlaceholderFont();
    QVERIFY(box->rect().contains(room));
    // The reason's font lies between 7 pt and the box's own size.
    QVERIFY2(font.pointSizeF() >= 7 && font.pointSizeF() <= box->font().pointSizeF(),
             qPrintable(QString::number(font.pointSizeF())));
    const int flags = Qt::AlignRight | Qt::AlignVCenter | Qt::TextWordWrap;
    // Measures the space the reason needs when wrapped, right-aligned and vertically centred
    // within the area.
    const QRectF needed = QFontMetricsF(font).boundingRect(QRectF(room), flags, reason);
    QVERIFY2(needed.width() <= room.width() && needed.height() <= room.height(),
             qPrintable(QStringLiteral("%1 x %2 in %3 x %4")
                            .arg(needed.width())
                            .arg(needed.height())
                            .arg(room.width())
                            .arg(room.height())));
    // What is drawn in the box is that text and nothing else.
    const QImage drawn = box->grab().toImage();
    const QColor base = box->palette().color(QPalette::Base);
    QRect ink;
    // Bounds every pixel in the area that differs from the base colour.
    for (int y = room.top(); y <= room.bottom(); ++y) {
        for (int x = room.left(); x <= room.right(); ++x) {
            if (drawn.pixelColor(x, y) != base) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    QVERIFY(!ink.isEmpty());
    // The drawn ink must lie within the needed space, widened by 2 pixels on each side.
    QVERIFY2(needed.adjusted(-2, -2, 2, 2).contains(QRectF(ink)),
             qPrintable(QStringLiteral("ink %1,%2 %3 x %4")
                            .arg(ink.x())
                            .arg(ink.y())
                            .arg(ink.width())
                            .arg(ink.height())));

    QTest::mouseMove(box);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), reason);
    // The description starts with the reason and then gives the payment timing.
    QCOMPARE(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Description),
             reason + QStringLiteral(", pagamento a fine periodo"));
    // A plan: no reason, no tooltip, the box's own description.
    type("rateBox1", QStringLiteral("5"));
    type("yearsBox1", QStringLiteral("20"));
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("monthlyButton1")),
                      Qt::LeftButton);
    // The worked plan's instalment, 659.96.
    QCOMPARE(box->text(), QStringLiteral("659.96"));
    QCOMPARE(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Description),
             QStringLiteral("pagamento a fine periodo"));
}

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
