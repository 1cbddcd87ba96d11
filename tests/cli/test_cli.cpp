// pellwin-cli, run as a separate program on synthetic files. Where the tool
// stands in for the desktop program, its output is compared with what the
// core produces for the same files.
#include "Fixtures.h"
#include "TestHost.h"

#include "CoeffReport.h"
#include "Coefficients.h"
#include "Export.h"
#include "Graph.h"
#include "SystemLocale.h"
#include "TableExport.h"
#include "ViewFile.h"
#include "WodReader.h"

#include <QImage>
#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

namespace {

using namespace fixtures;
namespace core = pellwin;

// Each test starts this path as a separate process through RunProgram and reads the status,
// standard output and standard error from the Outcome it returns.
const std::string kCli = CliPath();

// A copy of the tool in `folder`, with its Qt part beside it (when the
// build makes it a module of its own) unless `withQtPart` is false.
std::string CopyTool(const fs::path& folder, bool withQtPart = true) {
#ifdef _WIN32
    const fs::path copy = folder / "pellwin-cli.exe"; // its DLLs are found on the PATH
#else
    const fs::path copy = folder / "pellwin-cli";
#endif
    // copy_file with its default options fails when the target already exists, so each folder can
    // take only one copy of the tool.
    fs::copy_file(Native(kCli), copy);
#ifdef PELLWIN_CLI_QT_MODULE_PATH
    // The module's file name is fixed: the test without the Qt part expects the error to name
    // pellwin-cli-qt.so beside the copy. Leaving it out is how that test takes the Qt part away
    // from the tool.
    if (withQtPart)
        fs::copy_file(PELLWIN_CLI_QT_MODULE_PATH, folder / "pellwin-cli-qt.so");
#else
    (void)withQtPart;
#endif
    // The path is returned as UTF-8 so it can be placed straight into the argument lists and
    // compared with the tool's messages.
    return Utf8(copy);
}

// Builds the core's coefficient tables from the same file the tool is given, so the tool's output
// can be compared with what the core produces in this process.
std::unique_ptr<core::ModGlobal> CoreTables(const std::string& coefPath) {
    auto g = std::make_unique<core::ModGlobal>();
    // Opened in binary mode, so the reader gets the file's bytes and line ends unchanged on every
    // system.
    std::ifstream in(coefPath, std::ios::binary);
    // EXPECT rather than ASSERT: gtest's ASSERT macros return from the function and only work in
    // functions that return void. A wrong item count marks the test failed while the tables are
    // still returned.
    EXPECT_EQ(core::ReadCoefficientItems(*g, in), 109);
    g->coeffLoaded = true;
    // Payload A is the default; CoreRead and the table helpers change it or pass their own
    // payload.
    g->selectedPayload = "A";
    return g;
}

// The core's view of a WOD file, read for `payload`.
std::unique_ptr<core::ModGlobal> CoreRead(const std::string& coefPath, const std::string& wodPath,
                                          const std::string& payload) {
    auto g = CoreTables(coefPath);
    g->selectedPayload = payload;
    core::test::TestHost host; // Yes to a channel question, OK to the rest, as the tool without --strict
    // Anything but Completed marks the test failed, since the comparison that follows would then
    // be made against a partial read.
    EXPECT_EQ(core::ReadWodFile(*g, wodPath, host).outcome, core::ReadOutcome::Completed);
    return g;
}

// The report's line ends on this system: CR LF on Windows, LF elsewhere.
std::string SystemLineEnds(std::string text) {
#ifndef _WIN32
    // Each pass finds the first CR LF left and erases its CR, keeping the LF, then searches again
    // from the start; for example "a\r\nb\r\n" becomes "a\nb\n". A lone CR that is not followed by
    // LF is kept.
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;)
        text.erase(at, 1);
#endif
    return text;
}

std::string WithoutCr(std::string text) {
    // Unlike SystemLineEnds, this removes every CR on every system, including one that is not
    // followed by LF, so a message can be compared without regard to how the system writes text.
    std::erase(text, '\r');
    return text;
}

// Substring test used wherever only part of a message is fixed, such as a path or the system's
// reason, and the rest may vary.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Each test gets its own temporary folder with a coefficient file written in SetUp. cli() always
// names that file, so a test run never depends on a coefficient file lying beside the tool.
class Cli : public ::testing::Test {
protected:
    void SetUp() override { WriteFile(coef, CoefficientFileText()); }

    // LC_ALL=C is the default environment, so dates and separators come out the same on every
    // machine unless a test asks for another locale.
    Outcome cli(std::vector<std::string> args, const std::string& env = "LC_ALL=C") {
        args.insert(args.begin(), {"--coefficients", coef});
        return RunProgram(kCli, args, env);
    }
    // Writes the synthetic WOD bytes into the test's folder and returns the full path, ready to be
    // passed as an argument.
    std::string wod(const std::string& name, const Wod& w) {
        const std::string path = dir / name;
        WriteFile(path, WodBytes(w));
        return path;
    }
    // A picture save that cannot create its temporary file leaves the
    // earlier picture as it was, and says why: `command` with --png and
    // `file` after it.
    void expectFailedPictureSaveKeepsTheEarlier(std::vector<std::string> command, const std::string& file) {
        // The placeholder content lets the test tell whether the old picture was replaced, removed
        // or kept.
        WriteFile(dir / "kept.png", "earlier");
        // A folder with a child sits where the temporary file would go, so a file cannot be
        // created there, and the folder cannot be removed by a plain remove because it is not
        // empty.
        fs::create_directories(dir / ".kept.png.pellwin-tmp/inside");
        command.insert(command.end(), {"--png", dir / "kept.png", file});
        // The tool's output file comes before the input in the argument list, matching the order
        // the tests use for --png.
        const Outcome r = cli(command);
        // Status 1 is a failure of the work, not of the command line; the message must name the
        // picture's path, and the old bytes must still be there.
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(Contains(r.err, "pellwin-cli: error: Unable to write the picture " + dir / "kept.png")) << r.err;
        EXPECT_EQ(ReadFile(dir / "kept.png"), "earlier");
    }

    // dir must be declared before coef: members are initialised in declaration order, and coef's
    // initialiser uses dir.
    TempDir dir;
    std::string coef = dir / "coefficients.txt";
};

// ---------------------------------------------------------------- info

TEST_F(Cli, InfoPrintsTheEightLinesOfTheWodDataFileWindow) {
    // One info run per case; expected holds %P where the file's path goes, since the path is known
    // only once the file is written.
    struct Case {
        const char* name;
        Wod file;
        std::string expected; // with %P for the path
    };
    // Channel 200 is one payload A lacks; the expected Channel List shows it as 63, the same as
    // channel 42 of payload B further down, while 31 is listed in hex as 1F.
    Wod threeChannels;
    threeChannels.channels = {5, 200, 31};
    // Three records, while the default times (0:00 to 0:02 at 60 seconds) call for 2, so the
    // expected lines show Estimated Record Count 2 and Records Read 3.
    threeChannels.records = Records(3, 3);
    threeChannels.trailing = "\x01\x02\x03"; // half a record: not counted
    // No channels, 600 seconds at a 30 second interval: the estimate is 600 / 30 = 20, yet Records
    // Read is 0 and the 11 spare bytes are not counted as records.
    Wod noChannels;
    noChannels.start = kMay24 + 3600;
    noChannels.stop = kMay24 + 3600 + 600;
    noChannels.interval = 30;
    noChannels.trailing = "spare bytes";
    const Case cases[] = {
        {"three.wod", threeChannels,
         "WOD Data File: %P\nWOD Start Time: 5/24/2001 0:00:00\nWOD Stop Time: 5/24/2001 0:02:00\n"
         "Collection Interval: 60\nNumber of Channels: 3\nEstimated Record Count: 2\n"
         "Channel List: 5, 63, 1F, \nRecords Read: 3\n"},
        {"none.wod", noChannels,
         "WOD Data File: %P\nWOD Start Time: 5/24/2001 1:00:00\nWOD Stop Time: 5/24/2001 1:10:00\n"
         "Collection Interval: 30\nNumber of Channels: 0\nEstimated Record Count: 20\n"
         "Channel List: \nRecords Read: 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = wod(c.name, c.file);
        std::string expected = c.expected;
        // Only the first %P is replaced; each expected text holds exactly one, on the WOD Data
        // File line.
        expected.replace(expected.find("%P"), 2, path);
        const Outcome r = cli({"info", path});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, expected);
    }
}

// The same file is read twice: without --strict the foreign channel is only a warning and the
// lines are printed; with --strict it is an error, the status is 1 and nothing reaches standard
// output.
TEST_F(Cli, InfoWarnsAboutAForeignChannelAndStrictRefusesTheFile) {
    Wod w;
    w.channels = {5, 200, 31};
    w.records = Records(3, 2);
    const std::string path = wod("foreign.wod", w);

    const Outcome lenient = cli({"info", path});
    EXPECT_EQ(lenient.status, 0);
    EXPECT_TRUE(Contains(lenient.err, "warning")) << lenient.err;
    EXPECT_TRUE(Contains(lenient.err, "position 2 holds channel number 200")) << lenient.err;

    const Outcome strict = cli({"info", "--strict", path});
    EXPECT_EQ(strict.status, 1);
    EXPECT_EQ(strict.out, "");
    EXPECT_TRUE(Contains(strict.err, "error")) << strict.err;
    EXPECT_TRUE(Contains(strict.err, "position 2 holds channel number 200")) << strict.err;

    // Channel 41 is the last one of payload B, 42 the first it lacks.
    w.channels = {41, 42};
    // Two channels with two records matches the default times, so the only warning left is the one
    // about channel 42.
    w.records = Records(2, 2);
    const std::string forB = wod("b.wod", w);
    const Outcome b = cli({"info", "--payload", "B", forB});
    EXPECT_EQ(b.status, 0);
    // 41 is listed in hex as 29, and 42, which B lacks, is listed as 63.
    EXPECT_TRUE(Contains(b.out, "Channel List: 29, 63, \n")) << b.out;
    EXPECT_TRUE(Contains(b.err, "position 2 holds channel number 42")) << b.err;
}

// A WOD file read from a pipe: the tool reads its input once, so the header,
// the channel questions and every record come from that one pass.
TEST_F(Cli, InfoReadsAWodFileFromAPipe) {
#ifdef _WIN32
    // GTEST_SKIP returns from the test body, so on Windows nothing below runs, though it still
    // compiles.
    GTEST_SKIP() << "/dev/stdin is POSIX; on Windows the table reads standard input as -";
#endif
    Wod w;
    w.channels = {5, 200, 31, 250};
    w.records = Records(4, 5000); // more than one pipe buffer
    const std::string path = wod("piped.wod", w);
    // The run on the named file gives the output the piped run must reproduce, apart from the
    // path.
    const Outcome direct = cli({"info", path});
    ASSERT_EQ(direct.status, 0) << direct.err;

    // The file's bytes are fed as standard input and the tool is told to open /dev/stdin. A pipe
    // cannot be rewound, so a reader that went back to the header or read the file twice would not
    // reach the same result.
    const Outcome piped = RunProgram(kCli, {"--coefficients", coef, "info", "/dev/stdin"}, "LC_ALL=C", path);
    EXPECT_EQ(piped.status, 0) << piped.err;
    std::string expected = direct.out;
    // The path appears once, on the WOD Data File line; swapping it for /dev/stdin is the only
    // difference allowed between the two runs.
    expected.replace(expected.find(path), path.size(), "/dev/stdin");
    EXPECT_EQ(piped.out, expected);
    EXPECT_TRUE(Contains(piped.out, "Records Read: 5000\n")) << piped.out;
    // Both foreign channels, at positions 2 and 4, must still be reported, showing that the
    // channel questions were answered from the single pass over the pipe.
    EXPECT_TRUE(Contains(piped.err, "position 2 holds channel number 200")) << piped.err;
    EXPECT_TRUE(Contains(piped.err, "position 4 holds channel number 250")) << piped.err;
}

TEST_F(Cli, InfoUsesTheDateAndTimeSeparatorsOfTheSystemLocale) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows programs take the locale from the user's regional settings, not from LC_ALL";
#endif
    Wod w;
    w.channels = {1};
    w.records = Records(1, 2);
    const std::string path = wod("de.wod", w);
    // The German separators are taken from Qt, so the test compares with what the tool should
    // produce rather than a hand-written string.
    const core::LocaleSeparators german = SeparatorsOf(QLocale(QLocale::German, QLocale::Germany));
    // If German also used "/", the check below would pass even if the tool ignored LC_ALL, so the
    // test stops here instead.
    ASSERT_NE(german.dateSeparator, "/");

    // Only the environment differs from the default C run; the start time must be written with the
    // German separators the core gives for this locale.
    const Outcome r = cli({"info", path}, "LC_ALL=de_DE.UTF-8");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.out, "WOD Start Time: " + core::FormatMDYHMS(37035.0, german) + "\n")) << r.out;
}

// ---------------------------------------------------------------- export

TEST_F(Cli, ExportWritesTheFileTheCoreWritesByteForByte) {
    struct Case {
        const char* payload;
        std::vector<std::uint8_t> channels;
    };
    // One run per payload, each checking its own channel table and units.
    const Case cases[] = {
        {"A", {0, 3, 5, 46, 47, 62, 200}}, // main, square term, Can/Lan edges, the marker
        {"B", {0, 25, 26, 41}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        Wod w;
        // A stop time 600 seconds after the start gives ten records of time at the default 60
        // second interval, matching the ten records written, so the file raises no count warning.
        w.stop = kMay24 + 600;
        w.channels = c.channels;
        w.records = Records(c.channels.size(), 10);
        const std::string path = wod(std::string("pass-") + c.payload + ".wod", w);
        // The export's name is the input's stem followed by _ss.txt, in the input's folder. The
        // old content written first shows that an existing export is replaced.
        const std::string output = dir / (std::string("pass-") + c.payload + "_ss.txt");
        WriteFile(output, "an earlier export, to be replaced");

        const Outcome r = cli({"export", "--payload", c.payload, path});
        EXPECT_EQ(r.status, 0) << r.err;
        // The tool prints each file it wrote, one per line.
        EXPECT_EQ(r.out, output + "\n");
        auto g = CoreRead(coef, path, c.payload);
        // The core reads the same file for the same payload and builds the text; the tool's file
        // must match it byte for byte.
        const std::string expected = core::BuildExportText(*g);
        EXPECT_EQ(ReadFile(output), expected);
        // The header line of the values shows the payload's units: V for A, mA for B.
        EXPECT_TRUE(Contains(expected, std::string("\r\nTime,") + (c.payload[0] == 'A' ? "V" : "mA")));
    }
}

TEST_F(Cli, ExportWarnsAboutTheRecordCountAndWritesTheRecordsRead) {
    Wod w;
    w.channels = {1, 2};
    // Three records where the header's times call for 2: a warning, yet the export still holds all
    // three, as the core's export of the same file does.
    w.records = Records(2, 3); // the times call for 2
    const std::string path = wod("count.wod", w);

    const Outcome r = cli({"export", path});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, "warning")) << r.err;
    EXPECT_TRUE(Contains(r.err, "Actual Records = 3, Time Base Records = 2")) << r.err;
    auto g = CoreRead(coef, path, "A");
    EXPECT_EQ(ReadFile(dir / "count_ss.txt"), core::BuildExportText(*g));
}

// Five inputs: a record count that disagrees with the times, a channel number payload A lacks, a
// missing file, a file too short to be a WOD file, and a good one.
TEST_F(Cli, ExportGoesOnAfterAFailureAndStrictWritesNothingForARefusedFile) {
    Wod good;
    good.channels = {1, 2};
    good.records = Records(2, 2);
    Wod badCount = good;
    badCount.records = Records(2, 5);
    Wod badChannel = good;
    badChannel.channels = {1, 99};
    const std::vector<std::string> files = {
        wod("count.wod", badCount),   wod("channel.wod", badChannel), dir / "missing.wod",
        dir / "short.wod", wod("good.wod", good),
    };
    // short.wod is written after its path is put in the list; that order does not matter, since
    // the tool runs only later.
    WriteFile(dir / "short.wod", "12345");

    struct Case {
        bool strict;
        std::vector<std::string> written;   // outputs that must exist
        std::vector<std::string> notWritten;
    };
    // With --strict only the good file is exported. Without it, the count and channel problems are
    // warnings and those files are exported too. The missing and short files are never exported.
    const Case cases[] = {
        {true, {"good"}, {"count", "channel", "missing", "short"}},
        {false, {"count", "channel", "good"}, {"missing", "short"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strict ? "strict" : "lenient");
        // The outputs of the previous case are removed, so the existence checks below reflect this
        // run alone.
        for (const char* stem : {"count", "channel", "missing", "short", "good"})
            fs::remove(dir / (std::string(stem) + "_ss.txt"));
        std::vector<std::string> args = {"export"};
        if (c.strict)
            args.push_back("--strict");
        args.insert(args.end(), files.begin(), files.end());

        const Outcome r = cli(args);
        // Status 1 in both cases, since the missing and short files fail either way.
        EXPECT_EQ(r.status, 1);
        std::string expectedOut;
        // Standard output lists the exports in argument order, and only those actually written.
        for (const std::string stem : {"count", "channel", "good"})
            if (std::find(c.written.begin(), c.written.end(), stem) != c.written.end())
                expectedOut += dir / (stem + "_ss.txt") + "\n";
        EXPECT_EQ(r.out, expectedOut);
        // Each export that was written must equal the core's text for that input.
        for (const std::string& stem : c.written) {
            auto g = CoreRead(coef, dir / (stem + ".wod"), "A");
            EXPECT_EQ(ReadFile(dir / (stem + "_ss.txt")), core::BuildExportText(*g)) << stem;
        }
        for (const std::string& stem : c.notWritten)
            EXPECT_FALSE(fs::exists(dir / (stem + "_ss.txt"))) << stem;
        // Each input left unexported is named on standard error.
        for (const std::string& stem : c.notWritten)
            EXPECT_TRUE(Contains(r.err, dir / (stem + ".wod"))) << r.err;
    }
    // After both runs, no file in the folder has .part in its name.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_FALSE(Contains(entry.path().filename().string(), ".part")) << entry.path();
}

// ---------------------------------------------------------------- report

TEST_F(Cli, ReportPrintsTheCoefficientReportExactly) {
    // The core's tables are built once and used for both payloads' expected reports.
    auto g = CoreTables(coef);
    for (const char* payload : {"A", "B"}) {
        SCOPED_TRACE(payload);
        const Outcome r = cli({"report", payload});
        EXPECT_EQ(r.status, 0) << r.err;
        // Standard output gets the line ends of the system.
        EXPECT_EQ(r.out, SystemLineEnds(core::CoefficientReportText(*g, *core::ParsePayload(payload))));
#ifndef _WIN32
        // Off Windows no CR may remain, though the core's text holds CR LF.
        EXPECT_FALSE(Contains(r.out, "\r"));
#endif
        // Each report must include its payload's last channel: canlan 62 for A, canlan 41 for B.
        EXPECT_TRUE(Contains(r.out, std::string(payload[0] == 'A' ? "A canlan 62" : "B canlan 41")));
    }
}

// ---------------------------------------------------------------- usage and coefficients

// A usage error exits with status 2, prints nothing on standard output, and
// names the usage of the command it concerns.
TEST_F(Cli, UsageErrorsExitWithStatus2AndNameTheCommandsUsage) {
    // A default WOD file, needed only so commands that want a file have one; none of these cases
    // gets far enough to read it.
    const std::string file = wod("u.wod", Wod{});
    struct Case {
        std::vector<std::string> args;
        std::string usageOf; // the command whose usage is shown; "" for none
        std::string says;
    };
    // Each case gives the arguments after --coefficients, the command whose usage must be shown,
    // and a part of the message.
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
        // The arguments joined with spaces label the case in the failure output.
        std::string shown;
        for (const auto& a : c.args)
            shown += a + " ";
        SCOPED_TRACE(shown);
        const Outcome r = cli(c.args);
        // Every usage error has status 2 and prints nothing on standard output, whichever check
        // found it.
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(Contains(r.err, "pellwin-cli: usage error: ")) << r.err;
        EXPECT_TRUE(Contains(r.err, c.says)) << r.err;
        // When no command is known, the message points to the whole help; otherwise it shows that
        // command's usage line and points to help for that command.
        if (c.usageOf.empty()) {
            EXPECT_TRUE(Contains(r.err, "Run \"pellwin-cli --help\" for the usage.")) << r.err;
        } else {
            EXPECT_TRUE(Contains(r.err, "Usage: pellwin-cli [--coefficients FILE] " + c.usageOf + " ")) << r.err;
            EXPECT_TRUE(Contains(r.err, "Run \"pellwin-cli help " + c.usageOf + "\" for more.")) << r.err;
        }
    }
    // --coefficients with no value is a usage error too, found before any command is read.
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
    // The cases cover the whole help, each help form, the version line, and the per-command help.
    // For each, it lists what must appear and what must not.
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
    // The copy in this folder has no coefficient file beside it, so a run that succeeds shows that
    // help and version need none.
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        // Run from a copy with no coefficient file beside it.
        const std::string copy = dir / "pellwin-cli";
        // The copy is made once, for the first case; copy_file would fail if asked again.
        if (!fs::exists(copy))
            fs::copy_file(kCli, copy);
        // No --coefficients is given, so the copy could find no coefficient file if it looked for
        // one.
        const Outcome r = RunProgram(copy, c.args);
        // Success means status 0 and an empty standard error; everything goes to standard output.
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
    // A coefficient file named with --coefficients that does not exist: status 2 and nothing on
    // standard output.
    const Outcome given = RunProgram(kCli, {"--coefficients", dir / "nowhere", "report", "A"});
    EXPECT_EQ(given.status, 2);
    EXPECT_EQ(given.out, "");
    // The file given is named with the system's reason, not the program folder.
    EXPECT_TRUE(Contains(given.err, "Unable to open the coefficient file " + dir / "nowhere")) << given.err;
    EXPECT_TRUE(Contains(given.err, "No such file or directory")) << given.err;
    EXPECT_FALSE(Contains(given.err, "Program Directory")) << given.err;

    // Without --coefficients the tool looks beside itself.
    const std::string copy = CopyTool(dir.path());
    const Outcome none = RunProgram(copy, {"report", "A"});
    EXPECT_EQ(none.status, 2);
    EXPECT_TRUE(Contains(none.err, std::string(core::kCoeffMissingText))) << none.err;
    // Both names it looks for beside itself are listed: rudcoefx and rudcoefx.txt.
    EXPECT_TRUE(Contains(none.err, dir / "rudcoefx")) << none.err;
    EXPECT_TRUE(Contains(none.err, dir / "rudcoefx.txt")) << none.err;

    // The .txt name alone is enough; the report then matches the core's report for payload B from
    // the same file.
    WriteFile(dir / "rudcoefx.txt", CoefficientFileText());
    const Outcome found = RunProgram(copy, {"report", "B"});
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(found.out, SystemLineEnds(core::CoefficientReportText(*CoreTables(dir / "rudcoefx.txt"), core::Payload::B)));
}

// ---------------------------------------------------------------- graph

class CliGraph : public Cli {
protected:
    // The graph's file starts at 09:05:00 and stops 6000 seconds, or 100 minutes, later: 100
    // records at one a minute, with channels 5, 47 and 3 at positions 1 to 3.
    void SetUp() override {
        Cli::SetUp();
        Wod w;
        w.start = kMay24 + 9 * 3600 + 5 * 60; // 09:05:00
        w.stop = w.start + 6000;
        w.channels = {5, 47, 3};
        w.records = Records(3, 100);
        file = wod("graph.wod", w);
    }
    // The path of the file SetUp wrote, used by every graph test.
    std::string file;
};

TEST_F(CliGraph, PrintsTheLineAndLabelRowsOfTheCore) {
    // Each line option is SLOT=POSITION. In selection, index SLOT-1 holds POSITION-1, and -1 marks
    // an empty slot.
    struct Case {
        const char* payload;
        std::vector<std::string> lines;
        std::array<int, core::kGraphSlots> selection;
        std::string lineRows;
    };
    const Case cases[] = {
        {"A", {"1=1", "3=3"}, {0, -1, 2, -1, -1}, "Line 1\tA main 5\tV\nLine 3\tA main 3\tV\n"},
        {"A", {"5=2", "2=2"}, {-1, 1, -1, -1, 1}, "Line 2\tA canlan 47\tdegC\nLine 5\tA canlan 47\tdegC\n"},
        {"B", {"4=1"}, {-1, -1, -1, 0, -1}, "Line 4\tB main 5\tmA\n"},
    };
    // For example 5=2 and 2=2 put position 2 (channel 47) in slots 5 and 2, giving {-1, 1, -1, -1,
    // 1}; the rows are printed in slot order, whatever the order of the options.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lineRows);
        // The payload decides the descriptions and units: slot 4 at position 1 reads channel 5 as
        // B main 5 in mA.
        std::vector<std::string> args = {"graph", "--payload", c.payload};
        for (const auto& l : c.lines)
            args.insert(args.end(), {"--line", l});
        args.push_back(file);
        const Outcome r = cli(args);
        EXPECT_EQ(r.status, 0) << r.err;

        auto g = CoreRead(coef, file, c.payload);
        // The core builds the same graph from its own read of the file; the value labels are taken
        // from it rather than written by hand.
        const core::GraphModel model = core::BuildGraph(*g, c.selection);
        // ASSERT, since the expected text below is built from the model's labels.
        ASSERT_FALSE(model.error);
        std::string expected = c.lineRows + "Value labels";
        for (const auto& v : model.valueLabels)
            expected += "\t" + v;
        // The 100 minutes from 09:05 to 10:45 are labelled every 25 minutes: 09:05, 09:30, 09:55,
        // 10:20 and 10:45, with the date on the first and last.
        expected += "\nTime labels\t24.05.2001- 09:05\t09:30\t09:55\t10:20\t24.05.2001- 10:45\n";
        EXPECT_EQ(r.out, expected);
    }
}

TEST_F(CliGraph, WritesAPictureOfTheAskedSize) {
    struct Case {
        std::vector<std::string> size;
        int width, height;
    };
    // Without --size the picture is 800 by 500.
    const Case cases[] = {{{"--size", "640x400"}, 640, 400}, {{}, 800, 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const std::string png = dir / ("graph-" + std::to_string(c.width) + ".png");
        std::vector<std::string> args = {"graph", "--line", "1=1", "--line", "2=3", "--png", png};
        args.insert(args.end(), c.size.begin(), c.size.end());
        args.push_back(file);
        const Outcome r = cli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        // The first eight bytes must be the PNG signature before the picture is loaded and
        // measured.
        EXPECT_EQ(ReadFile(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
        const QImage image(QString::fromStdString(png));
        // ASSERT, since the size checks below would be meaningless on a picture that did not load.
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), c.width);
        EXPECT_EQ(image.height(), c.height);
    }
    // The same kept-picture check the trend command gets, with the graph's own options.
    expectFailedPictureSaveKeepsTheEarlier({"graph", "--line", "1=1"}, file);
}

TEST_F(CliGraph, RefusesAGraphWithoutLinesAsAUsageErrorAndAPositionTheFileLacks) {
    // No --line at all is a usage error, found before the file is read.
    const Outcome none = cli({"graph", file});
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.out, "");
    EXPECT_TRUE(Contains(none.err, "usage error: graph needs at least one --line")) << none.err;

    const std::string png = dir / "never.png";
    // Position 4 is beyond the file's three channels. That depends on the file, so it is status 1,
    // not a usage error, and no picture is created.
    const Outcome beyond = cli({"graph", "--line", "1=1", "--line", "2=4", "--png", png, file});
    EXPECT_EQ(beyond.status, 1);
    EXPECT_EQ(beyond.out, "");
    EXPECT_TRUE(Contains(beyond.err, "line 2 asks for channel position 4")) << beyond.err;
    EXPECT_TRUE(Contains(beyond.err, "1 to 3")) << beyond.err;
    EXPECT_FALSE(fs::exists(png));

    // A WOD file that cannot be opened is also status 1, with its path in the message.
    const Outcome unreadable = cli({"graph", "--line", "1=1", dir / "missing.wod"});
    EXPECT_EQ(unreadable.status, 1);
    EXPECT_TRUE(Contains(unreadable.err, dir / "missing.wod")) << unreadable.err;
}

// ---------------------------------------------------------------- table

// The table the core writes for these inputs and options.
std::string CoreTable(const std::string& coefPath, const std::vector<std::string>& inputs,
                      core::TableRequest request = {}) {
    // Each input is passed with a null second member, and the core writes the table into a
    // StringSink that collects its text.
    auto g = CoreTables(coefPath);
    for (const std::string& path : inputs)
        request.inputs.push_back({path, nullptr});
    core::StringSink sink;
    const core::TableReport report = core::WriteTable(*g, request, sink);
    // A table the core could not write is reported with its error, though the partial text is
    // still returned.
    EXPECT_TRUE(report.written) << report.error;
    return sink.text;
}

class CliTable : public Cli {
protected:
    // File a covers four minutes with channels 5, 200 and 47. File b starts 90 seconds later with
    // channels 47 and 1, so the two share channel 47 and overlap in time.
    void SetUp() override {
        Cli::SetUp();
        // Designated initialisers must follow the order in which Wod declares its fields.
        a = wod("a.wod", {.stop = kMay24 + 4 * 60, .channels = {5, 200, 47}, .records = Records(3, 4)});
        b = wod("b.wod",
                {.start = kMay24 + 90, .stop = kMay24 + 4 * 60, .channels = {47, 1}, .records = Records(2, 3, 11)});
    }
    std::string a, b;
};

TEST_F(CliTable, WritesWhatTheCoreWritesToStandardOutputOrAFileAndReadsStandardInput) {
    const std::string out = dir / "out.csv";
    // --channels 2f,5 in lower-case hex, and the range from 00:01:00Z to 00:02:30. A time without
    // a zone is read as UTC, so the range is kMay24 + 60 to kMay24 + 150.
    core::TableRequest ranged;
    ranged.channels = std::vector<int>{0x2F, 5};
    ranged.from = kMay24 + 60;
    ranged.to = kMay24 + 150;
    core::TableRequest payloadB;
    // --payload b in lower case must give the same table as payload B.
    payloadB.payload = core::Payload::B;
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> inputs; // of the core's table
        core::TableRequest request;
        std::string stdinFile;
        bool toFile;
    } cases[] = {
        {"one file", {"table", a}, {a}, {}, "", false},
        {"-o -", {"table", "-o", "-", a}, {a}, {}, "", false},
        {"two files", {"table", a, b}, {a, b}, {}, "", false},
        {"-o FILE", {"table", "-o", out, a, b}, {a, b}, {}, "", true},
        {"--output=FILE", {"table", "--output=" + out, b}, {b}, {}, "", true},
        {"standard input", {"table", "-"}, {a}, {}, a, false},
        {"standard input and a file", {"table", b, "-"}, {b, a}, {}, a, false},
        {"channels and range", {"table", "--channels", "2f,5", "--from", "2001-05-24T00:01:00Z", "--to",
                                "2001-05-24T00:02:30", a, b}, {a, b}, ranged, "", false},
        {"payload B", {"table", "--payload", "b", a}, {a}, payloadB, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(out);
        // The lambda is called at once to build the argument list with --coefficients put first.
        const Outcome r = RunProgram(kCli, [&] {
            std::vector<std::string> args = {"--coefficients", coef};
            args.insert(args.end(), c.args.begin(), c.args.end());
            return args;
        }(), "LC_ALL=de_DE.UTF-8", c.stdinFile);
        EXPECT_EQ(r.status, 0) << r.err;
        // For standard input the core is given the file that was fed in, at the same place in the
        // list: table b - gives the inputs {b, a}.
        const std::string expected = CoreTable(coef, c.inputs, c.request);
        EXPECT_EQ(c.toFile ? ReadFile(out) : r.out, expected);
        // With -o FILE the table goes only to the file, and standard output stays empty.
        if (c.toFile) {
            EXPECT_EQ(r.out, "");
        }
        // Guards the expected table itself: the core must have written one, starting with its time
        // column.
        EXPECT_TRUE(expected.rfind("time,", 0) == 0);
    }
    // The channel number a.wod holds that payload A lacks: a warning naming the file.
    const Outcome r = cli({"table", a});
    // The warning names the file and the channel number it holds that payload A lacks.
    EXPECT_TRUE(Contains(r.err, "pellwin-cli: warning: The WOD file " + a + " holds the channel number 200")) << r.err;
}

TEST_F(CliTable, AFailedTableNamesTheFileAndTheReasonAndKeepsAnEarlierOutput) {
    const std::string bad = dir / "bad.wod";
    WriteFile(bad, "12345");
    const std::string out = dir / "out.csv";
    // Every case writes to out, which holds earlier content that must survive the failure.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {"bad input", {"table", "-o", out, a, bad}, "The file " + bad + " is not a WOD file: it holds 5 bytes"},
        {"missing input", {"table", "-o", out, dir / "none.wod"}, "Unable to open the WOD file " + dir / "none.wod"},
        {"bad standard input", {"table", "-o", out, "-"}, "The file standard input is not a WOD file"},
        {"no such folder", {"table", "-o", dir / "no/such.csv", a},
         "Unable to Open file for Output. " + dir / "no/such.csv" + ": No such file or directory."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The earlier content is written again before each case, so each case checks its own run.
        WriteFile(out, "earlier");
        std::vector<std::string> args = {"--coefficients", coef};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Only the standard input case gets bytes on standard input: the 5 bytes of bad.wod.
        const Outcome r = RunProgram(kCli, args, "LC_ALL=C", std::string(c.name) == "bad standard input" ? bad : "");
        // A failed table is status 1, with nothing on standard output even when -o is not -.
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(Contains(r.err, "pellwin-cli: error: " + c.says)) << r.err;
        EXPECT_EQ(ReadFile(out), "earlier");
    }
    // The folder holds exactly coefficients.txt, a.wod, b.wod, bad.wod and out.csv. A sixth entry
    // would be a temporary file left behind by a failed run, or the folder that could not be
    // created.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 5)
        << "a temporary file was left";
}

// ---------------------------------------------------------------- the Qt part

// Copied without its Qt part, the tool still writes tables and shows its
// help; the commands that use the locale or draw name the missing module.
TEST_F(Cli, WithoutItsQtPartTheTableStillWorksAndTheOtherCommandsNameTheModule) {
#ifndef PELLWIN_CLI_QT_MODULE_PATH
    GTEST_SKIP() << "the Qt part is linked into the tool";
#else
    // The copy in the test's folder has no Qt module beside it.
    const std::string alone = CopyTool(dir.path(), false);
    Wod w;
    w.channels = {1, 2};
    w.records = Records(2, 3);
    const std::string file = wod("a.wod", w);

    const Outcome table = RunProgram(alone, {"--coefficients", coef, "table", file});
    EXPECT_EQ(table.status, 0) << table.err;
    // The table needs no Qt: the copy's table must equal the normal tool's.
    EXPECT_EQ(table.out, cli({"table", file}).out);
    EXPECT_EQ(RunProgram(alone, {"--version"}).status, 0);

    // info, report and graph each use the locale or draw, so each needs the module.
    const std::vector<std::vector<std::string>> usingQt = {
        {"info", file}, {"report", "A"}, {"graph", "--line", "1=1", "--png", dir / "g.png", file}};
    for (const auto& args : usingQt) {
        SCOPED_TRACE(args[0]);
        std::vector<std::string> all = {"--coefficients", coef};
        all.insert(all.end(), args.begin(), args.end());
        const Outcome r = RunProgram(alone, all);
        // The module's absence is a failure of the run, status 1, naming the path where it was
        // looked for.
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(Contains(r.err, "pellwin-cli: error: Unable to load " + (dir / "pellwin-cli-qt.so") +
                                        ", the part of pellwin-cli that uses Qt: "))
            << r.err;
    }
    // The graph fails before any picture file is created.
    EXPECT_FALSE(fs::exists(dir / "g.png"));
#endif
}

// pandas reads every table with no options: numeric value columns and a time
// column that pd.to_datetime understands.
TEST(CliTablePandas, ReadCsvReadsTheTablesOfTheSamplesAndOfAMultiFileRun) {
#ifdef _WIN32
    GTEST_SKIP() << "runs the system's Python with pandas through a POSIX shell";
#endif
    // The first Python that has pandas: the one on PATH, else the system's.
    std::string python;
    // The first candidate that imports pandas is kept; std::system returns 0 when the command
    // succeeds, and the empty check stops later candidates once one is found.
    for (const char* candidate : {"python3", "/usr/bin/python3"})
        if (python.empty() && std::system((std::string(candidate) + " -c 'import pandas' 2>/dev/null").c_str()) == 0)
            python = candidate;
    if (python.empty())
        GTEST_SKIP() << "python3-pandas is not installed";
    TempDir dir;
    // The sample files and their coefficient file come from the source tree, so they are not
    // synthetic like the other tests' files.
    const std::string samples = PELLWIN_SAMPLES_DIR;
    const std::string coef = samples + "/rudcoefx";
    struct Case {
        std::string payload;
        std::vector<std::string> files;
    } cases[] = {
        {"A", {"rudak-a-sample.wod"}},
        {"B", {"rudak-b-sample.wod"}},
        {"A", {"rudak-a-badchannel.wod"}},
        {"A", {"rudak-a-sample.wod", "rudak-a-badchannel.wod"}},
    };
    std::string tables;
    int n = 0;
    for (const Case& c : cases) {
        // Each case writes its table to its own numbered file: t0.csv to t3.csv.
        const std::string out = dir / ("t" + std::to_string(n++) + ".csv");
        std::vector<std::string> args = {"--coefficients", coef, "table", "--payload", c.payload, "-o", out};
        for (const std::string& f : c.files)
            args.push_back(samples + "/" + f);
        const Outcome r = RunProgram(kCli, args);
        // ASSERT: a table that failed to be written is not handed to the script.
        ASSERT_EQ(r.status, 0) << r.err;
        // The quoted paths are joined with spaces and become the script's arguments.
        tables += " " + Quote(out);
    }
    const std::string script = R"(
import sys
import pandas as pd
for path in sys.argv[1:]:
    df = pd.read_csv(path)
    assert df.columns[0] == "time", path
    t = pd.to_datetime(df["time"])
    assert str(t.dt.tz) == "UTC" and t.notna().all(), path
    values = df.drop(columns="time")
    bad = [c for c in values.columns if not pd.api.types.is_numeric_dtype(values[c])]
    assert not bad, (path, bad)
    print(len(df), len(values.columns))
)";
    WriteFile(dir / "check.py", script);
    // Run through sh -c so the interpreter's name and the quoted paths form one command line. The
    // script prints one line per table, in case order: its rows and value columns.
    const Outcome checked = RunProgram("sh", {"-c", python + " " + Quote(dir / "check.py") + tables}, "LC_ALL=C");
    EXPECT_EQ(checked.status, 0) << checked.err;
    // Rows and value columns of each table; the merged run holds the records
    // of both files and the bad-channel file's marker position as a column of its own.
    EXPECT_EQ(checked.out, "360 24\n300 18\n30 4\n390 25\n") << checked.out;
}

// ---------------------------------------------------------------- export into a folder, one output per file

TEST_F(Cli, ExportIntoAFolderAndRefuseTwoInputsOfOneOutput) {
    Wod w;
    w.channels = {5, 6};
    w.records = Records(2, 2);
    fs::create_directories(dir / "sub");
    fs::create_directories(dir / "out");
    // sub/one.wod has the same stem as one.wod, so exporting both into one folder gives one output
    // name for two inputs.
    const std::string one = wod("one.wod", w), two = wod("two.wod", w), again = wod("sub/one.wod", w);
    // Names without an extension: abcd and efgh both give _ss.txt in dir, so the second is
    // refused.
    const std::string abcd = wod("abcd", w), efgh = wod("efgh", w);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::pair<std::string, std::string>> written; // output, input
        std::string refused;                                      // the input refused, if any
        // Each case lists the outputs expected in the order printed. When an input is refused, it
        // also names which earlier input keeps the output.
        std::string keptFor;                                      // the input whose output is kept
    } cases[] = {
        {"into a folder", {"export", "-o", dir / "out", one, two},
         {{dir / "out/one_ss.txt", one}, {dir / "out/two_ss.txt", two}}, "", ""},
        {"two folders, one output", {"export", "--output-dir", dir / "out/", one, again},
         {{dir / "out/one_ss.txt", one}}, again, one},
        {"names without a stem", {"export", abcd, efgh}, {{dir / "_ss.txt", abcd}}, efgh, abcd},
        {"one file twice", {"export", one, dir / "sub/../one.wod"}, {{dir / "one_ss.txt", one}},
         dir / "sub/../one.wod", one},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every output any case can write is removed, so each case starts from an empty set of
        // exports.
        for (const char* f : {"out/one_ss.txt", "out/two_ss.txt", "_ss.txt", "one_ss.txt", "sub/one_ss.txt"})
            fs::remove(dir / f);
        const Outcome r = cli(c.args);
        // Status 0 only when no input was refused; a refusal makes it 1.
        EXPECT_EQ(r.status, c.refused.empty() ? 0 : 1) << r.err;
        std::string printed;
        for (const auto& [output, input] : c.written) {
            printed += output + "\n";
            // Each written output must equal the core's export of its own input, so the kept
            // output is the first input's.
            EXPECT_EQ(ReadFile(output), core::BuildExportText(*CoreRead(coef, input, "A"))) << output;
        }
        EXPECT_EQ(r.out, printed);
        // The refused input is named, together with the earlier input given before it whose output
        // it would overwrite.
        if (!c.refused.empty()) {
            EXPECT_TRUE(Contains(r.err, "pellwin-cli: error: " + c.refused + " is not exported")) << r.err;
            EXPECT_TRUE(Contains(r.err, "is the output of " + c.keptFor + ", given before it")) << r.err;
        }
    }
    // The refused inputs leave no .part file beside the kept export.
    EXPECT_FALSE(fs::exists(dir / "one_ss.txt.part"));
}

TEST_F(Cli, AnExportThatCannotBeCreatedNamesThePathAndTheReason) {
    Wod w;
    w.channels = {5};
    w.records = Records(1, 2);
    const std::string one = wod("one.wod", w);
    // -o names a folder that does not exist; the tool does not create it.
    const Outcome r = cli({"export", "-o", dir / "missing", one});
    EXPECT_EQ(r.status, 1);
    // The message names the input, then the output path it tried, with the system's reason.
    EXPECT_TRUE(Contains(r.err, "pellwin-cli: error: " + one + ": Unable to Open file for Output. " +
                                    dir / "missing/one_ss.txt" + ": No such file or directory."))
        << r.err;
}

// ---------------------------------------------------------------- trend

// The rows pellwin-cli trend prints, worked out from the core's table of the
// same files, channels and range: the smallest and largest value of each
// column and the number of cells that hold one.
std::string RowsFromTable(const std::string& coefPath, const std::vector<std::string>& inputs,
                          const core::TableRequest& request, bool stats = false) {
    // The trend rows are worked out independently, from the core's table of the same inputs and
    // request, rather than from the tool's own code.
    const std::string table = CoreTable(coefPath, inputs, request);
    auto g = CoreTables(coefPath);
    // Dereferences the optional, so every caller must set request.channels.
    const std::vector<int>& channels = *request.channels;
    std::vector<std::vector<float>> values(channels.size());
    std::istringstream in(table);
    std::string line;
    // The first line is the header; only the value rows are counted.
    std::getline(in, line); // the header
    while (std::getline(in, line)) {
        // Row lines end in CR LF; the CR would otherwise stay on the last cell.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream cells(line);
        std::string cell;
        // The first cell is the time, which the rows do not use.
        std::getline(cells, cell, ','); // the time
        // The value columns follow request.channels in order. An empty cell means that record
        // holds no value for that channel, so it is not counted.
        for (std::size_t i = 0; i < channels.size() && std::getline(cells, cell, ','); ++i)
            if (!cell.empty())
                values[i].push_back(std::stof(cell));
    }
    std::string rows;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        // The description and units come from the same payload's coefficient record; the pointer
        // is used without a check, so each channel must belong to that payload.
        const core::CoeffRec* c = g->coefficient(request.payload, channels[i]);
        char hex[8];
        // Upper-case hex without leading zeros, as the tool prints: 0x2F gives 2F, 5 gives 5.
        std::snprintf(hex, sizeof hex, "%X", channels[i]);
        rows += std::string(hex) + "\t" + c->Desc + "\t" + core::TrimTrailingBlanks(c->Units) + "\t";
        // On an empty column both iterators are end; they are dereferenced only in the non-empty
        // branch below.
        const auto [lo, hi] = std::minmax_element(values[i].begin(), values[i].end());
        // to_chars gives the shortest text that reads back as the same float, the form the tool's
        // rows are compared in.
        auto text = [](float v) {
            char buf[32];
            return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
        };
        // A channel with no values in the range gets - for both minimum and maximum, and a count
        // of 0.
        rows += values[i].empty() ? std::string("-\t-") : text(*lo) + "\t" + text(*hi);
        rows += "\t" + std::to_string(values[i].size());
        // With --stats an empty column gets two more dashes, for the mean and the standard
        // deviation.
        if (stats && values[i].empty())
            rows += "\t-\t-";
        if (stats && !values[i].empty()) {
            // The sums are kept in double, and the standard deviation divides by the count, not
            // the count minus one. For example, values 1 and 3 give a mean of 2, squares of 2, and
            // a deviation of the square root of 1, that is 1.
            double sum = 0.0, squares = 0.0;
            for (float v : values[i])
                sum += v;
            const double mean = sum / static_cast<double>(values[i].size());
            for (float v : values[i])
                squares += (v - mean) * (v - mean);
            const double stddev = std::sqrt(squares / static_cast<double>(values[i].size()));
            char both[64];
            // %.9g writes enough digits to match the tool's text of the mean and the deviation.
            std::snprintf(both, sizeof both, "\t%.9g\t%.9g", mean, stddev);
            rows += both;
        }
        rows += "\n";
    }
    return rows;
}

class CliTrend : public Cli {
protected:
    void SetUp() override {
        Cli::SetUp();
        // Three files, given out of time order, each lacking a channel that
        // another holds; the second overlaps the first. All three headers
        // give the first file's stop time.
        const std::int32_t stop = kMay24 + 3600 + 5 * 60;
        // File a starts at 01:00 with five records, through 01:04. File b starts at 01:02:30,
        // inside a's span, with four records. File c starts a day later.
        a = wod("a.wod", {.start = kMay24 + 3600, .stop = stop, .channels = {5, 47, 3}, .records = Records(3, 5)});
        b = wod("b.wod", {.start = kMay24 + 3750, .stop = stop, .channels = {47, 1}, .records = Records(2, 4, 11)});
        c = wod("c.wod", {.start = kMay24 + 86400, .stop = stop, .channels = {1, 5}, .records = Records(2, 3, 13)});
    }
    // The tool run with `args` succeeds and prints the rows the core's table
    // of `files` gives for the payload, channels and range.
    void expectRows(const std::vector<std::string>& args, const std::vector<std::string>& files,
                    const std::string& payload, const std::vector<int>& channels, std::optional<std::int64_t> from,
                    std::optional<std::int64_t> to) {
        // Any warning would fail the test: the files and options of each case must read without
        // complaint.
        const Outcome r = cli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        core::TableRequest request;
        request.payload = *core::ParsePayload(payload);
        request.channels = channels;
        request.from = from;
        request.to = to;
        // The rows have mean and deviation columns only when --stats is among the arguments,
        // wherever it is given.
        const bool stats = std::find(args.begin(), args.end(), "--stats") != args.end();
        EXPECT_EQ(r.out, RowsFromTable(coef, files, request, stats));
    }
    std::string a, b, c;
};

TEST_F(CliTrend, PrintsEachChannelsMinimumMaximumAndCountOverTheRange) {
    // The times follow from kMay24: 01:02:00Z is 3600 + 120 = 3720, and 01:04:30 is 3870. A bare
    // date as --to means its last second, 86399. 2001-05-25T00:01Z is 86400 + 60 = 86460, and
    // 2001-05-26 as --from is 172800.
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string payload;
        std::vector<int> channels;
        std::optional<std::int64_t> from, to; // of the core's table
    } cases[] = {
        {"whole range", {"--channel", "5", "--channel", "2f", "--channel", "1"}, "A", {5, 0x2F, 1}, {}, {}},
        {"channel list in one option", {"--channel", "1,3"}, "A", {1, 3}, {}, {}},
        {"from and to", {"--channel", "2F", "--channel", "5", "--from", "2001-05-24T01:02:00Z", "--to",
                         "2001-05-24T01:04:30"}, "A", {0x2F, 5}, kMay24 + 3720, kMay24 + 3870},
        {"to a whole day", {"--channel", "1", "--to", "2001-05-24"}, "A", {1}, {}, kMay24 + 86399},
        {"from only", {"--channel", "5", "--from", "2001-05-25T00:01Z"}, "A", {5}, kMay24 + 86460, {}},
        {"range without records", {"--channel", "5", "--channel", "1", "--from", "2001-05-24T12:00", "--to",
                                   "2001-05-24T13:00"}, "A", {5, 1}, kMay24 + 43200, kMay24 + 46800},
        {"to before the first record", {"--channel", "5", "--to", "2001-05-24T00:30"}, "A", {5}, {},
         kMay24 + 1800},
        {"from after the last record", {"--channel", "1", "--from", "2001-05-26"}, "A", {1}, kMay24 + 172800,
         {}},
        // Only c.wod: the others hold channel 2F, which payload B lacks.
        {"payload B", {"--payload", "B", "--channel", "5", "--channel", "1", c}, "B", {5, 1}, {}, {}},
        {"statistics", {"--stats", "--channel", "5", "--channel", "2f", "--channel", "1", "--from",
                        "2001-05-24T01:02:00Z"}, "A", {5, 0x2F, 1}, kMay24 + 3720, {}},
        {"statistics without samples", {"--channel", "5", "--stats", "--from", "2001-05-24T12:00", "--to",
                                        "2001-05-24T13:00"}, "A", {5}, kMay24 + 43200, kMay24 + 46800},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        std::vector<std::string> args = {"trend"};
        args.insert(args.end(), t.options.begin(), t.options.end());
        // The payload B case names c itself among its options, so no other files are added for it.
        const bool onlyC = t.payload == "B";
        // The tool gets the files as c, b, a while the core gets a, b, c, so the rows must not
        // depend on the order the files are given in.
        if (!onlyC)
            args.insert(args.end(), {c, b, a});
        expectRows(args, onlyC ? std::vector<std::string>{c} : std::vector<std::string>{a, b, c}, t.payload,
                   t.channels, t.from, t.to);
    }
}

TEST_F(CliTrend, ARefusedFileIsNamedAndLeftOutAndTheOthersAreUsed) {
    const std::string bad = dir / "bad.wod";
    WriteFile(bad, "12345");
    const std::string missing = dir / "missing.wod";
    const std::string png = dir / "t.png";
    // A file too short to be a WOD file and a missing one sit among good files, with a picture
    // asked for.
    const Outcome r = cli({"trend", "--channel", "5", "--channel", "1", "--png", png, a, bad, missing, c});
    // Status 1 for the refused files, yet the rows and picture come from the files that could be
    // read.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, "pellwin-cli: error: The file " + bad + " is not a WOD file")) << r.err;
    EXPECT_TRUE(Contains(r.err, "pellwin-cli: error: Unable to open the WOD file " + missing)) << r.err;
    core::TableRequest request;
    request.channels = std::vector<int>{5, 1};
    EXPECT_EQ(r.out, RowsFromTable(coef, {a, c}, request));
    // The picture is still written, from a and c.
    EXPECT_FALSE(QImage(QString::fromStdString(png)).isNull());
}

TEST_F(CliTrend, WritesAPngOrSvgPictureAndKeepsTheEarlierFileWhenTheSaveFails) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string file;
        // The trend's default PNG is 1000 by 500, not the graph's 800 by 500.
        int width, height; // of a PNG; 0 for SVG
    } cases[] = {
        {"PNG of the default size", {"--png", dir / "t.png"}, dir / "t.png", 1000, 500},
        {"PNG of a given size", {"--png", dir / "t.png", "--size", "640x360"}, dir / "t.png", 640, 360},
#ifdef PELLWIN_SVG_PICTURES
        {"SVG", {"--svg", dir / "t.svg", "--from", "2001-05-24T01:01"}, dir / "t.svg", 0, 0},
#endif
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        // The earlier content must be replaced when the save succeeds.
        WriteFile(t.file, "earlier");
        std::vector<std::string> args = {"trend", "--channel", "5", "--channel", "2F", "--channel", "1"};
        args.insert(args.end(), t.options.begin(), t.options.end());
        args.insert(args.end(), {a, b, c});
        const Outcome r = cli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string bytes = ReadFile(t.file);
        // A width of 0 marks the SVG case, which is checked as text rather than as an image.
        if (t.width) {
            const QImage image(QString::fromStdString(t.file));
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.size(), QSize(t.width, t.height));
            // Three lines in their colours: blue, red and green pixels.
            std::set<QRgb> colours;
            // Every pixel's colour is collected, so each line's colour need only appear somewhere
            // in the picture.
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    colours.insert(image.pixel(x, y));
            for (QRgb want : {qRgb(0, 0, 255), qRgb(200, 0, 0), qRgb(0, 128, 0)})
                EXPECT_TRUE(colours.count(want)) << std::hex << want;
        } else {
            // The SVG must hold a label made of channel 5's description and its units in brackets.
            EXPECT_TRUE(Contains(bytes, "<svg")) << bytes.substr(0, 200);
            EXPECT_TRUE(Contains(bytes, "A main 5 [V]"));
        }
    }
    // Only one channel and file a are needed to reach the save, which then fails on its temporary
    // file.
    expectFailedPictureSaveKeepsTheEarlier({"trend", "--channel", "5"}, a);
#ifndef PELLWIN_SVG_PICTURES
    // A build without Qt SVG says so and writes nothing.
    WriteFile(dir / "t.svg", "earlier");
    const Outcome svg = cli({"trend", "--channel", "5", "--svg", dir / "t.svg", a});
    // Asking for SVG from a build that cannot draw it is status 2, like a usage error, and the
    // earlier file is left as it was.
    EXPECT_EQ(svg.status, 2);
    EXPECT_TRUE(Contains(svg.err, "--svg: this build of pellwin-cli draws no SVG pictures")) << svg.err;
    EXPECT_EQ(ReadFile(dir / "t.svg"), "earlier");
#endif
}

// A view saved by the Trend window: its files (one by one and a folder of
// them), channels, payload and range, each overridden by the command line.
TEST_F(CliTrend, ViewGivesTheFilesChannelsAndRangeAndTheCommandLineOverridesThem) {
    fs::create_directory(dir / "passes");
    const std::string b2 = dir / "passes/b.wod";
    // The upper-case extension .WOD is still taken from the folder, while notes.txt is not.
    const std::string c2 = dir / "passes/c.WOD";
    fs::copy_file(b, b2);
    fs::copy_file(c, c2);
    WriteFile(dir / "passes/notes.txt", "not a WOD file, and not taken for one");
    core::SavedView v;
    v.files = {a};
    v.folders = {dir / "passes"};
    v.channels = {5, 0x2F};
    // The range is saved with fractions of a second. The tool reads it as the whole seconds inside
    // it: 3719.5 gives 3720 and 3870.25 gives 3870.
    v.timeRange = std::make_pair(kMay24 + 3719.5, kMay24 + 3870.25);
    const std::string view = dir / "year.pellwin-view";
    // ASSERT, since every case below reads this view.
    ASSERT_TRUE(core::SaveViewFile(view, v).ok);

    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::vector<std::string> files;
        std::string payload;
        std::vector<int> channels;
        std::optional<std::int64_t> from, to;
    } cases[] = {
        {"the view as saved", {"--stats"}, {a, b2, c2}, "A", {5, 0x2F}, kMay24 + 3720, kMay24 + 3870},
        {"channels", {"--channel", "1"}, {a, b2, c2}, "A", {1}, kMay24 + 3720, kMay24 + 3870},
        // c.WOD only: the other files hold channel 2F, which payload B lacks.
        {"payload, channels and files", {"--payload", "B", "--channel", "5", c2}, {c2}, "B", {5}, kMay24 + 3720,
         kMay24 + 3870},
        {"files", {a}, {a}, "A", {5, 0x2F}, kMay24 + 3720, kMay24 + 3870},
        {"--from replaces the range", {"--from", "2001-05-24T01:04:00Z"}, {a, b2, c2}, "A", {5, 0x2F},
         kMay24 + 3840, {}},
    };
    // Each case runs trend --view with its options after the view. The expected files, channels
    // and range are what the view gives, except where the options replace them.
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        // For example, the files case gives a alone, which replaces the view's files and folder.
        // --from alone replaces the whole saved range, so no end is kept.
        std::vector<std::string> args = {"trend", "--view", view};
        args.insert(args.end(), t.options.begin(), t.options.end());
        expectRows(args, t.files, t.payload, t.channels, t.from, t.to);
    }

    // The view's payload decides which table the channels belong to.
    v.payload = "B";
    v.files = {c2};
    v.folders = {};
    v.channels = {0x2A, 5};
    ASSERT_TRUE(core::SaveViewFile(view, v).ok);
    const Outcome onB = cli({"trend", "--view", view, "--channel", "2A"});
    // Naming 2A on the command line is a usage error, because B has no such channel.
    EXPECT_EQ(onB.status, 2);
    EXPECT_TRUE(Contains(onB.err, "payload B has no channel 2A")) << onB.err;
    core::TableRequest request;
    request.payload = core::Payload::B;
    request.channels = std::vector<int>{5}; // 2A is no channel of B: passed over
    request.from = kMay24 + 3720;
    request.to = kMay24 + 3870;
    // Run from the view alone, the 2A it lists is passed over without an error, and only channel
    // 5's row is printed.
    EXPECT_EQ(cli({"trend", "--view", view}).out, RowsFromTable(coef, {c2}, request));
}

TEST_F(CliTrend, AViewWithMissingFilesNamesThemOnceAndUsesTheRest) {
    core::SavedView v;
    // One missing file and one missing folder beside a good file.
    v.files = {a, dir / "gone.wod"};
    v.folders = {dir / "gone folder"};
    v.channels = {5};
    // The saved window size gives the picture's size when --size is not given.
    v.windowSize = std::make_pair(640, 360);
    const std::string view = dir / "v.pellwin-view";
    ASSERT_TRUE(core::SaveViewFile(view, v).ok);
    const Outcome r = cli({"trend", "--view", view, "--png", dir / "v.png"});
    // Status 1 for what the view lacks, yet the rows of a are still printed.
    EXPECT_EQ(r.status, 1);
    // Standard error is text: CR LF on Windows.
    const std::string err = WithoutCr(r.err);
    // The missing entries are listed once, after a blank line, in the order the view holds them:
    // files first, then folders.
    EXPECT_TRUE(err.starts_with("pellwin-cli: error: These files of the view " + view +
                                  " are missing and were left out:\n\n" + dir / "gone.wod" + "\n" + dir /
                                  "gone folder\n"))
        << err;
    // They are not reported a second time as files that could not be opened.
    EXPECT_FALSE(Contains(r.err, "Unable to open")) << r.err;
    core::TableRequest request;
    request.channels = std::vector<int>{5};
    EXPECT_EQ(r.out, RowsFromTable(coef, {a}, request));
    // The picture takes the size of the window the view was saved from.
    EXPECT_EQ(QImage(QString::fromStdString(dir / "v.png")).size(), QSize(640, 360));
}

// A view from a newer version and text that is no view at all are both refused, with status 1 and
// nothing printed.
TEST_F(CliTrend, AViewThatIsNoneOrNewerIsRefusedNamingTheFile) {
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {
        {"{\"version\": 7, \"files\": []}", "was saved by a newer Pellwin"},
        {"not a view", "is not a Pellwin view"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.text);
        WriteFile(dir / "bad.pellwin-view", t.text);
        // File a is given too, so the refusal comes from the view and not from having no files.
        const Outcome r = cli({"trend", "--view", dir / "bad.pellwin-view", a});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(Contains(r.err, "pellwin-cli: error: ")) << r.err;
        EXPECT_TRUE(Contains(r.err, dir / "bad.pellwin-view")) << r.err;
        EXPECT_TRUE(Contains(r.err, t.says)) << r.err;
    }
    // A view that does not exist is status 1, with a message naming it.
    const Outcome none = cli({"trend", "--view", dir / "none.pellwin-view"});
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(Contains(none.err, "Unable to open the view " + dir / "none.pellwin-view")) << none.err;
}

} // namespace
