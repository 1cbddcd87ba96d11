// The Trend window's File > Reload and View > Follow New Files: the files
// that changed are read again and the new WOD files of the added folders
// added, the ticked channels and the zoom kept.
#include "frmTrend.h"

#include "TrendFileList.h"
#include "TrendFollower.h"
#include "WodHeader.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

using namespace pellwin;

namespace {

// Whether a file is still too short to hold its header and channel table:
// one still being copied in, tried again when it grows.
bool HeaderUnfinished(const QString& path) {
    QFile f(path);
    // A FIFO or a device is never opened here: it could wait for ever.
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(kWodHeaderSize);
    return head.size() < kWodHeaderSize || f.size() < kWodHeaderSize + static_cast<unsigned char>(head[10]);
}

// What a reload can change of the files: which are held, their records and
// when they were written.
using FilesState = std::vector<std::tuple<std::string, std::int64_t, std::optional<std::int64_t>>>;

FilesState StateOf(const std::vector<TrendFile>& files) {
    FilesState state;
    for (const TrendFile& f : files)
        state.emplace_back(f.path, f.recordCount, f.modified);
    return state;
}

// A file's size and modification time, as a refused file is remembered by.
QString FileStamp(const QString& path) {
    const QFileInfo info(path);
    return QString::number(info.size()) + QLatin1Char('/') + QString::number(info.lastModified().toMSecsSinceEpoch());
}

} // namespace

bool frmTrend::reload() {
    if (follower_)
        follower_->takeState();
    const auto oldSpan = trend_.timeSpan();
    const QCPRange view = timeRange();
    const bool wasWhole = view == wholeTimeRange();
    const FilesState before = StateOf(trend_.files());

    // The files held (the archive reads again those that changed; one that
    // is gone keeps what was read of it), then the folders' new WOD files.
    QStringList paths;
    QSet<QString> held;
    for (const TrendFile& f : trend_.files()) {
        const QFileInfo info(QString::fromStdString(f.path));
        held.insert(info.absoluteFilePath());
        if (info.exists())
            paths << info.filePath();
    }
    const QSet<QString> removed(removed_.begin(), removed_.end());
    for (const QString& folder : folders_)
        for (const QFileInfo& info : QDir(folder).entryInfoList({QStringLiteral("*.wod")}, QDir::Files, QDir::Name)) {
            const QString path = info.absoluteFilePath();
            // A file refused before is tried again once it has been written
            // since; one whose header has not fully arrived is awaited.
            if (held.contains(path) || removed.contains(path) || refused_.value(path) == FileStamp(path) ||
                HeaderUnfinished(path))
                continue;
            paths << path;
        }
    std::vector<std::string> list;
    for (const QString& p : paths)
        list.push_back(p.toStdString());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::vector<TrendProblem> problems = trend_.reloadFiles(list);
    QApplication::restoreOverrideCursor();
    // Files read again are what a reload is for: only refusals are told,
    // each once while the file stays as it is.
    std::vector<TrendProblem> refusals;
    for (const TrendProblem& p : problems)
        if (p.kept) { // read, with a warning, once: the file is held from now on
            refusals.push_back(p);
        } else if (!p.changed) {
            const QString path = QFileInfo(QString::fromStdString(p.path)).absoluteFilePath();
            refused_.insert(path, FileStamp(path));
            refusals.push_back(p);
        }
    const bool changed = StateOf(trend_.files()) != before;
    if (changed) {
        files_->showFiles(trend_.files());
        fillChannelList();
        checkLimits();
        const auto span = trend_.timeSpan();
        const bool atEnd = oldSpan && view.upper >= static_cast<double>(oldSpan->second);
        if (wasWhole) {
            // The whole range stays the whole range.
            const QCPRange whole = wholeTimeRange();
            setTimeRange(whole.lower, whole.upper);
        } else if (atEnd && span && span->second > oldSpan->second) {
            // The view ended at the end of the data: it moves on with it,
            // as wide as it was.
            const auto shift = static_cast<double>(span->second - oldSpan->second);
            setTimeRange(view.lower + shift, view.upper + shift);
        }
        refresh();
    }
    showProblems(refusals);
    return changed;
}

void frmTrend::setFollowing(bool follow) {
    if (!follower_) {
        follower_ = new TrendFollower(
            [this] {
                TrendFollower::Watched w;
                for (const TrendFile& f : trend_.files())
                    w.files << QFileInfo(QString::fromStdString(f.path)).absoluteFilePath();
                w.folders = folders_;
                return w;
            },
            this);
        connect(follower_, &TrendFollower::changed, this, [this] { reload(); });
    }
    follower_->setActive(follow);
    if (auto* item = findChild<QAction*>(QStringLiteral("mnuFollow")))
        item->setChecked(follow);
}

bool frmTrend::following() const {
    return follower_ && follower_->active();
}
