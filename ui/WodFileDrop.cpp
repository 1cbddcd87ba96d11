#include "WodFileDrop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

WodFileDrop::WodFileDrop(std::function<void(const QString&)> read, QObject* parent)
    : QObject(parent), read_(std::move(read)) {}

void WodFileDrop::watch(QWidget* window) {
    window->setAcceptDrops(true);
    window->removeEventFilter(this);
    window->installEventFilter(this);
}

QString WodFileDrop::WodFileIn(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl& url : data->urls()) {
        const QString path = url.toLocalFile();
        if (!path.isEmpty() && path.endsWith(QLatin1String(".wod"), Qt::CaseInsensitive))
            return path;
    }
    return {};
}

bool WodFileDrop::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (WodFileIn(drag->mimeData()).isEmpty())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString file = WodFileIn(drop->mimeData());
        if (file.isEmpty())
            return false;
        drop->acceptProposedAction();
        // The read may ask questions; the drag ends first, so the program
        // that started it is not kept waiting.
        QTimer::singleShot(0, this, [this, file] { read_(file); });
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
