#include "WodReader.h"

#include "Conversion.h"
#include "FileIo.h"
#include "WodRecords.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

namespace pellwin {

namespace {

const std::string kReadErrorTitle = "WOD File Read Error";

ReadReport Fail(Host& host, std::string text, ReadReport& report) {
    report.outcome = ReadOutcome::Failed;
    report.error = text;
    host.notify({std::move(text), kReadErrorTitle, Buttons::Ok, Icon::Error});
    return std::move(report);
}

// The channel list of the file: each channel byte as its text, or, when the
// payload lacks it and the user says Yes, as the invalid channel marker.
// False when the user says No.
bool ResolveChannelList(const WodHeader& h, Payload payload, Host& host, std::vector<std::string>& channels,
                        ReadReport& report) {
    const int highest = HighestChannel(payload);
    channels.reserve(static_cast<std::size_t>(h.numChannels));
    for (int j = 1; j <= h.numChannels; ++j) {
        const int v = h.channels[static_cast<std::size_t>(j - 1)];
        if (v <= highest) {
            channels.push_back(ChannelText(v));
        } else if (host.acceptChannelMismatch({j, v, payload})) {
            channels.emplace_back(kInvalidChannelText);
            ++report.invalidChannels;
        } else {
            return false;
        }
    }
    return true;
}

// The records, read straight into `bytes` in large pieces, with the running
// count. Returns the number of complete records; bytes of a last, incomplete
// record are dropped. `readError` names the read error that ended the read,
// and is left empty at the end of the data.
int ReadRecords(WodRecordFile& file, ReadProgress& progress, std::vector<std::uint8_t>& bytes, ReadReport& report,
                std::string& readError) {
    const std::size_t recordBytes = file.header().recordBytes();
    const std::size_t limit = kMaxRecords;
    // The file's size is only the first guess of the room needed: a pipe has
    // none, and a file can grow while it is read. The guess counts a last,
    // incomplete record, so that a file read whole needs no second piece.
    const std::uint64_t size = OpenFileSize(file.stream()).value_or(0);
    const std::uint64_t data = size > file.header().dataOffset() ? size - file.header().dataOffset() : 0;
    const std::uint64_t expected = (data + recordBytes - 1) / recordBytes;
    std::size_t room = static_cast<std::size_t>(std::clamp<std::uint64_t>(expected, 1, limit));
    if (bytes.size() < room * recordBytes)
        bytes.resize(room * recordBytes);
    std::size_t have = 0;
    int count = 0;
    for (;;) {
        if (have == room) {
            if (room >= limit)
                break;
            room = std::min(limit, room * 2);
            if (bytes.size() < room * recordBytes)
                bytes.resize(room * recordBytes);
        }
        const std::size_t want = room - have;
        const std::size_t got = file.read(bytes.data() + have * recordBytes, want, readError);
        have += got;
        while (count < static_cast<int>(have))
            progress.recordsRead(++count);
        if (got < want)
            break;
    }
    if (readError.empty() && have >= limit) {
        std::uint8_t more[2 * kMaxChannels];
        std::string ignored;
        report.truncated = file.read(more, 1, ignored) == 1;
    }
    return count;
}

} // namespace

WodFileTexts TextsOf(const WodFileInfo& info, const LocaleSeparators& loc) {
    WodFileTexts t;
    t.file = info.path;
    t.start = FormatMDYHMS(info.startTime, loc);
    t.stop = FormatMDYHMS(info.stopTime, loc);
    t.interval = IntText(info.header.interval);
    t.numChannels = IntText(info.header.numChannels);
    t.estimatedRecords = IntText(info.estimatedRecords);
    for (const std::string& channel : info.channels) {
        t.channelList += channel;
        t.channelList += ", ";
    }
    return t;
}

ReadReport ReadWodFile(ModGlobal& g, const std::string& path, Host& host) {
    ReadProgress quiet;
    return ReadWodFile(g, path, host, quiet);
}

ReadReport ReadWodFile(ModGlobal& g, const std::string& path, Host& host, ReadProgress& progress) {
    ReadReport report;
    WodFileInfo& info = report.info;
    info.path = path;
    // Header and channel table, checked before anything is shown.
    WodRecordFile file;
    file.watchSize(false); // a file that grows or shrinks is read as it is found
    if (std::string error = file.open(path); !error.empty())
        return Fail(host, std::move(error), report);
    const WodHeader& h = file.header();
    info.header = h;
    info.startTime = DateFromUnixSeconds(h.startSeconds);
    info.stopTime = DateFromUnixSeconds(h.stopSeconds);
    info.estimatedRecords =
        static_cast<long long>(std::floor((info.stopTime - info.startTime) * (86400.0 / h.interval)));
    progress.headerRead(info);

    std::vector<std::string> channels;
    if (!ResolveChannelList(h, g.payload().value_or(Payload::A), host, channels, report)) {
        progress.stopped();
        report.outcome = ReadOutcome::Declined;
        return report;
    }
    info.channels = channels;
    progress.channelsRead(info);

    std::vector<std::uint8_t> bytes = g.Records.takeSpare();
    int count = 0;
    if (h.numChannels > 0) {
        std::string readError;
        count = ReadRecords(file, progress, bytes, report, readError);
        info.recordsRead = count;
        if (!readError.empty()) {
            g.Records.returnSpare(std::move(bytes));
            progress.stopped();
            return Fail(host, readError + "  The data read before is kept.", report);
        }
    }
    file.close();

    // The whole file is in: it replaces the earlier file's data.
    g.inputFileName = path;
    g.headerBytes.assign(h.bytes.begin(), h.bytes.end());
    g.numChannels = static_cast<std::int16_t>(h.numChannels);
    g.collInterval = static_cast<std::int16_t>(h.interval);
    g.startTime = info.startTime;
    g.stopTime = info.stopTime;
    for (int j = 1; j <= h.numChannels; ++j)
        g.ChanList[static_cast<std::size_t>(j)] = std::move(channels[static_cast<std::size_t>(j - 1)]);
    g.Records.adopt(static_cast<int>(h.recordBytes()), std::move(bytes), count);
    g.recordCount = static_cast<std::int16_t>(count);
    g.currentRecord = 0;
    g.dataLoaded = true;
    report.outcome = ReadOutcome::Completed;
    progress.finished(info);
    if (report.truncated)
        host.notify({"The file " + path + " holds more than 10001 records.  The first 10001 records were read; "
                     "the rest of the file was not.",
                     kReadErrorTitle, Buttons::Ok, Icon::Warning});
    report.repeatedChannels = RepeatedChannelsText(h, path);
    return report;
}

} // namespace pellwin
