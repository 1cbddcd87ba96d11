/*
 * Answers the trend queries by walking a line's runs, one file each. Each run turns a time range
 * into record indexes from its file's start and interval. forEachCounted then leaves out the
 * records that an earlier file shadows, and the run's summary gives the extremes of each counted
 * stretch. EnvelopeOf folds these stretches into pixel columns, and StatisticsOf folds them into
 * one result before searching for the first time at each extreme. Nothing is kept between calls;
 * the files and lines are only read.
 */
#include "TrendQuery.h"

#include <algorithm>
#include <cmath>

namespace pellwin {

namespace {

// First record of a file at or after time t (record count when none).
std::int64_t FirstAtOrAfter(std::int64_t start, int interval, std::int64_t count, double t) {
    if (static_cast<double>(start) >= t)
        return 0;
    // A first guess by division, which the two loops then correct against the exact record times.
    // Example: start 100, interval 10, t 125 gives ceil(2.5) = 3, and record 3 at 130 is the first
    // at or after 125. The clamp returns `count` when t lies past the last record.
    auto k = static_cast<std::int64_t>(std::ceil((t - static_cast<double>(start)) / interval));
    k = std::clamp<std::int64_t>(k, 0, count);
    while (k > 0 && static_cast<double>(start + (k - 1) * interval) >= t)
        --k;
    while (k < count && static_cast<double>(start + k * interval) < t)
        ++k;
    return k;
}

// First record of a file after time t.
std::int64_t FirstAfter(std::int64_t start, int interval, std::int64_t count, double t) {
    // Used for the end of a range, so that a record at exactly `to` is included. Example: start
    // 100, interval 10, t 130 gives 3 from FirstAtOrAfter, then 4 after the loop.
    std::int64_t k = FirstAtOrAfter(start, interval, count, t);
    while (k < count && static_cast<double>(start + k * interval) <= t)
        ++k;
    return k;
}

// The column of a view that holds time t, which lies inside the view.
int ColumnOf(const TrendView& v, double t) {
    // A view with no width (or NaN bounds) puts every time in the last column.
    if (!(v.to > v.from))
        return v.columns - 1;
    // The loops correct the floor against columnEdge, so the columns agree with the edges that
    // AddRunColumns cuts at. Example: from 0, to 100, 4 columns, t 50 gives 2, since edge(2) = 50
    // <= 50 < edge(3) = 75.
    auto c = static_cast<int>(std::floor((t - v.from) / (v.to - v.from) * v.columns));
    c = std::clamp(c, 0, v.columns - 1);
    while (c > 0 && v.columnEdge(c) > t)
        --c;
    while (c + 1 < v.columns && v.columnEdge(c + 1) <= t)
        ++c;
    return c;
}

// A column with count 0 is empty, so the first stretch replaces it whole. Later stretches widen
// its value and time bounds and keep the longest interval.
void Merge(TrendColumn& col, float lo, float hi, std::int64_t n, std::int64_t first, std::int64_t last, int interval) {
    if (col.count == 0) {
        col = TrendColumn{n, lo, hi, first, last, interval};
        return;
    }
    col.count += n;
    col.min = std::min(col.min, lo);
    col.max = std::max(col.max, hi);
    col.firstSeconds = std::min(col.firstSeconds, first);
    col.lastSeconds = std::max(col.lastSeconds, last);
    col.interval = std::max(col.interval, interval);
}

// The last record before k that the run counts, -1 when none.
std::int64_t CountedBefore(const TrendRun& run, std::int64_t k) {
    // Steps back over shadowed stretches by jumping to just before each one's start.
    --k;
    while (k >= 0)
        if (const IndexSpan* s = run.shadowOf(k))
            k = s->from - 1;
        else
            break;
    return k;
}

// The first record at or after k that the run counts, `count` when none.
std::int64_t CountedFrom(const TrendRun& run, std::int64_t k, std::int64_t count) {
    // Jumps to the end of each shadowed stretch it meets.
    while (k < count)
        if (const IndexSpan* s = run.shadowOf(k))
            k = s->to;
        else
            break;
    return std::min(k, count);
}

void AddRunColumns(const TrendFile& f, const TrendLine& line, const TrendRun& run, const TrendView& view,
                   TrendEnvelope& out) {
    // Counts the records actually read, not the header's count.
    const auto count = static_cast<std::int64_t>(run.raw.size());
    const std::int64_t first = FirstAtOrAfter(f.startSeconds, f.interval, count, view.from);
    const std::int64_t stop = FirstAfter(f.startSeconds, f.interval, count, view.to);
    auto sampleAt = [&](std::int64_t k) {
        return TrendSample{f.startSeconds + k * f.interval, line.conversion(run.raw[static_cast<std::size_t>(k)]),
                           run.file, k};
    };
    const std::int64_t before = CountedBefore(run, first);
    const std::int64_t after = CountedFrom(run, stop, count);
    // Across runs, only the counted record nearest to the view on each side is kept, compared by
    // time.
    if (before >= 0 && (!out.before || sampleAt(before).seconds > out.before->seconds))
        out.before = sampleAt(before);
    if (after < count && (!out.after || sampleAt(after).seconds < out.after->seconds))
        out.after = sampleAt(after);
    // Each pass takes one column's records. It stops at the first record at or after the next
    // column edge, or at `stop` for the last column, which also takes records at exactly `to`.
    for (std::int64_t k = first; k < stop;) {
        const double t = static_cast<double>(f.startSeconds + k * f.interval);
        const int c = ColumnOf(view, t);
        const std::int64_t end =
            c + 1 >= view.columns ? stop
                                  : std::min(stop, FirstAtOrAfter(f.startSeconds, f.interval, count, view.columnEdge(c + 1)));
        run.forEachCounted(k, end, [&](std::int64_t lo, std::int64_t hi) {
            const Extremes<float> m = run.summary.range(run.raw, line.conversion, lo, hi);
            Merge(out.columns[static_cast<std::size_t>(c)], m.min, m.max, hi - lo, f.startSeconds + lo * f.interval,
                  f.startSeconds + (hi - 1) * f.interval, f.interval);
        });
        k = end;
    }
}

} // namespace

bool TrendColumnsJoin(const TrendColumn& a, const TrendColumn& b) {
    // Uses the longer interval of the two columns. Example: intervals 10, a ends at 100, b starts
    // at 130, so the gap of 30 <= 3 * 10 joins; 131 would break the line.
    const std::int64_t interval = std::max(a.interval, b.interval);
    return b.firstSeconds - a.lastSeconds <= kTrendGapIntervals * interval;
}

std::optional<std::pair<std::int64_t, std::int64_t>> TimeSpanOf(const std::vector<TrendFile>& files) {
    std::optional<std::pair<std::int64_t, std::int64_t>> span;
    for (const TrendFile& f : files) {
        // A file without records would give a last time before its start.
        if (f.recordCount == 0)
            continue;
        // The first file with records seeds the span.
        if (!span)
            span = std::make_pair(f.startSeconds, f.lastSeconds());
        span->first = std::min(span->first, f.startSeconds);
        span->second = std::max(span->second, f.lastSeconds());
    }
    return span;
}

TrendEnvelope EnvelopeOf(const std::vector<TrendFile>& files, const TrendLine& line, const TrendView& view,
                         const std::vector<bool>* onlyFiles) {
    TrendEnvelope out;
    // No columns, or `to` before `from`, gives an envelope with no columns.
    if (view.columns < 1 || !(view.to >= view.from))
        return out;
    out.columns.resize(static_cast<std::size_t>(view.columns));
    // A run whose file index lies beyond `onlyFiles` is left out.
    for (const TrendRun& run : line.runs)
        if (!onlyFiles || (run.file < onlyFiles->size() && (*onlyFiles)[run.file]))
            AddRunColumns(files[run.file], line, run, view, out);
    return out;
}

TrendStatistics StatisticsOf(const std::vector<TrendFile>& files, const TrendLine& line, double from, double to,
                             bool spread) {
    // Each counted stretch, kept with its extremes, so that the search for the extremes' times
    // reads only the stretches that reach them.
    struct Part {
        const TrendRun* run;
        std::int64_t lo, hi;
        Extremes<float> range;
    };
    std::vector<Part> parts;
    RunningStats all;
    TrendStatistics out;
    for (const TrendRun& run : line.runs) {
        const TrendFile& f = files[run.file];
        const auto count = static_cast<std::int64_t>(run.raw.size());
        const std::int64_t first = FirstAtOrAfter(f.startSeconds, f.interval, count, from);
        const std::int64_t stop = FirstAfter(f.startSeconds, f.interval, count, to);
        run.forEachCounted(first, stop, [&](std::int64_t lo, std::int64_t hi) {
            const Extremes<float> m = run.summary.range(run.raw, line.conversion, lo, hi);
            // The first stretch seeds the extremes; otherwise the defaults of 0 could win.
            if (parts.empty()) {
                out.min = m.min;
                out.max = m.max;
            }
            out.min = std::min(out.min, m.min);
            out.max = std::max(out.max, m.max);
            parts.push_back({&run, lo, hi, m});
            out.samples += hi - lo;
            if (spread)
                all.merge(run.summary.statistics(run.raw, line.conversion, lo, hi));
        });
    }
    // Without counted records, only `samples` (0) is set.
    if (parts.empty())
        return out;
    out.mean = all.mean;
    out.stddev = all.stddev();
    // The first record at each extreme: files may overlap in time, so the
    // earliest of every run that reaches it. The runs are taken in the order
    // of their first record in the range, so that a run starting after the
    // earliest found so far is passed over without a search: over many
    // files that reach the same extreme, one search in place of one a file.
    const auto firstSeconds = [&](const Part& p) {
        const TrendFile& f = files[p.run->file];
        return f.startSeconds + p.lo * f.interval;
    };
    std::stable_sort(parts.begin(), parts.end(),
                     [&](const Part& a, const Part& b) { return firstSeconds(a) < firstSeconds(b); });
    auto firstAt = [&](float value, bool smallest) {
        std::optional<std::int64_t> best;
        for (const Part& p : parts) {
            if (best && firstSeconds(p) >= *best)
                break;
            // Exact comparison: out.min and out.max are taken from these same ranges.
            if ((smallest ? p.range.min : p.range.max) != value)
                continue;
            const TrendFile& f = files[p.run->file];
            const std::int64_t k = p.run->summary.firstExtreme(p.run->raw, line.conversion, p.lo, p.hi, value, smallest);
            const std::int64_t t = f.startSeconds + k * f.interval;
            if (!best || t < *best)
                best = t;
        }
        return best.value_or(0);
    };
    out.minSeconds = firstAt(out.min, true);
    out.maxSeconds = firstAt(out.max, false);
    return out;
}

std::vector<TrendSample> SamplesNear(const std::vector<TrendFile>& files, const TrendLine& line, double seconds) {
    std::vector<TrendSample> near;
    for (const TrendRun& run : line.runs) {
        const TrendFile& f = files[run.file];
        const auto count = static_cast<std::int64_t>(run.raw.size());
        if (count == 0)
            continue;
        // Rounds to the nearest record and clamps it into the file. The distance test then drops
        // times more than half an interval past either end. Example: start 100, interval 10, 5
        // records, seconds 300 clamps to record 4 at 140, 160 away, so it is dropped.
        const double pos = (seconds - static_cast<double>(f.startSeconds)) / f.interval;
        const auto k = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::llround(pos)), 0, count - 1);
        const double distance = std::fabs(static_cast<double>(f.startSeconds + k * f.interval) - seconds);
        if (distance <= f.interval / 2.0 && !run.shadowOf(k)) // a shadowed record is read from its earlier file
            near.push_back(TrendSample{f.startSeconds + k * f.interval,
                                       line.conversion(run.raw[static_cast<std::size_t>(k)]), run.file, k});
    }
    return near;
}

std::optional<TrendSample> NearestSample(const std::vector<TrendFile>& files, const TrendLine& line, double seconds) {
    std::optional<TrendSample> best;
    // The strict comparison keeps the earlier file on a tie, since SamplesNear returns the samples
    // in file order.
    for (const TrendSample& s : SamplesNear(files, line, seconds))
        if (!best || std::fabs(static_cast<double>(s.seconds) - seconds) < std::fabs(static_cast<double>(best->seconds) - seconds))
            best = s;
    return best;
}

} // namespace pellwin
