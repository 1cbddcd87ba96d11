// The Trend window's statistics table (View > Statistics): one row per
// ticked channel over the visible time range with its minimum and maximum
// and their times, the mean, the standard deviation of the population and
// the number of samples. Copy (Ctrl+C while it has the focus, or its context
// menu) puts it on the clipboard as tab-separated text with a header row.
#pragma once

#include "TimeZone.h"

#include <QStringList>
#include <QTableWidget>

namespace pellwin {
class TrendArchive;
}

class TrendStatisticsTable : public QTableWidget {
    Q_OBJECT
public:
    explicit TrendStatisticsTable(QWidget* parent = nullptr);

    // The rows of the archive's lines (named by `names`, one per channel)
    // over the records at times t with from <= t <= to, times shown in `zone`.
    void showRange(const pellwin::TrendArchive& trend, const QStringList& names, double from, double to,
                   pellwin::TimeZoneChoice zone);

    // The table as tab-separated text: the header row, then one row per
    // line, each ended by a newline.
    QString text() const;
    void copy() const;
    QAction* copyAction() const { return copy_; }

protected:
    // Ctrl+C while the table has the focus is the table's, not the
    // window's Copy Picture.
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QAction* copy_ = nullptr;
};
