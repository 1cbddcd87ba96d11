// A table view whose first columns stay at its left edge while the others
// scroll sideways beneath them.
//
// A second view over the same model and the same selection lies on top of
// the table's left part and shows only those columns; it scrolls up and
// down with the table and keeps their widths and hidden state, and lies
// above the table's own header, so that the frozen columns keep their
// headings however far the table is scrolled. Keys, focus and the
// horizontal scroll bar stay with the table. Sideways the table stops only
// where a column starts right beside the frozen ones, so that no column is
// partly hidden beneath them.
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
    // The sideways position nearest `value` where a column starts at the
    // frozen columns' edge: the next one further on when `forward`, the
    // one before when `back`, else the nearer one.
    enum class Way { Nearest, Forward, Back };
    int sidewaysStop(int value, Way way) const;
    void stopSideways(int value);

    int frozenColumns_;
    QTableView* frozen_;
    int across_ = 0; // the last sideways stop
};
