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

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

ReadReport Fail(Host& host, std::string text) {
    ReadReport report;
    report.outcome = ReadOutcome::Failed;
    report.error = text;
    host.notify({std::move(text), kReadErrorTitle, Buttons::Ok, Icon::Error});
    return report;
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
    const int n = h.numChannels;
    const int interval = h.interval;
    const std::uint8_t* channels = h.channels.data();
    const double startTime = DateFromUnixSeconds(h.startSeconds);
    const double stopTime = DateFromUnixSeconds(h.stopSeconds);

    host.showWodWindow();
    host.setLabel(WodLabel::InputFileName, path);
    const double estimate = std::floor((stopTime - startTime) * (86400.0 / interval));
    host.setLabel(WodLabel::EstRec, IntText(static_cast<long long>(estimate)));
    host.setLabel(WodLabel::CollInterval, IntText(interval));
    host.setLabel(WodLabel::NumChan, IntText(n));
    host.setLabel(WodLabel::Start, FormatMDYHMS(startTime, loc));
    host.setLabel(WodLabel::Stop, FormatMDYHMS(stopTime, loc));
    host.headerShown();

    ReadReport report;
    const int highest = g.selectedPayload == "B" ? kCoefBCount - 1 : kCoefACount - 1;
    std::array<std::string, kMaxChannels + 1> chanList;
    std::string listText;
    for (int j = 1; j <= n; ++j) {
        const int v = channels[j - 1];
        if (v > highest) {
            if (!host.acceptChannelMismatch({j, v, g.selectedPayload})) {
                host.hideWodWindow();
                report.outcome = ReadOutcome::Declined;
                return report;
            }
            chanList[static_cast<std::size_t>(j)] = std::string(kInvalidChannelText);
            ++report.invalidChannels;
        } else {
            chanList[static_cast<std::size_t>(j)] = ChannelText(v);
        }
        listText += chanList[static_cast<std::size_t>(j)];
        listText += ", ";
    }
    host.setLabel(WodLabel::ChannelList, listText);

    // The records, read straight into the new store in large pieces. Bytes
    // of a last, incomplete record are dropped.
    const std::size_t recordBytes = 2u * static_cast<std::size_t>(n);
    std::vector<std::uint8_t> bytes = g.Records.takeSpare();
    int count = 0;
    if (n > 0) {
        const std::size_t limit = recordBytes * kMaxRecords;
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        const std::size_t before = kWodHeaderSize + static_cast<std::size_t>(n);
        const std::size_t expected = (!ec && size > before) ? static_cast<std::size_t>(size - before) : 0;
        const std::size_t wanted = std::min(limit, std::max<std::size_t>(expected, recordBytes));
        if (bytes.size() < wanted)
            bytes.resize(wanted);
        std::size_t room = std::min(limit, bytes.size());
        std::size_t have = 0;
        int readError = 0;
        for (;;) {
            if (have == room) {
                if (room >= limit)
                    break;
                room = std::min(limit, room * 2);
                if (bytes.size() < room)
                    bytes.resize(room);
            }
            const std::size_t want = room - have;
            const std::size_t got = ReadBytes(file.get(), bytes.data() + have, want, readError);
            have += got;
            const int complete = static_cast<int>(have / recordBytes);
            while (count < complete)
                host.setCount(WodLabel::ReadCount, ++count);
            if (got < want)
                break;
        }
        if (readError != 0) {
            g.Records.returnSpare(std::move(bytes));
            host.hideWodWindow();
            return Fail(host, "Unable to read the WOD file " + path + ": " + std::strerror(readError) +
                                  ".  The data read before is kept.");
        }
        if (have >= limit) {
            std::uint8_t more[2 * kMaxChannels];
            int ignored = 0;
            report.truncated = ReadBytes(file.get(), more, recordBytes, ignored) == recordBytes;
        }
    }
    file.reset();

    // The whole file is in: it replaces the earlier file's data.
    g.inputFileName = path;
    g.headerBytes.assign(h.bytes.begin(), h.bytes.end());
    g.numChannels = static_cast<std::int16_t>(n);
    g.collInterval = static_cast<std::int16_t>(interval);
    g.startTime = startTime;
    g.stopTime = stopTime;
    for (int j = 1; j <= n; ++j)
        g.ChanList[static_cast<std::size_t>(j)] = std::move(chanList[static_cast<std::size_t>(j)]);
    g.Records.adopt(static_cast<int>(recordBytes), std::move(bytes), count);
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
