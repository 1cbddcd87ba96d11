// The export of whatever the reader accepted: the text in memory and the
// file written beside the WOD file, with an earlier export of that name
// already in place.
//
// Input: byte 0 chooses the payload at read time (bit 0), the main window's
// payload buttons at export time (bits 1-2), whether an earlier export file
// exists (bit 3) and the locale's separators (bit 4); byte 1 the answers to
// the questions; byte 2 the coefficient scale. The rest is the WOD file.
#include "Export.h"
#include "FuzzSupport.h"
#include "WodReader.h"

using namespace pellwin;
using namespace pellwin::fuzz;

namespace {

std::size_t CountCrLf(const std::string& text) {
    std::size_t lines = 0;
    for (std::size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 2))
        ++lines;
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    const auto [control, answers, scale] = in.take<3>();
    const std::string output = ScratchDir() + "/export_ss.txt";
    std::remove(output.c_str());
    const std::string path = WriteRest(in, "export.wod");
    ModGlobal g;
    if (path.empty() || !LoadWod(g, path, scale, control & 1))
        return 0;

    LocaleSeparators loc;
    if (control & 16) {
        loc.dateSeparator = ".";
        loc.timeSeparator = "h";
    }

    const bool rudakA = control & 2, rudakB = control & 4;
    const std::string earlier = "an earlier export\r\n";
    if (control & 8)
        FUZZ_CHECK(WriteWholeFile(output, reinterpret_cast<const std::uint8_t*>(earlier.data()), earlier.size()));

    FuzzHost host;
    host.pattern = answers;
    const std::string payloadBefore = g.selectedPayload;
    const ExportReport report = WriteCommaDelimitedFile(g, rudakA, rudakB, host, loc, {}, host.writeCounter());
    FUZZ_CHECK(g.lineBuffer.empty());
    switch (report.outcome) {
    case ExportOutcome::Written: {
        FUZZ_CHECK(report.outputPath == output);
        const std::string text = BuildExportText(g, loc);
        FUZZ_CHECK(ReadWholeFile(output) == text);
        // 14 header lines, one line per record, one empty line.
        FUZZ_CHECK(CountCrLf(text) == 15u + static_cast<std::size_t>(g.recordCount));
        FUZZ_CHECK(host.lastWriteCount == g.recordCount);
        FUZZ_CHECK(g.selectedPayload == (rudakB ? "B" : rudakA ? "A" : payloadBefore));
        break;
    }
    case ExportOutcome::Cancelled:
    case ExportOutcome::Failed:
        // Nothing written: an earlier file stays as it was.
        FUZZ_CHECK(ReadWholeFile(output) == ((control & 8) ? earlier : std::string()));
        break;
    case ExportOutcome::NoData:
        FUZZ_CHECK(false);
    }
    return 0;
}
