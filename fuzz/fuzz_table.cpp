// The table export of one to three WOD files merged in time order: the table
// in memory, and the same table saved as a file over an earlier one.
//
// Input: byte 0 chooses the payload (bit 0), the number of files (bits 1-2),
// chosen channels instead of all (bit 3), a first and a last time (bits 4
// and 5), whether an earlier table file exists (bit 6) and whether channel
// numbers the payload lacks are kept as the marker rather than refused
// (bit 7, as the WOD data window's table export has them); byte 1 the chosen
// channels; byte 2 the second file's shift in time and the range's width;
// byte 3 how much of the third file is kept. The rest is the WOD file.
#include "FuzzSupport.h"
#include "FuzzWodSet.h"
#include "TableExport.h"

#include <filesystem>

using namespace pellwin;
using namespace pellwin::fuzz;

namespace {

// The rows of the table, each without its CR LF; false when a line break
// stands anywhere else.
bool SplitRows(const std::string& text, std::vector<std::string>& rows) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos)
            return false;
        rows.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return true;
}

std::size_t Commas(const std::string& row) {
    std::size_t n = 0;
    bool quoted = false;
    for (char ch : row) {
        if (ch == '"')
            quoted = !quoted;
        else if (ch == ',' && !quoted)
            ++n;
    }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const WodSetInput input(data, size, "table", 37);
    const std::uint8_t control = input.control, pick = input.extra, spread = input.spread;

    ModGlobal g;
    FillCoefficients(g, pick);
    TableRequest request;
    for (const std::string& p : input.paths)
        request.inputs.push_back({p, nullptr});
    request.payload = (control & 1) ? Payload::B : Payload::A;
    request.foreignChannelsKept = (control & 128) != 0;
    const int tableSize = CoefCount(request.payload);
    if (control & 8)
        request.channels = std::vector<int>{pick % tableSize, (pick * 7 + 3) % tableSize};
    const std::int64_t start = input.start;
    if (control & 16)
        request.from = start + (spread & 15) * 60;
    if (control & 32)
        request.to = start + (spread >> 4) * 600;

    StringSink sink;
    const TableReport report = WriteTable(g, request, sink);
    FUZZ_CHECK(report.written == report.error.empty());
    if (report.written) {
        std::vector<std::string> rows;
        FUZZ_CHECK(SplitRows(sink.text, rows));
        FUZZ_CHECK(rows.size() == static_cast<std::size_t>(report.rows) + 1);
        const std::size_t columns = Commas(rows[0]);
        for (std::size_t r = 1; r < rows.size(); ++r) {
            FUZZ_CHECK(Commas(rows[r]) == columns);
            // Merged in time order: the ISO times sort as text.
            if (r > 1)
                FUZZ_CHECK(rows[r - 1].substr(0, 20) <= rows[r].substr(0, 20));
        }
    }

    // The same table saved as a file: the whole table, or the earlier file.
    const std::string output = ScratchDir() + "/table.csv";
    const std::string earlier = "an earlier table\r\n";
    std::remove(output.c_str());
    if (control & 64)
        FUZZ_CHECK(WriteWholeFile(output, reinterpret_cast<const std::uint8_t*>(earlier.data()), earlier.size()));
    const TableReport saved = WriteTableFile(g, request, output);
    FUZZ_CHECK(saved.written == report.written);
    if (saved.written)
        FUZZ_CHECK(ReadWholeFile(output) == sink.text);
    else
        FUZZ_CHECK(ReadWholeFile(output) == ((control & 64) ? earlier : std::string()));
    for (const auto& e : std::filesystem::directory_iterator(ScratchDir()))
        FUZZ_CHECK(e.path().filename().string().find("pellwin-tmp") == std::string::npos);
    return 0;
}
