// The Trend window's keys that work wherever the keyboard focus is in it
// (Home shows the whole range, F1 the guide), Space in the channel list,
// and the crossings export's menu item.
#include "frmTrend.h"

#include "MenuItems.h"
#include "TrendCrossings.h"
#include "TrendStatistics.h"
#include "frmPellwin.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTreeWidget>

namespace {

// Space ticks or unticks the channel of the current row, whichever of its
// columns is current (the list alone toggles it only in the first column).
class SpaceTicks : public QObject {
public:
    explicit SpaceTicks(QTreeWidget* list) : QObject(list), list_(list) { list->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != list_ || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        QTreeWidgetItem* item = list_->currentItem();
        if (key->key() != Qt::Key_Space || key->modifiers() != Qt::NoModifier || !item ||
            !(item->flags() & Qt::ItemIsUserCheckable))
            return false;
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        return true;
    }

private:
    QTreeWidget* list_;
};

} // namespace

void frmTrend::buildMoreItems(QMenu* file) {
    if (crossings_) {
        // After Export Visible Data.
        QAction* exportVisible = findChild<QAction*>(QStringLiteral("mnuExportVisible"));
        const QList<QAction*> items = file->actions();
        const auto next = items.indexOf(exportVisible) + 1;
        auto* exportItem = new QAction(tr("Export C&rossings…"), this);
        exportItem->setObjectName(QStringLiteral("mnuExportCrossings"));
        connect(exportItem, &QAction::triggered, this, &frmTrend::exportCrossingsFromDialog);
        file->insertAction(next < items.size() ? items.at(next) : nullptr, exportItem);
    }
    // Whole Range as a shortcut of the window, so that Home works from the
    // lists as from the plot.
    if (QAction* whole = findChild<QAction*>(QStringLiteral("mnuResetView"))) {
        whole->setShortcut(QKeySequence(Qt::Key_Home));
        whole->setShortcutContext(Qt::WindowShortcut);
    }
    QMenu* help = AddMenu(menuBar(), tr("&Help"), QStringLiteral("mnuHelpMenu"));
    AddMenuItem(help, tr("Trend Window &Help"), QStringLiteral("mnuHelp"), this, &frmTrend::showHelp,
                QKeySequence(QKeySequence::HelpContents));
    new SpaceTicks(channels_);
}

QString frmTrend::helpSection() const {
    const QWidget* focus = focusWidget();
    if (crossings_ && focus && crossings_->isAncestorOf(focus))
        return QStringLiteral("trendlimits");
    if (statistics_ && focus && statistics_->isAncestorOf(focus))
        return QStringLiteral("trendviews");
    return QStringLiteral("trend");
}

void frmTrend::showHelp() {
    const QString guide =
        QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(frmPellwin::kUserGuideName));
    if (!platform_.showGuideSection(guide, helpSection(), this))
        showError(tr("The user guide %1 could not be opened.").arg(QDir::toNativeSeparators(guide)),
                  tr("Help Not Available"));
}
