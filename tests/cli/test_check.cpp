// pellwin-cli check, run as a separate program: its CSV, its exit statuses,
// where it finds the limits file, and how it names bad lines and files.
#include "Fixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace fixtures;

const std::string kCli = PELLWIN_CLI_PATH;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

const std::string kHeader = "channel,description,units,state,start,end,records,extreme\r\n";

// Payload A channel 5 reads 0.5x + 5 and channel 6 reads 0.5x + 6 (volts);
// payload B channel 5 reads 2x - 5 (mA).
class CliCheck : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(coef, CoefficientFileText());
        WriteFile(limits, "# payload channel red-low yellow-low yellow-high red-high [persistence]\n"
                          "A 5 -10 0 10 20\n"
                          "A 6 - - 10 -\n"
                          "B 5 - - 10 20\n");
    }
    Outcome check(std::vector<std::string> args) {
        args.insert(args.begin(), {"--coefficients", coef, "--limits", limits, "check"});
        return RunProgram(kCli, args);
    }
    // A file of channels 5 and 6 from `start`, one record a minute.
    std::string wod(const std::string& name, std::int32_t start, std::vector<std::vector<std::int16_t>> records) {
        Wod w;
        w.start = start;
        w.stop = start + 60 * static_cast<std::int32_t>(records.size());
        w.channels = {5, 6};
        w.records = std::move(records);
        const std::string path = dir / name;
        WriteFile(path, WodBytes(w));
        return path;
    }

    TempDir dir;
    std::string coef = dir / "coefficients.txt";
    std::string limits = dir / "limits.txt";
};

TEST_F(CliCheck, CrossingsOfManyFilesAsCsvWithExitStatus3) {
    // Channel 5: 10 (at the limit), 11, 11 | 25, -1 ; channel 6: 6, 6, 17 | 6, 6
    const std::string a = wod("a.wod", kMay24, {{10, 0}, {12, 0}, {12, 22}});
    const std::string b = wod("b.wod", kMay24 + 180, {{40, 0}, {-12, 0}});
    const std::string expected = kHeader +
                                 "5,A main 5,V,yellow-high,2001-05-24T00:01:00Z,2001-05-24T00:02:00Z,2,11\r\n"
                                 "6,A main 6,V,yellow-high,2001-05-24T00:02:00Z,2001-05-24T00:02:00Z,1,17\r\n"
                                 "5,A main 5,V,red-high,2001-05-24T00:03:00Z,2001-05-24T00:03:00Z,1,25\r\n"
                                 "5,A main 5,V,yellow-low,2001-05-24T00:04:00Z,2001-05-24T00:04:00Z,1,-1\r\n";
    // The files in either order give the same rows, to standard output or to a file.
    Outcome r = check({b, a});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, expected);
    r = check({"-o", dir / "out.csv", a, b});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadFile(dir / "out.csv"), expected);

    // --channels and --from/--to narrow the check.
    r = check({"--channels", "6", a, b});
    EXPECT_EQ(r.out, kHeader + "6,A main 6,V,yellow-high,2001-05-24T00:02:00Z,2001-05-24T00:02:00Z,1,17\r\n");
    r = check({"--from", "2001-05-24T00:02:30Z", "--to", "2001-05-24T00:03:00Z", a, b});
    EXPECT_EQ(r.out, kHeader + "5,A main 5,V,red-high,2001-05-24T00:03:00Z,2001-05-24T00:03:00Z,1,25\r\n");
    // Payload B: its own limits and conversion (2x - 5).
    r = check({"--payload", "B", a});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.out, kHeader + "5,B main 5,mA,yellow-high,2001-05-24T00:00:00Z,2001-05-24T00:02:00Z,3,19\r\n");
}

TEST_F(CliCheck, NoCrossingExitsWith0AndWritesTheHeaderRow) {
    const std::string a = wod("a.wod", kMay24, {{10, 0}, {-10, 8}});
    const Outcome r = check({a});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kHeader);
}

TEST_F(CliCheck, AFileThatCannotBeReadIsNamedWithStatus1AndTheOthersAreChecked) {
    const std::string a = wod("a.wod", kMay24, {{40, 0}});
    WriteFile(dir / "short.wod", "\x01\x02");
    const Outcome r = check({dir / "missing.wod", a, dir / "short.wod"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, "pellwin-cli: error: Unable to open the WOD file " + dir / "missing.wod")) << r.err;
    EXPECT_TRUE(Contains(r.err, dir / "short.wod")) << r.err;
    EXPECT_EQ(r.out, kHeader + "5,A main 5,V,red-high,2001-05-24T00:00:00Z,2001-05-24T00:00:00Z,1,25\r\n");
}

// The crossings of the lines read are still written, but a check that left
// lines out is no complete check: exit status 1, said last.
TEST_F(CliCheck, BadLimitLinesAreNamedOnStderrAndTheOthersUsed) {
    WriteFile(limits, "A 5 -10 0 10 20\nA 6 - - 10\nA 5 - - - 1\nC 7 - - - -\n");
    const std::string a = wod("a.wod", kMay24, {{12, 22}});
    const Outcome r = check({a});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "pellwin-cli: warning: These lines of the limits file " + limits + " are left out:\n"
                     "line 2: it has 5 fields; a line gives the payload, the channel, four limits and, if wanted, "
                     "the persistence.\n"
                     "line 3: payload A channel 5 already has its limits on line 1.\n"
                     "line 4: the payload is \"C\"; it must be A or B.\n"
                     "pellwin-cli: error: The limits file " + limits +
                         " has lines that were left out (named above): their channels were not checked against "
                         "them, so no crossing written is no proof that they stayed within their limits.\n");
    EXPECT_EQ(r.out, kHeader + "5,A main 5,V,yellow-high,2001-05-24T00:00:00Z,2001-05-24T00:00:00Z,1,11\r\n");
}

TEST_F(CliCheck, TheLimitsFileBesideTheToolOrGivenAndStatus2WithoutOne) {
    const std::string a = wod("a.wod", kMay24, {{12, 0}});
    TempDir toolDir;
    const std::string tool = toolDir / "pellwin-cli";
    fs::copy_file(kCli, tool);

    Outcome r = RunProgram(tool, {"--coefficients", coef, "check", a});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(Contains(r.err, "There is no limits file: looked for " + toolDir / "rudlimits" + " and " +
                                    toolDir / "rudlimits.txt" + "; give one with --limits FILE."))
        << r.err;

    WriteFile(toolDir / "rudlimits.txt", "A 5 - - 10.5 -\n");
    r = RunProgram(tool, {"--coefficients", coef, "check", a});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.out, kHeader + "5,A main 5,V,yellow-high,2001-05-24T00:00:00Z,2001-05-24T00:00:00Z,1,11\r\n");

    // --limits names a file that is not there: status 2 though one lies beside the tool.
    r = RunProgram(tool, {"--coefficients", coef, "--limits", dir / "nowhere", "check", a});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(Contains(r.err, "Unable to open the limits file " + dir / "nowhere" + ": No such file or directory."))
        << r.err;
}

TEST_F(CliCheck, UsageErrorsExitWith2) {
    const std::string a = wod("a.wod", kMay24, {{12, 0}});
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--channels", "5,ZZ", a},
        {"--payload", "C", a},
        {"--from", "yesterday", a},
        {"--limits", dir / "other", a}, // given twice
    };
    for (const auto& args : cases) {
        const Outcome r = check(args);
        EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args[0]);
        EXPECT_TRUE(Contains(r.err, "usage error")) << r.err;
        EXPECT_EQ(r.out, "");
    }
    const Outcome help = RunProgram(kCli, {"help", "check"});
    EXPECT_TRUE(Contains(help.out, "Usage: pellwin-cli [--coefficients FILE] [--limits FILE] check ")) << help.out;
}

// A pass beside a partial copy of it (a partial re-download, another
// station's copy): table, check and trend print what they print for the pass
// alone, whichever order the files are given in. A copy that holds another
// value for a moment of the pass is named on stderr, with the span and the
// channel, and the pass's value is used.
TEST_F(CliCheck, APassAndAPartialCopyOfItGiveWhatThePassAloneGives) {
    // The pass: channel 5 yellow-high (11) throughout, channel 6 within.
    std::vector<std::vector<std::int16_t>> records;
    for (int k = 0; k < 19; ++k)
        records.push_back({12, static_cast<std::int16_t>(k % 4)});
    const std::string pass = wod("pass.wod", kMay24, records);
    struct Case {
        const char* what;
        int from, to;     // the records of the pass it copies
        int other;        // a record whose channel 6 reads another value (red-high), or -1
    };
    const Case cases[] = {{"the first 10 records", 0, 10, -1}, {"records 5 to 12, 7 another value", 5, 13, 7}};
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"--coefficients", coef, "--limits", limits});
        return RunProgram(kCli, args);
    };
    const std::vector<std::vector<std::string>> commands = {
        {"table"}, {"check"}, {"trend", "--stats", "--channel", "5", "--channel", "6"}};
    for (const Case& c : cases) {
        std::vector<std::vector<std::int16_t>> part(records.begin() + c.from, records.begin() + c.to);
        if (c.other >= 0)
            part[static_cast<std::size_t>(c.other - c.from)][1] = 40;
        const std::string copy = wod("pass-copy.wod", kMay24 + 60 * c.from, part);
        const std::string warning =
            c.other < 0 ? ""
                        : "pellwin-cli: warning: The files " + pass + " and " + copy +
                              " hold different values for the same records at 2001-05-24T00:07:00Z (channel 6); "
                              "the values of " + pass + " are used.\n";
        for (const std::vector<std::string>& command : commands)
            for (const bool copyFirst : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.what << ": " << command[0] << (copyFirst ? ", the copy first" : ""));
                std::vector<std::string> alone = command;
                alone.push_back(pass);
                std::vector<std::string> both = command;
                both.push_back(copyFirst ? copy : pass);
                both.push_back(copyFirst ? pass : copy);
                const Outcome want = run(alone);
                const Outcome got = run(both);
                EXPECT_EQ(got.status, want.status);
                EXPECT_EQ(got.out, want.out);
                EXPECT_EQ(got.err, warning);
            }
    }
}

} // namespace
