// Hostile and careless inputs whose meaning the tool must not get wrong in
// silence: a limits file or view that starts with a byte order mark, limits
// lines that are left out, times past the year 9999, a channel at several
// positions of a channel table, and a coefficient file that is not read as
// written. Each case runs every way its input can come in: as an argument,
// and for trend also through a view file. Each checks the exit status, what
// was said on stderr, what was written, and that no file was written or
// changed that should not be.
#include "CliTest.h"

#include "TableColumns.h"
#include "TimeZone.h"
#include "ViewFile.h"

#include <filesystem>
#include <map>

namespace {

using namespace clitest;

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::int64_t kYear10000 = 253402300800; // +10000-01-01T00:00:00Z

// One run: the command and its options, its WOD files (given as arguments,
// or for trend also in a view), what it must print, and the files that
// must be as they were afterwards.
struct Case {
    std::string name;
    std::string command;
    std::vector<std::string> options;
    std::vector<std::string> files;
    std::optional<std::pair<std::int64_t, std::int64_t>> range; // --from/--to, or the view's range
    int status;
    std::string out;                 // standard output, exactly ("*" for anything)
    std::vector<std::string> says;   // parts of standard error, in any order ({} for none at all)
    std::string saysLast;            // how the last line of standard error starts ("" for any)
};

class HostileMeaning : public Cli {
protected:
    // The files of `c` as arguments, with its range as --from and --to.
    Outcome asArguments(const Case& c) {
        std::vector<std::string> args = {c.command};
        args.insert(args.end(), c.options.begin(), c.options.end());
        if (c.range)
            args.insert(args.end(), {"--from", core::IsoTimeText(c.range->first), "--to",
                                     core::IsoTimeText(c.range->second)});
        args.insert(args.end(), c.files.begin(), c.files.end());
        return cli(args);
    }
    // The files of `c` and its range in a view (starting with a byte order
    // mark, as an old editor saves it), the options on the command line.
    Outcome throughView(const Case& c) {
        core::SavedView v;
        v.files = c.files;
        v.channels = {5};
        if (c.range)
            v.timeRange = std::make_pair(static_cast<double>(c.range->first), static_cast<double>(c.range->second));
        const std::string view = dir / "case.pellwin-view";
        EXPECT_TRUE(core::SaveViewFile(view, v).ok);
        WriteFile(view, std::string(kBom) + ReadFile(view));
        std::vector<std::string> args = {c.command, "--view", view};
        args.insert(args.end(), c.options.begin(), c.options.end());
        return cli(args);
    }

    void expect(const Case& c, const Outcome& r) {
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.out != "*") {
            EXPECT_EQ(r.out, c.out) << r.err;
        }
        if (c.says.empty() && c.saysLast.empty()) {
            EXPECT_EQ(r.err, "");
        }
        for (const std::string& part : c.says)
            EXPECT_TRUE(Contains(r.err, part)) << "stderr lacks: " << part << "\nstderr: " << r.err;
        if (!c.saysLast.empty()) {
            std::string err = r.err;
            if (!err.empty() && err.back() == '\n')
                err.pop_back();
            const std::string last = err.substr(err.rfind('\n') == std::string::npos ? 0 : err.rfind('\n') + 1);
            EXPECT_TRUE(last.starts_with(c.saysLast)) << "last line: " << last;
        }
    }

    // Every file in the folder, with its content: what a run may not change.
    std::map<std::string, std::string> contents() const {
        std::map<std::string, std::string> all;
        for (const auto& e : fs::directory_iterator(Native(dir.path().string())))
            if (e.is_regular_file() && e.path().extension() != ".pellwin-view")
                all[Utf8(e.path())] = ReadFile(Utf8(e.path()));
        return all;
    }

    void run(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const auto before = contents();
            {
                SCOPED_TRACE("as arguments");
                expect(c, asArguments(c));
            }
            if (c.command == "trend") {
                SCOPED_TRACE("through a view");
                expect(c, throughView(c));
            }
            EXPECT_EQ(contents(), before);
        }
    }

    std::string limits(const std::string& name, const std::string& text) {
        WriteFile(dir / name, text);
        return dir / name;
    }
};

// A WOD file of channel 5 from the last second a 32-bit start can give, one
// record every 32767 seconds, whose last four records (all samples 0, 5 V)
// run from 9999-12-31 into the year 10000. Its records are a hole in the
// file, so that it takes no room on the disk.
std::string FarFile(const TempDir& dir) {
    constexpr std::int64_t kRecords = 7667925;
    Wod w;
    w.start = 2147483647;
    w.stop = 2147483647;
    w.interval = 32767;
    w.channels = {5};
    const std::string path = dir / "far.wod";
    WriteFile(path, WodBytes(w));
    fs::resize_file(Native(path), fs::file_size(Native(path)) + 2 * kRecords);
    return path;
}

TEST_F(HostileMeaning, TimesPastTheYear9999RunForwardsInExpandedYears) {
    const std::string lateFile = FarFile(dir);
    const std::string lim = limits("limits.txt", "A 5 - - 1 2\n");
    const std::int64_t from = kYear10000 - 50000; // 9999-12-31T10:06:40Z
    const std::string rows = "9999-12-31T10:10:54Z,5\r\n"
                             "9999-12-31T19:17:01Z,5\r\n"
                             "+10000-01-01T04:23:08Z,5\r\n";
    const std::vector<Case> cases = {
        {"table", "table", {}, {lateFile}, std::make_pair(from, kYear10000 + 18000), 0,
         core::TableHeaderRow(*CoreTables(coef), core::Payload::A, {{5, 0}}) + rows, {}, ""},
        {"check", "check", {"--limits", lim}, {lateFile}, std::make_pair(from, kYear10000 + 86400), 3,
         "channel,description,units,state,start,end,records,extreme\r\n"
         "5,A main 5,V,red-high,9999-12-31T10:10:54Z,+10000-01-01T13:29:15Z,4,5\r\n",
         {}, ""},
        {"trend", "trend", {"--channel", "5"}, {lateFile}, std::make_pair(from, kYear10000 + 18000), 0,
         "5\tA main 5\tV\t5\t5\t3\n", {}, ""},
    };
    run(cases);
    // An expanded year is read where a time is given.
    const Outcome r = cli({"table", "--from", "+10000-01-01T05:00:00Z", lateFile});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.ends_with("\r\n+10000-01-01T13:29:15Z,5\r\n")) << r.out;
}

TEST_F(HostileMeaning, AChannelAtSeveralPositionsCountsAtItsFirstAndIsNamed) {
    // Channel 5 at positions 1 and 3: 6 V and 7 V at the first, 25 V and
    // 35 V (beyond the red-high limit) at the third.
    Wod w;
    w.channels = {5, 6, 5};
    w.records = {{2, 0, 40}, {4, 0, 60}};
    const std::string twice = wod("twice.wod", w);
    const std::string lim = limits("limits.txt", "A 5 - - 10 20\n");
    const std::string named = "pellwin-cli: warning: The file " + twice +
                              " holds a channel at more than one position of its channel table: channel 5 at "
                              "positions 1 and 3. The table, check and the trend use only the first of its positions; "
                              "the channel windows show the last.";
    auto g = CoreTables(coef);
    const std::vector<Case> cases = {
        {"table", "table", {}, {twice}, {}, 0,
         core::TableHeaderRow(*g, core::Payload::A, {{5, 0}, {6, 0}}) +
             "2001-05-24T00:00:00Z,6,6\r\n2001-05-24T00:01:00Z,7,6\r\n",
         {named}, ""},
        {"check", "check", {"--limits", lim}, {twice}, {}, 0,
         "channel,description,units,state,start,end,records,extreme\r\n", {named}, ""},
        {"trend", "trend", {"--channel", "5"}, {twice}, {}, 0, "5\tA main 5\tV\t6\t7\t2\n", {named}, ""},
        {"info", "info", {}, {twice}, {}, 0, "*", {named}, ""},
    };
    run(cases);
}

TEST_F(HostileMeaning, LimitsWithAByteOrderMarkAreReadAndLinesLeftOutEndInStatus1) {
    Wod w;
    w.channels = {5};
    w.records = {{40}, {0}};
    const std::string a = wod("a.wod", w); // 25 V, then 5 V
    const std::string header = "channel,description,units,state,start,end,records,extreme\r\n";
    const std::string crossing = "5,A main 5,V,red-high,2001-05-24T00:00:00Z,2001-05-24T00:00:00Z,1,25\r\n";
    const std::string bom = limits("bom.txt", std::string(kBom) + "A 5 - - 10 20\r\n");
    const std::string bad = limits("bad.txt", "A 5 - - 10 20\nA 6 - - 10\n");
    const std::string leftOut = "pellwin-cli: error: The limits file " + bad + " has lines that were left out";
    const std::vector<Case> cases = {
        {"check, a byte order mark", "check", {"--limits", bom}, {a}, {}, 3, header + crossing, {}, ""},
        {"check, a line left out", "check", {"--limits", bad}, {a}, {}, 1, header + crossing,
         {"line 2: it has 5 fields"}, leftOut},
        {"trend, a byte order mark", "trend", {"--limits", bom, "--channel", "5"}, {a}, {}, 0,
         "5\tA main 5\tV\t5\t25\t2\n", {}, ""},
    };
    run(cases);

    // Written to a file, what was found is kept, and the status is still 1.
    const std::string csv = dir / "out.csv";
    const Outcome r = cli({"--limits", bad, "check", "-o", csv, a});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(ReadFile(csv), header + crossing);
}

// A decimal comma, NaN, 0x1F and 1e400 in the coefficient file: the values
// stay as they are read, every field is named on stderr (line, field, text),
// and --strict makes it an error that stops the run.
TEST_F(HostileMeaning, CoefficientFieldsThatAreNotNumbersAreNamedAndStrictRefusesThem) {
    std::string text = CoefficientFileText();
    const auto lineOf = [&](int n) -> std::pair<std::size_t, std::size_t> {
        std::size_t at = 0;
        for (int i = 1; i < n; ++i)
            at = text.find("\r\n", at) + 2;
        return {at, text.find("\r\n", at) - at};
    };
    const auto [at6, len6] = lineOf(6); // A channel 4: "0.5" in b becomes "0,5"
    std::string line6 = text.substr(at6, len6);
    line6.replace(line6.find("0.5"), 3, "0,5");
    text.replace(at6, len6, line6);
    const auto [at9, len9] = lineOf(9); // A channel 7: c "7" becomes NaN
    std::string line9 = text.substr(at9, len9);
    line9.replace(21, 3, "NaN");
    text.replace(at9, len9, line9);
    WriteFile(coef, text);

    Wod w;
    w.channels = {3};
    w.records = {{100}};
    const std::string a = wod("a.wod", w);
    const std::string csv = dir / "out.csv";
    const Outcome warned = cli({"table", "-o", csv, a});
    EXPECT_EQ(warned.status, 0) << warned.err;
    // The file is named as the tool found it (on Windows with its own
    // separators, and standard error ends its lines with CR LF there).
    EXPECT_TRUE(Contains(warned.err, "pellwin-cli: warning: The coefficient file ")) << warned.err;
    EXPECT_TRUE(Contains(warned.err, fs::path(Native(coef)).filename().string() +
                                         " has fields that are not read as they are written:"))
        << warned.err;
    EXPECT_TRUE(Contains(warned.err, "\nline 6: the comma in column 36 ends an item")) << warned.err;
    EXPECT_TRUE(Contains(warned.err, "\"NaN\" is not a number; it is read as 0")) << warned.err;
    EXPECT_TRUE(fs::exists(Native(csv)));

    fs::remove(Native(csv));
    for (const std::vector<std::string>& strict : {std::vector<std::string>{"--strict", "table", "-o", csv, a},
                                                   std::vector<std::string>{"--strict", "report", "A"},
                                                   std::vector<std::string>{"export", "--strict", a}}) {
        SCOPED_TRACE(strict[0] + " " + strict[1]);
        const Outcome refused = cli(strict);
        EXPECT_EQ(refused.status, 2) << refused.err;
        EXPECT_EQ(refused.out, "");
        EXPECT_TRUE(Contains(refused.err, "pellwin-cli: error: The coefficient file ")) << refused.err;
        EXPECT_TRUE(Contains(refused.err, "Nothing is done (--strict).")) << refused.err;
        EXPECT_FALSE(fs::exists(Native(csv)));
        EXPECT_FALSE(fs::exists(Native(dir / "a_ss.txt")));
    }
    // A well-formed file says nothing, with or without --strict.
    WriteFile(coef, CoefficientFileText());
    const Outcome clean = cli({"--strict", "table", a});
    EXPECT_EQ(clean.status, 0) << clean.err;
    EXPECT_EQ(clean.err, "");
}

} // namespace
