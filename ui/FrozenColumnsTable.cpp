#include "FrozenColumnsTable.h"

#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

namespace {

// A header of one-line headings: its height is that of any one of them.
// The header's own size hint measures the first and last hundred headings
// (each shaped as text) whenever the columns change, which was the larger
// part of opening a table of a hundred columns.
class OneLineHeader : public QHeaderView {
public:
    explicit OneLineHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
        // As the table's own header.
        setSectionsClickable(true);
        setHighlightSections(true);
    }

    QSize sizeHint() const override {
        for (int i = 0; i < count(); ++i)
            if (const int column = logicalIndex(i); !isSectionHidden(column))
                return {length(), sectionSizeFromContents(column).height()};
        return QHeaderView::sizeHint();
    }
};

} // namespace

FrozenColumnsTable::FrozenColumnsTable(int frozenColumns, QWidget* parent)
    : QTableView(parent), frozenColumns_(frozenColumns), frozen_(new QTableView(this)) {
    setHorizontalHeader(new OneLineHeader(this));
    frozen_->setHorizontalHeader(new OneLineHeader(frozen_));
    // Sideways by pixels, so that a column can stop right beside the
    // frozen ones.
    setHorizontalScrollMode(ScrollPerPixel);
    frozen_->setObjectName(QStringLiteral("frozenColumns"));
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->verticalHeader()->hide();
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setFrameShape(QFrame::NoFrame);
    frozen_->setWordWrap(false);
    viewport()->stackUnder(frozen_);
    // Above the table's header, made after it: the frozen headings stay
    // over the frozen columns.
    frozen_->raise();
    frozen_->show();
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &FrozenColumnsTable::stopSideways);

    // Widths and heights follow each other, whichever header the user drags.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (column < frozenColumns_) {
            frozen_->setColumnWidth(column, size);
            placeFrozenView();
        }
    });
    connect(frozen_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int size) {
                if (column < frozenColumns_)
                    setColumnWidth(column, size);
            });
    // One vertical position for both.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(), &QScrollBar::setValue);
    connect(frozen_->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    // A click on the frozen columns leaves the keys with the table.
    connect(frozen_, &QAbstractItemView::pressed, this, [this] { setFocus(Qt::MouseFocusReason); });
}

void FrozenColumnsTable::setModel(QAbstractItemModel* model) {
    if (QAbstractItemModel* old = this->model())
        disconnect(old, nullptr, this, nullptr);
    QTableView::setModel(model);
    // The row height first: set after the rows it would resize each of them
    // one by one, ten thousand signals for a full file.
    frozen_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    frozen_->setModel(model);
    frozen_->setSelectionModel(selectionModel());
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, &FrozenColumnsTable::matchColumns);
        connect(model, &QAbstractItemModel::columnsInserted, this, &FrozenColumnsTable::matchColumns);
        connect(model, &QAbstractItemModel::columnsRemoved, this, &FrozenColumnsTable::matchColumns);
    }
    matchColumns();
}

void FrozenColumnsTable::matchColumns() {
    const int n = model() ? model()->columnCount() : 0;
    for (int c = 0; c < n; ++c) {
        frozen_->setColumnHidden(c, c >= frozenColumns_ || isColumnHidden(c));
        if (c < frozenColumns_)
            frozen_->setColumnWidth(c, columnWidth(c));
    }
    frozen_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    frozen_->setVerticalScrollMode(verticalScrollMode());
    placeFrozenView();
}

void FrozenColumnsTable::setColumnShown(int column, bool shown) {
    setColumnHidden(column, !shown);
    frozen_->setColumnHidden(column, column >= frozenColumns_ || !shown);
    placeFrozenView();
}

int FrozenColumnsTable::frozenWidth() const {
    int width = 0;
    for (int c = 0; c < frozenColumns_; ++c)
        if (!isColumnHidden(c))
            width += columnWidth(c);
    return width;
}

void FrozenColumnsTable::placeFrozenView() {
    const QRect area = viewport()->geometry();
    const int headerHeight = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->height();
    frozen_->horizontalHeader()->setFixedHeight(headerHeight);
    frozen_->setGeometry(area.x(), area.y() - headerHeight, frozenWidth(), area.height() + headerHeight);
    frozen_->setVisible(frozenWidth() > 0);
}

void FrozenColumnsTable::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    placeFrozenView();
}

void FrozenColumnsTable::updateGeometries() {
    QTableView::updateGeometries();
    // The last stop lies where the last column is in view, or further.
    QScrollBar* across = horizontalScrollBar();
    if (across->maximum() > 0) {
        const int last = sidewaysStop(across->maximum(), Way::Forward);
        if (last > across->maximum())
            across->setMaximum(last);
    }
    placeFrozenView();
}

int FrozenColumnsTable::sidewaysStop(int value, Way way) const {
    const QHeaderView* header = horizontalHeader();
    const int edge = frozenWidth();
    int before = 0;
    int after = -1;
    for (int c = 0; c < header->count(); ++c) {
        if (c < frozenColumns_ || header->isSectionHidden(c))
            continue;
        const int stop = header->sectionPosition(c) - edge;
        if (stop == value)
            return value;
        if (stop < value)
            before = std::max(before, stop);
        else if (after < 0 || stop < after)
            after = stop;
    }
    if (after < 0 || way == Way::Back)
        return before;
    if (way == Way::Forward || after - value < value - before)
        return after;
    return before;
}

void FrozenColumnsTable::stopSideways(int value) {
    QScrollBar* across = horizontalScrollBar();
    const Way way = across->isSliderDown() ? Way::Nearest : value > across_ ? Way::Forward : Way::Back;
    const int stop = std::min(sidewaysStop(value, way), across->maximum());
    across_ = stop;
    if (stop != value)
        across->setValue(stop);
}

void FrozenColumnsTable::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid())
        return;
    QScrollBar* across = horizontalScrollBar();
    if (index.column() < frozenColumns_) {
        // Always in view sideways: only the rows move.
        const int kept = across->value();
        QTableView::scrollTo(index, hint);
        across->setValue(kept);
        return;
    }
    QTableView::scrollTo(index, hint);
    // Not beneath the frozen columns.
    const int left = visualRect(index).left();
    const int edge = frozenWidth();
    if (left < edge)
        across->setValue(across->value() - (edge - left));
}
