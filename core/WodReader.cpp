#include "WodReader.h"

#include "FileIo.h"
#include "WodHeader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

namespace pellwin {

namespace {

const std::string kReadErrorTitle = "WOD File Read Error";

ReadReport Fail(Host& host, std::string text) {
    ReadReport report;
    report.outcome = ReadOutcome::Failed;
    report.error = text;
    host.notify({std::move(text), kReadErrorTitle, Buttons::Ok, Icon::Error});
    return report;
}

// The header's labels of the WOD data file window, shown before the
// channel questions.
void ShowHeader(Host& host, const std::string& path, const WodHeader& h, double startTime, double stopTime,
                const LocaleSeparators& loc) {
    host.showWodWindow();
    host.setLabel(WodLabel::InputFileName, path);
    const double estimate = std::floor((stopTime - startTime) * (86400.0 / h.interval));
    host.setLabel(WodLabel::EstRec, IntText(static_cast<long long>(estimate)));
    host.setLabel(WodLabel::CollInterval, IntText(h.interval));
    host.setLabel(WodLabel::NumChan, IntText(h.numChannels));
    host.setLabel(WodLabel::Start, FormatMDYHMS(startTime, loc));
    host.setLabel(WodLabel::Stop, FormatMDYHMS(stopTime, loc));
    host.headerShown();
}

using ChannelTexts = std::array<std::string, kMaxChannels + 1>;

// The channel list of the file: each channel byte as its text, or, when the
// payload lacks it and the user says Yes, as the invalid channel marker.
// False when the user says No.
bool ResolveChannelList(const WodHeader& h, Payload payload, Host& host, ChannelTexts& chanList,
                        ReadReport& report) {
    const int highest = HighestChannel(payload);
    std::string listText;
    for (int j = 1; j <= h.numChannels; ++j) {
        const int v = h.channels[static_cast<std::size_t>(j - 1)];
        std::string& text = chanList[static_cast<std::size_t>(j)];
        if (v <= highest) {
            text = ChannelText(v);
        } else if (host.acceptChannelMismatch({j, v, payload})) {
            text = std::string(kInvalidChannelText);
            ++report.invalidChannels;
        } else {
            return false;
        }
        listText += text;
        listText += ", ";
    }
    host.setLabel(WodLabel::ChannelList, listText);
    return true;
}

// The records, read straight into `bytes` in large pieces, with the running
// count. Returns the number of complete records; bytes of a last, incomplete
// record are dropped. `readError` is the system error that ended the read,
// 0 at the end of the data.
int ReadRecords(std::FILE* file, const std::string& path, const WodHeader& h, Host& host,
                std::vector<std::uint8_t>& bytes, ReadReport& report, int& readError) {
    const std::size_t recordBytes = h.recordBytes();
    const std::size_t limit = recordBytes * kMaxRecords;
    // The file's size is only the first guess of the room needed: a pipe has
    // none, and a file can grow while it is read.
    std::error_code ec;
    const auto size = std::filesystem::file_size(PathFromUtf8(path), ec);
    const std::size_t before = h.dataOffset();
    const std::size_t expected = (!ec && size > before) ? static_cast<std::size_t>(size - before) : 0;
    const std::size_t wanted = std::min(limit, std::max<std::size_t>(expected, recordBytes));
    if (bytes.size() < wanted)
        bytes.resize(wanted);
    std::size_t room = std::min(limit, bytes.size());
    std::size_t have = 0;
    int count = 0;
    for (;;) {
        if (have == room) {
            if (room >= limit)
                break;
            room = std::min(limit, room * 2);
            if (bytes.size() < room)
                bytes.resize(room);
        }
        const std::size_t want = room - have;
        const std::size_t got = ReadBytes(file, bytes.data() + have, want, readError);
        have += got;
        const int complete = static_cast<int>(have / recordBytes);
        while (count < complete)
            host.setCount(WodLabel::ReadCount, ++count);
        if (got < want)
            break;
    }
    if (readError == 0 && have >= limit) {
        std::uint8_t more[2 * kMaxChannels];
        int ignored = 0;
        report.truncated = ReadBytes(file, more, recordBytes, ignored) == recordBytes;
    }
    return count;
}

} // namespace

Message ChannelMismatchMessage() {
    return {std::string(kChannelMismatchText), std::string(kChannelMismatchTitle), Buttons::YesNo, Icon::Error};
}

ReadReport ReadWodFile(ModGlobal& g, const std::string& path, Host& host, const LocaleSeparators& loc) {
    File file(OpenFile(path, "rb"));
    if (!file)
        return Fail(host, "Unable to open the WOD file " + path + " for reading: " + LastErrorText() + ".");

    // Header and channel table, checked before anything is shown.
    WodHeader h;
    if (std::string error = ReadWodHeader(file.get(), path, h); !error.empty())
        return Fail(host, std::move(error));
    const double startTime = DateFromUnixSeconds(h.startSeconds);
    const double stopTime = DateFromUnixSeconds(h.stopSeconds);
    ShowHeader(host, path, h, startTime, stopTime, loc);

    ReadReport report;
    ChannelTexts chanList;
    if (!ResolveChannelList(h, g.payload().value_or(Payload::A), host, chanList, report)) {
        host.hideWodWindow();
        report.outcome = ReadOutcome::Declined;
        return report;
    }

    std::vector<std::uint8_t> bytes = g.Records.takeSpare();
    int count = 0;
    if (h.numChannels > 0) {
        int readError = 0;
        count = ReadRecords(file.get(), path, h, host, bytes, report, readError);
        if (readError != 0) {
            g.Records.returnSpare(std::move(bytes));
            host.hideWodWindow();
            return Fail(host, "Unable to read the WOD file " + path + ": " + std::strerror(readError) +
                                  ".  The data read before is kept.");
        }
    }
    file.reset();

    // The whole file is in: it replaces the earlier file's data.
    g.inputFileName = path;
    g.headerBytes.assign(h.bytes.begin(), h.bytes.end());
    g.numChannels = static_cast<std::int16_t>(h.numChannels);
    g.collInterval = static_cast<std::int16_t>(h.interval);
    g.startTime = startTime;
    g.stopTime = stopTime;
    for (int j = 1; j <= h.numChannels; ++j)
        g.ChanList[static_cast<std::size_t>(j)] = std::move(chanList[static_cast<std::size_t>(j)]);
    g.Records.adopt(static_cast<int>(h.recordBytes()), std::move(bytes), count);
    g.recordCount = static_cast<std::int16_t>(count);
    g.currentRecord = 0;
    g.dataLoaded = true;
    host.showWodWindow();
    host.setLabel(WodLabel::Pos, "-");
    report.outcome = ReadOutcome::Completed;
    if (report.truncated)
        host.notify({"The file " + path + " holds more than 10001 records.  The first 10001 records were read; "
                     "the rest of the file was not.",
                     kReadErrorTitle, Buttons::Ok, Icon::Warning});
    return report;
}

} // namespace pellwin
