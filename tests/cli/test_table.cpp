// pellwin-cli table: the CSV table of one or more WOD files, as the core
// writes it, and read by pandas.
#include "CliTest.h"

namespace {

using namespace clitest;

class CliTable : public Cli {
protected:
    void SetUp() override {
        Cli::SetUp();
        a = wod("a.wod", {.stop = kMay24 + 4 * 60, .channels = {5, 200, 47}, .records = Records(3, 4)});
        b = wod("b.wod",
                {.start = kMay24 + 90, .stop = kMay24 + 4 * 60, .channels = {47, 1}, .records = Records(2, 3, 11)});
    }
    std::string a, b;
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
        {"payload B", {"table", "--payload", "b", a}, {a}, payloadB, "", false},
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
        const std::string expected = CoreTable(coef, c.inputs, c.request);
        EXPECT_EQ(c.toFile ? ReadFile(out) : r.out, expected);
        if (c.toFile) {
            EXPECT_EQ(r.out, "");
        }
        EXPECT_TRUE(expected.rfind("time,", 0) == 0);
    }
    // The channel number a.wod holds that payload A lacks: a warning naming the file.
    const Outcome r = cli({"table", a});
    EXPECT_TRUE(Contains(r.err, "pellwin-cli: warning: The WOD file " + a + " holds the channel number 200")) << r.err;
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
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 5)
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
        const std::string out = dir / ("t" + std::to_string(n++) + ".csv");
        std::vector<std::string> args = {"--coefficients", coef, "table", "--payload", c.payload, "-o", out};
        for (const std::string& f : c.files)
            args.push_back(samples + "/" + f);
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
    // of both files and the bad-channel file's marker position as a column of its own.
    EXPECT_EQ(checked.out, "360 24\n300 18\n30 4\n390 25\n") << checked.out;
}

} // namespace
