// Reading WOD files from every kind of file the system offers, each read
// once, and a read that fails part way: the message gives the system's
// reason and the earlier file's data stays whole.
#include "BadInputFixtures.h"

#include "FileIo.h"
#include "WodReader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pellwin::badinput {
namespace {

// Everything a read fills, to compare before and after.
struct Loaded {
    std::string inputFileName;
    std::vector<std::uint8_t> headerBytes;
    int numChannels = 0, recordCount = 0;
    std::vector<std::string> chanList;
    std::string records;
    bool dataLoaded = false;

    // Copies only what a read fills. Channel names are taken from index 1 to numChannels, so slot
    // 0 of ChanList is never compared, and the records are joined into one byte string so that two
    // loads compare as a single value.
    explicit Loaded(const ModGlobal& g)
        : inputFileName(g.inputFileName), headerBytes(g.headerBytes.begin(), g.headerBytes.end()),
          numChannels(g.numChannels), recordCount(g.recordCount), dataLoaded(g.dataLoaded) {
        for (int j = 1; j <= numChannels; ++j)
            chanList.push_back(g.ChanList[static_cast<std::size_t>(j)]);
        for (int k = 0; k < recordCount; ++k) {
            const auto r = g.Records.record(k);
            records.append(reinterpret_cast<const char*>(r.data()), r.size());
        }
    }
    // The defaulted equality compares every field, so any change a read makes to the name, header,
    // counts, channels, records or loaded flag shows up as inequality.
    bool operator==(const Loaded&) const = default;
};

#ifndef _WIN32
// Writes `bytes` into the pipe end `fd` in uneven pieces, then closes it.
std::thread Feed(int fd, std::string bytes) {
    // The bytes are moved into the lambda, so the thread owns its own copy after Feed returns.
    return std::thread([fd, bytes = std::move(bytes)] {
        for (std::size_t at = 0; at < bytes.size();) {
            // Each piece is 1000 + at % 3001 bytes, capped by what is left: at 0 it writes 1000,
            // at 1000 it writes 2000, at 3000 it writes 4000, and at 7000 it writes 1998, so the
            // reader meets short reads of changing sizes.
            const ssize_t n = ::write(fd, bytes.data() + at, std::min<std::size_t>(1000 + at % 3001, bytes.size() - at));
            // If a write fails or writes nothing, the loop stops, but the end is still closed, so
            // the reader sees end of file instead of waiting forever.
            if (n <= 0)
                break;
            at += static_cast<std::size_t>(n);
        }
        ::close(fd);
    });
}

// Puts `fd` in the place of standard input for the scope.
class StdinFrom {
public:
    // dup(0) keeps the real standard input before dup2 replaces descriptor 0; the caller still
    // owns `fd` and must close it.
    explicit StdinFrom(int fd) : saved_(::dup(0)) { ::dup2(fd, 0); }
    ~StdinFrom() {
        ::dup2(saved_, 0);
        ::close(saved_);
    }
    // A copy would restore descriptor 0 and close the same saved descriptor a second time.
    StdinFrom(const StdinFrom&) = delete;
    StdinFrom& operator=(const StdinFrom&) = delete;

private:
    int saved_;
};
#endif

#ifndef _WIN32
TEST(Reading, EveryKindOfFileIsReadWholeInOnePass) {
    TempDir dir;
    const WodFile file = WodFile(kMay24, kMay24 + 4000 * 60, 60, {1, 2, 3}).records(4000, 3).raw("\x05");
    const std::string path = dir.file("pass.wod");
    file.write(path);

    enum class Kind { Regular, FifoByLink, StdinPipe, StdinRegular, ProcFdPipe };
    const struct {
        const char* name;
        Kind kind;
    } cases[] = {
        {"regular file", Kind::Regular},
        {"named pipe, reached through a symbolic link", Kind::FifoByLink},
        {"/dev/stdin from a pipe", Kind::StdinPipe},
        {"/dev/stdin from a regular file", Kind::StdinRegular},
        {"/proc/self/fd of a pipe", Kind::ProcFdPipe},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from fresh tables, so no case can pass on data loaded by an earlier
        // one.
        ModGlobal g;
        FillTables(g);
        TestHost host;
        ReadReport report;
        switch (c.kind) {
        case Kind::Regular:
            report = ReadWodFile(g, path, host, host);
            break;
        case Kind::FifoByLink: {
            const std::string fifo = dir.file("fifo"), link = dir.file("fifo.wod");
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
            fs::create_symlink(fifo, link);
            // Opening a FIFO for writing blocks until a reader opens it, so the writer must run on
            // its own thread while ReadWodFile opens the link.
            std::thread writer([&] {
                const int fd = ::open(fifo.c_str(), O_WRONLY);
                Feed(fd, file.text()).join();
            });
            report = ReadWodFile(g, link, host, host);
            writer.join();
            fs::remove(link);
            fs::remove(fifo);
            break;
        }
        case Kind::StdinPipe:
        case Kind::ProcFdPipe: {
            int fds[2];
            ASSERT_EQ(::pipe(fds), 0);
            std::thread writer = Feed(fds[1], file.text());
            // The redirect lasts only for the read, so standard input is restored before the
            // writer is joined.
            if (c.kind == Kind::StdinPipe) {
                StdinFrom redirect(fds[0]);
                report = ReadWodFile(g, "/dev/stdin", host, host);
            } else {
                // This path names the pipe's read end directly, without touching standard input.
                report = ReadWodFile(g, "/proc/self/fd/" + std::to_string(fds[0]), host, host);
            }
            writer.join();
            ::close(fds[0]);
            break;
        }
        case Kind::StdinRegular: {
            // After dup2, descriptor 0 holds its own reference to the file, so `fd` can be closed
            // right after the redirect.
            const int fd = ::open(path.c_str(), O_RDONLY);
            StdinFrom redirect(fd);
            ::close(fd);
            report = ReadWodFile(g, "/dev/stdin", host, host);
            break;
        }
        }
        ASSERT_EQ(report.outcome, ReadOutcome::Completed) << report.error;
        ASSERT_EQ(g.recordCount, 4000);
        const Loaded loaded(g);
        // Records start at byte 14 and take 6 bytes each, so all 24000 bytes must match the
        // written file.
        EXPECT_EQ(loaded.records, file.text().substr(14, 4000 * 6));
        EXPECT_EQ(host.labels[test::WodLabel::ReadCount], "4000");
    }

    // A device that holds nothing is a file too short to be a WOD file.
    ModGlobal g;
    FillTables(g);
    TestHost host;
    // /dev/null yields zero bytes, fewer than a header, so the read fails with one message to the
    // host.
    EXPECT_EQ(ReadWodFile(g, "/dev/null", host, host).outcome, ReadOutcome::Failed);
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0].message.text,
              "The file /dev/null is not a WOD file: it holds 0 bytes, fewer than the 11 bytes of a WOD header.");
}
#else
TEST(Reading, EveryKindOfFileIsReadWholeInOnePass) {
    GTEST_SKIP() << "named pipes, /dev/stdin, /proc and /dev/null are POSIX; pellwin-cli's tests read standard input on Windows";
}
#endif

// Makes reads fail with `error` once they reach byte `at` of a file, for the
// rest of the scope; reads before it stop just short of it.
class ReadFailsAt {
public:
    ReadFailsAt(long at, int error) {
        // The hook gets the read's position and size. It returns an error once the read reaches
        // `at`, and otherwise trims the request. For example, with at = 14, a read of 4096 bytes
        // at position 0 is cut to 14, so the next read, at position 14, fails.
        SetReadFaultHook([at, error](long position, std::size_t& wanted) {
            if (position >= at)
                return error;
            if (position >= 0 && position + static_cast<long>(wanted) > at)
                wanted = static_cast<std::size_t>(at - position);
            return 0;
        });
    }
    // Clearing the hook on exit keeps later reads from failing.
    ~ReadFailsAt() { SetReadFaultHook({}); }
    ReadFailsAt(const ReadFailsAt&) = delete;
    ReadFailsAt& operator=(const ReadFailsAt&) = delete;
};

TEST(Reading, ReadErrorGivesTheSystemsReasonAndKeepsTheEarlierFile) {
    TempDir dir;
    ModGlobal g;
    FillTables(g);
    const std::string earlier = dir.file("earlier.wod");
    WodFile(kMay24, kMay24 + 50 * 60, 60, {4, 5}).records(50, 2).write(earlier);
    {
        TestHost host;
        ASSERT_EQ(ReadWodFile(g, earlier, host, host).outcome, ReadOutcome::Completed);
    }
    // Taken after the earlier file loads, this is the state that every failed read below must
    // leave unchanged.
    const Loaded before(g);

    const std::string path = dir.file("failing.wod");
    // The file has 3000 records of 6 bytes after byte 14, so the offsets below fall in the 11-byte
    // header (4), between the header and the records (12), at the first record (14), three bytes
    // into record 1500 (9017), and at the start of the last record (17008). Only failures from 14
    // on add that earlier data is kept.
    WodFile(kMay24, kMay24 + 3000 * 60, 60, {1, 2, 3}).records(3000, 3).write(path);
    const std::string reason = "Unable to read the WOD file " + path + ": ";
    const struct {
        const char* where;
        long at;
        int error;
        std::string text;
    } cases[] = {
        {"in the header", 4, EIO, reason + "Input/output error."},
        {"in the channel table", 12, EIO, reason + "Input/output error."},
        {"at the first record", 14, EIO, reason + "Input/output error.  The data read before is kept."},
        {"in the middle of the records", 14 + 6 * 1500 + 3, EIO,
         reason + "Input/output error.  The data read before is kept."},
        {"a medium that went away", 14 + 6 * 2999, ENXIO, reason + "No such device or address.  The data read before is kept."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        TestHost host;
        ReadReport report;
        {
            // The fault is scoped to the read, so it is gone before the checks and before the next
            // case.
            ReadFailsAt fault(c.at, c.error);
            report = ReadWodFile(g, path, host, host);
        }
        EXPECT_EQ(report.outcome, ReadOutcome::Failed);
        ASSERT_EQ(host.asked.size(), 1u);
        EXPECT_EQ(host.asked[0].message.text, c.text);
        EXPECT_EQ(host.asked[0].message.title, "WOD File Read Error");
        EXPECT_EQ(host.asked[0].message.icon, Icon::Error);
        // After every case, the tables still hold the earlier file, not part of the failing one.
        EXPECT_TRUE(Loaded(g) == before);
    }
    // The same file reads whole once the medium is back.
    TestHost host;
    // With the hook cleared, the same file that failed five times now reads to the end.
    ASSERT_EQ(ReadWodFile(g, path, host, host).outcome, ReadOutcome::Completed);
    EXPECT_EQ(g.recordCount, 3000);
}

} // namespace
} // namespace pellwin::badinput
