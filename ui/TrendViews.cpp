// The Trend window's saved views: what the window shows written to a view
// file, and a view file opened in its place.
#include "frmTrend.h"

#include "Channels.h"
#include "Texts.h"
#include "TrendFileList.h"
#include "TrendStatistics.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace pellwin;

namespace {

const QString kViewTitle = QStringLiteral("Pellwin view (*.pellwin-view)");

QString ViewExtension() {
    return QString::fromLatin1(kViewFileExtension.data(), static_cast<qsizetype>(kViewFileExtension.size()));
}

} // namespace

void frmTrend::readFiles(const QStringList& paths, std::vector<TrendProblem>& problems) {
    std::vector<std::string> list;
    for (const QString& p : paths)
        list.push_back(p.toStdString());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto found = trend_.addFiles(list);
    QApplication::restoreOverrideCursor();
    problems.insert(problems.end(), found.begin(), found.end());
}

SavedView frmTrend::currentView() const {
    SavedView view;
    view.payload = std::string(PayloadText(trend_.payload()));
    for (const QString& folder : folders_)
        view.folders.push_back(folder.toStdString());
    // A file of an added folder comes back with the folder.
    for (const TrendFile& f : trend_.files()) {
        const QFileInfo info(QString::fromStdString(f.path));
        const bool inFolder = folders_.contains(info.absolutePath()) &&
                              info.suffix().compare(QLatin1String("wod"), Qt::CaseInsensitive) == 0;
        if (!inFolder)
            view.files.push_back(info.absoluteFilePath().toStdString());
    }
    view.channels = trend_.channels();
    view.timeZone = zone_;
    // The whole range is kept as no range, so that the view shows the
    // whole range of its files when they have grown.
    const QCPRange x = timeRange();
    const auto span = trend_.timeSpan();
    const bool whole = span && span->second > span->first && x.lower == static_cast<double>(span->first) &&
                       x.upper == static_cast<double>(span->second);
    if (!whole)
        view.timeRange = std::make_pair(x.lower, x.upper);
    for (const Axis& a : axes_)
        if (a.manual)
            view.valueAxes.push_back({a.units.toStdString(), a.axis->range().lower, a.axis->range().upper});
    view.showLimits = showLimits_;
    view.statistics = statistics_ && !statistics_->isHidden();
    view.followNewFiles = following();
    view.windowSize = std::make_pair(width(), height());
    return view;
}

bool frmTrend::saveView(const QString& path) {
    const SaveResult saved = SaveViewFile(path.toStdString(), currentView());
    if (!saved.ok)
        showError(QString::fromStdString(SaveFailureText("view", path.toStdString(), saved.reason)),
                  QStringLiteral("Save View"));
    return saved.ok;
}

void frmTrend::saveViewFromDialog() {
    QString path = QStringLiteral("trend") + ViewExtension();
    if (!trend_.files().empty())
        path = QFileInfo(QString::fromStdString(trend_.files().front().path)).absoluteDir().filePath(path);
    QString filter = kViewTitle;
    if (!platform_.saveFile(QStringLiteral("Save View"), kViewTitle, path, filter, this))
        return;
    if (!path.endsWith(ViewExtension(), Qt::CaseInsensitive))
        path += ViewExtension();
    saveView(path);
}

void frmTrend::openViewFromDialog() {
    QStringList paths;
    if (platform_.openFiles(QStringLiteral("Open View"), kViewTitle + QStringLiteral(";;All files (*)"), paths, this) &&
        !paths.isEmpty())
        openView(paths.first());
}

bool frmTrend::openView(const QString& path) {
    const ViewReading read = ReadViewFile(path.toStdString());
    if (!read.view) {
        showError(QString::fromStdString(read.error), QStringLiteral("Open View"));
        return false;
    }
    applyView(*read.view, path);
    return true;
}

void frmTrend::applyView(const SavedView& view, const QString& path) {
    // The view's payload becomes the program's: the main window, the
    // channel windows and this window follow it.
    if (const auto payload = ParsePayload(view.payload); payload && *payload != session_.payload())
        session_.setPayload(*payload);
    const std::vector<std::string> missing = MissingViewPaths(view);
    QStringList paths;
    for (const std::string& f : ViewWodFilesWithout(view, missing))
        paths << QString::fromStdString(f);
    folders_.clear();
    removed_.clear();
    refused_.clear();
    for (const std::string& folder : view.folders)
        folders_ << QFileInfo(QString::fromStdString(folder)).absoluteFilePath();
    setLimitsShown(view.showLimits);
    setTimeZone(view.timeZone);
    if (view.windowSize)
        resize(view.windowSize->first, view.windowSize->second);

    // The channels first, so that the files are read once for all of them;
    // a channel the payload's table lacks (a view edited by hand) is passed
    // over.
    std::vector<int> channels;
    for (int c : view.channels)
        if (g_.coefficient(trend_.payload(), c) && std::find(channels.begin(), channels.end(), c) == channels.end())
            channels.push_back(c);
    trend_.clear();
    std::vector<TrendProblem> problems = trend_.setChannels(channels);
    readFiles(paths, problems);
    // Channels that none of the files holds are not ticked.
    const std::vector<int> available = trend_.availableChannels();
    std::erase_if(channels, [&](int c) { return std::find(available.begin(), available.end(), c) == available.end(); });
    if (channels != trend_.channels()) {
        const auto more = trend_.setChannels(channels);
        problems.insert(problems.end(), more.begin(), more.end());
    }
    files_->showFiles(trend_.files());
    fillChannelList();
    rebuildLines();
    resetView();
    if (view.timeRange)
        setTimeRange(view.timeRange->first, view.timeRange->second);
    for (const ViewAxisRange& r : view.valueAxes)
        for (int i = 0; i < valueAxisCount(); ++i)
            if (valueAxisUnits(i).toStdString() == r.units)
                setValueAxisRange(i, r.lower, r.upper);
    refresh();
    applyViewChoices(view);
    if (!missing.empty())
        showError(QString::fromStdString(MissingViewPathsText(path.toStdString(), missing)), QStringLiteral("Open View"));
    showProblems(problems);
}

void frmTrend::applyViewChoices(const SavedView& view) {
    // A view written before these were kept leaves them as they are.
    if (view.statistics)
        setStatisticsShown(*view.statistics);
    if (view.followNewFiles)
        setFollowing(*view.followNewFiles);
}
