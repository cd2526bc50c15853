#include "ui/help_window.h"

#include "common/program_info.h"
#include "qttext/utf8_text.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace ui {

namespace {

using qttext::FromUtf8;

// A picture's own size, kept in its format: the width it is shown at changes with the
// window's.
constexpr int kNaturalWidth = QTextFormat::UserProperty;
constexpr int kNaturalHeight = QTextFormat::UserProperty + 1;

// The file inside the program that an address of the guide names.
QString ResourcePath(const QUrl &address) {
    return u':' + address.path();
}

// A link the window can follow: a page the program holds, or an address for the web
// browser.
bool CanFollow(const QUrl &address) {
    return address.scheme() != QStringLiteral("qrc") || QFile::exists(ResourcePath(address));
}

// A run of a page's text in one format.
struct Span {
    int position = 0;
    int length = 0;
    QTextCharFormat format;
};

// The runs of a page whose format passes a test, gathered before any is changed.
template <typename Test> std::vector<Span> SpansOf(const QTextDocument &page, Test test) {
    std::vector<Span> spans;
    for (QTextBlock block = page.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (test(fragment.charFormat())) {
                spans.push_back({fragment.position(), fragment.length(), fragment.charFormat()});
            }
        }
    }
    return spans;
}

void Reformat(QTextDocument *page, const Span &span) {
    QTextCursor cursor(page);
    cursor.setPosition(span.position);
    cursor.setPosition(span.position + span.length, QTextCursor::KeepAnchor);
    cursor.setCharFormat(span.format);
}

// The line under the guide: the program's version, credit and address.
QString AboutLine() {
    return QStringLiteral("<hr><p>%1 versione %2, %3, %4.</p>")
        .arg(FromUtf8(loan::kProgramName), QStringLiteral(PIANORATE_VERSION),
             FromUtf8(loan::kAuthorCredit), FromUtf8(loan::kWebAddress));
}

// Shows the guide's Markdown pages as the web shows them, at the dialog's scale.
class GuideBrowser : public QTextBrowser {
public:
    explicit GuideBrowser(QWidget *parent)
        : QTextBrowser(parent) {
        setOpenExternalLinks(true);
        connect(this, &QTextBrowser::sourceChanged, this, &GuideBrowser::PageShown);
    }

protected:
    bool viewportEvent(QEvent *event) override {
        if (event->type() == QEvent::Resize) {
            FitPictures();
        }
        return QTextBrowser::viewportEvent(event);
    }

private:
    // Called for every page shown: by a link, the history keys or the dialog itself. Each
    // comes freshly read: once a page has been changed, as each is here, the browser reads
    // it again even for a move within it.
    void PageShown(const QUrl &address) {
        page_ = address.adjusted(QUrl::RemoveFragment);
        NameHeadings();
        UnlinkWhatCannotBeFollowed();
        WrapExamples();
        FitPictures();
        if (page_ == GuideAddress()) {
            QTextCursor end(document());
            end.movePosition(QTextCursor::End);
            end.insertHtml(AboutLine());
        }
        // The page was loaded before its headings had names to scroll to.
        if (address.hasFragment()) {
            scrollToAnchor(address.fragment());
        }
    }

    // Each heading gets the anchor the web gives it (the second of the same name "-1"),
    // and the sizes of the old HTML guide's headings, a step below a web page's.
    void NameHeadings() {
        QHash<QString, int> seen;
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
            const int level = block.blockFormat().headingLevel();
            if (level == 0) {
                continue;
            }
            QString anchor = HeadingAnchor(block.text());
            const int count = seen[anchor]++;
            if (count > 0) {
                anchor += u'-' + QString::number(count);
            }
            QTextCursor heading(block);
            heading.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            QTextCharFormat format;
            format.setAnchor(true);
            format.setAnchorNames({anchor});
            format.setProperty(QTextFormat::FontSizeAdjustment, std::max(0, 3 - level));
            heading.mergeCharFormat(format);
        }
    }

    // A link to a file of the sources that the program does not hold (the manual page's
    // source, a developer's page) stays as plain words.
    void UnlinkWhatCannotBeFollowed() {
        const auto unfollowable = [this](const QTextCharFormat &format) {
            return format.isAnchor() && !format.anchorHref().isEmpty() &&
                   !CanFollow(page_.resolved(QUrl(format.anchorHref())));
        };
        for (Span link : SpansOf(*document(), unfollowable)) {
            link.format.clearProperty(QTextFormat::AnchorHref);
            link.format.clearProperty(QTextFormat::IsAnchor);
            link.format.clearForeground();
            link.format.setFontUnderline(false);
            Reformat(document(), link);
        }
    }

    // An example's lines, kept whole on the web, wrap at the dialog's width rather than
    // run out of sight.
    void WrapExamples() {
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
            if (block.blockFormat().nonBreakableLines()) {
                QTextBlockFormat format;
                format.setNonBreakableLines(false);
                QTextCursor(block).mergeBlockFormat(format);
            }
        }
    }

    // Each picture at its own size, or narrower to fit the page: a screenshot is wider than
    // the dialog. The room is the page's with its scroll bar shown, which fitting the
    // pictures may show or hide.
    void FitPictures() {
        const QScrollBar *bar = verticalScrollBar();
        const qreal room = viewport()->width() - (bar->isVisible() ? 0 : bar->sizeHint().width()) -
                           2 * document()->documentMargin() - 1;
        if (room <= 0) {
            return;
        }
        const auto isPicture = [](const QTextCharFormat &format) { return format.isImageFormat(); };
        for (Span picture : SpansOf(*document(), isPicture)) {
            QTextImageFormat format = picture.format.toImageFormat();
            if (!format.hasProperty(kNaturalWidth)) {
                const QImage image(ResourcePath(page_.resolved(QUrl(format.name()))));
                format.setProperty(kNaturalWidth, image.width());
                format.setProperty(kNaturalHeight, image.height());
            }
            const qreal width = format.intProperty(kNaturalWidth);
            const qreal shown = std::min(width, room);
            if (width <= 0 ||
                (format.hasProperty(QTextFormat::ImageWidth) && format.width() == shown)) {
                continue;
            }
            format.setWidth(shown);
            format.setHeight(format.intProperty(kNaturalHeight) * shown / width);
            picture.format = format;
            Reformat(document(), picture);
        }
    }

    QUrl page_;
};

} // namespace

QUrl GuideAddress() {
    return QUrl(QStringLiteral("qrc:/guida/guida.md"));
}

QString HeadingAnchor(const QString &heading) {
    QString anchor;
    for (const QChar c : heading.trimmed().toLower()) {
        if (c == u' ') {
            anchor += u'-';
        } else if (c == u'-' || c == u'_' || c.isLetterOrNumber() || c.isMark()) {
            anchor += c;
        }
    }
    return anchor;
}

HelpWindow::HelpWindow(QWidget *parent)
    : QDialog(parent) {
    // The window's own font, which the start-up scaled, before the guide takes its size.
    if (parent != nullptr) {
        setFont(parent->font());
    }
    setWindowTitle(QStringLiteral("Guida di ") + FromUtf8(loan::kProgramName));
    auto *text = new GuideBrowser(this);
    text->setAccessibleName(windowTitle());
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(buttons);
    // Wide enough for the guide's lines at the window's own font.
    resize(fontMetrics().averageCharWidth() * 80, fontMetrics().height() * 36);
    text->setSource(GuideAddress());
}

} // namespace ui
