// The coefficient file: items, the blank rule, columns, numbers, the choice
// of file, its messages, and the start-up sequence built on it.
#include "Coefficients.h"
#include "CoreFixtures.h"
#include "TextForms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <clocale>
#include <locale>
#include <map>
#include <span>
#include <sstream>

namespace pellwin::test {
namespace {

// Loads `text` as the coefficient file of a fresh program folder.
struct Loaded {
    // The tables and flags that StartUp fills; each load gets its own, so no test sees another's
    // results.
    ModGlobal g;
    TestHost host;
    bool available = false;
};

// The folder is a local of this function, so a test can check only what StartUp left in g and
// host. Passing another name loads the same text under that name.
std::unique_ptr<Loaded> LoadText(const std::string& text, const std::string& name = "rudcoefx") {
    auto l = std::make_unique<Loaded>();
    TempDir dir;
    WriteFile(dir.file(name), text);
    l->available = StartUp(l->g, dir.path().string(), l->host);
    return l;
}

// The two tables of the shared data with their payload letters.
std::array<std::pair<char, std::span<const CoeffRec>>, 2> Tables(const ModGlobal& g) {
    // The spans view g's own tables, so the result must not outlive g. The letter only labels
    // failures.
    return {{{'A', g.CoefA}, {'B', g.CoefB}}};
}

// Compares entry by entry over x's table sizes; both arguments are ModGlobal, so y's tables have
// the same sizes. A failure names the entry, as in CoefB(41).
void ExpectSameTables(const ModGlobal& x, const ModGlobal& y) {
    const auto xs = Tables(x), ys = Tables(y);
    for (std::size_t t = 0; t < xs.size(); ++t)
        for (std::size_t n = 0; n < xs[t].second.size(); ++n)
            EXPECT_EQ(xs[t].second[n], ys[t].second[n]) << "Coef" << xs[t].first << "(" << n << ")";
}

// The record a default CoeffFile line gives: main lines c = channel and
// b = 0.5, Can/Lan lines f = channel and e = 1, every other coefficient 0.
CoeffRec DefaultRecord(char payload, int n, bool canLan) {
    // Channels are written in hexadecimal: for payload 'A' and n = 45 the description is "DA 2D"
    // and the units "UA 2D", as the later tests expect.
    const std::string hex = ChannelText(n);
    CoeffRec r{ChanField(n), std::string("D") + payload + " " + hex, 0, 0, 0, 0, 0, 0,
               std::string("U") + payload + " " + hex};
    if (canLan) {
        r.e = 1;
        r.f = n;
    } else {
        r.b = 0.5;
        r.c = n;
    }
    return r;
}

TEST(CoefficientFile, ItemMapFillsEveryChannelOfBothTables) {
    auto l = LoadText(CoeffFile().text());
    ASSERT_TRUE(l->available);
    EXPECT_TRUE(l->host.asked.empty());
    // Table A holds 47 main channels then 16 Can/Lan channels (63 in all), and table B holds 26
    // then 16 (42). The first Can/Lan index of each payload chooses the record form.
    const std::map<char, int> firstCanLan{{'A', 47}, {'B', 26}};
    for (const auto& [payload, table] : Tables(l->g)) {
        ASSERT_EQ(table.size(), payload == 'A' ? 63u : 42u);
        for (std::size_t i = 0; i < table.size(); ++i) {
            const int n = static_cast<int>(i);
            EXPECT_EQ(table[i], DefaultRecord(payload, n, n >= firstCanLan.at(payload))) << payload << " " << n;
        }
    }
}

TEST(CoefficientFile, MainAndCanLanColumns) {
    CoeffFile file;
    // MainLine takes the numbers in the file's column order c, b, a, while the CoeffRec literal
    // lists a to f, so -12.5 becomes c and 3 becomes a.
    file.lineA(0x1A) = MainLine("1A", "TEMP1", "-12.5", "0.25", "3", "DEG C");
    // CanLanLine's numbers already run from a to f, so they appear unchanged in the record.
    file.lineB(0x20) = CanLanLine("20", "CAN VOLTS", "1", "2", "3", "4", "5", "6", "VOLT");
    auto l = LoadText(file.text());
    EXPECT_EQ(l->g.CoefA[0x1A], (CoeffRec{"1A", "TEMP1", 3, 0.25, -12.5, 0, 0, 0, "DEG C"}));
    EXPECT_EQ(l->g.CoefB[0x20], (CoeffRec{"20", "CAN VOLTS", 1, 2, 3, 4, 5, 6, "VOLT"}));
}

// The digit of a one-digit channel stands in column 2 after the blank rule,
// however many blanks or tabs stand before it in the file.
TEST(CoefficientFile, OneDigitChannelGivesTheSameFieldsWhateverLeadsIt) {
    // substr(2) drops the channel field, so each lead below stands directly before a bare digit
    // and the rest of the line.
    const std::string body = MainLine(" 5", "BATTERY", "1.25", "-0.5", "0.001", "VOLTS").substr(2);
    const std::string bodyB = MainLine(" 5", "RX LEVEL", "7", "8", "9", "DB").substr(2);
    ModGlobal reference;
    for (const std::string lead : {"", " ", "   ", "\t", " \t  "}) {
        SCOPED_TRACE("lead of " + std::to_string(std::string(lead).size()) + " characters");
        CoeffFile file;
        file.line(7) = lead + "5" + body;   // payload A channel 5
        file.line(72) = lead + "5" + bodyB; // payload B channel 5
        auto l = LoadText(file.text());
        EXPECT_EQ(l->g.CoefA[5], (CoeffRec{" 5", "BATTERY", 0.001, -0.5, 1.25, 0, 0, 0, "VOLTS"}));
        EXPECT_EQ(l->g.CoefB[5], (CoeffRec{" 5", "RX LEVEL", 9, 8, 7, 0, 0, 0, "DB"}));
    }
}

TEST(CoefficientFile, TwoDigitLinesStartInColumnOneAfterLeadingBlanks) {
    CoeffFile file;
    // The leading blanks or tab are dropped, so "10" still fills the channel field and every later
    // column keeps its place.
    file.lineA(0x10) = "    " + MainLine("10", "PLUS", "4", "5", "6", "MA");
    file.lineB(0x1A) = "\t" + CanLanLine("1A", "LAN", "1", "2", "3", "4", "5", "6", "K");
    auto l = LoadText(file.text());
    EXPECT_EQ(l->g.CoefA[0x10], (CoeffRec{"10", "PLUS", 6, 5, 4, 0, 0, 0, "MA"}));
    EXPECT_EQ(l->g.CoefB[0x1A], (CoeffRec{"1A", "LAN", 1, 2, 3, 4, 5, 6, "K"}));
}

TEST(CoefficientFile, PositionNotChannelTextDecidesTheEntry) {
    CoeffFile file;
    file.line(10) = MainLine(" 7", "EIGHTH LINE", "42", "0", "0", "X"); // item 10 is channel 8
    auto l = LoadText(file.text());
    EXPECT_EQ(l->g.CoefA[8], (CoeffRec{" 7", "EIGHTH LINE", 0, 0, 42, 0, 0, 0, "X"}));
    // Entry 7 keeps the default file's own line for channel 7.
    EXPECT_EQ(l->g.CoefA[7], DefaultRecord('A', 7, false));
}

TEST(CoefficientFile, CommaInDescriptionMovesEveryLaterLine) {
    CoeffFile file;
    // The comma ends this item after "TEMP", and the text after it is read as channel 4's item.
    file.lineA(3) = MainLine(" 3", "TEMP,INNER", "1", "2", "3", "C");
    // The shift pushes the file's last line past item 109, so this text is never read. If it were
    // read, some entry would show it.
    file.line(109) = "this line must never be read";
    auto l = LoadText(file.text());
    const ModGlobal& g = l->g;
    EXPECT_EQ(g.CoefA[3].Desc, "TEMP");
    EXPECT_EQ(g.CoefA[3].c, 0.0); // the rest of the line went to the next item
    EXPECT_EQ(g.CoefA[4].Chan, " I");
    // Item 7 is now the file's line of channel 4, and so on to the end.
    EXPECT_EQ(g.CoefA[5].Desc, "DA 4");
    // Default main lines carry c = channel, so a c of 4 shows that entry 5 holds channel 4's line.
    EXPECT_EQ(g.CoefA[5].c, 4.0);
    // A shift of one item runs through both tables: entry 46 holds channel 0x2D, and entry 41 of B
    // holds channel 0x28 with f = 40.
    EXPECT_EQ(g.CoefA[46].Desc, "DA 2D");
    EXPECT_EQ(g.CoefB[41].Desc, "DB 28");
    EXPECT_EQ(g.CoefB[41].f, 40.0);
}

TEST(CoefficientFile, DescriptionLosesTrailingBlanksOnly) {
    CoeffFile file;
    // Only trailing blanks go: the all-blank description becomes empty, and the inner blanks of "A
    // B" stay.
    file.lineA(0x20) = MainLine("20", "ABCDEF        ", "1", "1", "1", "U");
    file.lineA(0x21) = MainLine("21", "              ", "1", "1", "1", "U");
    file.lineA(0x22) = MainLine("22", "A  B", "1", "1", "1", "U");
    auto l = LoadText(file.text());
    EXPECT_EQ(l->g.CoefA[0x20].Desc, "ABCDEF");
    EXPECT_EQ(l->g.CoefA[0x21].Desc, "");
    EXPECT_EQ(l->g.CoefA[0x22].Desc, "A  B");
}

TEST(CoefficientFile, NumbersInTheirColumns) {
    CoeffFile file;
    // c: blanks around 1.5E-03; b: "- 2.5"; a: only blanks.
    file.lineA(0x11) = Columns({{1, "11"}, {7, "NUMBERS"}, {22, "  1.5E-03   "}, {35, "- 2.5"}, {47, "     "},
                                {59, "X"}});
    // The c field is read from blanks around 1.5E-03 as 0.0015; EXPECT_DOUBLE_EQ allows for its
    // binary rounding.
    auto l = LoadText(file.text());
    EXPECT_DOUBLE_EQ(l->g.CoefA[0x11].c, 0.0015);
    // The blank after the minus sign is skipped, so "- 2.5" gives -2.5.
    EXPECT_EQ(l->g.CoefA[0x11].b, -2.5);
    EXPECT_EQ(l->g.CoefA[0x11].a, 0.0);
}

TEST(CoefficientFile, ShortLinesLeaveTheUnreachedFieldsEmpty) {
    CoeffFile file;
    file.lineA(0x12) = "12    SHORT";
    // Cut after 45 characters, the line keeps a and b but loses c to f and the units.
    file.lineA(0x30) = CanLanLine("30", "HALF", "1", "2", "", "", "", "", "").substr(0, 45);
    // A wholly empty line gives an entry equal to a default CoeffRec, channel field included.
    file.lineA(0x13) = "";
    auto l = LoadText(file.text());
    ASSERT_TRUE(l->available);
    EXPECT_EQ(l->g.CoefA[0x12].Desc, "SHORT");
    EXPECT_EQ(l->g.CoefA[0x12].c, 0.0);
    EXPECT_EQ(l->g.CoefA[0x12].Units, "");
    EXPECT_EQ(l->g.CoefA[0x30].a, 1.0);
    EXPECT_EQ(l->g.CoefA[0x30].b, 2.0);
    EXPECT_EQ(l->g.CoefA[0x30].f, 0.0);
    EXPECT_EQ(l->g.CoefA[0x13], CoeffRec{});
}

TEST(CoefficientFile, LineEndsAndTrailingBlanksStayOutOfTheFields) {
    CoeffFile file;
    file.lineA(0x14) = MainLine("14", "UNITS LAST", "1", "2", "3", "DEG C") + "   ";
    file.lineB(0x29) = CanLanLine("29", "LAST LINE", "1", "2", "3", "4", "5", "6", "AMPS");
    auto lf = LoadText(file.text("\n"));
    auto crlf = LoadText(file.text("\r\n"));
    // Neither the three trailing blanks nor the CR may reach the units, the last field of a line.
    EXPECT_EQ(crlf->g.CoefA[0x14].Units, "DEG C");
    EXPECT_EQ(crlf->g.CoefB[0x29].Units, "AMPS");
    ExpectSameTables(lf->g, crlf->g);

    // A last line that ends in a lone CR, without the LF.
    std::string text = file.text("\r\n");
    // pop_back removes the final LF, so the last line ends in a CR alone.
    text.pop_back();
    auto cr = LoadText(text);
    EXPECT_EQ(cr->g.CoefB[0x29].Units, "AMPS");
    EXPECT_TRUE(cr->host.asked.empty());
}

TEST(CoefficientFile, NothingAfterItem109IsRead) {
    CoeffFile file;
    std::string text = file.text("\r\n");
    for (int extra = 110; extra <= 120; ++extra)
        text += "line " + std::to_string(extra) + ",with a comma\r\n";
    std::istringstream in(text);
    ModGlobal g;
    // ReadCoefficientItems returns the number of items it read and stops at 109.
    EXPECT_EQ(ReadCoefficientItems(g, in), 109);
    std::string next;
    std::getline(in, next);
    EXPECT_EQ(next, "line 110,with a comma\r"); // the stream stands at line 110

    auto l = LoadText(text);
    EXPECT_TRUE(l->host.asked.empty());
    ExpectSameTables(l->g, LoadText(file.text())->g);
}

TEST(CoefficientFile, FileCutShortLoadsWhatItHoldsAndWarns) {
    CoeffFile file;
    // A file of 57 lines reaches only entries 0 to 54 of payload A.
    file.lines.resize(57); // items 1 to 57: A main channels and A channels 47 to 54
    auto l = LoadText(file.text());
    ASSERT_TRUE(l->available);
    // The file counts as loaded even though items are missing.
    EXPECT_TRUE(l->g.coeffLoaded);
    // Entries 46 and 54 hold channels 0x2E and 0x36: the last main channel and the last channel
    // read.
    EXPECT_EQ(l->g.CoefA[46].Desc, "DA 2E");
    EXPECT_EQ(l->g.CoefA[54].Desc, "DA 36");
    for (std::size_t n = 55; n < l->g.CoefA.size(); ++n)
        EXPECT_EQ(l->g.CoefA[n], CoeffRec{});
    for (const auto& r : l->g.CoefB)
        EXPECT_EQ(r, CoeffRec{});

    // Exactly one warning, with an OK button, names the file, the count of items read and that the
    // rest become 0.
    ASSERT_EQ(l->host.asked.size(), 1u);
    const Message& m = l->host.asked[0].message;
    EXPECT_EQ(m.title, "Coefficient File Read Error");
    EXPECT_EQ(m.buttons, Buttons::Ok);
    EXPECT_EQ(m.icon, Icon::Warning);
    EXPECT_NE(m.text.find("rudcoefx"), std::string::npos) << m.text;
    EXPECT_NE(m.text.find("57 of the 109"), std::string::npos) << m.text;
    EXPECT_NE(m.text.find("convert to 0"), std::string::npos) << m.text;

    // An empty file still counts as available, with a warning of 0 items.
    auto empty = LoadText("");
    EXPECT_TRUE(empty->available);
    ASSERT_EQ(empty->host.asked.size(), 1u);
    EXPECT_NE(empty->host.asked[0].message.text.find("0 of the 109"), std::string::npos);
}

// A field that is not a number as a whole, or whose value single precision
// cannot hold, is read as it always was and named, with its line.
TEST(CoefficientFile, FieldsNotReadAsWrittenAreNamedAndReadAsBefore) {
    struct Case {
        const char* text;
        const char* says; // "" for a field read as written
    } cases[] = {
        {"1.5E-03", ""},      {"- 2.5", ""},         {"", ""},        {"  ", ""},          {".5", ""},
        {"5.", ""},           {"+0.25e+2", ""},      {"0", ""},       {"3.4E+38", ""},     {"1E-45", ""},
        {"1,5", "is not a number; it is read as 1"}, {"NaN", "is not a number; it is read as 0"},
        {"0x1F", "is not a number; it is read as 0"}, {"1.5E", "is not a number; it is read as 1.5"},
        {"inf", "is not a number; it is read as 0"},  {"1.2.3", "is not a number; it is read as 1.2"},
        {"1e400", "lies outside single precision; it is read as 1.79769313486232E+308"},
        {"-4E+38", "lies outside single precision; it is read as -4E+38"},
        {"1E-50", "lies outside single precision (too close to 0); it is read as 1E-50 and counts as 0"},
    };
    // Each field is parsed first, and the check gets both the text and that value. 3.4E+38 and
    // 1E-45 still fit a float, while -4E+38 and 1E-50 do not. 1e400 is beyond double too, so its
    // value is DBL_MAX written with 15 significant digits.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto problem = CoefficientFieldProblem(c.text, ParseCoefficient(c.text));
        if (*c.says == '\0')
            EXPECT_EQ(problem, std::nullopt);
        else
            EXPECT_EQ(problem.value_or("none"), "\"" + std::string(c.text) + "\" " + c.says);
    }

    // In a file: a decimal comma (which also ends the item), NaN, 0x1F and
    // 1e400, each with its line; the values are those read without the check.
    CoeffFile file;
    // The c field starts in column 22, so the comma stands in column 23. The "1" ends the item,
    // and everything after the comma becomes channel 4.
    file.lineA(3) = MainLine(" 3", "DECIMAL COMMA", "1,5", "2", "0", "V");
    // Because of the shift, this line is read as channel 6's item, so the problems below name
    // channel 6.
    file.lineA(5) = MainLine(" 5", "NOT A NUMBER", "NaN", "0x1F", "0", "V");
    file.lineB(0x28) = CanLanLine("28", "HUGE", "1e400", "0", "0", "0", "1", "0", "V");
    std::istringstream in(file.text("\r\n"));
    ModGlobal g;
    // Reads the items as ReadCoefficientItems does, and also returns the problems found, in file
    // order.
    const CoefficientReading reading = ReadCoefficientFile(g, in);
    EXPECT_EQ(reading.items, 109);
    // The rest of line 5 is channel 4 now: its units "V" fall into b.
    const std::vector<std::string> expected = {
        "line 5: the comma in column 23 ends an item; the rest of the line is read as the next item, and every "
        "later line one item further on",
        "line 5, payload A channel 4, coefficient b: \"V\" is not a number; it is read as 0",
    };
    // The two checks by index need at least three problems. The others are searched for anywhere,
    // because the shifted lines may add more.
    ASSERT_GE(reading.problems.size(), 3u);
    EXPECT_EQ(reading.problems[0], expected[0]);
    EXPECT_EQ(reading.problems[1], expected[1]);
    EXPECT_TRUE(std::find(reading.problems.begin(), reading.problems.end(),
                          "line 7, payload A channel 6, coefficient c: \"NaN\" is not a number; it is read as 0") !=
                reading.problems.end());
    EXPECT_TRUE(std::find(reading.problems.begin(), reading.problems.end(),
                          "line 7, payload A channel 6, coefficient b: \"0x1F\" is not a number; it is read as 0") !=
                reading.problems.end());
    EXPECT_TRUE(std::find(reading.problems.begin(), reading.problems.end(),
                          "line 108, payload B channel 29, coefficient a: \"1e400\" lies outside single precision; "
                          "it is read as 1.79769313486232E+308") != reading.problems.end())
        << ::testing::PrintToString(reading.problems);
    // Reading the same text without the check gives the same tables, so the check changes no
    // value.
    std::istringstream again(file.text("\r\n"));
    ModGlobal plain;
    ReadCoefficientItems(plain, again);
    ExpectSameTables(g, plain);

    // One warning at start, the file cut short in it too.
    file.lines.resize(100);
    // Cut to 100 lines, the file holds 101 items because of the comma. The field problems and the
    // short file then share one warning.
    auto l = LoadText(file.text());
    ASSERT_EQ(l->host.asked.size(), 1u);
    const std::string& text = l->host.asked[0].message.text;
    EXPECT_TRUE(text.starts_with("The coefficient file ")) << text;
    EXPECT_NE(text.find("has fields that are not read as they are written:\nline 5: the comma in column 23"),
              std::string::npos) << text;
    EXPECT_NE(text.find("\"0x1F\" is not a number"), std::string::npos) << text;
    EXPECT_NE(text.find("101 of the 109"), std::string::npos) << text; // 100 lines, one with a comma
    EXPECT_TRUE(LoadText(CoeffFile().text())->host.asked.empty());
}

// rudcoefx is read where it is a file; rudcoefx.txt otherwise. Either is
// read without a message, and the open dialog keeps its empty name.
TEST(CoefficientFile, FileWithoutExtensionIsPreferredToTheTextFile) {
    CoeffFile plain, text;
    // Only the text file's channel 0 says "FROM TXT", so the description shows which file was
    // read.
    text.lineA(0) = MainLine(" 0", "FROM TXT", "9", "9", "9", "T");
    const struct {
        const char* what;
        bool plainFile;   // a file rudcoefx beside rudcoefx.txt
        bool plainFolder; // a folder rudcoefx beside it
        const char* desc; // of channel 0 of payload A
    } cases[] = {
        {"both files", true, false, "DA 0"},
        {"a folder of the first name does not count", false, true, "FROM TXT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        text.write(dir.file("rudcoefx.txt"));
        if (c.plainFile)
            plain.write(dir.file("rudcoefx"));
        if (c.plainFolder)
            fs::create_directory(dir.path() / "rudcoefx");
        ModGlobal g;
        TestHost host;
        ASSERT_TRUE(StartUp(g, dir.path().string(), host));
        EXPECT_EQ(g.CoefA[0].Desc, c.desc);
        EXPECT_TRUE(host.asked.empty());
        EXPECT_EQ(g.cdDataFile.filter, "All Files (*.*)|*.*");
        EXPECT_EQ(g.cdDataFile.fileName, "");
    }
}

TEST(StartUp, WithCoefficientsTheCommandsAreAvailable) {
    TempDir dir;
    CoeffFile().write(dir.file("rudcoefx"));
    ModGlobal g;
    // dataLoaded is set first to show that StartUp clears it.
    g.dataLoaded = true;
    TestHost host;
    EXPECT_TRUE(StartUp(g, dir.path().string(), host));
    // The help path is the program folder joined with Pellwin.hlp; it is set whether or not
    // loading succeeds.
    EXPECT_EQ(g.helpFilePath, (dir.path() / "Pellwin.hlp").string());
    EXPECT_EQ(g.selectedPayload, "A");
    EXPECT_TRUE(g.coeffLoaded);
    EXPECT_FALSE(g.dataLoaded);
    EXPECT_TRUE(host.asked.empty());
}

TEST(StartUp, WithoutCoefficientsOnlyTheMessageAndNoCommands) {
    TempDir dir;
    ModGlobal g;
    TestHost host;
    EXPECT_FALSE(StartUp(g, dir.path().string(), host));
    EXPECT_EQ(g.helpFilePath, (dir.path() / "Pellwin.hlp").string());
    EXPECT_EQ(g.selectedPayload, "");
    EXPECT_FALSE(g.coeffLoaded);
    EXPECT_FALSE(g.dataLoaded);
    for (const auto& r : g.CoefA)
        EXPECT_EQ(r, CoeffRec{});
    for (const auto& r : g.CoefB)
        EXPECT_EQ(r, CoeffRec{});
    // On failure, the open dialog is pointed at the text file's name in the program folder, while
    // success leaves that name empty.
    EXPECT_EQ(g.cdDataFile.fileName, (dir.path() / "rudcoefx.txt").string());

    // Exactly one message, with the error icon rather than the warning a short file gets.
    EXPECT_EQ(host.messages(), (std::vector<Message>{{"RUDCOEFX file is not located in the Program Directory.  This "
                                                      "file must be added for Data to be analyzed",
                                                      "Coefficient File Read Error", Buttons::Ok, Icon::Error}}));
}

TEST(TrimTrailingBlanks, RemovesOnlyTrailingBlanks) {
    // Only spaces count as blanks: a trailing tab stays, as does the tab before the last space in
    // "x \t ".
    const std::pair<std::string, std::string> cases[] = {
        {"ABCDEF        ", "ABCDEF"}, {"              ", ""},   {"", ""},
        {"  lead", "  lead"},         {"in  side  ", "in  side"}, {"tab\t", "tab\t"},
        {"x \t ", "x \t"},           {"x", "x"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(TrimTrailingBlanks(in), out) << '"' << in << '"';
}

TEST(ParseCoefficient, LongestLeadingDecimalNumber) {
    // Blanks, tabs and newlines are skipped anywhere, so "1 2 3" is 123 and "1 . 5 e - 3" is
    // 0.0015. Reading stops where the number cannot go on, so "1.2.3" is 1.2. An exponent without
    // digits is dropped, so "1.5E-" is 1.5. Hex, infinity, NaN and a doubled sign give 0.
    const std::pair<std::string, double> cases[] = {
        {"  1.5E-03  ", 0.0015}, {"- 2.5", -2.5},  {"      ", 0.0},   {"", 0.0},
        {"abc", 0.0},            {"-", 0.0},       {".", 0.0},        {"12abc", 12.0},
        {".5", 0.5},             {"-.25", -0.25},  {"+3", 3.0},       {"7.", 7.0},
        {"1e5", 1e5},            {"2.5E+2", 250.0}, {"1.5E", 1.5},    {"1.5E-", 1.5},
        {"1 2 3", 123.0},        {"\t4\n", 4.0},   {"1.2.3", 1.2},    {"0x10", 0.0},
        {"1 . 5 e - 3", 0.0015}, {"-0.666666666666667", -0.666666666666667},
        {"inf", 0.0},            {"-infinity", 0.0}, {"nan", 0.0},    {"+-3", 0.0},
    };
    for (const auto& [in, out] : cases)
        EXPECT_DOUBLE_EQ(ParseCoefficient(in), out) << '"' << in << '"';
}

TEST(ParseCoefficient, BeyondTheDoubleRange) {
    // Overflow gives plus or minus DBL_MAX, and underflow gives 0, never infinity.
    EXPECT_EQ(ParseCoefficient("1E+999"), DBL_MAX);
    EXPECT_EQ(ParseCoefficient("-1E999"), -DBL_MAX);
    EXPECT_EQ(ParseCoefficient("1E-999"), 0.0);
    // Mantissa and exponent are combined before the limit is applied. One followed by 400 zeros
    // with E-10 is still 1E+390, so DBL_MAX.
    EXPECT_EQ(ParseCoefficient("1" + std::string(400, '0')), DBL_MAX);
    EXPECT_EQ(ParseCoefficient("0." + std::string(400, '0') + "1"), 0.0);
    EXPECT_EQ(ParseCoefficient("1" + std::string(400, '0') + "E-10"), DBL_MAX);
    // 0.0000001E+320 is 1E+313, beyond double. 0.0001E-320 is 1E-324, below the smallest double,
    // so it gives 0.
    EXPECT_EQ(ParseCoefficient("0.0000001E+320"), DBL_MAX);
    EXPECT_EQ(ParseCoefficient("0.0001E-320"), 0.0);
}

// A user's locale with a decimal comma changes nothing in how the file's
// numbers are read or how the program's texts write them.
TEST(ParseCoefficient, DecimalPointWhateverTheLocale) {
    struct CommaPoint : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    // Installs a decimal comma, with a dot between groups of three digits, in the global C++
    // locale and keeps the previous one.
    const std::locale before = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    // setlocale may overwrite the text it returns, so the name is copied before any change.
    const std::string cBefore = std::setlocale(LC_ALL, nullptr);
    // Any of these C locales may be absent. The checks run either way, and the property at the end
    // records whether one was set.
    const bool cLocale = std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "de_DE") ||
                         std::setlocale(LC_ALL, "fr_FR.UTF-8");

    EXPECT_EQ(ParseCoefficient("1.5"), 1.5);
    // Even here the comma ends the number, so "1,5" reads as 1.
    EXPECT_EQ(ParseCoefficient("1,5"), 1.0);
    EXPECT_EQ(ParseCoefficient("-1234.5E-1"), -123.45);
    EXPECT_EQ(ShortNumberText(12.345f), " 12.345");
    EXPECT_EQ(GeneralNumberText(0.25, 15), "0.25");
    CoeffFile file;
    file.lineA(0x15) = MainLine("15", "LOCALE", "1.5", "0.25", "1234.5", "U");
    auto l = LoadText(file.text());
    EXPECT_EQ(l->g.CoefA[0x15].c, 1.5);
    EXPECT_EQ(l->g.CoefA[0x15].b, 0.25);
    EXPECT_EQ(l->g.CoefA[0x15].a, 1234.5);

    // Restored in reverse order. Only EXPECT checks come before this, so a failing check still
    // reaches it; an ASSERT above would leave the changed locales for later tests.
    std::setlocale(LC_ALL, cBefore.c_str());
    std::locale::global(before);
    RecordProperty("c_locale_with_decimal_comma", cLocale ? "yes" : "not installed");
}

} // namespace
} // namespace pellwin::test
