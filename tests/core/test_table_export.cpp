// The table export: header row and column names, value and time texts,
// empty cells, time ranges, files merged in time order, standard input,
// bad files and outputs that cannot be written.
#include "Conversion.h"
#include "CoreFixtures.h"
#include "SafeSave.h"
#include "TableColumns.h"
#include "TableExport.h"
#include "TableText.h"
#include "TimeZone.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace pellwin::test {
namespace {

// 2001-05-24T00:00:00Z
constexpr std::int64_t kStart = kMay24;

struct Table {
    TempDir dir;
    ModGlobal g;
    TableRequest request;

    Table() { LoadTables(g); }

    // Writes `file` into the scratch folder and adds it to the inputs.
    void add(const WodFile& file, const std::string& name) {
        const std::string path = dir.file(name);
        file.write(path);
        request.inputs.push_back({path});
    }
    TableReport run(StringSink& sink) { return WriteTable(g, request, sink); }
    std::string text() {
        StringSink sink;
        const TableReport report = run(sink);
        EXPECT_TRUE(report.written) << report.error;
        return sink.text;
    }
};

// `count` records of one position each, raw samples 0, 1, 2, ...
WodFile Counting(std::int32_t start, int interval, int count, std::uint8_t channel = 0) {
    WodFile file(start, start + interval * count, static_cast<std::uint16_t>(interval), {channel});
    for (int k = 0; k < count; ++k)
        file.record({static_cast<std::int16_t>(k)});
    return file;
}

TEST(TableExport, HeaderRowValuesTimesAndTheMarkerCell) {
    // Channel 5 reads 0.5x + 5, Can/Lan channel 2F (47) reads x + 47; the
    // marker 99 is an empty column. A file holding 200, no channel of payload
    // A, gives the same table where the WOD data window has kept that
    // position as the marker.
    for (const std::uint8_t second : {std::uint8_t{kInvalidChannel}, std::uint8_t{200}}) {
        SCOPED_TRACE(int{second});
        Table t;
        t.request.foreignChannelsKept = second == 200;
        t.add(WodFile(kMay24, kMay24 + 120, 60, {5, second, 47}).record({3, 99, -50}).record({-31, 0, 1}), "a.wod");
        StringSink sink;
        const TableReport report = t.run(sink);
        ASSERT_TRUE(report.written) << report.error;
        EXPECT_EQ(sink.text,
                  "time,5 DA 5 [UA 5],63 Error [],2F DA 2F [UA 2F]\r\n"
                  "2001-05-24T00:00:00Z,6.5,,-3\r\n"
                  "2001-05-24T00:01:00Z,-10.5,,48\r\n");
        EXPECT_EQ(report.rows, 2);
    }
}

// A file whose channel table holds a channel number the payload does not
// have is no WOD file of that payload: the table is refused with the file,
// the position and the channel named, and nothing is written, whether the
// channels are chosen or not and wherever the file stands among the inputs.
TEST(TableExport, AFileHoldingAChannelThePayloadLacksIsRefused) {
    struct Case {
        const char* name;
        Payload payload;
        std::vector<std::uint8_t> channels;
        bool chosen; // --channels 5
        bool first;  // before the good file
        const char* says;
    } cases[] = {
        {"A: 200", Payload::A, {5, 200, 47}, false, false,
         "is no WOD file of payload A: position 2 of its channel table holds channel C8, which payload A does not have."},
        {"A: 3F, one past the table, first", Payload::A, {0x3F, 5}, false, true,
         "is no WOD file of payload A: position 1 of its channel table holds channel 3F"},
        {"A: the channels chosen", Payload::A, {5, 200}, true, false, "position 2 of its channel table holds channel C8"},
        {"B: 2A, one past its table", Payload::B, {5, 0x2A}, false, false,
         "is no WOD file of payload B: position 2 of its channel table holds channel 2A, which payload B does not have."},
        {"B: 3E, a channel of A only", Payload::B, {1, 99, 0x3E}, true, true,
         "position 3 of its channel table holds channel 3E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table t;
        t.request.payload = c.payload;
        if (c.chosen)
            t.request.channels = std::vector<int>{5};
        const std::string foreign = t.dir.file("foreign.wod");
        WodFile file(kMay24, kMay24 + 60, 60, c.channels);
        file.record(std::vector<std::int16_t>(c.channels.size(), 1));
        file.write(foreign);
        t.add(Counting(kMay24, 60, 3, 5), "good.wod");
        t.request.inputs.insert(c.first ? t.request.inputs.begin() : t.request.inputs.end(), {foreign});
        StringSink sink;
        const TableReport report = t.run(sink);
        EXPECT_FALSE(report.written);
        EXPECT_TRUE(report.error.starts_with("The file " + foreign + " ")) << report.error;
        EXPECT_NE(report.error.find(c.says), std::string::npos) << report.error;
        EXPECT_EQ(sink.text, "");
    }
}

TEST(TableExport, ColumnNames) {
    struct Case {
        std::string desc, units, name;
    } cases[] = {
        {"BATT TEMP", "DEG C", "1 BATT TEMP [DEG C]"},
        {"BATT TEMP", "", "1 BATT TEMP []"},                        // empty units
        {"", "V", "1 [V]"},                                         // empty description
        {"SOLAR \"X\"", "A", "\"1 SOLAR \"\"X\"\" [A]\""},          // quotes doubled, field quoted
        {"BUS, MAIN", "V", "\"1 BUS, MAIN [V]\""},                  // comma
        {"TEMP \xB0", "\xB0" "C", "1 TEMP \xC2\xB0 [\xC2\xB0" "C]"}, // Latin-1 becomes UTF-8
        {"TEMP \xC2\xB0", "V", "1 TEMP \xC2\xB0 [V]"},              // UTF-8 stays
    };
    for (const Case& c : cases) {
        ModGlobal g;
        g.CoefA[1].Desc = c.desc;
        g.CoefA[1].Units = c.units;
        EXPECT_EQ(TableColumnName(g, Payload::A, 1), c.name) << c.desc;
    }
    ModGlobal g;
    EXPECT_EQ(TableColumnName(g, Payload::B, 0x2A), "63 Error []"); // not a channel of payload B
}

TEST(TableExport, EveryValueIsTheShortestTextOfTheConvertedValue) {
    Table t;
    // Channel 3 with coefficients that give many decimals.
    CoeffFile coefficients;
    coefficients.lineA(3) = MainLine(" 3", "ODD", "-0.0007", "0.0123457", "1.1E-07", "V");
    LoadTables(t.g, coefficients);
    WodFile file(kMay24, kMay24 + 60, 60, {3});
    std::vector<std::int16_t> samples;
    for (int x = -32768; x <= 32767; x += 97)
        samples.push_back(static_cast<std::int16_t>(x));
    for (const std::int16_t x : samples)
        file.record({x});
    t.add(file, "odd.wod");
    const std::string text = t.text();
    std::size_t at = text.find("\r\n") + 2;
    for (const std::int16_t x : samples) {
        const std::size_t comma = text.find(',', at);
        const std::size_t end = text.find("\r\n", comma);
        const std::string cell = text.substr(comma + 1, end - comma - 1);
        float expected = 0;
        ConvertChannel(t.g, Payload::A, "3", static_cast<std::uint8_t>(x & 0xFF),
                       static_cast<std::uint8_t>((x >> 8) & 0xFF), expected);
        ASSERT_EQ(std::strtof(cell.c_str(), nullptr), expected) << "sample " << x << ": " << cell;
        ASSERT_EQ(cell.find_first_not_of("-0123456789.e+"), std::string::npos) << cell;
        ASSERT_LE(cell.size(), 9u + (expected < 0)) << cell; // at most seven digits, a point
        ASSERT_NE(cell, "-0");
        at = end + 2;
    }
}

TEST(TableExport, StatisticsAreWrittenWithAtMostNineSignificantDigits) {
    const std::pair<double, const char*> cases[] = {
        {2.5, "2.5"},
        {1.0 / 3.0, "0.333333333"},
        {-2.0 / 3.0, "-0.666666667"},
        {123456789.5, "123456790"},
        {1e20 / 3.0, "3.33333333e+19"},
        {1.5e-7, "1.5e-07"},
        {-0.0, "0"},
        {0.1f, "0.100000001"}, // a single-precision mean is not rounded to its float text
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(TableStatisticText(value), text) << value;
}

TEST(TableExport, TimeRanges) {
    // Ten records at 60 s from 2001-05-24T00:00:00Z: raw samples 0 to 9, so
    // channel 0 reads 0, 0.5, 1, ...
    struct Case {
        const char* name;
        std::optional<std::int64_t> from, to;
        int first, count;
    } cases[] = {
        {"whole file", std::nullopt, std::nullopt, 0, 10},
        {"from a record's time", kStart + 180, std::nullopt, 3, 7},
        {"from between records", kStart + 150, std::nullopt, 3, 7},
        {"to a record's time, inclusive", std::nullopt, kStart + 240, 0, 5},
        {"to between records", std::nullopt, kStart + 270, 0, 5},
        {"one record", kStart + 300, kStart + 300, 5, 1},
        {"before the file", kStart - 3600, kStart - 1, 0, 0},
        {"after the file", kStart + 600, std::nullopt, 0, 0},
        {"from after to", kStart + 300, kStart + 200, 0, 0},
    };
    for (const bool pipe : {false, true}) {
        for (const Case& c : cases) {
            Table t;
            const WodFile file = Counting(kMay24, 60, 10);
            t.add(file, "r.wod");
            t.request.from = c.from;
            t.request.to = c.to;
            StringSink sink;
            TableReport report;
            if (pipe) { // the records before the range are read and dropped, not sought past
                int fds[2];
#ifdef _WIN32
                ASSERT_EQ(::_pipe(fds, 65536, _O_BINARY), 0);
#else
                ASSERT_EQ(::pipe(fds), 0);
#endif
                std::thread writer([&] {
                    const auto n = ::write(fds[1], file.bytes.data(), static_cast<unsigned>(file.bytes.size()));
                    EXPECT_EQ(static_cast<std::size_t>(n), file.bytes.size());
                    ::close(fds[1]);
                });
                std::FILE* in = ::fdopen(fds[0], "rb");
                t.request.inputs = {{"-", in}};
                report = t.run(sink);
                writer.join();
                std::fclose(in);
            } else {
                report = t.run(sink);
            }
            ASSERT_TRUE(report.written) << report.error;
            std::string expected = "time,0 DA 0 [UA 0]\r\n";
            for (int k = c.first; k < c.first + c.count; ++k)
                expected += IsoTimeText(kStart + 60 * k) + "," + (k % 2 ? std::to_string(k / 2) + ".5"
                                                                        : std::to_string(k / 2)) + "\r\n";
            EXPECT_EQ(sink.text, expected) << c.name << (pipe ? " (pipe)" : "");
        }
    }
}

TEST(TableExport, ChosenChannelsInTheirOrderAndChannelsAFileLacks) {
    Table t;
    t.add(WodFile(kMay24, kMay24 + 60, 60, {1, 2, 3}).record({10, 20, 30}), "a.wod");
    t.request.channels = std::vector<int>{3, 0x2A, 1};
    EXPECT_EQ(t.text(),
              "time,3 DA 3 [UA 3],2A DA 2A [UA 2A],1 DA 1 [UA 1]\r\n"
              "2001-05-24T00:00:00Z,18,,6\r\n");
}

TEST(TableExport, ManyFilesMergedInTimeOrder) {
    Table t;
    // a: channels 1, 2 at 0:00, 0:02, 0:04; b: channels 2, 3 at 0:01, 0:02,
    // 0:03 (its 0:02 record is of the moment of a's, which begins first:
    // one row, a's, and the other value of channel 2 is reported); c:
    // channel 1 twice, at 0:10, of which the first position counts (and a
    // warning names both).
    t.add(WodFile(kMay24, kMay24 + 300, 120, {1, 2}).record({0, 0}).record({2, 2}).record({4, 4}), "a.wod");
    t.add(WodFile(kMay24 + 60, kMay24 + 240, 60, {2, 3}).record({10, 10}).record({12, 12}).record({14, 14}),
          "b.wod");
    t.add(WodFile(kMay24 + 600, kMay24 + 660, 60, {1, 1}).record({6, 8}), "c.wod");
    StringSink sink;
    const TableReport report = t.run(sink);
    ASSERT_TRUE(report.written) << report.error;
    EXPECT_EQ(sink.text,
              "time,1 DA 1 [UA 1],2 DA 2 [UA 2],3 DA 3 [UA 3]\r\n"
              "2001-05-24T00:00:00Z,1,2,\r\n"
              "2001-05-24T00:01:00Z,,7,8\r\n"
              "2001-05-24T00:02:00Z,2,3,\r\n"
              "2001-05-24T00:03:00Z,,9,10\r\n"
              "2001-05-24T00:04:00Z,3,4,\r\n"
              "2001-05-24T00:10:00Z,4,,\r\n");
    ASSERT_EQ(report.warnings.size(), 1u);
    EXPECT_NE(report.warnings[0].find("channel 1 at positions 1 and 2"), std::string::npos) << report.warnings[0];
    EXPECT_EQ(report.disagreements, (std::vector<Disagreement>{{t.request.inputs[0].path, t.request.inputs[1].path,
                                                                kMay24 + 120, kMay24 + 120, {2}}}));
}

// One moment is one row: a pass beside a partial copy of it (from its start,
// or a stretch from later on; at its interval or at twice it) gives the rows
// of the pass alone, whichever order the files are given in. Where the copy
// holds another value for a moment the pass holds, the pass's value is
// written and the report names both files, the span and the channel.
TEST(TableExport, APassAndAPartialCopyOfItGiveTheRowsOfThePassAlone) {
    // The pass: channels 5 and 6 once a minute from 0:00, 19 records.
    const auto pass = [] {
        WodFile w(kMay24, kMay24 + 19 * 60, 60, {5, 6});
        for (int k = 0; k < 19; ++k)
            w.record({static_cast<std::int16_t>(40 + k), static_cast<std::int16_t>(k % 4)});
        return w;
    };
    // A copy of records [from, to) of the pass, every `step`-th, channel 6
    // of record `other` (if any) changed.
    const auto copy = [](int from, int to, int step, int other) {
        WodFile w(kMay24 + from * 60, kMay24 + to * 60, static_cast<std::uint16_t>(60 * step), {5, 6});
        for (int k = from; k < to; k += step)
            w.record({static_cast<std::int16_t>(40 + k), static_cast<std::int16_t>(k == other ? 99 : k % 4)});
        return w;
    };
    struct Case {
        const char* what;
        WodFile copy;
        std::vector<std::int64_t> otherAt; // first and last time of the other values, if any
    };
    const Case cases[] = {
        {"the first 10 records", copy(0, 10, 1, -1), {}},
        {"records 5 to 12", copy(5, 13, 1, -1), {}},
        {"every other record from 2", copy(2, 19, 2, -1), {}},
        {"records 5 to 12, record 7 another value", copy(5, 13, 1, 7), {kMay24 + 420, kMay24 + 420}},
    };
    Table alone;
    alone.add(pass(), "pass.wod");
    const std::string expected = alone.text();
    for (const Case& c : cases)
        for (const bool copyFirst : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (copyFirst ? ", the copy first" : ""));
            Table t;
            if (!copyFirst)
                t.add(pass(), "pass.wod");
            t.add(c.copy, "pass-copy.wod");
            if (copyFirst)
                t.add(pass(), "pass.wod");
            StringSink sink;
            const TableReport report = t.run(sink);
            ASSERT_TRUE(report.written) << report.error;
            EXPECT_EQ(sink.text, expected);
            EXPECT_EQ(report.rows, 19);
            std::vector<Disagreement> want;
            if (!c.otherAt.empty())
                want.push_back({t.dir.file("pass.wod"), t.dir.file("pass-copy.wod"), c.otherAt[0], c.otherAt[1], {6}});
            EXPECT_EQ(report.disagreements, want);
        }
}

TEST(TableExport, EveryCompleteRecordBeyondTheStoreAndNoPartialOne) {
    Table t;
    WodFile file = Counting(kMay24, 1, kMaxRecords + 50);
    file.raw({0x01}); // half a record
    t.add(file, "long.wod");
    StringSink sink;
    const TableReport report = t.run(sink);
    ASSERT_TRUE(report.written) << report.error;
    EXPECT_EQ(report.rows, kMaxRecords + 50);
    EXPECT_TRUE(sink.text.ends_with(IsoTimeText(kStart + kMaxRecords + 49) + ",5025\r\n"));
}

TEST(TableExport, BadInputsAreNamedAndNothingIsWritten) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes; // empty: no such file
        const char* says;
    } cases[] = {
        {"short.wod", {1, 2, 3}, "holds 3 bytes, fewer than the 11 bytes of a WOD header"},
        {"cut.wod", {0, 0, 0, 0, 0, 0, 0, 0, 60, 0, 4, 1}, "ends inside its channel table"},
        {"nofile.wod", {}, "Unable to open the WOD file"},
    };
    for (const Case& c : cases) {
        Table t;
        t.add(Counting(kMay24, 60, 3), "good.wod");
        const std::string bad = t.dir.file(c.name);
        if (!c.bytes.empty())
            WriteFile(bad, c.bytes);
        t.request.inputs.push_back({bad});
        StringSink sink;
        const TableReport report = t.run(sink);
        EXPECT_FALSE(report.written) << c.name;
        EXPECT_NE(report.error.find(bad), std::string::npos) << report.error;
        EXPECT_NE(report.error.find(c.says), std::string::npos) << report.error;
        EXPECT_EQ(sink.text, "") << c.name;
    }
}

TEST(TableExport, AnOutputThatCannotBeWrittenIsNamedWithTheReason) {
    std::FILE* full = std::fopen("/dev/full", "wb");
    if (!full)
        GTEST_SKIP() << "no /dev/full";
    Table t;
    t.add(Counting(kMay24, 60, 5000), "a.wod");
    StdioSink sink(full, "the disk");
    const TableReport report = WriteTable(t.g, t.request, sink);
    std::fclose(full);
    EXPECT_FALSE(report.written);
    EXPECT_EQ(report.error, "Unable to write the disk: No space left on device.");
}

TEST(TableExport, IsoTimes) {
    struct Case {
        const char* text;
        bool endOfDay;
        std::optional<std::int64_t> seconds;
    } cases[] = {
        {"2001-05-24T00:00:00Z", false, kStart},
        {"2001-05-24T06:30:15", false, kStart + 23415},
        {"2001-05-24 06:30", false, kStart + 23400},
        {"2001-05-24T08:30:15+02:00", false, kStart + 23415},
        {"2001-05-23T22:30:15-0800", false, kStart + 23415},
        {"2001-05-24", false, kStart},
        {"2001-05-24", true, kStart + 86399},
        {"1969-12-31T23:59:59Z", false, -1},
        {"2001-02-29", false, std::nullopt},
        {"2001-05-24T24:00:00", false, std::nullopt},
        {"2001-5-24", false, std::nullopt},
        {"24.05.2001", false, std::nullopt},
        {"2001-05-24T06:30:15Zx", false, std::nullopt},
        {"", false, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseIsoTime(c.text, c.endOfDay), c.seconds) << c.text;
    EXPECT_EQ(IsoTimeText(-1), "1969-12-31T23:59:59Z");
    EXPECT_EQ(IsoTimeText(kStart + 86399), "2001-05-24T23:59:59Z");
}

// Times after 9999-12-31 (a file of interval 32767 from 2^31 - 1 gets there)
// keep running forwards: the year is written in ISO 8601's expanded form,
// and every reader of times reads that form back.
TEST(TableExport, TimesAfterTheYear9999HaveExpandedYears) {
    constexpr std::int64_t kYear10000 = 253402300800; // +10000-01-01T00:00:00Z
    struct Case {
        std::int64_t seconds;
        const char* text;
    } cases[] = {
        {kYear10000 - 16979, "9999-12-31T19:17:01Z"},
        {kYear10000 + 15788, "+10000-01-01T04:23:08Z"},
        {kYear10000 + 59 * 86400, "+10000-02-29T00:00:00Z"}, // 10000 is a leap year
        // The calendar repeats every 400 years, 146097 days.
        {kYear10000 + 146097LL * 86400, "+10400-01-01T00:00:00Z"},
        {kYear10000 + 25 * 146097LL * 86400 + 86399, "+20000-01-01T23:59:59Z"},
        {kYear10000 + 250 * 146097LL * 86400, "+110000-01-01T00:00:00Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsoTimeText(c.seconds), c.text);
        EXPECT_EQ(ParseIsoTime(c.text), c.seconds);
        EXPECT_EQ(ParseZoneIsoText(c.text), static_cast<double>(c.seconds));
    }
    EXPECT_EQ(ParseZoneIsoText("+10000-01-01T04:23:08.250Z"), static_cast<double>(kYear10000 + 15788) + 0.25);
    EXPECT_EQ(ZoneIsoText(static_cast<double>(kYear10000) + 0.5, TimeZoneChoice::Utc, true),
              "+10000-01-01T00:00:00.500Z");
    EXPECT_EQ(ParseIsoTime("+10000-01-01", true), kYear10000 + 86399);
    // An expanded year is one after 9999, of five digits at least.
    for (const char* refused : {"+9999-12-31", "+09999-12-31", "10000-01-01", "+10100-02-29", "+1000-01-01"})
        EXPECT_EQ(ParseIsoTime(refused), std::nullopt) << refused;
}

TEST(TableExport, ChannelLists) {
    struct Case {
        const char* text;
        const char* payload;
        std::optional<std::vector<int>> channels;
        const char* error;
    } cases[] = {
        {"0,1F,2A", "A", std::vector<int>{0, 0x1F, 0x2A}, ""},
        {"3e,1", "A", std::vector<int>{0x3E, 1}, ""},
        {"3F", "A", std::nullopt, "payload A has no channel 3F; its channels are 0 to 3E"},
        {"2A", "B", std::nullopt, "payload B has no channel 2A; its channels are 0 to 29"},
        {"1,,2", "A", std::nullopt, "\"\" in the channel list is no channel number"},
        {"1,x", "A", std::nullopt, "\"x\" in the channel list is no channel number"},
        {"-1", "A", std::nullopt, "\"-1\" in the channel list is no channel number"},
        {"1,1", "A", std::nullopt, "channel 1 is given twice"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(ParseChannelList(c.text, *ParsePayload(c.payload), error), c.channels) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
    }
}

TEST(TableExport, SavedFileIsTheWholeTableOrTheEarlierFile) {
    struct Case {
        const char* name;
        bool badInput;
        SaveStep faultAt;
        int error;
        const char* says;
    } cases[] = {
        {"written", false, SaveStep::Create, 0, ""},
        {"a bad input", true, SaveStep::Create, 0, "fewer than the 11 bytes"},
        {"cannot create", false, SaveStep::Create, EACCES, "Unable to Open file for Output. "},
        {"disk full", false, SaveStep::Write, ENOSPC, "No space left on device.  Any earlier file"},
        {"rename fails", false, SaveStep::Rename, EXDEV, "Any earlier file of that name was left as it was."},
    };
    for (const Case& c : cases) {
        Table t;
        t.add(Counting(kMay24, 60, 3), "a.wod");
        if (c.badInput) {
            WriteFile(t.dir.file("bad.wod"), std::string("xyz"));
            t.request.inputs.push_back({t.dir.file("bad.wod")});
        }
        const std::string out = t.dir.file("out.csv");
        WriteFile(out, std::string("earlier"));
        if (c.error)
            SetSaveFaultHook([&c](SaveStep s) { return s == c.faultAt ? c.error : 0; });
        const TableReport report = WriteTableFile(t.g, t.request, out);
        SetSaveFaultHook({});
        const bool fails = c.badInput || c.error;
        EXPECT_EQ(report.written, !fails) << c.name << ": " << report.error;
        EXPECT_NE(report.error.find(c.says), std::string::npos) << c.name << ": " << report.error;
        if (fails) {
            EXPECT_NE(report.error.find(c.badInput ? "bad.wod" : out), std::string::npos) << report.error;
        }
        EXPECT_EQ(ReadFile(out).substr(0, 7), fails ? "earlier" : "time,0 ") << c.name;
        EXPECT_EQ(std::distance(fs::directory_iterator(t.dir.path()), fs::directory_iterator()), c.badInput ? 3 : 2)
            << c.name << ": a temporary file was left";
    }
}

} // namespace
} // namespace pellwin::test
