// The WOD reader on arbitrary file contents.
//
// Input: byte 0 chooses the payload (bit 0), whether an earlier file is
// loaded first (bit 1) and whether the file changes on disk once the reader
// has shown its window (bits 2-3: none, cut short, grown); byte 1 gives the
// Yes/No answers to the channel questions; byte 2 how far the file is cut or
// grown. The rest is the WOD file.
#include "FuzzSupport.h"
#include "WodReader.h"

#include <cstring>

using namespace pellwin;
using namespace pellwin::fuzz;

namespace {

// A good little file: two channels, three records.
const std::uint8_t kEarlier[] = {0x00, 0x4F, 0x0C, 0x3B, 0xB4, 0x4F, 0x0C, 0x3B, 0x3C, 0x00, 0x02, 0x05, 0x1F,
                                 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

struct Snapshot {
    bool dataLoaded;
    std::string inputFileName, headerBytes;
    std::int16_t numChannels, collInterval, recordCount;
    double startTime, stopTime;
    std::array<std::string, kMaxChannels + 1> chanList;
    std::string records;

    explicit Snapshot(const ModGlobal& g)
        : dataLoaded(g.dataLoaded), inputFileName(g.inputFileName), headerBytes(g.headerBytes),
          numChannels(g.numChannels), collInterval(g.collInterval), recordCount(g.recordCount),
          startTime(g.startTime), stopTime(g.stopTime), chanList(g.ChanList) {
        for (int k = 0; k < g.Records.size(); ++k) {
            auto r = g.Records.record(k);
            records.append(reinterpret_cast<const char*>(r.data()), r.size());
        }
    }
    bool operator==(const Snapshot& o) const {
        return dataLoaded == o.dataLoaded && inputFileName == o.inputFileName && headerBytes == o.headerBytes &&
               numChannels == o.numChannels && collInterval == o.collInterval && recordCount == o.recordCount &&
               std::memcmp(&startTime, &o.startTime, sizeof startTime) == 0 &&
               std::memcmp(&stopTime, &o.stopTime, sizeof stopTime) == 0 && chanList == o.chanList &&
               records == o.records;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    const auto [control, answers, amount] = in.take<3>();
    const std::string path = WriteRest(in, "reader.wod");
    if (path.empty())
        return 0;

    ModGlobal g;
    FillCoefficients(g, 0);
    g.selectedPayload = (control & 1) ? "B" : "A";
    if (control & 2) {
        const std::string earlier = ScratchDir() + "/earlier.wod";
        FUZZ_CHECK(WriteWholeFile(earlier, kEarlier, sizeof kEarlier));
        FuzzHost first;
        FUZZ_CHECK(ReadWodFile(g, earlier, first, first).outcome == ReadOutcome::Completed);
        FUZZ_CHECK(g.recordCount == 3);
    }
    const Snapshot before(g);

    FuzzHost host;
    host.pattern = answers;
    host.path = path;
    const int mode = (control >> 2) & 3;
    host.change = mode == 2 ? 1 : mode == 3 ? 2 : 0;
    host.changeTo = mode == 2 ? std::min<std::size_t>(amount, in.restSize()) : amount;

    const ReadReport report = ReadWodFile(g, path, host, host);
    if (report.outcome != ReadOutcome::Completed) {
        // A failed or declined read leaves the earlier data whole.
        FUZZ_CHECK(Snapshot(g) == before);
        FUZZ_CHECK(report.outcome != ReadOutcome::Failed || !report.error.empty());
        return 0;
    }
    CheckLoaded(g);
    FUZZ_CHECK(g.inputFileName == path);
    FUZZ_CHECK(host.lastReadCount == g.recordCount);

    // Without a change on disk, everything stored must be what the file holds.
    if (!host.changed) {
        const std::uint8_t* file = in.rest();
        const std::size_t fileSize = in.restSize();
        FUZZ_CHECK(fileSize >= 11);
        const int n = file[10];
        FUZZ_CHECK(g.numChannels == n);
        FUZZ_CHECK(g.collInterval == (file[8] | file[9] << 8));
        FUZZ_CHECK(std::memcmp(g.headerBytes.data(), file, 11) == 0);
        const int highest = (control & 1) ? kCoefBCount - 1 : kCoefACount - 1;
        int invalid = 0;
        for (int j = 1; j <= n; ++j) {
            const int v = file[10 + j];
            const std::string& t = g.ChanList[static_cast<std::size_t>(j)];
            if (v > highest) {
                FUZZ_CHECK(t == kInvalidChannelText);
                ++invalid;
            } else {
                FUZZ_CHECK(t == ChannelText(v));
            }
        }
        FUZZ_CHECK(invalid == report.invalidChannels);
        const std::size_t channels = static_cast<std::size_t>(n);
        const std::size_t rb = 2u * channels;
        const std::size_t complete = n == 0 ? 0 : (fileSize - 11 - channels) / rb;
        FUZZ_CHECK(static_cast<std::size_t>(g.recordCount) == std::min<std::size_t>(complete, kMaxRecords));
        FUZZ_CHECK(report.truncated == (complete > static_cast<std::size_t>(kMaxRecords)));
        for (int k = 0; k < g.recordCount; ++k) {
            auto r = g.Records.record(k);
            FUZZ_CHECK(std::memcmp(r.data(), file + 11 + channels + static_cast<std::size_t>(k) * rb, rb) == 0);
        }
    }
    return 0;
}
