#include "WodReader.h"

#include "FileIo.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

namespace pellwin {

namespace {

constexpr int kHeaderSize = 11;
const std::string kReadErrorTitle = "WOD File Read Error";

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::int32_t Int32At(const std::uint8_t* p) {
    const std::uint32_t u = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                            static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    return static_cast<std::int32_t>(u);
}

// Reads up to `n` bytes; returns how many arrived.
std::size_t ReadSome(std::FILE* f, std::uint8_t* into, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        const std::size_t r = std::fread(into + got, 1, n - got, f);
        if (r == 0)
            break;
        got += r;
    }
    return got;
}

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
    std::uint8_t header[kHeaderSize];
    const std::size_t headerGot = ReadSome(file.get(), header, kHeaderSize);
    if (std::ferror(file.get()))
        return Fail(host, "Unable to read the WOD file " + path + ": " + LastErrorText() + ".");
    if (headerGot < kHeaderSize)
        return Fail(host, "The file " + path + " is not a WOD file: it holds " + IntText(static_cast<long long>(headerGot)) +
                              " bytes, fewer than the 11 bytes of a WOD header.");
    const int n = header[10];
    const int interval = header[8] | header[9] << 8;
    if (n > kMaxChannels)
        return Fail(host, "The file " + path + " gives " + IntText(n) +
                              " channels in each record; Pellwin reads files of at most 100 channels.");
    if (interval == 0 || interval > 32767)
        return Fail(host, "The file " + path + " gives a collection interval of " + IntText(interval) +
                              " seconds; Pellwin reads files whose interval is 1 to 32767 seconds.");
    std::uint8_t channels[kMaxChannels];
    const std::size_t channelsGot = ReadSome(file.get(), channels, static_cast<std::size_t>(n));
    if (std::ferror(file.get()))
        return Fail(host, "Unable to read the WOD file " + path + ": " + LastErrorText() + ".");
    if (channelsGot < static_cast<std::size_t>(n))
        return Fail(host, "The file " + path + " ends inside its channel table: it lists " + IntText(n) +
                              " channels but holds only " + IntText(static_cast<long long>(kHeaderSize + channelsGot)) +
                              " bytes.");

    const double startTime = DateFromUnixSeconds(Int32At(header));
    const double stopTime = DateFromUnixSeconds(Int32At(header + 4));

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
        const std::size_t before = kHeaderSize + static_cast<std::size_t>(n);
        const std::size_t expected = (!ec && size > before) ? static_cast<std::size_t>(size - before) : 0;
        const std::size_t wanted = std::min(limit, std::max<std::size_t>(expected, recordBytes));
        if (bytes.size() < wanted)
            bytes.resize(wanted);
        std::size_t room = std::min(limit, bytes.size());
        std::size_t have = 0;
        for (;;) {
            if (have == room) {
                if (room >= limit)
                    break;
                room = std::min(limit, room * 2);
                if (bytes.size() < room)
                    bytes.resize(room);
            }
            const std::size_t want = room - have;
            const std::size_t got = std::fread(bytes.data() + have, 1, want, file.get());
            have += got;
            const int complete = static_cast<int>(have / recordBytes);
            while (count < complete)
                host.setCount(WodLabel::ReadCount, ++count);
            if (got < want)
                break;
        }
        if (std::ferror(file.get())) {
            const std::string reason = LastErrorText();
            g.Records.returnSpare(std::move(bytes));
            host.hideWodWindow();
            return Fail(host, "Unable to read the WOD file " + path + ": " + reason +
                                  ".  The data read before is kept.");
        }
        if (have >= limit) {
            std::uint8_t more[2 * kMaxChannels];
            report.truncated = ReadSome(file.get(), more, recordBytes) == recordBytes;
        }
    }
    file.reset();

    // The whole file is in: it replaces the earlier file's data.
    g.inputFileName = path;
    g.headerBytes.assign(reinterpret_cast<const char*>(header), kHeaderSize);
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
