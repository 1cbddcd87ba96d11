// Following the Trend window's files and folders (View > Follow New Files):
// a file system watcher, and a look every few seconds for the file systems
// that send it no events, both leading to one check of the files' sizes and
// times and of the folders' WOD files. A change is told once it is seen.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <map>
#include <utility>

class QFileSystemWatcher;

class TrendFollower : public QObject {
    Q_OBJECT
public:
    struct Watched {
        QStringList files;   // absolute, in time order (the newest last)
        QStringList folders; // absolute
    };
    // `watched` gives the files and folders to follow; it is asked at every
    // check.
    explicit TrendFollower(std::function<Watched()> watched, QObject* parent = nullptr);

    // The look every few seconds, and the wait after a watcher's event so
    // that a burst of writes (a file copied in pieces) gives one check.
    static constexpr int kPollMs = 3000;
    static constexpr int kSettleMs = 250;
    // Files watched one by one at most (the newest ones, those that grow);
    // the look every few seconds covers the others.
    static constexpr int kWatchedFiles = 256;

    void setActive(bool active);
    bool active() const { return active_; }
    // Takes the files and folders as they are now as the state that changes
    // are told against, and watches them.
    void takeState();
    // Looks at the files and folders now: changed() when they differ from
    // the state taken, which is then taken anew. Nothing while a message
    // waits for an answer: the next look sees the change.
    void check();

signals:
    void changed();

private:
    using Stamps = std::map<QString, std::pair<qint64, qint64>>; // path: size, modification time
    Stamps stampsNow(const Watched& w) const;
    void watch(const Watched& w);

    std::function<Watched()> watched_;
    QFileSystemWatcher* watcher_ = nullptr;
    QTimer poll_;
    QTimer settle_;
    Stamps stamps_;
    bool active_ = false;
};
