#include "TrendSummary.h"

#include "Conversion.h"

#include <algorithm>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace pellwin {

namespace {

constexpr std::int64_t kFanOut = kSummaryFanOut;

template <class T>
void Widen(Extremes<T>& m, T v) {
    m.min = std::min(m.min, v);
    m.max = std::max(m.max, v);
}

template <class T>
void Widen(Extremes<T>& m, const Extremes<T>& x) {
    m.min = std::min(m.min, x.min);
    m.max = std::max(m.max, x.max);
}

template <class T>
Extremes<T> Spread(const T* p, std::size_t n) {
    Extremes<T> m{p[0], p[0]};
    for (std::size_t k = 1; k < n; ++k)
        Widen(m, p[k]);
    return m;
}

#ifdef __SSE2__
// The lane-wise minimum and maximum of the 16-bit lanes of registers
// at(0), at(per), at(2 per), ... over n elements (n >= per, `per` elements
// to a register), the last register overlapping the one before where n is
// no multiple of `per` (an extreme counted twice is the same extreme); then
// halved twice across the register, whole 32-bit pairs of lanes moving
// together, so that lanes 0 and 1 hold the extremes of all even and all odd
// lanes.
struct LaneExtremes {
    __m128i lo, hi;
};
template <class At>
LaneExtremes PairLaneExtremes(std::int64_t n, std::int64_t per, At at) {
    __m128i lo = at(0);
    __m128i hi = lo;
    std::int64_t k = per;
    for (; k + per <= n; k += per) {
        lo = _mm_min_epi16(lo, at(k));
        hi = _mm_max_epi16(hi, at(k));
    }
    if (k < n) {
        lo = _mm_min_epi16(lo, at(n - per));
        hi = _mm_max_epi16(hi, at(n - per));
    }
    lo = _mm_min_epi16(lo, _mm_shuffle_epi32(lo, _MM_SHUFFLE(1, 0, 3, 2)));
    hi = _mm_max_epi16(hi, _mm_shuffle_epi32(hi, _MM_SHUFFLE(1, 0, 3, 2)));
    lo = _mm_min_epi16(lo, _mm_shuffle_epi32(lo, _MM_SHUFFLE(2, 3, 0, 1)));
    hi = _mm_max_epi16(hi, _mm_shuffle_epi32(hi, _MM_SHUFFLE(2, 3, 0, 1)));
    return {lo, hi};
}
#endif

// The extremes of n samples, eight at a time in SSE2 where there are eight.
// Level 0 of the summaries of rising and falling lines is most of the
// loader's arithmetic: written out in SSE2, which every x86-64 processor
// has, the summaries took 2.5% of a load in place of 6.4% with the plain
// loop (bench_trend's loading, profiled).
Extremes<std::int16_t> SampleExtremes(const std::int16_t* p, std::int64_t n) {
#ifdef __SSE2__
    if (n >= 8) {
        auto [lo, hi] = PairLaneExtremes(
            n, 8, [&](std::int64_t k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k)); });
        // The last halving: lanes 0 and 1.
        lo = _mm_min_epi16(lo, _mm_shufflelo_epi16(lo, _MM_SHUFFLE(2, 3, 0, 1)));
        hi = _mm_max_epi16(hi, _mm_shufflelo_epi16(hi, _MM_SHUFFLE(2, 3, 0, 1)));
        return {static_cast<std::int16_t>(_mm_cvtsi128_si32(lo)), static_cast<std::int16_t>(_mm_cvtsi128_si32(hi))};
    }
#endif
    return Spread(p, static_cast<std::size_t>(n));
}

// The extremes of the values of a whole block of kFanOut samples, for a table
// that neither only rises nor only falls: four lanes side by side, each a
// chain of a quarter of the comparisons. The table's values are never NaN
// nor -0 (RoundEngineeringValue), so the order of the comparisons does not
// show in the result. With every channel ticked this leaf was a fifth of the
// loading, one comparison waiting for the one before.
Extremes<float> ValueBlockExtremes(const std::int16_t* p, const LineConversion& conversion) {
    static_assert(kFanOut % 8 == 0);
#ifdef __SSE2__
    const float* table = conversion.table.data();
    const auto at = [&](int k) { return table[static_cast<std::uint16_t>(p[k])]; };
    __m128 lo = _mm_setr_ps(at(0), at(1), at(2), at(3));
    __m128 hi = lo;
    __m128 lo2 = _mm_setr_ps(at(4), at(5), at(6), at(7));
    __m128 hi2 = lo2;
    for (int k = 8; k < kFanOut; k += 8) {
        const __m128 v = _mm_setr_ps(at(k), at(k + 1), at(k + 2), at(k + 3));
        const __m128 w = _mm_setr_ps(at(k + 4), at(k + 5), at(k + 6), at(k + 7));
        lo = _mm_min_ps(lo, v);
        hi = _mm_max_ps(hi, v);
        lo2 = _mm_min_ps(lo2, w);
        hi2 = _mm_max_ps(hi2, w);
    }
    lo = _mm_min_ps(lo, lo2);
    hi = _mm_max_ps(hi, hi2);
    lo = _mm_min_ps(lo, _mm_movehl_ps(lo, lo));
    hi = _mm_max_ps(hi, _mm_movehl_ps(hi, hi));
    lo = _mm_min_ss(lo, _mm_shuffle_ps(lo, lo, 1));
    hi = _mm_max_ss(hi, _mm_shuffle_ps(hi, hi, 1));
    return {_mm_cvtss_f32(lo), _mm_cvtss_f32(hi)};
#else
    Extremes<float> m{conversion(p[0]), conversion(p[0])};
    for (int k = 1; k < kFanOut; ++k)
        Widen(m, conversion(p[k]));
    return m;
#endif
}

// The sizes of the levels of a summary of n items: level 0 holds the
// extremes of each kFanOut items, each level above those of kFanOut items of
// the one below, up to a level of fewer than 2 * kFanOut items. A run of
// fewer than 2 * kFanOut items has no summary.
template <class Visit>
void ForEachLevelSize(std::size_t n, Visit visit) {
    if (n < 2 * kFanOut)
        return;
    std::size_t size = n;
    do {
        size = (size + kFanOut - 1) / kFanOut;
        visit(size);
    } while (size >= 2 * kFanOut);
}

// Bytes of room that holds the summary of n items of type T.
template <class T>
std::size_t LevelBytes(std::size_t n) {
    std::size_t bytes = 0;
    ForEachLevelSize(n, [&](std::size_t size) { bytes += Carver::bytesFor<Extremes<T>>(size); });
    return bytes;
}

// The summary of n items, taken from `room`: leaf(from, to) gives the
// extremes of items [from, to).
template <class T, class Leaf>
ExtremesLevels<T> BuildLevels(std::size_t n, Carver& room, Leaf leaf) {
    ExtremesLevels<T> levels;
    ForEachLevelSize(n, [&](std::size_t size) {
        const std::span<Extremes<T>> level = room.take<Extremes<T>>(size);
        if (levels.empty()) {
            for (std::size_t b = 0; b < size; ++b)
                level[b] = leaf(b * kFanOut, std::min(n, (b + 1) * kFanOut));
        } else {
            const std::span<const Extremes<T>> below = levels.back();
            for (std::size_t b = 0; b < size; ++b) {
                const std::size_t end = std::min(below.size(), (b + 1) * kFanOut);
                level[b] = below[b * kFanOut];
                for (std::size_t k = b * kFanOut + 1; k < end; ++k)
                    Widen(level[b], below[k]);
            }
        }
        levels.push_back(level);
    });
    return levels;
}

// Widens `m` by samples [from, to) of `p`.
void WidenBySamples(Extremes<std::int16_t>& m, const std::int16_t* p, std::int64_t from, std::int64_t to) {
    if (from < to)
        Widen(m, SampleExtremes(p + from, to - from));
}

// Widens `m` by items [from, to) of a level: four items (minimum and maximum
// side by side) to an SSE2 register, minima in the even lanes and maxima in
// the odd ones.
void WidenByItems(Extremes<std::int16_t>& m, std::span<const Extremes<std::int16_t>> items, std::int64_t from,
                  std::int64_t to) {
    static_assert(sizeof(Extremes<std::int16_t>) == 4);
    const std::int64_t n = to - from;
    const Extremes<std::int16_t>* e = items.data() + from;
#ifdef __SSE2__
    if (n >= 4) {
        const auto [lo, hi] = PairLaneExtremes(
            n, 4, [&](std::int64_t k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(e + k)); });
        const auto low = static_cast<std::uint32_t>(_mm_cvtsi128_si32(lo));
        const auto high = static_cast<std::uint32_t>(_mm_cvtsi128_si32(hi));
        Widen(m, Extremes<std::int16_t>{static_cast<std::int16_t>(low & 0xFFFFu), static_cast<std::int16_t>(high >> 16)});
        return;
    }
#endif
    for (std::int64_t k = 0; k < n; ++k)
        Widen(m, e[k]);
}

// The same for the items of value levels: two to a register.
void WidenByItems(Extremes<float>& m, std::span<const Extremes<float>> items, std::int64_t from, std::int64_t to) {
    static_assert(sizeof(Extremes<float>) == 8);
    const std::int64_t n = to - from;
    const Extremes<float>* e = items.data() + from;
#ifdef __SSE2__
    if (n >= 2) {
        const auto at = [&](std::int64_t k) { return _mm_loadu_ps(reinterpret_cast<const float*>(e + k)); };
        __m128 lo = at(0);
        __m128 hi = lo;
        std::int64_t k = 2;
        for (; k + 2 <= n; k += 2) {
            lo = _mm_min_ps(lo, at(k));
            hi = _mm_max_ps(hi, at(k));
        }
        if (k < n) {
            lo = _mm_min_ps(lo, at(n - 2));
            hi = _mm_max_ps(hi, at(n - 2));
        }
        lo = _mm_min_ps(lo, _mm_movehl_ps(lo, lo));
        hi = _mm_max_ps(hi, _mm_movehl_ps(hi, hi));
        Widen(m, Extremes<float>{_mm_cvtss_f32(lo), _mm_cvtss_f32(_mm_shuffle_ps(hi, hi, _MM_SHUFFLE(1, 1, 1, 1)))});
        return;
    }
#endif
    for (std::int64_t k = 0; k < n; ++k)
        Widen(m, e[k]);
}

// The extremes of items [lo, hi) (lo < hi) of a run, from its summary: at
// each level the loose ends are taken as they are and the whole blocks
// between them handed to the level above. leaf(m, from, to) widens m by the
// run's items [from, to).
template <class T, class Leaf>
Extremes<T> Climb(const ExtremesLevels<T>& levels, std::int64_t lo, std::int64_t hi, Leaf leaf) {
    Extremes<T> m{std::numeric_limits<T>::max(), std::numeric_limits<T>::lowest()};
    auto take = [&](std::size_t level, std::int64_t from, std::int64_t to) {
        if (from >= to)
            return;
        if (level == 0)
            leaf(m, from, to);
        else
            WidenByItems(m, levels[level - 1], from, to);
    };
    for (std::size_t level = 0;; ++level) {
        const std::int64_t loUp = (lo + kFanOut - 1) / kFanOut;
        const std::int64_t hiUp = hi / kFanOut;
        if (level == levels.size() || hiUp - loUp < 1) {
            take(level, lo, hi);
            return m;
        }
        take(level, lo, loUp * kFanOut);
        take(level, hiUp * kFanOut, hi);
        lo = loUp;
        hi = hiUp;
    }
}

// Leaves of a summary: the raw samples, or the values a table gives them.
auto SampleLeaf(const std::int16_t* p) {
    return [p](Extremes<std::int16_t>& m, std::int64_t from, std::int64_t to) { WidenBySamples(m, p, from, to); };
}
auto ValueLeaf(const std::int16_t* p, const LineConversion& conversion) {
    return [p, &conversion](Extremes<float>& m, std::int64_t from, std::int64_t to) {
        for (std::int64_t k = from; k < to; ++k)
            Widen(m, conversion(p[k]));
    };
}

} // namespace

TableShape ShapeOf(const ConversionTable& table) {
    bool rising = true;
    bool falling = true;
    for (int x = -32768; x < 32767 && (rising || falling); ++x) {
        const float a = table[static_cast<std::uint16_t>(x)];
        const float b = table[static_cast<std::uint16_t>(x + 1)];
        rising = rising && a <= b;
        falling = falling && a >= b;
    }
    return rising ? TableShape::Rising : falling ? TableShape::Falling : TableShape::Other;
}

float* TableRoom::take() {
    const std::lock_guard lock(mutex_);
    if (free_.empty()) {
        SampleBlock& block = blocks_.emplace_back(kPerBlock * kTableBytes);
        for (std::size_t i = kPerBlock; i-- > 0;)
            free_.push_back(reinterpret_cast<float*>(block.pieces().data() + i * kTableBytes));
    }
    float* values = free_.back();
    free_.pop_back();
    return values;
}

void TableRoom::give(float* values) {
    const std::lock_guard lock(mutex_);
    free_.push_back(values);
    const auto in = [](const SampleBlock& block, const float* v) {
        const auto* at = reinterpret_cast<const std::byte*>(v);
        return at >= block.pieces().data() && at < block.pieces().data() + kPerBlock * kTableBytes;
    };
    const auto block = std::find_if(blocks_.begin(), blocks_.end(), [&](const SampleBlock& b) { return in(b, values); });
    if (block == blocks_.end() ||
        std::count_if(free_.begin(), free_.end(), [&](const float* v) { return in(*block, v); }) <
            static_cast<std::ptrdiff_t>(kPerBlock))
        return;
    std::erase_if(free_, [&](const float* v) { return in(*block, v); });
    blocks_.erase(block);
}

std::size_t TableRoom::bytes() const {
    const std::lock_guard lock(mutex_);
    std::size_t total = 0;
    for (const SampleBlock& block : blocks_)
        total += block.size();
    return total;
}

ConversionTable::ConversionTable(const ResolvedChannel& channel, std::shared_ptr<TableRoom> room) {
    float* values = room->take();
    values_ = std::unique_ptr<float[], GiveBack>(values, GiveBack{std::move(room)});
    ConvertEverySample(channel, values);
}

LineConversion::LineConversion(const ResolvedChannel& channel, std::shared_ptr<TableRoom> room)
    : table(channel, std::move(room)), shape(ShapeOf(table)) {}

std::size_t RunSummary::statisticsBytes(std::size_t samples) {
    return Carver::bytesFor<BlockStats>(statsBlocks(samples));
}

std::size_t RunSummary::bytesFor(TableShape shape, std::size_t samples, bool statistics) {
    return (shape == TableShape::Other ? LevelBytes<float>(samples) : LevelBytes<std::int16_t>(samples)) +
           (statistics ? statisticsBytes(samples) : 0);
}

void RunSummary::addStatistics(std::span<const std::int16_t> raw, const LineConversion& conversion, Carver& room) {
    blockStats_ = room.take<BlockStats>(statsBlocks(raw.size()));
    hasStatistics_ = true;
    restate(raw, conversion);
}

void RunSummary::build(std::span<const std::int16_t> raw, const LineConversion& conversion, Carver& room,
                       bool statistics) {
    const std::int16_t* p = raw.data();
    const std::size_t n = raw.size();
    sampleLevels_.clear();
    valueLevels_.clear();
    blockStats_ = {};
    whole_ = {};
    hasStatistics_ = false;
    if (statistics)
        addStatistics(raw, conversion, room);
    const auto all = static_cast<std::int64_t>(n);
    if (conversion.shape != TableShape::Other) {
        sampleLevels_ = BuildLevels<std::int16_t>(n, room, [&](std::size_t from, std::size_t to) {
            return SampleExtremes(p + from, static_cast<std::int64_t>(to - from));
        });
        if (n > 0)
            wholeSamples_ = Climb(sampleLevels_, 0, all, SampleLeaf(p));
        return;
    }
    valueLevels_ = BuildLevels<float>(n, room, [&](std::size_t from, std::size_t to) {
        if (to - from == kFanOut)
            return ValueBlockExtremes(p + from, conversion);
        Extremes<float> m{std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
        for (std::size_t k = from; k < to; ++k)
            Widen(m, conversion(p[k]));
        return m;
    });
    if (n > 0)
        wholeValues_ = Climb(valueLevels_, 0, all, ValueLeaf(p, conversion));
}

void RunSummary::restate(std::span<const std::int16_t> raw, const LineConversion& conversion) {
    if (!hasStatistics_)
        return;
    const std::int16_t* p = raw.data();
    const std::size_t n = raw.size();
    const auto block = static_cast<std::size_t>(kStatsBlock);
    whole_ = {};
    // The whole blocks a group at a time: each block's sum and sum of squared
    // deviations is one chain of additions, in the same order as
    // RunningStats::Of adds them (so the figures are the same to the bit),
    // and the chains of the group's blocks run side by side instead of each
    // waiting for the addition before it (most of a load with every channel
    // ticked was spent waiting so).
    std::size_t b = 0;
#ifdef __SSE2__
    // Eight blocks at a time, two to an SSE2 register: each lane is one
    // block's chain, and a lane's arithmetic is that of the plain double
    // operations.
    constexpr std::size_t kGroup = 8;
    const std::size_t whole = n / block;
    for (; b + kGroup <= whole; b += kGroup) {
        alignas(16) float values[kStatsBlock][kGroup]; // the group's values, sample by sample
        for (std::size_t j = 0; j < kGroup; ++j) {
            const std::int16_t* q = p + (b + j) * block;
            for (std::size_t k = 0; k < block; ++k)
                values[k][j] = conversion(q[k]);
        }
        const auto widen = [&](std::size_t k, __m128d (&v)[4]) {
            const __m128 lo = _mm_load_ps(values[k]);
            const __m128 hi = _mm_load_ps(values[k] + 4);
            v[0] = _mm_cvtps_pd(lo);
            v[1] = _mm_cvtps_pd(_mm_movehl_ps(lo, lo));
            v[2] = _mm_cvtps_pd(hi);
            v[3] = _mm_cvtps_pd(_mm_movehl_ps(hi, hi));
        };
        __m128d sum[4] = {_mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd()};
        __m128d v[4];
        for (std::size_t k = 0; k < block; ++k) {
            widen(k, v);
            for (int i = 0; i < 4; ++i)
                sum[i] = _mm_add_pd(sum[i], v[i]);
        }
        __m128d mean[4];
        __m128d m2[4];
        for (int i = 0; i < 4; ++i) {
            mean[i] = _mm_div_pd(sum[i], _mm_set1_pd(static_cast<double>(block)));
            m2[i] = _mm_setzero_pd();
        }
        for (std::size_t k = 0; k < block; ++k) {
            widen(k, v);
            for (int i = 0; i < 4; ++i) {
                const __m128d d = _mm_sub_pd(v[i], mean[i]);
                m2[i] = _mm_add_pd(m2[i], _mm_mul_pd(d, d));
            }
        }
        alignas(16) double means[kGroup];
        alignas(16) double m2s[kGroup];
        for (int i = 0; i < 4; ++i) {
            _mm_store_pd(means + 2 * i, mean[i]);
            _mm_store_pd(m2s + 2 * i, m2[i]);
        }
        for (std::size_t j = 0; j < kGroup; ++j) {
            blockStats_[b + j] = {means[j], m2s[j]};
            whole_.merge(RunningStats{static_cast<std::int64_t>(block), means[j], m2s[j]});
        }
    }
#endif
    for (; b < blockStats_.size(); ++b) {
        const std::int16_t* q = p + b * block;
        const RunningStats s =
            RunningStats::Of(std::min(block, n - b * block), [&](std::size_t k) { return conversion(q[k]); });
        blockStats_[b] = {s.mean, s.m2};
        whole_.merge(s);
    }
}

RunningStats RunSummary::statistics(std::span<const std::int16_t> raw, const LineConversion& conversion,
                                    std::int64_t lo, std::int64_t hi) const {
    const auto n = static_cast<std::int64_t>(raw.size());
    if (hasStatistics_ && lo == 0 && hi == n)
        return whole_;
    const std::int16_t* p = raw.data();
    auto direct = [&](std::int64_t from, std::int64_t to) {
        return RunningStats::Of(static_cast<std::size_t>(std::max<std::int64_t>(0, to - from)),
                                [&](std::size_t k) { return conversion(p[static_cast<std::size_t>(from) + k]); });
    };
    const std::int64_t first = (lo + kStatsBlock - 1) / kStatsBlock; // whole blocks [first, last)
    const std::int64_t last = hi / kStatsBlock;
    if (first >= last)
        return direct(lo, hi);
    RunningStats s = direct(lo, first * kStatsBlock);
    for (std::int64_t b = first; b < last; ++b) {
        // Without the blocks' figures kept, each block worked out as they
        // would have been, so that the result is the same to the bit.
        if (!hasStatistics_) {
            s.merge(direct(b * kStatsBlock, (b + 1) * kStatsBlock));
            continue;
        }
        const BlockStats& x = blockStats_[static_cast<std::size_t>(b)];
        s.merge(RunningStats{kStatsBlock, x.mean, x.m2});
    }
    s.merge(direct(last * kStatsBlock, hi));
    return s;
}

Extremes<float> RunSummary::blockRange(const LineConversion& conversion, std::size_t level, std::size_t item) const {
    if (conversion.shape == TableShape::Other)
        return valueLevels_[level][item];
    const Extremes<std::int16_t> s = sampleLevels_[level][item];
    const float atMin = conversion(s.min);
    const float atMax = conversion(s.max);
    return conversion.shape == TableShape::Rising ? Extremes<float>{atMin, atMax} : Extremes<float>{atMax, atMin};
}

std::int64_t RunSummary::firstExtreme(std::span<const std::int16_t> raw, const LineConversion& conversion,
                                      std::int64_t lo, std::int64_t hi, float value, bool smallest) const {
    // A stretch holds `value` when its own extreme on that side is `value`:
    // no sample of the whole range lies beyond it.
    const std::size_t levels = conversion.shape == TableShape::Other ? valueLevels_.size() : sampleLevels_.size();
    auto holds = [&](std::size_t level, std::size_t item) {
        const Extremes<float> m = blockRange(conversion, level, item);
        return (smallest ? m.min : m.max) == value;
    };
    auto isValue = [&](std::int64_t k) { return conversion(raw[static_cast<std::size_t>(k)]) == value; };
    auto levelSize = [&](std::size_t level) {
        return conversion.shape == TableShape::Other ? valueLevels_[level].size() : sampleLevels_[level].size();
    };
    // Inside a block known to hold it: the first child that holds it, down
    // to the samples.
    auto descend = [&](std::size_t level, std::size_t item) {
        for (;;) {
            const std::size_t from = item * kFanOut;
            if (level == 0) {
                const auto end = std::min<std::int64_t>(hi, static_cast<std::int64_t>(from) + kFanOut);
                for (auto k = static_cast<std::int64_t>(from); k < end; ++k)
                    if (isValue(k))
                        return k;
                return end; // not reached: the block holds it
            }
            const std::size_t end = std::min(levelSize(level - 1), from + kFanOut);
            std::size_t child = from;
            while (child + 1 < end && !holds(level - 1, child))
                ++child;
            --level;
            item = child;
        }
    };
    std::int64_t k = lo;
    while (k < hi) {
        // The largest whole block of the summary that starts at k and ends by hi.
        std::size_t level = 0;
        std::int64_t size = kFanOut;
        bool block = false;
        while (level < levels && k % size == 0 && k + size <= hi) {
            block = true;
            if (level + 1 == levels || k % (size * kFanOut) != 0 || k + size * kFanOut > hi)
                break;
            ++level;
            size *= kFanOut;
        }
        if (!block) {
            if (isValue(k))
                return k;
            ++k;
            continue;
        }
        const auto item = static_cast<std::size_t>(k / size);
        if (holds(level, item))
            return descend(level, item);
        k += size;
    }
    return hi;
}

Extremes<float> RunSummary::range(std::span<const std::int16_t> raw, const LineConversion& conversion,
                                  std::int64_t lo, std::int64_t hi) const {
    const std::int16_t* p = raw.data();
    const bool whole = lo == 0 && hi == static_cast<std::int64_t>(raw.size());
    if (conversion.shape == TableShape::Other)
        return whole ? wholeValues_ : Climb(valueLevels_, lo, hi, ValueLeaf(p, conversion));
    const Extremes<std::int16_t> s = whole ? wholeSamples_ : Climb(sampleLevels_, lo, hi, SampleLeaf(p));
    const float atMin = conversion(s.min);
    const float atMax = conversion(s.max);
    return conversion.shape == TableShape::Rising ? Extremes<float>{atMin, atMax} : Extremes<float>{atMax, atMin};
}

std::size_t RunSummary::ownBytes() const {
    return (sampleLevels_.capacity() + valueLevels_.capacity()) * sizeof(std::span<int>);
}

} // namespace pellwin
