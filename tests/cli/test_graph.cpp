// pellwin-cli graph: the graph window's line and label rows, and its picture.
#include "CliTest.h"

#include "Graph.h"

#include <QImage>

namespace {

using namespace clitest;

// Fixture file: channels 5, 47 and 3, a hundred records from 09:05, with stop 6000 seconds later,
// so at 10:45.
class CliGraph : public Cli {
protected:
    void SetUp() override {
        Cli::SetUp();
        Wod w;
        w.start = kMay24 + 9 * 3600 + 5 * 60; // 09:05:00
        w.stop = w.start + 6000;
        w.channels = {5, 47, 3};
        w.records = Records(3, 100);
        file = wod("graph.wod", w);
    }
    std::string file;
};

// Each --line is slot=position, both counted from 1; selection holds, for slots 1 to 5, the
// position counted from 0 or -1 for none, so 5=2 and 2=2 give {-1,1,-1,-1,1}. Rows come out in
// slot order whatever the argument order.
TEST_F(CliGraph, PrintsTheLineAndLabelRowsOfTheCore) {
    struct Case {
        const char* payload;
        std::vector<std::string> lines;
        std::array<int, core::kGraphSlots> selection;
        std::string lineRows;
    };
    // Two slots may show one channel; payload B's unit is mA where A's is V.
    const Case cases[] = {
        {"A", {"1=1", "3=3"}, {0, -1, 2, -1, -1}, "Line 1\tA main 5\tV\nLine 3\tA main 3\tV\n"},
        {"A", {"5=2", "2=2"}, {-1, 1, -1, -1, 1}, "Line 2\tA canlan 47\tdegC\nLine 5\tA canlan 47\tdegC\n"},
        {"B", {"4=1"}, {-1, -1, -1, 0, -1}, "Line 4\tB main 5\tmA\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lineRows);
        std::vector<std::string> args = {"graph", "--payload", c.payload};
        for (const auto& l : c.lines)
            args.insert(args.end(), {"--line", l});
        args.push_back(file);
        const Outcome r = cli(args);
        EXPECT_EQ(r.status, 0) << r.err;

        auto g = CoreRead(coef, file, c.payload);
        const core::GraphModel model = core::BuildGraph(*g, c.selection);
        ASSERT_FALSE(model.error);
        // Value labels come from the core model; the time labels are fixed: 25 minutes apart from
        // 09:05 to 10:45, with the date only on the first and last.
        std::string expected = c.lineRows + "Value labels";
        for (const auto& v : model.valueLabels)
            expected += "\t" + v;
        expected += "\nTime labels\t24.05.2001- 09:05\t09:30\t09:55\t10:20\t24.05.2001- 10:45\n";
        EXPECT_EQ(r.out, expected);
    }
}

// --png writes a PNG of 800 by 500 unless --size asks otherwise; the signature is checked and the
// picture decoded to read its size.
TEST_F(CliGraph, WritesAPictureOfTheAskedSize) {
    struct Case {
        std::vector<std::string> size;
        int width, height;
    };
    const Case cases[] = {{{"--size", "640x400"}, 640, 400}, {{}, 800, 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const std::string png = dir / ("graph-" + std::to_string(c.width) + ".png");
        std::vector<std::string> args = {"graph", "--line", "1=1", "--line", "2=3", "--png", png};
        args.insert(args.end(), c.size.begin(), c.size.end());
        args.push_back(file);
        const Outcome r = cli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadFile(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
        const QImage image(QString::fromStdString(png));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), c.width);
        EXPECT_EQ(image.height(), c.height);
    }
    expectFailedPictureSaveKeepsTheEarlier({"graph", "--line", "1=1"}, file);
}

TEST_F(CliGraph, RefusesAGraphWithoutLinesAsAUsageErrorAndAPositionTheFileLacks) {
    const Outcome none = cli({"graph", file});
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.out, "");
    EXPECT_TRUE(Contains(none.err, "usage error: graph needs at least one --line")) << none.err;

    const std::string png = dir / "never.png";
    const Outcome beyond = cli({"graph", "--line", "1=1", "--line", "2=4", "--png", png, file});
    EXPECT_EQ(beyond.status, 1);
    EXPECT_EQ(beyond.out, "");
    EXPECT_TRUE(Contains(beyond.err, "line 2 asks for channel position 4")) << beyond.err;
    EXPECT_TRUE(Contains(beyond.err, "1 to 3")) << beyond.err;
    EXPECT_FALSE(fs::exists(png));

    const Outcome unreadable = cli({"graph", "--line", "1=1", dir / "missing.wod"});
    EXPECT_EQ(unreadable.status, 1);
    EXPECT_TRUE(Contains(unreadable.err, dir / "missing.wod")) << unreadable.err;
}

} // namespace
