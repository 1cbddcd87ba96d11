// The view file reader on arbitrary text: it refuses or reads, and a view it
// reads comes back the same when written and read again.
#include "FuzzSupport.h"
#include "ViewFile.h"

#include <cmath>
#include <string_view>

using namespace pellwin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string viewPath = "/views/fuzz.pellwin-view";
    const ViewReading read = ParseViewFile(text, viewPath);
    FUZZ_CHECK(read.view.has_value() == read.error.empty());
    if (!read.view)
        return 0;
    const ViewReading again = ParseViewFile(ViewFileText(*read.view, viewPath), viewPath);
    FUZZ_CHECK(again.view.has_value());
    SavedView a = *read.view;
    SavedView b = *again.view;
    // Times are written to the millisecond.
    if (a.timeRange) {
        FUZZ_CHECK(b.timeRange.has_value());
        FUZZ_CHECK(std::fabs(a.timeRange->first - b.timeRange->first) <= 0.0006);
        FUZZ_CHECK(std::fabs(a.timeRange->second - b.timeRange->second) <= 0.0006);
        a.timeRange.reset();
        b.timeRange.reset();
    }
    FUZZ_CHECK(a == b);
    return 0;
}
