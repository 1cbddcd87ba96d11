// Limits: the state of a value at and around each limit, the limits file and
// its errors, and the crossings found over many files.
#include "CoreFixtures.h"
#include "FixedZone.h"
#include "FileIo.h"
#include "Limits.h"
#include "SafeSave.h"
#include "TimeZone.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <limits>

namespace pellwin {

// GoogleTest picks up a PrintTo overload found by argument-dependent lookup, so a failing
// comparison of Crossing vectors prints each run as channel, state, start..end, record count and
// extreme instead of raw bytes.
inline void PrintTo(const Crossing& c, std::ostream* out) {
    *out << "{" << ChannelText(c.channel) << " " << StateText(c.state) << " " << IsoTimeText(c.start) << ".."
         << IsoTimeText(c.end) << " " << c.records << " " << c.extreme << "}";
}

} // namespace pellwin

namespace pellwin::test {
namespace {

// NaN marks "no limit" for the Limits helper below, because no real limit value can be NaN, so no
// real limit is mistaken for it.
constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

// Builds a ChannelLimits from four positional limits, leaving each optional empty where kNone is
// given; for example, Limits(kNone, kNone, 42, 45, 3) sets only yellowHigh and redHigh, with
// persistence 3.
ChannelLimits Limits(float redLow, float yellowLow, float yellowHigh, float redHigh, int persistence = 1) {
    ChannelLimits l;
    // The isnan test is needed because NaN never compares equal to itself, so comparing v with
    // kNone would never match.
    auto set = [](std::optional<float>& slot, float v) {
        if (!std::isnan(v))
            slot = v;
    };
    set(l.redLow, redLow);
    set(l.yellowLow, yellowLow);
    set(l.yellowHigh, yellowHigh);
    set(l.redHigh, redHigh);
    l.persistence = persistence;
    return l;
}

// Up and Down step to the adjacent representable float, so the cases probe one step either side of
// a limit; for example, Up(40) is the smallest float above 40 and must already read YellowHigh.
float Up(float v) { return std::nextafter(v, std::numeric_limits<float>::infinity()); }
float Down(float v) { return std::nextafter(v, -std::numeric_limits<float>::infinity()); }

// The table expects a value exactly on a limit to belong to the inner state: -30 is YellowLow, -20
// and 40 are Within, and 50 is YellowHigh. Only a value strictly past a limit moves outward.
TEST(LimitState, AtAndAroundEachLimit) {
    using S = LimitState;
    const ChannelLimits all = Limits(-30, -20, 40, 50);
    // Without low limits, even -1e30 must read Within.
    const ChannelLimits highOnly = Limits(kNone, kNone, 42, 45);
    // With only red limits, values between them are Within, and the first step past either red
    // limit goes straight to red.
    const ChannelLimits redOnly = Limits(-5, kNone, kNone, 5);
    // Equal yellow limits allow exactly one value; one float step either way leaves it.
    const ChannelLimits oneLimit = Limits(kNone, 10, 10, kNone); // yellow low and high equal
    struct Case {
        const char* what;
        // This is a reference, so the limits objects declared above must outlive the cases array,
        // which they do within this test.
        const ChannelLimits& limits;
        float value;
        S state;
    };
    const Case cases[] = {
        {"below red low", all, Down(-30), S::RedLow},
        {"at red low", all, -30, S::YellowLow},
        {"above red low", all, Up(-30), S::YellowLow},
        {"below yellow low", all, Down(-20), S::YellowLow},
        {"at yellow low", all, -20, S::Within},
        {"above yellow low", all, Up(-20), S::Within},
        {"below yellow high", all, Down(40), S::Within},
        {"at yellow high", all, 40, S::Within},
        {"above yellow high", all, Up(40), S::YellowHigh},
        {"below red high", all, Down(50), S::YellowHigh},
        {"at red high", all, 50, S::YellowHigh},
        {"above red high", all, Up(50), S::RedHigh},
        {"no low limits", highOnly, -1e30f, S::Within},
        {"high side only, yellow", highOnly, 43, S::YellowHigh},
        {"high side only, red", highOnly, Up(45), S::RedHigh},
        {"red without yellow, low", redOnly, Down(-5), S::RedLow},
        {"red without yellow, at", redOnly, -5, S::Within},
        {"red without yellow, high", redOnly, Up(5), S::RedHigh},
        {"one value allowed", oneLimit, 10, S::Within},
        {"just under it", oneLimit, Down(10), S::YellowLow},
        {"just over it", oneLimit, Up(10), S::YellowHigh},
    };
    // The case text streamed after the expectation names which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(StateOf(c.limits, c.value), c.state) << c.what;
}

// ------------------------------------------------------------ the file

TEST(LimitsFile, GoodLinesCommentsBlanksTabsAndLineEnds) {
    // The text mixes CRLF and LF endings, a comment line, an empty line, a whitespace-only line,
    // tab separators, a lower-case hex channel, "-" for an absent limit, an optional persistence,
    // a trailing comment, and signed and exponent number forms. The last line has no line end. The
    // second argument is the name used in problem messages.
    const LimitsFile f = ParseLimits("# payload channel red-low yellow-low yellow-high red-high [persistence]\r\n"
                                     "A 17 -30 -20 40 50\r\n"
                                     "\n"
                                     "   \t\n"
                                     "A\t1f  -  -  42  45  3   # lower-case hex, trailing comment\n"
                                     "B 2 9.0 10.5 14.5 16.0\n"
                                     "B 0 +1 1.5e1 2E1 .5e2", // no line end at the end
                                     "lim");
    // An empty problems text means every non-comment line was accepted.
    EXPECT_EQ(f.problems, "");
    // Asserted first so the dereference on the next line cannot touch a null pointer if parsing
    // lost the line.
    ASSERT_NE(f.table.find(Payload::A, 0x17), nullptr);
    // Channels are hexadecimal: "17" is channel 0x17, not 17.
    EXPECT_EQ(*f.table.find(Payload::A, 0x17), Limits(-30, -20, 40, 50));
    EXPECT_EQ(*f.table.find(Payload::A, 0x1F), Limits(kNone, kNone, 42, 45, 3));
    EXPECT_EQ(*f.table.find(Payload::B, 2), Limits(9, 10.5, 14.5, 16));
    // "+1", "1.5e1", "2E1" and ".5e2" read as 1, 15, 20 and 50.
    EXPECT_EQ(*f.table.find(Payload::B, 0), Limits(1, 15, 20, 50));
    // Payloads keep separate tables: channel 0x17 of A does not appear under B.
    EXPECT_EQ(f.table.find(Payload::B, 0x17), nullptr);
    // The channels of payload A come back as 0x17 then 0x1F, which is both their file order and
    // their numeric order here.
    EXPECT_EQ(f.table.channels(Payload::A), (std::vector<int>{0x17, 0x1F}));
    // The limits are the single-precision numbers nearest the texts.
    EXPECT_EQ(*ParseLimits("A 0 - - 0.1 -", "lim").table.find(Payload::A, 0)->yellowHigh, 0.1f);
}

TEST(LimitsFile, EachBadLineIsNamedWithItsReasonAndLeftOut) {
    struct Case {
        std::string line;
        std::string reason;
    };
    // The expected reasons are prefixes of the messages. Payloads are only upper-case A or B.
    // Channels run 0 to 3E for A and 0 to 29 for B. Limits must be finite, fit a float (its range
    // ends near 3.4e38, so 1e39 is refused) and rise from left to right. Persistence must be a
    // whole number from 1 to 2147483647.
    const Case cases[] = {
        {"A 17 -30 -20 40", "it has 5 fields; a line gives the payload, the channel, four limits and, if wanted, the "
                            "persistence"},
        {"A 17 -30 -20 40 50 1 2", "it has 8 fields;"},
        {"C 17 -30 -20 40 50", "the payload is \"C\"; it must be A or B"},
        {"a 17 -30 -20 40 50", "the payload is \"a\"; it must be A or B"},
        {"A 1G -30 -20 40 50", "the channel \"1G\" is no channel number; write it in hexadecimal"},
        {"A -1 -30 -20 40 50", "the channel \"-1\" is no channel number"},
        {"A 3F -30 -20 40 50", "payload A has no channel 3F; its channels are 0 to 3E"},
        {"B 2A -30 -20 40 50", "payload B has no channel 2A; its channels are 0 to 29"},
        {"A 17 -30 -20,5 40 50", "the yellow-low limit \"-20,5\" is no number; write a number with \".\" as the "
                                 "decimal point, or - for no limit"},
        {"A 17 -30 -20 inf 50", "the yellow-high limit \"inf\" is no number"},
        {"A 17 -30 -20 40 nan", "the red-high limit \"nan\" is no number"},
        {"A 17 -- -20 40 50", "the red-low limit \"--\" is no number"},
        {"A 17 -30 -20 40 1e39", "the red-high limit 1e39 lies beyond the single-precision range"},
        {"A 17 -20 -30 40 50", "the yellow-low limit -30 is below the red-low limit -20; the limits must rise from "
                               "left to right"},
        {"A 17 -30 - 40 -31", "the red-high limit -31 is below the red-low limit -30"},
        {"A 17 - - 50 40", "the red-high limit 40 is below the yellow-high limit 50"},
        {"A 17 -30 -20 40 50 0", "the persistence \"0\" is no whole number of records from 1 to 2147483647"},
        {"A 17 -30 -20 40 50 2.5", "the persistence \"2.5\" is no whole number"},
        {"A 17 -30 -20 40 50 2147483648", "the persistence \"2147483648\" is no whole number"},
    };
    for (const Case& c : cases) {
        // The path given as the file name appears verbatim in the message header.
        const LimitsFile f = ParseLimits("B 1 - - - 5\n" + c.line + "\n", "/x/rudlimits");
        EXPECT_EQ(f.problems.rfind("These lines of the limits file /x/rudlimits are left out:\nline 2: " + c.reason, 0), 0u)
            << c.line << "\n" << f.problems;
        // The bad line adds nothing for A 0x17, while B 1 from the good first line is still
        // present.
        EXPECT_EQ(f.table.find(Payload::A, 0x17), nullptr) << c.line;
        EXPECT_NE(f.table.find(Payload::B, 1), nullptr) << c.line;
    }
}

TEST(LimitsFile, OneMessageNamesEveryBadLineIncludingASecondLineForAChannel) {
    const LimitsFile f = ParseLimits("A 17 -30 -20 40 50\n"
                                     "A 17 -1 0 1 2\n"    // the same channel again
                                     "# a comment\n"
                                     "A 5 x - - -\n"
                                     "B 17 -1 0 1 2\n"    // payload B's channel 17 is another channel
                                     "A 017 -1 0 1 2\n",  // channel 17 once more, with a leading zero
                                     "lim");
    // The messages are joined by newlines, each ends with a period, and nothing follows the last
    // one.
    EXPECT_EQ(f.problems, "These lines of the limits file lim are left out:\n"
                          "line 2: payload A channel 17 already has its limits on line 1.\n"
                          "line 4: the red-low limit \"x\" is no number; write a number with \".\" as the decimal "
                          "point, or - for no limit.\n"
                          "line 6: payload A channel 17 already has its limits on line 1.");
    EXPECT_EQ(*f.table.find(Payload::A, 0x17), Limits(-30, -20, 40, 50)); // the first line holds
    EXPECT_NE(f.table.find(Payload::B, 0x17), nullptr);
    // A line with any bad field adds no limits at all for its channel.
    EXPECT_EQ(f.table.find(Payload::A, 5), nullptr);
}

// With neither file present, nothing is found. With only rudlimits.txt present, that file is used.
// Once rudlimits also exists, it is preferred, and its table is the one returned.
TEST(LimitsFile, FoundAsRudlimitsElseRudlimitsTxtInTheProgramFolder) {
    TempDir dir;
    EXPECT_FALSE(FindLimitsFile(dir.path().string()));
    WriteFile(dir.file("rudlimits.txt"), std::string("A 1 - - - 2\n"));
    auto found = FindLimitsFile(dir.path().string());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path, dir.file("rudlimits.txt"));
    WriteFile(dir.file("rudlimits"), std::string("A 2 - - - 2\n"));
    found = FindLimitsFile(dir.path().string());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path, dir.file("rudlimits"));
    EXPECT_NE(found->table.find(Payload::A, 2), nullptr);

    std::string error;
    // Opening a missing file fails with the system's text for a missing file in the error message.
    EXPECT_FALSE(ReadLimitsFile(dir.file("none"), error));
    EXPECT_EQ(error, "Unable to open the limits file " + dir.file("none") + ": No such file or directory.");
}

TEST(LimitsFile, LoadedAtStartWithOneWarningForItsBadLinesAndNothingWithoutAFile) {
    TempDir dir;
    ModGlobal g;
    TestHost host;
    LoadLimits(g, dir.path().string(), host);
    EXPECT_TRUE(g.limits.empty());
    EXPECT_TRUE(host.messages().empty());

    WriteFile(dir.file("rudlimits"), std::string("A 1 - - - 2\nA 2 - - 3 2\nA 3 0 1 2 3\n"));
    LoadLimits(g, dir.path().string(), host);
    EXPECT_NE(g.limits.find(Payload::A, 1), nullptr);
    EXPECT_NE(g.limits.find(Payload::A, 3), nullptr);
    const std::vector<Message> messages = host.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Limits File");
    EXPECT_EQ(messages[0].icon, Icon::Warning);
    EXPECT_NE(messages[0].text.find("line 2: the red-high limit 2 is below the yellow-high limit 3;"), std::string::npos)
        << messages[0].text;
}

// ------------------------------------------------------------ crossings

constexpr std::int64_t kT0 = kMay24;

// Channel 1 of payload A reads its raw sample as the value; channel 2 the
// square of it; channel 3 a thousandth of it.
struct Check {
    // Owns the folder that holds the written WOD files for as long as the Check lives.
    TempDir dir;
    ModGlobal g;
    // Only channel 1 of payload A starts with limits; individual tests add limits for other
    // channels or payloads.
    LimitsTable limits;
    // Collects file paths in the order add is called, which is the order CheckLimits receives
    // them.
    CheckRequest request;

    Check() {
        g.CoefA[1] = {" 1", "BATT TEMP", 0, 1, 0, 0, 0, 0, "DEG C"};
        g.CoefA[2] = {" 2", "SQUARE", 1, 0, 0, 0, 0, 0, "X"};
        g.CoefA[3] = {" 3", "MILLI", 0, 0.001, 0, 0, 0, 0, "V"};
        limits.set(Payload::A, 1, Limits(-30, -20, 40, 50));
    }
    // A file of one channel and these samples, `interval` seconds apart from `start`.
    std::string add(const std::string& name, std::int64_t start, int interval, const std::vector<std::int16_t>& samples,
                    std::uint8_t channel = 1) {
        // The start time is narrowed to 32 bits and the interval to 16 bits, so both must fit
        // those widths.
        WodFile file(static_cast<std::int32_t>(start), static_cast<std::int32_t>(start), static_cast<std::uint16_t>(interval),
                     {channel});
        // With one channel, each record holds a single sample.
        for (const std::int16_t s : samples)
            file.record({s});
        const std::string path = dir.file(name);
        file.write(path);
        request.paths.push_back(path);
        return path;
    }
    std::vector<Crossing> run() {
        const CheckReport report = CheckLimits(g, limits, request);
        // GoogleTest evaluates the streamed message only when the expectation fails, so front() is
        // called only on a non-empty errors list.
        EXPECT_TRUE(report.errors.empty()) << report.errors.front();
        return report.crossings;
    }
};

using S = LimitState;
// Builds a Crossing in field order: channel, state, first record's time, last record's time,
// record count, and extreme value. The channel defaults to 1 to match Check.
Crossing Span(S state, std::int64_t start, std::int64_t end, std::int64_t records, float extreme, int channel = 1) {
    return {channel, state, start, end, records, extreme};
}

// Records fall every 60 s. The 41,45 pair is YellowHigh with extreme 45, and the 55,51 pair is
// RedHigh with extreme 55. The lone 41 starts a new run because the state changed. The low runs
// keep their lowest values, -25 and -40. The final 40 and -20 sit on limits and are therefore
// Within.
TEST(Crossings, RunsEndWhereTheStateChangesAndHoldTheirExtremes) {
    Check c;
    //              0   1   2   3   4   5    6    7   8   9   10  11
    c.add("a.wod", kT0, 60, {0, 41, 45, 55, 51, 41, -21, -25, -31, -40, 40, -20});
    EXPECT_EQ(c.run(), (std::vector<Crossing>{
                           Span(S::YellowHigh, kT0 + 60, kT0 + 120, 2, 45),
                           Span(S::RedHigh, kT0 + 180, kT0 + 240, 2, 55),
                           Span(S::YellowHigh, kT0 + 300, kT0 + 300, 1, 41),
                           Span(S::YellowLow, kT0 + 360, kT0 + 420, 2, -25),
                           Span(S::RedLow, kT0 + 480, kT0 + 540, 2, -40),
                       }));
}

// The runs have lengths 1, 2 and 3, in that order. A persistence of p drops runs shorter than p,
// which are exactly the first p-1 expected entries.
TEST(Crossings, PersistenceLeavesOutShorterRuns) {
    for (const int persistence : {1, 2, 3}) {
        Check c;
        c.limits.set(Payload::A, 1, Limits(-30, -20, 40, 50, persistence));
        c.add("a.wod", kT0, 60, {41, 0, 42, 43, 0, 44, 45, 46});
        std::vector<Crossing> expected = {Span(S::YellowHigh, kT0, kT0, 1, 41),
                                          Span(S::YellowHigh, kT0 + 120, kT0 + 180, 2, 43),
                                          Span(S::YellowHigh, kT0 + 300, kT0 + 420, 3, 46)};
        expected.erase(expected.begin(), expected.begin() + (persistence - 1));
        EXPECT_EQ(c.run(), expected) << "persistence " << persistence;
    }
}

// Records join one run when the gap is at most three of the longer interval of the two files. The
// first file ends at T0+60. A second file starting at T0+240 (gap 180, which is 3×60) joins, while
// T0+241 splits. With a 120 s interval, a start at T0+420 (gap 360, which is 3×120) joins, while
// T0+421 splits.
TEST(Crossings, AcrossFilesAGapAMissingChannelAndABoundaryThatIsNoGapEndOrJoinRuns) {
    struct Case {
        const char* what;
        std::int64_t secondStart;
        int secondInterval;
        std::vector<Crossing> expected;
    };
    // The first file: 41 at T0 and T0+60. The second: 42 at its start and one
    // interval later.
    const Case cases[] = {
        {"3 intervals apart: one run", kT0 + 240, 60, {Span(S::YellowHigh, kT0, kT0 + 300, 4, 42)}},
        {"more than 3 intervals apart: two runs", kT0 + 241, 60,
         {Span(S::YellowHigh, kT0, kT0 + 60, 2, 41), Span(S::YellowHigh, kT0 + 241, kT0 + 301, 2, 42)}},
        {"the longer interval counts", kT0 + 60 + 360, 120, {Span(S::YellowHigh, kT0, kT0 + 540, 4, 42)}},
        {"beyond 3 of the longer interval", kT0 + 60 + 361, 120,
         {Span(S::YellowHigh, kT0, kT0 + 60, 2, 41), Span(S::YellowHigh, kT0 + 421, kT0 + 541, 2, 42)}},
    };
    for (const Case& k : cases) {
        Check c;
        c.add("a.wod", kT0, 60, {41, 41});
        c.add("b.wod", k.secondStart, k.secondInterval, {42, 42});
        EXPECT_EQ(c.run(), k.expected) << k.what;
    }

    // A file between them without the channel ends the run, even where the
    // records are close together.
    Check c;
    c.add("a.wod", kT0, 60, {41, 41});
    // b.wod holds only channel 3, so channel 1 has no record at T0+120, and the run breaks even
    // though c.wod follows within one interval.
    c.add("b.wod", kT0 + 120, 60, {41}, 3);
    c.add("c.wod", kT0 + 180, 60, {41, 41});
    EXPECT_EQ(c.run(), (std::vector<Crossing>{Span(S::YellowHigh, kT0, kT0 + 60, 2, 41),
                                              Span(S::YellowHigh, kT0 + 180, kT0 + 240, 2, 41)}));
}

// from at T0+90 drops records 0 and 1. to at T0+300 includes record 5 (49) and drops record 6 at
// T0+360. This leaves records 2 to 5: 4 records, extreme 49.
TEST(Crossings, FromAndToCutRunsAtTheirEdges) {
    Check c;
    c.add("a.wod", kT0, 60, {45, 45, 46, 47, 48, 49, 44, 0});
    c.request.from = kT0 + 90;  // between records 1 and 2
    c.request.to = kT0 + 300;   // record 5
    EXPECT_EQ(c.run(), (std::vector<Crossing>{Span(S::YellowHigh, kT0 + 120, kT0 + 300, 4, 49)}));
    // A window of one moment with no record in it (records fall at T0+360 and T0+420) yields no
    // crossings.
    c.request.from = kT0 + 400;
    c.request.to = kT0 + 400;
    EXPECT_EQ(c.run(), std::vector<Crossing>{});
}

// Both files give channel 1 a record at T0. The expected result keeps red.wod's 60 in either path
// order and reports the clash as one disagreement listing red.wod first, yellow.wod second, the
// moment T0 twice, and channel 1.
TEST(Crossings, EqualTimesCountOnceWhateverTheOrderOfTheFilesAndRowsSortByStartThenChannel) {
    Check c;
    c.limits.set(Payload::A, 3, Limits(kNone, kNone, 0.1f, kNone));
    // Two files of one moment: the record of the one whose path sorts first
    // (they begin together) is the record of that moment, in either order.
    c.add("red.wod", kT0, 60, {60});
    c.add("yellow.wod", kT0, 60, {41});
    for (int order = 0; order < 2; ++order) {
        const CheckReport report = CheckLimits(c.g, c.limits, c.request);
        EXPECT_EQ(report.crossings, (std::vector<Crossing>{Span(S::RedHigh, kT0, kT0, 1, 60)}));
        EXPECT_EQ(report.disagreements,
                  (std::vector<Disagreement>{{c.dir.file("red.wod"), c.dir.file("yellow.wod"), kT0, kT0, {1}}}));
        // Swapping the paths repeats the check with the files in the opposite order.
        std::swap(c.request.paths[0], c.request.paths[1]);
    }
    // Crossings that begin together sort by channel, not by their places in
    // the record. Channel 3 reads 100 as 0.1, which equals its limit: within.
    Check d;
    d.limits.set(Payload::A, 3, Limits(kNone, kNone, 0.1f, kNone));
    // The channel table lists 3 before 1. At T0, 100×0.001 equals the 0.1 limit and is Within; at
    // T0+60, 101 gives 0.101 and is YellowHigh. Rows at T0+60 still list channel 1 before channel
    // 3.
    WodFile(kT0, kT0, 60, {3, 1}).record({100, 60}).record({101, 41}).write(d.dir.file("two.wod"));
    d.request.paths = {d.dir.file("two.wod")};
    EXPECT_EQ(d.run(), (std::vector<Crossing>{Span(S::RedHigh, kT0, kT0, 1, 60),
                                              Span(S::YellowHigh, kT0 + 60, kT0 + 60, 1, 41),
                                              Span(S::YellowHigh, kT0 + 60, kT0 + 60, 1, 0.101f, 3)}));
}

// One moment is one record: a pass beside a partial copy of it (from its
// start, a stretch from later on, every other record) gives the crossings of
// the pass alone, whichever order the files come in; where the copy holds
// another value, the pass's counts and the report names the files, the span
// and the channel.
TEST(Crossings, APassAndAPartialCopyOfItGiveTheCrossingsOfThePassAlone) {
    // The pass: 19 records yellow-high (41..), then 2 within.
    std::vector<std::int16_t> pass;
    // Samples cycle through 41..45, so the pass's single YellowHigh run has extreme 45.
    for (int k = 0; k < 19; ++k)
        pass.push_back(static_cast<std::int16_t>(41 + k % 5));
    pass.insert(pass.end(), {0, 0});
    // Copies pass samples from index from up to, but not including, to, in steps of step, putting
    // 55 (red-high) at index other; -1 replaces nothing.
    const auto copy = [&](int from, int to, int step, int other) {
        std::vector<std::int16_t> out;
        for (int k = from; k < to; k += step)
            out.push_back(k == other ? std::int16_t{55} : pass[static_cast<std::size_t>(k)]);
        return out;
    };
    struct Case {
        const char* what;
        int from, step;
        std::vector<std::int16_t> samples;
        std::vector<std::int64_t> otherAt;
    };
    // Each copy starts at T0+from×60 with interval 60×step, so every copied record falls on a
    // moment of the pass. In the last case, index 7 lands at T0+420, where the copy disagrees.
    const Case cases[] = {
        {"the first 10 records", 0, 1, copy(0, 10, 1, -1), {}},
        {"records 5 to 12", 5, 1, copy(5, 13, 1, -1), {}},
        {"every other record from 2", 2, 2, copy(2, 21, 2, -1), {}},
        {"records 5 to 12, record 7 red-high", 5, 1, copy(5, 13, 1, 7), {kT0 + 420, kT0 + 420}},
    };
    Check alone;
    alone.add("pass.wod", kT0, 60, pass);
    const std::vector<Crossing> expected = alone.run();
    // Pins the baseline: 19 records from T0 to T0+1080, extreme 45.
    ASSERT_EQ(expected, (std::vector<Crossing>{Span(S::YellowHigh, kT0, kT0 + 18 * 60, 19, 45)}));
    for (const Case& k : cases)
        for (const bool copyFirst : {false, true}) {
            // The trace labels every failure below with the case and the file order.
            SCOPED_TRACE(testing::Message() << k.what << (copyFirst ? ", the copy first" : ""));
            Check c;
            if (!copyFirst)
                c.add("pass.wod", kT0, 60, pass);
            c.add("pass-copy.wod", kT0 + k.from * 60, 60 * k.step, k.samples);
            if (copyFirst)
                c.add("pass.wod", kT0, 60, pass);
            const CheckReport report = CheckLimits(c.g, c.limits, c.request);
            EXPECT_TRUE(report.errors.empty());
            EXPECT_EQ(report.crossings, expected);
            std::vector<Disagreement> want;
            if (!k.otherAt.empty())
                want.push_back({c.dir.file("pass.wod"), c.dir.file("pass-copy.wod"), k.otherAt[0], k.otherAt[1], {1}});
            EXPECT_EQ(report.disagreements, want);
        }
}

TEST(Crossings, AFileGivenTwiceUnderAnyNameIsReadOnce) {
#ifdef _WIN32
    // GTEST_SKIP ends the test here on Windows; elsewhere the code below runs.
    GTEST_SKIP() << "symbolic links need a privilege on Windows and are not made under Wine";
#endif
    Check c;
    const std::string path = c.add("a.wod", kT0, 60, {41, 42});
    std::filesystem::create_symlink(path, c.dir.file("link.wod"));
    c.request.paths.push_back(c.dir.file("link.wod"));
    // A symbolic link and a "/./" spelling both refer to a.wod, and the result must equal that of
    // the single file.
    c.request.paths.push_back(c.dir.path().string() + "/./a.wod");
    EXPECT_EQ(c.run(), (std::vector<Crossing>{Span(S::YellowHigh, kT0, kT0 + 60, 2, 42)}));
}

// A file that cannot be read, or whose channel table holds a channel number
// the payload does not have, is named and adds no record; the others are
// still checked. The invalid channel marker is no such channel.
TEST(Crossings, AFileThatCannotBeReadOrHoldsAChannelThePayloadLacksIsNamedAndTheOthersAreChecked) {
    Check c;
    // Files of channel 1 and a second channel, one record of 55 (red-high).
    const auto pair = [&c](const std::string& name, std::int64_t start, std::uint8_t second) {
        const auto t = static_cast<std::int32_t>(start);
        WodFile(t, t + 60, 60, {1, second}).record({55, 0}).write(c.dir.file(name));
        c.request.paths.push_back(c.dir.file(name));
    };
    c.add("a.wod", kT0, 60, {41});
    c.request.paths.push_back(c.dir.file("missing.wod"));
    WriteFile(c.dir.file("short.wod"), std::string("abc"));
    c.request.paths.push_back(c.dir.file("short.wod"));
    // 0x3F lies just past payload A's last channel, 3E, so this file is refused and its T0+240
    // record adds nothing.
    pair("foreign.wod", kT0 + 240, 0x3F);
    // A file using the invalid-channel marker is accepted, and its channel 1 record gives the
    // RedHigh run at T0+360.
    pair("marker.wod", kT0 + 360, kInvalidChannel);
    c.add("b.wod", kT0 + 600, 60, {51});
    const CheckReport report = CheckLimits(c.g, c.limits, c.request);
    // The errors come in path order: the missing file, the three-byte file, then the file with the
    // foreign channel. Channel table positions are counted from 1.
    ASSERT_EQ(report.errors.size(), 3u);
    EXPECT_NE(report.errors[0].find(c.dir.file("missing.wod")), std::string::npos) << report.errors[0];
    EXPECT_NE(report.errors[1].find(c.dir.file("short.wod")), std::string::npos) << report.errors[1];
    EXPECT_EQ(report.errors[2], "The file " + c.dir.file("foreign.wod") +
                                    " is no WOD file of payload A: position 2 of its channel table holds channel 3F, "
                                    "which payload A does not have.");
    EXPECT_EQ(report.crossings, (std::vector<Crossing>{Span(S::YellowHigh, kT0, kT0, 1, 41),
                                                       Span(S::RedHigh, kT0 + 360, kT0 + 360, 1, 55),
                                                       Span(S::RedHigh, kT0 + 600, kT0 + 600, 1, 51)}));

    // Payload B lacks 2A to 3E, channels of payload A.
    Check b;
    b.limits.set(Payload::B, 1, Limits(-30, -20, 40, 50));
    b.request.payload = Payload::B;
    // 0x2A is a valid payload A channel but lies past payload B's last channel, 29.
    b.add("a.wod", kT0, 60, {41}, 0x2A);
    const CheckReport refused = CheckLimits(b.g, b.limits, b.request);
    ASSERT_EQ(refused.errors.size(), 1u);
    EXPECT_NE(refused.errors[0].find("is no WOD file of payload B: position 1 of its channel table holds channel 2A"),
              std::string::npos)
        << refused.errors[0];
}

// Long files are checked a block of records at a time, and blocks whose
// samples all lie within limits are passed over: runs that cross a block's
// edge, single records deep inside one, and a channel whose values within
// limits are not one stretch of samples must come out as record by record.
TEST(Crossings, LongFilesGiveTheSameRunsAsRecordByRecord) {
    Check c;
    // x*x is at least 100 only for x ≤ -10 or x ≥ 10, so the values within limits come from two
    // separate ranges of raw samples.
    c.limits.set(Payload::A, 2, Limits(kNone, 100, kNone, kNone)); // x*x below 100: |x| < 10
    std::vector<std::int16_t> ones(5000, 0);
    std::vector<std::int16_t> squares(5000, 50);
    // Alternating ±50 squares to 2500 every record, so channel 2 is always within limits while its
    // raw sample flips between the two ranges.
    for (std::size_t k = 0; k < ones.size(); ++k)
        squares[k] = static_cast<std::int16_t>(k % 2 ? 50 : -50);
    for (std::size_t k = 1020; k < 1030; ++k)
        ones[k] = 60;          // across the first block edge
    ones[2500] = -35;          // one record inside a block
    ones[4999] = 41;           // the last record
    squares[3000] = 3;         // between the stretches within limits
    // A 1 s interval makes each record's time T0 plus its index, so the expected times read
    // directly as indices.
    WodFile file(static_cast<std::int32_t>(kT0), static_cast<std::int32_t>(kT0), 1, {1, 2});
    for (std::size_t k = 0; k < ones.size(); ++k)
        file.record({ones[k], squares[k]});
    file.write(c.dir.file("long.wod"));
    c.request.paths = {c.dir.file("long.wod")};
    EXPECT_EQ(c.run(), (std::vector<Crossing>{Span(S::RedHigh, kT0 + 1020, kT0 + 1029, 10, 60),
                                              Span(S::RedLow, kT0 + 2500, kT0 + 2500, 1, -35),
                                              Span(S::YellowLow, kT0 + 3000, kT0 + 3000, 1, 9, 2),
                                              Span(S::YellowHigh, kT0 + 4999, kT0 + 4999, 1, 41)}));
}

TEST(Crossings, CsvRowsInTheTablesForms) {
    Check c;
    c.g.CoefA[1].Desc = "TEMP, \"BATT\"";
    // The header names the CSV columns, and every row, the header included, ends in CRLF.
    EXPECT_EQ(CrossingsHeaderRow(), "channel,description,units,state,start,end,records,extreme\r\n");
    // 992337240 is 2001-06-12T09:14:00Z, and the end lies 1020 s later (17 minutes, 18 records at
    // 60 s). A description containing a comma and quotes is quoted, with inner quotes doubled.
    EXPECT_EQ(CrossingRow(c.g, Payload::A, Span(S::RedHigh, 992337240, 992338260, 18, 52.125f)),
              "1,\"TEMP, \"\"BATT\"\"\",DEG C,red-high,2001-06-12T09:14:00Z,2001-06-12T09:31:00Z,18,52.125\r\n");
    // The float -0.1f is written as -0.1, and time 0 is the Unix epoch.
    EXPECT_EQ(CrossingRow(c.g, Payload::A, Span(S::YellowLow, 0, 0, 1, -0.1f, 3)),
              "3,MILLI,V,yellow-low,1970-01-01T00:00:00Z,1970-01-01T00:00:00Z,1,-0.1\r\n");
    // In local time, as the Trend window's list and export show it, the
    // times carry their offset; in UTC they are check's.
    FixedZone zone("XYZ-2");
    const Crossing run = Span(S::RedHigh, 992337240, 992338260, 18, 52.125f);
    EXPECT_EQ(CrossingRow(c.g, Payload::A, run, TimeZoneChoice::Local),
              "1,\"TEMP, \"\"BATT\"\"\",DEG C,red-high,2001-06-12T11:14:00+02:00,2001-06-12T11:31:00+02:00,18,52.125\r\n");
    // Leaving out the zone choice gives the same row as choosing UTC.
    EXPECT_EQ(CrossingRow(c.g, Payload::A, run, TimeZoneChoice::Utc), CrossingRow(c.g, Payload::A, run));
}

// The Trend window's Export Crossings: check's CSV, saved whole or not at
// all; a failed save keeps the earlier file and says why.
TEST(Crossings, SavedFileIsCheckCsvOrTheEarlierFile) {
    Check c;
    c.add("a.wod", kT0, 60, {0, 41, 45, 55, 51, 41, -21, -25, -31, -40, 40, -20});
    std::string expected = CrossingsHeaderRow();
    for (const Crossing& crossing : c.run())
        expected += CrossingRow(c.g, Payload::A, crossing);
    const std::string path = c.dir.file("crossings.csv");
    std::string error;
    // The first save writes the header followed by one row per crossing, identical to building the
    // text from run() by hand.
    const CheckReport report = SaveCrossingsFile(c.g, c.limits, c.request, TimeZoneChoice::Utc, path, error);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_TRUE(report.errors.empty());
    EXPECT_EQ(ReadFile(path), expected);

    // The hook makes only the rename step fail with EIO, which simulates a save that cannot
    // replace the target.
    SetSaveFaultHook([](SaveStep step) { return step == SaveStep::Rename ? EIO : 0; });
    // Narrowing the window changes the content, so finding the old text afterwards shows the
    // earlier file was kept rather than rewritten.
    c.request.to = kT0 + 120;
    SaveCrossingsFile(c.g, c.limits, c.request, TimeZoneChoice::Utc, path, error);
    // Clearing the hook keeps the injected fault from reaching later saves.
    SetSaveFaultHook({});
    EXPECT_NE(error.find("Unable to write the file " + path), std::string::npos) << error;
    EXPECT_EQ(ReadFile(path), expected);
}

} // namespace
} // namespace pellwin::test
