// The graph model: value range and value labels, time labels, the segments
// and their order and colours, the slot texts, and the refusals.
#include "Graph.h"
#include "modGlobal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace pellwin {
namespace {

// A -1 in a slot means no entry is chosen for that slot.
constexpr std::array<int, kGraphSlots> kNone{-1, -1, -1, -1, -1};

// Starts with every slot unused and sets each listed slot to its entry index, which is the
// position minus one. For example, Choose({{0, 0}}) puts position 1 in slot 0 only.
std::array<int, kGraphSlots> Choose(std::initializer_list<std::pair<int, int>> slotToEntry) {
    std::array<int, kGraphSlots> sel = kNone;
    for (const auto& [slot, entry] : slotToEntry)
        sel[static_cast<std::size_t>(slot)] = entry;
    return sel;
}

// Days since 30 December 1899 of a calendar date and time.
double Days(int y, unsigned mo, unsigned d, int h, int mi, double s = 0.0) {
    using namespace std::chrono;
    // sys_days counts days from 1 January 1970; adding 25569 counts from 30 December 1899 instead.
    // The time of day is added as a fraction of 86400 s.
    const auto since1970 = sys_days{year{y} / month{mo} / day{d}}.time_since_epoch().count();
    return 25569.0 + static_cast<double>(since1970) + (h * 3600.0 + mi * 60.0 + s) / 86400.0;
}

// Shared data with payload A selected and a loaded file built from raw
// samples: raw[k][p] is the sample of channel position p + 1 in record k.
// Channel n of either table converts as value = b * x + c with b = 0.1 and
// c = 0 unless set otherwise, so a raw 52 reads as 5.2.
struct GraphData {
    // The shared data lives on the heap and is reached through g. owner is declared first so that
    // it already exists when g binds to it.
    std::unique_ptr<ModGlobal> owner = std::make_unique<ModGlobal>();
    ModGlobal& g = *owner;

    GraphData() {
        // Set directly, since fill takes the place of reading a coefficient file.
        g.coeffLoaded = true;
        g.selectedPayload = "A";
        fill(g.CoefA, "A");
        fill(g.CoefB, "B");
        g.startTime = Days(2001, 5, 24, 9, 5);
        g.collInterval = 60;
    }

    // Entry n gets the channel text of n, "DESC " and "UNIT " plus payload and text, and b = 0.1
    // as its only non-zero coefficient. So in both tables a raw sample converts to 0.1 × raw.
    static void fill(std::span<CoeffRec> table, const std::string& payload) {
        for (std::size_t n = 0; n < table.size(); ++n) {
            const std::string hex = ChannelText(static_cast<int>(n));
            table[n] = CoeffRec{hex, "DESC " + payload + hex, 0, 0.1, 0, 0, 0, 0, "UNIT " + payload + hex};
        }
    }

    // chans[p] goes to ChanList[p + 1], because positions count from 1. Each sample is stored as
    // two bytes, low byte first.
    void load(const std::vector<std::string>& chans, const std::vector<std::vector<int>>& raw) {
        g.numChannels = static_cast<std::int16_t>(chans.size());
        for (std::size_t p = 0; p < chans.size(); ++p)
            g.ChanList[p + 1] = chans[p];
        std::vector<std::uint8_t> bytes;
        for (const auto& rec : raw) {
            // A record of the wrong width is reported, but its samples are still appended.
            EXPECT_EQ(rec.size(), chans.size()) << "fixture record of the wrong width";
            for (int x : rec) {
                const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(x));
                bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
                bytes.push_back(static_cast<std::uint8_t>(u >> 8));
            }
        }
        g.Records.adopt(2 * static_cast<int>(chans.size()), std::move(bytes), static_cast<int>(raw.size()));
        g.recordCount = static_cast<std::int16_t>(raw.size());
        g.dataLoaded = true;
    }

    // One position, channel "5", with the given raw samples.
    void loadColumn(const std::vector<int>& samples) {
        std::vector<std::vector<int>> raw;
        for (int x : samples)
            raw.push_back({x});
        load({"5"}, raw);
    }
};

std::vector<std::string> Labels(const std::array<std::string, 5>& a) {
    return {a.begin(), a.end()};
}

// ---- Value range and value labels -----------------------------------------

struct RangeCase {
    const char* what;
    double b;                  // channel 5's factor
    std::vector<int> samples;  // raw samples of the one chosen position
    // Expected bottom and top of the value axis.
    double top, bottom;
    std::vector<std::string> labels; // lblY(0) .. lblY(4)
};

TEST(GraphRange, TopBottomAndValueLabels) {
    // Top is the largest value rounded down plus one, and bottom is the smallest value rounded
    // down; the maximum starts at 0 and the minimum at 10000. For 5.2 to 17.9 this gives 5 and 18,
    // and the labels step by (18 - 5) / 4 = 3.25, so 8.25 shows as "8.3".
    const std::vector<RangeCase> cases{
        {"5.2 to 17.9", 0.1, {52, 100, 179}, 18, 5, {"5", "8.3", "11.5", "14.8", "18"}},
        {"largest exactly 20 gives 21", 0.1, {30, 200}, 21, 3, {"3", "7.5", "12.0", "16.5", "21"}},
        {"all negative: maximum stays 0", 0.1, {-85, -20}, 1, -9, {"-9", "-6.5", "-4.0", "-1.5", "1"}},
        {"all above 10000: minimum stays 10000", 1.0, {12000, 15000}, 15001, 10000,
         {"10000", "11250.3", "12500.5", "13750.8", "15001"}},
        {"bottom -3, top 10", 0.1, {-25, 95}, 10, -3, {"-3", ".3", "3.5", "6.8", "10"}},
        {"negative fractions lose the leading 0", 0.1, {-15, 5}, 1, -2, {"-2", "-1.3", "-.5", ".3", "1"}},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        GraphData d;
        // Set before loadColumn, replacing the 0.1 that fill put there.
        d.g.CoefA[5].b = c.b;
        d.loadColumn(c.samples);
        const GraphModel m = BuildGraph(d.g, Choose({{0, 0}}));
        ASSERT_FALSE(m.error.has_value());
        EXPECT_EQ(m.top, c.top);
        EXPECT_EQ(m.bottom, c.bottom);
        EXPECT_EQ(Labels(m.valueLabels), c.labels);
    }
}

TEST(GraphRange, MiddleValueLabelsUseTheGivenDecimalSeparator) {
    GraphData d;
    d.loadColumn({52, 179});
    // The third argument is the decimal separator. The two end labels are whole numbers, so only
    // the middle three use it.
    const GraphModel m = BuildGraph(d.g, Choose({{0, 0}}), ",");
    EXPECT_EQ(Labels(m.valueLabels), (std::vector<std::string>{"5", "8,3", "11,5", "14,8", "18"}));
}

TEST(GraphRange, ValueTextRoundsHalfAwayFromZero) {
    // One decimal, rounded half away from zero: 0.25 gives ".3" and -6.75 gives "-6.8". The
    // leading zero is dropped, and -0.04 rounds to ".0" without a sign.
    const std::vector<std::pair<double, std::string>> cases{
        {0.0, ".0"},        {0.25, ".3"},       {-0.25, "-.3"},  {0.75, ".8"},
        {2500.75, "2500.8"}, {7500.25, "7500.3"}, {-4.0, "-4.0"}, {-0.04, ".0"},
        {12.5, "12.5"},      {-6.75, "-6.8"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(GraphValueText(value), text) << value;
}

// Fifth-degree channels can give values far outside 16 bits: the range is
// still found and every point lies inside the plot.
TEST(GraphRange, ValuesBeyondSixteenBitsStayInsidePlot) {
    GraphData d;
    CoeffRec& r = d.g.CoefA[50]; // a Can/Lan channel: a*x^5 + ... + f
    r.a = 1.0;
    r.b = r.c = r.d = r.e = r.f = 0.0;
    // 30000 to the fifth power is about 2.4e22, beyond 1e22, and -30000 gives the same size
    // negative.
    d.load({"32"}, {{30000}, {-30000}, {123}, {32767}, {-32768}});
    const GraphModel m = BuildGraph(d.g, Choose({{0, 0}}));
    ASSERT_FALSE(m.error.has_value());
    EXPECT_GT(m.top, 1e22);
    EXPECT_LT(m.bottom, -1e22);
    // Both ends of the range stay whole numbers, even at this size.
    EXPECT_EQ(m.top, std::floor(m.top));
    EXPECT_EQ(m.bottom, std::floor(m.bottom));
    // Five records give four segments.
    ASSERT_EQ(m.segments.size(), 4u);
    for (const GraphSegment& s : m.segments) {
        for (double y : {s.y1, s.y2}) {
            EXPECT_TRUE(std::isfinite(y));
            EXPECT_GE(y, 0.0);
            EXPECT_LE(y, m.height());
        }
    }
    EXPECT_EQ(m.valueLabels[0].front(), '-');
    for (const std::string& label : m.valueLabels)
        EXPECT_EQ(label.find_first_of("eE"), std::string::npos) << label;
}

// ---- Time labels ------------------------------------------------------------

struct TimeCase {
    const char* what;
    double start;
    int records;
    int interval;
    std::vector<std::string> labels; // lblX(0) .. lblX(4)
};

TEST(GraphTime, QuartersOfRecordCountTimesInterval) {
    // The labels split records × interval into quarters: 100 × 60 s = 6000 s, so each quarter is
    // 25 min after 09:05. In the rounding case, 3 × 13 s = 39 s and a quarter is 9.75 s, so
    // 09:05:50 + 9.75 s = 09:05:59.75, which rounds to 09:06:00.
    const std::vector<TimeCase> cases{
        {"100 records at 60 s: the last label is one interval after the last record", Days(2001, 5, 24, 9, 5), 100,
         60, {"24.05.2001- 09:05", "09:30", "09:55", "10:20", "24.05.2001- 10:45"}},
        {"end label takes its date from its own time", Days(2001, 12, 31, 23, 0), 120, 60,
         {"31.12.2001- 23:00", "23:30", "00:00", "00:30", "01.01.2002- 01:00"}},
        {"single-digit hours and days get a leading zero", Days(2002, 3, 7, 7, 5), 4, 60,
         {"07.03.2002- 07:05", "07:06", "07:07", "07:08", "07.03.2002- 07:09"}},
        {"times go to the nearest second before the minute is read", Days(2001, 5, 24, 9, 5, 50), 3, 13,
         {"24.05.2001- 09:05", "09:06", "09:06", "09:06", "24.05.2001- 09:06"}},
        {"no records: every label shows the start", Days(2001, 5, 24, 9, 5), 0, 60,
         {"24.05.2001- 09:05", "09:05", "09:05", "09:05", "24.05.2001- 09:05"}},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.what);
        GraphData d;
        d.g.startTime = c.start;
        d.g.collInterval = static_cast<std::int16_t>(c.interval);
        // Every sample is 10; only the number of records matters for the times.
        d.loadColumn(std::vector<int>(static_cast<std::size_t>(c.records), 10));
        const GraphModel m = BuildGraph(d.g, Choose({{0, 0}}));
        ASSERT_FALSE(m.error.has_value());
        EXPECT_EQ(Labels(m.timeLabels), c.labels);
    }
}

// ---- Record counts: none, one, two ------------------------------------------

TEST(GraphRecords, NoRecordsGiveStartingRangeAndNoSegments) {
    GraphData d;
    d.loadColumn({});
    // Slot 2 is chosen so that its slot text is filled even without records.
    const GraphModel m = BuildGraph(d.g, Choose({{2, 0}}));
    EXPECT_FALSE(m.error.has_value());
    EXPECT_TRUE(m.segments.empty());
    EXPECT_EQ(m.top, 1);
    // With no values, the starting maximum 0 and minimum 10000 remain: top is 0 + 1 = 1, bottom is
    // 10000, and the labels run down from 10000.
    EXPECT_EQ(m.bottom, 10000);
    EXPECT_EQ(Labels(m.valueLabels), (std::vector<std::string>{"10000", "7500.3", "5000.5", "2500.8", "1"}));
    EXPECT_EQ(m.slotTexts[2].parameter, "DESC A5");
}

TEST(GraphRecords, OneRecordGivesLabelsWithoutLines) {
    GraphData d;
    d.loadColumn({52});
    const GraphModel m = BuildGraph(d.g, Choose({{0, 0}}));
    EXPECT_FALSE(m.error.has_value());
    EXPECT_TRUE(m.segments.empty());
    // Width is the record count minus one, so a single record spans nothing.
    EXPECT_EQ(m.width, 0);
    // The value 5.2 gives bottom 5 and top 6; the last time label lies one interval after the
    // start.
    EXPECT_EQ(m.top, 6);
    EXPECT_EQ(m.bottom, 5);
    EXPECT_EQ(m.timeLabels[4], "24.05.2001- 09:06");
}

TEST(GraphRecords, TwoRecordsDrawOneSegmentPerSlotAcrossThePlot) {
    GraphData d;
    d.load({"5", "6"}, {{52, 100}, {179, 80}});
    // Position 1 goes in slot 0 and position 2 in slot 4.
    const GraphModel m = BuildGraph(d.g, Choose({{0, 0}, {4, 1}}));
    ASSERT_FALSE(m.error.has_value());
    EXPECT_EQ(m.width, 1);
    ASSERT_EQ(m.segments.size(), 2u);
    const GraphSegment& a = m.segments[0];
    const GraphSegment& b = m.segments[1];
    EXPECT_EQ(a.slot, 0);
    EXPECT_EQ(b.slot, 4);
    for (const GraphSegment* s : {&a, &b}) {
        EXPECT_EQ(s->x1, 0.0);
        EXPECT_EQ(s->x2, 1.0);
    }
    // y = top - value, top = 18
    EXPECT_NEAR(a.y1, 18 - 5.2, 1e-5);
    EXPECT_NEAR(a.y2, 18 - 17.9, 1e-5);
    EXPECT_NEAR(b.y1, 18 - 10.0, 1e-5);
    EXPECT_NEAR(b.y2, 18 - 8.0, 1e-5);
}

// ---- Segment order, colours and slot texts ----------------------------------

TEST(GraphSegments, OrderedByRecordStepThenSlotInSlotColours) {
    GraphData d;
    d.load({"1", "2", "3"}, {{10, 20, 30}, {11, 21, 31}, {12, 22, 32}});
    // Slot 4 shows position 1 (raw / 10 gives 1.0 to 1.2), slot 0 shows position 2 and slot 2
    // shows position 3. For each record step, segments come in slot order 0, 2, 4.
    const GraphModel m = BuildGraph(d.g, Choose({{4, 0}, {0, 1}, {2, 2}}));
    ASSERT_FALSE(m.error.has_value());
    ASSERT_EQ(m.segments.size(), 6u);
    const int slotOrder[] = {0, 2, 4, 0, 2, 4};
    // Indexed by slot, then by record; rows for unused slots stay empty.
    const double valueAt[5][3] = {{2.0, 2.1, 2.2}, {}, {3.0, 3.1, 3.2}, {}, {1.0, 1.1, 1.2}};
    for (std::size_t s = 0; s < 6; ++s) {
        const GraphSegment& seg = m.segments[s];
        const int k = static_cast<int>(s / 3);
        SCOPED_TRACE(s);
        EXPECT_EQ(seg.slot, slotOrder[s]);
        EXPECT_EQ(seg.color, kGraphLineColors[static_cast<std::size_t>(seg.slot)]);
        EXPECT_EQ(seg.x1, k);
        EXPECT_EQ(seg.x2, k + 1);
        EXPECT_NEAR(seg.y1, m.top - valueAt[seg.slot][k], 1e-5);
        EXPECT_NEAR(seg.y2, m.top - valueAt[seg.slot][k + 1], 1e-5);
    }
    EXPECT_EQ(kGraphLineColors[0], (Rgb{0, 0, 255}));
    EXPECT_EQ(kGraphLineColors[2], (Rgb{0, 128, 0}));
    EXPECT_EQ(kGraphLineColors[4], (Rgb{0, 0, 0}));
}

TEST(GraphSegments, SamePositionInTwoSlotsDrawsBothHigherSlotLast) {
    GraphData d;
    d.load({"5", "6"}, {{10, 0}, {20, 0}, {30, 0}});
    // Position 1 is in both slot 3 and slot 1. Both are drawn at the same heights, with slot 1
    // first.
    const GraphModel m = BuildGraph(d.g, Choose({{3, 0}, {1, 0}}));
    ASSERT_EQ(m.segments.size(), 4u);
    for (std::size_t k = 0; k < 2; ++k) {
        const GraphSegment& lower = m.segments[2 * k];
        const GraphSegment& higher = m.segments[2 * k + 1];
        EXPECT_EQ(lower.slot, 1);
        EXPECT_EQ(higher.slot, 3);
        EXPECT_EQ(lower.y1, higher.y1);
        EXPECT_EQ(lower.y2, higher.y2);
    }
}

TEST(GraphSegments, OnlySlotsOneAndThreeDrawRedAndMagentaAndTouchNothingElse) {
    GraphData d;
    d.load({"5", "6", "7"}, {{10, 20, 30}, {11, 21, 31}});
    // Position 3 (channel 7) goes in slot 1 and position 1 (channel 5) in slot 3.
    const GraphModel m = BuildGraph(d.g, Choose({{1, 2}, {3, 0}}));
    ASSERT_FALSE(m.error.has_value());
    ASSERT_EQ(m.segments.size(), 2u);
    EXPECT_EQ(m.segments[0].color, (Rgb{255, 0, 0}));
    EXPECT_EQ(m.segments[1].color, (Rgb{255, 0, 255}));
    // Unused slots take no part and have empty texts.
    for (int i : {0, 2, 4}) {
        EXPECT_FALSE(m.slotTexts[static_cast<std::size_t>(i)].takesPart);
        EXPECT_TRUE(m.slotTexts[static_cast<std::size_t>(i)].parameter.empty());
        EXPECT_TRUE(m.slotTexts[static_cast<std::size_t>(i)].units.empty());
    }
    EXPECT_EQ(m.slotTexts[1].parameter, "DESC A7");
    EXPECT_EQ(m.slotTexts[1].units, "UNIT A7");
    EXPECT_EQ(m.slotTexts[3].parameter, "DESC A5");
    EXPECT_EQ(m.slotTexts[3].units, "UNIT A5");
}

TEST(GraphSegments, PayloadBConvertsAndLabelsFromCoefB) {
    GraphData d;
    // Here the value is a x^5 + b x^4 + ... + e x + f, so b = 1 and e = 2 give x^4 + 2x: raw 3
    // gives 81 + 6 = 87, and raw 4 gives 256 + 8 = 264.
    d.g.CoefB[0x1A].b = 1.0; // channel 1A: a fifth-degree channel of B, a main one of A
    d.g.CoefB[0x1A].e = 2.0;
    d.load({"1A"}, {{3}, {4}});
    // Set after load; BuildGraph reads selectedPayload itself.
    d.g.selectedPayload = "B";
    const GraphModel m = BuildGraph(d.g, Choose({{0, 0}}));
    ASSERT_FALSE(m.error.has_value());
    EXPECT_EQ(m.slotTexts[0].parameter, "DESC B1A");
    EXPECT_EQ(m.slotTexts[0].units, "UNIT B1A");
    // x^4 + 2x: 87 and 264
    EXPECT_EQ(m.top, 265);
    ASSERT_EQ(m.segments.size(), 1u);
    EXPECT_NEAR(m.segments[0].y1, 265 - 87, 1e-9);
    EXPECT_NEAR(m.segments[0].y2, 265 - 264, 1e-9);
}

TEST(GraphSegments, ChannelsMissingFromTheTableAreLabelledErrorAndDrawnAtZero) {
    struct Case {
        const char* what;
        const char* payload;
        const char* chan;
    };
    for (const Case& c : {Case{"invalid channel marker", "A", "63"}, Case{"marker with payload B", "B", "63"},
                          Case{"channel 42 with payload B", "B", "2A"}}) {
        SCOPED_TRACE(c.what);
        GraphData d;
        d.g.selectedPayload = c.payload;
        d.load({c.chan}, {{500}, {-700}});
        const GraphModel m = BuildGraph(d.g, Choose({{0, 0}}));
        ASSERT_FALSE(m.error.has_value());
        EXPECT_EQ(m.slotTexts[0].parameter, "Error");
        EXPECT_EQ(m.slotTexts[0].units, "Error");
        // Each point is taken as 0, so top is 0 + 1 = 1 and bottom is 0, and both ends of the
        // segment lie at y = 1 - 0 = 1.
        EXPECT_EQ(m.top, 1);
        EXPECT_EQ(m.bottom, 0);
        ASSERT_EQ(m.segments.size(), 1u);
        EXPECT_EQ(m.segments[0].y1, 1.0);
        EXPECT_EQ(m.segments[0].y2, 1.0);
    }
}

// ---- Refusals -----------------------------------------------------------------

TEST(GraphErrors, NothingChosenGivesChannelError) {
    GraphData d;
    d.loadColumn({10, 20});
    // No slot has a chosen entry.
    const GraphModel m = BuildGraph(d.g, kNone);
    ASSERT_TRUE(m.error.has_value());
    EXPECT_EQ(m.error->text, "No Channels selected to Graph");
    EXPECT_EQ(m.error->title, "Channel Error");
    EXPECT_EQ(m.error->buttons, Buttons::Ok);
    EXPECT_EQ(m.error->icon, Icon::Error);
    EXPECT_TRUE(m.segments.empty());
    for (const auto& s : m.slotTexts)
        EXPECT_FALSE(s.takesPart);
}

// A choice from the lists of an earlier file can name a position the data
// now loaded does not have; it is refused and nothing is converted.
TEST(GraphErrors, PositionsTheDataDoesNotHaveAreRefused) {
    struct Case {
        const char* what;
        int numChannels; // as the header now says
        int entry;       // the chosen entry (position - 1)
    };
    // In the first case, position 3 lies beyond numChannels 2. In the second, numChannels is
    // raised to 4 and position 4 is chosen, but each record still holds only two samples.
    for (const Case& c : {Case{"above numChannels", 2, 2}, Case{"beyond the records still held", 4, 3}}) {
        SCOPED_TRACE(c.what);
        GraphData d;
        d.load({"5", "6"}, {{10, 20}, {11, 21}});
        d.g.numChannels = static_cast<std::int16_t>(c.numChannels);
        // Names for positions 3 and 4 are in place, so only the position check can refuse them.
        d.g.ChanList[3] = "7";
        d.g.ChanList[4] = "8";
        const GraphModel m = BuildGraph(d.g, Choose({{0, 0}, {1, c.entry}}));
        ASSERT_TRUE(m.error.has_value());
        EXPECT_EQ(m.error->title, "Channel Error");
        EXPECT_EQ(m.error->icon, Icon::Error);
        EXPECT_NE(m.error->text.find("Line 2"), std::string::npos) << m.error->text;
        EXPECT_NE(m.error->text.find("position " + std::to_string(c.entry + 1)), std::string::npos);
        EXPECT_TRUE(m.segments.empty());
        EXPECT_FALSE(m.slotTexts[0].takesPart);
    }
}

} // namespace
} // namespace pellwin
