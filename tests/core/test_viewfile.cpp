// Saved Trend views: the file's text and back, the refusals, and the files a
// view names that are gone.
#include "FixedZone.h"
#include "Json.h"
#include "TestFiles.h"
#include "ViewFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace pellwin;
using namespace pellwin::test;

namespace {

// Builds a view with every member set. Its paths sit both under the temporary folder and outside
// it, so a single round trip exercises the relative form, the absolute form and the escaping of
// quotes in a name.
SavedView FullView(const TempDir& dir) {
    SavedView v;
    v.payload = "B";
    v.files = {dir / "passes/one.wod", "/elsewhere/two \"quoted\".wod"};
    // The second folder is the temporary folder itself, which also holds the saved view, so it is
    // written as "." below.
    v.folders = {dir / "passes", dir.path().string()};
    // Channels are written as upper-case hexadecimal without leading zeros, so 0x17, 0x2F and 0x0
    // become "17", "2F" and "0".
    v.channels = {0x17, 0x2F, 0x0};
    v.timeZone = TimeZoneChoice::Local;
    // The quarter second checks that fractions survive the save: 992325600.25 is 06:00:00.25 UTC,
    // written as 08:00:00.250+02:00 in the zone set up by the test below.
    v.timeRange = std::make_pair(992325600.25, 992412000.0);
    // The second axis has empty units and a bound of a thousandth, so an empty text and a small
    // number must both read back unchanged.
    v.valueAxes = {{"DEG C", -10.5, 40.0}, {"", 0.0, 1e-3}};
    v.showLimits = false;
    v.statistics = true;
    v.followNewFiles = false;
    v.windowSize = std::make_pair(1280, 720);
    return v;
}

} // namespace

TEST(ViewFile, RoundTripKeepsEveryPartAndWritesPathsAndTimesAsTheUserReadsThem) {
    // Two hours east of UTC, written so that both C libraries read it.
    FixedZone zone("XYZ-2");
    TempDir dir;
    const std::string viewPath = dir / "year.pellwin-view";
    const SavedView view = FullView(dir);

    // Every later check reads the saved file, so a failed save ends the test here with its reason.
    const SaveResult saved = SaveViewFile(viewPath, view);
    ASSERT_TRUE(saved.ok) << saved.reason;
    // The checks below match fragments of the raw text, so they pin the writer's spacing: one
    // space after each colon, and a comma and a space between list items.
    const std::string text = ReadFile(viewPath);
    // Paths under the view's folder are relative to it; others stay absolute.
#ifdef _WIN32
    // "/elsewhere" is on the current drive there.
    EXPECT_NE(text.find("\"files\": [\"passes/one.wod\", \""), std::string::npos) << text;
    // The search starts at the colon after the drive letter, so it holds on any drive. Backslashes
    // and quotes appear doubled because JSON escapes them and the C++ literal escapes them again.
    EXPECT_NE(text.find(":\\\\elsewhere\\\\two \\\"quoted\\\".wod\"]"), std::string::npos) << text;
#else
    EXPECT_NE(text.find("\"files\": [\"passes/one.wod\", \"/elsewhere/two \\\"quoted\\\".wod\"]"), std::string::npos)
        << text;
#endif
    EXPECT_NE(text.find("\"folders\": [\"passes\", \".\"]"), std::string::npos) << text;
    // Times in the chosen zone, with the offset that says which.
    EXPECT_NE(text.find("\"from\": \"2001-06-12T08:00:00.250+02:00\""), std::string::npos) << text;
    // Channels are written as JSON strings, not numbers; the refusals below show that a bare
    // number in the list is rejected.
    EXPECT_NE(text.find("\"channels\": [\"17\", \"2F\", \"0\"]"), std::string::npos) << text;
    EXPECT_NE(text.find("\"statistics\": true"), std::string::npos) << text;
    // A false flag is still written out rather than left out of the text.
    EXPECT_NE(text.find("\"followNewFiles\": false"), std::string::npos) << text;

    const ViewReading read = ReadViewFile(viewPath);
    ASSERT_TRUE(read.view) << read.error;
    SavedView expected = view;
    // The "." written for the view's own folder reads back as that folder in its lexically normal
    // form, not as the string that went in.
    expected.folders[1] = dir.path().lexically_normal().string();
#ifdef _WIN32
    // Read back as the system writes paths: whole, with its separators.
    for (auto* list : {&expected.files, &expected.folders})
        for (std::string& p : *list)
            p = Utf8FromPath(std::filesystem::absolute(PathFromUtf8(p)).lexically_normal());
#endif
    // One comparison of whole views covers every member FullView set.
    EXPECT_EQ(*read.view, expected);

    // The same view opened from another folder keeps its relative paths
    // relative to where the view file now is.
    TempDir moved;
    // None of the files the view names was ever created, in either folder, yet both reads succeed:
    // reading resolves paths without checking that they exist, and MissingViewPaths answers that
    // separately.
    WriteFile(moved / "year.pellwin-view", text);
    const ViewReading again = ReadViewFile(moved / "year.pellwin-view");
    ASSERT_TRUE(again.view) << again.error;
    // The relative "passes/one.wod" now resolves under the new folder, while the absolute second
    // file reads back exactly as before.
    EXPECT_EQ(again.view->files[0], moved / "passes/one.wod");
    EXPECT_EQ(again.view->files[1], read.view->files[1]);
}

TEST(ViewFile, LeftOutMembersTakeTheirDefaultsAndUnknownOnesArePassedOver) {
    // The path given with the text is the one named in error messages, as the refusals test
    // checks.
    const ViewReading r = ParseViewFile(R"({"version": 1, "addedLater": {"x": [1, 2]}, "channels": ["a"]})",
                                        "/v/x.pellwin-view");
    ASSERT_TRUE(r.view) << r.error;
    SavedView expected;
    // The channel "a" is read as hexadecimal, giving 10. The unknown member addedLater, with its
    // nested object and list, is skipped without error.
    expected.channels = {10};
    EXPECT_EQ(*r.view, expected);
    // A view written before Statistics and Follow New Files were kept says
    // nothing of them: the window's choices stay.
    EXPECT_FALSE(r.view->statistics);
    EXPECT_FALSE(r.view->followNewFiles);
}

TEST(ViewFile, RefusesWhatIsNoViewOrNewerNamingTheFile) {
    struct Case {
        const char* text;
        const char* says;
    };
    // Messages are matched as fragments, so only the wording that matters is pinned. In the third
    // case the second line is ' "files": ["a" "b"]}', and column 16 is the opening quote of "b",
    // where a comma or closing bracket was due, so columns count from 1 on each line.
    const Case cases[] = {
        {"", "is not a Pellwin view (line 1, column 1: the text ends where a value should be)"},
        {"RUDAK\x01\x02 binary", "is not a Pellwin view (line 1, column 1: expected a value)"},
        {"{\"version\": 1,\n \"files\": [\"a\" \"b\"]}", "is not a Pellwin view (line 2, column 16: expected ',' or ']'"},
        {"{\"version\": 1, \"version\": 1}", "the key \"version\" appears twice"},
        {"[1, 2]", "it has no \"version\""},
        {"{\"payload\": \"A\"}", "it has no \"version\""},
        {"{\"version\": 2}", "was saved by a newer Pellwin (view version 2); this Pellwin opens views up to version 1"},
        {"{\"version\": \"1\"}", "\"version\" must be a whole number from 1"},
        {"{\"version\": 0.5}", "\"version\" must be a whole number from 1"},
        {"{\"version\": 1, \"payload\": \"C\"}", "\"payload\" must be \"A\" or \"B\""},
        {"{\"version\": 1, \"files\": \"a.wod\"}", "\"files\" must be a list of paths"},
        {"{\"version\": 1, \"folders\": [\"\"]}", "\"folders\" must be a list of paths"},
        {"{\"version\": 1, \"channels\": [23]}", "\"channels\" must be a list of channel numbers in hexadecimal"},
        {"{\"version\": 1, \"channels\": [\"1G\"]}", "\"channels\" must be a list of channel numbers in hexadecimal"},
        {"{\"version\": 1, \"channels\": [\"63\"]}", "\"channels\" must be a list of channel numbers in hexadecimal"},
        {"{\"version\": 1, \"timeZone\": \"CET\"}", "\"timeZone\" must be \"UTC\" or \"Local\""},
        {"{\"version\": 1, \"timeRange\": {\"from\": \"2001-06-13\", \"to\": \"2001-06-12\"}}",
         "\"timeRange\" must hold a \"from\" time before a \"to\" time"},
        {"{\"version\": 1, \"timeRange\": {\"from\": \"yesterday\", \"to\": \"2001-06-12\"}}",
         "\"timeRange\" must hold a \"from\" time before a \"to\" time"},
        {"{\"version\": 1, \"valueAxes\": [{\"units\": \"V\", \"from\": 2, \"to\": 1}]}",
         "each of \"valueAxes\" must hold \"units\" and a \"from\" below its \"to\""},
        {"{\"version\": 1, \"showLimits\": 1}", "\"showLimits\" must be true or false"},
        {"{\"version\": 1, \"statistics\": \"on\"}", "\"statistics\" must be true or false"},
        {"{\"version\": 1, \"followNewFiles\": 0}", "\"followNewFiles\" must be true or false"},
        {"{\"version\": 1, \"window\": {\"width\": 0, \"height\": 600}}", "\"window\" must hold a \"width\""},
        {"{\"version\": 1, \"window\": {\"width\": 800.5, \"height\": 600}}", "\"window\" must hold a \"width\""},
    };
    // The text "63" is well-formed hexadecimal yet refused, so the channel check covers the
    // value's range as well as its digits.
    for (const Case& c : cases) {
        const ViewReading r = ParseViewFile(c.text, "/views/x.pellwin-view");
        EXPECT_FALSE(r.view) << c.text;
        // Every refusal must leave no view and must name the path passed in, even when the text is
        // empty.
        EXPECT_NE(r.error.find("/views/x.pellwin-view"), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.says), std::string::npos) << "text: " << c.text << "\nmessage: " << r.error;
    }
}

TEST(ViewFile, UnreadableViewsAreRefusedNamingTheFile) {
    TempDir dir;
    // The file is never created, so the read fails at opening, and the message gives the full path
    // after "Unable to open the view ".
    const ViewReading none = ReadViewFile(dir / "gone.pellwin-view");
    EXPECT_FALSE(none.view);
    EXPECT_NE(none.error.find("Unable to open the view " + dir / "gone.pellwin-view"), std::string::npos) << none.error;
    // A folder passed as the view is refused as well; only the presence of its path in the message
    // is checked, not the wording.
    const ViewReading folder = ReadViewFile(dir.path().string());
    EXPECT_FALSE(folder.view);
    EXPECT_NE(folder.error.find(dir.path().string()), std::string::npos) << folder.error;
}

TEST(ViewFile, MissingFilesAndFoldersAreNamedInOneMessage) {
    TempDir dir;
    WriteFile(dir / "here.wod", "x");
    std::filesystem::create_directory(dir / "folder");
    SavedView v;
    v.files = {dir / "here.wod", dir / "gone.wod", dir / "also gone.wod"};
    v.folders = {dir / "folder", dir / "no folder"};
    // Only paths that do not exist are returned, files in their list order and then folders, so
    // the existing file and folder drop out.
    const std::vector<std::string> missing = MissingViewPaths(v);
    EXPECT_EQ(missing, (std::vector<std::string>{dir / "gone.wod", dir / "also gone.wod", dir / "no folder"}));
    const std::string text = MissingViewPathsText("/v/x.pellwin-view", missing);
    // The text is a heading naming the view, one blank line, then one missing path per line with
    // no newline after the last.
    EXPECT_EQ(text, "These files of the view /v/x.pellwin-view are missing and were left out:\n\n" + dir / "gone.wod" +
                        "\n" + dir / "also gone.wod" + "\n" + dir / "no folder");
    // An empty list gives an empty text, so a caller can skip the message whenever the result is
    // empty.
    EXPECT_EQ(MissingViewPathsText("/v/x.pellwin-view", {}), "");
}

TEST(Json, TextsAndNumbersComeBackExactly) {
    // The text mixes a tab, quotes, a backslash, the control byte 0x01 and a two-byte UTF-8
    // letter. The writer must escape each or pass it through so that the parser restores the same
    // bytes.
    const json::Value v(json::Object{
        {"text", "tab\there \"quoted\" back\\slash \x01 caf\xC3\xA9"},
        {"numbers", json::Array{0.1, -2.5e-300, 1e300, 123456789.0, -0.0}},
        {"nested", json::Object{{"empty", json::Array{}}, {"null", nullptr}, {"yes", true}}},
    });
    // Parse reports failure through this string, and the checks treat an empty string as success.
    std::string error;
    const json::Value back = json::Parse(json::Write(v), error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_EQ(back.find("text")->string(), v.find("text")->string());
    const json::Array& n = back.find("numbers")->array();
    ASSERT_EQ(n.size(), 5u);
    // Numbers are compared for exact equality, so Write must emit enough digits for 0.1 and for
    // values near both ends of the double range to parse back to the same value.
    for (std::size_t k = 0; k < n.size(); ++k)
        EXPECT_EQ(n[k].number(), v.find("numbers")->array()[k].number());
    EXPECT_TRUE(back.find("nested")->find("null")->isNull());
    EXPECT_TRUE(back.find("nested")->find("yes")->boolean());

    // Escapes that the writer does not use read as well.
    const json::Value e = json::Parse(R"(["\u00e9\ud83d\ude00\/"])", error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_EQ(e.array()[0].string(), "\xC3\xA9\xF0\x9F\x98\x80/");
}

TEST(Json, MalformedTextsSayWhereTheyGoWrong) {
    struct Case {
        std::string text;
        const char* error;
    };
    // Columns point at the offending character or just past the end: "[1, 2" ends after column 5,
    // so column 6 is reported, and in "[01]" the zero is taken as a whole number, so the 1 is
    // where a separator was due.
    const Case cases[] = {
        {"{\"a\": 1,}", "line 1, column 9: expected a key in double quotes"},
        {"[1, 2", "line 1, column 6: expected ',' or ']' in a list"},
        {"\"open", "line 1, column 6: a text in double quotes is not closed"},
        {"\"a\nb\"", "line 1, column 3: a control character inside a text"},
        {"[\"\\ud800\"]", "a \\u escape holds half of a character"},
        {"[01]", "expected ',' or ']' in a list"},
        {"[1.]", "a number needs digits after its '.'"},
        {"[1e999]", "a number too large"},
        {"tru", "unknown word"},
        {"{} {}", "more text after the value"},
        {std::string(200, '['), "nested too deeply"},
    };
    for (const Case& c : cases) {
        std::string error;
        const json::Value v = json::Parse(c.text, error);
        // A failed parse returns a null value together with the message.
        EXPECT_TRUE(v.isNull()) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
    }
}

TEST(TimeZoneText, LocalTimesCarryTheirOffsetAndReadBackAsTheSameMoment) {
    // Three and a half hours west of UTC.
    FixedZone zone("XYZ3:30");
    // 2001-06-12T06:00:00Z
    EXPECT_EQ(ZoneIsoText(992325600.0, TimeZoneChoice::Utc), "2001-06-12T06:00:00Z");
    // In a zone three and a half hours west, 06:00Z becomes 02:30 local time with the offset
    // written as -03:30, while UTC times end in Z.
    EXPECT_EQ(ZoneIsoText(992325600.0, TimeZoneChoice::Local), "2001-06-12T02:30:00-03:30");
    // Without the third argument fractions are left out, so .4 of a second still prints as :00.
    EXPECT_EQ(ZoneIsoText(992325600.4, TimeZoneChoice::Local), "2001-06-12T02:30:00-03:30");
    // With it, milliseconds are counted from the whole second below: -0.75 lies a quarter second
    // into the second that starts at 23:59:59, so it prints .250.
    EXPECT_EQ(ZoneIsoText(-0.75, TimeZoneChoice::Utc, true), "1969-12-31T23:59:59.250Z");
    // These values are whole milliseconds and exact in binary, so formatting with milliseconds and
    // parsing back must give the same double in both zones.
    for (const double t : {992325600.0, 992325600.125, -0.75})
        for (const TimeZoneChoice z : {TimeZoneChoice::Utc, TimeZoneChoice::Local})
            EXPECT_EQ(ParseZoneIsoText(ZoneIsoText(t, z, true)), t) << ZoneIsoText(t, z, true);
    // A '.' must be followed by digits, so an empty fraction before the Z is refused.
    EXPECT_FALSE(ParseZoneIsoText("2001-06-12T06:00:00.Z"));
}
