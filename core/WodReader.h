// Reading a Whole Orbit Data file into the shared data.
#pragma once

#include "Host.h"
#include "TextForms.h"
#include "WodHeader.h"
#include "modGlobal.h"

#include <string>
#include <vector>

namespace pellwin {

enum class ReadOutcome {
    Completed,  // the file's data replaced the shared data
    Declined,   // the user answered No at a channel question; nothing changed
    Failed,     // the file could not be read; a message said why; nothing changed
};

// What the reader found in a WOD file: its header, its channel list as the
// answers to the channel questions left it, and how many records it read
// (the records themselves go to the shared data's record store).
struct WodFileInfo {
    std::string path;
    WodHeader header;
    double startTime = 0.0;           // date-time values, as the shared data keeps them
    double stopTime = 0.0;
    long long estimatedRecords = 0;   // what the start and stop times and the interval call for
    // The channel text of each position, position 1 first, or the invalid
    // channel marker where a channel the payload lacks was accepted. Empty
    // until every channel question is answered.
    std::vector<std::string> channels;
    int recordsRead = 0;
};

// The texts that the WOD data file window shows of a file and that
// pellwin-cli info prints.
struct WodFileTexts {
    std::string file;
    std::string start;            // "m/d/yyyy h:mm:ss" with the locale's separators
    std::string stop;
    std::string interval;
    std::string numChannels;
    std::string estimatedRecords;
    std::string channelList;      // each channel followed by ", ": "5, 3E, 1F, "
};
WodFileTexts TextsOf(const WodFileInfo& info, const LocaleSeparators& loc = {});

// What a read tells while it runs, for the window that shows it. Every call
// does nothing unless overridden.
class ReadProgress {
public:
    virtual ~ReadProgress() = default;
    // The header and channel table are read and good; no channel question
    // has been asked yet.
    virtual void headerRead(const WodFileInfo&) {}
    // Every channel question is answered Yes: info.channels is complete.
    virtual void channelsRead(const WodFileInfo&) {}
    // Complete records read so far; called once for each record.
    virtual void recordsRead(int) {}
    // The read ends after headerRead() without taking the file (a channel
    // question answered No, or a read error before its message).
    virtual void stopped() {}
    // The file has replaced the shared data; called before any warning
    // about it.
    virtual void finished(const WodFileInfo&) {}
};

struct ReadReport {
    ReadOutcome outcome = ReadOutcome::Failed;
    int invalidChannels = 0;     // positions accepted as the marker "63"
    bool truncated = false;      // more complete records than the store holds
    std::string error;           // the message text when Failed
    // A channel at more than one position of the channel table
    // (RepeatedChannelsText), else empty: a note that stops nothing, which
    // the caller shows where it does not hold the user up.
    std::string repeatedChannels;
    WodFileInfo info;            // what was read, as far as the read came
};

// Reads the WOD file at `path` for g.selectedPayload. Each channel byte
// outside the payload's table is a Yes/No question to `host`, which also
// gets the messages; `progress` hears of the header, the channel list, the
// running record count and the end. The shared data is replaced only when
// the whole file has been read, so a failed or declined read leaves the
// earlier file's data whole.
ReadReport ReadWodFile(ModGlobal& g, const std::string& path, Host& host, ReadProgress& progress);
ReadReport ReadWodFile(ModGlobal& g, const std::string& path, Host& host);

} // namespace pellwin
