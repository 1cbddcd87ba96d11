// pellwin-cli asked to write where it must not: over a file the command reads
// (a WOD file, the coefficient file, the limits file, the view), by whatever
// path names it, and over an existing file the user may not write. Each case
// runs every way its inputs can come in (named on the command line, and
// named by a view file) and checks the exit status, the message, and that
// no file of the folder was written, changed or left behind. Then names
// that hold control characters, in the list of written files and in
// messages.
#include "Fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include <unistd.h>

namespace {

using namespace fixtures;

const std::string kCli = PELLWIN_CLI_PATH;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A file's bytes, a long one (the coefficient file) as its size and hash,
// so that a failure shows briefly what changed.
std::string Short(const std::string& bytes) {
    if (bytes.size() <= 120)
        return bytes;
    return std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
}

// Every file under `folder` with its bytes (a link with its target), so
// that any write, change or leftover shows as a difference.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(e.path(), folder).string();
        if (e.is_symlink())
            files[name] = "-> " + fs::read_symlink(e.path()).string();
        else if (e.is_regular_file())
            files[name] = Short(ReadFile(e.path().string()));
        else
            files[name] = "(folder)";
    }
    return files;
}

// How the WOD files reach the command.
enum Way { Argument = 1, View = 2 };

struct Case {
    std::string name;
    std::vector<std::string> args; // without the WOD files
    std::vector<std::string> wods; // the WOD files: operands, or named by a view
    int ways;                      // Argument, View or both
    int status;
    std::string message;           // part of what stderr says
};

class HostileOutputs : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(coef, CoefficientFileText());
        WriteFile(limits, "A 5 -10 0 10 20\n");
        Wod w;
        w.channels = {5, 6};
        w.records = {{10, 0}, {30, 0}};
        WriteFile(in, WodBytes(w));
        fs::create_directory(dir / "sub");
        fs::create_symlink(in, dir / "link.wod");
        fs::create_hard_link(in, dir / "hard.wod");
    }

    // The names of the cases for the folder's paths.
    std::string expand(const std::string& token) const {
        static const std::map<std::string, std::string> names = {
            {"IN", "in.wod"},         {"LINK", "link.wod"},   {"HARD", "hard.wod"}, {"SPELLED", "sub/../in.wod"},
            {"LIM", "limits.txt"},    {"COEF", "coef.txt"},   {"VIEW", "v.pellwin-view"},
            {"RO", "ro.out"},         {"OK", "written.out"},  {"EXPWOD", "exp.wod"}, {"EXPTXT", "exp_ss.txt"}};
        const auto it = names.find(token);
        return it == names.end() ? token : dir / it->second;
    }

    // A view of channel 5 over `wods`.
    void writeView(const std::vector<std::string>& wods) {
        std::string files;
        for (const std::string& w : wods)
            files += (files.empty() ? "\"" : ", \"") + expand(w) + "\"";
        WriteFile(expand("VIEW"), "{\"version\": 1, \"files\": [" + files + "], \"channels\": [\"5\"]}\n");
    }

    Outcome run(const Case& c, Way way, const std::string& env = "LC_ALL=C") {
        std::vector<std::string> args = {"--coefficients", coef};
        for (const std::string& a : c.args)
            args.push_back(expand(a));
        if (way == View) {
            args.insert(args.end(), {"--view", expand("VIEW")});
        } else {
            for (const std::string& w : c.wods)
                args.push_back(expand(w));
        }
        return RunProgram(kCli, args, env);
    }

    void expectRefused(const std::vector<Case>& cases, const std::string& env = "LC_ALL=C") {
        for (const Case& c : cases)
            for (const Way way : {Argument, View}) {
                if (!(c.ways & way))
                    continue;
                SCOPED_TRACE(c.name + (way == View ? " (through a view)" : " (as an argument)"));
                if (way == View)
                    writeView(c.wods);
                const auto before = Snapshot(dir.path());
                const Outcome r = run(c, way, env);
                EXPECT_EQ(r.status, c.status) << r.err;
                EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
                EXPECT_EQ(Snapshot(dir.path()), before);
            }
    }

    TempDir dir;
    std::string coef = dir / "coef.txt";
    std::string limits = dir / "limits.txt";
    std::string in = dir / "in.wod";
};

const std::string kInput = "; nothing is written over a file the command reads";

TEST_F(HostileOutputs, AnOutputThatIsAnInputIsAUsageErrorAndTheInputIsKept) {
    const std::string png = "--png";
    const std::vector<Case> cases = {
        {"table over its WOD file", {"table", "-o", "IN"}, {"IN"}, Argument, 2, "-o " + in + " is the input"},
        {"table through a symbolic link", {"table", "-o", "LINK"}, {"IN"}, Argument, 2, kInput},
        {"table through a hard link", {"table", "-o", "HARD"}, {"IN"}, Argument, 2, kInput},
        {"table, another spelling", {"table", "-o", "SPELLED"}, {"IN"}, Argument, 2, kInput},
        {"table over the coefficient file", {"table", "-o", "COEF"}, {"IN"}, Argument, 2, "the coefficient file"},
        {"check over its WOD file", {"--limits", "LIM", "check", "-o", "LINK"}, {"IN"}, Argument, 2, kInput},
        {"check over its limits file", {"--limits", "LIM", "check", "-o", "LIM"}, {"IN"}, Argument, 2, kInput},
        {"graph over its WOD file", {"graph", "--line", "1=1", png, "HARD"}, {"IN"}, Argument, 2, kInput},
        {"export over another input", {"export"}, {"EXPWOD", "EXPTXT"}, Argument, 2, kInput},
        {"trend over its WOD file", {"trend", "--channel", "5", png, "IN"}, {"IN"}, Argument | View, 2, kInput},
        {"trend through a link", {"trend", "--channel", "5", png, "LINK"}, {"IN"}, Argument | View, 2, kInput},
        {"trend over its limits", {"--limits", "LIM", "trend", "--channel", "5", png, "LIM"}, {"IN"},
         Argument | View, 2, kInput},
        {"trend over the coefficient file", {"trend", "--channel", "5", png, "COEF"}, {"IN"}, Argument | View, 2,
         "the coefficient file"},
        {"trend over its view", {"trend", png, "VIEW"}, {"IN"}, View, 2, kInput},
    };
    WriteFile(expand("EXPWOD"), ReadFile(in));
    WriteFile(expand("EXPTXT"), "an input that is also the export of exp.wod");
    expectRefused(cases);
}

// Standard input redirected from the output file is an input as well.
TEST_F(HostileOutputs, AnOutputThatStandardInputReadsIsRefused) {
    const auto before = Snapshot(dir.path());
    const Outcome direct = RunProgram("/bin/sh", {"-c", Quote(kCli) + " --coefficients " + Quote(coef) +
                                                            " table -o " + Quote(in) + " - < " + Quote(in)});
    EXPECT_EQ(direct.status, 2) << direct.err;
    EXPECT_TRUE(Contains(direct.err, "what standard input reads")) << direct.err;
    EXPECT_EQ(ReadFile(in), before.at("in.wod"));
}

// An existing output the user may not write is refused as cp refuses it,
// though its folder would let it be replaced. The superuser may write any
// file: the case then runs as an ordinary user.
TEST_F(HostileOutputs, AReadOnlyOutputIsRefusedWithItsReason) {
    std::string env = "LC_ALL=C";
    if (::geteuid() == 0) {
        if (!fs::exists("/usr/bin/setpriv"))
            GTEST_SKIP() << "running as the superuser without setpriv to run as another user";
        env += " /usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups";
        for (const auto& e : fs::recursive_directory_iterator(dir.path()))
            if (::lchown(e.path().c_str(), 65534, 65534) != 0)
                FAIL() << "cannot hand " << e.path() << " to an ordinary user";
        if (::chown(dir.path().c_str(), 65534, 65534) != 0)
            FAIL() << "cannot hand the folder to an ordinary user";
    }
    WriteFile(expand("RO"), "the user's own file, made read-only");
    if (::geteuid() == 0 && ::chown(expand("RO").c_str(), 65534, 65534) != 0)
        FAIL() << "cannot hand the file to an ordinary user";
    fs::permissions(expand("RO"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string denied = "Permission denied";
    const std::vector<Case> cases = {
        {"table", {"table", "-o", "RO"}, {"IN"}, Argument, 1, denied},
        {"check", {"--limits", "LIM", "check", "-o", "RO"}, {"IN"}, Argument, 1, denied},
        {"trend", {"trend", "--channel", "5", "--png", "RO"}, {"IN"}, Argument | View, 1, denied},
    };
    expectRefused(cases, env);
    // The same user writes a file that is not read-only: the refusal is the
    // file's mode, not the way the test runs.
    const Outcome r = run({"", {"table", "-o", "OK"}, {"IN"}, Argument, 0, ""}, Argument, env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(expand("OK")));
}

// export lists each written path on a line of its own: a name that holds a
// line end would read as two, so such a name is quoted as ls quotes it;
// plain names stay as they are.
TEST_F(HostileOutputs, ExportQuotesAWrittenNameThatHoldsControlCharacters) {
    const std::string odd = dir / "two\nlines\x1b.wod";
    WriteFile(odd, ReadFile(in));
    const Outcome r = RunProgram(kCli, {"--coefficients", coef, "export", odd, in});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "$'" + (dir / "two\\nlines\\033_ss.txt'\n") + (dir / "in_ss.txt\n"));
    EXPECT_TRUE(fs::exists(dir / "two\nlines\x1b_ss.txt"));
}

// Control characters of a limits file's line, or of a file name, reach the
// terminal escaped, never as themselves.
TEST_F(HostileOutputs, ControlCharactersOfAFileAreEscapedInMessages) {
    WriteFile(limits, "A 5 \x1b]0;title\x07 0 10 20\n");
    const Outcome r = RunProgram(kCli, {"--coefficients", coef, "--limits", limits, "check", in});
    EXPECT_TRUE(Contains(r.err, "\\x1B]0;title\\x07")) << r.err;
    const Outcome named = RunProgram(kCli, {"--coefficients", coef, "info", dir / "gone\x1b[2J.wod"});
    EXPECT_EQ(named.status, 1);
    EXPECT_TRUE(Contains(named.err, "gone\\x1B[2J.wod")) << named.err;
    for (const std::string& err : {r.err, named.err})
        EXPECT_EQ(err.find_first_of("\x1b\x07"), std::string::npos) << err;
}

} // namespace
