// pellwin-cli killed with SIGKILL at random moments while it writes a
// full-capacity export or table: after every kill the file's name holds the
// complete earlier file or the complete new one, byte for byte, at most one
// temporary file is left, and the next run clears it.
#include "Fixtures.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace fixtures;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 60;

// Starts pellwin-cli with `args`, its standard output thrown away and its
// standard error written to `errFile` (thrown away too when empty).
pid_t Start(const std::vector<std::string>& args, const std::string& errFile = {}) {
    std::vector<std::string> all = {PELLWIN_CLI_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        const int err = errFile.empty() ? null : ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(null, 1);
        ::dup2(err, 2);
        ::setenv("LC_ALL", "C", 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// Waits until `pid` has ended, whatever interrupts the wait; its wait
// status, or -1 when there was no such child to wait for.
int WaitFor(pid_t pid) {
    int status = 0;
    pid_t got = -1;
    do
        got = ::waitpid(pid, &status, 0);
    while (got < 0 && errno == EINTR);
    return got == pid ? status : -1;
}

// Waits for `pid`; true when it ended by SIGKILL.
bool Reap(pid_t pid) {
    const int status = WaitFor(pid);
    return status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// A whole run: its exit status (-1 when it did not exit) and what it said on
// standard error, kept in a folder of its own so that the folder under test
// holds only what pellwin-cli writes.
struct Ended {
    int status = -1;
    std::string err;
};

Ended RunToEnd(const std::vector<std::string>& args) {
    TempDir errDir;
    const std::string errFile = errDir / "stderr";
    const pid_t pid = Start(args, errFile);
    if (pid < 0)
        return {-1, std::string("could not start pellwin-cli: ") + std::strerror(errno)};
    const int status = WaitFor(pid);
    return {status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(errFile)};
}

// How much room the folder's file system has left: a run that another
// program's files left without room fails as it should, and says so.
std::string FreeSpace(const fs::path& folder) {
    std::error_code ec;
    const fs::space_info space = fs::space(folder, ec);
    return ec ? std::string() : "(" + std::to_string(space.available >> 20) + " MB free where it writes)";
}

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

// One kind of output written by pellwin-cli: the arguments of its two
// variants (whose files differ), the file it writes, and the set of names
// the folder may hold.
struct Writer {
    std::string name;
    std::vector<std::string> variant[2];
    std::string output;
};

void KillAtRandomMoments(const TempDir& dir, const Writer& w, unsigned seed) {
    SCOPED_TRACE(w.name);
    const std::string temp = "." + fs::path(w.output).filename().string() + ".pellwin-tmp";
    const std::set<std::string> inputs = Names(dir.path());

    // The complete file of each variant, and how long a whole run takes.
    std::string complete[2];
    double longest = 0;
    for (int v = 0; v < 2; ++v) {
        const auto start = Clock::now();
        const Ended ended = RunToEnd(w.variant[v]);
        ASSERT_EQ(ended.status, 0) << ended.err << FreeSpace(dir.path());
        longest = std::max(longest, std::chrono::duration<double>(Clock::now() - start).count());
        complete[v] = ReadFile(w.output);
        ASSERT_FALSE(complete[v].empty());
    }
    ASSERT_NE(complete[0], complete[1]);

    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> moment(0.0, 1.2 * longest);
    int current = 1, killed = 0, leftTemp = 0, replaced = 0;
    for (int run = 0; run < kRuns; ++run) {
        const int v = static_cast<int>(gen() % 2);
        const pid_t pid = Start(w.variant[v]);
        std::this_thread::sleep_for(std::chrono::duration<double>(moment(gen)));
        ::kill(pid, SIGKILL);
        killed += Reap(pid) ? 1 : 0;

        const std::string now = ReadFile(w.output);
        const bool isOld = now == complete[current], isNew = now == complete[v];
        ASSERT_TRUE(isOld || isNew) << "run " << run << ": " << w.output << " holds " << now.size()
                                    << " bytes, neither the earlier file nor the new one";
        replaced += !isOld ? 1 : 0;
        current = isOld ? current : v;

        std::set<std::string> names = Names(dir.path());
        names.erase(fs::path(w.output).filename().string());
        leftTemp += names.erase(temp) ? 1 : 0;
        ASSERT_EQ(names, inputs) << "run " << run << " left files other than one " << temp;
    }
    // A run to the end clears what the killed ones left.
    const Ended last = RunToEnd(w.variant[0]);
    ASSERT_EQ(last.status, 0) << last.err << FreeSpace(dir.path());
    EXPECT_EQ(ReadFile(w.output), complete[0]);
    std::set<std::string> names = Names(dir.path());
    names.erase(fs::path(w.output).filename().string());
    EXPECT_EQ(names, inputs);
    std::printf("[ figures  ] %s: %d runs, %d killed, %d left the temporary file, %d replaced the file; "
                "a whole run takes %.0f ms\n",
                w.name.c_str(), kRuns, killed, leftTemp, replaced, longest * 1000);
}

TEST(CrashTest, KilledExportOrTableLeavesTheOldOrTheNewFileAndAtMostOneTemporaryFile) {
    TempDir dir;
    const std::string coefficients = dir / "rudcoefx";
    WriteFile(coefficients, CoefficientFileText());
    // Full capacity: 100 channels, all valid for both payloads, 10001 records.
    Wod wod;
    for (int i = 0; i < 100; ++i)
        wod.channels.push_back(static_cast<std::uint8_t>(i % 42));
    wod.records = Records(100, 10001);
    wod.stop = wod.start + 10001 * 60 + 30;
    const std::string input = dir / "big.wod";
    WriteFile(input, WodBytes(wod));

    const Writer exporter{"export",
                          {{"--coefficients", coefficients, "export", "--payload", "A", input},
                           {"--coefficients", coefficients, "export", "--payload", "B", input}},
                          dir / "big_ss.txt"};
    KillAtRandomMoments(dir, exporter, 20261213);

    // The table export, written to a file of the user's choice.
    const std::string table = dir / "big.csv";
    const Writer tabler{"table",
                        {{"--coefficients", coefficients, "table", "--payload", "A", "-o", table, input},
                         {"--coefficients", coefficients, "table", "--payload", "B", "-o", table, input}},
                        table};
    KillAtRandomMoments(dir, tabler, 20261214);
}

} // namespace
