// The Trend window kept between its openings: closed while it shows files,
// it is written as a view (with Statistics and Follow New Files) and its
// panels' layout to the settings folder, and the next Trend window shows
// it again.
#include "frmTrend.h"

#include "TrendCrossings.h"
#include "TrendStatistics.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSplitter>
#include <QTreeWidget>

using namespace pellwin;

namespace {

QString LayoutPath(Platform& platform) {
    const QString folder = platform.settingsFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("trend-layout.ini"));
}

} // namespace

QString frmTrend::lastViewPath(Platform& platform) {
    const QString folder = platform.settingsFolder();
    return folder.isEmpty() ? QString()
                            : QDir(folder).filePath(QStringLiteral("last-trend") +
                                                    QString::fromLatin1(kViewFileExtension.data(),
                                                                        static_cast<qsizetype>(kViewFileExtension.size())));
}

void frmTrend::closeEvent(QCloseEvent* event) {
    keepLast();
    QMainWindow::closeEvent(event);
}

void frmTrend::keepLast() {
    const QString path = lastViewPath(platform_);
    if (path.isEmpty())
        return;
    saveLayout();
    // An empty window leaves nothing to come back to: the next one opens
    // with the loaded file, as a first one does.
    if (trend_.files().empty()) {
        QFile::remove(path);
        return;
    }
    // Kept quietly: a settings folder that cannot be written loses only
    // the convenience.
    (void)SaveViewFile(path.toStdString(), currentView());
}

bool frmTrend::restoreLast() {
    restoreLayout();
    const QString path = lastViewPath(platform_);
    if (path.isEmpty() || !QFile::exists(path))
        return false;
    ViewReading read = ReadViewFile(path.toStdString());
    if (!read.view)
        return false;
    // The Trend follows the payload chosen in the main window now.
    read.view->payload = std::string(PayloadText(session_.payload()));
    read.view->windowSize.reset(); // the layout holds the window's size
    applyView(*read.view, path);
    return !trend_.files().empty();
}

void frmTrend::layOutPanels() {
    // The plot takes most of the window: the lists beside it a quarter of
    // its width, the crossings under it a fifth of its height.
    mainSplit_->setSizes({width() / 4, width() - width() / 4});
    sides_->setSizes({height() / 3, height() - height() / 3});
    if (crossings_)
        resizeDocks({crossings_}, {height() / 5}, Qt::Vertical);
}

void frmTrend::saveLayout() const {
    const QString path = LayoutPath(platform_);
    if (path.isEmpty())
        return;
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(QStringLiteral("trend/geometry"), saveGeometry());
    settings.setValue(QStringLiteral("trend/docks"), saveState());
    settings.setValue(QStringLiteral("trend/lists"), sides_->saveState());
    settings.setValue(QStringLiteral("trend/sides"), mainSplit_->saveState());
    settings.setValue(QStringLiteral("trend/plotAndTable"), plotAndTable_->saveState());
}

void frmTrend::restoreLayout() {
    const QString path = LayoutPath(platform_);
    if (path.isEmpty() || !QFile::exists(path))
        return;
    QSettings settings(path, QSettings::IniFormat);
    restoreGeometry(settings.value(QStringLiteral("trend/geometry")).toByteArray());
    restoreState(settings.value(QStringLiteral("trend/docks")).toByteArray());
    sides_->restoreState(settings.value(QStringLiteral("trend/lists")).toByteArray());
    mainSplit_->restoreState(settings.value(QStringLiteral("trend/sides")).toByteArray());
    plotAndTable_->restoreState(settings.value(QStringLiteral("trend/plotAndTable")).toByteArray());
}
