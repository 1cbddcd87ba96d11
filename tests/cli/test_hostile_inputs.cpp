// Careless and hostile inputs given to pellwin-cli, each both ways it can
// come in: as an argument, and named in a view for trend --view. Every run
// must end (a run that hangs is killed and fails), with the exit status and
// the message expected, leaving no temporary file behind and no file
// written or changed.
#include "Fixtures.h"

#include <gtest/gtest.h>

#include <map>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace fixtures;

const std::string kCli = CliPath();

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A JSON text in double quotes (the paths here need no escapes but these).
std::string JsonText(const std::string& s) {
    std::string q = "\"";
    for (const char c : s)
        q += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    return q + "\"";
}

class HostileInput : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(coef, CoefficientFileText());
        fs::create_directory(tmp);
        ok = wod("ok.wod", 3);
    }

    // A WOD file of channels 1 and 2 with `records` records.
    // A file of `records` records a minute apart, starting `later` hours
    // after the others (files of the same times count once).
    std::string wod(const std::string& name, int records, int later = 0) {
        Wod w;
        w.channels = {1, 2};
        w.records = Records(2, records);
        w.start += later * 3600;
        w.stop = w.start + records * 60;
        const std::string path = dir / name;
        WriteFile(path, WodBytes(w));
        return path;
    }

    // Runs the tool with its temporary files in a folder of the test's own,
    // `before` put ahead in the shell (ulimit, a writer), ended by
    // `timeout` with `ending` (by default killed after a minute: a run
    // that takes longer hangs).
    Outcome run(const std::vector<std::string>& args, const std::string& before = "",
                const std::string& ending = "-s KILL 60") {
        return RunProgram(kCli, args, before + "LC_ALL=C TMPDIR=" + Quote(tmp) + " timeout " + ending);
    }
    Outcome cli(std::vector<std::string> args, const std::string& before = "",
                const std::string& ending = "-s KILL 60") {
        args.insert(args.begin(), {"--coefficients", coef});
        return run(args, before, ending);
    }

    // A view of channel 1 naming `files`, with `more` members after them.
    std::string view(const std::vector<std::string>& files, const std::string& more = "") {
        std::string text = "{\"version\": 1, \"channels\": [\"1\"], \"files\": [";
        for (std::size_t i = 0; i < files.size(); ++i)
            text += (i ? ", " : "") + JsonText(files[i]);
        text += "]" + more + "}\n";
        const std::string path = dir / "hostile.pellwin-view";
        WriteFile(path, text);
        return path;
    }

    // What lies in the test's folder: each file's kind and size, and the
    // bytes of those under a megabyte.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
            const auto status = e.symlink_status();
            std::string what = std::to_string(static_cast<int>(status.type()));
            if (fs::is_regular_file(status)) {
                what += " " + std::to_string(e.file_size());
                if (e.file_size() < (1u << 20))
                    what += " " + ReadFile(e.path().string());
            }
            files[e.path().string()] = what;
        }
        return files;
    }

    // Runs `args` and checks what every run must give: the exit status, the
    // message, the folder as it was (bar the view and the writer's end of
    // a FIFO), no temporary file left.
    void expectRun(const std::string& way, const std::vector<std::string>& args, int status,
                   const std::string& message, const std::string& before = "") {
        SCOPED_TRACE(way);
        const auto files = snapshot();
        const Outcome r = cli(args, before);
        EXPECT_EQ(r.status, status) << r.err.substr(0, 2000);
        EXPECT_TRUE(Contains(r.err, message)) << r.err.substr(0, 2000);
        EXPECT_EQ(snapshot(), files);
        EXPECT_TRUE(fs::is_empty(tmp)) << "a temporary file was left behind";
    }

    TempDir dir;
    std::string coef = dir / "coefficients.txt";
    std::string tmp = dir / "tmp";
    std::string ok;
};

// The summary row of channel 1 holds this many samples.
std::string SamplesOfChannel1(const std::string& out) {
    const auto tab = out.rfind('\t', out.find('\n'));
    return tab == std::string::npos ? std::string() : out.substr(tab + 1, out.find('\n') - tab - 1);
}

// Anything but a file, a pipe, a FIFO, a socket or a terminal is no WOD
// file: a device is refused, named with its kind, and never copied.
TEST_F(HostileInput, DevicesFifosAndSocketsAreRefusedWithTheirKindAndNeverWaitedOn) {
    const std::string fifo = dir / "waiting.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketPath = dir / "listening.socket";
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listening, 1), 0);

    const struct Case {
        std::string input;
        // As an argument: its exit status and message, with `writer` put
        // ahead in the shell.
        int argumentStatus;
        std::string argumentMessage;
        std::string writer;
        // Named in a view: never opened in a way that waits.
        std::string viewMessage;
    } cases[] = {
        {"/dev/zero", 1, "The file /dev/zero is not a WOD file: it is a character device.", "",
         "The file /dev/zero is not a WOD file: it is a character device."},
        {"/dev/urandom", 1, "The file /dev/urandom is not a WOD file: it is a character device.", "",
         "The file /dev/urandom is not a WOD file: it is a character device."},
        // On the command line a FIFO is read once, to its end, as a pipe is.
        {fifo, 0, "", "{ cat " + Quote(ok) + " >" + Quote(fifo) + " & } >/dev/null 2>&1; ",
         "The file " + fifo + " is not a WOD file: it is a FIFO (named pipe)."},
        {socketPath, 1, "Unable to open " + socketPath + " for reading", "",
         "The file " + socketPath + " is not a WOD file: it is a socket."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        expectRun("trend argument", {"trend", "--channel", "1", ok, c.input}, c.argumentStatus, c.argumentMessage,
                  c.writer);
        expectRun("trend --view", {"trend", "--view", view({ok, c.input})}, 1, c.viewMessage);
        if (c.input.rfind("/dev/", 0) == 0) {
            expectRun("info", {"info", c.input}, 1, c.argumentMessage);
            expectRun("table", {"table", ok, c.input}, 1, c.argumentMessage);
        }
    }
    // Standard input that is a device is refused as well.
    expectRun("standard input", {"info", "-"}, 1, "Standard input is not a WOD file: it is a character device.",
              "exec </dev/zero; ");
    ::close(listening);
}

// A copy of standard input or a pipe is removed however the program ends.
TEST_F(HostileInput, CopiesOfPipedInputAreRemovedWhenTheProgramIsEndedBySignal) {
    for (const char* signal : {"INT", "TERM", "HUP"}) {
        SCOPED_TRACE(signal);
        // The pipe stays open after the file: the tool is still copying it
        // when the signal comes.
        const Outcome r = cli({"info", "-"}, "{ cat " + Quote(ok) + "; sleep 3; } | ",
                              std::string("-s ") + signal + " 1.5");
        EXPECT_EQ(r.status, 124) << r.err;
        EXPECT_TRUE(fs::is_empty(tmp)) << "the copy of standard input was left behind";
    }
    const Outcome whole = cli({"info", "-"}, "cat " + Quote(ok) + " | ");
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_TRUE(fs::is_empty(tmp));
}

// Coefficient and limits files far larger than any are refused before they
// are read; running out of memory ends with one message and exit status 1,
// never with an abort.
TEST_F(HostileInput, HugeInputsAreRefusedAndMemoryRunningOutIsAnErrorNotACrash) {
    {
        SCOPED_TRACE("--coefficients /dev/zero");
        const Outcome r = run({"--coefficients", "/dev/zero", "info", ok});
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_TRUE(Contains(r.err, "The file /dev/zero (--coefficients) is no coefficient file")) << r.err;
    }
    const std::string limits = "is no limits file: it holds more than 1 MiB";
    expectRun("check --limits", {"check", "--limits", "/dev/zero", ok}, 2, limits);
    expectRun("trend --limits", {"trend", "--view", view({ok}), "--limits", "/dev/zero"}, 2, limits);

    // A WOD file of one channel with a thousand million records (a file
    // with a hole: it takes no room on the disk), read with little memory.
    // AddressSanitizer reserves its shadow memory at start, which a limit
    // on the address space forbids: this part runs only without it.
#if defined(__SANITIZE_ADDRESS__)
    return;
#endif
    const std::string huge = wod("huge.wod", 1);
    fs::resize_file(huge, std::uintmax_t{2} << 30);
    const std::string oom = "pellwin-cli: error: Out of memory while running \"trend\"";
    expectRun("trend argument", {"trend", "--channel", "1", huge}, 1, oom, "ulimit -v 300000; ");
    expectRun("trend --view", {"trend", "--view", view({huge})}, 1, oom, "ulimit -v 300000; ");
}

// trend reads every file whatever number of files the system lets it keep
// open at once.
TEST_F(HostileInput, TrendReadsEveryFileUnderALowOpenFileLimit) {
    std::vector<std::string> files;
    for (int i = 0; i < 300; ++i)
        files.push_back(wod("f" + std::to_string(i) + ".wod", 1, i));
    std::vector<std::string> args = {"trend", "--channel", "1"};
    args.insert(args.end(), files.begin(), files.end());
    for (const auto& [way, command] :
         {std::pair{"arguments", args}, std::pair{"view", std::vector<std::string>{"trend", "--view", view(files)}}}) {
        SCOPED_TRACE(way);
        const Outcome r = cli(command, "ulimit -n 64; ");
        EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
        EXPECT_EQ(SamplesOfChannel1(r.out), "300") << r.out;
        EXPECT_TRUE(fs::is_empty(tmp));
    }
}

// Large views are read in time (no step grows as the square of their
// size), and what they must not hold is still refused.
TEST_F(HostileInput, LargeViewsAreReadOrRefusedInTime) {
    // Members ,"aaaaa":0 and on: ten bytes each.
    const auto keys = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += ",\"";
            for (int n = i, k = 0; k < 5; ++k, n /= 26)
                text += static_cast<char>('a' + n % 26);
            text += "\":0";
        }
        return text;
    };
    expectRun("1.4 million keys no program knows (14 MB)", {"trend", "--view", view({ok}, keys(1400000))}, 0, "");
    expectRun("a key twice among 200,000", {"trend", "--view", view({ok}, keys(200000) + ",\"haaaa\":1")}, 1,
              "the key \"haaaa\" appears twice");

    std::vector<std::string> gone;
    for (int i = 0; i < 200000; ++i)
        gone.push_back(dir / ("gone/" + std::to_string(i) + ".wod"));
    gone.push_back(ok);
    const Outcome r = cli({"trend", "--view", view(gone)});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, "These files of the view")) << r.err.substr(0, 500);
    EXPECT_TRUE(Contains(r.err, dir / "gone/199999.wod"));
    EXPECT_EQ(SamplesOfChannel1(r.out), "3") << r.out;
}

} // namespace
