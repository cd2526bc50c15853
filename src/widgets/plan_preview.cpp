/*
 * Shows the print preview of a plan in a dialog. PlanPreview owns a PlanPages layout, built from
 * the printer's page layout, the plan and the style, and hands a raw pointer to PagesView.
 * PagesView is a scroll area that stacks the pages, paints only the visible ones and handles zoom
 * and fit. The toolbar's fit, zoom and page buttons drive the view. The view reports scrolling
 * through `moved`, which updates the page spin box with its signals blocked, and reports each
 * painted page through `pagePainted`. Page setup rebuilds the layout through LayOut, and the print
 * button sets printAsked_ and accepts the dialog.
 */
#include "widgets/plan_preview.h"

#include "print/plan_pages.h"

#include <QAbstractScrollArea>
#include <QActionGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace widgets {

// The pages one under the other on a dark ground, as large as the zoom makes them. Only
// the pages in view are painted, each time the view is.
class PagesView : public QAbstractScrollArea {
public:
    // Width and WholePage recompute the zoom at each resize; None keeps the zoom that Zoom set.
    enum class Fit { Width, WholePage, None };

    explicit PagesView(QWidget *parent)
        : QAbstractScrollArea(parent) {
        // With the bar always shown, the viewport's width does not change when the pages start or
        // stop overflowing, which would otherwise change a width fit again.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setFocusPolicy(Qt::StrongFocus);
    }

    // The pages are not owned. Refit recomputes the zoom and the scroll ranges.
    void SetPages(print::PlanPages *pages) {
        pages_ = pages;
        Refit();
    }

    void SetFit(Fit fit) {
        fit_ = fit;
        Refit();
    }

    void Zoom(double by) {
        fit_ = Fit::None;
        // Leaves any fit and multiplies the zoom, clamped to 0.05 to 10. For example, five steps
        // of 0.8 from 1 give 0.328.
        KeepingPlace([this, by] { zoom_ = std::clamp(zoom_ * by, kMinZoom, kMaxZoom); });
    }

    // Scrolls the page (counted from 0) into the middle of the view, or its top to the
    // top of the view when it is taller.
    void ShowPage(int page) {
        const int height = SheetSize().height();
        // Page p's top lies at Gap + p * Stride. With a gap of 16 and a sheet height of 800, page
        // 2's top is 1648. In a 600-pixel view the value is 1632, which leaves one gap above the
        // page.
        const int top = Gap() + page * Stride();
        const int value = height > viewport()->height()
                              ? top - Gap()
                              : top + height / 2 - viewport()->height() / 2;
        verticalScrollBar()->setValue(value);
    }

    // The page (counted from 0) in the middle of the view.
    int PageInView() const {
        if (pages_ == nullptr || pages_->PageCount() == 0) {
            return 0;
        }
        // The middle of the view in content coordinates. With a middle of 1700, a gap of 16 and a
        // stride of 816, (1700 - 8) / 816 gives page 2.
        const int middle = verticalScrollBar()->value() + viewport()->height() / 2;
        return std::clamp((middle - Gap() / 2) / Stride(), 0, pages_->PageCount() - 1);
    }

    // Set by PlanPreview; an empty function is skipped.
    std::function<void(int page)> pagePainted; // counted from 0
    std::function<void()> moved;

protected:
    void paintEvent(QPaintEvent *event) override {
        QPainter painter(viewport());
        painter.fillRect(event->rect(), palette().color(QPalette::Dark));
        if (pages_ == nullptr) {
            return;
        }
        const QSize sheet = SheetSize();
        const int top = verticalScrollBar()->value();
        // The sheet is centred when it fits with a gap on each side; otherwise it follows the
        // horizontal scroll bar.
        const int left = sheet.width() + 2 * Gap() <= viewport()->width()
                             ? (viewport()->width() - sheet.width()) / 2
                             : Gap() - horizontalScrollBar()->value();
        // Starts at the first page that can be visible and stops at the first page whose top lies
        // below the view.
        for (int page = std::max(0, (top - Gap()) / Stride()); page < pages_->PageCount(); ++page) {
            const QRect rect(QPoint(left, Gap() + page * Stride() - top), sheet);
            if (rect.top() >= viewport()->height()) {
                break;
            }
            // Skips pages outside the region to repaint.
            if (!event->region().intersects(rect)) {
                continue;
            }
            painter.fillRect(rect, Qt::white);
            painter.setPen(palette().color(QPalette::Shadow));
            painter.drawRect(rect.adjusted(0, 0, -1, -1));
            // The plan's own colour, whatever the desktop's text colour.
            painter.setPen(Qt::black);
            pages_->PaintPage(painter, page, rect);
            if (pagePainted) {
                pagePainted(page);
            }
        }
    }

    void resizeEvent(QResizeEvent *event) override {
        QAbstractScrollArea::resizeEvent(event);
        Refit();
    }

    // dx and dy are ignored: every position is derived from the scroll bars, so the whole viewport
    // is repainted.
    void scrollContentsBy(int, int) override {
        viewport()->update();
        if (moved) {
            moved();
        }
    }

    void keyPressEvent(QKeyEvent *event) override {
        // Home and End (with Ctrl or without) go to the first and the last page.
        if (pages_ != nullptr && (event->modifiers() & ~Qt::ControlModifier) == 0) {
            if (event->key() == Qt::Key_Home) {
                ShowPage(0);
                return;
            }
            if (event->key() == Qt::Key_End) {
                ShowPage(pages_->PageCount() - 1);
                return;
            }
        }
        QAbstractScrollArea::keyPressEvent(event);
    }

private:
    static constexpr double kMinZoom = 0.05; // pixels a point
    static constexpr double kMaxZoom = 10;

    QSizeF PaperPoints() const {
        return pages_ != nullptr ? pages_->Layout().fullRectPoints().size() : QSizeF(595, 842);
    }
    // At least one pixel each way, so the stride is never smaller than the gap.
    QSize SheetSize() const { return (PaperPoints() * zoom_).toSize().expandedTo({1, 1}); }
    // The gap follows the font, not the zoom.
    int Gap() const { return fontMetrics().height(); }
    int Stride() const { return SheetSize().height() + Gap(); }

    // Changes the zoom by `change`, keeping the same place of the same page in the middle
    // of the view; a view at the top of the first page stays there.
    void KeepingPlace(const std::function<void()> &change) {
        const bool atTop = verticalScrollBar()->value() == 0;
        const double middle = verticalScrollBar()->value() + viewport()->height() / 2.0;
        // The middle of the view as a fractional page position. For example, a middle of 1240 with
        // a gap of 16 and a stride of 816 gives 1.5. After the zoom, with a stride of 416, the
        // same place sits at 16 + 624 = 640.
        const double pages = (middle - Gap()) / Stride();
        change();
        // The ranges must grow first, or setValue would be clamped to the old range.
        UpdateScrollBars();
        verticalScrollBar()->setValue(
            atTop ? 0
                  : static_cast<int>(
                        std::lround(Gap() + pages * Stride() - viewport()->height() / 2.0)));
        viewport()->update();
    }

    void Refit() {
        const QSizeF paper = PaperPoints();
        // Leaves one gap on each side. For example, a view 800 pixels wide with a gap of 16 and
        // paper 595 points wide gives (800 - 32) / 595, about 1.29.
        const double room = 2.0 * Gap();
        const double byWidth = (viewport()->width() - room) / paper.width();
        const double byHeight = (viewport()->height() - room) / paper.height();
        // Runs through KeepingPlace even under Fit::None, so the scroll ranges follow resizes and
        // new pages.
        KeepingPlace([&] {
            if (fit_ == Fit::Width) {
                zoom_ = std::clamp(byWidth, kMinZoom, kMaxZoom);
            } else if (fit_ == Fit::WholePage) {
                zoom_ = std::clamp(std::min(byWidth, byHeight), kMinZoom, kMaxZoom);
            }
        });
    }

    void UpdateScrollBars() {
        const QSize sheet = SheetSize();
        const int pageCount = pages_ != nullptr ? pages_->PageCount() : 0;
        // One leading gap, then each page with the gap after it.
        const int height = Gap() + pageCount * Stride();
        const int width = sheet.width() + 2 * Gap();
        verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
        verticalScrollBar()->setPageStep(viewport()->height());
        verticalScrollBar()->setSingleStep(std::max(1, fontMetrics().height() * 2));
        horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
        horizontalScrollBar()->setPageStep(viewport()->width());
        horizontalScrollBar()->setSingleStep(std::max(1, fontMetrics().height() * 2));
    }

    print::PlanPages *pages_ = nullptr;
    Fit fit_ = Fit::Width;
    double zoom_ = 1; // pixels a point
};

PlanPreview::PlanPreview(QPrinter &printer, std::shared_ptr<const loan::Plan> plan,
                         print::PrintStyle style, QWidget *parent)
    : QDialog(parent)
    , printer_(printer)
    , plan_(std::move(plan))
    , style_(std::move(style))
    , view_(new PagesView(this))
    , pageNumber_(new QSpinBox(this))
    , pageCount_(new QLabel(this)) {
    setWindowTitle(QStringLiteral("Anteprima di stampa"));
    view_->setAccessibleName(QStringLiteral("Pagine del piano di restituzione"));
    pageNumber_->setAccessibleName(QStringLiteral("Pagina"));
    pageNumber_->setToolTip(QStringLiteral("Pagina"));

    auto *tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The action is the connection's context, so the connection ends with the action.
    const auto add = [tools](const QString &text, const QString &tip,
                             const std::function<void()> &run) {
        QAction *action = tools->addAction(text);
        action->setToolTip(tip);
        connect(action, &QAction::triggered, action, run);
        return action;
    };

    // Printing first: on a narrow screen the toolbar's last buttons fold away.
    add(QStringLiteral("Stampa…"), QStringLiteral("Stampa il piano (Ctrl+P)"), [this] {
        printAsked_ = true;
        // Closes the dialog with printAsked_ already set.
        accept();
    })->setShortcut(QKeySequence::Print);
    add(QStringLiteral("Imposta pagina…"), QStringLiteral("Carta, orientamento e margini"),
        [this] { SetUpPage(); });
    tools->addSeparator();

    auto *fits = new QActionGroup(this);
    // ExclusiveOptional lets a zoom leave both fit buttons unchecked.
    fits->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    QAction *fitWidth =
        add(QStringLiteral("Adatta larghezza"), QStringLiteral("Adatta le pagine alla larghezza"),
            [this] { view_->SetFit(PagesView::Fit::Width); });
    QAction *fitPage = add(QStringLiteral("Pagina intera"), QStringLiteral("Mostra pagine intere"),
                           [this] { view_->SetFit(PagesView::Fit::WholePage); });
    for (QAction *fit : {fitWidth, fitPage}) {
        fit->setCheckable(true);
        fits->addAction(fit);
    }
    fitWidth->setChecked(true);
    // Clears the checked fit, so the toolbar matches the view's Fit::None.
    const auto zoom = [this, fits](double by) {
        if (QAction *checked = fits->checkedAction()) {
            checked->setChecked(false);
        }
        view_->Zoom(by);
    };
    add(QStringLiteral("Riduci"), QStringLiteral("Riduci (Ctrl+-)"), [zoom] {
        zoom(0.8);
    })->setShortcut(QKeySequence::ZoomOut);
    add(QStringLiteral("Ingrandisci"), QStringLiteral("Ingrandisci (Ctrl++)"), [zoom] {
        zoom(1.25);
    })->setShortcut(QKeySequence::ZoomIn);
    tools->addSeparator();

    // Takes a page counted from 0. PageShown counts from 1, so PageShown() - 2 is the previous
    // page and PageShown() the next. With page 3 shown, these are indices 1 and 3.
    const auto turnTo = [this](int page) { view_->ShowPage(std::clamp(page, 0, PageCount() - 1)); };
    add(QStringLiteral("Prima"), QStringLiteral("Prima pagina"), [turnTo] { turnTo(0); });
    add(QStringLiteral("Precedente"), QStringLiteral("Pagina precedente"),
        [this, turnTo] { turnTo(PageShown() - 2); });
    tools->addWidget(pageNumber_);
    tools->addWidget(pageCount_);
    add(QStringLiteral("Successiva"), QStringLiteral("Pagina successiva"),
        [this, turnTo] { turnTo(PageShown()); });
    add(QStringLiteral("Ultima"), QStringLiteral("Ultima pagina"),
        [this, turnTo] { turnTo(PageCount() - 1); });
    connect(pageNumber_, &QSpinBox::valueChanged, this, [this](int page) {
        // Typing the page already in view does not scroll.
        if (page != PageShown()) {
            view_->ShowPage(page - 1);
        }
    });

    // Scrolling keeps the spin box in step.
    view_->moved = [this] { ShowPageNumber(); };
    // Pages are emitted counted from 1.
    view_->pagePainted = [this](int page) { emit PagePainted(page + 1); };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tools);
    layout->addWidget(view_, 1);

    // Builds the pages before the first show, and with them the spin box range and the count
    // label.
    LayOut();
    // As large as the window it opens over, and wide enough for the whole toolbar where
    // the screen allows.
    if (parent != nullptr) {
        // Takes the parent window's size, at least the size hint and at most the screen's
        // available size.
        resize(parent->window()
                   ->size()
                   .expandedTo(sizeHint())
                   .boundedTo(parent->screen()->availableGeometry().size()));
    }
    // Home, End and the scroll keys work at once.
    view_->setFocus();
}

PlanPreview::~PlanPreview() = default;

int PlanPreview::PageCount() const {
    // pages_ is set by LayOut in the constructor, before any call here.
    return pages_->PageCount();
}

int PlanPreview::PageShown() const {
    return view_->PageInView() + 1;
}

void PlanPreview::LayOut() {
    // This assignment destroys the old layout, and the view gets the new one on the next line,
    // before any repaint can reach the old pointer.
    pages_ = std::make_unique<print::PlanPages>(printer_.pageLayout(), *plan_, style_);
    view_->SetPages(pages_.get());
    pageNumber_->setRange(1, PageCount());
    pageCount_->setText(QStringLiteral(" di %1 ").arg(PageCount()));
    ShowPageNumber();
}

void PlanPreview::SetUpPage() {
    QPageSetupDialog dialog(&printer_, this);
    // A cancelled dialog keeps the current layout.
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // The page is remembered before the relayout because the page count may change. For example,
    // page 7 of a layout that now has 5 pages shows page 5.
    const int page = PageShown();
    LayOut();
    view_->ShowPage(std::min(page, PageCount()) - 1);
}

void PlanPreview::ShowPageNumber() {
    // Without the block, valueChanged would call ShowPage and re-centre the view in the middle of
    // the user's scrolling.
    const QSignalBlocker quiet(pageNumber_);
    pageNumber_->setValue(PageShown());
}

} // namespace widgets
