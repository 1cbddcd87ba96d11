// The summary of one run of raw samples of a trend line: the extremes of
// each 64 samples, of each 4096, and so on, so that the smallest and the
// largest value of any stretch of the run come from a few items instead of
// every sample. Also the conversion table a line's values come from.
#pragma once

#include "Conversion.h"
#include "RunningStats.h"
#include "SampleBlock.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace pellwin {

// Samples or items summarised by one item of the level above: 64, so that
// the summary of a run of raw samples takes a sixteenth of a byte a sample.
inline constexpr std::int64_t kSummaryFanOut = 64;
// Samples whose mean and spread one item of a run's statistics holds: 1024,
// so that they take a sixty-fourth of a byte a sample, and the loose ends of
// a range (up to a block at either end) are worked out in microseconds.
inline constexpr std::int64_t kStatsBlock = 1024;

// Room for conversion tables, eight to a block of 2 MB (in a huge page where
// the system gives one): a table in pages of its own cost more in fresh
// memory than its values (bench_trend, ticking every channel). Blocks whose
// tables have all been given back are returned to the system. Tables may be
// taken and given back from several threads at once.
class TableRoom {
public:
    static constexpr std::size_t kTableBytes = 65536 * sizeof(float);
    // Room for one table's values, not initialised.
    float* take();
    void give(float* values);
    // Bytes of the blocks held.
    std::size_t bytes() const;

private:
    static constexpr std::size_t kPerBlock = 8;
    mutable std::mutex mutex_;
    std::vector<SampleBlock> blocks_;
    std::vector<float*> free_;
};

// The engineering value of every raw sample of one channel, indexed by the
// sample's 16 bits: ConvertSample of each, computed once, in `room`.
class ConversionTable {
public:
    static constexpr std::size_t kValues = 65536;
    ConversionTable() = default;
    ConversionTable(const ResolvedChannel& channel, std::shared_ptr<TableRoom> room);
    bool empty() const { return !values_; }
    const float* data() const { return values_.get(); }
    float operator[](std::size_t raw16) const { return values_[raw16]; }

private:
    struct GiveBack {
        std::shared_ptr<TableRoom> room;
        void operator()(float* values) const { room->give(values); }
    };
    std::unique_ptr<float[], GiveBack> values_;
};
// How a conversion table runs as the raw sample grows from -32768 to 32767.
// When it never falls (or never rises), the extreme samples of a stretch give
// its extreme values, so that a summary of the raw samples serves every
// table of either shape.
enum class TableShape { Rising, Falling, Other };
TableShape ShapeOf(const ConversionTable& table);

// A line's conversion: the table and its shape.
struct LineConversion {
    ConversionTable table;
    TableShape shape = TableShape::Other;
    LineConversion(const ResolvedChannel& channel, std::shared_ptr<TableRoom> room);
    LineConversion() = default;
    float operator()(std::int16_t raw) const { return table[static_cast<std::uint16_t>(raw)]; }
};

// The smallest and the largest of a stretch of raw samples or values.
template <class T>
struct Extremes {
    T min, max;
};
// Level 0 holds the extremes of each 64 items, level 1 of each 4096, and so on.
template <class T>
using ExtremesLevels = std::vector<std::span<const Extremes<T>>>;

// The summary of one run of raw samples. For a conversion that rises or
// falls throughout it keeps the extreme raw samples, converted when asked
// (two table lookups a stretch); for any other it keeps the extreme values.
// Its levels live in memory that the caller hands out (a Carver over a
// SampleBlock) and keeps as long as the summary.
class RunSummary {
public:
    // Bytes a summary of `samples` samples for a conversion of `shape` takes
    // from its room, counted as Carver::bytesFor counts them; with
    // `statistics` the means and spreads of its blocks as well.
    static std::size_t bytesFor(TableShape shape, std::size_t samples, bool statistics);
    // Bytes the means and spreads of the blocks of `samples` samples take.
    static std::size_t statisticsBytes(std::size_t samples);

    // Builds the summary of `raw` for `conversion` in `room`, which has
    // bytesFor(conversion.shape, raw.size(), statistics) bytes.
    void build(std::span<const std::int16_t> raw, const LineConversion& conversion, Carver& room, bool statistics);
    // Works out the means and spreads of the blocks of a summary built
    // without them, in `room` (statisticsBytes(raw.size()) bytes).
    void addStatistics(std::span<const std::int16_t> raw, const LineConversion& conversion, Carver& room);
    bool hasStatistics() const { return hasStatistics_; }

    // The extremes of the values of samples [lo, hi) (lo < hi) of `raw`, the
    // samples the summary was built from.
    Extremes<float> range(std::span<const std::int16_t> raw, const LineConversion& conversion, std::int64_t lo,
                          std::int64_t hi) const;

    // The count, mean and spread of the values of samples [lo, hi) of `raw`
    // (lo <= hi): whole blocks of kStatsBlock samples from the summary, the
    // loose ends from the samples; all from the samples when the summary was
    // built without statistics.
    RunningStats statistics(std::span<const std::int16_t> raw, const LineConversion& conversion, std::int64_t lo,
                            std::int64_t hi) const;

    // The first of samples [lo, hi) of `raw` whose value is `value`, which
    // must be the smallest (`smallest`) or the largest value of that stretch.
    std::int64_t firstExtreme(std::span<const std::int16_t> raw, const LineConversion& conversion, std::int64_t lo,
                              std::int64_t hi, float value, bool smallest) const;

    // The statistics again, where it has them, for another conversion of
    // the same shape, in place (the extremes of raw samples serve it as they
    // are).
    void restate(std::span<const std::int16_t> raw, const LineConversion& conversion);

    // Bytes held outside the room (the list of levels).
    std::size_t ownBytes() const;

private:
    // The mean and M2 of one block of kStatsBlock samples (fewer in the
    // last block of a run).
    struct BlockStats {
        double mean;
        double m2;
    };
    static std::size_t statsBlocks(std::size_t samples) {
        return (samples + static_cast<std::size_t>(kStatsBlock) - 1) / static_cast<std::size_t>(kStatsBlock);
    }
    Extremes<float> blockRange(const LineConversion& conversion, std::size_t level, std::size_t item) const;

    ExtremesLevels<std::int16_t> sampleLevels_;
    ExtremesLevels<float> valueLevels_;
    // The extremes of the whole run, which the drawing of a long stretch of
    // time asks of most runs: of the raw samples or of the values, as the
    // levels keep them.
    Extremes<std::int16_t> wholeSamples_{};
    Extremes<float> wholeValues_{};
    std::span<BlockStats> blockStats_;
    RunningStats whole_;
    bool hasStatistics_ = false;
};

} // namespace pellwin
