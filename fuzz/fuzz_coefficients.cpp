// The coefficient file loader on arbitrary text, then the report of both
// tables built from what it read.
#include "CoeffReport.h"
#include "Coefficients.h"
#include "FuzzSupport.h"

#include <sstream>

using namespace pellwin;
using namespace pellwin::fuzz;

namespace {

int CountLines(const std::string& text) {
    int lines = 0;
    for (std::size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 2))
        ++lines;
    return lines;
}

void CheckRecord(const CoeffRec& r, bool canLan) {
    FUZZ_CHECK(r.Chan.size() <= 2);
    FUZZ_CHECK(r.Desc.size() <= 14);
    FUZZ_CHECK(r.Desc.empty() || r.Desc.back() != ' ');
    FUZZ_CHECK(r.Units.size() <= (canLan ? 6u : 10u));
    for (double v : {r.a, r.b, r.c, r.d, r.e, r.f})
        FUZZ_CHECK(!std::isnan(v));
    if (!canLan)
        FUZZ_CHECK(r.d == 0.0 && r.e == 0.0 && r.f == 0.0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ModGlobal g;
    std::istringstream in(text);
    const int items = ReadCoefficientItems(g, in);
    FUZZ_CHECK(items >= 0 && items <= 109);
    FUZZ_CHECK((items == 0) == text.empty());

    for (int n = 0; n < kCoefACount; ++n)
        CheckRecord(g.CoefA[static_cast<std::size_t>(n)], n >= kFirstCanLanA);
    for (int n = 0; n < kCoefBCount; ++n)
        CheckRecord(g.CoefB[static_cast<std::size_t>(n)], n >= kFirstCanLanB);

    // Report: a title, two header lines and one line per channel for each
    // group, with a blank line and the Can/Lan title between the groups.
    const std::string point = size > 0 && (data[0] & 1) ? "," : ".";
    const std::string a = CoefficientReportText(g, Payload::A, point);
    const std::string b = CoefficientReportText(g, Payload::B, point);
    FUZZ_CHECK(CountLines(a) == 3 + kFirstCanLanA + 1 + 3 + (kCoefACount - kFirstCanLanA));
    FUZZ_CHECK(CountLines(b) == 3 + kFirstCanLanB + 1 + 3 + (kCoefBCount - kFirstCanLanB));

    // A coefficient field on its own: never NaN, and a field of blanks is 0.
    const double v = ParseCoefficient(text.substr(0, 64));
    FUZZ_CHECK(!std::isnan(v));
    return 0;
}
