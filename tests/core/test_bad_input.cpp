// Bad input at the edges of the core: the widest WOD file, WOD files that
// change while they are read, and exports that cannot be written. Each must
// end with a clear message or a consistent result and lose nothing: no crash,
// no record that was not read, no earlier export replaced by half an export.
#include "BadInputFixtures.h"

#include "Export.h"
#include "FileIo.h"
#include "Limits.h"
#include "TableExport.h"
#include "Trend.h"
#include "WodReader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <thread>

#ifndef _WIN32
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace pellwin::badinput {
namespace {

// Raw bytes of record k as stored.
std::string StoredRecord(const ModGlobal& g, int k) {
    auto r = g.Records.record(k);
    return std::string(reinterpret_cast<const char*>(r.data()), r.size());
}

// Shared data with both coefficient tables, a folder for the WOD file and
// the host that answers the reader.
class WodRead : public ::testing::Test {
protected:
    void SetUp() override { FillTables(g); }

    // Every stored record holds the bytes at its place in `file`.
    // The layout comes from the file's own channel count, which the reader
    // must have taken.
    void expectRecordsAsIn(const WodFile& file) const {
        const std::string bytes = file.text();
        const std::size_t n = file.bytes[10];
        ASSERT_EQ(g.numChannels, static_cast<int>(n));
        const std::size_t size = 2 * n;
        const std::size_t header = 11 + n;
        for (int k = 0; k < g.recordCount; ++k)
            ASSERT_EQ(StoredRecord(g, k), bytes.substr(header + size * static_cast<std::size_t>(k), size)) << k;
    }

    TempDir dir;
    ModGlobal g;
    TestHost host;
};
using BadInputOddWod = WodRead;
using BadInputChangingWod = WodRead;

// ---------------------------------------------------------------------------
// The widest file the reader accepts. (Refused files, N = 0, the record
// limit and channel bytes outside the payload: see test_wodreader.cpp.)

TEST_F(BadInputOddWod, HundredChannelsIsTheLargestAccepted) {
    std::vector<std::uint8_t> channels(100);
    for (int i = 0; i < 100; ++i)
        channels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i % 63);
    const std::string path = dir.file("wide.wod");
    WodFile(kMay24, kMay24 + 120, 60, channels).records(2, 100).write(path);
    ASSERT_EQ(ReadWodFile(g, path, host, host).outcome, ReadOutcome::Completed);
    EXPECT_EQ(g.numChannels, 100);
    EXPECT_EQ(g.recordCount, 2);
    EXPECT_EQ(g.ChanList[100], "24"); // 99 % 63 = 36
    EXPECT_EQ(g.Records.low(1, 100), 110);
}

// ---------------------------------------------------------------------------
// A file that changes while it is read.

TEST_F(BadInputChangingWod, CutShortAfterTheHeaderKeepsOnlyRecordsThatWereRead) {
    const std::string path = dir.file("shrinking.wod");
    const WodFile original = WodFile(kMay24, kMay24 + 20000 * 60, 60, {1, 2}).records(20000, 2);
    original.write(path);
    // Between the channel table and the first record the file loses all but
    // three records and a half.
    host.onHeaderRead = [&] { fs::resize_file(Native(path), 13 + 4 * 3 + 2); };
    const ReadReport report = ReadWodFile(g, path, host, host);
    ASSERT_EQ(report.outcome, ReadOutcome::Completed);
    // Whatever the stream had buffered before the cut was read; nothing else.
    EXPECT_GE(g.recordCount, 3);
    EXPECT_LT(g.recordCount, 10001);
    EXPECT_EQ(g.Records.size(), g.recordCount);
    expectRecordsAsIn(original);
}

TEST_F(BadInputChangingWod, GrownAfterTheHeaderReadsTheRecordsAddedToTheEnd) {
    const std::string path = dir.file("growing.wod");
    const WodFile full = WodFile(kMay24, kMay24 + 300, 60, {7}).records(5, 1).raw("\x01");
    WriteFile(path, full.text().substr(0, 12 + 2 * 3));
    host.onHeaderRead = [&] {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << full.text().substr(12 + 2 * 3);
    };
    ASSERT_EQ(ReadWodFile(g, path, host, host).outcome, ReadOutcome::Completed);
    ASSERT_EQ(g.recordCount, 5);
    expectRecordsAsIn(full);
}

// The table, the check and the trend read a file that is cut to half while
// they read its records: what they found is not the file, and the file is
// named as changed, not passed over as if it had ended there.
TEST_F(BadInputChangingWod, CutToHalfWhileTableCheckOrTrendReadsItIsNamedAsChanged) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows does not cut a file that is open for reading";
#endif
    const std::string path = dir.file("shrinking.wod");
    const WodFile original = WodFile(kMay24, kMay24 + 20000 * 60, 60, {1, 2}).records(20000, 2);
    const std::string changed = "The WOD file " + path + " changed while it was read.";
    const auto table = [&] {
        TableRequest request;
        request.inputs.push_back({path, nullptr});
        StringSink sink;
        const TableReport report = WriteTable(g, request, sink);
        return report.written ? std::string() : report.error;
    };
    const auto check = [&] {
        LimitsTable limits;
        ChannelLimits l;
        l.redHigh = 1e9f;
        limits.set(Payload::A, 1, l);
        CheckRequest request;
        request.paths = {path};
        const CheckReport report = CheckLimits(g, limits, request);
        return report.errors.empty() ? std::string() : report.errors.front();
    };
    const auto trend = [&] {
        TrendArchive archive(g, Payload::A);
        archive.keepStatistics(true);
        archive.setChannels({1});
        const auto problems = archive.addFiles({path});
        return problems.empty() ? std::string() : problems.front().reason;
    };
    const std::pair<const char*, std::function<std::string()>> readers[] = {
        {"table", table}, {"check", check}, {"trend --stats", trend}};
    for (const auto& [name, read] : readers) {
        SCOPED_TRACE(name);
        original.write(path);
        // At the first read of the records the file loses half of them.
        bool cut = false;
        SetReadFaultHook([&](long position, std::size_t&) {
            if (!cut && position >= 13) {
                fs::resize_file(Native(path), 13 + 4 * 10000);
                cut = true;
            }
            return 0;
        });
        const std::string error = read();
        SetReadFaultHook({});
        EXPECT_TRUE(cut);
        EXPECT_EQ(error, changed);
        // Read whole, the same file is read without a word.
        original.write(path);
        EXPECT_EQ(read(), "");
    }
}

#ifndef _WIN32
TEST_F(BadInputChangingWod, PipeDeliveringTheFileInPiecesIsReadToItsEnd) {
    // A pipe has no size to plan with: the reader must grow its store as the
    // bytes arrive and stop at the end of the stream.
    const std::string path = dir.file("pipe.wod");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
    const WodFile file = WodFile(kMay24, kMay24 + 3000 * 60, 60, {1, 2, 3}).records(3000, 3).raw("\x09");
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
    const ReadReport report = ReadWodFile(g, path, host, host);
    writer.join();
    ASSERT_EQ(report.outcome, ReadOutcome::Completed);
    ASSERT_EQ(g.recordCount, 3000);
    expectRecordsAsIn(file);
}
#else
TEST_F(BadInputChangingWod, PipeDeliveringTheFileInPiecesIsReadToItsEnd) {
    GTEST_SKIP() << "named pipes are POSIX; pellwin-cli reads a pipe on standard input in its tests on Windows";
}
#endif

// ---------------------------------------------------------------------------
// Exports that cannot be written.

TEST(BadInputExport, HeaderLinesAreFollowedDirectlyByTheRecords) {
    // Line 14 (the units) is followed by the first record's line, with no
    // empty line between them; the fuzzer found that empty line.
    TempDir dir;
    ModGlobal g;
    LoadForExport(g, dir.file("pass.wod"), 2, 1);
    const std::string text = BuildExportText(g);
    EXPECT_NE(text.find("Time,UA0\r\n5/24/2001 0:00:00,"), std::string::npos) << text;
    TestHost host;
    ASSERT_EQ(WriteCommaDelimitedFile(g, true, false, host).outcome, ExportOutcome::Written);
    EXPECT_EQ(ReadFile(dir.file("pass_ss.txt")), text);
}

TEST(BadInputExport, FolderThatCannotHoldTheFileGivesTheMessageAndWritesNothing) {
    TempDir dir;
    WriteFile(dir.file("plain"), "a regular file, not a folder");
    const struct {
        const char* name;
        std::string input;
    } cases[] = {
        {"parent is a regular file", dir.file("plain") + "/pass.wod"},
        {"output name is a folder", dir.file("taken.wod")},
    };
    fs::create_directory(dir.file("taken_ss.txt"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModGlobal g;
        LoadForExport(g, c.input, 3, 2);
        TestHost host;
        const ExportReport report = WriteCommaDelimitedFile(g, true, false, host);
        EXPECT_EQ(report.outcome, ExportOutcome::Failed);
        ASSERT_EQ(host.asked.size(), 1u);
        EXPECT_EQ(host.asked[0].message.text, "Unable to Open file for Output.");
        EXPECT_EQ(host.asked[0].message.title, "WOD Data Write Error");
        EXPECT_EQ(host.asked[0].message.icon, Icon::Error);
        EXPECT_TRUE(g.lineBuffer.empty());
    }
    EXPECT_EQ(ReadFile(dir.file("plain")), "a regular file, not a folder");
    EXPECT_EQ(FolderContents(dir.path()), (std::vector<std::string>{"plain", "taken_ss.txt"}));
    EXPECT_TRUE(fs::is_empty(dir.file("taken_ss.txt")));
}

#ifndef _WIN32
TEST(BadInputExport, FullDiskKeepsTheEarlierExportAndLeavesNoPart) {
    TempDir dir;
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
        TestHost host;
        const ExportReport report = WriteCommaDelimitedFile(g, true, false, host);
        if (report.outcome != ExportOutcome::Failed)
            return 10;
        if (host.asked.size() != 1 || host.asked[0].message.text.find("Unable to write the file") == std::string::npos ||
            host.asked[0].message.text.find("No space left on device") == std::string::npos)
            return 11;
        if (ReadFile(folder + "/pass_ss.txt") != earlier)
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
#else
TEST(BadInputExport, FullDiskKeepsTheEarlierExportAndLeavesNoPart) {
    GTEST_SKIP() << "a full disk is made with a private tmpfs mount, which needs Linux";
}
#endif

} // namespace
} // namespace pellwin::badinput
