// The open file as the windows see it: the program's shared data behind one
// object that tells the windows watching it what changed.
//
// A move in the WOD data file window sets the current record here; the
// model then refreshes the channel windows whose boxes are ticked, those of
// the selected payload in box order, and announces the record, on which the
// WOD data file window shows its time and number. The graph watches for new
// files; the payload choice of the main window goes through the model too.
#pragma once

#include "ChannelWindow.h"
#include "modGlobal.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <string>

class FileModel : public QObject {
    Q_OBJECT
public:
    explicit FileModel(pellwin::ModGlobal& g, QObject* parent = nullptr) : QObject(parent), g_(g) {}

    pellwin::ModGlobal& data() { return g_; }
    const pellwin::ModGlobal& data() const { return g_; }

    // A read has completed: the shared data holds the new file.
    void announceFileLoaded() { emit fileLoaded(); }

    // The payload chosen in the main window.
    void setPayload(const std::string& payload);

    // The channel window that follows the record for its box (nullptr when
    // the box is cleared), and no window at all once the WOD data file
    // window that holds the boxes closes.
    void follow(ChannelView view, ChannelWindow* window);
    void followNone();

    // Sets the current record and shows it: the channel windows that follow
    // the record, of the selected payload, in box order; then
    // currentRecordChanged.
    void setCurrentRecord(int record);
    // Shows the current record again, as setCurrentRecord does.
    void refresh();

signals:
    void fileLoaded();
    void currentRecordChanged();
    void payloadChanged();

private:
    pellwin::ModGlobal& g_;
    std::array<QPointer<ChannelWindow>, 4> following_;
};
