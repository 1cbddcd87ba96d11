// Bad input of every kind that reaches the core: WOD files that are missing,
// short, beyond the program's limits or changing while they are read, and
// exports that cannot be written. Each must end with a clear message and
// lose nothing: no crash, no earlier data replaced by half a file, no
// earlier export replaced by half an export.
#include "BadInputFixtures.h"

#include "Export.h"
#include "WodReader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pellwin::badinput {
namespace {

// What a read leaves in the shared data, to compare before and after.
struct Loaded {
    bool dataLoaded;
    std::string inputFileName, headerBytes;
    int numChannels, collInterval, recordCount;
    double startTime, stopTime;
    std::vector<std::string> chanList;
    std::string records;

    explicit Loaded(const ModGlobal& g)
        : dataLoaded(g.dataLoaded), inputFileName(g.inputFileName), headerBytes(g.headerBytes),
          numChannels(g.numChannels), collInterval(g.collInterval), recordCount(g.recordCount),
          startTime(g.startTime), stopTime(g.stopTime), chanList(g.ChanList.begin(), g.ChanList.end()) {
        for (int k = 0; k < g.Records.size(); ++k)
            records.append(reinterpret_cast<const char*>(g.Records.record(k).data()), g.Records.record(k).size());
    }
    bool operator==(const Loaded&) const = default;
};

// Raw bytes of record k as stored.
std::string StoredRecord(const ModGlobal& g, int k) {
    auto r = g.Records.record(k);
    return std::string(reinterpret_cast<const char*>(r.data()), r.size());
}

// Shared data holding a good earlier file: channels 5 and 1F, three records.
void LoadEarlierFile(ModGlobal& g, const ScratchDir& dir) {
    FillTables(g);
    const std::string earlier = dir.file("earlier.wod");
    Wod(kStart, kStart + 180, 60, {5, 31}).records(3, 2).write(earlier);
    ScriptedHost host;
    ASSERT_EQ(ReadWodFile(g, earlier, host).outcome, ReadOutcome::Completed);
    ASSERT_EQ(g.recordCount, 3);
}

// ---------------------------------------------------------------------------
// WOD files the reader refuses.

struct RefusedCase {
    const char* name;
    std::string bytes;       // the file's contents
    const char* create;      // "file", "none" (no such file) or "folder"
    const char* messagePart; // a part of the message that says why
};

class BadInputRefusedWod : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(BadInputRefusedWod, GivesAMessageAndKeepsTheEarlierFile) {
    const RefusedCase& c = GetParam();
    ScratchDir dir;
    ModGlobal g;
    LoadEarlierFile(g, dir);
    const Loaded before(g);

    const std::string path = dir.file("bad.wod");
    if (std::string(c.create) == "file")
        PutFile(path, c.bytes);
    else if (std::string(c.create) == "folder")
        fs::create_directory(path);

    ScriptedHost host;
    const ReadReport report = ReadWodFile(g, path, host);
    EXPECT_EQ(report.outcome, ReadOutcome::Failed);
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0].title, "WOD File Read Error");
    EXPECT_EQ(host.asked[0].icon, Icon::Error);
    EXPECT_EQ(host.asked[0].buttons, Buttons::Ok);
    EXPECT_NE(host.asked[0].text.find(c.messagePart), std::string::npos) << host.asked[0].text;
    EXPECT_NE(host.asked[0].text.find(path), std::string::npos) << "the message names the file";
    EXPECT_EQ(report.error, host.asked[0].text);
    EXPECT_EQ(host.shows, 0) << "the WOD window is not shown for a file that is refused";
    EXPECT_TRUE(Loaded(g) == before) << "the earlier file's data must stay whole";
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, BadInputRefusedWod,
    ::testing::Values(
        RefusedCase{"DoesNotExist", "", "none", "Unable to open the WOD file"},
        RefusedCase{"IsAFolder", "", "folder", "Unable to open the WOD file"},
        RefusedCase{"Empty", "", "file", "holds 0 bytes, fewer than the 11 bytes"},
        RefusedCase{"ShorterThanHeader", std::string("\x00\x4f\x0c\x3b\x00", 5), "file",
                    "holds 5 bytes, fewer than the 11 bytes"},
        RefusedCase{"ShorterThanChannelTable", Wod(kStart, kStart + 60, 60, {1, 2}, 4).bytes, "file",
                    "ends inside its channel table: it lists 4 channels but holds only 13 bytes"},
        RefusedCase{"MoreThan100Channels",
                    Wod(kStart, kStart + 60, 60, std::vector<std::uint8_t>(101, 1)).records(1, 101).bytes, "file",
                    "gives 101 channels in each record; Pellwin reads files of at most 100 channels"},
        RefusedCase{"IntervalZero", Wod(kStart, kStart + 60, 0, {1}).records(2, 1).bytes, "file",
                    "gives a collection interval of 0 seconds"},
        RefusedCase{"IntervalAbove32767", Wod(kStart, kStart + 60, 40000, {1}).records(2, 1).bytes, "file",
                    "gives a collection interval of 40000 seconds"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Odd WOD files the reader accepts.

TEST(BadInputOddWod, HundredChannelsIsTheLargestAccepted) {
    ScratchDir dir;
    ModGlobal g;
    FillTables(g);
    std::vector<std::uint8_t> channels(100);
    for (int i = 0; i < 100; ++i)
        channels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i % 63);
    const std::string path = dir.file("wide.wod");
    Wod(kStart, kStart + 120, 60, channels).records(2, 100).write(path);
    ScriptedHost host;
    ASSERT_EQ(ReadWodFile(g, path, host).outcome, ReadOutcome::Completed);
    EXPECT_EQ(g.numChannels, 100);
    EXPECT_EQ(g.recordCount, 2);
    EXPECT_EQ(g.ChanList[100], "24"); // 99 % 63 = 36
    EXPECT_EQ(g.Records.low(1, 100), 110);
}

TEST(BadInputOddWod, NoChannelsReadsTheWholeFileAndStoresNoRecord) {
    ScratchDir dir;
    ModGlobal g;
    LoadEarlierFile(g, dir);
    const std::string path = dir.file("n0.wod");
    Wod(kStart, kStart + 120, 60, {}).raw("leftover bytes").write(path);
    ScriptedHost host;
    ASSERT_EQ(ReadWodFile(g, path, host).outcome, ReadOutcome::Completed);
    EXPECT_TRUE(host.asked.empty());
    EXPECT_EQ(g.numChannels, 0);
    EXPECT_EQ(g.recordCount, 0);
    EXPECT_EQ(g.Records.size(), 0);
    EXPECT_EQ(host.labels[WodLabel::ChannelList], "");
    EXPECT_EQ(host.labels.count(WodLabel::ReadCount), 0u);
    EXPECT_TRUE(g.dataLoaded);
}

TEST(BadInputOddWod, StopBeforeStartGivesANegativeEstimateAndReadsTheRecords) {
    ScratchDir dir;
    ModGlobal g;
    FillTables(g);
    const std::string path = dir.file("backwards.wod");
    Wod(kStart, kStart - 45, 60, {2}).records(2, 1).write(path);
    ScriptedHost host;
    ASSERT_EQ(ReadWodFile(g, path, host).outcome, ReadOutcome::Completed);
    EXPECT_EQ(host.labels[WodLabel::EstRec], "-1");
    EXPECT_EQ(g.recordCount, 2);
    EXPECT_LT(g.stopTime, g.startTime);
}

TEST(BadInputOddWod, MoreThan10001RecordsKeepsTheFirst10001AndSaysSo) {
    ScratchDir dir;
    ModGlobal g;
    FillTables(g);
    const std::string path = dir.file("long.wod");
    Wod(kStart, kStart + 10003, 1, {3}).records(10003, 1).raw("\x7f").write(path);
    ScriptedHost host;
    const ReadReport report = ReadWodFile(g, path, host);
    ASSERT_EQ(report.outcome, ReadOutcome::Completed);
    EXPECT_TRUE(report.truncated);
    EXPECT_EQ(g.recordCount, 10001);
    EXPECT_EQ(g.Records.size(), 10001);
    EXPECT_EQ(RawSample(g.Records.low(10000, 1), g.Records.high(10000, 1)), 100001 % 65536 - 65536);
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_NE(host.asked[0].text.find("more than 10001 records"), std::string::npos) << host.asked[0].text;
    EXPECT_EQ(host.asked[0].icon, Icon::Warning);
}

TEST(BadInputOddWod, ExactlyTenThousandAndOneRecordsIsNotTruncated) {
    ScratchDir dir;
    ModGlobal g;
    FillTables(g);
    const std::string path = dir.file("full.wod");
    Wod(kStart, kStart + 10001, 1, {3}).records(10001, 1).raw("\x7f").write(path);
    ScriptedHost host;
    const ReadReport report = ReadWodFile(g, path, host);
    ASSERT_EQ(report.outcome, ReadOutcome::Completed);
    EXPECT_FALSE(report.truncated);
    EXPECT_EQ(g.recordCount, 10001);
    EXPECT_TRUE(host.asked.empty());
}

TEST(BadInputOddWod, ChannelBytesOutsideThePayload) {
    // Yes keeps each such position as the marker "63"; No keeps the earlier file.
    for (const char* payload : {"A", "B"}) {
        SCOPED_TRACE(payload);
        ScratchDir dir;
        ModGlobal g;
        LoadEarlierFile(g, dir);
        g.selectedPayload = payload;
        const Loaded before(g);
        const std::string path = dir.file("mixed.wod");
        Wod(kStart, kStart + 60, 60, {0, 255, 42, 41}).records(1, 4).write(path);

        ScriptedHost no;
        no.answers = {Answer::Yes, Answer::No};
        const std::size_t questionsA = std::string(payload) == "A" ? 1 : 2;
        EXPECT_EQ(ReadWodFile(g, path, no).outcome,
                  questionsA == 1 ? ReadOutcome::Completed : ReadOutcome::Declined);
        if (questionsA == 2) {
            EXPECT_EQ(no.asked.size(), 2u);
            EXPECT_EQ(no.hides, 1);
            EXPECT_TRUE(Loaded(g) == before);
        }

        ScriptedHost yes;
        ASSERT_EQ(ReadWodFile(g, path, yes).outcome, ReadOutcome::Completed);
        EXPECT_EQ(yes.asked.size(), questionsA);
        EXPECT_EQ(g.ChanList[2], "63");
        EXPECT_EQ(g.ChanList[3], questionsA == 1 ? "2A" : "63");
        EXPECT_EQ(g.ChanList[4], "29");
        float v = -1;
        ConvertChannel(g, payload, g.ChanList[2], g.Records.low(0, 2), g.Records.high(0, 2), v);
        EXPECT_EQ(v, 0.0f);
    }
}

TEST(BadInputOddWod, LastIncompleteRecordIsDropped) {
    ScratchDir dir;
    ModGlobal g;
    FillTables(g);
    const std::string path = dir.file("partial.wod");
    Wod(kStart, kStart + 120, 60, {1, 2, 3}).records(2, 3).raw(std::string("\x11\x22\x33\x44\x55", 5)).write(path);
    ScriptedHost host;
    ASSERT_EQ(ReadWodFile(g, path, host).outcome, ReadOutcome::Completed);
    EXPECT_EQ(g.recordCount, 2);
    EXPECT_EQ(g.Records.size(), 2);
    EXPECT_EQ(host.labels[WodLabel::ReadCount], "2");
}

// ---------------------------------------------------------------------------
// A file that changes while it is read.

TEST(BadInputChangingWod, CutShortAfterTheHeaderKeepsOnlyRecordsThatWereRead) {
    ScratchDir dir;
    ModGlobal g;
    FillTables(g);
    const std::string path = dir.file("shrinking.wod");
    const Wod original = Wod(kStart, kStart + 20000 * 60, 60, {1, 2}).records(20000, 2);
    original.write(path);
    ScriptedHost host;
    // Between the channel table and the first record the file loses all but
    // three records and a half.
    host.onShow = [&] { ASSERT_EQ(::truncate(path.c_str(), 13 + 4 * 3 + 2), 0); };
    const ReadReport report = ReadWodFile(g, path, host);
    ASSERT_EQ(report.outcome, ReadOutcome::Completed);
    // Whatever the stream had buffered before the cut was read; nothing else.
    EXPECT_GE(g.recordCount, 3);
    EXPECT_LT(g.recordCount, 10001);
    EXPECT_EQ(g.Records.size(), g.recordCount);
    for (int k = 0; k < g.recordCount; ++k)
        ASSERT_EQ(StoredRecord(g, k), original.bytes.substr(13 + 4 * static_cast<std::size_t>(k), 4)) << k;
}

TEST(BadInputChangingWod, GrownAfterTheHeaderReadsTheRecordsAddedToTheEnd) {
    ScratchDir dir;
    ModGlobal g;
    FillTables(g);
    const std::string path = dir.file("growing.wod");
    const Wod full = Wod(kStart, kStart + 300, 60, {7}).records(5, 1).raw("\x01");
    PutFile(path, full.bytes.substr(0, 12 + 2 * 3));
    ScriptedHost host;
    host.onShow = [&] {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << full.bytes.substr(12 + 2 * 3);
    };
    ASSERT_EQ(ReadWodFile(g, path, host).outcome, ReadOutcome::Completed);
    ASSERT_EQ(g.recordCount, 5);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(StoredRecord(g, k), full.bytes.substr(12 + 2 * static_cast<std::size_t>(k), 2)) << k;
}

TEST(BadInputChangingWod, PipeDeliveringTheFileInPiecesIsReadToItsEnd) {
    // A pipe has no size to plan with: the reader must grow its store as the
    // bytes arrive and stop at the end of the stream.
    ScratchDir dir;
    ModGlobal g;
    FillTables(g);
    const std::string path = dir.file("pipe.wod");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
    const Wod file = Wod(kStart, kStart + 3000 * 60, 60, {1, 2, 3}).records(3000, 3).raw("\x09");
    std::thread writer([&] {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            return;
        for (std::size_t at = 0; at < file.bytes.size(); at += 777) {
            std::fwrite(file.bytes.data() + at, 1, std::min<std::size_t>(777, file.bytes.size() - at), f);
            std::fflush(f);
        }
        std::fclose(f);
    });
    ScriptedHost host;
    const ReadReport report = ReadWodFile(g, path, host);
    writer.join();
    ASSERT_EQ(report.outcome, ReadOutcome::Completed);
    ASSERT_EQ(g.recordCount, 3000);
    EXPECT_EQ(StoredRecord(g, 2999), file.bytes.substr(14 + 6 * 2999, 6));
}

// ---------------------------------------------------------------------------
// Exports that cannot be written.

// Shared data as a read of `inputFileName` would leave it: `records` records
// of `n` channels (0..n-1), interval 60, and a stop time one second past the
// last interval, so that the expected count matches and nothing is asked.
void LoadForExport(ModGlobal& g, const std::string& inputFileName, int records, int n) {
    FillTables(g);
    g.inputFileName = inputFileName;
    g.numChannels = static_cast<std::int16_t>(n);
    g.collInterval = 60;
    g.startTime = DateFromUnixSeconds(kStart);
    g.stopTime = DateFromUnixSeconds(kStart + static_cast<std::int64_t>(records) * 60 + 1);
    for (int i = 1; i <= n; ++i)
        g.ChanList[static_cast<std::size_t>(i)] = ChannelText(i - 1);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(records) * 2 * static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    g.Records.adopt(2 * n, std::move(bytes), records);
    g.recordCount = static_cast<std::int16_t>(records);
    g.dataLoaded = true;
}

std::vector<std::string> FolderContents(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(BadInputExport, HeaderLinesAreFollowedDirectlyByTheRecords) {
    // Line 14 (the units) is followed by the first record's line, with no
    // empty line between them.
    ScratchDir dir;
    ModGlobal g;
    LoadForExport(g, dir.file("pass.wod"), 2, 1);
    const std::string text = BuildExportText(g);
    EXPECT_NE(text.find("Time,UA0\r\n5/24/2001 0:00:00,"), std::string::npos) << text;
    ScriptedHost host;
    ASSERT_EQ(WriteCommaDelimitedFile(g, true, false, host).outcome, ExportOutcome::Written);
    EXPECT_EQ(GetFile(dir.file("pass_ss.txt")), text);
}

TEST(BadInputExport, FolderThatCannotHoldTheFileGivesTheMessageAndWritesNothing) {
    ScratchDir dir;
    PutFile(dir.file("plain"), "a regular file, not a folder");
    const struct {
        const char* name;
        std::string input;
    } cases[] = {
        {"parent is a regular file", dir.file("plain") + "/pass.wod"},
        {"folder does not exist", dir.file("missing") + "/pass.wod"},
        {"output name is a folder", dir.file("taken.wod")},
    };
    fs::create_directory(dir.file("taken_ss.txt"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModGlobal g;
        LoadForExport(g, c.input, 3, 2);
        ScriptedHost host;
        const ExportReport report = WriteCommaDelimitedFile(g, true, false, host);
        EXPECT_EQ(report.outcome, ExportOutcome::Failed);
        ASSERT_EQ(host.asked.size(), 1u);
        EXPECT_EQ(host.asked[0].text, "Unable to Open file for Output.");
        EXPECT_EQ(host.asked[0].title, "WOD Data Write Error");
        EXPECT_EQ(host.asked[0].icon, Icon::Error);
        EXPECT_TRUE(g.lineBuffer.empty());
    }
    EXPECT_EQ(GetFile(dir.file("plain")), "a regular file, not a folder");
    EXPECT_EQ(FolderContents(dir.path()), (std::vector<std::string>{"plain", "taken_ss.txt"}));
    EXPECT_TRUE(fs::is_empty(dir.file("taken_ss.txt")));
}

TEST(BadInputExport, InputNameShorterThanFourCharactersGivesTheMessage) {
    const struct {
        std::string input;
        std::string output;
    } names[] = {
        {"", ""},
        {"a", ""},
        {"abc", ""},
        {"abcd", "_ss.txt"},           // four characters: an empty stem is still a name
        {"/tmp/x/a.w", ""},            // the last four characters reach into the folder
        {"/tmp/x/ab.w", "/tmp/x/_ss.txt"},
        {"/tmp/pass1.wod", "/tmp/pass1_ss.txt"},
    };
    for (const auto& n : names)
        EXPECT_EQ(ExportFileName(n.input), n.output) << "input '" << n.input << "'";

    ScratchDir dir;
    const auto cwd = fs::current_path();
    fs::current_path(dir.path()); // a relative name would land here
    for (const std::string input : {"abc", "x"}) {
        SCOPED_TRACE(input);
        ModGlobal g;
        LoadForExport(g, input, 1, 1);
        ScriptedHost host;
        const ExportReport report = WriteCommaDelimitedFile(g, true, false, host);
        EXPECT_EQ(report.outcome, ExportOutcome::Failed);
        ASSERT_EQ(host.asked.size(), 1u);
        EXPECT_NE(host.asked[0].text.find("Unable to Open file for Output."), std::string::npos);
        EXPECT_NE(host.asked[0].text.find("at least four characters"), std::string::npos);
    }
    fs::current_path(cwd);
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// Runs `body` in a child process with its own mount table, where a tiny
// in-memory file system can be mounted without touching the machine's.
// Returns -1 when the system does not allow it (not root, no namespaces).
int InPrivateMountNamespace(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -2;
    return WEXITSTATUS(status) == 100 ? -1 : WEXITSTATUS(status);
}

TEST(BadInputExport, FullDiskKeepsTheEarlierExportAndLeavesNoPart) {
    ScratchDir dir;
    const std::string folder = dir.file("tiny");
    fs::create_directory(folder);
    const std::string earlier = "an earlier export, which must survive\r\n";
    // Exit codes of the child: 0 passed, 10 and up a failed check.
    const int result = InPrivateMountNamespace([&]() -> int {
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
            return 100;
        std::ofstream(folder + "/pass_ss.txt", std::ios::binary) << earlier;
        ModGlobal g;
        LoadForExport(g, folder + "/pass.wod", 10001, 6); // about 500 KB of text
        ScriptedHost host;
        const ExportReport report = WriteCommaDelimitedFile(g, true, false, host);
        if (report.outcome != ExportOutcome::Failed)
            return 10;
        if (host.asked.size() != 1 || host.asked[0].text.find("Unable to write the file") == std::string::npos ||
            host.asked[0].text.find("No space left on device") == std::string::npos)
            return 11;
        if (GetFile(folder + "/pass_ss.txt") != earlier)
            return 12;
        if (FolderContents(folder) != std::vector<std::string>{"pass_ss.txt"})
            return 13;
        if (!g.lineBuffer.empty())
            return 14;
        return 0;
    });
    if (result == -1)
        GTEST_SKIP() << "this system allows no private mount namespace with a tmpfs (needs root)";
    EXPECT_EQ(result, 0) << "10: export did not fail, 11: wrong message, 12: earlier file changed, "
                            "13: leftover files, 14: line buffer not emptied";
}

} // namespace
} // namespace pellwin::badinput
