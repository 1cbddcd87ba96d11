// What the drawing of a trend asks of its lines: the minimum and maximum of
// each pixel column of a stretch of time, the record nearest to a time, and
// the time span of the files.
#pragma once

#include "TrendLines.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace pellwin {

// Two records of a line further apart than this many collection intervals are
// not joined: the line shows a gap between them.
inline constexpr int kTrendGapIntervals = 3;

// A stretch of time drawn across a number of pixel columns. Column c covers
// the records at times t with ColumnEdge(c) <= t < ColumnEdge(c + 1); the
// last column also takes the records at exactly `to`.
struct TrendView {
    double from = 0.0;  // seconds since 1970
    double to = 0.0;
    int columns = 1;
    double columnEdge(int c) const {
        return c >= columns ? to : from + (to - from) * static_cast<double>(c) / static_cast<double>(columns);
    }
};

// What one pixel column of one line holds.
struct TrendColumn {
    std::int64_t count = 0;            // records in the column; 0 draws nothing
    float min = 0.0f;                  // engineering values, as ConvertChannel gives them
    float max = 0.0f;
    std::int64_t firstSeconds = 0;     // times of its first and last record
    std::int64_t lastSeconds = 0;
    int interval = 0;                  // the longest interval of the files it draws from
};

// Whether the line runs on from column a to the next column b that holds
// records, or breaks: the records are more than kTrendGapIntervals intervals
// apart.
bool TrendColumnsJoin(const TrendColumn& a, const TrendColumn& b);

// One record of a line.
struct TrendSample {
    std::int64_t seconds = 0;
    float value = 0.0f;
    std::size_t file = 0;              // index into the trend's files
    std::int64_t record = 0;           // record index in that file
};

// The columns of a view, with the nearest records just outside it on either
// side, so that a line can run on to the edges of the plot.
struct TrendEnvelope {
    std::vector<TrendColumn> columns;
    std::optional<TrendSample> before;
    std::optional<TrendSample> after;
};

// What the records of one line over a stretch of time come to: the values
// as the line's conversion gives them (single precision), their mean and
// spread worked out in double precision.
struct TrendStatistics {
    std::int64_t samples = 0;          // 0: nothing else holds a value
    float min = 0.0f;
    float max = 0.0f;
    std::int64_t minSeconds = 0;       // time of the first record at the minimum, and at the maximum
    std::int64_t maxSeconds = 0;
    double mean = 0.0;
    double stddev = 0.0;               // population standard deviation
};

// Time of the first and the last record of `files`; nullopt without records.
std::optional<std::pair<std::int64_t, std::int64_t>> TimeSpanOf(const std::vector<TrendFile>& files);

// Minimum and maximum of each column of the view for `line`, whose runs
// index `files`; of the files whose `onlyFiles` entry is true where it is
// given.
TrendEnvelope EnvelopeOf(const std::vector<TrendFile>& files, const TrendLine& line, const TrendView& view,
                         const std::vector<bool>* onlyFiles = nullptr);

// Of each file of `line`, the record nearest to `seconds` when one lies
// within half the file's interval of it; in file order.
std::vector<TrendSample> SamplesNear(const std::vector<TrendFile>& files, const TrendLine& line, double seconds);

// The statistics of the records of `line` at times t with from <= t <= to;
// without `spread`, only the samples and the extremes with their times (the
// mean and the standard deviation stay 0).
TrendStatistics StatisticsOf(const std::vector<TrendFile>& files, const TrendLine& line, double from, double to,
                             bool spread = true);

// The record of `line` nearest to `seconds`, when one lies within half an
// interval of it (the earlier file on a tie).
std::optional<TrendSample> NearestSample(const std::vector<TrendFile>& files, const TrendLine& line, double seconds);

} // namespace pellwin
