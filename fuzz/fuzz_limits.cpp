// The limits file on arbitrary text: every channel it keeps has limits that
// rise from left to right and a persistence of at least 1, every line it
// leaves out is named once, and a state comes out of every value.
#include "FuzzSupport.h"
#include "Limits.h"

#include <cmath>
#include <cstring>
#include <string>

using namespace pellwin;
using namespace pellwin::fuzz;

namespace {

void CheckLimits(const ChannelLimits& l) {
    const std::optional<float> order[4] = {l.redLow, l.yellowLow, l.yellowHigh, l.redHigh};
    for (int i = 0; i < 4; ++i) {
        FUZZ_CHECK(!order[i] || std::isfinite(*order[i]));
        for (int j = i + 1; j < 4; ++j)
            FUZZ_CHECK(!order[i] || !order[j] || *order[i] <= *order[j]);
    }
    FUZZ_CHECK(l.persistence >= 1);
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1))
        ++n;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const LimitsFile file = ParseLimits(text, "fuzz");
    std::size_t kept = 0;
    for (const Payload p : {Payload::A, Payload::B})
        for (const int channel : file.table.channels(p)) {
            CheckLimits(*file.table.find(p, channel));
            ++kept;
        }
    // Each line with fields is either kept or named as left out.
    std::size_t lines = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        line = line.substr(0, line.find('#'));
        if (line.find_first_not_of(" \t\r") != std::string::npos)
            ++lines;
        start = end + 1;
    }
    FUZZ_CHECK(kept + Count(file.problems, "\nline ") == lines);
    FUZZ_CHECK(file.problems.empty() == (kept == lines));

    // Every value gets a state, and one equal to a limit is within that side.
    for (const Payload p : {Payload::A, Payload::B})
        for (const int channel : file.table.channels(p)) {
            const ChannelLimits& l = *file.table.find(p, channel);
            if (l.yellowHigh)
                FUZZ_CHECK(StateOf(l, *l.yellowHigh) == LimitState::Within);
            float v = 0.0f;
            if (size >= sizeof v) {
                std::memcpy(&v, data, sizeof v);
                if (!std::isnan(v))
                    FUZZ_CHECK(StateText(StateOf(l, v)) != "");
            }
        }
    return 0;
}
