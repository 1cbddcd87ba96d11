// Many WOD files on one time axis: the files' headers, the raw samples of the
// channels chosen for drawing, and for each of those channels a
// multi-resolution summary of its engineering values, so that any stretch of
// time can be drawn as one minimum/maximum pair per pixel column without
// looking at every record.
#pragma once

#include "FileIo.h"
#include "SampleBlock.h"
#include "WodHeader.h"
#include "modGlobal.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <memory>

namespace pellwin {

// Two records of a line further apart than this many collection intervals are
// not joined: the line shows a gap between them.
inline constexpr int kTrendGapIntervals = 3;

// One WOD file of the trend, as its header describes it.
struct TrendFile {
    std::string path;
    std::int64_t startSeconds = 0;     // time of record 0, seconds since 1970
    int interval = 1;                  // seconds from one record to the next
    int numChannels = 0;
    std::array<std::uint8_t, kMaxChannels> channels{}; // channel byte of each position
    std::int64_t recordCount = 0;      // complete records when the file was added
    std::int64_t lastSeconds() const { return startSeconds + (recordCount - 1) * interval; }
};

// A file that was left out, and why.
struct TrendProblem {
    std::string path;
    std::string reason;
};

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
    std::size_t file = 0;              // index into files()
    std::int64_t record = 0;           // record index in that file
};

// The columns of a view, with the nearest records just outside it on either
// side, so that a line can run on to the edges of the plot.
struct TrendEnvelope {
    std::vector<TrendColumn> columns;
    std::optional<TrendSample> before;
    std::optional<TrendSample> after;
};

// The engineering value of every raw sample of one channel, indexed by the
// sample's 16 bits: ConvertSample of each, computed once.
std::vector<float> BuildConversionTable(const ResolvedChannel& channel);
// How a conversion table runs as the raw sample grows from -32768 to 32767.
// When it never falls (or never rises), the extreme samples of a stretch give
// its extreme values, so that a summary of the raw samples serves every
// table of either shape.
enum class TableShape { Rising, Falling, Other };
TableShape ShapeOf(const std::vector<float>& table);

// The smallest and the largest of a stretch of raw samples or values.
template <class T>
struct Extremes {
    T min, max;
};
// A summary: level 0 holds the extremes of each 16 items, level 1 of each
// 256, and so on.
template <class T>
using ExtremesLevels = std::vector<std::span<const Extremes<T>>>;

class TrendArchive {
public:
    // The coefficient tables of `g` are used for every conversion; `g` must
    // outlive the archive.
    TrendArchive(const ModGlobal& g, Payload payload);

    // Adds WOD files. A file that cannot be read, or whose header the reader
    // refuses, is reported and left out; the others are added. A path already
    // in the archive is not added twice. The samples of the chosen channels
    // are read at once.
    std::vector<TrendProblem> addFiles(const std::vector<std::string>& paths);
    void clear();
    // Files in time order (start time, then path).
    const std::vector<TrendFile>& files() const { return files_; }

    // Channel numbers that the files hold and the payload's table describes,
    // in ascending order.
    std::vector<int> availableChannels() const;

    // The channels to draw, in drawing order. Samples of channels chosen
    // before are kept; those of new ones are read from the files. A file that
    // can no longer be read gives a problem, and the new lines have no data
    // there.
    std::vector<TrendProblem> setChannels(const std::vector<int>& channels);
    const std::vector<int>& channels() const { return channels_; }

    // Another payload's coefficient table: the summaries are built anew.
    void setPayload(Payload payload);
    Payload payload() const { return payload_; }

    // Time of the first and the last record of all files; nullopt without
    // records.
    std::optional<std::pair<std::int64_t, std::int64_t>> timeSpan() const;

    // Minimum and maximum of each column of the view for line `line` (an
    // index into channels()).
    TrendEnvelope envelope(std::size_t line, const TrendView& view) const;

    // The record of line `line` nearest to `seconds`, when one lies within
    // half an interval of it (the earlier file on a tie).
    std::optional<TrendSample> valueAt(std::size_t line, double seconds) const;

    // Bytes held for samples and summaries.
    std::size_t memoryBytes() const;

private:
    using ValueRange = Extremes<float>;
    // One line's samples from one file, and their summary. A line whose
    // table rises or falls throughout keeps the extreme raw samples, converted
    // when drawn (two table lookups a column); any other line keeps the
    // extreme values.
    struct Run {
        std::size_t file = 0;
        std::span<const std::int16_t> raw;  // in one of the line's sample blocks
        ExtremesLevels<std::int16_t> sampleLevels;
        ExtremesLevels<float> valueLevels;
    };
    struct Line {
        int channel = 0;
        std::vector<float> table;      // BuildConversionTable of the channel
        TableShape shape = TableShape::Other;
        std::vector<Run> runs;         // in file order; only files holding the channel
        // Where the runs' samples and summaries are: a block for each batch
        // of files read, so that a line's memory comes in a few large pieces,
        // and the summaries built anew for another payload's table of
        // another shape.
        std::vector<SampleBlock> blocks;
        std::vector<SampleBlock> summaryBlocks;
        std::size_t summaryBytes(std::size_t samples) const;
    };
    // The reading of one file into the lines that hold its channels.
    struct FileJob;

    std::optional<FileJob> openFile(const std::string& path, std::vector<TrendProblem>& problems) const;
    void readBatch(std::vector<FileJob>& batch, std::vector<TrendProblem>& problems);
    std::vector<TrendProblem> readSamples(std::vector<Line*>& lines);
    // Gives each job room in a block for each of `lines`: the samples and
    // summaries of all the jobs' files that hold its channel.
    std::vector<SampleBlock> prepare(std::vector<FileJob>& jobs, const std::vector<Line*>& lines) const;
    void runJobs(std::vector<FileJob>& jobs, const std::vector<Line*>& lines) const;
    void runJob(FileJob& job, const std::vector<Line*>& lines, std::vector<std::uint8_t>& buffer) const;
    static void keepBlocks(const std::vector<Line*>& lines, std::vector<SampleBlock>& blocks);
    void sortFiles();
    void buildSummary(Line& line) const;
    void summarise(Run& run, const Line& line, Carver& room) const;
    ValueRange rangeMinMax(const Run& run, const Line& line, std::int64_t lo, std::int64_t hi) const;
    void addRunColumns(const Line& line, const Run& run, const TrendView& view, TrendEnvelope& out) const;
    static int positionOf(const TrendFile& file, int channel);

    const ModGlobal* g_;
    Payload payload_;
    std::vector<TrendFile> files_;
    std::vector<int> channels_;
    std::vector<Line> lines_;          // parallel to channels_
};

} // namespace pellwin
