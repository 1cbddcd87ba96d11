// pellwin-cli trend: each channel's range over many files, its picture, and
// the views the Trend window saves.
#include "CliTest.h"

#include "ViewFile.h"

#include <QImage>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <set>
#include <sstream>

namespace {

using namespace clitest;

// Removes every carriage return, so standard error can be compared with LF line ends on Windows
// too, where it is written as text with CR LF.
std::string WithoutCr(std::string text) {
    std::erase(text, '\r');
    return text;
}

// The rows pellwin-cli trend prints, worked out from the core's table of the
// same files, channels and range: the smallest and largest value of each
// column and the number of cells that hold one.
std::string RowsFromTable(const std::string& coefPath, const std::vector<std::string>& inputs,
                          const core::TableRequest& request, bool stats = false) {
    // The expected rows come from the core's CSV table rather than from fixed numbers. The test
    // thus checks that trend reports what the table holds for the same files, payload, channels
    // and range.
    const std::string table = CoreTable(coefPath, inputs, request);
    auto g = CoreTables(coefPath);
    // request.channels must be set: the columns after the time are read as these channels, in this
    // order.
    const std::vector<int>& channels = *request.channels;
    std::vector<std::vector<float>> values(channels.size());
    std::istringstream in(table);
    std::string line;
    std::getline(in, line); // the header
    while (std::getline(in, line)) {
        // Table lines may end in CR LF; the CR is dropped so that the last cell parses.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream cells(line);
        std::string cell;
        std::getline(cells, cell, ','); // the time
        // A row with fewer cells ends the loop early. An empty cell is a record without that
        // channel and adds nothing to its count.
        for (std::size_t i = 0; i < channels.size() && std::getline(cells, cell, ','); ++i)
            if (!cell.empty())
                values[i].push_back(std::stof(cell));
    }
    std::string rows;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        // Each requested channel must have a coefficient record for the payload, since its
        // description and units fill the row.
        const core::CoeffRec* c = g->coefficient(request.payload, channels[i]);
        char hex[8];
        // Upper-case hex without leading zeros, as the tool prints channel numbers: 47 gives "2F".
        std::snprintf(hex, sizeof hex, "%X", channels[i]);
        rows += std::string(hex) + "\t" + c->Desc + "\t" + core::TrimTrailingBlanks(c->Units) + "\t";
        // On an empty column both iterators are end(); they are dereferenced only when values
        // exist.
        const auto [lo, hi] = std::minmax_element(values[i].begin(), values[i].end());
        auto text = [](float v) {
            char buf[32];
            // std::to_chars writes the shortest text that reads back as the same float, such as
            // "2.5". That fixes the form of minimum and maximum.
            return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
        };
        // A row is channel, description, units, minimum, maximum and count, separated by tabs.
        // With no values, minimum and maximum are "-" and the count is 0.
        rows += values[i].empty() ? std::string("-\t-") : text(*lo) + "\t" + text(*hi);
        rows += "\t" + std::to_string(values[i].size());
        // With --stats, two more columns follow, "-" twice when the column is empty.
        if (stats && values[i].empty())
            rows += "\t-\t-";
        if (stats && !values[i].empty()) {
            // Mean and population standard deviation, dividing by n. Values 1, 2 and 3 give mean 2
            // and sqrt(2/3), printed with %.9g as 2 and 0.816496581.
            double sum = 0.0, squares = 0.0;
            for (float v : values[i])
                sum += v;
            const double mean = sum / static_cast<double>(values[i].size());
            for (float v : values[i])
                squares += (v - mean) * (v - mean);
            const double stddev = std::sqrt(squares / static_cast<double>(values[i].size()));
            char both[64];
            std::snprintf(both, sizeof both, "\t%.9g\t%.9g", mean, stddev);
            rows += both;
        }
        rows += "\n";
    }
    return rows;
}

// The fixture's three WOD files share channels and times only in part, so ranges and missing
// channels change the rows.
class CliTrend : public Cli {
protected:
    void SetUp() override {
        Cli::SetUp();
        // Three files, given out of time order, each lacking a channel that
        // another holds; the second overlaps the first. All three headers
        // give the first file's stop time.
        const std::int32_t stop = kMay24 + 3600 + 5 * 60;
        // a starts one hour after kMay24 with five records; b starts 150 s later, inside a; c
        // starts one day after a.
        a = wod("a.wod", {.start = kMay24 + 3600, .stop = stop, .channels = {5, 47, 3}, .records = Records(3, 5)});
        b = wod("b.wod", {.start = kMay24 + 3750, .stop = stop, .channels = {47, 1}, .records = Records(2, 4, 11)});
        c = wod("c.wod", {.start = kMay24 + 86400, .stop = stop, .channels = {1, 5}, .records = Records(2, 3, 13)});
    }
    // The tool run with `args` succeeds and prints the rows the core's table
    // of `files` gives for the payload, channels and range.
    void expectRows(const std::vector<std::string>& args, const std::vector<std::string>& files,
                    const std::string& payload, const std::vector<int>& channels, std::optional<std::int64_t> from,
                    std::optional<std::int64_t> to) {
        const Outcome r = cli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        core::TableRequest request;
        request.payload = *core::ParsePayload(payload);
        request.channels = channels;
        request.from = from;
        request.to = to;
        // The expected rows take the longer form only when --stats is among the arguments, so the
        // option and the check follow each other.
        const bool stats = std::find(args.begin(), args.end(), "--stats") != args.end();
        EXPECT_EQ(r.out, RowsFromTable(coef, files, request, stats));
    }
    std::string a, b, c;
};

TEST_F(CliTrend, PrintsEachChannelsMinimumMaximumAndCountOverTheRange) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string payload;
        std::vector<int> channels;
        // The expected bounds show how the tool reads times. "2001-05-24T01:02:00Z" is kMay24 +
        // 3720, and a time without Z counts the same, as UTC. A bare date as --to means its last
        // second (kMay24 + 86399) and as --from its first (2001-05-26 is kMay24 + 172800).
        std::optional<std::int64_t> from, to; // of the core's table
    } cases[] = {
        {"whole range", {"--channel", "5", "--channel", "2f", "--channel", "1"}, "A", {5, 0x2F, 1}, {}, {}},
        {"channel list in one option", {"--channel", "1,3"}, "A", {1, 3}, {}, {}},
        {"from and to", {"--channel", "2F", "--channel", "5", "--from", "2001-05-24T01:02:00Z", "--to",
                         "2001-05-24T01:04:30"}, "A", {0x2F, 5}, kMay24 + 3720, kMay24 + 3870},
        {"to a whole day", {"--channel", "1", "--to", "2001-05-24"}, "A", {1}, {}, kMay24 + 86399},
        {"from only", {"--channel", "5", "--from", "2001-05-25T00:01Z"}, "A", {5}, kMay24 + 86460, {}},
        {"range without records", {"--channel", "5", "--channel", "1", "--from", "2001-05-24T12:00", "--to",
                                   "2001-05-24T13:00"}, "A", {5, 1}, kMay24 + 43200, kMay24 + 46800},
        {"to before the first record", {"--channel", "5", "--to", "2001-05-24T00:30"}, "A", {5}, {},
         kMay24 + 1800},
        {"from after the last record", {"--channel", "1", "--from", "2001-05-26"}, "A", {1}, kMay24 + 172800,
         {}},
        // Only c.wod: the others hold channel 2F, which payload B lacks.
        {"payload B", {"--payload", "B", "--channel", "5", "--channel", "1", c}, "B", {5, 1}, {}, {}},
        {"statistics", {"--stats", "--channel", "5", "--channel", "2f", "--channel", "1", "--from",
                        "2001-05-24T01:02:00Z"}, "A", {5, 0x2F, 1}, kMay24 + 3720, {}},
        {"statistics without samples", {"--channel", "5", "--stats", "--from", "2001-05-24T12:00", "--to",
                                        "2001-05-24T13:00"}, "A", {5}, kMay24 + 43200, kMay24 + 46800},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        std::vector<std::string> args = {"trend"};
        args.insert(args.end(), t.options.begin(), t.options.end());
        // The files are given as c, b, a while the expected rows come from a, b, c, so trend's
        // rows must not depend on the order of its files. For payload B the options already carry
        // c alone.
        const bool onlyC = t.payload == "B";
        if (!onlyC)
            args.insert(args.end(), {c, b, a});
        expectRows(args, onlyC ? std::vector<std::string>{c} : std::vector<std::string>{a, b, c}, t.payload,
                   t.channels, t.from, t.to);
    }
}

TEST_F(CliTrend, ARefusedFileIsNamedAndLeftOutAndTheOthersAreUsed) {
    const std::string bad = dir / "bad.wod";
    WriteFile(bad, "12345");
    const std::string missing = dir / "missing.wod";
    const std::string png = dir / "t.png";
    // A file that is no WOD file and one that does not exist are each named on standard error and
    // make the status 1. Trend still prints the rows of a and c and writes the picture.
    const Outcome r = cli({"trend", "--channel", "5", "--channel", "1", "--png", png, a, bad, missing, c});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, "pellwin-cli: error: The file " + bad + " is not a WOD file")) << r.err;
    EXPECT_TRUE(Contains(r.err, "pellwin-cli: error: Unable to open the WOD file " + missing)) << r.err;
    core::TableRequest request;
    request.channels = std::vector<int>{5, 1};
    EXPECT_EQ(r.out, RowsFromTable(coef, {a, c}, request));
    EXPECT_FALSE(QImage(QString::fromStdString(png)).isNull());
}

TEST_F(CliTrend, WritesAPngOrSvgPictureAndKeepsTheEarlierFileWhenTheSaveFails) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string file;
        int width, height; // of a PNG; 0 for SVG
    } cases[] = {
        {"PNG of the default size", {"--png", dir / "t.png"}, dir / "t.png", 1000, 500},
        {"PNG of a given size", {"--png", dir / "t.png", "--size", "640x360"}, dir / "t.png", 640, 360},
#ifdef PELLWIN_SVG_PICTURES
        {"SVG", {"--svg", dir / "t.svg", "--from", "2001-05-24T01:01"}, dir / "t.svg", 0, 0},
#endif
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        // The picture file already holds "earlier", so a successful run must replace it.
        WriteFile(t.file, "earlier");
        std::vector<std::string> args = {"trend", "--channel", "5", "--channel", "2F", "--channel", "1"};
        args.insert(args.end(), t.options.begin(), t.options.end());
        args.insert(args.end(), {a, b, c});
        const Outcome r = cli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string bytes = ReadFile(t.file);
        if (t.width) {
            const QImage image(QString::fromStdString(t.file));
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.size(), QSize(t.width, t.height));
            // Three lines in their colours: blue, red and green pixels.
            std::set<QRgb> colours;
            // Every pixel is scanned; only the presence of each colour is checked, not where it
            // lies.
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    colours.insert(image.pixel(x, y));
            for (QRgb want : {qRgb(0, 0, 255), qRgb(200, 0, 0), qRgb(0, 128, 0)})
                EXPECT_TRUE(colours.count(want)) << std::hex << want;
        } else {
            EXPECT_TRUE(Contains(bytes, "<svg")) << bytes.substr(0, 200);
            EXPECT_TRUE(Contains(bytes, "A main 5 [V]"));
        }
    }
    expectFailedPictureSaveKeepsTheEarlier({"trend", "--channel", "5"}, a);
#ifndef PELLWIN_SVG_PICTURES
    // A build without Qt SVG says so and writes nothing.
    WriteFile(dir / "t.svg", "earlier");
    const Outcome svg = cli({"trend", "--channel", "5", "--svg", dir / "t.svg", a});
    EXPECT_EQ(svg.status, 2);
    EXPECT_TRUE(Contains(svg.err, "--svg: this build of pellwin-cli draws no SVG pictures")) << svg.err;
    EXPECT_EQ(ReadFile(dir / "t.svg"), "earlier");
#endif
}

// A view saved by the Trend window: its files (one by one and a folder of
// them), channels, payload and range, each overridden by the command line.
TEST_F(CliTrend, ViewGivesTheFilesChannelsAndRangeAndTheCommandLineOverridesThem) {
    // The folder holds b and c under new names, one with an upper-case .WOD extension, beside a
    // text file. The expected files show the tool takes both WOD files and not notes.txt.
    fs::create_directory(dir / "passes");
    const std::string b2 = dir / "passes/b.wod";
    const std::string c2 = dir / "passes/c.WOD";
    fs::copy_file(b, b2);
    fs::copy_file(c, c2);
    WriteFile(dir / "passes/notes.txt", "not a WOD file, and not taken for one");
    core::SavedView v;
    v.files = {a};
    v.folders = {dir / "passes"};
    v.channels = {5, 0x2F};
    // The saved range has fractional seconds; the expected requests take 3719.5 as 3720 and
    // 3870.25 as 3870.
    v.timeRange = std::make_pair(kMay24 + 3719.5, kMay24 + 3870.25);
    const std::string view = dir / "year.pellwin-view";
    ASSERT_TRUE(core::SaveViewFile(view, v).ok);

    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::vector<std::string> files;
        std::string payload;
        std::vector<int> channels;
        std::optional<std::int64_t> from, to;
    } cases[] = {
        {"the view as saved", {"--stats"}, {a, b2, c2}, "A", {5, 0x2F}, kMay24 + 3720, kMay24 + 3870},
        {"channels", {"--channel", "1"}, {a, b2, c2}, "A", {1}, kMay24 + 3720, kMay24 + 3870},
        // c.WOD only: the other files hold channel 2F, which payload B lacks.
        {"payload, channels and files", {"--payload", "B", "--channel", "5", c2}, {c2}, "B", {5}, kMay24 + 3720,
         kMay24 + 3870},
        {"files", {a}, {a}, "A", {5, 0x2F}, kMay24 + 3720, kMay24 + 3870},
        {"--from replaces the range", {"--from", "2001-05-24T01:04:00Z"}, {a, b2, c2}, "A", {5, 0x2F},
         kMay24 + 3840, {}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        // Options after --view override the view, case by case: channels, payload, files or range.
        // --from alone also drops the view's upper bound, since that case expects no end.
        std::vector<std::string> args = {"trend", "--view", view};
        args.insert(args.end(), t.options.begin(), t.options.end());
        expectRows(args, t.files, t.payload, t.channels, t.from, t.to);
    }

    // The view's payload decides which table the channels belong to.
    v.payload = "B";
    v.files = {c2};
    v.folders = {};
    v.channels = {0x2A, 5};
    ASSERT_TRUE(core::SaveViewFile(view, v).ok);
    // A channel the view's payload lacks, when given on the command line, is an error with status
    // 2.
    const Outcome onB = cli({"trend", "--view", view, "--channel", "2A"});
    EXPECT_EQ(onB.status, 2);
    EXPECT_TRUE(Contains(onB.err, "payload B has no channel 2A")) << onB.err;
    core::TableRequest request;
    request.payload = core::Payload::B;
    request.channels = std::vector<int>{5}; // 2A is no channel of B: passed over
    request.from = kMay24 + 3720;
    request.to = kMay24 + 3870;
    // The same channel held only in the saved view is passed over: the rows hold channel 5 alone.
    EXPECT_EQ(cli({"trend", "--view", view}).out, RowsFromTable(coef, {c2}, request));
}

TEST_F(CliTrend, AViewWithMissingFilesNamesThemOnceAndUsesTheRest) {
    core::SavedView v;
    v.files = {a, dir / "gone.wod"};
    v.folders = {dir / "gone folder"};
    v.channels = {5};
    v.windowSize = std::make_pair(640, 360);
    const std::string view = dir / "v.pellwin-view";
    ASSERT_TRUE(core::SaveViewFile(view, v).ok);
    // The view's missing file and folder make the status 1. They are named once in a single list,
    // not again as files that cannot be opened.
    const Outcome r = cli({"trend", "--view", view, "--png", dir / "v.png"});
    EXPECT_EQ(r.status, 1);
    // Standard error is text: CR LF on Windows.
    const std::string err = WithoutCr(r.err);
    // The list follows a blank line, one path per line, the view's files before its folders.
    EXPECT_TRUE(err.starts_with("pellwin-cli: error: These files of the view " + view +
                                  " are missing and were left out:\n\n" + dir / "gone.wod" + "\n" + dir /
                                  "gone folder\n"))
        << err;
    EXPECT_FALSE(Contains(r.err, "Unable to open")) << r.err;
    core::TableRequest request;
    request.channels = std::vector<int>{5};
    EXPECT_EQ(r.out, RowsFromTable(coef, {a}, request));
    // The picture takes the size of the window the view was saved from.
    EXPECT_EQ(QImage(QString::fromStdString(dir / "v.png")).size(), QSize(640, 360));
}

// A view with a higher version and a file that is no view at all are both refused with status 1,
// nothing printed and the file named. A view that does not exist is an open error.
TEST_F(CliTrend, AViewThatIsNoneOrNewerIsRefusedNamingTheFile) {
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {
        {"{\"version\": 7, \"files\": []}", "was saved by a newer Pellwin"},
        {"not a view", "is not a Pellwin view"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.text);
        WriteFile(dir / "bad.pellwin-view", t.text);
        const Outcome r = cli({"trend", "--view", dir / "bad.pellwin-view", a});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(Contains(r.err, "pellwin-cli: error: ")) << r.err;
        EXPECT_TRUE(Contains(r.err, dir / "bad.pellwin-view")) << r.err;
        EXPECT_TRUE(Contains(r.err, t.says)) << r.err;
    }
    const Outcome none = cli({"trend", "--view", dir / "none.pellwin-view"});
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(Contains(none.err, "Unable to open the view " + dir / "none.pellwin-view")) << none.err;
}

} // namespace
