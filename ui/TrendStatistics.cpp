/*
 * Fills a read-only table with one row of statistics per channel of a trend archive over a time
 * span, and copies it as tab-separated text. showRange writes the cells and creates each item only
 * once, so later calls just change its text. text() reads those cells back, and copy is reached
 * through text() by the context menu, the action and Ctrl+C alike. Ctrl+C is claimed in event() so
 * that keyPressEvent, not a window shortcut, handles it.
 */
#include "TrendStatistics.h"

#include "TableText.h"
#include "Trend.h"
#include "TrendReadout.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>

using namespace pellwin;

namespace {

// Column order matters to showRange: name, six statistic cells filled or dashed together, then the
// sample count last.
const QStringList kHeader{QStringLiteral("Channel"),   QStringLiteral("Minimum"), QStringLiteral("Time of minimum"),
                          QStringLiteral("Maximum"),   QStringLiteral("Time of maximum"), QStringLiteral("Mean"),
                          QStringLiteral("Std. deviation"), QStringLiteral("Samples")};

} // namespace

TrendStatisticsTable::TrendStatisticsTable(QWidget* parent) : QTableWidget(parent) {
    setObjectName(QStringLiteral("tblStatistics"));
    setAccessibleName(QStringLiteral("Statistics"));
    setColumnCount(static_cast<int>(kHeader.size()));
    setHorizontalHeaderLabels(kHeader);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    horizontalHeader()->setStretchLastSection(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::StrongFocus);
    copy_ = new QAction(QStringLiteral("&Copy"), this);
    copy_->setObjectName(QStringLiteral("mnuCopyStatistics"));
    copy_->setShortcut(QKeySequence::Copy);
    copy_->setShortcutContext(Qt::WidgetShortcut); // shown in the menu; the key goes to keyPressEvent
    connect(copy_, &QAction::triggered, this, &TrendStatisticsTable::copy);
    addAction(copy_);
    // Right-clicking shows the widget's own actions, here only Copy, as a context menu.
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TrendStatisticsTable::showRange(const TrendArchive& trend, const QStringList& names, double from, double to,
                                TimeZoneChoice zone) {
    // No rows without data.
    const int lines = trend.files().empty() ? 0 : static_cast<int>(trend.channels().size());
    setRowCount(lines);
    for (int i = 0; i < lines; ++i) {
        const pellwin::TrendStatistics s = trend.statistics(static_cast<std::size_t>(i), from, to);
        // Row i is channel index i of the archive; when `names` is shorter, the first cell is left
        // empty.
        QStringList cells{i < names.size() ? names[i] : QString()};
        // With no sample in the range, min, max, their times, mean and deviation mean nothing, so
        // all six cells show a dash while the count shows 0.
        if (s.samples) {
            cells << QString::fromStdString(TableValueText(s.min))
                  << TrendReadoutTime(static_cast<double>(s.minSeconds), zone)
                  << QString::fromStdString(TableValueText(s.max))
                  << TrendReadoutTime(static_cast<double>(s.maxSeconds), zone)
                  << QString::fromStdString(TableStatisticText(s.mean))
                  << QString::fromStdString(TableStatisticText(s.stddev));
        } else {
            for (int k = 0; k < 6; ++k)
                cells << QStringLiteral("-");
        }
        cells << QString::number(s.samples);
        for (int c = 0; c < cells.size(); ++c) {
            QTableWidgetItem* cell = item(i, c);
            // Items are made once per cell and reused on later calls; setRowCount has already
            // dropped rows past `lines`.
            if (!cell) {
                cell = new QTableWidgetItem;
                cell->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
                setItem(i, c, cell);
            }
            cell->setText(cells[c]);
        }
    }
}

QString TrendStatisticsTable::text() const {
    QString out = kHeader.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (int r = 0; r < rowCount(); ++r) {
        QStringList cells;
        // A cell without an item becomes an empty field, so every row keeps one field per column.
        for (int c = 0; c < columnCount(); ++c)
            cells << (item(r, c) ? item(r, c)->text() : QString());
        out += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return out;
}

void TrendStatisticsTable::copy() const {
    QApplication::clipboard()->setText(text());
}

bool TrendStatisticsTable::event(QEvent* e) {
    // Accepting the ShortcutOverride makes Qt send Ctrl+C as a key press to keyPressEvent rather
    // than firing a window-wide shortcut.
    if (e->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(e)->matches(QKeySequence::Copy)) {
        e->accept();
        return true;
    }
    return QTableWidget::event(e);
}

void TrendStatisticsTable::keyPressEvent(QKeyEvent* e) {
    if (e->matches(QKeySequence::Copy)) {
        copy();
        e->accept();
        return;
    }
    QTableWidget::keyPressEvent(e);
}
