// The shared pieces of the pellwin-cli command tests (one file a command):
// the built tool, the core's view of the same files to compare with, and
// the fixture that runs the tool in a temporary folder with a coefficient
// file.
#pragma once

#include "Fixtures.h"
#include "TestHost.h"

#include "Coefficients.h"
#include "TableExport.h"
#include "WodReader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace clitest {

using namespace fixtures;
namespace core = pellwin;

inline const std::string kCli = CliPath();

inline std::unique_ptr<core::ModGlobal> CoreTables(const std::string& coefPath) {
    auto g = std::make_unique<core::ModGlobal>();
    std::ifstream in(coefPath, std::ios::binary);
    EXPECT_EQ(core::ReadCoefficientItems(*g, in), 109);
    g->coeffLoaded = true;
    g->selectedPayload = "A";
    return g;
}

// The core's view of a WOD file, read for `payload`.
inline std::unique_ptr<core::ModGlobal> CoreRead(const std::string& coefPath, const std::string& wodPath,
                                                 const std::string& payload) {
    auto g = CoreTables(coefPath);
    g->selectedPayload = payload;
    core::test::TestHost host; // Yes to a channel question, OK to the rest, as the tool without --strict
    EXPECT_EQ(core::ReadWodFile(*g, wodPath, host).outcome, core::ReadOutcome::Completed);
    return g;
}

// The report's line ends on this system: CR LF on Windows, LF elsewhere.
inline std::string SystemLineEnds(std::string text) {
#ifndef _WIN32
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;)
        text.erase(at, 1);
#endif
    return text;
}

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class Cli : public ::testing::Test {
protected:
    void SetUp() override { WriteFile(coef, CoefficientFileText()); }

    Outcome cli(std::vector<std::string> args, const std::string& env = "LC_ALL=C") {
        args.insert(args.begin(), {"--coefficients", coef});
        return RunProgram(kCli, args, env);
    }
    std::string wod(const std::string& name, const Wod& w) {
        const std::string path = dir / name;
        WriteFile(path, WodBytes(w));
        return path;
    }
    // A picture save that cannot create its temporary file leaves the
    // earlier picture as it was, and says why: `command` with --png and
    // `file` after it.
    void expectFailedPictureSaveKeepsTheEarlier(std::vector<std::string> command, const std::string& file) {
        WriteFile(dir / "kept.png", "earlier");
        fs::create_directories(dir / ".kept.png.pellwin-tmp/inside");
        command.insert(command.end(), {"--png", dir / "kept.png", file});
        const Outcome r = cli(command);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(Contains(r.err, "pellwin-cli: error: Unable to write the picture " + dir / "kept.png")) << r.err;
        EXPECT_EQ(ReadFile(dir / "kept.png"), "earlier");
    }

    TempDir dir;
    std::string coef = dir / "coefficients.txt";
};

// The table the core writes for these inputs and options.
inline std::string CoreTable(const std::string& coefPath, const std::vector<std::string>& inputs,
                             core::TableRequest request = {}) {
    auto g = CoreTables(coefPath);
    for (const std::string& path : inputs)
        request.inputs.push_back({path, nullptr});
    core::StringSink sink;
    const core::TableReport report = core::WriteTable(*g, request, sink);
    EXPECT_TRUE(report.written) << report.error;
    return sink.text;
}

} // namespace clitest
