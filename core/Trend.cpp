#include "Trend.h"

#include "Conversion.h"
#include "FileIo.h"
#include "SampleBlock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <exception>
#include <numeric>
#include <thread>
#include <unordered_set>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace pellwin {

namespace {

constexpr std::int64_t kFanOut = 16;        // samples or items summarised by one summary item
constexpr std::size_t kReadBlock = 1u << 20; // bytes read from a file at a time

// Where each chosen channel's samples of one file go: the channel's position
// in the record (from 0) and room for the file's samples.
struct Gather {
    std::size_t position;
    std::int16_t* samples;
};

struct ReadResult {
    std::int64_t records = 0; // complete records read
    bool failed = false;      // a read error stopped the reading
};

// Reads up to `limit` records of an open file, positioned after its channel
// table, into the gathered positions' room. Every read asks for whole
// records, so a short read is the end of the file or an error.
ReadResult ReadRecords(std::FILE* f, const WodHeader& h, std::int64_t limit, const std::vector<Gather>& gather,
                       std::vector<std::uint8_t>& buffer) {
    const std::size_t rb = h.recordBytes();
    if (rb == 0 || limit <= 0)
        return {};
    buffer.resize(std::max<std::size_t>(1, kReadBlock / rb) * rb);
    std::size_t count = 0;
    const auto wanted = static_cast<std::size_t>(limit);
    while (count < wanted) {
        const std::size_t want = std::min(buffer.size(), (wanted - count) * rb);
        const std::size_t got = std::fread(buffer.data(), 1, want, f);
        const std::size_t records = got / rb;
        // Record by record, every gathered position at once: each record is
        // touched once while it is still in the cache.
        const std::uint8_t* p = buffer.data();
        for (std::size_t k = count; k < count + records; ++k, p += rb)
            for (const Gather& gt : gather) {
                const std::uint8_t* at = p + 2 * gt.position;
                gt.samples[k] = static_cast<std::int16_t>(RawSample(at[0], at[1]));
            }
        count += records;
        if (got < want)
            break;
    }
    return {static_cast<std::int64_t>(count), std::ferror(f) != 0};
}

// First record of a file at or after time t (record count when none).
std::int64_t FirstAtOrAfter(std::int64_t start, int interval, std::int64_t count, double t) {
    if (static_cast<double>(start) >= t)
        return 0;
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
    std::int64_t k = FirstAtOrAfter(start, interval, count, t);
    while (k < count && static_cast<double>(start + k * interval) <= t)
        ++k;
    return k;
}

// The column of a view that holds time t, which lies inside the view.
int ColumnOf(const TrendView& v, double t) {
    if (!(v.to > v.from))
        return v.columns - 1;
    auto c = static_cast<int>(std::floor((t - v.from) / (v.to - v.from) * v.columns));
    c = std::clamp(c, 0, v.columns - 1);
    while (c > 0 && v.columnEdge(c) > t)
        --c;
    while (c + 1 < v.columns && v.columnEdge(c + 1) <= t)
        ++c;
    return c;
}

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

// The extremes of a whole block of 16 samples. Level 0 of the summaries of
// rising and falling lines is most of the loader's arithmetic: written out
// in SSE2, which every x86-64 processor has, the summaries took 2.5% of a
// load in place of 6.4% with the plain loop below (bench_trend's loading,
// profiled).
Extremes<std::int16_t> BlockExtremes(const std::int16_t* p) {
    static_assert(kFanOut == 16);
#ifdef __SSE2__
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
    __m128i lo = _mm_min_epi16(a, b);
    __m128i hi = _mm_max_epi16(a, b);
    // Halve three times: 8 lanes, 4, 2, 1.
    lo = _mm_min_epi16(lo, _mm_shuffle_epi32(lo, _MM_SHUFFLE(1, 0, 3, 2)));
    hi = _mm_max_epi16(hi, _mm_shuffle_epi32(hi, _MM_SHUFFLE(1, 0, 3, 2)));
    lo = _mm_min_epi16(lo, _mm_shuffle_epi32(lo, _MM_SHUFFLE(2, 3, 0, 1)));
    hi = _mm_max_epi16(hi, _mm_shuffle_epi32(hi, _MM_SHUFFLE(2, 3, 0, 1)));
    lo = _mm_min_epi16(lo, _mm_shufflelo_epi16(lo, _MM_SHUFFLE(2, 3, 0, 1)));
    hi = _mm_max_epi16(hi, _mm_shufflelo_epi16(hi, _MM_SHUFFLE(2, 3, 0, 1)));
    return {static_cast<std::int16_t>(_mm_cvtsi128_si32(lo)), static_cast<std::int16_t>(_mm_cvtsi128_si32(hi))};
#else
    return Spread(p, kFanOut);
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

// Bytes of a block that holds the summary of n items of type T.
template <class T>
std::size_t SummaryBytes(std::size_t n) {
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

// The extremes of items [lo, hi) (lo < hi) of a run whose item k is item(k),
// from its summary: at each level the loose ends are taken one by one and the
// whole blocks between them handed to the level above.
template <class T, class Item>
Extremes<T> Climb(const ExtremesLevels<T>& levels, std::int64_t lo, std::int64_t hi, Item item) {
    const T first = item(lo);
    Extremes<T> m{first, first};
    auto take = [&](std::size_t level, std::int64_t k) {
        if (level == 0)
            Widen(m, item(k));
        else
            Widen(m, levels[level - 1][static_cast<std::size_t>(k)]);
    };
    for (std::size_t level = 0;; ++level) {
        const std::int64_t loUp = (lo + kFanOut - 1) / kFanOut;
        const std::int64_t hiUp = hi / kFanOut;
        if (level == levels.size() || hiUp - loUp < 1) {
            for (std::int64_t k = lo; k < hi; ++k)
                take(level, k);
            return m;
        }
        for (std::int64_t k = lo; k < loUp * kFanOut; ++k)
            take(level, k);
        for (std::int64_t k = hiUp * kFanOut; k < hi; ++k)
            take(level, k);
        lo = loUp;
        hi = hiUp;
    }
}

std::string OpenProblem(const std::string& path) {
    return "Unable to open the WOD file " + path + " for reading: " + LastErrorText() + ".";
}

std::string ReadProblem(const std::string& path) {
    return "Unable to read the WOD file " + path + ": " + LastErrorText() + ".";
}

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

} // namespace

bool TrendColumnsJoin(const TrendColumn& a, const TrendColumn& b) {
    const std::int64_t interval = std::max(a.interval, b.interval);
    return b.firstSeconds - a.lastSeconds <= kTrendGapIntervals * interval;
}

TableShape ShapeOf(const std::vector<float>& table) {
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

std::vector<float> BuildConversionTable(const ResolvedChannel& channel) {
    std::vector<float> table(65536);
    for (int x = -32768; x <= 32767; ++x)
        table[static_cast<std::uint16_t>(x)] = ConvertSample(channel, x);
    return table;
}

TrendArchive::TrendArchive(const ModGlobal& g, Payload payload) : g_(&g), payload_(payload) {}

int TrendArchive::positionOf(const TrendFile& file, int channel) {
    for (int j = 0; j < file.numChannels; ++j)
        if (file.channels[static_cast<std::size_t>(j)] == channel)
            return j;
    return -1;
}

struct TrendArchive::FileJob {
    TrendFile file;                 // as the header describes it
    std::size_t index = 0;          // in files() when `known`
    bool known = false;             // a file of the archive, opened and checked again by the job
    File stream;                    // otherwise open, after its channel table
    WodHeader header;
    std::int64_t limit = 0;         // records to read at most
    std::vector<std::size_t> lines; // indexes into the lines read
    std::vector<Gather> gather;     // parallel to lines
    std::vector<Carver> summaryRoom;
    std::vector<Run> runs;          // parallel to lines, once read
    ReadResult read;
    std::string error;              // why nothing was read, or why the reading stopped
};

std::optional<TrendArchive::FileJob> TrendArchive::openFile(const std::string& path,
                                                            std::vector<TrendProblem>& problems) const {
    FileJob job;
    job.stream.reset(OpenFile(path, "rb"));
    if (!job.stream) {
        problems.push_back({path, OpenProblem(path)});
        return std::nullopt;
    }
    WodHeader& h = job.header;
    if (std::string error = ReadWodHeader(job.stream.get(), path, h); !error.empty()) {
        problems.push_back({path, std::move(error)});
        return std::nullopt;
    }
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    job.limit = static_cast<std::int64_t>(h.completeRecords(ec ? 0 : size));
    job.file = TrendFile{path, h.startSeconds, h.interval, h.numChannels, h.channels, 0};
    return job;
}

std::vector<TrendProblem> TrendArchive::addFiles(const std::vector<std::string>& paths) {
    // Files are read in batches: the headers first, so that each line's
    // samples of the whole batch go into one block, then the records.
    constexpr std::size_t kBatch = 256; // files open at once
    std::vector<TrendProblem> problems;
    std::vector<FileJob> batch;
    const std::size_t before = files_.size();
    std::unordered_set<std::string> known;
    for (const TrendFile& f : files_)
        known.insert(f.path);
    for (const std::string& path : paths) {
        if (known.count(path))
            continue;
        if (auto job = openFile(path, problems)) {
            known.insert(path);
            batch.push_back(std::move(*job));
        }
        if (batch.size() == kBatch) {
            readBatch(batch, problems);
            batch.clear();
        }
    }
    readBatch(batch, problems);
    if (files_.size() != before)
        sortFiles();
    return problems;
}

std::size_t TrendArchive::Line::summaryBytes(std::size_t samples) const {
    return shape == TableShape::Other ? SummaryBytes<float>(samples) : SummaryBytes<std::int16_t>(samples);
}

std::vector<SampleBlock> TrendArchive::prepare(std::vector<FileJob>& jobs, const std::vector<Line*>& lines) const {
    std::vector<SampleBlock> blocks;
    for (const Line* line : lines) {
        std::size_t bytes = 0;
        for (const FileJob& job : jobs)
            if (positionOf(job.file, line->channel) >= 0) {
                const auto n = static_cast<std::size_t>(job.limit);
                bytes += Carver::bytesFor<std::int16_t>(n) + Carver::bytesForCarve(line->summaryBytes(n));
            }
        blocks.emplace_back(bytes);
    }
    for (FileJob& job : jobs)
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (const int pos = positionOf(job.file, lines[i]->channel); pos >= 0) {
                const auto n = static_cast<std::size_t>(job.limit);
                Carver& pieces = blocks[i].pieces();
                job.lines.push_back(i);
                job.gather.push_back({static_cast<std::size_t>(pos), pieces.take<std::int16_t>(n).data()});
                job.summaryRoom.push_back(pieces.carve(lines[i]->summaryBytes(n)));
            }
    return blocks;
}

void TrendArchive::runJob(FileJob& job, const std::vector<Line*>& lines, std::vector<std::uint8_t>& buffer) const {
    const std::string& path = job.file.path;
    if (job.known) {
        job.stream.reset(OpenFile(path, "rb"));
        job.error = job.stream ? ReadWodHeader(job.stream.get(), path, job.header) : OpenProblem(path);
        if (job.error.empty() &&
            (job.header.numChannels != job.file.numChannels || job.header.channels != job.file.channels))
            job.error = "The file " + path + " has changed since it was added: its channel table differs.";
        if (!job.error.empty())
            return;
    }
    job.read = ReadRecords(job.stream.get(), job.header, job.limit, job.gather, buffer);
    job.stream.reset();
    if (job.read.failed)
        job.error = ReadProblem(path);
    if (job.read.failed && !job.known)
        return; // the file is left out
    // Records read before a read error are kept.
    const auto records = static_cast<std::size_t>(job.read.records);
    for (std::size_t r = 0; r < job.lines.size(); ++r) {
        job.runs.push_back(Run{job.index, {job.gather[r].samples, records}, {}, {}});
        summarise(job.runs.back(), *lines[job.lines[r]], job.summaryRoom[r]);
    }
}

void TrendArchive::runJobs(std::vector<FileJob>& jobs, const std::vector<Line*>& lines) const {
    // Two threads each read about half the bytes, when there is enough to
    // read for it to pay: the copying from the system's cache and the
    // picking of the samples then run side by side.
    constexpr std::uintmax_t kSplitBytes = std::uintmax_t{8} << 20;
    const auto bytes = [](const FileJob& job) {
        return static_cast<std::uintmax_t>(job.limit) * static_cast<std::uintmax_t>(job.file.numChannels) * 2;
    };
    std::uintmax_t total = 0;
    for (const FileJob& job : jobs)
        total += bytes(job);
    std::size_t split = 0;
    for (std::uintmax_t firstHalf = 0; total >= kSplitBytes && split < jobs.size() && 2 * firstHalf < total; ++split)
        firstHalf += bytes(jobs[split]);
    auto run = [&](std::size_t from, std::size_t to) {
        std::vector<std::uint8_t> buffer;
        for (std::size_t j = from; j < to; ++j)
            runJob(jobs[j], lines, buffer);
    };
    std::exception_ptr failure;
    std::thread other;
    if (split > 0)
        other = std::thread([&] {
            try {
                run(0, split);
            } catch (...) {
                failure = std::current_exception();
            }
        });
    try {
        run(split, jobs.size());
    } catch (...) {
        if (other.joinable())
            other.join();
        throw;
    }
    if (other.joinable())
        other.join();
    if (failure)
        std::rethrow_exception(failure);
}

void TrendArchive::readBatch(std::vector<FileJob>& batch, std::vector<TrendProblem>& problems) {
    std::vector<Line*> lines;
    for (Line& line : lines_)
        lines.push_back(&line);
    std::vector<SampleBlock> blocks = prepare(batch, lines);
    runJobs(batch, lines);
    for (FileJob& job : batch) {
        if (!job.error.empty()) {
            problems.push_back({job.file.path, std::move(job.error)});
            continue;
        }
        job.file.recordCount = job.read.records;
        const std::size_t index = files_.size();
        files_.push_back(std::move(job.file));
        for (std::size_t r = 0; r < job.runs.size(); ++r) {
            job.runs[r].file = index;
            lines[job.lines[r]]->runs.push_back(std::move(job.runs[r]));
        }
    }
    keepBlocks(lines, blocks);
}

void TrendArchive::keepBlocks(const std::vector<Line*>& lines, std::vector<SampleBlock>& blocks) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (blocks[i].size())
            lines[i]->blocks.push_back(std::move(blocks[i]));
}

void TrendArchive::sortFiles() {
    // Time order: start time, then path; the runs follow their files.
    std::vector<std::size_t> order(files_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const TrendFile& fa = files_[a];
        const TrendFile& fb = files_[b];
        return fa.startSeconds != fb.startSeconds ? fa.startSeconds < fb.startSeconds : fa.path < fb.path;
    });
    std::vector<std::size_t> newIndex(files_.size());
    std::vector<TrendFile> sorted;
    sorted.reserve(files_.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        newIndex[order[i]] = i;
        sorted.push_back(std::move(files_[order[i]]));
    }
    files_ = std::move(sorted);
    for (Line& line : lines_) {
        for (Run& run : line.runs)
            run.file = newIndex[run.file];
        std::sort(line.runs.begin(), line.runs.end(), [](const Run& a, const Run& b) { return a.file < b.file; });
    }
}

void TrendArchive::clear() {
    files_.clear();
    for (Line& line : lines_) {
        line.runs.clear();
        line.blocks.clear();
        line.summaryBlocks.clear();
    }
}

std::vector<int> TrendArchive::availableChannels() const {
    std::array<bool, 256> held{};
    for (const TrendFile& f : files_)
        for (int j = 0; j < f.numChannels; ++j)
            held[f.channels[static_cast<std::size_t>(j)]] = true;
    std::vector<int> out;
    for (int n = 0; n < 256; ++n)
        if (held[static_cast<std::size_t>(n)] && n != kInvalidChannel && g_->coefficient(payload_, n))
            out.push_back(n);
    return out;
}

std::vector<TrendProblem> TrendArchive::setChannels(const std::vector<int>& channels) {
    std::vector<Line> lines;
    std::vector<Line*> fresh;
    lines.reserve(channels.size());
    for (int channel : channels) {
        auto old = std::find_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.channel == channel; });
        if (old != lines_.end()) {
            lines.push_back(std::move(*old));
            old->channel = -1;
            continue;
        }
        Line line;
        line.channel = channel;
        line.table = BuildConversionTable(ResolveChannel(*g_, payload_, ChannelText(channel)));
        line.shape = ShapeOf(line.table);
        lines.push_back(std::move(line));
    }
    lines_ = std::move(lines);
    channels_ = channels;
    for (Line& line : lines_)
        if (line.runs.empty())
            fresh.push_back(&line);
    return fresh.empty() ? std::vector<TrendProblem>{} : readSamples(fresh);
}

std::vector<TrendProblem> TrendArchive::readSamples(std::vector<Line*>& lines) {
    std::vector<FileJob> jobs;
    for (std::size_t index = 0; index < files_.size(); ++index) {
        const TrendFile& tf = files_[index];
        const bool held = std::any_of(lines.begin(), lines.end(), [&](const Line* l) { return positionOf(tf, l->channel) >= 0; });
        if (!held || tf.recordCount == 0)
            continue;
        FileJob& job = jobs.emplace_back();
        job.file = tf;
        job.index = index;
        job.known = true;
        job.limit = tf.recordCount;
    }
    std::vector<SampleBlock> blocks = prepare(jobs, lines);
    runJobs(jobs, lines);
    std::vector<TrendProblem> problems;
    for (FileJob& job : jobs) {
        if (!job.error.empty())
            problems.push_back({job.file.path, std::move(job.error)});
        for (std::size_t r = 0; r < job.runs.size(); ++r)
            lines[job.lines[r]]->runs.push_back(std::move(job.runs[r]));
    }
    keepBlocks(lines, blocks);
    return problems;
}

void TrendArchive::setPayload(Payload payload) {
    payload_ = payload;
    for (Line& line : lines_)
        buildSummary(line);
}

void TrendArchive::buildSummary(Line& line) const {
    const TableShape before = line.shape;
    line.table = BuildConversionTable(ResolveChannel(*g_, payload_, ChannelText(line.channel)));
    line.shape = ShapeOf(line.table);
    if (before != TableShape::Other && line.shape != TableShape::Other)
        return; // the summaries of the raw samples serve the new table as well
    std::size_t bytes = 0;
    for (const Run& run : line.runs)
        bytes += Carver::bytesForCarve(line.summaryBytes(run.raw.size()));
    SampleBlock block(bytes);
    for (Run& run : line.runs) {
        Carver room = block.pieces().carve(line.summaryBytes(run.raw.size()));
        summarise(run, line, room);
    }
    line.summaryBlocks.clear();
    if (block.size())
        line.summaryBlocks.push_back(std::move(block));
}

void TrendArchive::summarise(Run& run, const Line& line, Carver& room) const {
    const std::int16_t* raw = run.raw.data();
    const std::size_t n = run.raw.size();
    run.sampleLevels.clear();
    run.valueLevels.clear();
    if (line.shape != TableShape::Other) {
        run.sampleLevels = BuildLevels<std::int16_t>(n, room, [&](std::size_t from, std::size_t to) {
            return to - from == kFanOut ? BlockExtremes(raw + from) : Spread<std::int16_t>(raw + from, to - from);
        });
        return;
    }
    const std::vector<float>& table = line.table;
    run.valueLevels = BuildLevels<float>(n, room, [&](std::size_t from, std::size_t to) {
        Extremes<float> m{std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
        for (std::size_t k = from; k < to; ++k)
            Widen(m, table[static_cast<std::uint16_t>(raw[k])]);
        return m;
    });
}

TrendArchive::ValueRange TrendArchive::rangeMinMax(const Run& run, const Line& line, std::int64_t lo,
                                                   std::int64_t hi) const {
    const std::vector<float>& table = line.table;
    const std::int16_t* raw = run.raw.data();
    if (line.shape == TableShape::Other)
        return Climb(run.valueLevels, lo, hi,
                     [&](std::int64_t k) { return table[static_cast<std::uint16_t>(raw[static_cast<std::size_t>(k)])]; });
    const Extremes<std::int16_t> s =
        Climb(run.sampleLevels, lo, hi, [&](std::int64_t k) { return raw[static_cast<std::size_t>(k)]; });
    const float atMin = table[static_cast<std::uint16_t>(s.min)];
    const float atMax = table[static_cast<std::uint16_t>(s.max)];
    return line.shape == TableShape::Rising ? ValueRange{atMin, atMax} : ValueRange{atMax, atMin};
}

std::optional<std::pair<std::int64_t, std::int64_t>> TrendArchive::timeSpan() const {
    std::optional<std::pair<std::int64_t, std::int64_t>> span;
    for (const TrendFile& f : files_) {
        if (f.recordCount == 0)
            continue;
        if (!span)
            span = std::make_pair(f.startSeconds, f.lastSeconds());
        span->first = std::min(span->first, f.startSeconds);
        span->second = std::max(span->second, f.lastSeconds());
    }
    return span;
}

TrendEnvelope TrendArchive::envelope(std::size_t line, const TrendView& view) const {
    TrendEnvelope out;
    if (view.columns < 1 || !(view.to >= view.from) || line >= lines_.size())
        return out;
    out.columns.resize(static_cast<std::size_t>(view.columns));
    for (const Run& run : lines_[line].runs)
        addRunColumns(lines_[line], run, view, out);
    return out;
}

void TrendArchive::addRunColumns(const Line& line, const Run& run, const TrendView& view, TrendEnvelope& out) const {
    const TrendFile& f = files_[run.file];
    const auto count = static_cast<std::int64_t>(run.raw.size());
    const std::int64_t first = FirstAtOrAfter(f.startSeconds, f.interval, count, view.from);
    const std::int64_t stop = FirstAfter(f.startSeconds, f.interval, count, view.to);
    auto sampleAt = [&](std::int64_t k) {
        return TrendSample{f.startSeconds + k * f.interval,
                           line.table[static_cast<std::uint16_t>(run.raw[static_cast<std::size_t>(k)])], run.file, k};
    };
    if (first > 0 && (!out.before || sampleAt(first - 1).seconds > out.before->seconds))
        out.before = sampleAt(first - 1);
    if (stop < count && (!out.after || sampleAt(stop).seconds < out.after->seconds))
        out.after = sampleAt(stop);
    for (std::int64_t k = first; k < stop;) {
        const double t = static_cast<double>(f.startSeconds + k * f.interval);
        const int c = ColumnOf(view, t);
        const std::int64_t end =
            c + 1 >= view.columns ? stop
                                  : std::min(stop, FirstAtOrAfter(f.startSeconds, f.interval, count, view.columnEdge(c + 1)));
        const ValueRange m = rangeMinMax(run, line, k, end);
        Merge(out.columns[static_cast<std::size_t>(c)], m.min, m.max, end - k, f.startSeconds + k * f.interval,
              f.startSeconds + (end - 1) * f.interval, f.interval);
        k = end;
    }
}

std::optional<TrendSample> TrendArchive::valueAt(std::size_t line, double seconds) const {
    if (line >= lines_.size())
        return std::nullopt;
    std::optional<TrendSample> best;
    double bestDistance = 0.0;
    for (const Run& run : lines_[line].runs) {
        const TrendFile& f = files_[run.file];
        const auto count = static_cast<std::int64_t>(run.raw.size());
        if (count == 0)
            continue;
        const double pos = (seconds - static_cast<double>(f.startSeconds)) / f.interval;
        const auto k = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::llround(pos)), 0, count - 1);
        const double distance = std::fabs(static_cast<double>(f.startSeconds + k * f.interval) - seconds);
        if (distance > f.interval / 2.0 || (best && distance >= bestDistance))
            continue;
        best = TrendSample{f.startSeconds + k * f.interval,
                           lines_[line].table[static_cast<std::uint16_t>(run.raw[static_cast<std::size_t>(k)])],
                           run.file, k};
        bestDistance = distance;
    }
    return best;
}

std::size_t TrendArchive::memoryBytes() const {
    std::size_t bytes = files_.capacity() * sizeof(TrendFile);
    for (const Line& line : lines_) {
        bytes += line.table.capacity() * sizeof(float);
        for (const SampleBlock& block : line.blocks)
            bytes += block.size();
        for (const SampleBlock& block : line.summaryBlocks)
            bytes += block.size();
        for (const Run& run : line.runs)
            bytes += sizeof(Run) + (run.sampleLevels.capacity() + run.valueLevels.capacity()) * sizeof(std::span<int>);
    }
    return bytes;
}

} // namespace pellwin
