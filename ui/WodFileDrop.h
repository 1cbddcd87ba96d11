// Reading WOD files dropped onto a window: while a drag carries a local
// file ending in ".wod" (or a Trend view, ".pellwin-view") the watched
// windows accept it, and a drop hands the files it carries to the program
// (as files named at start) once the drop itself has finished.
#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QMimeData;
class QWidget;

class WodFileDrop : public QObject {
    Q_OBJECT
public:
    explicit WodFileDrop(std::function<void(const QStringList&)> read, QObject* parent = nullptr);

    // Lets `window` take drops of WOD files; watching it twice does no harm.
    void watch(QWidget* window);

    // The local files ending in ".wod" or ".pellwin-view" (in any case) that `data` carries,
    // in their order; empty when there is none.
    static QStringList WodFilesIn(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QStringList&)> read_;
};
