// pellwin-cli export: the comma-delimited file the desktop program writes,
// one for each input, beside it or into a folder.
#include "CliTest.h"

#include "Export.h"

#include <algorithm>

namespace {

using namespace clitest;

// For each payload, exports a ten-record file over a stale output and checks that the written file
// equals core::BuildExportText of the same file read through CoreRead.
TEST_F(Cli, ExportWritesTheFileTheCoreWritesByteForByte) {
    struct Case {
        const char* payload;
        std::vector<std::uint8_t> channels;
    };
    const Case cases[] = {
        {"A", {0, 3, 5, 46, 47, 62, 200}}, // main, square term, Can/Lan edges, the marker
        {"B", {0, 25, 26, 41}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        Wod w;
        w.stop = kMay24 + 600;
        w.channels = c.channels;
        w.records = Records(c.channels.size(), 10);
        const std::string path = wod(std::string("pass-") + c.payload + ".wod", w);
        const std::string output = dir / (std::string("pass-") + c.payload + "_ss.txt");
        // Different bytes sit at the output name, so the byte comparison below also shows that
        // export replaced the file rather than keeping it.
        WriteFile(output, "an earlier export, to be replaced");

        const Outcome r = cli({"export", "--payload", c.payload, path});
        EXPECT_EQ(r.status, 0) << r.err;
        // Standard output holds each written path, one per line, and nothing else.
        EXPECT_EQ(r.out, output + "\n");
        auto g = CoreRead(coef, path, c.payload);
        const std::string expected = core::BuildExportText(*g);
        EXPECT_EQ(ReadFile(output), expected);
        // Checks the expected text itself: the header's Time row names the unit, V for payload A
        // and mA for B.
        EXPECT_TRUE(Contains(expected, std::string("\r\nTime,") + (c.payload[0] == 'A' ? "V" : "mA")));
    }
}

// A record count that disagrees with the times is a warning, not a failure: exit status 0, and the
// export holds the records read.
TEST_F(Cli, ExportWarnsAboutTheRecordCountAndWritesTheRecordsRead) {
    Wod w;
    w.channels = {1, 2};
    w.records = Records(2, 3); // the times call for 2
    const std::string path = wod("count.wod", w);

    const Outcome r = cli({"export", path});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, "warning")) << r.err;
    // The warning gives both counts, the records found and those the times imply.
    EXPECT_TRUE(Contains(r.err, "Actual Records = 3, Time Base Records = 2")) << r.err;
    auto g = CoreRead(coef, path, "A");
    EXPECT_EQ(ReadFile(dir / "count_ss.txt"), core::BuildExportText(*g));
}

TEST_F(Cli, ExportGoesOnAfterAFailureAndStrictWritesNothingForARefusedFile) {
    Wod good;
    good.channels = {1, 2};
    good.records = Records(2, 2);
    Wod badCount = good;
    badCount.records = Records(2, 5);
    Wod badChannel = good;
    badChannel.channels = {1, 99};
    // Five inputs in order: too many records, an unknown channel 99, a missing path, a five-byte
    // file, and a good one last, so the run must get past four failures to reach it.
    const std::vector<std::string> files = {
        wod("count.wod", badCount),   wod("channel.wod", badChannel), dir / "missing.wod",
        dir / "short.wod", wod("good.wod", good),
    };
    WriteFile(dir / "short.wod", "12345");

    struct Case {
        bool strict;
        std::vector<std::string> written;   // outputs that must exist
        std::vector<std::string> notWritten;
    };
    // Strict refuses the count and channel files too; lenient still exports them, while the
    // missing and short files fail in both modes.
    const Case cases[] = {
        {true, {"good"}, {"count", "channel", "missing", "short"}},
        {false, {"count", "channel", "good"}, {"missing", "short"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strict ? "strict" : "lenient");
        // Outputs of the previous case are removed so that the existence checks see only this run.
        for (const char* stem : {"count", "channel", "missing", "short", "good"})
            fs::remove(dir / (std::string(stem) + "_ss.txt"));
        std::vector<std::string> args = {"export"};
        if (c.strict)
            args.push_back("--strict");
        args.insert(args.end(), files.begin(), files.end());

        const Outcome r = cli(args);
        // Status 1 in both modes, since the missing and short files always fail.
        EXPECT_EQ(r.status, 1);
        std::string expectedOut;
        // Expected paths follow input order, filtered to what this case writes.
        for (const std::string stem : {"count", "channel", "good"})
            if (std::find(c.written.begin(), c.written.end(), stem) != c.written.end())
                expectedOut += dir / (stem + "_ss.txt") + "\n";
        EXPECT_EQ(r.out, expectedOut);
        for (const std::string& stem : c.written) {
            auto g = CoreRead(coef, dir / (stem + ".wod"), "A");
            EXPECT_EQ(ReadFile(dir / (stem + "_ss.txt")), core::BuildExportText(*g)) << stem;
        }
        for (const std::string& stem : c.notWritten)
            EXPECT_FALSE(fs::exists(dir / (stem + "_ss.txt"))) << stem;
        for (const std::string& stem : c.notWritten)
            EXPECT_TRUE(Contains(r.err, dir / (stem + ".wod"))) << r.err;
    }
    // No file whose name holds .part is left by either run.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_FALSE(Contains(entry.path().filename().string(), ".part")) << entry.path();
}

// Outputs go beside each input or into -o/--output-dir; when two inputs map to one output path,
// the first is kept and the later is refused with exit status 1.
TEST_F(Cli, ExportIntoAFolderAndRefuseTwoInputsOfOneOutput) {
    Wod w;
    w.channels = {5, 6};
    w.records = Records(2, 2);
    fs::create_directories(dir / "sub");
    fs::create_directories(dir / "out");
    const std::string one = wod("one.wod", w), two = wod("two.wod", w), again = wod("sub/one.wod", w);
    const std::string abcd = wod("abcd", w), efgh = wod("efgh", w);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::pair<std::string, std::string>> written; // output, input
        std::string refused;                                      // the input refused, if any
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
        for (const char* f : {"out/one_ss.txt", "out/two_ss.txt", "_ss.txt", "one_ss.txt", "sub/one_ss.txt"})
            fs::remove(dir / f);
        const Outcome r = cli(c.args);
        EXPECT_EQ(r.status, c.refused.empty() ? 0 : 1) << r.err;
        std::string printed;
        for (const auto& [output, input] : c.written) {
            printed += output + "\n";
            EXPECT_EQ(ReadFile(output), core::BuildExportText(*CoreRead(coef, input, "A"))) << output;
        }
        EXPECT_EQ(r.out, printed);
        if (!c.refused.empty()) {
            // The refusal names the refused input and the earlier input whose output it would
            // overwrite.
            EXPECT_TRUE(Contains(r.err, "pellwin-cli: error: " + c.refused + " is not exported")) << r.err;
            EXPECT_TRUE(Contains(r.err, "is the output of " + c.keptFor + ", given before it")) << r.err;
        }
    }
    EXPECT_FALSE(fs::exists(dir / "one_ss.txt.part"));
}

// An output folder that does not exist gives exit status 1 and a message naming the input, the
// full output path and the system's reason.
TEST_F(Cli, AnExportThatCannotBeCreatedNamesThePathAndTheReason) {
    Wod w;
    w.channels = {5};
    w.records = Records(1, 2);
    const std::string one = wod("one.wod", w);
    const Outcome r = cli({"export", "-o", dir / "missing", one});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, "pellwin-cli: error: " + one + ": Unable to Open file for Output. " +
                                    dir / "missing/one_ss.txt" + ": No such file or directory."))
        << r.err;
}

} // namespace
