#include "widgets/schedule_grid.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>

#include <algorithm>
#include <array>

namespace widgets {

namespace {

// Draws the instalment numbers like the header row above them, in the button face
// colours, so that they read as a fixed column.
class FixedColumnDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        QStyleOptionHeader header;
        header.initFrom(option.widget);
        header.rect = option.rect;
        header.state = QStyle::State_Enabled | QStyle::State_Raised;
        header.orientation = Qt::Vertical;
        header.position = QStyleOptionHeader::Middle;
        header.text = index.data(Qt::DisplayRole).toString();
        header.textAlignment = Qt::AlignRight | Qt::AlignVCenter;
        painter->save();
        painter->setFont(option.font);
        option.widget->style()->drawControl(QStyle::CE_Header, &header, painter, option.widget);
        painter->restore();
    }
};

} // namespace

ScheduleGrid::ScheduleGrid(QWidget *parent)
    : QTableView(parent)
    , model_(this) {
    setModel(&model_);
    setItemDelegateForColumn(0, new FixedColumnDelegate(this));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    // Tab leaves the grid for the next control instead of walking its cells.
    setTabKeyNavigation(false);
    setWordWrap(false);
    // Rows as high as a line of the font, plus a little air (again whenever it changes).
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    connect(&model_, &QAbstractItemModel::modelReset, this, &ScheduleGrid::ApplyColumnWidths);
}

int ScheduleGrid::RowCount() const {
    return 1 + model_.rowCount();
}

void ScheduleGrid::ShowPlan(std::shared_ptr<const loan::Plan> plan, loan::TextStyle style,
                            loan::ResultSet results) {
    model_.SetPlan(std::move(plan), std::move(style), results);
    const int count = model_.InstalmentCount();
    if (count > 0) {
        SetCurrentCell(count + 1, LastColumn());
    }
    scrollToTop();
}

void ScheduleGrid::ClearPlan() {
    model_.Clear();
}

std::optional<QString> ScheduleGrid::CellText(int row, int column) const {
    if (row < 0 || row >= RowCount() || column < 0 || column >= model_.columnCount()) {
        return std::nullopt;
    }
    if (row == 0) {
        return model_.headerData(column, Qt::Horizontal).toString();
    }
    return model_.data(model_.index(row - 1, column)).toString();
}

void ScheduleGrid::SetCurrentCell(int row, int column) {
    const int top = verticalScrollBar()->value();
    const int left = horizontalScrollBar()->value();
    // A view scrolls to its current cell when it changes, or, while hidden (a window not
    // yet shown, a page behind another), when it is next shown: neither, here.
    const bool scrolls = hasAutoScroll();
    setAutoScroll(false);
    // The current cell alone, shown as such: nothing is selected on the user's behalf.
    selectionModel()->setCurrentIndex(model_.index(row - 1, column), QItemSelectionModel::NoUpdate);
    setAutoScroll(scrolls);
    verticalScrollBar()->setValue(top);
    horizontalScrollBar()->setValue(left);
}

QModelIndex ScheduleGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    const QModelIndex next = QTableView::moveCursor(cursorAction, modifiers);
    if (!next.isValid() || model_.InstalmentCount() == 0) {
        return next;
    }
    // Row 0 is the empty row and column 0 the instalment numbers: Home, Up, PageUp and
    // Ctrl+Home stop at the first amount of the first instalment.
    return model_.index(std::max(next.row(), 1), std::max(next.column(), 1));
}

QItemSelectionModel::SelectionFlags ScheduleGrid::selectionCommand(const QModelIndex &index,
                                                                   const QEvent *event) const {
    // Qt's views move the current cell without touching the selection when Ctrl is held;
    // as in a spreadsheet, Ctrl only takes the keys further (Ctrl+End to the last cell):
    // the cell reached is selected, and with Shift the selection extends to it.
    if (event != nullptr && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<const QKeyEvent *>(event);
        static constexpr std::array kMoves = {Qt::Key_Up,     Qt::Key_Down,    Qt::Key_Left,
                                              Qt::Key_Right,  Qt::Key_Home,    Qt::Key_End,
                                              Qt::Key_PageUp, Qt::Key_PageDown};
        if ((key->modifiers() & Qt::ControlModifier) != 0 &&
            std::find(kMoves.begin(), kMoves.end(), key->key()) != kMoves.end()) {
            const QKeyEvent withoutCtrl(QEvent::KeyPress, key->key(),
                                        key->modifiers() & ~Qt::ControlModifier);
            return QTableView::selectionCommand(index, &withoutCtrl);
        }
    }
    return QTableView::selectionCommand(index, event);
}

void ScheduleGrid::BringCurrentIntoView() {
    if (model_.InstalmentCount() == 0) {
        return;
    }
    const QRect view = viewport()->rect();
    const QModelIndex current = currentIndex();
    if (current.isValid() && view.contains(visualRect(current))) {
        return;
    }
    // The first instalment whose row is wholly in view; the empty row is none.
    int row = std::max(rowAt(0), 1);
    if (rowViewportPosition(row) < 0) {
        ++row;
    }
    row = std::min(row, model_.InstalmentCount());
    selectionModel()->setCurrentIndex(model_.index(row, 1), QItemSelectionModel::NoUpdate);
}

void ScheduleGrid::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange) {
        // The header row is written in the grid's font, which the desktop's own header
        // font would otherwise replace; rows are as high as a line of it, plus a little air.
        horizontalHeader()->setFont(font());
        verticalHeader()->setMinimumSectionSize(1);
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    }
    QTableView::changeEvent(event);
}

void ScheduleGrid::paintEvent(QPaintEvent *event) {
    QTableView::paintEvent(event);
    if (!hasFocus()) {
        return;
    }
    // A focused grid says so plainly: a frame in the highlight colour around its cells,
    // and one in the text colour inside its current cell, which shows on a selected cell
    // too.
    QPainter painter(viewport());
    const int width = kFocusFrameWidth;
    const auto frame = [&painter, width](const QRect &rect, const QColor &colour) {
        QPen pen(colour, width);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.drawRect(
            QRectF(rect).adjusted(width / 2.0, width / 2.0, -width / 2.0, -width / 2.0));
    };
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.column() > 0) {
        frame(visualRect(current), palette().color(QPalette::Text));
    }
    frame(viewport()->rect(), palette().color(QPalette::Highlight));
}

void ScheduleGrid::focusInEvent(QFocusEvent *event) {
    if (event->reason() != Qt::MouseFocusReason) {
        BringCurrentIntoView();
    }
    QTableView::focusInEvent(event);
    viewport()->update();
}

void ScheduleGrid::focusOutEvent(QFocusEvent *event) {
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void ScheduleGrid::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    // Scrolling moves the painted pixels, the focus frame with them: paint it afresh.
    if (hasFocus()) {
        viewport()->update();
    }
}

bool ScheduleGrid::StartRowSelection(const QMouseEvent &event) {
    draggingRows_ = event.button() == Qt::LeftButton &&
                    SelectRowsAt(event.position().toPoint(), event.modifiers(), false);
    return draggingRows_;
}

void ScheduleGrid::mousePressEvent(QMouseEvent *event) {
    if (!StartRowSelection(*event)) {
        QTableView::mousePressEvent(event);
    }
}

void ScheduleGrid::mouseDoubleClickEvent(QMouseEvent *event) {
    if (!StartRowSelection(*event)) {
        QTableView::mouseDoubleClickEvent(event);
    }
}

void ScheduleGrid::mouseMoveEvent(QMouseEvent *event) {
    if (draggingRows_ && (event->buttons() & Qt::LeftButton) != 0) {
        SelectRowsAt(event->position().toPoint(), Qt::ShiftModifier, true);
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void ScheduleGrid::mouseReleaseEvent(QMouseEvent *event) {
    if (draggingRows_) {
        draggingRows_ = false;
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

bool ScheduleGrid::SelectRowsAt(const QPoint &position, Qt::KeyboardModifiers modifiers,
                                bool dragging) {
    const QModelIndex index = indexAt(position);
    if (!index.isValid() || (!dragging && index.column() != 0)) {
        return false;
    }
    const int row = index.row();
    if (row < 1) {
        return dragging; // the empty row has no number to click
    }
    QItemSelectionModel *selection = selectionModel();
    const auto rows = [this](int from, int to) {
        return QItemSelection(model_.index(std::min(from, to), 0),
                              model_.index(std::max(from, to), LastColumn()));
    };
    if ((modifiers & Qt::ShiftModifier) != 0 && anchorRow_ >= 1 && anchorRow_ < model_.rowCount()) {
        selection->select(rows(anchorRow_, row), (modifiers & Qt::ControlModifier) != 0
                                                     ? QItemSelectionModel::Select
                                                     : QItemSelectionModel::ClearAndSelect);
    } else if ((modifiers & Qt::ControlModifier) != 0) {
        selection->select(rows(row, row), QItemSelectionModel::Toggle);
        anchorRow_ = row;
    } else {
        selection->select(rows(row, row), QItemSelectionModel::ClearAndSelect);
        anchorRow_ = row;
    }
    const int column = std::max(currentIndex().column(), 1);
    selection->setCurrentIndex(model_.index(row, column), QItemSelectionModel::NoUpdate);
    setFocus(Qt::MouseFocusReason);
    return true;
}

void ScheduleGrid::SetColumnWidths(const std::array<int, kScheduleColumns> &pixels) {
    static constexpr std::array<loan::ScheduleColumn, kScheduleColumns> kPlain = {
        loan::ScheduleColumn::Number, loan::ScheduleColumn::Interest,
        loan::ScheduleColumn::Principal, loan::ScheduleColumn::Repaid, loan::ScheduleColumn::Owed};
    for (std::size_t c = 0; c < kPlain.size(); ++c) {
        columnWidths_[static_cast<std::size_t>(kPlain[c])] = pixels[c];
    }
    ApplyColumnWidths();
}

void ScheduleGrid::SetDueDateColumnWidth(int pixels) {
    columnWidths_[static_cast<std::size_t>(loan::ScheduleColumn::DueDate)] = pixels;
    ApplyColumnWidths();
}

void ScheduleGrid::ApplyColumnWidths() {
    const auto columns = model_.Columns();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const int width = columnWidths_[static_cast<std::size_t>(columns[c])];
        if (width > 0 && columnWidth(static_cast<int>(c)) != width) {
            setColumnWidth(static_cast<int>(c), width);
        }
    }
}

} // namespace widgets
