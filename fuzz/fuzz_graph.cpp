// The graph of whatever the reader accepted, with the five slots chosen by
// the input.
//
// Input: byte 0 chooses the payload at read time (bit 0), the payload at
// graph time (bit 1), the decimal point (bit 2) and whether a second, shorter
// file is read after the lists were filled (bit 3, which leaves the slots
// naming positions the new file may lack); byte 1 the coefficient scale;
// bytes 2-6 the five slots (255 for none, else the entry index). The rest is
// the WOD file.
#include "FuzzSupport.h"
#include "Graph.h"
#include "WodReader.h"

using namespace pellwin;
using namespace pellwin::fuzz;

namespace {

// A good little file: one channel, two records.
const std::uint8_t kShorter[] = {0x00, 0x4F, 0x0C, 0x3B, 0x78, 0x4F, 0x0C, 0x3B, 0x3C, 0x00, 0x01, 0x03,
                                 0x10, 0x00, 0xF0, 0xFF};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    const auto [control, scale] = in.take<2>();
    std::array<int, kGraphSlots> selection{};
    for (int& s : selection) {
        const std::uint8_t b = in.next();
        s = b == 255 ? -1 : b;
    }
    const std::string path = WriteRest(in, "graph.wod");
    ModGlobal g;
    if (path.empty() || !LoadWod(g, path, scale, control & 1))
        return 0;
    // The lists hold the positions of the file read: keep the choices in range
    // unless a later file is read while the window stays open.
    for (int& s : selection)
        if (s >= 0 && g.numChannels > 0)
            s %= g.numChannels;
    if (control & 8) {
        const std::string shorter = ScratchDir() + "/graph-shorter.wod";
        FUZZ_CHECK(WriteWholeFile(shorter, kShorter, sizeof kShorter));
        FuzzHost again;
        FUZZ_CHECK(ReadWodFile(g, shorter, again, again).outcome == ReadOutcome::Completed);
    }
    g.selectedPayload = (control & 2) ? "B" : "A";

    const GraphModel model = BuildGraph(g, selection, (control & 4) ? "," : ".");
    bool any = false, outOfRange = false;
    int taking = 0;
    for (int i = 0; i < kGraphSlots; ++i) {
        const int s = selection[static_cast<std::size_t>(i)];
        if (s < 0)
            continue;
        any = true;
        if (s + 1 > g.numChannels)
            outOfRange = true;
        ++taking;
    }
    if (!any || outOfRange) {
        FUZZ_CHECK(model.error.has_value());
        FUZZ_CHECK(model.segments.empty());
        return 0;
    }
    FUZZ_CHECK(!model.error.has_value());
    FUZZ_CHECK(model.top == std::floor(model.top) && model.bottom == std::floor(model.bottom));
    FUZZ_CHECK(model.top >= 1.0 && model.bottom <= 10000.0);
    FUZZ_CHECK(model.width == g.recordCount - 1);
    const std::size_t expected =
        g.recordCount >= 2 ? static_cast<std::size_t>(g.recordCount - 1) * static_cast<std::size_t>(taking) : 0;
    FUZZ_CHECK(model.segments.size() == expected);
    // Every point lies inside the plot: 0 at the top edge, height at the bottom.
    const double height = model.height();
    for (const GraphSegment& s : model.segments) {
        FUZZ_CHECK(s.slot >= 0 && s.slot < kGraphSlots);
        FUZZ_CHECK(s.x2 == s.x1 + 1 && s.x1 >= 0 && s.x2 <= model.width);
        FUZZ_CHECK(s.y1 >= 0 && s.y1 <= height && s.y2 >= 0 && s.y2 <= height);
        FUZZ_CHECK(s.color == kGraphLineColors[static_cast<std::size_t>(s.slot)]);
    }
    for (const std::string& label : model.valueLabels)
        FUZZ_CHECK(!label.empty());
    for (const std::string& label : model.timeLabels)
        FUZZ_CHECK(!label.empty());
    return 0;
}
