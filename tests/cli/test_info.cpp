// pellwin-cli info: the eight lines of the WOD data file window, from a file
// or a pipe, in the locale's date and time form.
#include "CliTest.h"

#include "SystemLocale.h"
#include "TextForms.h"

#include <QLocale>

namespace {

using namespace clitest;

TEST_F(Cli, InfoPrintsTheEightLinesOfTheWodDataFileWindow) {
    // Each case pairs a WOD file with the whole standard output expected of info on it. "%P"
    // stands where the tool prints the path, which is known only once the file is written.
    struct Case {
        const char* name;
        Wod file;
        std::string expected; // with %P for the path
    };
    Wod threeChannels;
    // Channel 200 is no channel of payload A. The list prints it as 63, the hex of the invalid
    // channel marker 99, while 5 and 31 print in hex as 5 and 1F.
    threeChannels.channels = {5, 200, 31};
    threeChannels.records = Records(3, 3);
    threeChannels.trailing = "\x01\x02\x03"; // half a record: not counted
    Wod noChannels;
    // Estimated Record Count is the header's span over its interval, not a count of records. Here
    // 600 s / 30 = 20 although the file holds none; for three.wod it is 120 s / 60 = 2, although
    // that file holds 3.
    noChannels.start = kMay24 + 3600;
    noChannels.stop = kMay24 + 3600 + 600;
    noChannels.interval = 30;
    noChannels.trailing = "spare bytes";
    const Case cases[] = {
        {"three.wod", threeChannels,
         "WOD Data File: %P\nWOD Start Time: 5/24/2001 0:00:00\nWOD Stop Time: 5/24/2001 0:02:00\n"
         "Collection Interval: 60\nNumber of Channels: 3\nEstimated Record Count: 2\n"
         "Channel List: 5, 63, 1F, \nRecords Read: 3\n"},
        {"none.wod", noChannels,
         "WOD Data File: %P\nWOD Start Time: 5/24/2001 1:00:00\nWOD Stop Time: 5/24/2001 1:10:00\n"
         "Collection Interval: 30\nNumber of Channels: 0\nEstimated Record Count: 20\n"
         "Channel List: \nRecords Read: 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = wod(c.name, c.file);
        std::string expected = c.expected;
        // Each expected text must hold "%P", or find returns npos and replace throws.
        expected.replace(expected.find("%P"), 2, path);
        const Outcome r = cli({"info", path});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, expected);
    }
}

TEST_F(Cli, InfoWarnsAboutAForeignChannelAndStrictRefusesTheFile) {
    Wod w;
    w.channels = {5, 200, 31};
    w.records = Records(3, 2);
    const std::string path = wod("foreign.wod", w);

    // Without --strict, a channel the payload lacks is a warning on standard error and the listing
    // still goes out with status 0. With --strict the same finding is an error: status 1 and
    // nothing on standard output.
    const Outcome lenient = cli({"info", path});
    EXPECT_EQ(lenient.status, 0);
    EXPECT_TRUE(Contains(lenient.err, "warning")) << lenient.err;
    EXPECT_TRUE(Contains(lenient.err, "position 2 holds channel number 200")) << lenient.err;

    const Outcome strict = cli({"info", "--strict", path});
    EXPECT_EQ(strict.status, 1);
    EXPECT_EQ(strict.out, "");
    EXPECT_TRUE(Contains(strict.err, "error")) << strict.err;
    EXPECT_TRUE(Contains(strict.err, "position 2 holds channel number 200")) << strict.err;

    // Channel 41 is the last one of payload B, 42 the first it lacks.
    w.channels = {41, 42};
    w.records = Records(2, 2);
    const std::string forB = wod("b.wod", w);
    // Under payload B, 41 prints in hex as 29, and 42, which B lacks, prints as 63, the marker.
    const Outcome b = cli({"info", "--payload", "B", forB});
    EXPECT_EQ(b.status, 0);
    EXPECT_TRUE(Contains(b.out, "Channel List: 29, 63, \n")) << b.out;
    EXPECT_TRUE(Contains(b.err, "position 2 holds channel number 42")) << b.err;
}

// A WOD file read from a pipe: the tool reads its input once, so the header,
// the channel questions and every record come from that one pass.
TEST_F(Cli, InfoReadsAWodFileFromAPipe) {
#ifdef _WIN32
    GTEST_SKIP() << "/dev/stdin is POSIX; on Windows the table reads standard input as -";
#endif
    Wod w;
    w.channels = {5, 200, 31, 250};
    w.records = Records(4, 5000); // more than one pipe buffer
    const std::string path = wod("piped.wod", w);
    const Outcome direct = cli({"info", path});
    ASSERT_EQ(direct.status, 0) << direct.err;

    // The fourth argument names the file fed to standard input, so the tool gets the WOD file only
    // through /dev/stdin.
    const Outcome piped = RunProgram(kCli, {"--coefficients", coef, "info", "/dev/stdin"}, "LC_ALL=C", path);
    EXPECT_EQ(piped.status, 0) << piped.err;
    std::string expected = direct.out;
    // Only the path may differ: the first line names /dev/stdin instead of the file.
    expected.replace(expected.find(path), path.size(), "/dev/stdin");
    EXPECT_EQ(piped.out, expected);
    EXPECT_TRUE(Contains(piped.out, "Records Read: 5000\n")) << piped.out;
    EXPECT_TRUE(Contains(piped.err, "position 2 holds channel number 200")) << piped.err;
    EXPECT_TRUE(Contains(piped.err, "position 4 holds channel number 250")) << piped.err;
}

TEST_F(Cli, InfoUsesTheDateAndTimeSeparatorsOfTheSystemLocale) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows programs take the locale from the user's regional settings, not from LC_ALL";
#endif
    Wod w;
    w.channels = {1};
    w.records = Records(1, 2);
    const std::string path = wod("de.wod", w);
    const core::LocaleSeparators german = SeparatorsOf(QLocale(QLocale::German, QLocale::Germany));
    // If German also used "/", the check below could not tell the locales apart.
    ASSERT_NE(german.dateSeparator, "/");

    const Outcome r = cli({"info", path}, "LC_ALL=de_DE.UTF-8");
    EXPECT_EQ(r.status, 0) << r.err;
    // The expected start line comes from the core's own formatter with the German separators, so
    // only the separators are under test, not a fixed spelling.
    EXPECT_TRUE(Contains(r.out, "WOD Start Time: " + core::FormatMDYHMS(37035.0, german) + "\n")) << r.out;
}

} // namespace
