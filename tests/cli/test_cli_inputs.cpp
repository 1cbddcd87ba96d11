// pellwin-cli reading its WOD file from a pipe, a named pipe or standard
// input: each is read once and gives what the same bytes give as a file.
#include "Fixtures.h"

#include <gtest/gtest.h>

#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace fixtures;

// Runs a shell command line; its standard output, or "exit N" when it fails.
std::string Shell(const std::string& command) {
    std::string out;
    FILE* p = popen(("export LC_ALL=C; { " + command + "; } 2>/dev/null").c_str(), "r");
    if (!p)
        return "no shell";
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    const int status = pclose(p);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return code == 0 ? out : "exit " + std::to_string(code);
}

// The output without its first line, which names the file.
std::string AfterFirstLine(const std::string& text) {
    const auto end = text.find('\n');
    return end == std::string::npos ? text : text.substr(end + 1);
}

// A folder with the tool's coefficient file and a WOD file `name` of
// `channels` and `records` records from 24 May 2001, one a minute; `cli`
// starts the tool with that coefficient file.
struct ToolFolder {
    TempDir dir;
    std::string file;
    std::string cli;
    ToolFolder(const std::string& name, const std::vector<std::uint8_t>& channels, int records) {
        WriteFile(dir / "rudcoefx", CoefficientFileText());
        Wod wod;
        wod.channels = channels;
        wod.records = Records(channels.size(), records);
        wod.stop = wod.start + records * 60;
        file = dir / name;
        WriteFile(file, WodBytes(wod));
        cli = Quote(PELLWIN_CLI_PATH) + " --coefficients " + Quote(dir / "rudcoefx");
    }
};

TEST(CliInputs, PipesAndStandardInputReadLikeTheFile) {
    ToolFolder t("pass.wod", {1, 2, 3, 47}, 3000);
    const TempDir& dir = t.dir;
    const std::string& file = t.file;
    const std::string& cli = t.cli;

    const std::string info = Shell(cli + " info " + Quote(file));
    ASSERT_NE(info.find("Records Read: 3000"), std::string::npos) << info;
    const std::string fifo = dir / "fifo.wod";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const char* name;
        std::string command;
    } cases[] = {
        {"a pipe into /dev/stdin", "cat " + Quote(file) + " | " + cli + " info /dev/stdin"},
        {"a file redirected to /dev/stdin", cli + " info /dev/stdin < " + Quote(file)},
        {"a named pipe", "(cat " + Quote(file) + " > " + Quote(fifo) + " &) ; " + cli + " info " + Quote(fifo)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AfterFirstLine(Shell(c.command)), AfterFirstLine(info));
    }

    // The export of the same bytes through a named pipe of the file's name
    // is the export of the file, byte for byte.
    ASSERT_EQ(Shell(cli + " export " + Quote(file)), dir / "pass_ss.txt\n");
    const std::string fromFile = ReadFile(dir / "pass_ss.txt");
    const std::string bytes = ReadFile(file);
    fs::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    std::thread writer([&] {
        const int fd = ::open(file.c_str(), O_WRONLY);
        for (std::size_t at = 0; fd >= 0 && at < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.data() + at, std::min<std::size_t>(4093, bytes.size() - at));
            if (n <= 0)
                break;
            at += static_cast<std::size_t>(n);
        }
        ::close(fd);
    });
    const std::string printed = Shell(cli + " export " + Quote(file));
    writer.join();
    EXPECT_EQ(printed, dir / "pass_ss.txt\n");
    EXPECT_EQ(ReadFile(dir / "pass_ss.txt"), fromFile);
}

// Every command that reads WOD files, given the file through a pipe, a FIFO
// or standard input, prints what it prints for the file, reading it once;
// export, which names its output after its input, refuses "-" (no name to
// form one from) and says why.
TEST(CliInputs, EveryCommandReadsPipesFifosAndStandardInputAsTheFile) {
    ToolFolder t("pass.wod", {1, 2, 3, 47}, 2500);
    const TempDir& dir = t.dir;
    const std::string& file = t.file;
    const std::string& cli = t.cli;
    const std::string fifo = dir / "fifo.wod";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string out = dir / "out";
    fs::create_directory(out);
    const std::string limits = dir / "limits";
    // Limits the file keeps within: check's rows would make its exit status 3,
    // which the shell helper gives in place of the output.
    WriteFile(limits, std::string("A 1 -100000 - - 100000\n"));

    const struct {
        const char* name;
        std::string args;
        bool firstLineNamesFile;
    } commands[] = {
        {"info", "info", true},
        {"graph", "graph --line 1=1 --line 2=4", false},
        {"table", "table --channels 1,2F", false},
        {"trend", "trend --channel 1 --channel 2F", false},
        {"check", "--limits " + Quote(limits) + " check", false},
        {"export", "export --output-dir " + Quote(out), false},
    };
    const struct {
        const char* name;
        std::string before;  // the command line is (before + command + operand + after)
        std::string operand;
        std::string after;
    } inputs[] = {
        {"a pipe into /dev/stdin", "cat " + Quote(file) + " | ", "/dev/stdin", ""},
        {"a pipe into -", "cat " + Quote(file) + " | ", "-", ""},
        {"a file redirected into -", "", "-", " < " + Quote(file)},
        {"a FIFO", "(cat " + Quote(file) + " > " + Quote(fifo) + " &) ; ", Quote(fifo), ""},
        {"a FIFO named twice", "(cat " + Quote(file) + " > " + Quote(fifo) + " &) ; ", Quote(fifo) + " " + Quote(fifo),
         ""},
    };
    // What an export wrote to the output folder, which it leaves empty,
    // after its first two lines, which name the input.
    const auto takeExport = [&] {
        std::string text;
        for (const auto& entry : fs::directory_iterator(out)) {
            text += AfterFirstLine(AfterFirstLine(ReadFile(entry.path().string())));
            fs::remove(entry.path());
        }
        return text;
    };
    for (const auto& c : commands) {
        const bool exporting = std::string(c.name) == "export";
        std::string expected = Shell(cli + " " + c.args + " " + Quote(file));
        ASSERT_EQ(expected.rfind("exit", 0), std::string::npos) << c.name;
        if (exporting)
            expected = takeExport();
        else if (c.firstLineNamesFile)
            expected = AfterFirstLine(expected);
        for (const auto& in : inputs) {
            SCOPED_TRACE(std::string(c.name) + " from " + in.name);
            const bool once = std::string(c.name) == "info" || std::string(c.name) == "graph" || exporting;
            if (once && in.operand.find(' ') != std::string::npos)
                continue; // these take one file
            const std::string got = Shell(in.before + cli + " " + c.args + " " + in.operand + in.after);
            if (exporting && in.operand == "-") {
                EXPECT_EQ(got, "exit 1");
                continue;
            }
            if (exporting)
                EXPECT_TRUE(takeExport() == expected); // too long to print
            else
                EXPECT_EQ(c.firstLineNamesFile ? AfterFirstLine(got) : got, expected);
        }
    }
}

// The same file named in several ways is read once by trend and table; a
// file that is no WOD file is named and left out, and the command fails.
TEST(CliInputs, AFileIsReadOnceWhateverPathNamesItAndTextFilesAreRefused) {
    ToolFolder t("c01.wod", {1, 47}, 360);
    const TempDir& dir = t.dir;
    const std::string& file = t.file;
    const std::string& cli = t.cli;
    fs::create_symlink(file, dir / "link.wod");
    fs::create_directory_symlink(dir.path(), dir / "linked");
    // Exports of the file beside it: text whose first bytes pass for a
    // header give a channel table of letters, or too many channels.
    WriteFile(dir / "c01_ss.txt", "05/24/2001 00:00:00  BATT VOLT  12.50\r\n");
    WriteFile(dir / "c01.csv", "time,1 BATT VOLT [V]\r\n2001-05-24T00:00:00Z,12.5\r\n");
    const std::string aliases = Quote(dir / "./c01.wod") + " " + Quote(dir / "link.wod") + " " +
                                Quote(dir / "linked/c01.wod") + " " + Quote(file);
    for (const std::string command : {"trend --channel 1 --channel 2F", "table"}) {
        SCOPED_TRACE(command);
        const std::string once = Shell(cli + " " + command + " " + Quote(file));
        ASSERT_EQ(once.rfind("exit", 0), std::string::npos);
        EXPECT_EQ(Shell(cli + " " + command + " " + aliases), once);
    }
    const std::string trend = Shell(cli + " trend --channel 2F " + Quote(file));
    EXPECT_NE(trend.find("\t360\n"), std::string::npos) << trend;
    const std::string refused =
        Shell(cli + " trend --channel 2F " + Quote(dir / "c01_ss.txt") + " " + Quote(file) + " " + Quote(dir / "c01.csv") +
              " 2>&1 >/dev/null; echo status $?");
    EXPECT_NE(refused.find(dir / "c01_ss.txt"), std::string::npos) << refused;
    EXPECT_NE(refused.find(dir / "c01.csv"), std::string::npos) << refused;
    EXPECT_NE(refused.find("status 1"), std::string::npos) << refused;
}

} // namespace
