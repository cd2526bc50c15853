// The printed repayment plan: its pages laid out on a recording surface, and the same
// plan printed through QPrinter into a PDF file and read back with pdftotext.
#include "calc/plan.h"
#include "calc/plan_texts.h"
#include "common/number_text.h"
#include "common/program_info.h"
#include "pdf_words.h"
#include "plan_on_paper.h"
#include "print/plan_pages.h"
#include "print/plan_print.h"
#include "recording_surface.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QLocale>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace {

QString FromStd(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

const QString kTitle = FromStd(loan::kProgramName) + u' ' + FromStd(loan::kAuthorCredit) +
                       QStringLiteral(" - ") + FromStd(loan::kWebAddress);
const QString kHeader = QStringLiteral("Rata n°") + QString(19, u' ') +
                        QStringLiteral("Quota interessi") + QString(16, u' ') +
                        QStringLiteral("Quota Capitale") + QString(20, u' ') +
                        QStringLiteral("Capitale restituito") + QString(11, u' ') +
                        QStringLiteral("Capitale da restituire");
const QString kContinua = QStringLiteral("continua...");

// The amount of instalment k in column c (1 to 4) of a named plan: it names both.
double NamedAmount(int k, int column) {
    return 1000.0 * k + column;
}

// A plan of 100000 at 5 % over 20 years that counts `count` instalments and holds the
// first `instalments` of them, each amount naming its instalment and its column.
loan::Plan NamedPlan(int panel, int count, int instalments) {
    loan::Plan plan;
    plan.request = {"100000", "5", "20", loan::Frequency::Monthly,
                    panel == 1 ? loan::PaymentTiming::EndOfPeriod
                               : loan::PaymentTiming::StartOfPeriod};
    plan.results.instalmentCount = static_cast<std::int16_t>(count);
    plan.results.instalment = 659.9557;
    for (int k = 1; k <= instalments; ++k) {
        plan.instalments.push_back(
            {NamedAmount(k, 1), NamedAmount(k, 2), NamedAmount(k, 3), NamedAmount(k, 4)});
    }
    return plan;
}

// The number of the instalment whose line these texts (in x order) make: positive for
// a whole line, negative when the line stops after its number or after some amounts,
// 0 when the texts are not an instalment line of a named plan.
int InstalmentOf(const QList<RecordingSurface::Placed> &line) {
    static const double columns[] = {4, 20, 40, 60, 80};
    const QString &number = line.first().text;
    if (line.first().x != 4 || !number.startsWith(u' ') || line.size() > 5)
        return 0;
    bool isNumber = false;
    const int k = number.mid(1).toInt(&isNumber);
    if (!isNumber || k < 1 || number != QStringLiteral(" %1").arg(k))
        return 0;
    for (int column = 1; column < line.size(); ++column) {
        if (line[column].x != columns[column] ||
            line[column].text != FromStd(loan::FormatAmount(NamedAmount(k, column))))
            return 0;
    }
    return line.size() == 5 ? k : -k;
}

// The pages in a few letters, pages apart by " | ", then what became of the document:
// T title, S the sentence, H the header line, C "continua...", _ an empty line (on the
// last page, also the lines passed over after its last text), "1-59"
// the whole lines of instalments 1 to 59 of the named plan, "75?" a line that
// stops after the number of instalment 75 or after some of its amounts. A text that is
// none of these, or not at x = 4, or off the lines, is shown as it is in brackets.
QString Layout(const RecordingSurface &surface, const QString &sentence) {
    std::vector<std::map<int, QList<RecordingSurface::Placed>>> pages(
        static_cast<std::size_t>(surface.pageCount()));
    QStringList strays;
    for (const RecordingSurface::Placed &placed : surface.texts) {
        const double index = (placed.y - 4) / surface.lineHeight();
        if (index < 0 || index != std::floor(index)) {
            strays << QStringLiteral("[%1 at y %2]").arg(placed.text).arg(placed.y);
            continue;
        }
        pages[static_cast<std::size_t>(placed.page)][static_cast<int>(index)].append(placed);
    }

    QStringList pageTexts;
    for (std::size_t page = 0; page < pages.size(); ++page) {
        const auto &lines = pages[page];
        // Where the last page stopped shows the empty lines after its last text.
        const int endIndex = page + 1 < pages.size()
                                 ? 0
                                 : static_cast<int>((surface.Y() - 4) / surface.lineHeight());
        QStringList tokens;
        int first = 0;
        int last = 0;
        const auto closeRun = [&] {
            if (first > 0)
                tokens << (first == last ? QString::number(first)
                                         : QStringLiteral("%1-%2").arg(first).arg(last));
            first = 0;
        };
        int nextIndex = 0;
        for (const auto &[index, line] : lines) {
            for (; nextIndex < index; ++nextIndex) {
                closeRun();
                tokens << QStringLiteral("_");
            }
            nextIndex = index + 1;
            const int k = InstalmentOf(line);
            if (k > 0 && first > 0 && k == last + 1) {
                last = k;
                continue;
            }
            closeRun();
            if (k > 0) {
                first = last = k;
            } else if (k < 0) {
                tokens << QStringLiteral("%1?").arg(-k);
            } else if (line.size() == 1 && line.first().x == 4 && line.first().text == kTitle) {
                tokens << QStringLiteral("T");
            } else if (line.size() == 1 && line.first().x == 4 && line.first().text == sentence) {
                tokens << QStringLiteral("S");
            } else if (line.size() == 1 && line.first().x == 4 && line.first().text == kHeader) {
                tokens << QStringLiteral("H");
            } else if (line.size() == 1 && line.first().x == 4 && line.first().text == kContinua) {
                tokens << QStringLiteral("C");
            } else {
                for (const RecordingSurface::Placed &placed : line)
                    tokens << QStringLiteral("[%1 at x %2]").arg(placed.text).arg(placed.x);
            }
        }
        for (; nextIndex < endIndex; ++nextIndex) {
            closeRun();
            tokens << QStringLiteral("_");
        }
        closeRun();
        pageTexts << tokens.join(u' ');
    }
    return pageTexts.join(QStringLiteral(" | ")) + strays.join(QString()) + QStringLiteral(" / ") +
           surface.events.join(u' ');
}

// The lines of one page of the PDF, top down, each with its words left to right.
QList<QList<PdfWord>> LinesOfPage(const PdfWords &pdf, int page) {
    QList<PdfWord> words;
    for (const PdfWord &w : pdf.words) {
        if (w.page == page)
            words.append(w);
    }
    std::sort(words.begin(), words.end(), InReadingOrder);
    QList<QList<PdfWord>> lines;
    for (const PdfWord &w : words) {
        if (lines.isEmpty() || lines.last().first().yMin != w.yMin)
            lines.append(QList<PdfWord>());
        lines.last().append(w);
    }
    return lines;
}

// A line that holds one text, read back with its blanks: the blanks before each word
// are the gap before it divided by the width of a blank.
QString TextOfLine(const QList<PdfWord> &line, double startX, double blank) {
    QString text;
    double end = startX;
    for (const PdfWord &w : line) {
        text += QString(qRound((w.xMin - end) / blank), u' ') + w.text;
        end = w.xMax;
    }
    return text;
}

struct Paper {
    const char *name;
    QPageSize::PageSizeId size;
    QPageLayout::Orientation orientation;
    std::optional<QMarginsF> margins; // points; none: the printer's own
};

struct PlanInputs {
    const char *name;
    int panel;
    const char *amount;
    const char *rate;
    const char *years;
    int instalments; // the first ones of the computed plan; 0: all
};

// Paper as the printer dialog can set it up: sizes, landscape, a laser printer's margins.
const std::vector<Paper> &Papers() {
    static const std::vector<Paper> papers = {
        {"A4", QPageSize::A4, QPageLayout::Portrait, std::nullopt},
        {"US Letter", QPageSize::Letter, QPageLayout::Portrait, std::nullopt},
        {"US Legal", QPageSize::Legal, QPageLayout::Portrait, std::nullopt},
        {"A5", QPageSize::A5, QPageLayout::Portrait, std::nullopt},
        {"A4 landscape", QPageSize::A4, QPageLayout::Landscape, std::nullopt},
        {"Letter, margins 18 18 18 36 pt", QPageSize::Letter, QPageLayout::Portrait,
         QMarginsF(18, 18, 18, 36)},
    };
    return papers;
}

// Monthly plans; the first ones are cut to fill a page exactly, or one more.
const std::vector<PlanInputs> &Plans() {
    static const std::vector<PlanInputs> plans = {
        {"59 instalments", 1, "100000", "5", "20", 59},
        {"60 instalments", 1, "100000", "5", "20", 60},
        {"240 instalments", 1, "100000", "5", "20", 0},
        {"panel 2, 250000 3.75 30", 2, "250000", "3.75", "30", 0},
        {"panel 1, 1250000.50 4.125 25", 1, "1250000.50", "4.125", "25", 0},
    };
    return plans;
}

void PrintToPdf(QPrinter &printer, const QString &path) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
}

} // namespace

class TestPrint : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void description_data();
    void description();
    void layout_data();
    void layout();

    void workedExampleOnPaper();
    void previewPagesAsPrinted();
    void fitsThePaper_data();
    void fitsThePaper();
    void failedPrintLeavesNoPaper_data();
    void failedPrintLeavesNoPaper();

    void extraPageFollowsThePlan();
    void bankTermsPlanPrintsEveryRow_data();
    void bankTermsPlanPrintsEveryRow();
    void plansOfEveryKindOnPaper_data();
    void plansOfEveryKindOnPaper();
};

void TestPrint::init() {
    QLocale::setDefault(QLocale::c());
}

void TestPrint::cleanup() {
    QLocale::setDefault(QLocale::c());
}

void TestPrint::description_data() {
    QTest::addColumn<int>("panel");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("years");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("rata");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");

    const QLocale c = QLocale::c();
    QTest::newRow("panel 1, end of period")
        << 1 << "100000"
        << "20"
        << "5" << 240 << 659.9557 << c
        << "Piano di restituzione per 100000 Euro in 20 anni con  240 rate di 659.96 Euro al "
           "tasso del 5 %, pagamento a fine periodo.";
    QTest::newRow("panel 2, start of period, two blanks before periodo")
        << 2 << "100000"
        << "20"
        << "5" << 240 << 657.2173 << c
        << "Piano di restituzione per 100000 Euro in 20 anni con  240 rate di 657.22 Euro al "
           "tasso del 5 %, pagamento ad inizio  periodo.";
    QTest::newRow("before the first calculation")
        << 1 << ""
        << ""
        << "" << 0 << 0.0 << c
        << "Piano di restituzione per  Euro in  anni con  0 rate di 0.00 Euro al tasso del  "
           "%, pagamento a fine periodo.";
    QTest::newRow("inputs edited since the calculation, old count and instalment")
        << 1 << "2500.50"
        << "3.5"
        << "7.25" << 6 << 1845.9752 << c
        << "Piano di restituzione per 2500.50 Euro in 3.5 anni con  6 rate di 1845.98 Euro al "
           "tasso del 7.25 %, pagamento a fine periodo.";
    QTest::newRow("decimal comma of the user's settings")
        << 2 << "100000"
        << "20"
        << "5" << 240 << 657.2173 << QLocale(QLocale::Italian)
        << "Piano di restituzione per 100000 Euro in 20 anni con  240 rate di 657,22 Euro al "
           "tasso del 5 %, pagamento ad inizio  periodo.";
}

void TestPrint::description() {
    QFETCH(int, panel);
    QFETCH(QString, amount);
    QFETCH(QString, years);
    QFETCH(QString, rate);
    QFETCH(int, count);
    QFETCH(double, rata);
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);

    loan::Plan plan;
    plan.request = {
        amount.toStdString(), rate.toStdString(), years.toStdString(), loan::Frequency::Monthly,
        panel == 1 ? loan::PaymentTiming::EndOfPeriod : loan::PaymentTiming::StartOfPeriod};
    plan.results.instalmentCount = static_cast<std::int16_t>(count);
    plan.results.instalment = rata;
    QCOMPARE(
        FromStd(loan::PlanDescription(plan, loan::TextStyle{locale.decimalPoint().toStdString()})),
        expected);
}

void TestPrint::layout_data() {
    QTest::addColumn<int>("panel");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("gridInstalments");
    QTest::addColumn<int>("refuseText");
    QTest::addColumn<int>("refuseNewPage");
    QTest::addColumn<bool>("refuseEndDoc");
    QTest::addColumn<QString>("expected");

    QTest::newRow("before the first calculation: headings only")
        << 1 << 0 << 0 << 0 << 0 << false << "T S _ H _ / end";
    QTest::newRow("59 instalments fill the first page")
        << 1 << 59 << 59 << 0 << 0 << false << "T S _ H _ 1-59 / end";
    QTest::newRow("60 instalments: the 60th alone on page 2")
        << 1 << 60 << 60 << 0 << 0 << false << "T S _ H _ 1-59 C | S _ H _ 60 / end";
    QTest::newRow("119 instalments: two full pages")
        << 1 << 119 << 119 << 0 << 0 << false << "T S _ H _ 1-59 C | S _ H _ 60-119 / end";
    QTest::newRow("120 instalments: the 120th alone on page 3")
        << 1 << 120 << 120 << 0 << 0 << false
        << "T S _ H _ 1-59 C | S _ H _ 60-119 C | S _ H _ 120 / end";
    QTest::newRow("360 instalments: seven pages")
        << 1 << 360 << 360 << 0 << 0 << false
        << "T S _ H _ 1-59 C | S _ H _ 60-119 C | S _ H _ 120-179 C | S _ H _ 180-239 C | "
           "S _ H _ 240-299 C | S _ H _ 300-359 C | S _ H _ 360 / end";
    QTest::newRow("panel 2 prints its own sentence")
        << 2 << 61 << 61 << 0 << 0 << false << "T S _ H _ 1-59 C | S _ H _ 60-61 / end";
    QTest::newRow("grid cut back after an edit: fails after the first number")
        << 1 << 240 << 0 << 0 << 0 << false << "T S _ H _ 1? / abort";
    QTest::newRow("grid ends before instalment 75")
        << 1 << 240 << 74 << 0 << 0 << false << "T S _ H _ 1-59 C | S _ H _ 60-74 75? / abort";
    // Texts 1 to 3 are the headings, then five a line: instalment 10 begins with text 49.
    QTest::newRow("printer refuses the second amount of instalment 10")
        << 1 << 240 << 240 << 51 << 0 << false << "T S _ H _ 1-9 10? / abort";
    QTest::newRow("printer refuses the second new page")
        << 1 << 240 << 240 << 0 << 2 << false << "T S _ H _ 1-59 C | S _ H _ 60-119 C / abort";
    QTest::newRow("printer refuses to end the document")
        << 1 << 6 << 6 << 0 << 0 << true << "T S _ H _ 1-6 / end abort";
}

void TestPrint::layout() {
    QFETCH(int, panel);
    QFETCH(int, count);
    QFETCH(int, gridInstalments);
    QFETCH(int, refuseText);
    QFETCH(int, refuseNewPage);
    QFETCH(bool, refuseEndDoc);
    QFETCH(QString, expected);

    const loan::Plan plan = NamedPlan(panel, count, gridInstalments);
    const QString sentence =
        QStringLiteral("Piano di restituzione per 100000 Euro in 20 anni con  %1 rate di "
                       "659.96 Euro al tasso del 5 %2")
            .arg(count)
            .arg(panel == 1 ? QStringLiteral("%, pagamento a fine periodo.")
                            : QStringLiteral("%, pagamento ad inizio  periodo."));

    // A line height that is not one cell, so that a y worked out instead of read back
    // from the surface shows.
    RecordingSurface surface(1.25);
    surface.refuseText = refuseText;
    surface.refuseNewPage = refuseNewPage;
    surface.refuseEndDoc = refuseEndDoc;
    const bool printed = print::PrintPlan(surface, plan, print::PrintStyle{{"."}});

    QCOMPARE(Layout(surface, sentence), expected);
    QCOMPARE(printed, expected.endsWith(QStringLiteral("/ end")));
}

void TestPrint::workedExampleOnPaper() {
    const loan::Plan plan = loan::ComputePlan({"100000", "5", "20"});
    QCOMPARE(int(plan.results.instalmentCount), 240);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QPrinter printer(QPrinter::HighResolution);
    PrintToPdf(printer, dir.filePath("plan.pdf"));
    QCOMPARE(print::PrintPlanOn(printer, plan, print::PrintStyle{{"."}}),
             print::PrintOutcome::Printed);

    const PdfWords pdf = ReadPdfWords(dir.filePath("plan.pdf"));
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    QCOMPARE(pdf.pages.size(), 5);
    const QString differences = CompareWithRecording(pdf, plan, ".", printer);
    QVERIFY2(differences.isEmpty(), qPrintable(differences));

    // What a reader finds on the paper, read back with its blanks.
    const PaperMeasures paper(printer);
    const double left = paper.origin.x() + 4 * 6;
    const QString sentence =
        QStringLiteral("Piano di restituzione per 100000 Euro in 20 anni con  240 rate di "
                       "659.96 Euro al tasso del 5 %, pagamento a fine periodo.");
    for (int page = 0; page < 5; ++page) {
        const QList<QList<PdfWord>> lines = LinesOfPage(pdf, page);
        const int first = page == 0 ? 1 : 0; // the title line stands on page 1 only
        if (page == 0)
            QCOMPARE(TextOfLine(lines[0], left, paper.blank), kTitle);
        QCOMPARE(TextOfLine(lines[first], left, paper.blank), sentence);
        QCOMPARE(TextOfLine(lines[first + 1], left, paper.blank), kHeader);
        // "continua..." under the last instalment of every page but the last.
        const int lastInstalment = page < 4 ? 60 * page + 59 : 240;
        const qsizetype lastLine = page < 4 ? lines.size() - 2 : lines.size() - 1;
        QCOMPARE(lines[lastLine].first().text, QString::number(lastInstalment));
        if (page < 4) {
            QCOMPARE(TextOfLine(lines.last(), left, paper.blank), kContinua);
            const double step = lines.last().first().yMin - lines[lastLine].first().yMin;
            const double lineStep = lines[lastLine].first().yMin - lines[lastLine - 1].first().yMin;
            QVERIFY2(std::abs(step - lineStep) < 0.01,
                     "continua... is not on the line under the last instalment");
        }
    }

    // The last instalment alone on page 5, its five texts at x = 4, 20, 40, 60 and 80.
    const QList<PdfWord> last = LinesOfPage(pdf, 4).last();
    QStringList texts;
    for (const PdfWord &w : last)
        texts << w.text;
    QCOMPARE(texts, QStringList({"240", "2.74", "657.22", "100000.00", "0.00"}));
    // The number's leading blank puts its digits one blank to the right of x = 4.
    const double cells[] = {4 + paper.blank / 6, 20, 40, 60, 80};
    for (int i = 0; i < 5; ++i) {
        const double cell = (last[i].xMin - paper.origin.x()) / 6;
        QVERIFY2(std::abs(cell - cells[i]) < 0.05,
                 qPrintable(QStringLiteral("%1 at x = %2").arg(last[i].text).arg(cell)));
    }
}

// The preview's pages hold the words the printer puts on paper, page by page, the last
// page too: each preview page painted on a PDF page of its own and read back.
void TestPrint::previewPagesAsPrinted() {
    const loan::Plan plan = loan::ComputePlan({"100000", "5", "20"});
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QPrinter printer(QPrinter::HighResolution);
    PrintToPdf(printer, dir.filePath("printed.pdf"));
    QCOMPARE(print::PrintPlanOn(printer, plan, print::PrintStyle{{"."}}),
             print::PrintOutcome::Printed);

    print::PlanPages pages(printer.pageLayout(), plan, print::PrintStyle{{"."}});
    {
        QPdfWriter writer(dir.filePath("preview.pdf"));
        writer.setPageLayout(printer.pageLayout());
        QPainter painter(&writer);
        // The painter starts at the printable area's corner; the sheet lies around it.
        const int dpi = writer.resolution();
        const QRectF sheet = printer.pageLayout().fullRectPixels(dpi).translated(
            -printer.pageLayout().paintRectPixels(dpi).topLeft());
        for (int page = 0; page < pages.PageCount(); ++page) {
            if (page > 0)
                QVERIFY(writer.newPage());
            pages.PaintPage(painter, page, sheet);
        }
    }

    const auto wordsByPage = [](const QString &path) { return WordsByPage(ReadPdfWords(path)); };
    const QList<QStringList> printed = wordsByPage(dir.filePath("printed.pdf"));
    QCOMPARE(printed.size(), 5);
    QCOMPARE(wordsByPage(dir.filePath("preview.pdf")), printed);
}

void TestPrint::fitsThePaper_data() {
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("plan");
    const std::vector<Paper> &papers = Papers();
    const std::vector<PlanInputs> &plans = Plans();
    for (std::size_t paper = 0; paper < papers.size(); ++paper) {
        for (std::size_t plan = 0; plan < plans.size(); ++plan) {
            QTest::addRow("%s, %s", papers[paper].name, plans[plan].name)
                << int(paper) << int(plan);
        }
    }
}

// Whatever the paper, every word lies inside its printable area, every instalment line
// stands whole on its page, and the sentence and the header are whole on every page.
void TestPrint::fitsThePaper() {
    QFETCH(int, paper);
    QFETCH(int, plan);
    const Paper &p = Papers()[static_cast<std::size_t>(paper)];
    const PlanInputs &in = Plans()[static_cast<std::size_t>(plan)];

    loan::Plan computed = loan::ComputePlan(
        {in.amount, in.rate, in.years, loan::Frequency::Monthly,
         in.panel == 1 ? loan::PaymentTiming::EndOfPeriod : loan::PaymentTiming::StartOfPeriod});
    if (in.instalments > 0)
        computed.results.instalmentCount = static_cast<std::int16_t>(in.instalments);
    const int count = computed.results.instalmentCount;

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QPrinter printer(QPrinter::HighResolution);
    PrintToPdf(printer, dir.filePath("plan.pdf"));
    QVERIFY(printer.setPageSize(QPageSize(p.size)));
    QVERIFY(printer.setPageOrientation(p.orientation));
    if (p.margins)
        QVERIFY(printer.setPageMargins(*p.margins, QPageLayout::Point));
    QCOMPARE(print::PrintPlanOn(printer, computed, print::PrintStyle{{"."}}),
             print::PrintOutcome::Printed);

    const PdfWords pdf = ReadPdfWords(dir.filePath("plan.pdf"));
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    const int pages = 1 + count / 60;
    QCOMPARE(pdf.pages.size(), pages);

    const QRectF area = printer.pageLayout().paintRectPoints();
    constexpr double slack = 0.01;
    for (const PdfWord &w : pdf.words) {
        QVERIFY2(w.xMin >= area.left() - slack && w.xMax <= area.right() + slack &&
                     w.yMin >= area.top() - slack && w.yMax <= area.bottom() + slack,
                 qPrintable(QStringLiteral("page %1: \"%2\" at (%3, %4)-(%5, %6) outside (%7, "
                                           "%8)-(%9, %10)")
                                .arg(w.page + 1)
                                .arg(w.text)
                                .arg(w.xMin)
                                .arg(w.yMin)
                                .arg(w.xMax)
                                .arg(w.yMax)
                                .arg(area.left())
                                .arg(area.top())
                                .arg(area.right())
                                .arg(area.bottom())));
    }

    const QStringList sentence =
        FromStd(loan::PlanDescription(computed, loan::TextStyle{})).split(u' ', Qt::SkipEmptyParts);
    const QStringList header = kHeader.split(u' ', Qt::SkipEmptyParts);
    int next = 1; // the instalment the next line must hold
    for (int page = 0; page < pages; ++page) {
        int sentences = 0;
        int headers = 0;
        for (const QList<PdfWord> &line : LinesOfPage(pdf, page)) {
            QStringList words;
            for (const PdfWord &w : line)
                words << w.text;
            sentences += words == sentence;
            headers += words == header;
            bool isNumber = false;
            const int k = words.first().toInt(&isNumber);
            if (!isNumber)
                continue;
            QCOMPARE(k, next);
            QCOMPARE(page, k / 60);
            QStringList amounts;
            const loan::Instalment &instalment = computed.instalments[std::size_t(k - 1)];
            for (double loan::Instalment::*amount : loan::kInstalmentAmounts)
                amounts << FromStd(loan::FormatAmount(instalment.*amount));
            QCOMPARE(words.mid(1), amounts);
            ++next;
        }
        QCOMPARE(sentences, 1);
        QCOMPARE(headers, 1);
    }
    QCOMPARE(next, count + 1);
}

void TestPrint::failedPrintLeavesNoPaper_data() {
    QTest::addColumn<bool>("gridCutBack");
    QTest::addColumn<bool>("outputFolderMissing");
    QTest::addColumn<qint64>("fileSizeLimit"); // 0: none

    QTest::newRow("grid cut back after an edit") << true << false << qint64(0);
    QTest::newRow("printer cannot begin: output folder missing") << false << true << qint64(0);
    // The file-size limit reached partway through the document (SIGXFSZ ignored, so the
    // write fails instead of ending the program).
    QTest::newRow("a write that fails partway") << false << false << qint64(8192);
}

// A failed print comes out neither on its own nor with the next one: the next plan
// printed on the same printer is complete and alone.
void TestPrint::failedPrintLeavesNoPaper() {
    QFETCH(bool, gridCutBack);
    QFETCH(bool, outputFolderMissing);
    QFETCH(qint64, fileSizeLimit);

    const loan::Plan plan = loan::ComputePlan(
        {"10000", "6", "3", loan::Frequency::Semiannual, loan::PaymentTiming::EndOfPeriod});
    loan::Plan failing = plan;
    failing.results.instalmentCount = 240;
    if (gridCutBack)
        failing.instalments.clear();
    if (fileSizeLimit > 0)
        failing = loan::ComputePlan({"100000", "5", "20"}); // a whole plan, of five pages
    rlimit unlimited = {};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &unlimited) == 0);
    const auto xfsz = std::signal(SIGXFSZ, fileSizeLimit > 0 ? SIG_IGN : SIG_DFL);
    const auto restore = [&] {
        ::setrlimit(RLIMIT_FSIZE, &unlimited);
        std::signal(SIGXFSZ, xfsz);
    };
    const auto restoreOnFailure = qScopeGuard(restore);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString failedPath =
        outputFolderMissing ? dir.filePath("missing/plan.pdf") : dir.filePath("plan.pdf");
    QFile earlier(dir.filePath("plan.pdf"));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier plan");
    earlier.close();

    QPrinter printer(QPrinter::HighResolution);
    PrintToPdf(printer, failedPath);
    if (fileSizeLimit > 0) {
        const rlimit limited = {rlim_t(fileSizeLimit), unlimited.rlim_max};
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &limited) == 0);
    }
    QCOMPARE(print::PrintPlanOn(printer, failing, print::PrintStyle{{"."}}),
             print::PrintOutcome::Failed);
    restore();
    QVERIFY(!QFile::exists(dir.filePath("missing/plan.pdf")));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"plan.pdf"});
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("an earlier plan"));
    earlier.close();

    PrintToPdf(printer, dir.filePath("next.pdf"));
    QCOMPARE(print::PrintPlanOn(printer, plan, print::PrintStyle{{"."}}),
             print::PrintOutcome::Printed);
    const PdfWords pdf = ReadPdfWords(dir.filePath("next.pdf"));
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    const QString differences = CompareWithRecording(pdf, plan, ".", printer);
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
}

void TestPrint::extraPageFollowsThePlan() {
    const loan::Plan plan = loan::ComputePlan({"100000", "5", "20"});
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QPrinter printer(QPrinter::HighResolution);
    const QString plain = dir.filePath("plain.pdf");
    const QString extra = dir.filePath("extra.pdf");
    QCOMPARE(print::SavePlanAsPdf(plain, printer.pageLayout(), plan, print::PrintStyle{{"."}}),
             print::PrintOutcome::Printed);

    print::PrintStyle style{{"."}};
    QRectF drawnIn;
    style.extraPage = [&drawnIn](QPainter &painter, const QRectF &area) {
        drawnIn = area;
        painter.drawRect(area.adjusted(10, 10, -10, -10));
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("Grafico di prova"));
    };
    QCOMPARE(print::SavePlanAsPdf(extra, printer.pageLayout(), plan, style),
             print::PrintOutcome::Printed);
    QVERIFY(!drawnIn.isEmpty());

    // The plan's five pages as they were, then the drawing alone on a sixth.
    const QList<QStringList> before = WordsByPage(ReadPdfWords(plain));
    const QList<QStringList> after = WordsByPage(ReadPdfWords(extra));
    QCOMPARE(before.size(), 5);
    QCOMPARE(after.size(), 6);
    QCOMPARE(after.mid(0, 5), before);
    QCOMPARE(after[5], QStringList({"Grafico", "di", "prova"}));

    // The preview counts it too.
    const print::PlanPages pages(printer.pageLayout(), plan, style);
    QCOMPARE(pages.PageCount(), 6);
}

void TestPrint::bankTermsPlanPrintsEveryRow_data() {
    QTest::addColumn<bool>("dates");
    QTest::addColumn<int>("prepayments");
    QTest::addRow("due dates and a prepayment") << true << 1;
    QTest::addRow("no dates, prepayments across pages") << false << 5;
}

void TestPrint::bankTermsPlanPrintsEveryRow() {
    QFETCH(bool, dates);
    QFETCH(int, prepayments);
    loan::PlanRequest request{"100000", "5", "20"};
    if (dates)
        request.firstDueDate = loan::ParseIsoDate("2025-01-31");
    request.upfrontCosts = 1500;
    for (int i = 0; i < prepayments; ++i)
        request.prepayments.push_back({1000, 55 + 10 * i}); // from the first page on
    const loan::Plan plan = loan::ComputePlan(request);
    QVERIFY(plan.HasFigures());

    print::PrintStyle style{{"."}};
    style.results = loan::ResultSet::WithBankTerms;
    RecordingSurface surface(1);
    QVERIFY(print::PrintPlan(surface, plan, style));

    // Every row once, in order: its number (or "anticipo") at the line's start, then the
    // due date when there are dates, and the balance owed as its last text.
    const std::span<const loan::ScheduleColumn> columns = loan::ScheduleColumns(plan);
    QCOMPARE(columns.size(), dates ? 6U : 5U);
    QStringList numbers;
    QStringList owed;
    int pageTurns = 0;
    for (qsizetype i = 0; i < surface.texts.size(); ++i) {
        const RecordingSurface::Placed &placed = surface.texts[i];
        if (placed.text == QStringLiteral("continua..."))
            ++pageTurns;
        if (placed.x == 4 && i + 1 < surface.texts.size() && surface.texts[i + 1].y == placed.y &&
            surface.texts[i + 1].x > 4 && placed.text != QStringLiteral("Rata n°")) {
            numbers << placed.text.trimmed();
            owed << surface.texts[i + columns.size() - 1].text;
        }
    }
    const qsizetype rows = static_cast<qsizetype>(plan.instalments.size());
    QCOMPARE(numbers.size(), rows);
    QCOMPARE(numbers.count(QStringLiteral("anticipo")), prepayments);
    QCOMPARE(numbers.value(55), QStringLiteral("anticipo")); // after instalment 55
    QCOMPARE(owed.last(), QStringLiteral("0.00"));
    // 60 rows a page, the first page fewer by its lines of terms.
    QCOMPARE(surface.pageCount(), pageTurns + 1);
    QVERIFY(surface.pageCount() >= (rows + 59) / 60);
    QVERIFY(surface.pageCount() <= (rows + 59) / 60 + 1);
    // No page taller than the 65 lines reserved below the top (4 cells; a line is 1
    // here), the first one filled to the last line as every other but the last.
    for (int page = 0; page < surface.pageCount(); ++page) {
        double bottom = 0;
        for (const RecordingSurface::Placed &placed : surface.texts) {
            if (placed.page == page)
                bottom = std::max(bottom, placed.y + 1 - 4);
        }
        if (page + 1 < surface.pageCount())
            QCOMPARE(bottom, 65.0);
        else
            QVERIFY2(bottom <= 65, qPrintable(QString::number(bottom)));
    }
    // The terms on the first page.
    QStringList firstPage;
    for (const RecordingSurface::Placed &placed : surface.texts) {
        if (placed.page == 0)
            firstPage << placed.text;
    }
    QVERIFY(firstPage.contains(QStringLiteral("Spese iniziali: 1500.00 Euro")));
    QVERIFY(firstPage.contains(QStringLiteral("TAE: 5.12 %")));
    QVERIFY(firstPage.contains(dates ? QStringLiteral("Rate mensili, prima scadenza il 2025-01-31.")
                                     : QStringLiteral("Rate mensili.")));
    QCOMPARE(firstPage.contains(QStringLiteral("Scadenza")), dates);
}

void TestPrint::plansOfEveryKindOnPaper_data() {
    QTest::addColumn<bool>("italian");
    QTest::addColumn<QString>("disbursement"); // with a first due date on 2025-03-01
    QTest::addColumn<bool>("commercialYear");
    QTest::addColumn<bool>("prepayment");
    QTest::addColumn<bool>("byYear");
    QTest::addColumn<QStringList>("lines"); // each a whole line of the PDF, words by blanks

    const QString rowTen = QStringLiteral("10 500.00 10000.00 100000.00 0.00");
    QTest::addRow("Italian, annual")
        << true << QString() << false << false << false
        << QStringList{"Prima rata: 15000.00 Euro", "Ultima rata: 10500.00 Euro", rowTen};
    QTest::addRow("pre-amortisation, civil year")
        << false << "2025-01-20" << false << false << false
        << QStringList{"Erogazione il 2025-01-20, preammortamento di 12 giorni, anno civile "
                       "(365 giorni).",
                       "preammortamento 2025-02-01 164.38 0.00 0.00 100000.00",
                       "1 2025-03-01 416.67 243.29 243.29 99756.71"};
    QTest::addRow("pre-amortisation, commercial year")
        << false << "2025-01-20" << true << false << false
        << QStringList{"Erogazione il 2025-01-20, preammortamento di 12 giorni, anno "
                       "commerciale (360 giorni).",
                       "preammortamento 2025-02-01 166.67 0.00 0.00 100000.00"};
    QTest::addRow("prepayment: the contract's TAEG and the scenario's")
        << false << QString() << false << true << false
        << QStringList{"TAEG: 5.31 %", "TAEG dello scenario: 5.32 %"};
    QTest::addRow("Italian, by year")
        << true << QString() << false << false << true
        << QStringList{"Periodo Importo pagato Quota interessi Spese Quota capitale Capitale da "
                       "restituire",
                       "rata 1 15000.00 5000.00 0.00 10000.00 90000.00",
                       "anno 10 10500.00 500.00 0.00 10000.00 0.00",
                       "Totale 127500.00 27500.00 0.00 100000.00 0.00"};
    QTest::addRow("pre-amortisation, by year")
        << false << "2025-01-20" << false << false << true
        << QStringList{"preammortamento 2025-02-01 164.38 164.38 0.00 0.00 100000.00",
                       "rata 5 2025-07-01 659.96 412.59 0.00 247.37 98773.38",
                       "anno 20 2045-02-01 7919.47 210.38 0.00 7709.09 0.00",
                       "Totale 158553.76 58553.76 0.00 100000.00 0.00"};
}

// The kinds of plan a bank offers, printed to a PDF and read back: their results and
// rows where a reader looks for them, and no text running into the next column's.
void TestPrint::plansOfEveryKindOnPaper() {
    QFETCH(bool, italian);
    QFETCH(QString, disbursement);
    QFETCH(bool, commercialYear);
    QFETCH(bool, prepayment);
    QFETCH(bool, byYear);
    QFETCH(QStringList, lines);
    loan::PlanRequest request{"100000", "5", italian ? "10" : "20",
                              italian ? loan::Frequency::Annual : loan::Frequency::Monthly};
    if (italian)
        request.type = loan::PlanType::Italian;
    if (!disbursement.isEmpty()) {
        request.firstDueDate = loan::ParseIsoDate("2025-03-01");
        request.disbursement = loan::ParseIsoDate(disbursement.toStdString());
    }
    if (commercialYear)
        request.dayCount = loan::DayCount::Commercial;
    if (prepayment) {
        request.upfrontCosts = 1500;
        request.prepayments.push_back({10000, 24});
    }
    const loan::Plan plan = loan::ComputePlan(request);
    QVERIFY(plan.HasFigures());

    print::PrintStyle style{{"."}};
    style.results = loan::ResultSet::WithBankTerms;
    if (byYear)
        style.view = loan::PlanView::ByYear;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("plan.pdf");
    QPrinter printer(QPrinter::HighResolution);
    QCOMPARE(print::SavePlanAsPdf(path, printer.pageLayout(), plan, style),
             print::PrintOutcome::Printed);
    const PdfWords pdf = ReadPdfWords(path);
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));

    QStringList read;
    for (int page = 0; page < pdf.pages.size(); ++page) {
        for (const QList<PdfWord> &line : LinesOfPage(pdf, page)) {
            QStringList words;
            for (qsizetype i = 0; i < line.size(); ++i) {
                words << line[i].text;
                if (i > 0)
                    QVERIFY2(line[i - 1].xMax < line[i].xMin,
                             qPrintable(line[i - 1].text + u'/' + line[i].text));
            }
            read << words.join(u' ');
        }
    }
    for (const QString &line : lines)
        QVERIFY2(read.contains(line), qPrintable(line));

    // The preview lays out the same pages.
    const print::PlanPages pages(printer.pageLayout(), plan, style);
    QCOMPARE(pages.PageCount(), static_cast<int>(pdf.pages.size()));
}

QTEST_MAIN(TestPrint)
#include "tst_print.moc"
