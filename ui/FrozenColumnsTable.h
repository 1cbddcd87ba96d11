// A table view whose first columns stay at its left edge while the others
// scroll sideways beneath them.
//
// A second view over the same model and the same selection lies on top of
// the table's left part and shows only those columns; it scrolls up and
// down with the table and keeps their widths and hidden state. Keys,
// focus and the horizontal scroll bar stay with the table.
#pragma once

#include <QTableView>

class FrozenColumnsTable : public QTableView {
    Q_OBJECT
public:
    FrozenColumnsTable(int frozenColumns, QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    // The view that shows the frozen columns.
    QTableView* frozenView() const { return frozen_; }
    int frozenColumns() const { return frozenColumns_; }
    // Hides or shows a column in both views.
    void setColumnShown(int column, bool shown);
    // The width the frozen columns take at the left of the viewport.
    int frozenWidth() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;

private:
    // The frozen view shows the first columns only, as wide as here.
    void matchColumns();
    void placeFrozenView();

    int frozenColumns_;
    QTableView* frozen_;
};
