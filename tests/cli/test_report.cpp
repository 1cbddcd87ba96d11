// pellwin-cli report: the coefficient report, as the desktop program shows it.
#include "CliTest.h"

#include "CoeffReport.h"

namespace {

using namespace clitest;

TEST_F(Cli, ReportPrintsTheCoefficientReportExactly) {
    auto g = CoreTables(coef);
    for (const char* payload : {"A", "B"}) {
        SCOPED_TRACE(payload);
        const Outcome r = cli({"report", payload});
        EXPECT_EQ(r.status, 0) << r.err;
        // Standard output gets the line ends of the system.
        EXPECT_EQ(r.out, SystemLineEnds(core::CoefficientReportText(*g, *core::ParsePayload(payload))));
#ifndef _WIN32
        EXPECT_FALSE(Contains(r.out, "\r"));
#endif
        EXPECT_TRUE(Contains(r.out, std::string(payload[0] == 'A' ? "A canlan 62" : "B canlan 41")));
    }
}

} // namespace
