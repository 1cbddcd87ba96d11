#include "TrendFollower.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>

#include <algorithm>

TrendFollower::TrendFollower(std::function<Watched()> watched, QObject* parent)
    : QObject(parent), watched_(std::move(watched)) {
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, &TrendFollower::check);
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &TrendFollower::check);
}

void TrendFollower::setActive(bool active) {
    if (active == active_)
        return;
    active_ = active;
    if (!active) {
        poll_.stop();
        settle_.stop();
        delete watcher_;
        watcher_ = nullptr;
        return;
    }
    watcher_ = new QFileSystemWatcher(this);
    connect(watcher_, &QFileSystemWatcher::fileChanged, &settle_, qOverload<>(&QTimer::start));
    connect(watcher_, &QFileSystemWatcher::directoryChanged, &settle_, qOverload<>(&QTimer::start));
    takeState();
    poll_.start();
}

TrendFollower::Stamps TrendFollower::stampsNow(const Watched& w) const {
    Stamps stamps;
    const auto add = [&](const QFileInfo& info) {
        // A file that is gone is a state of its own.
        stamps[info.absoluteFilePath()] = info.exists()
                                              ? std::pair(info.size(), info.lastModified().toMSecsSinceEpoch())
                                              : std::pair(qint64{-1}, qint64{-1});
    };
    for (const QString& f : w.files)
        add(QFileInfo(f));
    for (const QString& folder : w.folders)
        for (const QFileInfo& info : QDir(folder).entryInfoList({QStringLiteral("*.wod")}, QDir::Files))
            add(info);
    return stamps;
}

void TrendFollower::watch(const Watched& w) {
    // The folders, for files that come and go, and the newest files, for
    // the one still being written. A file written over by another (a copy
    // renamed into place) leaves the watcher, and comes back here.
    QStringList paths = w.folders;
    const auto first = std::max<qsizetype>(0, w.files.size() - kWatchedFiles);
    paths += w.files.mid(first);
    const QStringList now = watcher_->files() + watcher_->directories();
    QStringList gone;
    for (const QString& p : now)
        if (!paths.contains(p))
            gone << p;
    if (!gone.isEmpty())
        watcher_->removePaths(gone);
    QStringList added;
    for (const QString& p : paths)
        if (!now.contains(p) && QFileInfo::exists(p))
            added << p;
    if (!added.isEmpty())
        watcher_->addPaths(added);
}

void TrendFollower::takeState() {
    const Watched w = watched_();
    stamps_ = stampsNow(w);
    if (watcher_)
        watch(w);
}

void TrendFollower::check() {
    if (!active_ || QApplication::activeModalWidget())
        return;
    const Watched w = watched_();
    Stamps now = stampsNow(w);
    if (now == stamps_) {
        watch(w);
        return;
    }
    // The state is taken before the files are read: a file that changes
    // while they are read is seen by the next look.
    stamps_ = std::move(now);
    emit changed();
}
