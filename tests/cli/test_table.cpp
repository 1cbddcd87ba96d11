// pellwin-cli table: the CSV table of one or more WOD files, as the core
// writes it, and read by pandas.
#include "CliTest.h"

#include "FileIo.h"
#include "WodHeader.h"

namespace {

using namespace clitest;

class CliTable : public Cli {
protected:
    void SetUp() override {
        Cli::SetUp();
        // a: the invalid channel marker (99) between two channels of payload
        // A; b: Can/Lan channel 2F, which payload B lacks; p: channels of
        // payload B.
        a = wod("a.wod", {.stop = kMay24 + 4 * 60, .channels = {5, 99, 47}, .records = Records(3, 4)});
        b = wod("b.wod",
                {.start = kMay24 + 90, .stop = kMay24 + 4 * 60, .channels = {47, 1}, .records = Records(2, 3, 11)});
        p = wod("p.wod", {.stop = kMay24 + 4 * 60, .channels = {5, 99, 0x29}, .records = Records(3, 4, 5)});
    }
    std::string a, b, p;
};

TEST_F(CliTable, WritesWhatTheCoreWritesToStandardOutputOrAFileAndReadsStandardInput) {
    const std::string out = dir / "out.csv";
    core::TableRequest ranged;
    ranged.channels = std::vector<int>{0x2F, 5};
    ranged.from = kMay24 + 60;
    ranged.to = kMay24 + 150;
    core::TableRequest payloadB;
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
        {"payload B", {"table", "--payload", "b", p}, {p}, payloadB, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(out);
        const Outcome r = RunProgram(kCli, [&] {
            std::vector<std::string> args = {"--coefficients", coef};
            args.insert(args.end(), c.args.begin(), c.args.end());
            return args;
        }(), "LC_ALL=de_DE.UTF-8", c.stdinFile);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const std::string expected = CoreTable(coef, c.inputs, c.request);
        EXPECT_EQ(c.toFile ? ReadFile(out) : r.out, expected);
        if (c.toFile) {
            EXPECT_EQ(r.out, "");
        }
        EXPECT_TRUE(expected.rfind("time,", 0) == 0);
    }
}

// A file whose channel table holds a channel number the payload does not
// have is no WOD file of that payload, though its header passes. table
// refuses it as it refuses a file that is no WOD file: exit status 1, the
// file, the position and the channel named, nothing written, an earlier
// output kept. check names it as it names a file it cannot read, and checks
// the others. The invalid channel marker, in a.wod and p.wod, is no such
// channel.
TEST_F(CliTable, TableAndCheckRefuseAFileHoldingAChannelThePayloadLacks) {
    // The first lines of a text file named .wod: its header passes, with an
    // interval of 2670 seconds ("n\n") and 10 channels (the "\n" at byte 10),
    // the first of them "P" (50).
    const std::string notes = dir / "notes.wod";
    WriteFile(notes, "# Pellwin\n\nPellwin shows the telemetry of the Rudak payloads.\n\n"
                     "## Building\n\nThe program needs CMake and Qt 6.\n");
    {
        core::WodHeader header;
        const core::File in(core::OpenFile(notes, "rb"));
        ASSERT_TRUE(in);
        ASSERT_EQ(core::ReadWodHeader(in.get(), notes, header), "");
        EXPECT_EQ(header.numChannels, 10);
    }
    const std::string holds200 = wod("c8.wod", {.channels = {5, 200}, .records = Records(2, 2)});
    const std::string out = dir / "out.csv";
    const std::string limits = dir / "limits.txt";
    WriteFile(limits, "A 5 - - 0 -\nB 5 - - 0 -\n");
    struct Case {
        const char* name;
        std::string payload;
        std::string file;
        std::string says; // after "The file FILE "
    } cases[] = {
        {"payload A, channel 200", "A", holds200,
         "is no WOD file of payload A: position 2 of its channel table holds channel C8, which payload A does not "
         "have."},
        {"payload B, Can/Lan channel 2F of payload A", "B", b,
         "is no WOD file of payload B: position 1 of its channel table holds channel 2F, which payload B does not "
         "have."},
        {"payload A, a text file", "A", notes, "is no WOD file of payload A: position 1 of its channel table holds "
                                               "channel 50, which payload A does not have."},
        {"payload B, a text file", "B", notes, "is no WOD file of payload B: position 1 of its channel table holds "
                                               "channel 50, which payload B does not have."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string good = c.payload == "A" ? a : p;
        const std::string says = "pellwin-cli: error: The file " + c.file + " " + c.says;
        Outcome r = cli({"table", "--payload", c.payload, good, c.file});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(Contains(r.err, says)) << r.err;
        WriteFile(out, "earlier");
        r = cli({"table", "--payload", c.payload, "-o", out, c.file, good});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(Contains(r.err, says)) << r.err;
        EXPECT_EQ(ReadFile(out), "earlier");
        r = RunProgram(kCli, {"--coefficients", coef, "table", "--payload", c.payload, "-"}, "LC_ALL=C", c.file);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(Contains(r.err, "pellwin-cli: error: The file standard input " + c.says)) << r.err;

        const Outcome alone = cli({"--limits", limits, "check", "--payload", c.payload, good});
        EXPECT_EQ(alone.status, 3) << alone.err;
        EXPECT_EQ(alone.err, "");
        r = cli({"--limits", limits, "check", "--payload", c.payload, c.file, good});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(Contains(r.err, says)) << r.err;
        EXPECT_EQ(r.out, alone.out);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 8)
        << "a temporary file was left";
}

TEST_F(CliTable, AFailedTableNamesTheFileAndTheReasonAndKeepsAnEarlierOutput) {
    const std::string bad = dir / "bad.wod";
    WriteFile(bad, "12345");
    const std::string out = dir / "out.csv";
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
        WriteFile(out, "earlier");
        std::vector<std::string> args = {"--coefficients", coef};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome r = RunProgram(kCli, args, "LC_ALL=C", std::string(c.name) == "bad standard input" ? bad : "");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(Contains(r.err, "pellwin-cli: error: " + c.says)) << r.err;
        EXPECT_EQ(ReadFile(out), "earlier");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 6)
        << "a temporary file was left";
}

// pandas reads every table with no options: numeric value columns and a time
// column that pd.to_datetime understands.
TEST(CliTablePandas, ReadCsvReadsTheTablesOfTheSamplesAndOfAMultiFileRun) {
#ifdef _WIN32
    GTEST_SKIP() << "runs the system's Python with pandas through a POSIX shell";
#endif
    // The first Python that has pandas: the one on PATH, else the system's.
    std::string python;
    for (const char* candidate : {"python3", "/usr/bin/python3"})
        if (python.empty() && std::system((std::string(candidate) + " -c 'import pandas' 2>/dev/null").c_str()) == 0)
            python = candidate;
    if (python.empty())
        GTEST_SKIP() << "python3-pandas is not installed";
    TempDir dir;
    const std::string samples = PELLWIN_SAMPLES_DIR;
    const std::string coef = samples + "/rudcoefx";
    // The bad-channel sample with its channel 200 kept as the invalid channel
    // marker, as the WOD data window keeps it: the table refuses the sample.
    std::string marker = ReadFile(samples + "/rudak-a-badchannel.wod");
    ASSERT_EQ(marker.at(12), '\xC8');
    marker.at(12) = 99;
    WriteFile(dir / "rudak-a-marker.wod", marker);
    struct Case {
        std::string payload;
        std::vector<std::string> files;
    } cases[] = {
        {"A", {samples + "/rudak-a-sample.wod"}},
        {"B", {samples + "/rudak-b-sample.wod"}},
        {"A", {dir / "rudak-a-marker.wod"}},
        {"A", {samples + "/rudak-a-sample.wod", dir / "rudak-a-marker.wod"}},
    };
    std::string tables;
    int n = 0;
    for (const Case& c : cases) {
        const std::string out = dir / ("t" + std::to_string(n++) + ".csv");
        std::vector<std::string> args = {"--coefficients", coef, "table", "--payload", c.payload, "-o", out};
        args.insert(args.end(), c.files.begin(), c.files.end());
        const Outcome r = RunProgram(kCli, args);
        ASSERT_EQ(r.status, 0) << r.err;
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
    const Outcome checked = RunProgram("sh", {"-c", python + " " + Quote(dir / "check.py") + tables}, "LC_ALL=C");
    EXPECT_EQ(checked.status, 0) << checked.err;
    // Rows and value columns of each table; the merged run holds the records
    // of both files and the marker file's marker position as a column of its own.
    EXPECT_EQ(checked.out, "360 24\n300 18\n30 4\n390 25\n") << checked.out;
}

} // namespace
