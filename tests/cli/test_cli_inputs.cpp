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

TEST(CliInputs, PipesAndStandardInputReadLikeTheFile) {
    TempDir dir;
    WriteFile(dir / "rudcoefx", CoefficientFileText());
    Wod wod;
    wod.channels = {1, 2, 3, 47};
    wod.records = Records(4, 3000);
    wod.stop = wod.start + 3000 * 60;
    const std::string file = dir / "pass.wod";
    WriteFile(file, WodBytes(wod));
    const std::string cli = Quote(PELLWIN_CLI_PATH) + " --coefficients " + Quote(dir / "rudcoefx");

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

} // namespace
