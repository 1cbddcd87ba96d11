// The program's session as the windows see it: the shared data behind one
// object that tells the windows watching it what changed. It is created once,
// by the main window, and handed to every window; a window that only reads
// takes it const.
//
// What it announces, and who listens:
// - fileLoaded: a read has completed (the graph refills its lists);
// - payloadChanged: the main window's payload choice (the Trend window takes
//   the new payload's table);
// - the record refresh, after every move in the WOD data file window: first
//   channelRecordDue for each channel window of the selected payload whose
//   box is ticked, in box order (A, A Can/Lan or B, B Can/Lan), then
//   currentRecordChanged (the WOD data file window shows the record's time
//   and number; its scroll-bar change may nest one more refresh).
//
// The session knows no window: the WOD data file window tells it which boxes
// are ticked, and each channel window answers channelRecordDue for its own
// view.
#pragma once

#include "ChannelView.h"
#include "modGlobal.h"

#include <QObject>

#include <array>

class Session : public QObject {
    Q_OBJECT
public:
    explicit Session(pellwin::ModGlobal& g, QObject* parent = nullptr) : QObject(parent), g_(g) {}

    const pellwin::ModGlobal& data() const { return g_; }
    // For the operations that write the shared data: start-up, the reader,
    // the export and the file dialog's settings.
    pellwin::ModGlobal& data() { return g_; }

    // The selected payload; A while start-up has chosen none.
    pellwin::Payload payload() const;
    // The payload chosen in the main window.
    void setPayload(pellwin::Payload payload);

    // A read has completed: the shared data holds the new file.
    void announceFileLoaded() { emit fileLoaded(); }

    // Whether the channel window of `view` follows the record (its box is
    // ticked). A box newly ticked while its payload is selected has its
    // window show the current record at once.
    void setFollowing(ChannelView view, bool follows);
    // No channel window follows the record: the boxes have gone with their
    // window.
    void followNone();

    // Sets the current record and shows it (the record refresh).
    void setCurrentRecord(int record);
    // Shows the current record again.
    void refresh();

signals:
    void fileLoaded();
    void payloadChanged();
    // The channel window of `view` is to show the current record.
    void channelRecordDue(ChannelView view);
    void currentRecordChanged();

private:
    pellwin::ModGlobal& g_;
    std::array<bool, 4> following_{};
};
