/*
 * Shows the trend files as rows with their first and last record times and record counts, followed
 * by a row for each refused file, and offers removal of selected rows. showFiles rebuilds every
 * row and counts the file rows in drawn_. setRefused replaces only the rows from drawn_ on, so the
 * refused rows survive a new showFiles and the files survive a new setRefused. The remove action
 * follows the selection and emits removeRequested with ascending row indices.
 */
#include "TrendFileList.h"

#include "Trend.h"

#include "TrendReadout.h"

#include <QAction>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>

using namespace pellwin;

TrendFileList::TrendFileList(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("lstFiles"));
    setAccessibleName(QStringLiteral("Files"));
    setHeaderLabels({QStringLiteral("File"), QStringLiteral("First record"), QStringLiteral("Last record"),
                     QStringLiteral("Records")});
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    remove_ = new QAction(QStringLiteral("&Remove Selected Files"), this);
    remove_->setObjectName(QStringLiteral("mnuRemoveSelected"));
    remove_->setShortcut(QKeySequence::Delete);
    // Delete acts only while the list has the focus, not elsewhere in the window.
    remove_->setShortcutContext(Qt::WidgetShortcut);
    remove_->setEnabled(false);
    addAction(remove_);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(remove_, &QAction::triggered, this, [this] {
        const QList<int> rows = selectedRows();
        if (!rows.isEmpty())
            emit removeRequested(rows);
    });
    connect(this, &QTreeWidget::itemSelectionChanged, this,
            [this] { remove_->setEnabled(!selectedItems().isEmpty()); });
}

void TrendFileList::showFiles(const std::vector<TrendFile>& files) {
    clear();
    for (const TrendFile& f : files) {
        const QString path = QString::fromStdString(f.path);
        // A file without records has no times to show, so both time columns read "-".
        const bool any = f.recordCount > 0;
        auto* item = new QTreeWidgetItem(
            this, {QFileInfo(path).fileName(),
                   any ? TrendReadoutTime(static_cast<double>(f.startSeconds)) : QStringLiteral("-"),
                   any ? TrendReadoutTime(static_cast<double>(f.lastSeconds())) : QStringLiteral("-"),
                   QString::number(f.recordCount)});
        item->setToolTip(0, path);
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    }
    drawn_ = topLevelItemCount();
    addRefusedRows();
}

void TrendFileList::setRefused(std::vector<Refused> refused) {
    refused_ = std::move(refused);
    // Removes the old refused rows from the end, leaving the file rows in place.
    while (topLevelItemCount() > drawn_)
        delete takeTopLevelItem(drawn_);
    addRefusedRows();
}

void TrendFileList::addRefusedRows() {
    for (const Refused& r : refused_) {
        // The reason in the second column, across the rest of the row.
        auto* item = new QTreeWidgetItem(this, {QFileInfo(r.path).fileName(), tr("Refused: %1").arg(r.reason)});
        const QString tip = r.path + QLatin1Char('\n') + r.reason;
        for (int c = 0; c < columnCount(); ++c) {
            item->setToolTip(c, tip);
            // Drawn in the disabled text colour so refused rows stand apart from drawn files.
            item->setForeground(c, palette().brush(QPalette::Disabled, QPalette::Text));
        }
    }
}

void TrendFileList::keyPressEvent(QKeyEvent* event) {
    // Handled here as well as by the shortcut, so Delete removes files even when the list would
    // otherwise consume the key.
    if (event->matches(QKeySequence::Delete) && remove_->isEnabled()) {
        remove_->trigger();
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

QList<int> TrendFileList::selectedRows() const {
    QList<int> rows;
    for (QTreeWidgetItem* item : selectedItems())
        rows << indexOfTopLevelItem(item);
    // selectedItems follows selection order; the signal's receivers get ascending rows.
    std::sort(rows.begin(), rows.end());
    return rows;
}
