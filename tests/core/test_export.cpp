// The comma-delimited export: its text, the count question, the output name,
// the payload of the main window's buttons, and files that cannot be written.
#include "Conversion.h"
#include "CoreFixtures.h"
#include "Export.h"
#include "WodReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sstream>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace pellwin::test {
namespace {

// Returns the bare names of a folder's entries, sorted, so a test can compare the whole folder at
// once whatever order the listing gives. A stray temporary or extra file then shows up as an extra
// name.
std::vector<std::string> FolderContents(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Splits at each CR LF and keeps the text after the last one as a final element. A text that ends
// in CR LF therefore gives a trailing empty string: "a\r\nb\r\n" yields {"a", "b", ""}. This is
// why the line counts below add one for that tail.
std::vector<std::string> SplitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (;;) {
        const auto end = text.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at)); // what follows the last CR LF
            return lines;
        }
        lines.push_back(text.substr(at, end - at));
        // Skips both characters of the separator; a lone CR or LF stays inside its line.
        at = end + 2;
    }
}

// Coefficient tables, a WOD file in a scratch folder and the shared data
// after reading it with payload A.
struct Exporter {
    // Scratch folder that holds the WOD file and, because the output name comes from the WOD path,
    // the export beside it.
    TempDir dir;
    ModGlobal g;
    // Collects the questions, messages, queued answers and label changes of the export only.
    TestHost host;
    // Full path of the WOD file last written by read; the export name is derived from it.
    std::string wodPath;

    // Loads the coefficient tables into g before any read, so both the read and the export convert
    // with them. A default CoeffFile gives the default tables.
    explicit Exporter(const CoeffFile& coefficients = CoeffFile()) { LoadTables(g, coefficients); }

    void read(const WodFile& file, const std::string& name = "pass1.wod") {
        wodPath = dir.file(name);
        file.write(wodPath);
        // A host of its own for the read keeps the read's messages and label updates out of host,
        // so asked and labelLog show only what the export did.
        TestHost readHost;
        // On failure ASSERT_EQ returns from this helper only, and the test is marked failed.
        ASSERT_EQ(ReadWodFile(g, wodPath, readHost, readHost).outcome, ReadOutcome::Completed);
    }
    // The two booleans are the main window's payload buttons, with A pressed by default. The empty
    // braces and the host's write counter go straight to WriteCommaDelimitedFile.
    ExportReport write(bool rudakA = true, bool rudakB = false) {
        return WriteCommaDelimitedFile(g, rudakA, rudakB, host, {}, {}, host.writeCounter());
    }
    // The export path as derived from the WOD path; it is empty when the name is too short (see
    // OutputName).
    std::string output() const { return ExportFileName(wodPath); }
};

// Makes channel 5 of table A a main line whose conversion turns raw 12345 into 12.345 and raw -500
// into -.5 in the expected text.
CoeffFile ExampleCoefficients() {
    CoeffFile file;
    file.lineA(5) = MainLine(" 5", "D5", "0", "0.001", "0", "U5");
    return file;
}

// Two minutes at 60 s give two time-base records, which matches the two records added, so no count
// question is asked.
WodFile ExampleWod() {
    WodFile file(kMay24, kMay24 + 120, 60, {5, 200});
    file.record({12345, 7}).record({-500, -7});
    return file;
}

TEST(Export, TheExampleByteForByte) {
    Exporter x(ExampleCoefficients());
    x.read(ExampleWod());
    const ExportReport rep = x.write();
    ASSERT_EQ(rep.outcome, ExportOutcome::Written);
    EXPECT_EQ(rep.outputPath, x.dir.file("pass1_ss.txt"));
    // Every line ends in CR LF and the text closes with one empty line. Values carry a leading
    // space unless they are negative, and -0.5 loses its leading 0.
    const std::string expected = "Filename:\r\n" + x.wodPath +
                                 "\r\n"
                                 "\r\n"
                                 "Start Time\r\n"
                                 "5/24/2001 0:00:00\r\n"
                                 "Stop Time\r\n"
                                 "5/24/2001 0:02:00\r\n"
                                 "Collection Interval\r\n"
                                 "60\r\n"
                                 "Number of Channels\r\n"
                                 "2\r\n"
                                 "Channel: ,5,63\r\n"
                                 " ,D5, Error\r\n"
                                 "Time,U5, Error\r\n"
                                 "5/24/2001 0:00:00, 12.345, 0\r\n"
                                 "5/24/2001 0:01:00,-.5, 0\r\n"
                                 "\r\n";
    EXPECT_EQ(ReadFile(x.dir.file("pass1_ss.txt")), expected);
    // BuildExportText must give exactly the text of the file, so writing adds nothing beyond the
    // text itself.
    EXPECT_EQ(BuildExportText(x.g), expected);

    EXPECT_TRUE(x.host.asked.empty()); // E = 2 = recordCount: no question
    EXPECT_EQ(FolderContents(x.dir.path()), (std::vector<std::string>{"pass1.wod", "pass1_ss.txt"}));
    // The write count label is set once per record written, first to 1 and then to 2.
    const std::vector<std::pair<WodLabel, std::string>> counts = {{WodLabel::WriteCount, "1"},
                                                                  {WodLabel::WriteCount, "2"}};
    EXPECT_EQ(x.host.labelLog, counts);
    EXPECT_EQ(x.g.selectedPayload, "A");
    EXPECT_EQ(x.g.lineBuffer, "");
    // After a successful write, the file dialog's filter and file name point at the new export.
    EXPECT_EQ(x.g.cdDataFile.filter, "Text Files (*.TXT)|*.TXT");
    EXPECT_EQ(x.g.cdDataFile.fileName, x.dir.file("pass1_ss.txt"));
}

TEST(Export, NoRecordsGiveTheHeaderAndOneEmptyLine) {
    Exporter x;
    // Start equals stop, so the time base gives zero records and the file adds none; the counts
    // match and no question is asked.
    x.read(WodFile(kMay24, kMay24, 60, {1, 2}));
    ASSERT_EQ(x.write().outcome, ExportOutcome::Written);
    const auto lines = SplitCrLf(ReadFile(x.output()));
    ASSERT_EQ(lines.size(), 16u); // 14 header lines, the empty line, nothing after its CR LF
    EXPECT_EQ(lines[11], "Channel: ,1,2");
    EXPECT_EQ(lines[12], " ,DA 1,DA 2");
    EXPECT_EQ(lines[13], "Time,UA 1,UA 2");
    EXPECT_EQ(lines[14], "");
    EXPECT_EQ(lines[15], "");
    // With no record written, the count label is never set.
    EXPECT_FALSE(x.host.hasLabel(WodLabel::WriteCount));
    EXPECT_TRUE(x.host.asked.empty());
}

TEST(Export, RecordCountQuestion) {
    // Runs the whole scenario once per answer, each time with a fresh Exporter, so the Cancel run
    // cannot see the file written by the OK run.
    for (const Answer answer : {Answer::Ok, Answer::Cancel}) {
        SCOPED_TRACE(answer == Answer::Ok ? "OK" : "Cancel");
        Exporter x;
        // With 100 records at 30 s, the question reports a time-base count of 99, one short of the
        // actual count, so the export has to ask.
        WodFile file(kMay24, kMay24 + 3000, 30, {1});
        for (std::int16_t k = 0; k < 100; ++k)
            file.record({k});
        x.read(file);
        x.host.answers.push_back(answer);
        // Only button B is pressed; the payload switches to B only after the question is answered
        // OK.
        const ExportReport rep = x.write(false, true);

        ASSERT_EQ(x.host.asked.size(), 1u);
        const Asked& q = x.host.asked[0];
        EXPECT_EQ(q.message.text,
                  "Actual Record Count in the File does not match the Calculated Number of Records based on the "
                  "Start and Stop Times.  Do you want to build a File with the available Records?\r\n\r\n"
                  "   Actual Records = 100\r\n"
                  "Time Base Records = 99");
        EXPECT_EQ(q.message.title, "Record Count Error");
        EXPECT_EQ(q.message.buttons, Buttons::OkCancel);
        EXPECT_EQ(q.message.icon, Icon::None);
        EXPECT_EQ(q.question, (Asked::Question{RecordCountMismatch{100, 99}}));
        if (answer == Answer::Ok) {
            EXPECT_EQ(rep.outcome, ExportOutcome::Written);
            const auto lines = SplitCrLf(ReadFile(x.output()));
            // 14 header lines, 100 records, the closing empty line and the empty tail after the
            // last CR LF.
            ASSERT_EQ(lines.size(), 14u + 100u + 2u);
            // Record 99 lies 99 × 30 s = 2970 s = 49 min 30 s after the start. Its raw sample is
            // 99, which gives 1 + 0.5 × 99 = 50.5.
            EXPECT_EQ(lines[14 + 99], "5/24/2001 0:49:30, 50.5"); // B channel 1: 1 + 0.5 x
            EXPECT_EQ(x.host.label(WodLabel::WriteCount), "100");
            EXPECT_EQ(x.g.selectedPayload, "B");
        } else {
            EXPECT_EQ(rep.outcome, ExportOutcome::Cancelled);
            // Cancel leaves no export file behind.
            EXPECT_EQ(FolderContents(x.dir.path()), std::vector<std::string>{"pass1.wod"});
            EXPECT_EQ(x.g.selectedPayload, "A"); // the buttons are read only after the question
            EXPECT_FALSE(x.host.hasLabel(WodLabel::WriteCount));
        }
    }
}

TEST(Export, NoDataLoadedOnlyShowsTheMessage) {
    Exporter x;
    // dataLoaded is still false, so having a name alone does not let the export go ahead.
    x.g.inputFileName = x.dir.file("pass1.wod"); // even with a name at hand
    const ExportReport rep = x.write();
    EXPECT_EQ(rep.outcome, ExportOutcome::NoData);
    EXPECT_EQ(x.host.messages(), (std::vector<Message>{{"No Telemetry Data File had been loaded.", "No Data Available",
                                                        Buttons::Ok, Icon::None}}));
    // Nothing at all is written to the folder.
    EXPECT_TRUE(fs::is_empty(x.dir.path()));
}

TEST(Export, OutputName) {
    // The output name drops the last four characters of the input, whatever they are, and appends
    // "_ss.txt". So "pass1" loses "ass1" and becomes "p_ss.txt", and "abcd" leaves only "_ss.txt".
    // Inputs with fewer than four characters after the folder give an empty name.
    const std::pair<std::string, std::string> cases[] = {
        {"/data/wod/pass1.wod", "/data/wod/pass1_ss.txt"},
        {"/data/wod/pass1", "/data/wod/p_ss.txt"},
        {"/data/wod/pass1.WOD", "/data/wod/pass1_ss.txt"},
        {"/data/wod/abcd", "/data/wod/_ss.txt"},
        {"/data/wod/abc", ""}, // the name's last four characters reach into the folder
        {"/data/wod/a.b", ""},
        {"abc", ""},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ExportFileName(in), out) << in;
}

TEST(Export, NameThatGivesNoOutputIsRefused) {
    Exporter x;
    // A WOD file named "abc" reads normally but gives an empty export name, so the export fails
    // before writing anything.
    x.read(WodFile(kMay24, kMay24 + 60, 60, {1}).record({1}), "abc");
    const ExportReport rep = x.write();
    EXPECT_EQ(rep.outcome, ExportOutcome::Failed);
    ASSERT_EQ(x.host.asked.size(), 1u);
    const Message& m = x.host.asked[0].message;
    EXPECT_EQ(m.title, "WOD Data Write Error");
    EXPECT_EQ(m.icon, Icon::Error);
    // rfind at position 0 checks that the text starts with this sentence; the WOD path follows
    // somewhere after it.
    EXPECT_EQ(m.text.rfind("Unable to Open file for Output.", 0), 0u) << m.text;
    EXPECT_NE(m.text.find(x.wodPath), std::string::npos) << m.text;
    EXPECT_EQ(FolderContents(x.dir.path()), std::vector<std::string>{"abc"});
    EXPECT_EQ(x.g.lineBuffer, "");
}

TEST(Export, ReplacesAnExistingFile) {
    Exporter x(ExampleCoefficients());
    x.read(ExampleWod());
    // Fills the target with 5000 bytes, more than the export writes, so any tail left over from
    // the old content would break the comparison below.
    WriteFile(x.output(), std::string(5000, 'x'));
    ASSERT_EQ(x.write().outcome, ExportOutcome::Written);
    EXPECT_EQ(ReadFile(x.output()), BuildExportText(x.g));
    EXPECT_TRUE(x.host.asked.empty());
    EXPECT_EQ(FolderContents(x.dir.path()), (std::vector<std::string>{"pass1.wod", "pass1_ss.txt"}));
}

TEST(Export, PayloadOfTheButtonsChoosesTheTable) {
    // Read with A; channel 3 is main in both tables, 1A and 29 are main in A
    // and Can/Lan in B (f = channel, e = 1) with the default coefficients.
    Exporter x;
    // Raw samples 10, 20 and 30 for channels 3, 1A and 29, read while payload A is selected.
    x.read(WodFile(kMay24, kMay24 + 60, 60, {3, 0x1A, 0x29}).record({10, 20, 30}));
    // The export reads the buttons, switches to B and converts with B's table, even though the
    // read used A.
    ASSERT_EQ(x.write(false, true).outcome, ExportOutcome::Written);
    EXPECT_EQ(x.g.selectedPayload, "B");
    const auto lines = SplitCrLf(ReadFile(x.output()));
    EXPECT_EQ(lines[11], "Channel: ,3,1A,29");
    EXPECT_EQ(lines[12], " ,DB 3,DB 1A,DB 29");
    EXPECT_EQ(lines[13], "Time,UB 3,UB 1A,UB 29");
    EXPECT_EQ(lines[14], "5/24/2001 0:00:00, 8, 46, 71");

    // Writing again with A replaces the same file. Only the two channels whose kind differs
    // between the tables change value.
    ASSERT_EQ(x.write(true, false).outcome, ExportOutcome::Written);
    EXPECT_EQ(x.g.selectedPayload, "A");
    EXPECT_EQ(SplitCrLf(ReadFile(x.output()))[14], "5/24/2001 0:00:00, 8, 36, 56");

    // Neither button selected: the payload stays as it was.
    x.g.selectedPayload = "B";
    // With neither button pressed, the "B" set just above is kept, and B's values come out again.
    ASSERT_EQ(x.write(false, false).outcome, ExportOutcome::Written);
    EXPECT_EQ(x.g.selectedPayload, "B");
    EXPECT_EQ(SplitCrLf(ReadFile(x.output()))[14], "5/24/2001 0:00:00, 8, 46, 71");
}

TEST(Export, ChannelMissingFromPayloadBIsAnError) {
    Exporter x;
    // Under table B, channels 2A and 3E have no usable entry, while channel 1 does.
    x.read(WodFile(kMay24, kMay24 + 60, 60, {0x2A, 1, 0x3E}).record({100, 100, 100}));
    ASSERT_EQ(x.write(false, true).outcome, ExportOutcome::Written);
    const auto lines = SplitCrLf(ReadFile(x.output()));
    EXPECT_EQ(lines[11], "Channel: ,2A,1,3E");
    // A missing channel gets " Error" as both its description and its units, and its value is
    // written as 0.
    EXPECT_EQ(lines[12], " , Error,DB 1, Error");
    EXPECT_EQ(lines[13], "Time, Error,UB 1, Error");
    EXPECT_EQ(lines[14], "5/24/2001 0:00:00, 0, 51, 0");
}

TEST(Export, RecordTimes) {
    Exporter x;
    // 61 records at 60 s over exactly 61 minutes, so the counts match.
    WodFile file(kMay24, kMay24 + 61 * 60, 60, {1});
    for (std::int16_t k = 0; k < 61; ++k)
        file.record({k});
    x.read(file);
    ASSERT_EQ(x.write().outcome, ExportOutcome::Written);
    const auto lines = SplitCrLf(ReadFile(x.output()));
    ASSERT_EQ(lines.size(), 14u + 61u + 2u);
    // Record 1 lies one interval after the start.
    EXPECT_EQ(lines[14 + 1].substr(0, 17), "5/24/2001 0:01:00");
    // The 61st record falls on the hour and shows it without a leading zero; its raw sample 60
    // reads as 31.
    EXPECT_EQ(lines[14 + 60], "5/24/2001 1:00:00, 31");
}

#ifndef _WIN32
// Sets a resource limit for the rest of the scope.
class LimitFor {
public:
    // Saves the current limits, then lowers only the soft limit and keeps the hard one, so the
    // destructor can put the saved value back. ok reports whether lowering worked.
    LimitFor(int resource, rlim_t soft) : resource_(resource) {
        ::getrlimit(resource_, &saved_);
        rlimit lower = saved_;
        lower.rlim_cur = soft;
        ok_ = ::setrlimit(resource_, &lower) == 0;
    }
    // Restores the saved limits when the scope ends, including when an ASSERT inside the scope
    // returns early.
    ~LimitFor() { ::setrlimit(resource_, &saved_); }
    bool ok() const { return ok_; }

private:
    int resource_;
    rlimit saved_{};
    bool ok_ = false;
};
#endif

#ifndef _WIN32
TEST(Export, FileThatCannotBeCreatedLeavesAnEarlierOneAlone) {
    // A folder that has gone away since the read.
    {
        Exporter x;
        // Reads the WOD file from a subfolder and then deletes that subfolder, so the export path
        // points into a folder that no longer exists.
        fs::create_directory(x.dir.path() / "gone");
        x.read(WodFile(kMay24, kMay24 + 60, 60, {1}).record({1}), "gone/pass1.wod");
        fs::remove_all(x.dir.path() / "gone");
        const ExportReport rep = x.write();
        EXPECT_EQ(rep.outcome, ExportOutcome::Failed);
        EXPECT_EQ(x.host.messages(), (std::vector<Message>{{"Unable to Open file for Output.", "WOD Data Write Error",
                                                            Buttons::Ok, Icon::Error}}));
        // The failed open leaves nothing in the scratch folder.
        EXPECT_TRUE(fs::is_empty(x.dir.path()));
    }
    // No file can be opened at all (also when running as root): an earlier
    // export stays as it was.
    {
        Exporter x(ExampleCoefficients());
        x.read(ExampleWod());
        // An earlier export that has to survive the failed write.
        WriteFile(x.output(), "earlier export\r\n");
        ExportReport rep;
        {
            // With a limit of three descriptors, which the standard streams normally occupy, no
            // new file can be opened. Unlike file permissions, the limit also holds for a root
            // process.
            LimitFor noFiles(RLIMIT_NOFILE, 3);
            ASSERT_TRUE(noFiles.ok());
            // rep is assigned inside the inner scope, so the limit is lifted before the checks
            // below open files.
            rep = x.write();
        }
        EXPECT_EQ(rep.outcome, ExportOutcome::Failed);
        ASSERT_EQ(x.host.asked.size(), 1u);
        EXPECT_EQ(x.host.asked[0].message.text, "Unable to Open file for Output.");
        // The content is unchanged and the folder holds no other name.
        EXPECT_EQ(ReadFile(x.output()), "earlier export\r\n");
        EXPECT_EQ(FolderContents(x.dir.path()), (std::vector<std::string>{"pass1.wod", "pass1_ss.txt"}));
        EXPECT_EQ(x.g.lineBuffer, "");
    }
}
#else
TEST(Export, FileThatCannotBeCreatedLeavesAnEarlierOneAlone) {
    GTEST_SKIP() << "a file that cannot be created is made with POSIX resource limits";
}
#endif

#ifndef _WIN32
TEST(Export, FailedWriteKeepsTheEarlierFileAndLeavesNoTemporaryFile) {
    Exporter x;
    // 3000 records of four channels give far more than 8 KB of text, since each data line alone
    // carries a 17-character time.
    WodFile file(kMay24, kMay24 + 3000 * 60, 60, {1, 2, 3, 4});
    for (std::int16_t k = 0; k < 3000; ++k)
        file.record({k, k, k, k});
    x.read(file);
    // The earlier export that the failed write must leave untouched.
    WriteFile(x.output(), "earlier export\r\n");

    // Files may grow to 8 KB only: the write fails part way, as on a full disk.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ExportReport rep;
    {
        // Caps file size at 8192 bytes. Because SIGXFSZ is ignored above, writing past the cap
        // fails with an error instead of ending the process.
        LimitFor small(RLIMIT_FSIZE, 8192);
        ASSERT_TRUE(small.ok());
        rep = x.write();
    }
    // Puts back the earlier handler once the limit has been lifted.
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(rep.outcome, ExportOutcome::Failed);
    ASSERT_EQ(x.host.asked.size(), 1u);
    const Message& m = x.host.asked[0].message;
    EXPECT_EQ(m.title, "WOD Data Write Error");
    EXPECT_EQ(m.icon, Icon::Error);
    // The message names the export path and says the earlier file was kept.
    EXPECT_NE(m.text.find(x.output()), std::string::npos) << m.text;
    EXPECT_NE(m.text.find("left as it was"), std::string::npos) << m.text;
    EXPECT_EQ(ReadFile(x.output()), "earlier export\r\n");
    // Only the two files remain, so no temporary file is left beside the export.
    EXPECT_EQ(FolderContents(x.dir.path()), (std::vector<std::string>{"pass1.wod", "pass1_ss.txt"}));
    EXPECT_EQ(x.g.lineBuffer, "");
}
#else
TEST(Export, FailedWriteKeepsTheEarlierFileAndLeavesNoTemporaryFile) {
    GTEST_SKIP() << "a write that fails part way is made with a POSIX file size limit; the safe save tests inject it instead";
}
#endif

} // namespace
} // namespace pellwin::test

namespace pellwin::test {
namespace {

// Every value of a data line must read exactly as the conversion's value in
// the short number form, whatever way the export takes to write it. Samples
// sweep the whole 16-bit range through calibrations that give values around
// zero, near the 9999 border of the quick path, far beyond it, exact halves
// of a thousandth, and the two polynomial forms.
TEST(Export, DataValuesMatchTheConversionOverTheWholeSampleRange) {
    // Filled in by hand instead of by reading a WOD file, so any channel and any sample can be set
    // directly.
    ModGlobal g;
    // The coefficients copied into CoefA for the given channel; d, e and f default to 0 for the
    // short entries.
    struct Calibration { int channel; double a, b, c, d = 0, e = 0, f = 0; };
    const std::vector<Calibration> calibrations = {
        {0, 0.0, 0.5, -10.0},                 // halves: x/2 - 10
        {1, 0.0, 0.0005, 0.0},                // exact half-thousandths
        {2, 0.0, 0.30517578125, 0.0},         // up to about 10000 in size
        {3, 0.0, 0.3051, 0.0},                // just below it
        {4, 1.0e-3, 0.25, -3.0},              // up to a million
        {5, 0.0, 1.0e-7, 0.0},                // tiny values that round to 0
        {6, 0.0, -0.000123456, 0.001},
        {7, 2.5e-5, 0.0, 0.0},
        {8, 0.0, 1.0 / 3.0, 1.0 / 7.0},
        {47, 1.5e-22, -2.25e-17, 3.125e-13, -1.75e-9, 0.0125, 20.0},
        {48, 1.0e-19, 0.0, 0.0, 0.0, 0.0, 0.0},   // beyond 10 million
    };
    for (const auto& cal : calibrations) {
        CoeffRec& rec = g.CoefA[static_cast<std::size_t>(cal.channel)];
        rec.a = cal.a; rec.b = cal.b; rec.c = cal.c; rec.d = cal.d; rec.e = cal.e; rec.f = cal.f;
    }
    const int n = static_cast<int>(calibrations.size());
    // 8192 steps of 8 cover 65536 values: the base runs from -32768 to 32760, and the offset i % 8
    // reaches the last seven values up to 32767.
    constexpr int kRecords = 8192; // x = -32768 + 8k .. covers the range in steps of 8
    std::vector<std::uint8_t> bytes;
    for (int k = 0; k < kRecords; ++k)
        for (int i = 0; i < n; ++i) {
            // Columns i and i + 8 share an offset; with eleven channels, columns 8 to 10 repeat
            // offsets 0 to 2.
            const int x = -32768 + 8 * k + i % 8;
            const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(x));
            // Low byte first, then high byte, matching the low and high bytes read back through
            // Records below.
            bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(u >> 8));
        }
    g.numChannels = static_cast<std::int16_t>(n);
    for (int i = 1; i <= n; ++i)
        g.ChanList[static_cast<std::size_t>(i)] = ChannelText(calibrations[static_cast<std::size_t>(i - 1)].channel);
    // Each record is two bytes per channel wide.
    g.Records.adopt(2 * n, std::move(bytes), kRecords);
    g.recordCount = kRecords;
    g.collInterval = 60;
    g.startTime = 37035.0;
    g.selectedPayload = "A";
    g.dataLoaded = true;

    // Built in memory from g, without writing a file.
    const std::vector<std::string> lines = SplitCrLf(BuildExportText(g));
    ASSERT_EQ(lines.size(), 14u + kRecords + 2u);
    for (int k = 0; k < kRecords; ++k) {
        // The expected line is built from the same time and conversion helpers, so whatever path
        // the export takes for a value, its text must equal ShortNumberText of the converted
        // value.
        std::string expected = FormatMDYHMS(RecordTime(g, k));
        for (int i = 1; i <= n; ++i) {
            float v = -1.0f;
            ConvertChannel(g, Payload::A, g.ChanList[static_cast<std::size_t>(i)], g.Records.low(k, i), g.Records.high(k, i), v);
            expected += "," + ShortNumberText(v);
        }
        ASSERT_EQ(lines[static_cast<std::size_t>(14 + k)], expected) << "record " << k;
    }

    // The file the export writes (in chunks, on two threads) holds the same text.
    TempDir dir;
    g.inputFileName = dir.file("sweep.wod");
    // Sets the stop time so the time base gives kRecords records; no count question comes up, and
    // none is needed since the host has no answer queued.
    g.stopTime = g.startTime + kRecords * (60.0 / 86400.0);
    TestHost host;
    ASSERT_EQ(WriteCommaDelimitedFile(g, true, false, host, {}, {}, host.writeCounter()).outcome, ExportOutcome::Written);
    EXPECT_EQ(ReadFile(ExportFileName(g.inputFileName)), BuildExportText(g));
    // The count label ends at the number of records written.
    EXPECT_EQ(host.label(WodLabel::WriteCount), std::to_string(kRecords));
}

} // namespace
} // namespace pellwin::test
