// The guide that F1 shows, read from the docs' Markdown built into the program: its links
// followed from the keyboard land on their sections and pages, the history keys come
// back, a link to a file the program does not hold is plain words, the screenshots load
// and fit the dialog, and the figures it names are the program's own.
#include "calc/plan.h"
#include "ui/help_window.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtTest>

namespace {

// Every link of the page shown, in the order Tab reaches them.
QStringList LinksOf(const QTextDocument &page) {
    QStringList links;
    for (QTextBlock block = page.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor() && !format.anchorHref().isEmpty() &&
                (links.isEmpty() || links.back() != format.anchorHref())) {
                links << format.anchorHref();
            }
        }
    }
    return links;
}

// The heading of a page that bears an anchor name, or an invalid block.
QTextBlock HeadingNamed(const QTextDocument &page, const QString &anchor) {
    for (QTextBlock block = page.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); block.blockFormat().headingLevel() > 0 && !it.atEnd(); ++it) {
            if (it.fragment().charFormat().anchorNames().contains(anchor)) {
                return block;
            }
        }
    }
    return {};
}

struct Picture {
    QString name;
    qreal width = 0;
};

QList<Picture> PicturesOf(const QTextDocument &page) {
    QList<Picture> pictures;
    for (QTextBlock block = page.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat()) {
                pictures.push_back({format.toImageFormat().name(), format.toImageFormat().width()});
            }
        }
    }
    return pictures;
}

} // namespace

class TestGuide : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void linksOfTheGuideLeadToTheirSection_data();
    void linksOfTheGuideLeadToTheirSection();
    void pagesLinkedOpenAndTheHistoryKeysComeBack();
    void linksToFilesNotHeldArePlainWords();
    void picturesLoadAndFitTheDialog();
    void figuresAreTheProgramsOwn();
    void headingAnchorsAreTheWebs_data();
    void headingAnchorsAreTheWebs();

private:
    // Tabs through the page shown to the link to `target`, and presses Enter on it.
    void Follow(const QString &target);

    std::unique_ptr<ui::HelpWindow> guide_;
    QTextBrowser *text_ = nullptr;
};

void TestGuide::init() {
    guide_ = std::make_unique<ui::HelpWindow>();
    guide_->show();
    QVERIFY(QTest::qWaitForWindowExposed(guide_.get()));
    text_ = guide_->findChild<QTextBrowser *>();
    QVERIFY(text_);
    QCOMPARE(text_->source(), ui::GuideAddress());
    text_->setFocus();
}

void TestGuide::cleanup() {
    guide_.reset();
}

void TestGuide::Follow(const QString &target) {
    // Tab stops on each link in turn, whatever the focus before.
    for (int step = 0; step < 200; ++step) {
        QTest::keyClick(text_, Qt::Key_Tab);
        if (text_->textCursor().charFormat().anchorHref() == target) {
            QTest::keyClick(text_, Qt::Key_Return);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("Tab never reached the link to ") + target));
}

void TestGuide::linksOfTheGuideLeadToTheirSection_data() {
    QTest::addColumn<QString>("link");
    ui::HelpWindow guide;
    const QStringList links = LinksOf(*guide.findChild<QTextBrowser *>()->document());
    QVERIFY(links.size() > 10);
    for (const QString &link : links) {
        if (link.startsWith(u'#')) {
            QTest::newRow(qPrintable(link)) << link;
        }
    }
}

void TestGuide::linksOfTheGuideLeadToTheirSection() {
    QFETCH(QString, link);
    Follow(link);
    QCOMPARE(text_->source(), ui::GuideAddress().resolved(QUrl(link)));
    const QTextBlock heading = HeadingNamed(*text_->document(), link.mid(1));
    QVERIFY2(heading.isValid(), qPrintable(link));
    // The heading is in view: at the top, or the page is scrolled to its end.
    const QRectF place = text_->document()->documentLayout()->blockBoundingRect(heading);
    const QScrollBar *bar = text_->verticalScrollBar();
    QVERIFY2(bar->value() > 0, qPrintable(link));
    QVERIFY(place.top() >= bar->value() - 1);
    QVERIFY(place.bottom() <= bar->value() + text_->viewport()->height());
    QVERIFY(qAbs(place.top() - bar->value()) <= 1 || bar->value() == bar->maximum());
    // The page is the guide as it was shown: its version line once.
    QCOMPARE(text_->toPlainText().count(QStringLiteral("versione " PIANORATE_VERSION)), 1);
}

void TestGuide::pagesLinkedOpenAndTheHistoryKeysComeBack() {
    Follow(QStringLiteral("command-line.md"));
    QCOMPARE(text_->source().fileName(), QStringLiteral("command-line.md"));
    const QString page = text_->toPlainText();
    QVERIFY2(page.startsWith(QStringLiteral("La riga di comando")), qPrintable(page.left(80)));
    QVERIFY(page.contains(QStringLiteral("--confronto-tassi")));
    // A link from that page back to a section of the guide.
    Follow(QStringLiteral("guida.md#i-file"));
    QCOMPARE(text_->source(), ui::GuideAddress().resolved(QUrl(QStringLiteral("#i-file"))));
    QVERIFY(HeadingNamed(*text_->document(), QStringLiteral("i-file")).isValid());

    // Alt+Left twice: the command line's page, then the guide as it was first shown, its
    // version line once.
    const QString version = QStringLiteral("versione " PIANORATE_VERSION);
    QTest::keyClick(text_, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(text_->source().fileName(), QStringLiteral("command-line.md"));
    QTest::keyClick(text_, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(text_->source(), ui::GuideAddress());
    QCOMPARE(text_->toPlainText().count(version), 1);
    QVERIFY(HeadingNamed(*text_->document(), QStringLiteral("i-tasti")).isValid());
    QTest::keyClick(text_, Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(text_->source().fileName(), QStringLiteral("command-line.md"));
    QVERIFY(!text_->toPlainText().contains(version));
}

void TestGuide::linksToFilesNotHeldArePlainWords() {
    Follow(QStringLiteral("command-line.md"));
    QCOMPARE(text_->source().fileName(), QStringLiteral("command-line.md"));
    const QTextCursor words = text_->document()->find(QStringLiteral("resources/man/pianorate.1"));
    QVERIFY(!words.isNull());
    QVERIFY(!words.charFormat().isAnchor());
    for (const QString &link : LinksOf(*text_->document())) {
        const QUrl target = text_->source().resolved(QUrl(link));
        QVERIFY2(target.scheme() != QStringLiteral("qrc") || QFile::exists(u':' + target.path()),
                 qPrintable(link));
    }
}

void TestGuide::picturesLoadAndFitTheDialog() {
    const QList<Picture> pictures = PicturesOf(*text_->document());
    QCOMPARE(pictures.size(), 4);
    for (const Picture &picture : pictures) {
        const QImage image(u':' + ui::GuideAddress().resolved(QUrl(picture.name)).path());
        QVERIFY2(!image.isNull(), qPrintable(picture.name));
        QVERIFY(picture.width > 0 && picture.width <= image.width());
    }
    // Each as wide as the page at most, once the dialog has settled (its scroll bar shown).
    const auto fit = [this] {
        const QList<Picture> shown = PicturesOf(*text_->document());
        return std::all_of(shown.begin(), shown.end(), [this](const Picture &picture) {
            return picture.width > 0 && picture.width < text_->viewport()->width();
        });
    };
    QTRY_VERIFY(fit());
    QCOMPARE(text_->horizontalScrollBar()->maximum(), 0);

    // Narrower, the pictures follow; wider than they are, they keep their own size.
    const qreal before = PicturesOf(*text_->document()).front().width;
    guide_->resize(guide_->width() / 2, guide_->height());
    QTRY_VERIFY(fit() && PicturesOf(*text_->document()).front().width < before);
    QTRY_COMPARE(text_->horizontalScrollBar()->maximum(), 0);
    guide_->resize(2000, guide_->height());
    QTRY_COMPARE(PicturesOf(*text_->document()).front().width,
                 qreal(QImage(QStringLiteral(":/guida/images/main-window.png")).width()));
}

void TestGuide::figuresAreTheProgramsOwn() {
    const QString text = text_->toPlainText();
    QVERIFY(text.contains(QString::number(loan::kMaxInstalments) + QStringLiteral(" rate")));
    QVERIFY(text.contains(QStringLiteral("versione " PIANORATE_VERSION)));
    QVERIFY(text.trimmed().endsWith(QStringLiteral("www.pianorate.example.")));
}

void TestGuide::headingAnchorsAreTheWebs_data() {
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("anchor");
    QTest::newRow("words") << "La riga di comando"
                           << "la-riga-di-comando";
    QTest::newRow("apostrophe and capitals") << "L'anteprima"
                                             << "lanteprima";
    QTest::newRow("punctuation, accents, digits") << "Perché 2 rate? «Sì», (no)!"
                                                  << "perché-2-rate-sì-no";
    QTest::newRow("hyphen, underscore, two blanks") << "a-b_c  d"
                                                    << "a-b_c--d";
}

void TestGuide::headingAnchorsAreTheWebs() {
    QFETCH(QString, heading);
    QFETCH(QString, anchor);
    QCOMPARE(ui::HeadingAnchor(heading), anchor);
}

QTEST_MAIN(TestGuide)
#include "tst_guide.moc"
