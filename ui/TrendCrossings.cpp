/*
 * Lists the limit crossings that CheckLimits finds for the given trend files and channels, and
 * keeps the request that gave them. check builds that request, runs it, stores the crossings and
 * the files' longest interval, then fills the rows through showRows. setZone rebuilds the same
 * rows in another zone. A double-click turns a row into a padded view range through
 * CrossingViewRange. request() reuses the stored request with a time range, and Ctrl+C in the list
 * reaches copySelectedRows through the event filter.
 */
#include "TrendCrossings.h"

#include "TrendLines.h"
#include "modGlobal.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace pellwin;

std::pair<double, double> CrossingViewRange(std::int64_t start, std::int64_t end, int interval) {
    const double length = static_cast<double>(end - start);
    // For a run from 1000 to 1100 with a 10-second interval: a tenth of 100 is 10, and three
    // intervals are 30, so the range is 970 to 1130. A one-record run has length 0 and gets three
    // intervals each side. An interval below 1 counts as 1.
    const double margin = std::max(length * 0.1, 3.0 * std::max(1, interval));
    return {static_cast<double>(start) - margin, static_cast<double>(end) + margin};
}

TrendCrossings::TrendCrossings(const ModGlobal& g, QWidget* parent) : QDockWidget(parent), g_(g) {
    setObjectName(QStringLiteral("dockCrossings"));
    setWindowTitle(QStringLiteral("Limit crossings"));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 2, 4, 4);
    summary_ = new QLabel(body);
    summary_->setObjectName(QStringLiteral("lblCrossings"));
    layout->addWidget(summary_);
    list_ = new QTreeWidget(body);
    list_->setObjectName(QStringLiteral("lstCrossings"));
    list_->setAccessibleName(QStringLiteral("Limit crossings"));
    list_->setAccessibleDescription(
        QStringLiteral("When the ticked channels left their limits; double-click a row to show it on the plot"));
    list_->setHeaderLabels({QStringLiteral("Chan"), QStringLiteral("Description"), QStringLiteral("Units"),
                            QStringLiteral("State"), QStringLiteral("Start"), QStringLiteral("End"),
                            QStringLiteral("Records"), QStringLiteral("Extreme")});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The filter sees the list's keys before the dock's window does, for Ctrl+C.
    list_->installEventFilter(this);
    layout->addWidget(list_);
    setWidget(body);
    connect(list_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        // indexOfTopLevelItem gives -1 for an item not in the list. Cast to size_t, that is past
        // any size, so the check below drops it.
        const auto row = static_cast<std::size_t>(list_->indexOfTopLevelItem(item));
        if (row >= crossings_.size())
            return;
        const auto [from, to] = CrossingViewRange(crossings_[row].start, crossings_[row].end, interval_);
        emit showRange(from, to);
    });
    // With no files nothing is checked: the list is empty, the summary blank and request_ holds no
    // paths.
    check({}, Payload::A, {});
}

void TrendCrossings::check(const std::vector<TrendFile>& files, Payload payload, const std::vector<int>& channels) {
    CheckRequest request;
    request.payload = payload;
    // Starts at 1 so that files reporting no interval still give CrossingViewRange a floor of
    // three seconds.
    int interval = 1;
    for (const TrendFile& f : files) {
        request.paths.push_back(f.path);
        interval = std::max(interval, f.interval);
    }
    std::vector<int> checked;
    for (int c : channels)
        if (g_.limits.find(payload, c))
            checked.push_back(c);
    // Ascending channel numbers in the request, whatever the order of `channels`.
    std::sort(checked.begin(), checked.end());
    request.channels = checked;
    // Stored even when nothing can be checked, so request() and the export see the same files and
    // channels as the list.
    request_ = request;
    // Cleared first, so a request without paths or channels leaves an empty list rather than the
    // last one.
    crossings_.clear();
    std::vector<std::string> errors;
    if (!request.paths.empty() && !checked.empty()) {
        // The check runs on this thread and blocks the window until it returns.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        CheckReport report = CheckLimits(g_, g_.limits, request);
        QApplication::restoreOverrideCursor();
        crossings_ = std::move(report.crossings);
        errors = std::move(report.errors);
    }
    interval_ = interval;
    showRows();

    QString text;
    if (request.paths.empty())
        text.clear(); // no data: nothing to say
    else if (checked.empty())
        text = QStringLiteral("No ticked channel has limits.");
    else if (crossings_.empty())
        text = QStringLiteral("The ticked channels stayed within their limits.");
    else
        text = crossings_.size() == 1 ? QStringLiteral("1 crossing; double-click it to show it.")
                                      : QStringLiteral("%1 crossings; double-click one to show it.").arg(crossings_.size());
    // The unreadable files' messages follow the count, each after a space, so the summary says
    // which files were left out.
    for (const std::string& e : errors)
        text += QLatin1Char(' ') + QString::fromStdString(e);
    summary_->setText(text);
}

QStringList TrendCrossings::rowTexts(int row) const {
    QStringList texts;
    // A row out of range has no item and gives an empty list.
    if (const QTreeWidgetItem* item = list_->topLevelItem(row))
        for (int col = 0; col < list_->columnCount(); ++col)
            texts << item->text(col);
    return texts;
}

void TrendCrossings::showRows() {
    list_->clear();
    QList<QTreeWidgetItem*> items;
    for (const Crossing& crossing : crossings_) {
        auto* item = new QTreeWidgetItem(QStringList{});
        items.append(item);
        int col = 0;
        // Columns are filled in the order CrossingFields returns its texts, starting at the first.
        for (const std::string& field : CrossingFields(g_, request_.payload, crossing, zone_))
            item->setText(col++, QString::fromStdString(field));
        // Columns 6 and 7 are Records and Extreme, the numeric ones.
        item->setTextAlignment(6, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(7, Qt::AlignRight | Qt::AlignVCenter);
    }
    list_->addTopLevelItems(items);
}

void TrendCrossings::setZone(TimeZoneChoice zone) {
    // Same zone: no rebuild, so the selection and scroll position stay untouched.
    if (zone == zone_)
        return;
    zone_ = zone;
    // The same rows with their times in the new zone; the selection stays.
    QList<int> selected;
    // Rows are remembered by index because showRows deletes the items. The crossings are
    // unchanged, so the same indices name the same crossings afterwards.
    for (QTreeWidgetItem* item : list_->selectedItems())
        selected << list_->indexOfTopLevelItem(item);
    showRows();
    for (int row : selected)
        list_->topLevelItem(row)->setSelected(true);
}

QString TrendCrossings::selectedRowsText() const {
    QList<int> rows;
    for (QTreeWidgetItem* item : list_->selectedItems())
        rows << list_->indexOfTopLevelItem(item);
    if (rows.isEmpty())
        return {};
    // selectedItems comes in selection order; sorting puts the lines in the list's order.
    std::sort(rows.begin(), rows.end());
    QStringList headings;
    for (int col = 0; col < list_->columnCount(); ++col)
        headings << list_->headerItem()->text(col);
    QString text = headings.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (int row : rows)
        text += rowTexts(row).join(QLatin1Char('\t')) + QLatin1Char('\n');
    return text;
}

void TrendCrossings::copySelectedRows() const {
    const QString text = selectedRowsText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

CheckRequest TrendCrossings::request(std::int64_t from, std::int64_t to) const {
    // A copy, so the list's own request keeps no time range.
    CheckRequest request = request_;
    request.from = from;
    request.to = to;
    return request;
}

bool TrendCrossings::eventFilter(QObject* watched, QEvent* event) {
    // Ctrl+C in the list copies its rows, not the window's picture: the
    // list takes the key before the window's shortcut does.
    if (watched == list_ && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        // Accepting ShortcutOverride keeps the window's Copy shortcut from firing. The copy itself
        // happens only on KeyPress, so it runs once per key press.
        event->accept();
        if (event->type() == QEvent::KeyPress)
            copySelectedRows();
        return true;
    }
    // Every other event and object goes to the dock's usual handling.
    return QDockWidget::eventFilter(watched, event);
}
