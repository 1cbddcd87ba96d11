// Reading a WOD file dropped onto a window: while a drag carries a local
// file ending in ".wod" the watched windows accept it, and a drop hands the
// file to the program's read (the one Open File runs after its dialog) once
// the drop itself has finished.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QMimeData;
class QWidget;

class WodFileDrop : public QObject {
    Q_OBJECT
public:
    explicit WodFileDrop(std::function<void(const QString&)> read, QObject* parent = nullptr);

    // Lets `window` take drops of WOD files; watching it twice does no harm.
    void watch(QWidget* window);

    // The first local file ending in ".wod" (in any case) that `data`
    // carries; empty when there is none.
    static QString WodFileIn(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QString&)> read_;
};
