// The coefficient report: fixed lines, channel line columns, and the layout
// of the whole text for both payloads.
#include "CoeffReport.h"
#include "CoreFixtures.h"

#include <gtest/gtest.h>

#include <tuple>

namespace pellwin::test {
namespace {

// Runs of non-blank characters with their first and last columns.
using Word = std::tuple<int, int, std::string>;
// Splits on spaces only and gives each run with its 1-based first and last columns. For "1A
// TEMP1" it gives {1, 2, "1A"} and {8, 12, "TEMP1"}.
std::vector<Word> Words(const std::string& line) {
    std::vector<Word> words;
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        // i stops one past the run, which as a 1-based column is the run's last character.
        words.emplace_back(static_cast<int>(start + 1), static_cast<int>(i), line.substr(start, i - start));
    }
    return words;
}

std::vector<std::string> ReportLines(const ModGlobal& g, const char* payload) {
    // The parsed payload is dereferenced without a check, so callers pass only "A" or "B".
    const std::string text = CoefficientReportText(g, *ParsePayload(payload));
    std::vector<std::string> lines;
    std::size_t at = 0;
    // Splits at each CR LF. Text after the last CR LF is not returned, and the check below then
    // fails.
    for (auto end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", at)) {
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    EXPECT_EQ(at, text.size()) << "the text must end with CR LF";
    return lines;
}

// Only the main-line fields are set; d, e and f keep their defaults.
CoeffRec Main(std::string chan, std::string desc, double c, double b, double a, std::string units) {
    CoeffRec r;
    r.Chan = std::move(chan);
    r.Desc = std::move(desc);
    r.a = a;
    r.b = b;
    r.c = c;
    r.Units = std::move(units);
    return r;
}

TEST(CoeffReport, MainLineColumns) {
    // Report columns differ from the file's: channel 1, description 8, c 23, b 39, a 54, units
    // 110.
    const std::string line = CoefficientReportLine(Main("1A", "TEMP1", -12.5, 0.25, 0, "DEG C"), false);
    EXPECT_EQ(line, Columns({{1, "1A"}, {8, "TEMP1"}, {23, "-12.5"}, {39, "0.25"}, {54, "0"}, {110, "DEG C"}}));
    // "DEG C" runs from column 110 to 114, so nothing follows the units.
    EXPECT_EQ(line.size(), 114u);
    EXPECT_EQ(Words(line), (std::vector<Word>{{1, 2, "1A"},
                                              {8, 12, "TEMP1"},
                                              {23, 27, "-12.5"},
                                              {39, 42, "0.25"},
                                              {54, 54, "0"},
                                              {110, 112, "DEG"},
                                              {114, 114, "C"}}));
}

TEST(CoeffReport, CanLanLineColumns) {
    CoeffRec r = Main("2F", "CAN TEMP", 0, 0, 0, "DEG");
    r.a = 1.5e-05;
    r.b = -2.5;
    r.c = 1.0 / 3.0;
    r.d = 1e15;
    r.e = 0.0001;
    r.f = -7;
    // Can/Lan lines show a to f at columns 23, 39, 54, 72, 85 and 99. Numbers keep at most 15
    // significant digits, so 1/3 is "0.333333333333333". Small and large values take the E form,
    // as in 1.5E-05 and 1E+15.
    const std::string line = CoefficientReportLine(r, true);
    EXPECT_EQ(line, Columns({{1, "2F"},
                             {8, "CAN TEMP"},
                             {23, "1.5E-05"},
                             {39, "-2.5"},
                             {54, "0.333333333333333"},
                             {72, "1E+15"},
                             {85, "0.0001"},
                             {99, "-7"},
                             {110, "DEG"}}));
}

TEST(CoeffReport, ChannelFieldOfOneOrTwoCharacters) {
    const std::string one = CoefficientReportLine(Main("5", "BATT", 1, 2, 3, "V"), false);
    const std::string blankDigit = CoefficientReportLine(Main(" 5", "BATT", 1, 2, 3, "V"), false);
    // The channel is written as stored, one or two characters, and the description still starts at
    // column 8.
    EXPECT_EQ(one.substr(0, 12), "5      BATT ");
    EXPECT_EQ(blankDigit.substr(0, 12), " 5     BATT ");
    EXPECT_EQ(one.find("BATT"), 7u);
    EXPECT_EQ(blankDigit.find("BATT"), 7u);
}

TEST(CoeffReport, LongItemsPushTheNextOneAlong) {
    // A 21-character 1st number runs 23 to 43; the 2nd follows directly.
    const std::string wide = CoefficientReportLine(Main("10", "X", -1.23456789012345E-05, 0.5, 0, "U"), false);
    // The number fills columns 23 to 43, past b's column 39, so b starts at 44 with no blank.
    EXPECT_EQ(wide.substr(22, 21), "-1.23456789012345E-05");
    EXPECT_EQ(wide.substr(43, 4), "0.5 ");
    EXPECT_EQ(wide.find("0.5"), 43u);
    // After an overlong number, a is still placed at its own column 54 (index 53).
    EXPECT_EQ(wide.find('0', 53), 53u); // the 3rd number is back at column 54
    EXPECT_EQ(wide.size(), 110u);

    // Ending exactly at column 38: no blank before the 2nd number.
    const std::string exact = CoefficientReportLine(Main("10", "X", -1234567.8901234, 0.5, 0, "U"), false);
    // 16 characters fill columns 23 to 38, so b starts right at its usual column 39.
    EXPECT_EQ(exact.substr(22, 20), "-1234567.89012340.5 ");
    // Ending at column 37: one blank.
    const std::string shorter = CoefficientReportLine(Main("10", "X", -123456.8901234, 0.5, 0, "U"), false);
    EXPECT_EQ(shorter.substr(22, 19), "-123456.8901234 0.5");
}

TEST(CoeffReport, EmptyUnitsLeaveTheLineAt109Characters) {
    const std::string line = CoefficientReportLine(Main("11", "NONE", 1, 2, 3, ""), false);
    // Even without units, the line is padded to column 109 in both forms, so it ends in a blank.
    EXPECT_EQ(line.size(), 109u);
    EXPECT_EQ(line.back(), ' ');
    EXPECT_EQ(CoefficientReportLine(Main("30", "NONE", 1, 2, 3, ""), true).size(), 109u);
}

TEST(CoeffReport, FixedLinesAsStored) {
    ModGlobal g;
    LoadTables(g);
    const auto lines = ReportLines(g, "A");
    // Payload A's report has 3 heading lines, 47 main lines, a blank, 3 more heading lines and 16
    // Can/Lan lines.
    ASSERT_EQ(lines.size(), 70u);
    const auto dashes = [](std::size_t n) { return std::string(n, '-'); };
    // The headings of the main channels and their underlines.
    EXPECT_EQ(lines[1], Columns({{1, "Chanl"}, {9, "Description"}, {29, "c"}, {44, "b"}, {59, "a"}, {109, "Units"}}));
    // Headings and underlines have their own columns, not those of the channel lines.
    EXPECT_EQ(lines[2], Columns({{1, dashes(5)},
                                 {9, dashes(11)},
                                 {26, dashes(11)},
                                 {41, dashes(11)},
                                 {55, dashes(13)},
                                 {108, dashes(8)}}));
    // Those of the Can/Lan channels.
    EXPECT_EQ(lines[52], Columns({{1, "Chanl"},
                                  {9, "Description"},
                                  {31, "a"},
                                  {46, "b"},
                                  {61, "c"},
                                  {77, "d"},
                                  {91, "e"},
                                  {102, "f"},
                                  {109, "Units"}}));
    // Index 50 is the blank line and 51 the section title, so the Can/Lan heading and underline
    // sit at 52 and 53.
    EXPECT_EQ(lines[53], Columns({{1, dashes(5)},
                                  {9, dashes(11)},
                                  {26, dashes(11)},
                                  {41, dashes(11)},
                                  {56, dashes(11)},
                                  {72, dashes(11)},
                                  {86, dashes(11)},
                                  {99, dashes(7)},
                                  {110, dashes(8)}}));
}

// The report line of channel n of the default coefficient file: main lines
// c = channel and b = 0.5, Can/Lan lines e = 1 and f = channel.
std::string DefaultLine(const std::string& payload, int n, bool canLan) {
    // Mirrors DefaultRecord through the report columns. For payload A and n = 10, the main line
    // shows c "10", b "0.5", a "0" and units "UA A".
    const std::string hex = ChannelText(n);
    const std::string desc = "D" + payload + " " + hex;
    const std::string units = "U" + payload + " " + hex;
    if (canLan)
        return Columns({{1, ChanField(n)}, {8, desc}, {23, "0"}, {39, "0"}, {54, "0"}, {72, "0"}, {85, "1"},
                        {99, std::to_string(n)}, {110, units}});
    return Columns({{1, ChanField(n)}, {8, desc}, {23, std::to_string(n)}, {39, "0.5"}, {54, "0"}, {110, units}});
}

TEST(CoeffReport, SectionsOfBothPayloads) {
    ModGlobal g;
    LoadTables(g);
    struct Section {
        const char* payload;
        std::size_t mainCount, canCount;
        std::string title;
    };
    for (const Section& s : {Section{"A", 47, 16, "Rudak A"}, Section{"B", 26, 16, "Rudak B"}}) {
        SCOPED_TRACE(s.title);
        const auto lines = ReportLines(g, s.payload);
        // For payload A this is 3 + 47 + 1 + 3 + 16 = 70 lines; for B it is 49.
        ASSERT_EQ(lines.size(), 3 + s.mainCount + 1 + 3 + s.canCount);
        EXPECT_EQ(lines[0], s.title);
        EXPECT_EQ(lines[1].substr(0, 5), "Chanl");
        for (std::size_t i = 0; i < s.mainCount; ++i)
            EXPECT_EQ(lines[3 + i], DefaultLine(s.payload, static_cast<int>(i), false)) << i;
        EXPECT_EQ(lines[3 + s.mainCount], "");
        EXPECT_EQ(lines[4 + s.mainCount], s.title + " CANA");
        for (std::size_t i = 0; i < s.canCount; ++i) {
            // Can/Lan channel numbers continue after the main ones: 47 to 62 for A, and 26 to 41
            // for B.
            const int n = static_cast<int>(s.mainCount + i);
            EXPECT_EQ(lines[7 + s.mainCount + i], DefaultLine(s.payload, n, true)) << n;
        }
    }
}

TEST(CoeffReport, DecimalSeparatorOfTheLocale) {
    // The third argument is the decimal separator. It replaces the point in every number, the E
    // form included.
    const std::string line = CoefficientReportLine(Main("12", "P", 2.5, -0.125, 1.5e-5, "U"), false, ",");
    EXPECT_EQ(line, Columns({{1, "12"}, {8, "P"}, {23, "2,5"}, {39, "-0,125"}, {54, "1,5E-05"}, {110, "U"}}));
}

} // namespace
} // namespace pellwin::test
