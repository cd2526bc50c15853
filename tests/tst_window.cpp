// The main window driven through its real widgets: keys, access keys, the tab order,
// the schedule buttons, the input rules and printing into a real PDF file.
#include "common/program_info.h"
#include "pdf_words.h"
#include "print/plan_print.h"
#include "ui/main_window.h"
#include "widgets/print_actions.h"
#include "widgets/schedule_grid.h"
#include "widgets/schedule_model.h"
#include "window_fixture.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

using Row = QStringList; // the five texts of a grid row

// A cell of the grid as the keys leave it: its row as the grid counts (instalment k in
// row k + 1) and its column.
struct GridCell {
    // Counted as index.row() + 1 from the grid's model index, so 2 is instalment 1 and 241 is
    // instalment 240 of a 20-year monthly plan. A value of -1 in the current column of
    // gridKeys_data stands for any row below the first that lies in view.
    int row;
    int column;
};
// Registers GridCell with the meta-type system, which QTest::addColumn and QFETCH need in order to
// carry it as a data column.
Q_DECLARE_METATYPE(GridCell)

namespace {

// The four result boxes of panel 1, in the order that Texts reads them and that every expected
// result list in this file follows.
const QStringList kResultBoxes1 = {"instalmentBox1", "monthlyEquivalentBox1", "totalBox1",
                                   "interestBox1"};
// Panel 2's result boxes, in the same order as panel 1's, so one expected list shape serves both
// panels.
const QStringList kResultBoxes2 = {"instalmentBox2", "monthlyEquivalentBox2", "totalBox2",
                                   "interestBox2"};
// The 24 focus stops in Tab order. The window opens with the focus in amountBox1, so Tab starts at
// the second entry and wraps back to the first. Panel 2's inputs follow panel 1's before any
// result box.
const QStringList kTabOrder = {"amountBox1",     "rateBox1",
                               "yearsBox1",      "semiannualButton1",
                               "annualButton1",  "monthlyButton1",
                               "amountBox2",     "rateBox2",
                               "yearsBox2",      "semiannualButton2",
                               "annualButton2",  "monthlyButton2",
                               "instalmentBox1", "monthlyEquivalentBox1",
                               "totalBox1",      "interestBox1",
                               "instalmentBox2", "monthlyEquivalentBox2",
                               "totalBox2",      "interestBox2",
                               "scheduleGrid1",  "scheduleGrid2",
                               "printButton1",   "printButton2"};

// A key that types a character QTest cannot spell in ASCII.
class TypedText : public QTestEvent {
public:
    // Holds any string, including characters outside ASCII, to be delivered as the event's text.
    explicit TypedText(QString text)
        : text_(std::move(text)) {}
    void simulate(QWidget *widget) override {
        // Sends a press and a release with Qt::Key_unknown and the text attached, so the box's key
        // rule judges the character itself and not a key code.
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text_, Qt::NoModifier);
    }
    // Needed because a QTestEventList clones its events whenever it is copied, for example when it
    // passes through test data, and because operator+ below clones as well.
    QTestEvent *clone() const override { return new TypedText(*this); }

private:
    QString text_;
};

// One key click per character, built with QTest's own ASCII mapping.
QTestEventList Keys(const QString &ascii) {
    QTestEventList events;
    events.addKeyClicks(ascii);
    return events;
}

// One sequence after the other. Each list owns its events, so the second is cloned.
QTestEventList operator+(QTestEventList events, const QTestEventList &more) {
    // Each list deletes its own events when it is destroyed, so sharing pointers would delete them
    // twice. Cloning gives the result its own copies.
    for (const QTestEvent *event : more) {
        events.append(event->clone());
    }
    return events;
}

// A single press and release of one key with the given modifiers, for example Ctrl+End in the grid
// tests.
QTestEventList Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTestEventList events;
    events.addKeyClick(key, modifiers);
    return events;
}

// Wraps TypedText so that a character like an accented letter can be chained with the other
// helpers through operator+.
QTestEventList Typed(const QString &text) {
    QTestEventList events;
    events.append(new TypedText(text));
    return events;
}

} // namespace

// QtTest runs each private slot as a test, and runs init before and cleanup after every test
// function and every data row. Each case therefore starts with a freshly opened window.
class TestWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensEmptyWithTheFocusInTheAmount();
    void controlsHaveTheirFontsAndAlignment();
    void layoutIsScaledToTheScreenAndCentred();
    void enlargingGrowsTheGridsOnly_data();
    void enlargingGrowsTheGridsOnly();
    void tabVisitsTheTwentyFourStopsBothWays();
    void accessKeysPressTheirButtons_data();
    void accessKeysPressTheirButtons();
    void noButtonAnswersEnterOrEscapeFromElsewhere();
    void typicalUse_data();
    void typicalUse();
    void scheduleButtons_data();
    void scheduleButtons();
    void newPlanReplacesTheOldOne();
    void gridKeys_data();
    void gridKeys();
    void gridComingBackShowsItsCurrentCell_data();
    void gridComingBackShowsItsCurrentCell();
    void enterMovesWhereTabWould_data();
    void enterMovesWhereTabWould();
    void keyRule_data();
    void keyRule();
    void commaWarningIsARealMessageBox();
    void changeRule_data();
    void changeRule();
    void resultBoxesAreReadOnlyButSelectable();
    void print_data();
    void print();
    void boxesAreAnnouncedWithTheirLabels_data();
    void boxesAreAnnouncedWithTheirLabels();
    void everyStopHasAnAccessibleName();
    void closingEndsTheProgramAndAsksNothing();
    void scheduleModelPassesTheModelTester();

private:
    // Looks up a child by object name through the fixture. Every test reaches widgets this way and
    // never through members of the window.
    template <class T> T *Control(const QString &name) const { return fixture_.Control<T>(name); }
    QLineEdit *Box(const QString &name) const { return Control<QLineEdit>(name); }
    // Builds the grid's name from the panel number, so Grid(2) is "scheduleGrid2".
    widgets::ScheduleGrid *Grid(int panel) const {
        return Control<widgets::ScheduleGrid>(QStringLiteral("scheduleGrid%1").arg(panel));
    }
    // The texts of the named line edits, in the order the names are given.
    QStringList Texts(const QStringList &boxes) const;
    Row GridRow(int panel, int row) const;
    // Types into whatever has the focus, as a user does; Enter follows the focus.
    void TypeIntoFocus(const QStringList &entries);
    // Replaces the three inputs of one panel with key strokes and then clicks the given schedule
    // button with the mouse, as a user would.
    void Compute(int panel, const QString &amount, const QString &rate, const QString &years,
                 const QString &button);

    // Owns the window under test. It also records the warnings the window raises and counts the
    // printer chooser's calls.
    WindowFixture fixture_;
    // Borrowed from the fixture. It is valid only between init and cleanup.
    ui::MainWindow *form_ = nullptr;
};

void TestWindow::init() {
    // Opens the window first, so that the chooser setting below applies to the window that each
    // test drives.
    fixture_.Open();
    fixture_.chooserAccepts = false; // the printer dialog cancelled, unless a test says
    // Borrowed pointer, which cleanup clears once the fixture has closed the window.
    form_ = fixture_.window.get();
}

void TestWindow::cleanup() {
    // Closes the window after every test, so no state carries over into the next data row.
    fixture_.Close();
    form_ = nullptr;
}

QStringList TestWindow::Texts(const QStringList &boxes) const {
    QStringList texts;
    for (const QString &name : boxes) {
        texts << Box(name)->text();
    }
    return texts;
}

Row TestWindow::GridRow(int panel, int row) const {
    Row texts;
    for (int column = 0; column < widgets::kScheduleColumns; ++column) {
        // value_or keeps a missing cell apart from an empty one. newPlanReplacesTheOldOne relies
        // on this to prove that row 22 is gone after a shorter plan.
        texts << Grid(panel)->CellText(row, column).value_or(QStringLiteral("<none>"));
    }
    return texts;
}

void TestWindow::TypeIntoFocus(const QStringList &entries) {
    for (const QString &entry : entries) {
        // The focus widget is looked up again for each entry, because the Return after the
        // previous entry has moved the focus to the next stop.
        QTest::keyClicks(QApplication::focusWidget(), entry);
        // Return is sent to the widget that received the text. enterMovesWhereTabWould shows that
        // Return then moves on as Tab would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
}

void TestWindow::Compute(int panel, const QString &amount, const QString &rate,
                         const QString &years, const QString &button) {
    // Appended to each box name, so panel 2 gives "amountBox2", "rateBox2" and "yearsBox2".
    const QString digit = QString::number(panel);
    for (const auto &[box, text] : {std::pair{QStringLiteral("amountBox"), amount},
                                    std::pair{QStringLiteral("rateBox"), rate},
                                    std::pair{QStringLiteral("yearsBox"), years}}) {
        QLineEdit *edit = Box(box + digit);
        // The box gets the focus before the keys, so the keys pass through the same handling as a
        // user's typing.
        edit->setFocus();
        // Selecting all and pressing Delete empties the box by keys too, so an earlier value, such
        // as one from a previous Compute, never mixes with the new one.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    // A mouse click rather than a direct call, so the button's own click path computes the plan.
    QTest::mouseClick(Control<QPushButton>(button), Qt::LeftButton);
}

void TestWindow::opensEmptyWithTheFocusInTheAmount() {
    // The title must match character for character, including the blanks inside it.
    QCOMPARE(form_->windowTitle(), QStringLiteral("Piano Rate di Officina Piano Rate   "
                                                  "www.pianorate.example"));
    QVERIFY(!form_->windowIcon().isNull());
    const Qt::WindowFlags flags = form_->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    // Maximised, the window shows more of each plan (enlargingGrowsTheGridsOnly).
    QVERIFY(flags.testFlag(Qt::WindowMaximizeButtonHint));

    const QList<QLineEdit *> boxes = form_->findChildren<QLineEdit *>();
    // Seven boxes per panel: three inputs and four results.
    QCOMPARE(boxes.size(), 14);
    for (const QLineEdit *box : boxes) {
        QVERIFY2(box->text().isEmpty(), qPrintable(box->objectName()));
    }
    for (int panel : {1, 2}) {
        // An empty grid has two rows: the header row and one blank row.
        QCOMPARE(Grid(panel)->RowCount(), 2);
        QCOMPARE(GridRow(panel, 0), Row({"Rata n°", "Quota interessi", "Quota capitale",
                                         "Capitale restituito", "Capitale da restituire"}));
        QCOMPARE(GridRow(panel, 1), Row({"", "", "", "", ""}));
    }
    QCOMPARE(QApplication::focusWidget(), Box("amountBox1"));
    // Typing at the focus widget proves that the focus is real and not just reported.
    QTest::keyClicks(QApplication::focusWidget(), "7");
    QCOMPARE(Box("amountBox1")->text(), QStringLiteral("7"));
}

void TestWindow::controlsHaveTheirFontsAndAlignment() {
    const QList<QWidget *> controls = form_->findChildren<QWidget *>(
        QRegularExpression("^(\\w+Label|amountBox|rateBox|yearsBox|semiannualButton|"
                           "annualButton|monthlyButton|printButton|instalmentBox|"
                           "monthlyEquivalentBox|totalBox|interestBox|scheduleGrid)\\d+$"));
    // 38 controls: 14 labels, 6 input boxes, 6 schedule buttons, 2 print buttons, 8 result boxes
    // and 2 grids.
    QCOMPARE(controls.size(), 38);
    QCOMPARE(form_->findChildren<QLabel *>().size(), 14);
    // Three schedule buttons per panel plus the two print buttons.
    QCOMPARE(form_->findChildren<QPushButton *>().size(), 8);

    // The base point size of 13.5 is multiplied by the same scale factor as the layout.
    const double size = 13.5 * form_->ScaleFactor();
    for (const QWidget *control : controls) {
        const bool regular = control->objectName().startsWith("printButton") ||
                             control->objectName().startsWith("scheduleGrid");
        const QFont font = control->font();
        QCOMPARE(font.families().value(0), QStringLiteral("MS Sans Serif"));
        // The expected size is passed through float first, so the comparison expects the point
        // size at float precision.
        QCOMPARE(font.pointSizeF(), static_cast<double>(static_cast<float>(size)));
        // Only the print buttons and the grids use the normal weight. Every other matched control
        // is bold.
        QCOMPARE(font.weight(), regular ? QFont::Normal : QFont::Bold);
    }
    for (const QLineEdit *box : form_->findChildren<QLineEdit *>()) {
        // Every box is right-aligned, inputs and results alike. Only the horizontal part of the
        // alignment is compared.
        QCOMPARE(int(box->alignment() & Qt::AlignHorizontal_Mask), int(Qt::AlignRight));
        const bool result =
            !box->objectName().contains(QRegularExpression("^(amountBox|rateBox|yearsBox)"));
        // Exactly the boxes that are not amount, rate or years boxes are read-only, which makes
        // them the eight result boxes.
        QCOMPARE(box->isReadOnly(), result);
    }
    // The ampersand makes the letter after it the access key. Here that letter is I, which
    // accessKeysPressTheirButtons presses with Alt+I.
    QCOMPARE(Control<QPushButton>("monthlyButton2")->text(),
             QStringLiteral("Rimb. i. p. Mens&ile"));
    // The print button shows only an icon, so its accessible name (everyStopHasAnAccessibleName)
    // is what tells a screen reader what it does.
    QVERIFY(Control<QPushButton>("printButton1")->text().isEmpty());
    QVERIFY(!Control<QPushButton>("printButton1")->icon().isNull());
}

void TestWindow::layoutIsScaledToTheScreenAndCentred() {
    // The screen less the desktop's panels; the whole screen where there are none, as
    // here (a screen with a panel is tried end to end, tests/e2e).
    const QScreen *screen = form_->screen();
    const QRect area = screen->availableGeometry();
    // 1440 twips make an inch. At 96 dots per inch this gives 15 twips per pixel.
    const double twipsPerPixel = 1440.0 / screen->logicalDotsPerInch();
    const double screenHeight = area.height() * twipsPerPixel;
    const double screenWidth = area.width() * twipsPerPixel;
    // By the height, or by the width where the screen is too narrow for that.
    QCOMPARE(form_->ScaleFactor(),
             std::min(screenHeight / 11520, screenWidth * 10500 / 11520 / 10575));

    const double f = form_->ScaleFactor();
    const auto pixels = [twipsPerPixel](double twips) { return twips / twipsPerPixel; };
    // Within half a pixel, to allow for rounding to whole pixels. In the example the height is
    // 10500 × 1.40625 / 15 ≈ 984.4, so 984 pixels.
    QVERIFY(std::abs(form_->height() - pixels(10500 * f)) <= 0.5);
    QVERIFY(std::abs(form_->width() - pixels(10575 * f)) <= 0.5);
    // Centred on the screen, up to the frame that the desktop adds around the window.
    const QRect frame = form_->frameGeometry();
    const QPoint offCentre = frame.center() - area.center();
    // The centre may be off by half of what the frame adds to the height, plus one pixel of
    // rounding.
    QVERIFY(std::abs(offCentre.y()) <= (frame.height() - form_->height()) / 2 + 1);
    QVERIFY(std::abs(offCentre.x()) <= (frame.width() - form_->width()) / 2 + 1);

    // Every twin lies 4920 twips lower in panel 2, at the same left and size.
    const QList<std::pair<QString, QString>> twins = {
        {"amountLabel1", "amountLabel2"},  {"interestLabel1", "interestLabel2"},
        {"amountBox1", "amountBox2"},      {"monthlyButton1", "monthlyButton2"},
        {"printButton1", "printButton2"},  {"interestBox1", "interestBox2"},
        {"scheduleGrid1", "scheduleGrid2"}};
    for (const auto &[one, two] : twins) {
        const QRect a = Control<QWidget>(one)->geometry();
        const QRect b = Control<QWidget>(two)->geometry();
        QCOMPARE(b.left(), a.left());
        QCOMPARE(b.size(), a.size());
        // Within a pixel. At a factor of 1.40625 and 15 twips per pixel, panel 2 lies 4920 ×
        // 1.40625 / 15 ≈ 461 pixels lower.
        QVERIFY2(std::abs(b.top() - a.top() - pixels(4920 * f)) <= 1, qPrintable(two));
    }
    // The first label sits 240 twips, scaled, below the top of the client area.
    QVERIFY(std::abs(Control<QWidget>("amountLabel1")->y() - pixels(240 * f)) <= 0.5);
    // The second grid must end inside the window and not be clipped by its lower edge.
    QVERIFY(Grid(2)->geometry().bottom() < form_->height());

    // The widths of the five grid columns in twips, before scaling. The first is the instalment
    // number.
    const double columns[] = {1000, 2100, 2000, 2200, 2600};
    for (int c = 0; c < 5; ++c) {
        // Within a pixel of the scaled width. Panel 2's column widths must equal panel 1's
        // exactly.
        QVERIFY(std::abs(Grid(1)->columnWidth(c) - pixels(columns[c] * f)) <= 1);
        QCOMPARE(Grid(2)->columnWidth(c), Grid(1)->columnWidth(c));
    }
}

void TestWindow::enlargingGrowsTheGridsOnly_data() {
    // Applied to the window's starting size with resize. An empty size is used where the row
    // maximises the window instead.
    QTest::addColumn<QSize>("more"); // pixels added to the window's size
    QTest::addColumn<bool>("maximise");
    QTest::addColumn<int>("growth"); // of each grid's height
    // 150 pixels taller gives each grid 75 pixels.
    QTest::newRow("taller and wider") << QSize(200, 150) << false << 75;
    // 51 pixels cannot be split evenly: the first grid gets 25 and the second gets 26 (see the
    // second variable below).
    QTest::newRow("an odd number of pixels taller") << QSize(0, 51) << false << 25;
    QTest::newRow("wider only: nothing moves") << QSize(300, 0) << false << 0;
    // A shorter window changes nothing: the height gain is clamped to zero, so the grids keep
    // their size.
    QTest::newRow("shorter: nothing moves") << QSize(0, -100) << false << 0;
    // -1 is replaced in the test by half of whatever height the maximised window gained.
    QTest::newRow("maximised") << QSize() << true << -1;
}

// A taller window gives the extra height to the two grids, half each: they show more
// rows. Panel 1's controls stay where they are, panel 2's move down with it, by the first
// grid's growth; nothing else changes size. Back at its size the window is as it was.
void TestWindow::enlargingGrowsTheGridsOnly() {
    QFETCH(QSize, more);
    QFETCH(bool, maximise);
    QFETCH(int, growth);

    // Both panels get a 240-instalment plan, so each grid has more rows than it can show and
    // growing it reveals more.
    Compute(1, "100000", "5", "20", "monthlyButton1");
    Compute(2, "100000", "5", "20", "monthlyButton2");
    QList<QRect> before;
    // Only direct children, whose geometries are stored in the same order that the loops below
    // compare them.
    const QList<QWidget *> controls = form_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (const QWidget *control : controls) {
        before << control->geometry();
    }
    const QSize start = form_->size();
    const auto lastRowInView = [this](int panel) {
        widgets::ScheduleGrid *grid = Grid(panel);
        // The row under the last pixel row of the viewport is the lowest row in view.
        return grid->rowAt(grid->viewport()->height() - 1);
    };
    const int lastRow = lastRowInView(1);
    // Both grids start the same size, so they show the same last row.
    QCOMPARE(lastRowInView(2), lastRow);

    if (maximise) {
        form_->showMaximized();
        QTRY_VERIFY(form_->height() > start.height());
        // Integer halving: the first grid takes the lower half of the gain.
        growth = (form_->height() - start.height()) / 2;
    } else {
        form_->resize(start + more);
        QTRY_COMPARE(form_->size(), start + more);
    }
    const int first = growth;
    // The second grid takes the rest of the gain. For 51 pixels that is 51 − 25 = 26, and for a
    // shorter window it is max(0, −100) − 0 = 0.
    const int second = std::max(0, form_->height() - start.height()) - first;
    for (qsizetype i = 0; i < controls.size(); ++i) {
        QRect expected = before[i];
        const QString name = controls[i]->objectName();
        // Panel 2's controls are named ending in 2, and all of them move down by the first grid's
        // growth.
        if (name.endsWith('2')) {
            expected.translate(0, first);
        }
        if (name == "scheduleGrid1") {
            expected.setHeight(expected.height() + first);
        } else if (name == "scheduleGrid2") {
            expected.setHeight(expected.height() + second);
        }
        QCOMPARE(controls[i]->geometry(), expected);
    }
    if (growth > 0) {
        QVERIFY(lastRowInView(1) > lastRow);
        QVERIFY(lastRowInView(2) > lastRow);
        // The key that turns a page of the grid goes further.
        Grid(1)->setFocus(Qt::TabFocusReason);
        // PageDown turns a page of the current view, so a taller grid lands past the old last
        // visible row.
        QTest::keyClick(Grid(1), Qt::Key_PageDown);
        QVERIFY(Grid(1)->currentIndex().row() > lastRow);
    }

    if (maximise) {
        // The window leaves the maximised state before the resize, because a maximised window
        // cannot be resized back to its old size.
        form_->showNormal();
    }
    form_->resize(start);
    QTRY_COMPARE(form_->size(), start);
    // After returning to the start size, every geometry must be exactly as it was before.
    for (qsizetype i = 0; i < controls.size(); ++i) {
        QCOMPARE(controls[i]->geometry(), before[i]);
    }
}

void TestWindow::tabVisitsTheTwentyFourStopsBothWays() {
    QStringList forward;
    for (int i = 0; i < kTabOrder.size(); ++i) {
        // Starts at amountBox1, where the window put the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        forward << QApplication::focusWidget()->objectName();
    }
    // After 24 presses the focus has wrapped back to the first stop.
    QCOMPARE(forward, kTabOrder.mid(1) + QStringList{"amountBox1"});

    QStringList backward;
    for (int i = 0; i < kTabOrder.size(); ++i) {
        // Shift+Tab from amountBox1 goes first to printButton2 and ends, 24 presses later, back at
        // amountBox1.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        backward << QApplication::focusWidget()->objectName();
    }
    QStringList reversed(kTabOrder.rbegin(), kTabOrder.rend());
    // The backward trail is exactly the Tab order reversed.
    QCOMPARE(backward, reversed);
}

void TestWindow::accessKeysPressTheirButtons_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("button");
    QTest::newRow("Alt+S from panel 2") << "amountBox2" << Qt::Key_S << "semiannualButton1";
    QTest::newRow("Alt+A from a grid") << "scheduleGrid2" << Qt::Key_A << "annualButton1";
    QTest::newRow("Alt+M from a result box") << "instalmentBox2" << Qt::Key_M << "monthlyButton1";
    QTest::newRow("Alt+E from panel 1") << "amountBox1" << Qt::Key_E << "semiannualButton2";
    QTest::newRow("Alt+N from a print button") << "printButton1" << Qt::Key_N << "annualButton2";
    QTest::newRow("Alt+I from panel 1's years") << "yearsBox1" << Qt::Key_I << "monthlyButton2";
}

void TestWindow::accessKeysPressTheirButtons() {
    QFETCH(QString, focus);
    QFETCH(Qt::Key, key);
    QFETCH(QString, button);

    Control<QWidget>(focus)->setFocus();
    QSignalSpy pressed(Control<QPushButton>(button), &QPushButton::clicked);
    QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
    // QTRY polls until the count is 1, which allows for a click that is delivered after the key
    // event returns. It also fails if a second button answers.
    QTRY_COMPARE(pressed.count(), 1);
}

// With the focus on result boxes or a grid, Return and Escape must press no button, and Escape
// must not close the window.
void TestWindow::noButtonAnswersEnterOrEscapeFromElsewhere() {
    QList<std::shared_ptr<QSignalSpy>> spies;
    for (QPushButton *button : form_->findChildren<QPushButton *>()) {
        // One spy for each of the 8 buttons, held in shared pointers because QSignalSpy cannot be
        // copied into the list.
        spies << std::make_shared<QSignalSpy>(button, &QPushButton::clicked);
    }
    for (const char *focus : {"instalmentBox1", "scheduleGrid1", "interestBox2"}) {
        Control<QWidget>(focus)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
    QTest::qWait(200); // an animated click would arrive within this time
    for (const auto &spy : spies) {
        QCOMPARE(spy->count(), 0);
    }
    // Escape did not close the window either.
    QVERIFY(form_->isVisible());
}

void TestWindow::typicalUse_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<Row>("first");
    QTest::addColumn<Row>("last");
    // Worked numbers: the first interest is 100000 × 0.05 / 12 = 416.67, and the first principal
    // is 659.96 − 416.67 = 243.29. The total interest is 158389.38 − 100000 = 58389.38.
    QTest::newRow("decimal point") << QLocale(QLocale::English, QLocale::UnitedStates)
                                   << QStringList{"659.96", "659.96", "158389.38", "58389.38"}
                                   << Row{" 1", "416.67", "243.29", "243.29", "99756.71"}
                                   << Row{" 240", "2.74", "657.22", "100000.00", "0.00"};
    // The inputs are still typed with a point, but the results and the grid follow the locale's
    // decimal comma.
    QTest::newRow("decimal comma") << QLocale(QLocale::Italian, QLocale::Italy)
                                   << QStringList{"659,96", "659,96", "158389,38", "58389,38"}
                                   << Row{" 1", "416,67", "243,29", "243,29", "99756,71"}
                                   << Row{" 240", "2,74", "657,22", "100000,00", "0,00"};
}

void TestWindow::typicalUse() {
    QFETCH(QLocale, locale);
    QFETCH(QStringList, results);
    QFETCH(Row, first);
    QFETCH(Row, last);
    // Set as the default locale before any calculation, so the window formats its output with it.
    QLocale::setDefault(locale);

    QStringList focusAfterEnter;
    // Typed the way a keyboard user does: each entry followed by Return into whatever holds the
    // focus.
    for (const char *entry : {"100000", "5", "20"}) {
        TypeIntoFocus({entry});
        focusAfterEnter << QApplication::focusWidget()->objectName();
    }
    // Return after the years lands on the semiannual button, the next Tab stop, without pressing
    // it.
    QCOMPARE(focusAfterEnter, QStringList({"rateBox1", "yearsBox1", "semiannualButton1"}));
    QCOMPARE(Texts({"amountBox1", "rateBox1", "yearsBox1"}), QStringList({"100000", "5", "20"}));

    // Alt+M presses monthlyButton1 from the semiannual button, so the user never has to move to
    // it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::AltModifier);
    QTRY_COMPARE(Texts(kResultBoxes1), results);
    // 240 instalments plus the header row and the blank row.
    QCOMPARE(Grid(1)->RowCount(), 242);
    QCOMPARE(GridRow(1, 2), first);
    QCOMPARE(GridRow(1, 241), last);
    // After a calculation the last instalment's last column is current: grid row 241, column 4.
    QCOMPARE(Grid(1)->currentIndex().row() + 1, 241);
    QCOMPARE(Grid(1)->currentIndex().column(), 4);
    QCOMPARE(form_->PlanOf(1).results.instalmentCount, 240);
    // Panel 2 stays empty, because only panel 1 was calculated.
    QCOMPARE(Texts(kResultBoxes2), QStringList({"", "", "", ""}));
    QCOMPARE(Grid(2)->RowCount(), 2);
}

void TestWindow::scheduleButtons_data() {
    QTest::addColumn<int>("panel");
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("row");
    QTest::addColumn<Row>("cells");

    // 100000 at 5% over 20 years, paid monthly, gives 240 instalments.
    const QStringList monthly = {"100000", "5", "20"};
    const QStringList semiannual = {"10000", "6", "3"};
    // 10000 at 6% over 3 years, paid every six months, gives 6 instalments and therefore 8 grid
    // rows. The monthly equivalent is 1845.98 / 6 = 307.66.
    QTest::newRow("Semestrale1: end of period")
        << 1 << semiannual << "semiannualButton1"
        << QStringList{"1845.98", "307.66", "11075.85", "1075.85"} << 8 << 7
        << Row{" 6", "53.77", "1792.21", "10000.00", "0.00"};
    // Two and a half years of annual payments give 2 instalments, so there are 4 rows. The monthly
    // equivalent is 43542.68 / 12 = 3628.56.
    QTest::newRow("Annuale1: 2.5 years make a plan of 2 rows")
        << 1 << QStringList{"100000", "5", "2.5"} << "annualButton1"
        << QStringList{"43542.68", "3628.56", "108856.70", "8856.70"} << 4 << 3
        << Row{" 2", "2560.98", "40981.70", "79524.38", "20475.62"};
    QTest::newRow("Mensile1: end of period")
        << 1 << monthly << "monthlyButton1"
        << QStringList{"659.96", "659.96", "158389.38", "58389.38"} << 242 << 3
        << Row{" 2", "415.65", "244.30", "487.59", "99512.41"};
    // Paying at the start of each period divides panel 1's instalment by one period's interest:
    // 1845.98 / 1.03 = 1792.21. The first instalment carries no interest.
    QTest::newRow("Semestrale2: start of period")
        << 2 << semiannual << "semiannualButton2"
        << QStringList{"1792.21", "298.70", "10753.25", "753.25"} << 8 << 2
        << Row{" 1", "0.00", "1792.21", "1792.21", "8207.79"};
    QTest::newRow("Annuale2: start of period")
        << 2 << QStringList{"10000", "6", "3"} << "annualButton2"
        << QStringList{"3529.34", "294.11", "10588.01", "588.01"} << 5 << 2
        << Row{" 1", "0.00", "3529.34", "3529.34", "6470.66"};
    // Likewise 659.96 / (1 + 0.05 / 12) = 657.22. Row 241 holds instalment 240.
    QTest::newRow("Mensile2: start of period")
        << 2 << monthly << "monthlyButton2"
        << QStringList{"657.22", "657.22", "157732.16", "57732.16"} << 242 << 241
        << Row{" 240", "2.73", "654.49", "100000.00", "0.00"};
    // At no interest the loan is split evenly: 12000 / 3 = 4000 per year and 4000 / 12 = 333.33
    // per month.
    QTest::newRow("Annuale1 at no interest")
        << 1 << QStringList{"12000", "0", "3"} << "annualButton1"
        << QStringList{"4000.00", "333.33", "12000.00", "0.00"} << 5 << 4
        << Row{" 3", "0.00", "4000.00", "12000.00", "0.00"};
    // Without the years no plan is made, and the grid keeps only its header row and blank row.
    QTest::newRow("Mensile2 with no years: nothing to show")
        << 2 << QStringList{"100000", "5", ""} << "monthlyButton2" << QStringList{"", "", "", ""}
        << 2 << 1 << Row{"", "", "", "", ""};
}

void TestWindow::scheduleButtons() {
    QFETCH(int, panel);
    QFETCH(QStringList, inputs);
    QFETCH(QString, button);
    QFETCH(QStringList, results);
    QFETCH(int, rows);
    QFETCH(int, row);
    QFETCH(Row, cells);

    Compute(panel, inputs[0], inputs[1], inputs[2], button);
    QCOMPARE(Texts(panel == 1 ? kResultBoxes1 : kResultBoxes2), results);
    QCOMPARE(Grid(panel)->RowCount(), rows);
    // The header row and the blank row are the two rows beyond the instalments.
    QCOMPARE(form_->PlanOf(panel).results.instalmentCount, rows - 2);
    QCOMPARE(GridRow(panel, row), cells);
    // The other panel is left alone.
    const int other = 3 - panel;
    QCOMPARE(Texts(other == 1 ? kResultBoxes1 : kResultBoxes2), QStringList({"", "", "", ""}));
    QCOMPARE(Grid(other)->RowCount(), 2);
    QCOMPARE(form_->PlanOf(other).results.instalmentCount, 0);
}

void TestWindow::newPlanReplacesTheOldOne() {
    Compute(1, "100000", "5", "20", "monthlyButton1");
    QCOMPARE(Grid(1)->RowCount(), 242);
    QTest::mouseClick(Control<QPushButton>("annualButton1"), Qt::LeftButton);
    // The inputs are kept, so annual payments over 20 years give 20 instalments and 22 rows.
    QCOMPARE(Grid(1)->RowCount(), 22);
    QCOMPARE(GridRow(1, 21).first(), QStringLiteral(" 20"));
    // Row 22 no longer exists at all, which shows that the 240-instalment rows were removed rather
    // than blanked.
    QCOMPARE(GridRow(1, 22).first(), QStringLiteral("<none>"));
    // The current cell moves to the new last instalment, grid row 21.
    QCOMPARE(Grid(1)->currentIndex().row() + 1, 21);
}

void TestWindow::gridKeys_data() {
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<GridCell>("current"); // row -1: any row below the first, in view
    QTest::addColumn<int>("selected");     // cells

    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    // No keys after the Tab: the first instalment in view becomes current at column 1, which skips
    // the number column, and the focus alone selects nothing.
    QTest::newRow("Tab: the first instalment in view, its first amount")
        << QTestEventList() << GridCell{2, 1} << 0;
    // A key that moves the current cell selects it alone, as in a spreadsheet.
    QTest::newRow("Down twice") << Key(Qt::Key_Down) + Key(Qt::Key_Down) << GridCell{4, 1} << 1;
    QTest::newRow("Right, then End")
        << Key(Qt::Key_Right) + Key(Qt::Key_End) << GridCell{2, 4} << 1;
    QTest::newRow("End, then Home: the first amount, not the number")
        << Key(Qt::Key_End) + Key(Qt::Key_Home) << GridCell{2, 1} << 1;
    QTest::newRow("Left and Up stop at the first amount of the first instalment")
        << Key(Qt::Key_Left) + Key(Qt::Key_Up) + Key(Qt::Key_PageUp) << GridCell{2, 1} << 0;
    QTest::newRow("PageDown") << Key(Qt::Key_PageDown) << GridCell{-1, 1} << 1;
    QTest::newRow("Ctrl+End: the last amount of the last instalment")
        << Key(Qt::Key_End, ctrl) << GridCell{241, 4} << 1;
    QTest::newRow("Ctrl+End, then Ctrl+Home")
        << Key(Qt::Key_End, ctrl) + Key(Qt::Key_Home, ctrl) << GridCell{2, 1} << 1;
    QTest::newRow("Shift+Down twice selects three cells")
        << Key(Qt::Key_Down, shift) + Key(Qt::Key_Down, shift) << GridCell{4, 1} << 3;
    QTest::newRow("Shift+End selects an instalment's amounts")
        << Key(Qt::Key_End, shift) << GridCell{2, 4} << 4;
    QTest::newRow("Shift+PageDown, then Shift+Right")
        << Key(Qt::Key_PageDown, shift) + Key(Qt::Key_Right, shift) << GridCell{-1, 2} << -1;
    QTest::newRow("Ctrl+Shift+End selects every amount")
        << Key(Qt::Key_End, ctrl | shift) << GridCell{241, 4} << 240 * 4;
    QTest::newRow("a plain key after a selection drops it")
        << Key(Qt::Key_Down, shift) + Key(Qt::Key_Down) << GridCell{4, 1} << 1;
}

// A keyboard user tabs into the grid after a calculation: the current cell is one in
// view, and the keys move it within view, Shift extending a selection.
void TestWindow::gridKeys() {
    QFETCH(QTestEventList, keys);
    QFETCH(GridCell, current);
    QFETCH(int, selected);

    Compute(1, "100000", "5", "20", "monthlyButton1");
    widgets::ScheduleGrid *grid = Grid(1);
    // What the calculation wrote: the last cell current, nothing selected, the top in view.
    QCOMPARE(grid->currentIndex(), grid->Model().index(240, 4));
    QVERIFY(!grid->selectionModel()->hasSelection());
    // Even though the last row is current, the view stays at the top.
    QCOMPARE(grid->rowAt(0), 0);

    Box("interestBox2")->setFocus();
    // In the Tab order, scheduleGrid1 comes right after interestBox2.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), grid);
    keys.simulate(grid);

    const QModelIndex index = grid->currentIndex();
    // Whatever the keys did, the current cell lies wholly inside the viewport.
    QVERIFY(grid->viewport()->rect().contains(grid->visualRect(index)));
    if (current.row < 0) {
        QVERIFY2(index.row() + 1 > 2, qPrintable(QString::number(index.row() + 1)));
    } else {
        QCOMPARE(index.row() + 1, current.row);
    }
    QCOMPARE(index.column(), current.column);
    const int cells = int(grid->selectionModel()->selectedIndexes().size());
    if (selected < 0) {
        // From the first instalment to the current one, two amounts each.
        QCOMPARE(cells, 2 * index.row());
    } else {
        QCOMPARE(cells, selected);
    }
    // Model row 0 is the blank row. It is never selected, not even by Ctrl+Shift+End.
    QVERIFY(!grid->selectionModel()->isSelected(grid->Model().index(0, 1))); // the empty row
    // No grid key may raise a warning.
    QVERIFY(fixture_.warnings.isEmpty());
}

void TestWindow::gridComingBackShowsItsCurrentCell_data() {
    QTest::addColumn<Qt::FocusReason>("reason");
    QTest::addColumn<bool>("moves");
    QTest::newRow("Shift+Tab") << Qt::BacktabFocusReason << true;
    QTest::newRow("Tab") << Qt::TabFocusReason << true;
    QTest::newRow("back to the window") << Qt::ActiveWindowFocusReason << true;
    QTest::newRow("a click: the click says which cell") << Qt::MouseFocusReason << false;
}

// A grid scrolled away from its current cell makes the first instalment in view current
// when the focus comes back, unless a click brings it; a current cell in view stays.
void TestWindow::gridComingBackShowsItsCurrentCell() {
    QFETCH(Qt::FocusReason, reason);
    QFETCH(bool, moves);

    Compute(2, "100000", "5", "20", "monthlyButton2");
    widgets::ScheduleGrid *grid = Grid(2);
    grid->setFocus(Qt::TabFocusReason);
    // The Tab focus made model row 1, column 1 current. Down moves to row 2, the second
    // instalment.
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(grid->currentIndex(), grid->Model().index(2, 1));
    // Stored so the test can show afterwards that regaining the focus never changes the selection.
    const QModelIndexList selected = grid->selectionModel()->selectedIndexes();
    Box("amountBox2")->setFocus();
    // With the current cell still in view, the way the focus arrives makes no difference.
    grid->setFocus(reason);
    QCOMPARE(grid->currentIndex(), grid->Model().index(2, 1)); // in view: it stays

    Box("amountBox2")->setFocus();
    // Scrolls so that model row 100 is at the top, which leaves row 2 out of view.
    grid->scrollTo(grid->Model().index(100, 1), QAbstractItemView::PositionAtTop);
    grid->setFocus(reason);
    const QModelIndex index = grid->currentIndex();
    // Tab, Shift+Tab and window activation make the top instalment in view current, keeping column
    // 1. A mouse focus leaves row 2 current, because the click itself chooses the cell.
    QCOMPARE(index, moves ? grid->Model().index(100, 1) : grid->Model().index(2, 1));
    QCOMPARE(grid->selectionModel()->selectedIndexes(), selected); // the focus selects nothing
}

void TestWindow::enterMovesWhereTabWould_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("next");
    QTest::newRow("amount to rate") << "amountBox1" << Qt::Key_Return << "rateBox1";
    QTest::newRow("rate to years") << "rateBox1" << Qt::Key_Return << "yearsBox1";
    QTest::newRow("years to the semiannual button")
        << "yearsBox1" << Qt::Key_Return << "semiannualButton1";
    QTest::newRow("amount to rate, panel 2") << "amountBox2" << Qt::Key_Return << "rateBox2";
    // Keypad Enter must behave like Return.
    QTest::newRow("rate to years, keypad Enter") << "rateBox2" << Qt::Key_Enter << "yearsBox2";
    QTest::newRow("years to the semiannual button, panel 2")
        << "yearsBox2" << Qt::Key_Return << "semiannualButton2";
}

void TestWindow::enterMovesWhereTabWould() {
    QFETCH(QString, box);
    QFETCH(Qt::Key, key);
    QFETCH(QString, next);

    QLineEdit *edit = Box(box);
    edit->setFocus();
    QTest::keyClicks(edit, "12");
    // The spy is attached after the typing, so it counts only the Enter below.
    QSignalSpy returned(edit, &QLineEdit::returnPressed);
    QTest::keyClick(edit, key);
    QCOMPARE(QApplication::focusWidget()->objectName(), next);
    // Enter moves on and leaves the typed text unchanged.
    QCOMPARE(edit->text(), QStringLiteral("12"));
    QCOMPARE(returned.count(), 0); // the Enter never reached the box

    // A further Enter presses the semiannual button it lands on, at the end of a panel.
    if (next.startsWith("semiannualButton")) {
        QSignalSpy pressed(Control<QPushButton>(next), &QPushButton::clicked);
        // The button now holds the focus, so this Return goes to the button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(pressed.count(), 1);
    }
}

void TestWindow::keyRule_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("warnings");

    // The key rule lets any number of points through. Whether the number makes sense is not judged
    // here.
    QTest::newRow("digits and points, however many")
        << "amountBox1" << Keys("1.2.3") << "1.2.3" << 0;
    QTest::newRow("a minus sign is dropped") << "rateBox1" << Keys("-5") << "5" << 0;
    // Both the blank and the e are dropped, leaving 1 and 2.
    QTest::newRow("plus, blank and exponent are dropped")
        << "yearsBox1" << Keys("+1 e2") << "12" << 0;
    QTest::newRow("letters are dropped") << "amountBox2" << Keys("1a0Z") << "10" << 0;
    // Each comma is dropped and raises one warning, so "12,5" leaves "125".
    QTest::newRow("a comma warns and is dropped") << "rateBox2" << Keys("12,5") << "125" << 1;
    QTest::newRow("two commas, two warnings") << "yearsBox2" << Keys(",,") << "" << 2;
    QTest::newRow("an accented letter is dropped")
        << "amountBox1" << Keys("4") + Typed("è") << "4" << 0;
    QTest::newRow("a euro sign is dropped") << "amountBox1" << Typed("€") + Keys("9") << "9" << 0;
    QTest::newRow("Backspace passes")
        << "amountBox1" << Keys("123") + Key(Qt::Key_Backspace) << "12" << 0;
    // 123, then Left and Backspace remove the 2, then Home and Delete remove the 1, leaving 3.
    QTest::newRow("arrows, Home and Delete pass")
        << "rateBox1"
        << Keys("123") + Key(Qt::Key_Left) + Key(Qt::Key_Backspace) + Key(Qt::Key_Home) +
               Key(Qt::Key_Delete)
        << "3" << 0;
    // Ctrl+A selects all, so the typed 8 replaces "77".
    QTest::newRow("Ctrl+A then a digit replaces the text")
        << "yearsBox1" << Keys("77") + Key(Qt::Key_A, Qt::ControlModifier) + Keys("8") << "8" << 0;
    QTest::newRow("Escape passes and changes nothing")
        << "amountBox2" << Keys("5") + Key(Qt::Key_Escape) << "5" << 0;
    // Even a digit or a comma that comes with Alt, Meta or keypad Ctrl is dropped without a
    // warning, unlike a plain comma.
    QTest::newRow("characters that come with Alt, Meta or a keypad Ctrl are dropped")
        << "yearsBox2"
        << Keys("7") + Key(Qt::Key_X, Qt::AltModifier) + Key(Qt::Key_Comma, Qt::AltModifier) +
               Key(Qt::Key_5, Qt::AltModifier) + Key(Qt::Key_K, Qt::MetaModifier) +
               Key(Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier)
        << "7" << 0;
}

void TestWindow::keyRule() {
    QFETCH(QString, box);
    QFETCH(QTestEventList, keys);
    QFETCH(QString, text);
    QFETCH(int, warnings);

    QLineEdit *edit = Box(box);
    edit->setFocus();
    // Plays the events into the box, which keyRule_data built with the helpers above.
    keys.simulate(edit);
    QCOMPARE(edit->text(), text);
    QCOMPARE(fixture_.warnings.size(), warnings);
    // Every warning carries the same text and title, so two commas give two identical entries.
    for (const QString &warning : fixture_.warnings) {
        QCOMPARE(warning, WindowFixture::Warning(ui::kCommaWarningText, ui::kCommaWarningTitle));
    }
    // Pins the warning's exact words, which the fixture's records above are compared with.
    QCOMPARE(ui::kCommaWarningText,
             QStringLiteral("Usare il punto al posto della virgola decimale!"));
    QCOMPARE(ui::kCommaWarningTitle, QStringLiteral("Separazione decimale"));
}

void TestWindow::commaWarningIsARealMessageBox() {
    // A second window outside the fixture, so that a real message box opens and blocks instead of
    // being recorded.
    ui::MainWindow form; // with the window's own message box
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QAbstractButton *> buttons;
    int tries = 0;
    // The message box runs modally inside keyClicks, so only a timer can reach it. It checks every
    // 20 ms.
    QTimer closer;
    closer.setInterval(20);
    connect(&closer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // On the first visit the box's details are recorded and Return is pressed. Text is then no
        // longer empty, so any later visit finds the box still open.
        if (box && text.isEmpty()) {
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            buttons = box->buttons();
            QTest::keyClick(box, Qt::Key_Return);
        } else if (box) {
            box->done(0); // Return did not close it: fail below rather than hang
        } else if (++tries > 250) {
            closer.stop(); // nothing came: fail below rather than wait for ever
        }
    });
    closer.start();
    QLineEdit *amount = form.findChild<QLineEdit *>("amountBox1");
    // The comma opens the warning. keyClicks returns once the box has closed.
    QTest::keyClicks(amount, "3,");
    closer.stop();

    QCOMPARE(text, ui::kCommaWarningText);
    QCOMPARE(title, ui::kCommaWarningTitle);
    QCOMPARE(icon, QMessageBox::Warning);
    QCOMPARE(buttons.size(), 1);
    // The 3 is kept and the comma dropped.
    QCOMPARE(amount->text(), QStringLiteral("3"));
}

void TestWindow::changeRule_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QTestEventList>("edit");
    QTest::addColumn<bool>("clears");
    QTest::addColumn<int>("warnings");

    const Qt::KeyboardModifier ctrl = Qt::ControlModifier;
    // clears: the box's text changes, and that panel's result boxes and grid are emptied.
    QTest::newRow("typing a digit in the amount") << "amountBox1" << Keys("0") << true << 0;
    QTest::newRow("Backspace in the rate") << "rateBox1" << Key(Qt::Key_Backspace) << true << 0;
    QTest::newRow("Delete in the years of panel 2")
        << "yearsBox2" << Key(Qt::Key_Home) + Key(Qt::Key_Delete) << true << 0;
    QTest::newRow("cutting the amount of panel 2")
        << "amountBox2" << Key(Qt::Key_A, ctrl) + Key(Qt::Key_X, ctrl) << true << 0;
    // The clipboard holds "12,5 abc" (set in changeRule). A paste is not filtered by the key rule,
    // yet it still counts as an edit.
    QTest::newRow("pasting unfiltered text") << "rateBox2" << Key(Qt::Key_V, ctrl) << true << 0;
    // Undoes the years typed by Compute, which changes the text and so counts as an edit.
    QTest::newRow("undoing the last typing") << "yearsBox1" << Key(Qt::Key_Z, ctrl) << true << 0;
    // A refused comma leaves the text as it was, so nothing is cleared, though it warns once.
    QTest::newRow("a comma changes nothing") << "amountBox1" << Keys(",") << false << 1;
    QTest::newRow("a letter changes nothing") << "yearsBox2" << Keys("x") << false << 0;
}

void TestWindow::changeRule() {
    QFETCH(QString, box);
    QFETCH(QTestEventList, edit);
    QFETCH(bool, clears);
    QFETCH(int, warnings);

    // Set before any key so the paste row has known text to insert.
    QApplication::clipboard()->setText("12,5 abc");
    Compute(1, "100000", "5", "20", "monthlyButton1");
    // Both panels are calculated, so the test can show that an edit clears only its own panel.
    Compute(2, "100000", "5", "20", "monthlyButton2");
    const loan::PlanResults before1 = form_->PlanOf(1).results;
    const loan::PlanResults before2 = form_->PlanOf(2).results;
    const QStringList results1 = Texts(kResultBoxes1);
    const QStringList results2 = Texts(kResultBoxes2);

    QLineEdit *edited = Box(box);
    edited->setFocus();
    // End puts the cursor after the text, so for example "5" followed by the paste gives "512,5
    // abc".
    QTest::keyClick(edited, Qt::Key_End);
    const QString textBefore = edited->text();
    edit.simulate(edited);
    // The text changes exactly in the rows that expect the panel to be cleared.
    QCOMPARE(edited->text() != textBefore, clears);
    if (box == "rateBox2") {
        QCOMPARE(edited->text(), QStringLiteral("512,5 abc")); // pasted as it was
    }

    const int panel = box.endsWith('1') ? 1 : 2;
    const QStringList &boxes = panel == 1 ? kResultBoxes1 : kResultBoxes2;
    QCOMPARE(Texts(boxes),
             clears ? QStringList({"", "", "", ""}) : (panel == 1 ? results1 : results2));
    // Cleared leaves 2 rows. A refused key leaves all 242.
    QCOMPARE(Grid(panel)->RowCount(), clears ? 2 : 242);
    QCOMPARE(GridRow(panel, 0).first(), QStringLiteral("Rata n°"));
    // The panel's values stay those of its last calculation.
    QCOMPARE(form_->PlanOf(panel).results.instalmentCount,
             (panel == 1 ? before1 : before2).instalmentCount);
    // The stored plan is not cleared: only what the panel shows is.
    QCOMPARE(form_->PlanOf(panel).results.instalment, (panel == 1 ? before1 : before2).instalment);

    const int other = 3 - panel;
    // The other panel keeps its result boxes and its grid rows.
    QCOMPARE(Texts(other == 1 ? kResultBoxes1 : kResultBoxes2), other == 1 ? results1 : results2);
    QCOMPARE(Grid(other)->RowCount(), 242);
    QCOMPARE(fixture_.warnings.size(), warnings);
}

void TestWindow::resultBoxesAreReadOnlyButSelectable() {
    Compute(1, "100000", "5", "20", "monthlyButton1");
    QLineEdit *rata = Box("instalmentBox1");
    // A click can put the focus in a read-only box.
    QTest::mouseClick(rata, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), rata);

    // A paste would add this 1, which makes any change to the box visible.
    QApplication::clipboard()->setText("1");
    QTest::keyClicks(rata, "9.5");
    QTest::keyClick(rata, Qt::Key_Backspace);
    QTest::keyClick(rata, Qt::Key_Delete);
    QTest::keyClick(rata, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(rata, Qt::Key_X, Qt::ControlModifier);
    // Typing, deleting, pasting and cutting all leave the result unchanged.
    QCOMPARE(rata->text(), QStringLiteral("659.96"));

    QTest::keyClick(rata, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(rata, Qt::Key_C, Qt::ControlModifier);
    // Copying still works, so a result can be taken elsewhere.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("659.96"));
    // Keys in a read-only box do not count as an edit, so the grid keeps its rows.
    QCOMPARE(Grid(1)->RowCount(), 242); // nothing counted as an edit
}

void TestWindow::print_data() {
    QTest::addColumn<bool>("choose");
    QTest::addColumn<bool>("editFirst");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("warnings");

    QTest::newRow("Cancel prints nothing") << false << false << 0 << 0;
    // Printing 242 grid rows takes five pages.
    QTest::newRow("the plan on five pages") << true << false << 5 << 0;
    // An edit clears the grid, so the print button warns once and asks for no printer.
    QTest::newRow("an input edited since: nothing to print, said once") << true << true << 0 << 1;
}

void TestWindow::print() {
    QFETCH(bool, choose);
    QFETCH(bool, editFirst);
    QFETCH(int, pages);
    QFETCH(int, warnings);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString pdf = folder.filePath("plan.pdf");
    int printerDialogs = 0;
    // Stands in for the printer dialog: it sends the output to a PDF file in the temporary folder
    // and returns whether the data row accepts.
    form_->SetPrinterChooser([&](QPrinter &printer) {
        ++printerDialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return choose;
    });

    Compute(1, "100000", "5", "20", "monthlyButton1");
    // Move the current cell away, to see where printing leaves it.
    Grid(1)->setFocus();
    // Ctrl+Home makes the first instalment current, away from the last cell.
    QTest::keyClick(Grid(1), Qt::Key_Home, Qt::ControlModifier);
    const QModelIndex start = Grid(1)->currentIndex();
    if (editFirst) {
        Box("yearsBox1")->setFocus();
        // A typed 0 in the years is an edit, which empties panel 1's grid as in changeRule.
        QTest::keyClicks(Box("yearsBox1"), "0");
    }
    const loan::PlanResults values = form_->PlanOf(1).results;
    const QModelIndex beforePrint = Grid(1)->currentIndex();

    QTest::mouseClick(Control<QPushButton>("printButton1"), Qt::LeftButton);
    // A panel whose grid was cut back has nothing to print: no printer is asked for.
    QCOMPARE(printerDialogs, editFirst ? 0 : 1);
    QCOMPARE(fixture_.warnings.size(), warnings);
    if (warnings > 0) {
        QCOMPARE(fixture_.warnings.first(), WindowFixture::Warning(widgets::kNothingToPrintText,
                                                                   widgets::kNothingToPrintTitle));
    }
    // Printing, or refusing to print, leaves the stored plan as it was.
    QCOMPARE(form_->PlanOf(1).results.instalmentCount, values.instalmentCount);
    QCOMPARE(form_->PlanOf(1).results.instalment, values.instalment);

    if (pages == 0) {
        QVERIFY(!QFile::exists(pdf));
        // Without a print, the current cell stays where it was before the click.
        QCOMPARE(Grid(1)->currentIndex(), beforePrint);
        return;
    }
    QVERIFY(start.row() + 1 < 241);
    // After printing, the last amount of the last instalment is current again.
    QCOMPARE(Grid(1)->currentIndex().row() + 1, 241);
    QCOMPARE(Grid(1)->currentIndex().column(), 4);
    const PdfWords words = ReadPdfWords(pdf);
    QVERIFY2(words.error.isEmpty(), qPrintable(words.error));
    QCOMPARE(words.pages.size(), pages);
    // The first instalment line, its amounts read back from the grid.
    QList<PdfWord> ordered = words.words;
    // Sorts the extracted words into reading order, so that each printed line can be rebuilt.
    std::sort(ordered.begin(), ordered.end(), InReadingOrder);
    QStringList lines;
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        // Words on the same page with the same top coordinate are joined with a space into one
        // line.
        const bool sameLine = i > 0 && ordered[i].page == ordered[i - 1].page &&
                              ordered[i].yMin == ordered[i - 1].yMin;
        if (sameLine) {
            lines.last() += u' ' + ordered[i].text;
        } else {
            lines << ordered[i].text;
        }
    }
    // The leading blank of the grid's " 1" does not appear, because the line is rebuilt from
    // separate words.
    QVERIFY(lines.contains("1 416.67 243.29 243.29 99756.71"));
    QVERIFY(lines.contains("240 2.74 657.22 100000.00 0.00"));
}

void TestWindow::boxesAreAnnouncedWithTheirLabels_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("name");
    const QList<std::pair<QString, QString>> words = {{"amountBox", "Importo"},
                                                      {"rateBox", "Tasso"},
                                                      {"yearsBox", "Anni"},
                                                      {"instalmentBox", "Rata"},
                                                      {"monthlyEquivalentBox", "Al mese"},
                                                      {"totalBox", "Totale"},
                                                      {"interestBox", "Interessi"}};
    // Seven boxes for each of the two panels, which gives 14 data rows named after the boxes.
    for (int panel : {1, 2}) {
        for (const auto &[box, word] : words) {
            const QString name = box + QString::number(panel);
            QTest::newRow(qPrintable(name)) << name << word;
        }
    }
}

void TestWindow::boxesAreAnnouncedWithTheirLabels() {
    QFETCH(QString, box);
    QFETCH(QString, name);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(Box(box));
    QVERIFY(accessible);
    // The accessible name must equal the label word exactly.
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    // The two panels' boxes are told apart by their payment timing.
    QVERIFY(accessible->text(QAccessible::Description)
                .endsWith(box.endsWith('1') ? "a fine periodo" : "ad inizio periodo"));
}

void TestWindow::everyStopHasAnAccessibleName() {
    // Every Tab stop, including the grids and the icon-only print buttons, must have an accessible
    // name.
    for (const QString &stop : kTabOrder) {
        QAccessibleInterface *accessible =
            QAccessible::queryAccessibleInterface(Control<QWidget>(stop));
        QVERIFY2(accessible && !accessible->text(QAccessible::Name).isEmpty(), qPrintable(stop));
    }
    for (int panel : {1, 2}) {
        // The print buttons' names are checked in full wording, because the icon carries no text.
        const QString name = QAccessible::queryAccessibleInterface(
                                 Control<QWidget>(QStringLiteral("printButton%1").arg(panel)))
                                 ->text(QAccessible::Name);
        QVERIFY2(name.startsWith("Stampa il piano di restituzione"), qPrintable(name));
        // As with the boxes, the ending tells the two panels apart.
        QVERIFY(name.endsWith(panel == 1 ? "a fine periodo" : "ad inizio periodo"));
    }
}

void TestWindow::closingEndsTheProgramAndAsksNothing() {
    // Queued with a zero-time timer so the close runs only once exec below has started the event
    // loop.
    QTimer::singleShot(0, form_, &QWidget::close);
    QTimer watchdog; // ends the loop should the window not
    watchdog.setSingleShot(true);
    // Exit code 1 marks a window that did not end the loop within 5 seconds.
    connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(5000);
    // 0 means the loop ended because the window closed, and not because of the watchdog.
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!form_->isVisible());
    QVERIFY(fixture_.warnings.isEmpty());
    // Closing never asked for a printer.
    QCOMPARE(fixture_.chooserCalls, 0);
}

void TestWindow::scheduleModelPassesTheModelTester() {
    widgets::ScheduleModel model;
    // The tester checks the model's invariants after every change and reports any breach as a
    // QtTest failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Even an empty model has one row: the blank row.
    QCOMPARE(model.rowCount(), 1);
    auto plan = std::make_shared<loan::Plan>();
    plan->results.instalmentCount = 2;
    // Two instalments with four amounts each, shown in columns 1 to 4 after the number column.
    plan->instalments = {{1.0, 2.0, 2.0, 8.0}, {0.8, 2.2, 4.2, 5.8}};
    model.SetPlan(std::move(plan), loan::TextStyle{}, loan::ResultSet::Four);
    QCOMPARE(model.rowCount(), 3);
    // Model row 2 is instalment 2, and column 3 is its third amount, 4.2, shown with two decimals.
    QCOMPARE(model.index(2, 3).data().toString(), QStringLiteral("4.20"));
    // The number column cannot be selected, which matches the grid tests where no selection ever
    // includes it.
    QVERIFY(!(model.flags(model.index(1, 0)) & Qt::ItemIsSelectable));
    model.Clear();
    // Clear returns the model to its single blank row.
    QCOMPARE(model.rowCount(), 1);
}

// Creates the application object that the widgets need and runs every private slot of TestWindow.
QTEST_MAIN(TestWindow)
#include "tst_window.moc"
