// What every pellwin-cli command shares: usage errors, the help and the
// version, the coefficient file, and the tool without its Qt part.
#include "CliTest.h"

#include "CoeffReport.h"

#include <filesystem>

namespace {

using namespace clitest;

// A copy of the tool in `folder`, with its Qt part beside it (when the
// build makes it a module of its own) unless `withQtPart` is false.
std::string CopyTool(const fs::path& folder, bool withQtPart = true) {
#ifdef _WIN32
    const fs::path copy = folder / "pellwin-cli.exe"; // its DLLs are found on the PATH
#else
    const fs::path copy = folder / "pellwin-cli";
#endif
    // The default copy_file throws if the target already exists, so each folder can take only one
    // CopyTool call.
    fs::copy_file(Native(kCli), copy);
#ifdef PELLWIN_CLI_QT_MODULE_PATH
    // The module is copied under the fixed name pellwin-cli-qt.so, the path the Qt-less test later
    // expects in the tool's load error.
    if (withQtPart)
        fs::copy_file(PELLWIN_CLI_QT_MODULE_PATH, folder / "pellwin-cli-qt.so");
#else
    (void)withQtPart;
#endif
    // The path is returned as UTF-8 text because RunProgram takes the program as a string.
    return Utf8(copy);
}

// A usage error exits with status 2, prints nothing on standard output, and
// names the usage of the command it concerns.
TEST_F(Cli, UsageErrorsExitWithStatus2AndNameTheCommandsUsage) {
    // This one empty WOD file is the valid file argument in every case, so each case differs from
    // a good command line only in the argument under test.
    const std::string file = wod("u.wod", Wod{});
    struct Case {
        std::vector<std::string> args;
        std::string usageOf; // the command whose usage is shown; "" for none
        // This is a fragment that must appear somewhere in standard error, not the whole message.
        std::string says;
    };
    const Case cases[] = {
        {{}, "", "no command given"},
        {{"frobnicate", file}, "", "unknown command \"frobnicate\""},
        {{"help", "frobnicate"}, "", "there is no command \"frobnicate\""},
        {{"info"}, "info", "exactly one WOD file"},
        {{"info", file, file}, "info", "exactly one WOD file"},
        {{"info", "--bogus", file}, "info", "unknown option --bogus"},
        {{"info", "--payload", "C", file}, "info", "--payload must be A or B"},
        {{"info", "--line", "1=1", file}, "info", "unknown option --line"},
        {{"info", "--strict", "--strict", file}, "info", "--strict is given more than once"},
        {{"export"}, "export", "at least one WOD file"},
        {{"export", "--png", "x.png", file}, "export", "unknown option --png"},
        {{"export", "-o"}, "export", "--output-dir needs a value"},
        {{"report"}, "report", "the payload A or B"},
        {{"report", "C"}, "report", "must be A or B"},
        {{"report", "--strict", "A"}, "report", "unknown option --strict"},
        {{"graph", file}, "graph", "at least one --line"},
        {{"graph", "--line", "0=1", file}, "graph", "from 1 to 5"},
        {{"graph", "--line", "6=1", file}, "graph", "from 1 to 5"},
        {{"graph", "--line", "1=0", file}, "graph", "counted from 1"},
        {{"graph", "--line", "1", file}, "graph", "SLOT=POSITION"},
        {{"graph", "--line", "1=1", "--line", "1=2", file}, "graph", "line 1 is given more than once"},
        {{"graph", "--line", "1=1", "--size", "800", file}, "graph", "WIDTHxHEIGHT"},
        {{"graph", "--line", "1=1", "--png"}, "graph", "--png needs a value"},
        {{"table"}, "table", "at least one WOD file"},
        {{"table", "-", "-"}, "table", "standard input (\"-\") can be read only once"},
        {{"table", "--channels", "1,G", file}, "table", "\"G\" in the channel list is no channel number"},
        {{"table", "--channels", "3F", file}, "table", "payload A has no channel 3F"},
        {{"table", "--payload", "B", "--channels", "2A", file}, "table", "payload B has no channel 2A"},
        {{"table", "--from", "12.06.2001", file}, "table", "--from wants a time in ISO 8601"},
        {{"table", "--to", "2001-06-31", file}, "table", "--to wants a time in ISO 8601"},
        {{"table", "-o", "a.csv", "-o", "b.csv", file}, "table", "--output is given more than once"},
        {{"table", "--strict", file}, "table", "unknown option --strict"},
        {{"trend", file}, "trend", "at least one --channel"},
        {{"trend", "--channel", "17"}, "trend", "at least one WOD file"},
        {{"trend", "--channel", "G", file}, "trend", "\"G\" in the channel list is no channel number"},
        {{"trend", "--payload", "B", "--channel", "2A", file}, "trend", "payload B has no channel 2A"},
        {{"trend", "--channel", "17", "--from", "yesterday", file}, "trend", "--from wants a time in ISO 8601"},
        {{"trend", "--channel", "17", "--from", "2001-06-13", "--to", "2001-06-12", file}, "trend",
         "--to is before --from"},
        {{"trend", "--channel", "17", "--png", "a.png", "--svg", "a.svg", file}, "trend", "--png or --svg, not both"},
        {{"trend", "--channel", "17", "--size", "100x100", file}, "trend", "WIDTHxHEIGHT"},
        {{"trend", "--channel", "17", "--line", "1=1", file}, "trend", "unknown option --line"},
    };
    for (const Case& c : cases) {
        // The joined arguments label each failure, e.g. "info --strict --strict u.wod " with a
        // trailing blank.
        std::string shown;
        for (const auto& a : c.args)
            shown += a + " ";
        SCOPED_TRACE(shown);
        const Outcome r = cli(c.args);
        // Status 2 tells a usage error apart from status 1, which the Qt-less test below expects
        // for a runtime failure.
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(Contains(r.err, "pellwin-cli: usage error: ")) << r.err;
        EXPECT_TRUE(Contains(r.err, c.says)) << r.err;
        // Without a known command there is no command usage to print, so the message only points
        // to --help; otherwise it prints that command's usage line and points to "help CMD".
        if (c.usageOf.empty()) {
            EXPECT_TRUE(Contains(r.err, "Run \"pellwin-cli --help\" for the usage.")) << r.err;
        } else {
            // The blank after the command name makes the match stop at the whole word, so the
            // usage line must be followed by that command's arguments.
            EXPECT_TRUE(Contains(r.err, "Usage: pellwin-cli [--coefficients FILE] " + c.usageOf + " ")) << r.err;
            EXPECT_TRUE(Contains(r.err, "Run \"pellwin-cli help " + c.usageOf + "\" for more.")) << r.err;
        }
    }
    // "--coefficients" with no value and nothing after it is also a usage error; only the status
    // is checked here.
    EXPECT_EQ(RunProgram(kCli, {"--coefficients"}).status, 2);
}

// --help, help CMD, CMD --help and --version need no coefficient file and
// print on standard output.
TEST(CliHelp, EachCommandsUsageTheWholeHelpAndTheVersion) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> shows;
        std::vector<std::string> omits;
    };
    // "shows" lists text that must appear on standard output and "omits" lists text that must not;
    // e.g. --version must print exactly "pellwin-cli " plus the version and a newline, with no
    // usage text.
    std::vector<Case> cases = {
        {{"--help"}, {"info", "export", "table", "report", "graph", "trend", "--coefficients", "--strict", "--line",
                      "--png", "--svg", "--size", "--channels", "--channel HEX", "--from", "--to", "--output-dir",
                      "--version", "Exit status"}, {}},
        {{"help"}, {"Usage:", "Exit status"}, {}},
        {{"-h"}, {"Usage:", "Exit status"}, {}},
        {{"--version"}, {"pellwin-cli " PELLWIN_VERSION "\n"}, {"Usage"}},
        {{"help", "table"}, {"Usage: pellwin-cli [--coefficients FILE] table ", "--channels LIST", "--from TIME",
                             "-o, --output FILE", "standard input"}, {"--line", "Exit status"}},
        {{"table", "--help"}, {"Usage: pellwin-cli [--coefficients FILE] table "}, {"--line"}},
        {{"export", "--help"}, {"Usage: pellwin-cli [--coefficients FILE] export ", "-o, --output-dir DIR"}, {}},
        {{"graph", "-h"}, {"Usage: pellwin-cli [--coefficients FILE] graph ", "--line SLOT=POSITION"}, {}},
        {{"help", "report"}, {"Usage: pellwin-cli [--coefficients FILE] report A|B"}, {"--payload"}},
        {{"trend", "--help"}, {"Usage: pellwin-cli [--coefficients FILE] trend ", "--channel HEX", "--svg FILE",
                               "HEX<TAB>description"}, {"--line"}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        // The trace shows at most the first two arguments, enough to tell the cases apart.
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        // Run from a copy with no coefficient file beside it.
        const std::string copy = dir / "pellwin-cli";
        // The copy is made on the first pass and reused, since copy_file would fail on an existing
        // target.
        if (!fs::exists(copy))
            fs::copy_file(kCli, copy);
        const Outcome r = RunProgram(copy, c.args);
        // Status 0 with an empty standard error shows that no missing coefficient file was
        // reported, even though none lies beside the copy.
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        for (const std::string& part : c.shows)
            EXPECT_TRUE(Contains(r.out, part)) << part << "\n" << r.out;
        for (const std::string& part : c.omits)
            EXPECT_FALSE(Contains(r.out, part)) << part;
    }
}

TEST(CliCoefficients, MissingCoefficientFileExitsWithStatus2AndTheMessage) {
    TempDir dir;
    // The named file does not exist in the fresh temporary folder, so opening it fails with a
    // missing-file error.
    const Outcome given = RunProgram(kCli, {"--coefficients", dir / "nowhere", "report", "A"});
    EXPECT_EQ(given.status, 2);
    EXPECT_EQ(given.out, "");
    // The file given is named with the system's reason, not the program folder.
    EXPECT_TRUE(Contains(given.err, "Unable to open the coefficient file " + dir / "nowhere")) << given.err;
    // This is the system's own text for a missing file, which the message must carry.
    EXPECT_TRUE(Contains(given.err, "No such file or directory")) << given.err;
    EXPECT_FALSE(Contains(given.err, "Program Directory")) << given.err;

    // Without --coefficients the tool looks beside itself.
    const std::string copy = CopyTool(dir.path());
    const Outcome none = RunProgram(copy, {"report", "A"});
    EXPECT_EQ(none.status, 2);
    EXPECT_TRUE(Contains(none.err, std::string(core::kCoeffMissingText))) << none.err;
    // The message names both names searched for in the tool's folder, with and without ".txt".
    EXPECT_TRUE(Contains(none.err, dir / "rudcoefx")) << none.err;
    EXPECT_TRUE(Contains(none.err, dir / "rudcoefx.txt")) << none.err;

    // Writing rudcoefx.txt beside the same copy turns the failure into success, which shows the
    // ".txt" name is accepted.
    WriteFile(dir / "rudcoefx.txt", CoefficientFileText());
    const Outcome found = RunProgram(copy, {"report", "B"});
    EXPECT_EQ(found.status, 0) << found.err;
    // The expected report comes from the core, fed the same file, with its line ends converted to
    // the system's.
    EXPECT_EQ(found.out, SystemLineEnds(core::CoefficientReportText(*CoreTables(dir / "rudcoefx.txt"), core::Payload::B)));
}

// Copied without its Qt part, the tool still writes tables and shows its
// help; the commands that use the locale or draw name the missing module.
TEST_F(Cli, WithoutItsQtPartTheTableStillWorksAndTheOtherCommandsNameTheModule) {
#ifndef PELLWIN_CLI_QT_MODULE_PATH
    // With the Qt part built into the tool there is no module to leave out.
    GTEST_SKIP() << "the Qt part is linked into the tool";
#else
    // This copy is made without pellwin-cli-qt.so beside it.
    const std::string alone = CopyTool(dir.path(), false);
    Wod w;
    w.channels = {1, 2};
    w.records = Records(2, 3);
    const std::string file = wod("a.wod", w);

    const Outcome table = RunProgram(alone, {"--coefficients", coef, "table", file});
    EXPECT_EQ(table.status, 0) << table.err;
    // The Qt-less table output must match the full tool's output byte for byte.
    EXPECT_EQ(table.out, cli({"table", file}).out);
    EXPECT_EQ(RunProgram(alone, {"--version"}).status, 0);

    // These commands need the Qt part: info and report use the locale and graph draws.
    const std::vector<std::vector<std::string>> usingQt = {
        {"info", file}, {"report", "A"}, {"graph", "--line", "1=1", "--png", dir / "g.png", file}};
    for (const auto& args : usingQt) {
        SCOPED_TRACE(args[0]);
        std::vector<std::string> all = {"--coefficients", coef};
        all.insert(all.end(), args.begin(), args.end());
        const Outcome r = RunProgram(alone, all);
        // Status 1 marks a runtime error, not a usage error, because these command lines are
        // valid.
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(Contains(r.err, "pellwin-cli: error: Unable to load " + (dir / "pellwin-cli-qt.so") +
                                        ", the part of pellwin-cli that uses Qt: "))
            << r.err;
    }
    // The failed graph command must not leave a PNG behind.
    EXPECT_FALSE(fs::exists(dir / "g.png"));
#endif
}

} // namespace
