// The multi-file trend: file order, gaps, overlaps, refused files, channels
// missing in some files, the summary against brute force, and the values at a
// time.
#include "Conversion.h"
#include "CoreFixtures.h"

#include "FileIo.h"
#include "Trend.h"
#include "TrendLoader.h"
#include "TrendSummary.h"
#include "WodHeader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <tuple>

namespace pellwin::test {
namespace {

// A WOD file whose samples come from a function of (record, position).
template <typename Sample>
WodFile MakeWod(std::int32_t start, std::uint16_t interval, std::vector<std::uint8_t> channels, int records,
                Sample sample) {
    WodFile w(start, start + records * interval, interval, channels);
    for (int k = 0; k < records; ++k)
        for (std::size_t j = 0; j < channels.size(); ++j) {
            const auto u = static_cast<std::uint16_t>(sample(k, static_cast<int>(j)));
            w.raw({static_cast<std::uint8_t>(u & 0xFF), static_cast<std::uint8_t>(u >> 8)});
        }
    return w;
}

// The records of `channel` in the files' bytes as the trend counts them,
// found by plain bookkeeping: the files in time order (start, then path),
// each moment taken by the first file that holds a record of it, whether or
// not that file holds the channel. `visit(t, b, at)` gets each record of the
// channel that counts: its time, the file's bytes and the sample's offset.
template <class Visit>
void CountedRecords(const std::vector<std::string>& paths, int channel, Visit visit) {
    struct File {
        std::int64_t start;
        std::string path;
        std::string bytes;
    };
    std::vector<File> files;
    for (const std::string& path : paths) {
        std::string bytes = ReadFile(path);
        if (bytes.size() < 11)
            continue;
        const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
        const auto start = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0] | b[1] << 8 | b[2] << 16) |
                                                     static_cast<std::uint32_t>(b[3]) << 24);
        files.push_back({start, path, std::move(bytes)});
    }
    std::sort(files.begin(), files.end(),
              [](const File& x, const File& y) { return std::tie(x.start, x.path) < std::tie(y.start, y.path); });
    std::set<std::int64_t> taken;
    for (const File& f : files) {
        const auto* b = reinterpret_cast<const std::uint8_t*>(f.bytes.data());
        const std::size_t n = b[10];
        const int interval = b[8] | b[9] << 8;
        if (n == 0 || interval == 0)
            continue;
        const auto pos = std::find(b + 11, b + 11 + n, channel) - (b + 11);
        for (std::size_t k = 0; 11 + n + (k + 1) * 2 * n <= f.bytes.size(); ++k) {
            const std::int64_t t = f.start + static_cast<std::int64_t>(k) * interval;
            if (taken.insert(t).second && static_cast<std::size_t>(pos) < n)
                visit(t, b, 11 + n + k * 2 * n + 2 * static_cast<std::size_t>(pos));
        }
    }
}

// The same column sums worked out record by record from the files' bytes
// with ConvertChannel, for comparison with the summary.
std::vector<TrendColumn> BruteForce(const ModGlobal& g, Payload payload,
                                    const std::vector<std::string>& paths, int channel, const TrendView& v) {
    std::vector<TrendColumn> out(static_cast<std::size_t>(v.columns));
    CountedRecords(paths, channel, [&](std::int64_t t, const std::uint8_t* b, std::size_t at) {
        const auto td = static_cast<double>(t);
        if (td < v.from || td > v.to)
            return;
        int c = 0;
        while (c + 1 < v.columns && v.columnEdge(c + 1) <= td)
            ++c;
        float value = 0;
        ConvertChannel(g, payload, ChannelText(channel), b[at], b[at + 1], value);
        TrendColumn& col = out[static_cast<std::size_t>(c)];
        if (col.count++ == 0) {
            col.min = col.max = value;
            col.firstSeconds = col.lastSeconds = t;
        }
        col.min = std::min(col.min, value);
        col.max = std::max(col.max, value);
        col.firstSeconds = std::min(col.firstSeconds, t);
        col.lastSeconds = std::max(col.lastSeconds, t);
    });
    return out;
}

// The records of one channel at from <= t <= to, value by value from the
// files' bytes: the statistics worked out the plain way.
TrendStatistics BruteStatistics(const ModGlobal& g, Payload payload, const std::vector<std::string>& paths,
                                int channel, double from, double to) {
    std::vector<std::pair<std::int64_t, float>> values;
    CountedRecords(paths, channel, [&](std::int64_t t, const std::uint8_t* b, std::size_t at) {
        if (static_cast<double>(t) < from || static_cast<double>(t) > to)
            return;
        float value = 0;
        ConvertChannel(g, payload, ChannelText(channel), b[at], b[at + 1], value);
        values.emplace_back(t, value);
    });
    TrendStatistics s;
    s.samples = static_cast<std::int64_t>(values.size());
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    s.min = s.max = values.front().second;
    s.minSeconds = s.maxSeconds = values.front().first;
    double sum = 0.0;
    for (const auto& [t, v] : values) {
        if (v < s.min) {
            s.min = v;
            s.minSeconds = t;
        }
        if (v > s.max) {
            s.max = v;
            s.maxSeconds = t;
        }
        sum += v;
    }
    s.mean = sum / static_cast<double>(values.size());
    double squares = 0.0;
    for (const auto& [t, v] : values)
        squares += (v - s.mean) * (v - s.mean);
    s.stddev = std::sqrt(squares / static_cast<double>(values.size()));
    return s;
}

class TrendTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoeffFile coeffs;
        // A parabola, so that neither end of the raw range gives the extremes.
        coeffs.lineA(5) = MainLine(" 5", "BUS VOLT", "7", "-3", "0.001", "V");
        // Falls as the raw sample grows.
        coeffs.lineA(8) = MainLine(" 8", "SHUNT", "2", "-0.25", "0", "V");
        coeffs.lineA(0x30) = CanLanLine("30", "CAN TEMP", "1E-20", "-2E-15", "3E-10", "-0.00001", "0.25", "-4", "DEG C");
        coeffs.lineB(5) = MainLine(" 5", "B BUS", "1", "2", "0", "V");
        LoadTables(g, coeffs);
    }
    std::string add(const std::string& name, const WodFile& w) {
        const std::string path = dir.file(name);
        w.write(path);
        return path;
    }
    // Every column of a line's envelope holds what the records give when
    // worked out one by one.
    void ExpectBruteForceColumns(const TrendArchive& trend, const std::vector<std::string>& paths, std::size_t line,
                                 const TrendView& view) const {
        const auto expected = BruteForce(g, trend.payload(), paths, trend.channels()[line], view);
        const auto got = trend.envelope(line, view).columns;
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t c = 0; c < got.size(); ++c) {
            ASSERT_EQ(got[c].count, expected[c].count) << "column " << c;
            if (got[c].count == 0)
                continue;
            ASSERT_EQ(got[c].min, expected[c].min) << "column " << c;
            ASSERT_EQ(got[c].max, expected[c].max) << "column " << c;
            ASSERT_EQ(got[c].firstSeconds, expected[c].firstSeconds);
            ASSERT_EQ(got[c].lastSeconds, expected[c].lastSeconds);
        }
    }
    // Columns of one line that hold records, with their column index.
    static std::vector<std::pair<int, TrendColumn>> Filled(const TrendEnvelope& e) {
        std::vector<std::pair<int, TrendColumn>> out;
        for (std::size_t c = 0; c < e.columns.size(); ++c)
            if (e.columns[c].count)
                out.emplace_back(static_cast<int>(c), e.columns[c]);
        return out;
    }
    ModGlobal g;
    TempDir dir;
};

TEST_F(TrendTest, FilesTakeTheirPlaceByStartTimeWhateverOrderTheyComeIn) {
    const auto value = [](int base) { return [base](int k, int) { return base + k; }; };
    const std::string late = add("a-late.wod", MakeWod(kMay24 + 7200, 60, {5}, 10, value(300)));
    const std::string early = add("z-early.wod", MakeWod(kMay24, 60, {5}, 10, value(100)));
    const std::string middle = add("m-middle.wod", MakeWod(kMay24 + 3600, 60, {5}, 10, value(200)));
    TrendArchive trend(g, Payload::A);
    trend.setChannels({5});
    EXPECT_TRUE(trend.addFiles({late, early}).empty());
    EXPECT_TRUE(trend.addFiles({middle, early}).empty()); // a path already there is not added again
    ASSERT_EQ(trend.files().size(), 3u);
    EXPECT_EQ(trend.files()[0].path, early);
    EXPECT_EQ(trend.files()[1].path, middle);
    EXPECT_EQ(trend.files()[2].path, late);
    const auto span = trend.timeSpan();
    ASSERT_TRUE(span);
    EXPECT_EQ(span->first, kMay24);
    EXPECT_EQ(span->second, kMay24 + 7200 + 9 * 60);

    // One column per minute: every record in its own column, in time order.
    const TrendView view{static_cast<double>(kMay24), static_cast<double>(kMay24 + 7200 + 540), 7200 / 60 + 10};
    const auto cols = Filled(trend.envelope(0, view));
    ASSERT_EQ(cols.size(), 30u);
    for (std::size_t i = 1; i < cols.size(); ++i)
        EXPECT_LT(cols[i - 1].second.firstSeconds, cols[i].second.firstSeconds);
    float v = 0;
    ConvertChannel(g, Payload::A, "5", 200 + 3, 0, v);
    EXPECT_EQ(cols[13].second.min, v);
    EXPECT_EQ(cols[13].second.firstSeconds, kMay24 + 3600 + 3 * 60);
}

TEST_F(TrendTest, RecordsFurtherApartThanThreeIntervalsLeaveAGap) {
    struct Case {
        int gapIntervals; // from the last record of the first file to the first of the second
        bool joined;
    };
    for (const Case c : {Case{1, true}, Case{3, true}, Case{4, false}, Case{100, false}}) {
        SCOPED_TRACE(c.gapIntervals);
        TempDir d;
        const std::string a = d.file("a.wod"), b = d.file("b.wod");
        MakeWod(kMay24, 30, {5}, 5, [](int k, int) { return k; }).write(a);
        MakeWod(kMay24 + 4 * 30 + c.gapIntervals * 30, 30, {5}, 5, [](int k, int) { return k; }).write(b);
        TrendArchive trend(g, Payload::A);
        trend.setChannels({5});
        trend.addFiles({a, b});
        const auto span = trend.timeSpan();
        const TrendView view{static_cast<double>(span->first), static_cast<double>(span->second), 1000};
        const auto cols = Filled(trend.envelope(0, view));
        ASSERT_EQ(cols.size(), 10u);
        for (std::size_t i = 1; i < cols.size(); ++i)
            EXPECT_EQ(TrendColumnsJoin(cols[i - 1].second, cols[i].second), i != 5 || c.joined) << i;
    }
}

TEST_F(TrendTest, OverlappingFilesAreBothDrawnAsTheyAre) {
    // Two files over the same hour at different intervals and levels.
    const std::string a = add("a.wod", MakeWod(kMay24, 60, {5}, 60, [](int, int) { return 100; }));
    const std::string b = add("b.wod", MakeWod(kMay24 + 30, 120, {5}, 30, [](int, int) { return 900; }));
    TrendArchive trend(g, Payload::A);
    trend.setChannels({5});
    trend.addFiles({a, b});
    float low = 0, high = 0;
    ConvertChannel(g, Payload::A, "5", 100, 0, low);
    ConvertChannel(g, Payload::A, "5", 900 & 0xFF, 900 >> 8, high);
    const TrendView whole{static_cast<double>(kMay24), static_cast<double>(kMay24 + 3600), 6};
    const TrendEnvelope e = trend.envelope(0, whole);
    for (const TrendColumn& col : e.columns) {
        EXPECT_EQ(col.count, 15);
        EXPECT_EQ(col.min, std::min(low, high));
        EXPECT_EQ(col.max, std::max(low, high));
        EXPECT_EQ(col.interval, 120);
    }
    // The value at a time comes from the nearest record of either file.
    EXPECT_EQ(trend.valueAt(0, kMay24 + 60)->value, low);
    EXPECT_EQ(trend.valueAt(0, kMay24 + 151)->value, high);
    EXPECT_EQ(trend.valueAt(0, kMay24 + 151)->seconds, kMay24 + 150);
}

// The records of one file that share their moment with a record of another:
// at equal intervals one stretch, at intervals that meet now and then one
// record at a time, and none where the times never meet.
TEST(SameMoment, SharedMomentsAreTheRecordsOfEqualTime) {
    struct Case {
        const char* what;
        RecordTimes a, b;
        std::vector<IndexSpan> shared;
    };
    const Case cases[] = {
        {"a copy of the first half", {1000, 60, 20}, {1000, 60, 10}, {{0, 10}}},
        {"a stretch from later on", {1000, 60, 20}, {1300, 60, 30}, {{0, 15}}},
        {"a file that begins before", {1300, 60, 30}, {1000, 60, 20}, {{5, 20}}},
        {"half a minute apart", {1000, 60, 20}, {1030, 60, 20}, {}},
        {"every other record of a", {1000, 60, 20}, {1120, 120, 20}, {{0, 9}}},
        {"every other record of b", {1000, 120, 10}, {1060, 60, 30}, {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12},
                                                                       {13, 14}, {15, 16}, {17, 18}}},
        {"intervals of 40 and 60", {1000, 40, 10}, {1000, 60, 10}, {{0, 1}, {2, 3}, {4, 5}, {6, 7}}},
        {"one ends before the other begins", {1000, 60, 5}, {1300, 60, 5}, {}},
        {"one ends where the other begins", {1000, 60, 6}, {1300, 60, 5}, {{0, 1}}},
    };
    for (const Case& c : cases) {
        std::vector<IndexSpan> got;
        SharedMoments(c.a, c.b, got);
        EXPECT_EQ(got, c.shared) << c.what;
    }
}

// One moment is one record: a pass beside a partial copy of it (a partial
// re-download, another station's copy; from its start, a stretch from later
// on, every other record) draws, counts and reads as the pass alone,
// whichever order the files are added in. Where the copy holds another value
// for a moment of the pass, the pass's value counts and the archive names
// both files, the span and the channel.
TEST_F(TrendTest, APassAndAPartialCopyOfItCountAsThePassAlone) {
    const auto sample = [](int k, int j) { return (k * 7919 + j * 104729) % 2000; };
    const std::string pass = add("pass.wod", MakeWod(kMay24, 60, {5, 8}, 600, sample));
    struct Case {
        const char* what;
        int from, count, step, other;
    };
    const Case cases[] = {{"the first 200 records", 0, 200, 1, -1},
                          {"100 records from 250", 250, 100, 1, -1},
                          {"every other record from 3", 3, 200, 2, -1},
                          {"100 records from 250, 260 to 262 another value", 250, 100, 1, 260}};
    const auto statisticsOf = [](const TrendArchive& t, std::size_t line) {
        return t.statistics(line, static_cast<double>(kMay24), static_cast<double>(kMay24 + 600 * 60));
    };
    TrendArchive alone(g, Payload::A);
    alone.setChannels({5, 8});
    alone.addFiles({pass});
    const TrendView view{static_cast<double>(kMay24 + 100), static_cast<double>(kMay24 + 30000), 37};
    for (const Case& c : cases)
        for (const bool copyFirst : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (copyFirst ? ", the copy first" : ""));
            // Channel 8 of records other..other+2 one more than the pass's.
            const auto copied = [&](int k, int j) {
                const int r = c.from + k * c.step;
                return sample(r, j) + (c.other >= 0 && j == 1 && r >= c.other && r < c.other + 3 ? 1 : 0);
            };
            const std::string copy = add("pass-copy.wod", MakeWod(kMay24 + c.from * 60,
                                                                  static_cast<std::uint16_t>(60 * c.step), {5, 8},
                                                                  c.count, copied));
            TrendArchive trend(g, Payload::A);
            trend.setChannels({5});
            trend.addFiles(copyFirst ? std::vector<std::string>{copy, pass} : std::vector<std::string>{pass, copy});
            trend.setChannels({5, 8});
            for (std::size_t line = 0; line < 2; ++line) {
                const TrendStatistics want = statisticsOf(alone, line);
                const TrendStatistics got = statisticsOf(trend, line);
                EXPECT_EQ(got.samples, 600);
                EXPECT_EQ(got.min, want.min);
                EXPECT_EQ(got.max, want.max);
                EXPECT_EQ(got.minSeconds, want.minSeconds);
                EXPECT_EQ(got.maxSeconds, want.maxSeconds);
                EXPECT_NEAR(got.mean, want.mean, 1e-9 * std::fabs(want.mean));
                const auto wantColumns = alone.envelope(line, view).columns;
                const auto gotColumns = trend.envelope(line, view).columns;
                for (std::size_t i = 0; i < gotColumns.size(); ++i) {
                    EXPECT_EQ(gotColumns[i].count, wantColumns[i].count) << "column " << i;
                    EXPECT_EQ(gotColumns[i].min, wantColumns[i].min) << "column " << i;
                    EXPECT_EQ(gotColumns[i].max, wantColumns[i].max) << "column " << i;
                }
                EXPECT_EQ(trend.samplesNear(line, kMay24 + 261 * 60.0).size(), 1u);
            }
            std::vector<Disagreement> want;
            if (c.other >= 0)
                want.push_back({pass, copy, kMay24 + c.other * 60, kMay24 + (c.other + 2) * 60, {8}});
            EXPECT_EQ(trend.disagreements(), want);
        }
}

TEST_F(TrendTest, RefusedFilesAreNamedWithTheReaderReasonAndTheRestAreRead) {
    const std::string good = add("good.wod", MakeWod(kMay24, 60, {5}, 3, [](int k, int) { return k; }));
    const std::string shortFile = add("short.wod", WodFile(kMay24, kMay24, 60, {}).raw({}));
    WriteFile(shortFile, std::string("\x01\x02\x03", 3));
    const std::string zeroInterval = add("zero.wod", WodFile(kMay24, kMay24, 0, {5}).record({1}));
    const std::string cutTable = add("cut.wod", WodFile(kMay24, kMay24, 60, {}));
    WriteFile(cutTable, std::string("\0\0\0\0\0\0\0\0\x3c\0\x05\x01", 12));
    const std::string missing = dir.file("missing.wod");
    const std::string folder = dir.path().string();

    TrendArchive trend(g, Payload::A);
    trend.setChannels({5});
    const auto problems = trend.addFiles({shortFile, good, zeroInterval, missing, cutTable, folder});
    ASSERT_EQ(problems.size(), 5u);
    const std::vector<std::string> refused{shortFile, zeroInterval, missing, cutTable, folder};
    for (std::size_t i = 0; i < refused.size(); ++i) {
        EXPECT_EQ(problems[i].path, refused[i]);
        EXPECT_NE(problems[i].reason.find(refused[i]), std::string::npos) << problems[i].reason;
    }
    // The reasons are the reader's own.
    std::FILE* f = std::fopen(zeroInterval.c_str(), "rb");
    WodHeader h;
    EXPECT_EQ(problems[1].reason, ReadWodHeader(f, zeroInterval, h));
    std::fclose(f);
    EXPECT_NE(problems[0].reason.find("fewer than the 11 bytes"), std::string::npos);
    ASSERT_EQ(trend.files().size(), 1u);
    EXPECT_EQ(trend.files()[0].recordCount, 3);
}

TEST_F(TrendTest, AChannelMissingInAFileHasNoDataThere) {
    // Channel 5 in the first and third files, not in the second; channel byte
    // 99 is the marker of an invalid channel, no channel at all.
    const auto sample = [](int k, int j) { return 10 * j + k; };
    const std::string a = add("a.wod", MakeWod(kMay24, 60, {5, 7}, 4, sample));
    const std::string b = add("b.wod", MakeWod(kMay24 + 240, 60, {7, 99}, 4, sample));
    const std::string c = add("c.wod", MakeWod(kMay24 + 480, 60, {99, 5}, 4, sample));
    TrendArchive trend(g, Payload::A);
    trend.addFiles({a, b, c});
    EXPECT_EQ(trend.availableChannels(), (std::vector<int>{5, 7}));
    trend.setChannels({5, 7}); // read after the files were added
    const TrendView view{static_cast<double>(kMay24), static_cast<double>(kMay24 + 720 - 60), 12};
    const auto five = Filled(trend.envelope(0, view));
    const auto seven = Filled(trend.envelope(1, view));
    ASSERT_EQ(five.size(), 8u);
    ASSERT_EQ(seven.size(), 8u);
    EXPECT_EQ(five[3].first, 3);
    EXPECT_EQ(five[4].first, 8);
    EXPECT_FALSE(TrendColumnsJoin(five[3].second, five[4].second));
    EXPECT_FALSE(trend.valueAt(0, kMay24 + 360));
    EXPECT_TRUE(trend.valueAt(1, kMay24 + 360));
    EXPECT_EQ(seven.back().first, 7);
    // Samples of position 2 in file c (10 + k) are channel 5's there.
    float v = 0;
    ConvertChannel(g, Payload::A, "5", 10 + 2, 0, v);
    EXPECT_EQ(trend.valueAt(0, kMay24 + 480 + 120)->value, v);
    // Another payload converts the same samples with its own table.
    trend.setPayload(Payload::B);
    ConvertChannel(g, Payload::B, "5", 10 + 2, 0, v);
    EXPECT_EQ(trend.valueAt(0, kMay24 + 480 + 120)->value, v);
}

TEST_F(TrendTest, EveryColumnHoldsTheExactMinimumAndMaximumOfItsRecords) {
    std::mt19937 rng(20261213);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        TempDir d;
        std::vector<std::string> paths;
        const int files = 1 + static_cast<int>(rng() % 5);
        for (int i = 0; i < files; ++i) {
            const auto interval = static_cast<std::uint16_t>(1 + rng() % 90);
            const int records = i == 0 && round == 0 ? 12000 : static_cast<int>(rng() % 3000);
            std::vector<std::uint8_t> chans{5, 0x30, 7, 8};
            std::shuffle(chans.begin(), chans.end(), rng);
            if (rng() % 4 == 0)
                chans.erase(chans.begin());
            const auto start = static_cast<std::int32_t>(kMay24 + static_cast<std::int32_t>(rng() % 200000));
            std::uniform_int_distribution<int> raw(-32768, 32767);
            const std::string path = d.file("f" + std::to_string(i) + ".wod");
            WodFile w = MakeWod(start, interval, chans, records, [&](int, int) { return raw(rng); });
            if (rng() % 2)
                w.raw({1, 2, 3}); // an incomplete last record
            w.write(path);
            paths.push_back(path);
        }
        TrendArchive trend(g, Payload::A);
        trend.setChannels({0x30});
        trend.addFiles(paths);
        // 7 converts linearly (0.5 x + 7) and 8 falls: their summaries take
        // the extreme raw samples; the parabola and the quintic take every
        // value.
        trend.setChannels({0x30, 5, 7, 8});
        const auto span = trend.timeSpan();
        ASSERT_TRUE(span);
        for (int zoom = 0; zoom < 25; ++zoom) {
            const double length = static_cast<double>(span->second - span->first) * std::pow(0.5, zoom % 12);
            const double from = static_cast<double>(span->first) +
                                std::uniform_real_distribution<double>(-0.1, 1.0)(rng) * length;
            const TrendView view{from, from + length + (zoom % 3) * 0.25, 1 + static_cast<int>(rng() % 1500)};
            for (std::size_t line = 0; line < 4; ++line) {
                ExpectBruteForceColumns(trend, paths, line, view);
                if (HasFatalFailure())
                    return;
            }
        }
        // Payload B converts 5 linearly: its summary changes kind.
        trend.setPayload(Payload::B);
        const TrendView whole{static_cast<double>(span->first), static_cast<double>(span->second), 97};
        for (std::size_t line = 0; line < 4; ++line)
            ExpectBruteForceColumns(trend, paths, line, whole);
    }
}

// Statistics over random files and ranges against the records worked out
// one by one: gaps between files, a channel some files lack, overlaps, runs
// of one record, ranges of one record or none, and runs of equal values. An
// archive that keeps no means and spreads of its blocks (until halfway
// through) gives the same figures to the bit, and without the spread the
// same samples and extremes.
TEST_F(TrendTest, StatisticsOfAnyRangeAreThoseOfTheRecordsWorkedOutOneByOne) {
    const auto same = [](const TrendStatistics& a, const TrendStatistics& b, bool spread) {
        return a.samples == b.samples && a.min == b.min && a.max == b.max && a.minSeconds == b.minSeconds &&
               a.maxSeconds == b.maxSeconds &&
               (spread ? a.mean == b.mean && a.stddev == b.stddev : a.mean == 0.0 && a.stddev == 0.0);
    };
    std::mt19937 rng(20261214);
    const auto near = [](double got, double want) {
        return got == want || std::fabs(got - want) <= 1e-9 * std::fabs(want);
    };
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        TempDir d;
        std::vector<std::string> paths;
        const int files = 1 + static_cast<int>(rng() % 5);
        for (int i = 0; i < files; ++i) {
            const auto interval = static_cast<std::uint16_t>(1 + rng() % 60);
            const int records = i == 0 ? 1 + static_cast<int>(rng() % 2) * 9000 : static_cast<int>(rng() % 4000);
            std::vector<std::uint8_t> chans{5, 0x30, 7, 8};
            std::shuffle(chans.begin(), chans.end(), rng);
            if (rng() % 3 == 0)
                chans.erase(chans.begin());
            const auto start = static_cast<std::int32_t>(kMay24 + static_cast<std::int32_t>(rng() % 400000));
            // Some files hold one value throughout (a channel at rest), others
            // values near one level or over the whole range.
            const int kind = static_cast<int>(rng() % 3);
            const int level = static_cast<int>(rng() % 60000) - 30000;
            std::uniform_int_distribution<int> wide(-32768, 32767);
            std::uniform_int_distribution<int> narrow(level - 3, level + 3);
            const std::string path = d.file("f" + std::to_string(i) + ".wod");
            MakeWod(start, interval, chans, records, [&](int, int) {
                return kind == 0 ? level : kind == 1 ? narrow(rng) : wide(rng);
            }).write(path);
            paths.push_back(path);
        }
        TrendArchive trend(g, Payload::A);
        trend.setChannels({0x30, 5, 7, 8});
        trend.addFiles(paths);
        TrendArchive lazy(g, Payload::A);
        lazy.keepStatistics(false);
        lazy.setChannels({0x30, 5});
        lazy.addFiles(paths);
        lazy.setChannels({0x30, 5, 7, 8});
        EXPECT_LT(lazy.memoryBytes(), trend.memoryBytes());
        const auto span = trend.timeSpan();
        ASSERT_TRUE(span);
        for (int zoom = 0; zoom < 30; ++zoom) {
            if (zoom == 15)
                lazy.keepStatistics(true);
            const double length = static_cast<double>(span->second - span->first) * std::pow(0.5, zoom % 15);
            const double from = static_cast<double>(span->first) +
                                std::uniform_real_distribution<double>(-0.1, 1.0)(rng) * length;
            const double to = zoom == 29 ? from : from + length + (zoom % 3) * 0.25;
            for (std::size_t line = 0; line < 4; ++line) {
                const TrendStatistics want =
                    BruteStatistics(g, trend.payload(), paths, trend.channels()[line], from, to);
                const TrendStatistics got = trend.statistics(line, from, to);
                SCOPED_TRACE(testing::Message() << "line " << line << " from " << from << " to " << to);
                ASSERT_PRED3(same, lazy.statistics(line, from, to), got, true);
                ASSERT_PRED3(same, trend.statistics(line, from, to, false), got, false);
                ASSERT_EQ(got.samples, want.samples);
                if (!want.samples)
                    continue;
                ASSERT_EQ(got.min, want.min);
                ASSERT_EQ(got.max, want.max);
                ASSERT_EQ(got.minSeconds, want.minSeconds);
                ASSERT_EQ(got.maxSeconds, want.maxSeconds);
                ASSERT_PRED2(near, got.mean, want.mean);
                ASSERT_PRED2(near, got.stddev, want.stddev);
            }
        }
        // Another payload's table: the statistics are of its values.
        trend.setPayload(Payload::B);
        const double from = static_cast<double>(span->first) + 0.5;
        const double to = static_cast<double>(span->second);
        const TrendStatistics want = BruteStatistics(g, Payload::B, paths, 5, from, to);
        const TrendStatistics got = trend.statistics(1, from, to);
        ASSERT_EQ(got.samples, want.samples);
        EXPECT_PRED2(near, got.mean, want.mean);
        EXPECT_PRED2(near, got.stddev, want.stddev);
        lazy.setPayload(Payload::B);
        EXPECT_PRED3(same, lazy.statistics(1, from, to), got, true);
    }
}

TEST_F(TrendTest, ALargeArchiveIsReadOnTwoThreadsWithEveryFileInItsPlace) {
    // Over 8 MB of records, which the archive reads on two threads, both when
    // the files are added and when channels are chosen afterwards. The
    // middle file lacks channel 7, so the lines take different files.
    const int records = 25000;
    std::vector<std::uint8_t> full(60, 9);
    full[10] = 5;
    full[33] = 0x30;
    full[59] = 7;
    std::vector<std::uint8_t> without7 = full;
    without7[59] = 9;
    const auto sample = [](int k, int j) { return (k * 7919 + j * 104729) % 65536 - 32768; };
    const std::vector<std::string> paths{
        add("c.wod", MakeWod(kMay24 + 2 * records * 60 + 3600, 60, full, records, sample)),
        add("a.wod", MakeWod(kMay24, 60, full, records, sample)),
        add("b.wod", MakeWod(kMay24 + records * 60, 60, without7, records, sample))};
    TrendArchive trend(g, Payload::A);
    trend.setChannels({5});
    // Channel 9 fills the other positions: each file is read, and named in
    // a warning, none left out.
    const auto added = trend.addFiles(paths);
    EXPECT_EQ(added.size(), 3u);
    for (const TrendProblem& p : added)
        EXPECT_TRUE(p.kept && p.reason.find("channel 9 at positions 1, 2, 3") != std::string::npos) << p.reason;
    EXPECT_TRUE(trend.setChannels({5, 0x30, 7}).empty());
    ASSERT_EQ(trend.files().size(), 3u);
    EXPECT_EQ(trend.files()[0].path, paths[1]);
    EXPECT_EQ(trend.files()[2].path, paths[0]);
    const auto span = trend.timeSpan();
    ASSERT_TRUE(span);
    const auto first = static_cast<double>(span->first);
    const double length = static_cast<double>(span->second - span->first);
    const std::vector<TrendView> views{{first, first + length, 700},
                                       {first + length * 0.3, first + length * 0.36, 333},
                                       {first + length * 0.66, first + length * 0.67, 1000}};
    for (const TrendView& view : views)
        for (std::size_t line = 0; line < 3; ++line) {
            SCOPED_TRACE(testing::Message() << "view from " << view.from << ", line " << line);
            ExpectBruteForceColumns(trend, paths, line, view);
        }
}

// Channels that lie side by side in the records are picked out eight
// records at a time: ticked in any order, with other channels between and
// around them, over record counts that leave loose records at the end of
// each block read, every sample is that of its record and position.
TEST_F(TrendTest, ChannelsSideBySideInTheRecordAreReadLikeAnyOther) {
    std::vector<std::uint8_t> table;
    for (int j = 0; j < 30; ++j)
        table.push_back(static_cast<std::uint8_t>(20 + j)); // positions 0..29: channels 0x14..0x31
    const auto sample = [](int k, int j) { return (k * 7919 + j * 104729 + k * j * 31) % 65536 - 32768; };
    for (const int records : {7, 8, 1003, 30011}) {
        SCOPED_TRACE(records);
        const std::string path = add("s" + std::to_string(records) + ".wod", MakeWod(kMay24, 10, table, records, sample));
        // Positions 3..13 (eleven side by side), 20, 29, and 22..29 again
        // within them, in a scrambled order.
        std::vector<int> channels{0x17 + 5, 0x2A, 0x17, 0x17 + 10, 0x17 + 1, 0x31, 0x17 + 2, 0x17 + 9, 0x17 + 3,
                                  0x17 + 8, 0x17 + 4, 0x17 + 6, 0x17 + 7};
        TrendArchive trend(g, Payload::A);
        trend.setChannels(channels);
        ASSERT_TRUE(trend.addFiles({path}).empty());
        for (std::size_t line = 0; line < channels.size(); ++line) {
            const ResolvedChannel ch = ResolveChannel(g, Payload::A, ChannelText(channels[line]));
            const int position = channels[line] - 20;
            for (int k = 0; k < records; ++k) {
                const auto got = trend.valueAt(line, kMay24 + k * 10.0);
                ASSERT_TRUE(got) << "line " << line << " record " << k;
                ASSERT_EQ(got->value, ConvertSample(ch, sample(k, position))) << "line " << line << " record " << k;
            }
        }
    }
}

TEST_F(TrendTest, ValueAtATimeIsTheConvertedSampleOfTheNearestRecord) {
    const auto sample = [](int k, int j) { return (k * 7919 + j * 104729) % 65536 - 32768; };
    const std::string a = add("a.wod", MakeWod(kMay24, 10, {0x30, 5}, 50, sample));
    const std::string b = add("b.wod", MakeWod(kMay24 + 1000, 10, {5}, 50, sample));
    TrendArchive trend(g, Payload::A);
    trend.setChannels({5, 0x30});
    trend.addFiles({a, b});
    const std::string bytes = ReadFile(a);
    for (int k : {0, 1, 17, 49}) {
        for (double offset : {-5.0, -2.5, 0.0, 4.9}) {
            if (k == 0 && offset < 0)
                continue;
            const double t = kMay24 + k * 10 + offset;
            for (int j : {0, 1}) {
                const std::size_t at = 11 + 2 + static_cast<std::size_t>(k) * 4 + 2u * static_cast<std::size_t>(j);
                float v = 0;
                ConvertChannel(g, Payload::A, j == 0 ? "30" : "5", static_cast<std::uint8_t>(bytes[at]),
                               static_cast<std::uint8_t>(bytes[at + 1]), v);
                const auto got = trend.valueAt(j == 0 ? 1 : 0, t);
                ASSERT_TRUE(got) << t;
                EXPECT_EQ(got->value, v) << "record " << k << " offset " << offset;
                EXPECT_EQ(got->seconds, kMay24 + k * 10);
                EXPECT_EQ(got->record, k);
            }
        }
    }
    // Between the files (and beyond both ends) there is no value.
    EXPECT_FALSE(trend.valueAt(0, kMay24 + 700));
    EXPECT_FALSE(trend.valueAt(0, kMay24 - 6));
    EXPECT_FALSE(trend.valueAt(1, kMay24 + 1000)); // channel 30 is not in the second file
    EXPECT_TRUE(trend.valueAt(0, kMay24 + 1000));
}

TEST_F(TrendTest, EnvelopeNamesTheNearestRecordsOutsideTheView) {
    const std::string a = add("a.wod", MakeWod(kMay24, 60, {5}, 100, [](int k, int) { return k; }));
    TrendArchive trend(g, Payload::A);
    trend.setChannels({5});
    trend.addFiles({a});
    const TrendEnvelope e = trend.envelope(0, TrendView{kMay24 + 610.0, kMay24 + 1190.0, 5});
    ASSERT_TRUE(e.before && e.after);
    EXPECT_EQ(e.before->record, 10);
    EXPECT_EQ(e.after->record, 20);
    EXPECT_EQ(Filled(e).size(), 5u);
    const TrendEnvelope all = trend.envelope(0, TrendView{kMay24 + 0.0, kMay24 + 99 * 60.0, 7});
    EXPECT_FALSE(all.before);
    EXPECT_FALSE(all.after);
}

// A file of these bytes, as a WodFile.
WodFile TextFile(const std::string& text) {
    WodFile w(0, 0, 1, {});
    w.bytes.assign(text.begin(), text.end());
    return w;
}

// The number of records of every line over the whole span, read back from
// the archive.
std::vector<std::int64_t> LineCounts(const TrendArchive& trend) {
    std::vector<std::int64_t> counts;
    const auto span = trend.timeSpan();
    for (std::size_t line = 0; line < trend.channels().size(); ++line) {
        const auto e = span ? trend.envelope(line, TrendView{static_cast<double>(span->first),
                                                             static_cast<double>(span->second), 1})
                            : TrendEnvelope{};
        counts.push_back(e.columns.empty() ? 0 : e.columns[0].count);
    }
    return counts;
}

TEST_F(TrendTest, AFileChangedWhileHeldIsReadAgainAsANewFileAndNamed) {
    // The file held has channels 5 and 8, 10 records from kMay24; it is then
    // replaced, and read again when a channel is ticked or when it is added
    // again.
    const auto sample = [](int base) { return [base](int k, int j) { return base + 100 * j + k; }; };
    const WodFile before = MakeWod(kMay24, 60, {5, 8}, 10, sample(0));
    struct Case {
        const char* name;
        WodFile after;
        bool byRename;       // a new file moved to the path, in place of a rewrite
        bool refused;        // no WOD file any more
    };
    const Case cases[] = {
        {"the same bytes written again", before, false, false},
        {"another start time", MakeWod(kMay24 + 86400, 60, {5, 8}, 10, sample(50)), false, false},
        {"another interval", MakeWod(kMay24, 30, {5, 8}, 10, sample(50)), false, false},
        {"more records", MakeWod(kMay24, 60, {5, 8}, 25, sample(50)), false, false},
        {"fewer records", MakeWod(kMay24, 60, {5, 8}, 4, sample(50)), false, false},
        {"its channels swapped", MakeWod(kMay24, 60, {8, 5}, 10, sample(50)), false, false},
        {"another file moved to its path", MakeWod(kMay24 + 600, 60, {5, 8}, 10, sample(50)), true, false},
        {"the same bytes moved to its path", before, true, false},
        {"a text file", TextFile("time,value\r\n2001-05-24T00:00:00Z,12.5\r\n"), false, true},
    };
    for (const bool byTick : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (byTick ? ", then a channel ticked" : ", then added again"));
            TempDir folder;
            const std::string path = folder / "held.wod";
            before.write(path);
            TrendArchive trend(g, Payload::A);
            trend.setChannels({5});
            ASSERT_TRUE(trend.addFiles({path}).empty());
            if (c.byRename) {
                c.after.write(folder / "new.wod");
                fs::rename(folder / "new.wod", path);
            } else {
                c.after.write(path);
            }
            const auto problems = byTick ? trend.setChannels({5, 8}) : trend.addFiles({path});
            if (!byTick)
                trend.setChannels({5, 8});
            const auto now = TrendLoader::describe(path);
            const bool same = c.after.bytes == before.bytes && !c.byRename;
            // A rename gives another file even with the same bytes.
            if (same) {
                EXPECT_TRUE(problems.empty());
            } else {
                ASSERT_FALSE(problems.empty());
                EXPECT_TRUE(problems[0].changed);
                EXPECT_EQ(problems[0].path, path);
                EXPECT_NE(problems[0].reason.find(path), std::string::npos) << problems[0].reason;
                EXPECT_EQ(problems.size(), c.refused ? 2u : 1u);
            }
            if (c.refused) {
                EXPECT_TRUE(trend.files().empty());
                EXPECT_EQ(LineCounts(trend), (std::vector<std::int64_t>{0, 0}));
                continue;
            }
            // Both lines, the one held before and the one ticked after, are
            // the file as it is now: its times and its samples.
            ASSERT_EQ(trend.files().size(), 1u);
            ASSERT_TRUE(now);
            EXPECT_TRUE(trend.files()[0].sameAs(*now));
            ExpectBruteForceColumns(trend, {path}, 0, TrendView{static_cast<double>(now->startSeconds),
                                                                static_cast<double>(now->lastSeconds()), 7});
            ExpectBruteForceColumns(trend, {path}, 1, TrendView{static_cast<double>(now->startSeconds),
                                                                static_cast<double>(now->lastSeconds()), 7});
        }
}

TEST_F(TrendTest, AChannelTableThePayloadDoesNotHaveIsRefusedAndNamed) {
    // Payload A has channels 0 to 3E, payload B 0 to 29; 63 (99) is the
    // invalid-channel marker.
    const struct {
        const char* name;
        std::vector<std::uint8_t> channels;
        const char* payload;
        const char* refusedChannel; // nullptr: the file is taken
    } cases[] = {
        {"every channel of A", {0, 5, 0x3E}, "A", nullptr},
        {"the invalid-channel marker", {5, 99}, "A", nullptr},
        {"one past A's last channel", {5, 0x3F}, "A", "3F"},
        {"a channel of A that B lacks", {5, 0x2A}, "B", "2A"},
        {"the last channel of B", {5, 0x29}, "B", nullptr},
        {"text where the table should be", {'e', 'x', 'p', 'o', 'r', 't'}, "A", "65"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = add("table.wod", MakeWod(kMay24, 60, c.channels, 3, [](int k, int) { return k; }));
        TrendArchive trend(g, *ParsePayload(c.payload));
        trend.setChannels({5});
        const auto problems = trend.addFiles({path});
        if (!c.refusedChannel) {
            EXPECT_TRUE(problems.empty());
            EXPECT_EQ(trend.files().size(), 1u);
            continue;
        }
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_FALSE(problems[0].changed);
        EXPECT_NE(problems[0].reason.find(path), std::string::npos);
        EXPECT_NE(problems[0].reason.find("channel " + std::string(c.refusedChannel) + ","), std::string::npos)
            << problems[0].reason;
        EXPECT_TRUE(trend.files().empty());
    }
}

TEST_F(TrendTest, AFileNamedByAnyPathIsTakenOnce) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need a privilege on Windows and are not made under Wine";
#endif
    const std::string path = add("a.wod", MakeWod(kMay24, 60, {5}, 6, [](int k, int) { return k; }));
    const fs::path folder = dir.path();
    fs::create_symlink(path, folder / "link.wod");
    fs::create_directory_symlink(folder, folder / "linked");
    fs::create_hard_link(path, folder / "hard.wod");
    const struct {
        const char* name;
        std::string path;
    } spellings[] = {
        {"through ./", (folder / "." / "a.wod").string()},
        {"through ..", (folder / ".." / folder.filename() / "a.wod").string()},
        {"a symbolic link", (folder / "link.wod").string()},
        {"a linked folder", (folder / "linked" / "a.wod").string()},
        {"a hard link", (folder / "hard.wod").string()},
        {"the same path", path},
    };
    for (const auto& s : spellings) {
        SCOPED_TRACE(s.name);
        TrendArchive trend(g, Payload::A);
        trend.setChannels({5});
        EXPECT_TRUE(trend.addFiles({path, s.path}).empty());
        EXPECT_TRUE(trend.addFiles({s.path}).empty());
        EXPECT_EQ(trend.files().size(), 1u);
        EXPECT_EQ(LineCounts(trend), (std::vector<std::int64_t>{6}));
    }
    EXPECT_EQ(DistinctFiles({path, spellings[0].path, spellings[2].path, spellings[3].path, (folder / "none.wod").string()}),
              (std::vector<std::string>{path, (folder / "none.wod").string()}));
}

// Conversion tables share blocks of memory; a block goes back to the system
// with the last of its tables, and every table keeps its own values.
TEST(TableRoom, TablesShareBlocksThatGoBackWithTheirLastTable) {
    auto room = std::make_shared<TableRoom>();
    CoeffRec identity, twice;
    identity.b = 1.0;
    twice.b = 2.0;
    const ResolvedChannel one{&identity, false}, two{&twice, false};
    std::vector<ConversionTable> tables;
    for (int i = 0; i < 9; ++i)
        tables.emplace_back(i % 2 ? two : one, room);
    const std::size_t block = 8 * TableRoom::kTableBytes;
    EXPECT_EQ(room->bytes(), 2 * block);
    tables.pop_back(); // alone in the second block
    EXPECT_EQ(room->bytes(), block);
    tables.erase(tables.begin() + 3); // its block holds seven more
    EXPECT_EQ(room->bytes(), block);
    tables.emplace_back(one, room); // takes the room given back
    EXPECT_EQ(room->bytes(), block);
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const bool doubled = i < 7 && (i < 3 ? i : i + 1) % 2 == 1;
        for (const int x : {-32768, -1, 0, 1, 12345, 32767})
            EXPECT_EQ(tables[i][static_cast<std::uint16_t>(x)], doubled ? 2.0f * static_cast<float>(x) : static_cast<float>(x))
                << "table " << i << ", x " << x;
    }
    tables.clear();
    EXPECT_EQ(room->bytes(), 0u);
}

} // namespace
} // namespace pellwin::test
