// Reading WOD files: header, estimate, channel table and its questions,
// records, and files that cannot be read whole.
#include "Conversion.h"
#include "CoreFixtures.h"
#include "WodReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace pellwin::test {
namespace {

// Everything the reader may write, as one text, so that "nothing changed"
// can be checked in a single comparison with a readable difference.
std::string Dump(const ModGlobal& g) {
    std::ostringstream o;
    // 64 bytes hold one hex byte or two doubles printed at 17 significant digits each.
    char buf[64];
    o << "inputFileName=" << g.inputFileName << "\nheaderBytes=";
    for (char ch : g.headerBytes) {
        std::snprintf(buf, sizeof buf, "%02X ", static_cast<unsigned char>(ch));
        o << buf;
    }
    // %.17g prints enough digits to tell any two different doubles apart, so a changed time cannot
    // hide behind rounding in the text.
    std::snprintf(buf, sizeof buf, "%.17g/%.17g", g.startTime, g.stopTime);
    o << "\nnumChannels=" << g.numChannels << " collInterval=" << g.collInterval << " times=" << buf
      << "\nChanList=";
    for (const auto& c : g.ChanList)
        o << c << ";";
    // recordBytes and size come from the store itself, so the dump also shows a store rebuilt for
    // another channel count.
    o << "\nrecordCount=" << g.recordCount << " recordBytes=" << g.Records.recordBytes()
      << " stored=" << g.Records.size() << " dataLoaded=" << g.dataLoaded << " currentRecord=" << g.currentRecord
      << " payload=" << g.selectedPayload << "\nrecords=";
    // Each record's bytes are listed in full, with records separated by |, so a record changed in
    // place also shows.
    for (int k = 0; k < g.Records.size(); ++k) {
        for (auto b : g.Records.record(k))
            o << int(b) << ",";
        o << "|";
    }
    return o.str();
}

// Bundles a scratch folder, the reader's global state and one test host, so state can carry across
// several reads in one test, as the second-file tests need.
struct Reader {
    TempDir dir;
    ModGlobal g;
    TestHost host;

    // Payload A is selected unless a test changes it; the payload decides the highest channel
    // accepted without a question.
    Reader() { g.selectedPayload = "A"; }

    // Writes the file under the given name in the scratch folder and reads it into g. The one host
    // serves as both host arguments, so labels and questions land in a single log.
    ReadReport read(const WodFile& file, const std::string& name = "pass.wod") {
        file.write(dir.file(name));
        return ReadWodFile(g, dir.file(name), host, host);
    }
    // A first, good file: 3 records of channels 1 and 2.
    void loadFirstFile() {
        WodFile first(kMay24, kMay24 + 180, 60, {1, 2});
        first.record({10, 20}).record({11, 21}).record({12, 22});
        ASSERT_EQ(read(first, "first.wod").outcome, ReadOutcome::Completed);
        // The host is replaced after the first read, so the labels, questions and counters a test
        // checks later come only from the read that follows.
        host = TestHost();
    }
};

TEST(WodReader, HeaderChannelsAndRecords) {
    Reader r;
    WodFile file(kMay24, kMay24 + 600, 300, {5, 0x3E, 0x1F});
    // The second record holds the 16-bit extremes, so samples must be read as signed.
    file.record({1, -2, 300}).record({-32768, 32767, 0});
    const ReadReport rep = r.read(file);
    ASSERT_EQ(rep.outcome, ReadOutcome::Completed);
    EXPECT_EQ(rep.invalidChannels, 0);
    EXPECT_FALSE(rep.truncated);

    const ModGlobal& g = r.g;
    const std::string path = r.dir.file("pass.wod");
    EXPECT_EQ(g.inputFileName, path);
    // The header is the first 11 bytes of the file, kept as read.
    EXPECT_EQ(g.headerBytes, std::string(file.bytes.begin(), file.bytes.begin() + 11));
    EXPECT_EQ(g.numChannels, 3);
    EXPECT_EQ(g.collInterval, 300);
    // Times are stored as a day count derived from the Unix seconds: 25569 plus the seconds over
    // 86400, so a stop ten minutes later adds 600/86400 of a day.
    EXPECT_EQ(g.startTime, 25569.0 + 990662400.0 / 86400.0);
    EXPECT_EQ(g.stopTime, 25569.0 + 990663000.0 / 86400.0);
    // Channel texts start at index 1 and are upper-case hexadecimal without leading zeros, so 5
    // stays "5" and 0x3E becomes "3E".
    EXPECT_EQ(g.ChanList[1], "5");
    EXPECT_EQ(g.ChanList[2], "3E");
    EXPECT_EQ(g.ChanList[3], "1F");
    EXPECT_EQ(g.recordCount, 2);
    EXPECT_TRUE(g.dataLoaded);
    // Records are indexed from 0 and channels from 1, so low(0, 2) and high(0, 2) are the two
    // bytes of the first record's second sample.
    EXPECT_EQ(RawSample(g.Records.low(0, 2), g.Records.high(0, 2)), -2);
    EXPECT_EQ(RawSample(g.Records.low(0, 3), g.Records.high(0, 3)), 300);
    EXPECT_EQ(RawSample(g.Records.low(1, 1), g.Records.high(1, 1)), -32768);
    EXPECT_EQ(RawSample(g.Records.low(1, 2), g.Records.high(1, 2)), 32767);
    // With three channels a record is six bytes, and the stored second record equals the file's
    // last six bytes.
    EXPECT_EQ(std::vector<std::uint8_t>(g.Records.record(1).begin(), g.Records.record(1).end()),
              std::vector<std::uint8_t>(file.bytes.end() - 6, file.bytes.end()));

    // The order of labels is checked too: the header fields first, then the channel list with ", "
    // after each channel including the last, one ReadCount per record read, and a final Pos of
    // "-".
    const std::vector<std::pair<WodLabel, std::string>> labels = {
        {WodLabel::InputFileName, path},
        {WodLabel::EstRec, "2"},
        {WodLabel::CollInterval, "300"},
        {WodLabel::NumChan, "3"},
        {WodLabel::Start, "5/24/2001 0:00:00"},
        {WodLabel::Stop, "5/24/2001 0:10:00"},
        {WodLabel::ChannelList, "5, 3E, 1F, "},
        {WodLabel::ReadCount, "1"},
        {WodLabel::ReadCount, "2"},
        {WodLabel::Pos, "-"},
    };
    EXPECT_EQ(r.host.labelLog, labels);
    // A file whose channels all fit payload A gives one header read, one finish, no stop and no
    // question.
    EXPECT_EQ(r.host.headerReads, 1);
    EXPECT_EQ(r.host.finishes, 1);
    EXPECT_EQ(r.host.stops, 0);
    EXPECT_TRUE(r.host.asked.empty());
}

TEST(WodReader, HeaderTimesAndInterval) {
    struct Case {
        std::vector<std::uint8_t> header;
        std::string start;
        std::string interval;
    };
    // Only the start bytes and the interval bytes vary; the four zero bytes after the start make
    // the stop label 1/1/1970 0:00:00 in every case.
    const Case cases[] = {
        {{0x00, 0x4F, 0x0C, 0x3B, 0, 0, 0, 0, 0x2C, 0x01, 0}, "5/24/2001 0:00:00", "300"},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x01, 0x00, 0}, "12/31/1969 23:59:59", "1"},
        {{0x00, 0x00, 0x00, 0x80, 0, 0, 0, 0, 0xFF, 0x7F, 0}, "12/13/1901 20:45:52", "32767"},
    };
    // All 0xFF in the start reads as one second before 1970, and a lone high bit reads as 1901, so
    // the start is a signed count of seconds. 0x7FFF is the largest interval in these cases.
    for (const Case& c : cases) {
        Reader r;
        // The WodFile's bytes are replaced by the bare 11-byte header, so the file holds nothing
        // past the header and still reads as complete.
        WodFile file(0, 0, 0, {});
        file.bytes = c.header;
        ASSERT_EQ(r.read(file).outcome, ReadOutcome::Completed);
        EXPECT_EQ(r.host.label(WodLabel::Start), c.start);
        EXPECT_EQ(r.host.label(WodLabel::Stop), "1/1/1970 0:00:00");
        EXPECT_EQ(r.host.label(WodLabel::CollInterval), c.interval);
        EXPECT_EQ(r.g.collInterval, std::stoi(c.interval));
    }
}

TEST(WodReader, LocaleSeparatorsInTheTimeLabels) {
    Reader r;
    WodFile(kMay24, kMay24 + 3723, 60, {}).write(r.dir.file("x.wod"));
    // With "." as both the date and the time separator, a stop 3723 seconds after midnight (1 h 2
    // min 3 s) reads 1.02.03, and the date reads 5.24.2001.
    r.host.loc = {",", ".", "."};
    ReadWodFile(r.g, r.dir.file("x.wod"), r.host, r.host);
    EXPECT_EQ(r.host.label(WodLabel::Stop), "5.24.2001 1.02.03");
}

TEST(WodReader, EstimatedRecordCount) {
    struct Case {
        std::int32_t span;
        std::uint16_t interval;
        std::string estimate;
    };
    const Case cases[] = {
        {3000, 30, "99"}, // 100 intervals, but the days carry the division's rounding
        {120, 60, "2"},
        {-45, 60, "-1"},  // toward minus infinity
        {-120, 60, "-3"}, // the same rounding, below a whole number
        {0, 60, "0"},
        {86400, 1, "86400"},
    };
    // Only the EstRec label is checked; these files hold no records, so the estimate is never
    // compared with what was read.
    for (const Case& c : cases) {
        Reader r;
        ASSERT_EQ(r.read(WodFile(kMay24, kMay24 + c.span, c.interval, {})).outcome, ReadOutcome::Completed);
        EXPECT_EQ(r.host.label(WodLabel::EstRec), c.estimate) << c.span << "/" << c.interval;
    }
}

TEST(WodReader, NoChannelsReadsTheWholeFileAndStoresNothing) {
    Reader r;
    // A first file is loaded so that this read must clear its three records.
    r.loadFirstFile();
    WodFile file(kMay24, kMay24 + 60, 60, {});
    // With no channels a record has no bytes, so these five bytes are passed over without being
    // stored or counted.
    file.raw({1, 2, 3, 4, 5});
    ASSERT_EQ(r.read(file).outcome, ReadOutcome::Completed);
    EXPECT_EQ(r.host.label(WodLabel::ChannelList), "");
    EXPECT_FALSE(r.host.hasLabel(WodLabel::ReadCount));
    EXPECT_EQ(r.g.numChannels, 0);
    EXPECT_EQ(r.g.recordCount, 0);
    EXPECT_TRUE(r.g.dataLoaded);
}

TEST(WodReader, IncompleteLastRecordIsDropped) {
    // Three channels make six-byte records, so 1 to 5 trailing bytes never complete a fourth
    // record and are dropped, leaving the count at 3.
    for (int rest = 1; rest < 6; ++rest) {
        Reader r;
        WodFile file(kMay24, kMay24 + 180, 60, {1, 2, 3});
        file.record({1, 2, 3}).record({4, 5, 6}).record({7, 8, 9});
        for (int i = 0; i < rest; ++i)
            file.raw({0xEE});
        ASSERT_EQ(r.read(file).outcome, ReadOutcome::Completed);
        EXPECT_EQ(r.g.recordCount, 3) << rest;
        EXPECT_EQ(r.g.Records.size(), 3);
        EXPECT_EQ(RawSample(r.g.Records.low(2, 3), r.g.Records.high(2, 3)), 9);
        EXPECT_EQ(r.host.label(WodLabel::ReadCount), "3");
    }
}

TEST(WodReader, FileWithoutACompleteRecordNeverSetsTheReadCount) {
    Reader r;
    r.loadFirstFile();
    WodFile file(kMay24, kMay24 + 60, 60, {1, 2});
    // Three bytes fall short of one four-byte record for two channels. The earlier file's three
    // records are cleared and none replace them, while this file's header, with its two channels,
    // is taken.
    file.raw({1, 2, 3});
    ASSERT_EQ(r.read(file).outcome, ReadOutcome::Completed);
    EXPECT_FALSE(r.host.hasLabel(WodLabel::ReadCount));
    EXPECT_EQ(r.g.recordCount, 0);
    EXPECT_EQ(r.g.numChannels, 2);
    EXPECT_TRUE(r.g.dataLoaded);
}

TEST(WodReader, HighestChannelOfEachPayload) {
    struct Case {
        const char* payload;
        std::uint8_t channel;
        bool asks;
        const char* text;
    };
    // Payload A accepts up to 62 ("3E") and B up to 41 ("29") without a question, and channel 0
    // passes for both. One past either limit asks, and the channel is then stored as "63" whatever
    // its byte was.
    const Case cases[] = {
        {"A", 62, false, "3E"}, {"A", 63, true, "63"}, {"A", 255, true, "63"},
        {"B", 41, false, "29"}, {"B", 42, true, "63"}, {"B", 62, true, "63"},
        {"A", 0, false, "0"},   {"B", 10, false, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.payload) + " channel " + std::to_string(c.channel));
        Reader r;
        r.g.selectedPayload = c.payload;
        // No answers are queued, yet each read completes after its question.
        const ReadReport rep = r.read(WodFile(kMay24, kMay24 + 60, 60, {c.channel}).record({7}));
        EXPECT_EQ(rep.outcome, ReadOutcome::Completed);
        EXPECT_EQ(r.host.asked.size(), c.asks ? 1u : 0u);
        EXPECT_EQ(rep.invalidChannels, c.asks ? 1 : 0);
        EXPECT_EQ(r.g.ChanList[1], c.text);
    }
}

TEST(WodReader, InvalidChannelAcceptedAsTheMarker) {
    Reader r;
    // 200 is above payload A's limit of 62 and is the only channel that asks; 0 and 31 are kept as
    // they are.
    const ReadReport rep = r.read(WodFile(kMay24, kMay24 + 60, 60, {0, 200, 31}).record({1, 2, 3}));
    ASSERT_EQ(rep.outcome, ReadOutcome::Completed);
    EXPECT_EQ(r.g.ChanList[1], "0");
    EXPECT_EQ(r.g.ChanList[2], "63");
    EXPECT_EQ(r.g.ChanList[3], "1F");
    EXPECT_EQ(r.host.label(WodLabel::ChannelList), "0, 63, 1F, ");
    ASSERT_EQ(r.host.asked.size(), 1u);
    const Asked& q = r.host.asked[0];
    EXPECT_EQ(q.message, (Message{"Channel Number data does not match the selected Rudak, do you want to continue?",
                                  "Data Read Error", Buttons::YesNo, Icon::Error}));
    // ChannelMismatch carries the channel's 1-based position, its raw byte and the payload it was
    // checked against.
    EXPECT_EQ(q.question, (Asked::Question{ChannelMismatch{2, 200, Payload::A}}));
}

TEST(WodReader, OneQuestionPerInvalidChannel) {
    Reader r;
    // Two of the three channels are out of range, so two questions are asked in table order, and
    // both channels read "63" in the label.
    const ReadReport rep = r.read(WodFile(kMay24, kMay24 + 60, 60, {70, 3, 99}).record({1, 2, 3}));
    ASSERT_EQ(rep.outcome, ReadOutcome::Completed);
    ASSERT_EQ(r.host.asked.size(), 2u);
    // Each question names its own position and byte.
    EXPECT_EQ(r.host.asked[0].question, (Asked::Question{ChannelMismatch{1, 70, Payload::A}}));
    EXPECT_EQ(r.host.asked[1].question, (Asked::Question{ChannelMismatch{3, 99, Payload::A}}));
    EXPECT_EQ(rep.invalidChannels, 2);
    EXPECT_EQ(r.host.label(WodLabel::ChannelList), "63, 3, 63, ");
}

// No at a channel question keeps the earlier file whole: data, header
// fields and channel list all still describe it.
TEST(WodReader, NoAtTheQuestionKeepsTheEarlierFile) {
    // refusedAt is how many Yes answers come before the No: 0 refuses at the first question, 1
    // accepts the first and refuses the second of the two out-of-range channels 100 and 101.
    for (int refusedAt : {0, 1}) {
        SCOPED_TRACE("No at question " + std::to_string(refusedAt + 1));
        Reader r;
        r.loadFirstFile();
        const std::string before = Dump(r.g);
        for (int i = 0; i < refusedAt; ++i)
            r.host.answers.push_back(Answer::Yes);
        r.host.answers.push_back(Answer::No);
        WodFile second(kMay24 + 86400, kMay24 + 86400 + 600, 300, {7, 100, 101, 9});
        second.record({1, 2, 3, 4});
        const ReadReport rep = r.read(second, "second.wod");
        EXPECT_EQ(rep.outcome, ReadOutcome::Declined);
        // Reading stops at the No, so no further question is asked: one question for refusedAt 0,
        // two for 1.
        EXPECT_EQ(r.host.asked.size(), static_cast<std::size_t>(refusedAt + 1));
        EXPECT_EQ(Dump(r.g), before);
        // A declined read reports one stop to the host and never reaches the channel-list,
        // ReadCount or Pos labels.
        EXPECT_EQ(r.host.stops, 1);
        EXPECT_FALSE(r.host.hasLabel(WodLabel::ChannelList));
        EXPECT_FALSE(r.host.hasLabel(WodLabel::ReadCount));
        EXPECT_FALSE(r.host.hasLabel(WodLabel::Pos));
    }

    // With no earlier file, a No leaves the state empty: nothing loaded and no file name.
    Reader fresh;
    fresh.host.answers.push_back(Answer::No);
    // 63 exceeds payload A's limit of 62, so the question comes even though the file holds no
    // records.
    EXPECT_EQ(fresh.read(WodFile(kMay24, kMay24, 60, {63})).outcome, ReadOutcome::Declined);
    EXPECT_FALSE(fresh.g.dataLoaded);
    EXPECT_EQ(fresh.g.inputFileName, "");
}

TEST(WodReader, ShorterSecondFileReplacesEverything) {
    Reader r;
    WodFile first(kMay24, kMay24 + 1200, 60, {1, 2, 3, 4});
    for (std::int16_t k = 0; k < 20; ++k)
        first.record({k, k, k, k});
    ASSERT_EQ(r.read(first, "first.wod").outcome, ReadOutcome::Completed);
    ASSERT_EQ(r.g.recordCount, 20);

    // The second file differs in every field: fewer channels and records, another interval and
    // another start, so anything kept from the first file would show.
    WodFile second(kMay24 + 7200, kMay24 + 7200 + 360, 30, {0x2A, 0x0B});
    for (std::int16_t k = 0; k < 12; ++k)
        second.record({static_cast<std::int16_t>(100 + k), static_cast<std::int16_t>(-k)});
    ASSERT_EQ(r.read(second, "second.wod").outcome, ReadOutcome::Completed);
    const ModGlobal& g = r.g;
    EXPECT_EQ(g.inputFileName, r.dir.file("second.wod"));
    EXPECT_EQ(g.recordCount, 12);
    EXPECT_EQ(g.numChannels, 2);
    EXPECT_EQ(g.collInterval, 30);
    EXPECT_EQ(g.startTime, DateFromUnixSeconds(kMay24 + 7200));
    EXPECT_EQ(g.ChanList[1], "2A");
    EXPECT_EQ(g.ChanList[2], "B");
    // Two channels give four-byte records, so the store has been rebuilt for the new record size.
    EXPECT_EQ(g.Records.recordBytes(), 4);
    EXPECT_EQ(g.Records.size(), 12);
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(RawSample(g.Records.low(k, 1), g.Records.high(k, 1)), 100 + k);
        EXPECT_EQ(RawSample(g.Records.low(k, 2), g.Records.high(k, 2)), -k);
    }
}

// Files that cannot be read whole are refused with a message naming them,
// and the earlier file's data stays as it was.
TEST(WodReader, UnreadableFilesAreRefusedAndChangeNothing) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes; // written as "bad.wod" unless `path` is set
        const char* path = nullptr;      // a name inside the scratch folder
        const char* mentions = "";
    };
    // 101 channels, each a valid number for payload A, so only their count can cause the refusal.
    std::vector<std::uint8_t> tooManyChannels = WodFile(kMay24, kMay24, 60, std::vector<std::uint8_t>(101, 1)).bytes;
    const Case cases[] = {
        {"missing file", {}, "does-not-exist.wod", "does-not-exist.wod"},
        {"folder", {}, "a-folder", "a-folder"},
        {"empty file", {}, nullptr, "0 bytes"},
        {"shorter than the header", {0x00, 0x4F, 0x0C, 0x3B, 0, 0, 0, 0, 60, 0}, nullptr, "10 bytes"},
        {"ends inside the channel table", WodFile(kMay24, kMay24, 60, {1, 2, 3}).raw({}).bytes, nullptr, "channel"},
        {"more than 100 channels", tooManyChannels, nullptr, "101"},
        {"interval 0", WodFile(kMay24, kMay24 + 60, 0, {1}).record({5}).bytes, nullptr, "interval of 0"},
        {"interval above 32767", WodFile(kMay24, kMay24 + 60, 32768, {1}).record({5}).bytes, nullptr, "32768"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reader r;
        r.loadFirstFile();
        const std::string before = Dump(r.g);
        // Cases with a path name a file or folder inside the scratch folder; the others are
        // written as bad.wod.
        std::string path = r.dir.file(c.path ? c.path : "bad.wod");
        std::vector<std::uint8_t> bytes = c.bytes;
        if (std::string(c.what) == "ends inside the channel table")
            bytes.pop_back(); // 11 + 2 of the 3 channel bytes
        // The missing-file case writes nothing, so its name never exists.
        if (std::string(c.what) == "folder")
            fs::create_directory(path);
        else if (!c.path)
            WriteFile(path, bytes);

        const ReadReport rep = ReadWodFile(r.g, path, r.host, r.host);
        EXPECT_EQ(rep.outcome, ReadOutcome::Failed);
        // The dump must be unchanged: the first file's data, header and channel list survive a
        // refused read.
        EXPECT_EQ(Dump(r.g), before);
        ASSERT_EQ(r.host.asked.size(), 1u);
        const Message& m = r.host.asked[0].message;
        EXPECT_EQ(m.icon, Icon::Error);
        EXPECT_EQ(m.buttons, Buttons::Ok);
        EXPECT_EQ(m.title, "WOD File Read Error");
        // The message shown is the same text the report returns, and it names the full path and
        // the case's detail, such as a byte count or the refused interval.
        EXPECT_EQ(m.text, rep.error);
        EXPECT_NE(m.text.find(path), std::string::npos) << m.text;
        EXPECT_NE(m.text.find(c.mentions), std::string::npos) << m.text;
        // No header read and no label: every refusal is found before any field is shown.
        EXPECT_EQ(r.host.headerReads, 0);
        EXPECT_TRUE(r.host.labelLog.empty());
    }
}

TEST(WodReader, MoreRecordsThanTheStoreHoldsKeepsTheFirst10001) {
    struct Case {
        int records;
        int extraBytes;
        bool warns;
    };
    // 10001 records fill the store exactly, with or without a trailing partial byte, and give no
    // warning; 10002 or more keep the first 10001 and warn once.
    const Case cases[] = {{10001, 0, false}, {10001, 1, false}, {10002, 0, true}, {10500, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.records) + " records");
        Reader r;
        WodFile file(kMay24, kMay24 + 60 * c.records, 60, {4});
        // Each record holds its own index, so the last one kept, index 10000, must hold 10000;
        // even 10499 fits a 16-bit sample.
        for (int k = 0; k < c.records; ++k)
            file.record({static_cast<std::int16_t>(k)});
        for (int i = 0; i < c.extraBytes; ++i)
            file.raw({0x77});
        const ReadReport rep = r.read(file);
        ASSERT_EQ(rep.outcome, ReadOutcome::Completed);
        // truncated is set only when whole records past the store's 10001 were dropped, not for a
        // leftover partial record.
        EXPECT_EQ(rep.truncated, c.warns);
        EXPECT_EQ(r.g.recordCount, 10001);
        EXPECT_EQ(RawSample(r.g.Records.low(10000, 1), r.g.Records.high(10000, 1)), 10000);
        EXPECT_EQ(r.host.label(WodLabel::ReadCount), "10001");
        ASSERT_EQ(r.host.asked.size(), c.warns ? 1u : 0u);
        if (c.warns) {
            const Message& m = r.host.asked[0].message;
            // The warning names the number of records kept and the file, and it carries a warning
            // icon rather than an error one.
            EXPECT_NE(m.text.find("10001"), std::string::npos) << m.text;
            EXPECT_NE(m.text.find(r.dir.file("pass.wod")), std::string::npos) << m.text;
            EXPECT_EQ(m.icon, Icon::Warning);
        }
    }
}

} // namespace
} // namespace pellwin::test
