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
        words.emplace_back(static_cast<int>(start + 1), static_cast<int>(i), line.substr(start, i - start));
    }
    return words;
}

std::vector<std::string> ReportLines(const ModGlobal& g, const char* payload) {
    const std::string text = CoefficientReportText(g, payload);
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (auto end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", at)) {
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    EXPECT_EQ(at, text.size()) << "the text must end with CR LF";
    return lines;
}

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
    const std::string line = CoefficientReportLine(Main("1A", "TEMP1", -12.5, 0.25, 0, "DEG C"), false);
    EXPECT_EQ(line, Columns({{1, "1A"}, {8, "TEMP1"}, {23, "-12.5"}, {39, "0.25"}, {54, "0"}, {110, "DEG C"}}));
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
    EXPECT_EQ(one.substr(0, 12), "5      BATT ");
    EXPECT_EQ(blankDigit.substr(0, 12), " 5     BATT ");
    EXPECT_EQ(one.find("BATT"), 7u);
    EXPECT_EQ(blankDigit.find("BATT"), 7u);
}

TEST(CoeffReport, LongItemsPushTheNextOneAlong) {
    // A 21-character 1st number runs 23 to 43; the 2nd follows directly.
    const std::string wide = CoefficientReportLine(Main("10", "X", -1.23456789012345E-05, 0.5, 0, "U"), false);
    EXPECT_EQ(wide.substr(22, 21), "-1.23456789012345E-05");
    EXPECT_EQ(wide.substr(43, 4), "0.5 ");
    EXPECT_EQ(wide.find("0.5"), 43u);
    EXPECT_EQ(wide.find('0', 53), 53u); // the 3rd number is back at column 54
    EXPECT_EQ(wide.size(), 110u);

    // Ending exactly at column 38: no blank before the 2nd number.
    const std::string exact = CoefficientReportLine(Main("10", "X", -1234567.8901234, 0.5, 0, "U"), false);
    EXPECT_EQ(exact.substr(22, 20), "-1234567.89012340.5 ");
    // Ending at column 37: one blank.
    const std::string shorter = CoefficientReportLine(Main("10", "X", -123456.8901234, 0.5, 0, "U"), false);
    EXPECT_EQ(shorter.substr(22, 19), "-123456.8901234 0.5");
}

TEST(CoeffReport, EmptyUnitsLeaveTheLineAt109Characters) {
    const std::string line = CoefficientReportLine(Main("11", "NONE", 1, 2, 3, ""), false);
    EXPECT_EQ(line.size(), 109u);
    EXPECT_EQ(line.back(), ' ');
    EXPECT_EQ(CoefficientReportLine(Main("30", "NONE", 1, 2, 3, ""), true).size(), 109u);
}

TEST(CoeffReport, FixedLinesAsStored) {
    ModGlobal g;
    LoadTables(g);
    const auto lines = ReportLines(g, "A");
    ASSERT_EQ(lines.size(), 70u);
    const std::string mainHeader =
        "Chanl   Description         c              b              a                                                 Units";
    const std::string mainDashes =
        "-----   -----------      -----------    -----------   -------------                                        --------";
    const std::string canHeader =
        "Chanl   Description           a              b              c               d             e          f      Units";
    const std::string canDashes =
        "-----   -----------      -----------    -----------    -----------     -----------   -----------  -------    --------";
    EXPECT_EQ(lines[1], mainHeader);
    EXPECT_EQ(lines[2], mainDashes);
    EXPECT_EQ(lines[52], canHeader);
    EXPECT_EQ(lines[53], canDashes);
    EXPECT_EQ(mainHeader.size(), 113u);
    EXPECT_EQ(mainDashes.size(), 115u);
    EXPECT_EQ(canHeader.size(), 113u);
    EXPECT_EQ(canDashes.size(), 117u);

    auto firsts = [](const std::string& line) {
        std::vector<std::pair<int, int>> spans;
        for (const auto& [from, to, word] : Words(line))
            spans.emplace_back(from, to);
        return spans;
    };
    using Spans = std::vector<std::pair<int, int>>;
    EXPECT_EQ(firsts(mainHeader), (Spans{{1, 5}, {9, 19}, {29, 29}, {44, 44}, {59, 59}, {109, 113}}));
    EXPECT_EQ(firsts(mainDashes), (Spans{{1, 5}, {9, 19}, {26, 36}, {41, 51}, {55, 67}, {108, 115}}));
    EXPECT_EQ(firsts(canHeader),
              (Spans{{1, 5}, {9, 19}, {31, 31}, {46, 46}, {61, 61}, {77, 77}, {91, 91}, {102, 102}, {109, 113}}));
    EXPECT_EQ(firsts(canDashes),
              (Spans{{1, 5}, {9, 19}, {26, 36}, {41, 51}, {56, 66}, {72, 82}, {86, 96}, {99, 105}, {110, 117}}));
}

TEST(CoeffReport, SectionsOfBothPayloads) {
    ModGlobal g;
    LoadTables(g);
    for (const auto& [payload, mainCount, canCount, firstCanLan, title] :
         {std::tuple<const char*, std::size_t, std::size_t, int, std::string>{"A", 47, 16, 47, "Rudak A"},
          std::tuple<const char*, std::size_t, std::size_t, int, std::string>{"B", 26, 16, 26, "Rudak B"}}) {
        SCOPED_TRACE(title);
        const auto lines = ReportLines(g, payload);
        ASSERT_EQ(lines.size(), 3 + mainCount + 1 + 3 + canCount);
        EXPECT_EQ(lines[0], title);
        EXPECT_EQ(lines[1].substr(0, 5), "Chanl");
        for (std::size_t i = 0; i < mainCount; ++i) {
            const int n = static_cast<int>(i);
            const CoeffRec& rec = *g.coefficient(payload, n);
            EXPECT_EQ(lines[3 + i], CoefficientReportLine(rec, false)) << n;
        }
        EXPECT_EQ(lines[3 + mainCount], "");
        EXPECT_NE(lines[2 + mainCount], "");
        EXPECT_EQ(lines[4 + mainCount], title + " CANA");
        for (std::size_t i = 0; i < canCount; ++i) {
            const int n = firstCanLan + static_cast<int>(i);
            EXPECT_EQ(lines[7 + mainCount + i], CoefficientReportLine(*g.coefficient(payload, n), true)) << n;
        }
    }
    // With the default tables, channel 5 of A and channel 29 of B as written.
    EXPECT_EQ(ReportLines(g, "A")[3 + 5],
              Columns({{1, " 5"}, {8, "DA 5"}, {23, "5"}, {39, "0.5"}, {54, "0"}, {110, "UA 5"}}));
    EXPECT_EQ(ReportLines(g, "B")[7 + 26 + 15],
              Columns({{1, "29"}, {8, "DB 29"}, {23, "0"}, {39, "0"}, {54, "0"}, {72, "0"}, {85, "1"}, {99, "41"},
                       {110, "UB 29"}}));
}

TEST(CoeffReport, DecimalSeparatorOfTheLocale) {
    const std::string line = CoefficientReportLine(Main("12", "P", 2.5, -0.125, 1.5e-5, "U"), false, ",");
    EXPECT_EQ(line, Columns({{1, "12"}, {8, "P"}, {23, "2,5"}, {39, "-0,125"}, {54, "1,5E-05"}, {110, "U"}}));
}

} // namespace
} // namespace pellwin::test
