// pellwin-cli report: the coefficient report of payload A or B.
#include "CoeffReport.h"
#include "Command.h"


namespace pellwin::cli {

namespace {

constexpr std::string_view kName = "report";

// The report with the line ends of the platform: CR LF on Windows, LF
// elsewhere.
std::string PlatformLineEnds(std::string text) {
#ifdef _WIN32
    return text;
#else
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    return out;
#endif
}

// The one operand: the payload.
Payload CheckReport(const Arguments& a) {
    if (a.operands.size() != 1)
        throw UsageError{"report takes the payload A or B", std::string(kName)};
    return PayloadArgument(a.operands[0], "the payload of report", std::string(kName));
}

int RunReport(Context& c, Payload payload) {
    Print(PlatformLineEnds(CoefficientReportText(c.g, payload, c.loc.decimalPoint)));
    return kExitOk;
}

} // namespace

Command ReportCommand() {
    return {.name = kName,
            .usage = "report A|B",
            .help = R"(Prints the coefficient report of payload A or B as the coefficient report
window shows it, with the line ends of the system (CR LF on Windows, LF
elsewhere).
)",
            .prepare = Prepare<CheckReport, RunReport>};
}

} // namespace pellwin::cli
