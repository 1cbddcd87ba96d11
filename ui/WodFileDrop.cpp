/*
 * Accepts drags onto watched windows when they carry local WOD or view files, and on drop passes
 * those paths to the read callback after the drop event has returned. Whether to accept is decided
 * by WodFilesIn alone; drags with neither kind are left to the window.
 */
#include "WodFileDrop.h"

#include "ViewFile.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

WodFileDrop::WodFileDrop(std::function<void(const QStringList&)> read, QObject* parent)
    : QObject(parent), read_(std::move(read)) {}

void WodFileDrop::watch(QWidget* window) {
    window->setAcceptDrops(true);
    // Removing before installing leaves a single filter on the window however often watch is
    // called for it.
    window->removeEventFilter(this);
    window->installEventFilter(this);
}

QStringList WodFileDrop::WodFilesIn(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        const QString path = url.toLocalFile();
        // toLocalFile yields an empty string for a non-local URL, so such URLs are skipped; only
        // the end of the name is matched, not the content.
        if (!path.isEmpty() && (path.endsWith(QLatin1String(".wod"), Qt::CaseInsensitive) ||
                                path.endsWith(QLatin1String(pellwin::kViewFileExtension.data()), Qt::CaseInsensitive)))
            files << path;
    }
    return files;
}

bool WodFileDrop::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        // Returning false leaves drags without a matching file to the window's own handling.
        if (WodFilesIn(drag->mimeData()).isEmpty())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList files = WodFilesIn(drop->mimeData());
        if (files.isEmpty())
            return false;
        drop->acceptProposedAction();
        // The read may ask questions; the drag ends first, so the program
        // that started it is not kept waiting.
        QTimer::singleShot(0, this, [this, files] { read_(files); });
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
