// The Trend window's loader: one to three WOD files (one of them possibly
// named twice) added to a trend archive, channels chosen, and the envelope
// and nearest values of every line over the whole span, before and after a
// change of payload.
//
// Input: byte 0 chooses the payload (bit 0), the number of files (bits 1-2)
// and whether the first file is named twice (bit 3); byte 1 the coefficient
// scale; byte 2 the second file's shift in time and how many channels are
// drawn; byte 3 how much of the third file is kept and the number of pixel
// columns. The rest is the WOD file.
#include "FuzzSupport.h"
#include "FuzzWodSet.h"
#include "Trend.h"

#include <algorithm>
#include <set>

using namespace pellwin;
using namespace pellwin::fuzz;

namespace {

std::int64_t TotalRecords(const TrendArchive& archive) {
    std::int64_t total = 0;
    for (const TrendFile& f : archive.files())
        total += f.recordCount;
    return total;
}

// Envelopes and nearest values of every line over the archive's span.
void CheckLines(const TrendArchive& archive, int columns) {
    const auto span = archive.timeSpan();
    if (!span)
        return;
    FUZZ_CHECK(span->first <= span->second);
    const TrendView view{static_cast<double>(span->first), static_cast<double>(span->second), columns};
    for (std::size_t line = 0; line < archive.channels().size(); ++line) {
        const TrendEnvelope e = archive.envelope(line, view);
        FUZZ_CHECK(e.columns.size() == static_cast<std::size_t>(columns));
        std::int64_t counted = 0;
        for (const TrendColumn& c : e.columns) {
            FUZZ_CHECK(c.count >= 0);
            counted += c.count;
            if (c.count > 0) {
                FUZZ_CHECK(!(c.min > c.max));
                FUZZ_CHECK(c.firstSeconds <= c.lastSeconds);
                FUZZ_CHECK(c.firstSeconds >= span->first && c.lastSeconds <= span->second);
            }
        }
        FUZZ_CHECK(counted <= TotalRecords(archive));
        const double middle = (view.from + view.to) / 2;
        if (const auto s = archive.valueAt(line, middle)) {
            FUZZ_CHECK(s->file < archive.files().size());
            FUZZ_CHECK(s->record >= 0 && s->record < archive.files()[s->file].recordCount);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const WodSetInput input(data, size, "trend", 53);
    const std::uint8_t control = input.control, scale = input.extra, spread = input.spread, cut = input.cut;
    const auto count = input.paths.size();
    std::vector<std::string> paths = input.paths;
    if (control & 8)
        paths.push_back(paths.front());

    ModGlobal g;
    FillCoefficients(g, scale);
    TrendArchive archive(g, (control & 1) ? Payload::B : Payload::A);
    const std::vector<TrendProblem> problems = archive.addFiles(paths);
    // Every file is either added or reported (a refused file named twice is
    // reported twice).
    std::set<std::string> refused;
    for (const TrendProblem& p : problems)
        refused.insert(p.path);
    FUZZ_CHECK(archive.files().size() + refused.size() == count);
    for (const TrendFile& f : archive.files())
        FUZZ_CHECK(refused.count(f.path) == 0);
    const auto& files = archive.files();
    for (std::size_t i = 1; i < files.size(); ++i)
        FUZZ_CHECK(files[i - 1].startSeconds < files[i].startSeconds ||
                   (files[i - 1].startSeconds == files[i].startSeconds && files[i - 1].path < files[i].path));

    const std::vector<int> available = archive.availableChannels();
    FUZZ_CHECK(std::is_sorted(available.begin(), available.end()));
    FUZZ_CHECK(std::adjacent_find(available.begin(), available.end()) == available.end());
    const std::size_t lines = std::min<std::size_t>(available.size(), 1 + (spread & 7));
    const std::vector<int> chosen(available.begin(), available.begin() + static_cast<std::ptrdiff_t>(lines));
    FUZZ_CHECK(archive.setChannels(chosen).empty());
    FUZZ_CHECK(archive.channels() == chosen);

    const int columns = 1 + cut % 97;
    CheckLines(archive, columns);
    archive.setPayload(archive.payload() == Payload::A ? Payload::B : Payload::A);
    CheckLines(archive, columns);
    archive.clear();
    FUZZ_CHECK(archive.files().empty() && !archive.timeSpan());
    return 0;
}
