#include "Trend.h"

#include "FileIo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <numeric>

namespace pellwin {

namespace {

constexpr std::int64_t kFanOut = 16;        // samples or items summarised by one summary item
constexpr std::size_t kReadBlock = 1u << 20; // bytes read from a file at a time

// Where each chosen channel's samples of one file go: the channel's position
// in the record (from 0) and the samples read so far.
struct Gather {
    std::size_t position;
    RawSamples* samples;
};

// Reads the records of an open file, positioned after its channel table, up
// to `limit` records (or to its end when limit is negative), and appends the
// samples of each gathered position. Returns the number of complete records
// read, or -1 on a read error.
std::int64_t ReadRecords(std::FILE* f, const WodHeader& h, std::int64_t limit, const std::vector<Gather>& gather,
                         std::vector<std::uint8_t>& buffer) {
    const std::size_t rb = h.recordBytes();
    if (rb == 0)
        return 0;
    const std::size_t perBlock = std::max<std::size_t>(1, kReadBlock / rb);
    buffer.resize(perBlock * rb);
    std::int64_t count = 0;
    std::vector<std::int16_t*> outs;
    std::size_t pending = 0; // bytes of an incomplete record at the start of the buffer
    for (;;) {
        std::size_t want = buffer.size() - pending;
        if (limit >= 0)
            want = std::min<std::size_t>(want, static_cast<std::size_t>(limit - count) * rb - pending);
        const std::size_t got = want ? std::fread(buffer.data() + pending, 1, want, f) : 0;
        const std::size_t have = pending + got;
        const std::size_t records = have / rb;
        // Record by record, every gathered position at once: each record is
        // touched once while it is still in the cache.
        outs.clear();
        for (const Gather& gt : gather) {
            const std::size_t old = gt.samples->size();
            gt.samples->resize(old + records);
            outs.push_back(gt.samples->data() + old);
        }
        const std::uint8_t* p = buffer.data();
        for (std::size_t k = 0; k < records; ++k, p += rb)
            for (std::size_t i = 0; i < gather.size(); ++i) {
                const std::uint8_t* at = p + 2 * gather[i].position;
                outs[i][k] = static_cast<std::int16_t>(static_cast<std::uint16_t>(at[0] | at[1] << 8));
            }
        count += static_cast<std::int64_t>(records);
        pending = have - records * rb;
        if (pending)
            std::memmove(buffer.data(), buffer.data() + records * rb, pending);
        if (got < want || want == 0)
            break;
    }
    return std::ferror(f) ? -1 : count;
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

bool IsRising(const std::vector<float>& table) {
    for (int x = -32768; x < 32767; ++x)
        if (!(table[static_cast<std::uint16_t>(x)] <= table[static_cast<std::uint16_t>(x + 1)]))
            return false;
    return true;
}

std::vector<float> BuildConversionTable(const ResolvedChannel& channel) {
    std::vector<float> table(65536);
    for (int x = -32768; x <= 32767; ++x)
        table[static_cast<std::uint16_t>(x)] = ConvertSample(channel, x);
    return table;
}

TrendArchive::TrendArchive(const ModGlobal& g, std::string payload) : g_(&g), payload_(std::move(payload)) {}

int TrendArchive::positionOf(const TrendFile& file, int channel) {
    for (int j = 0; j < file.numChannels; ++j)
        if (file.channels[static_cast<std::size_t>(j)] == channel)
            return j;
    return -1;
}

std::vector<TrendProblem> TrendArchive::addFiles(const std::vector<std::string>& paths) {
    std::vector<TrendProblem> problems;
    std::vector<std::uint8_t> buffer;
    const std::size_t before = files_.size();
    for (const std::string& path : paths) {
        if (std::any_of(files_.begin(), files_.end(), [&](const TrendFile& f) { return f.path == path; }))
            continue;
        File file(OpenFile(path, "rb"));
        if (!file) {
            problems.push_back({path, "Unable to open the WOD file " + path + " for reading: " + LastErrorText() + "."});
            continue;
        }
        WodHeader h;
        if (std::string error = ReadWodHeader(file.get(), path, h); !error.empty()) {
            problems.push_back({path, std::move(error)});
            continue;
        }
        TrendFile tf{path, h.startSeconds, h.interval, h.numChannels, h.channels, 0};
        const std::size_t index = files_.size();
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        const std::size_t expected = h.completeRecords(ec ? 0 : size);
        std::vector<Gather> gather;
        std::vector<Run> runs;
        runs.reserve(lines_.size());
        std::vector<std::size_t> runLine;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            const int pos = positionOf(tf, lines_[i].channel);
            if (pos < 0)
                continue;
            runs.push_back(Run{index, {}, {}});
            runs.back().raw.reserve(expected);
            runLine.push_back(i);
        }
        for (std::size_t r = 0; r < runs.size(); ++r)
            gather.push_back({static_cast<std::size_t>(positionOf(tf, lines_[runLine[r]].channel)), &runs[r].raw});
        const std::int64_t count = ReadRecords(file.get(), h, -1, gather, buffer);
        if (count < 0) {
            problems.push_back({path, "Unable to read the WOD file " + path + ": " + LastErrorText() + "."});
            continue;
        }
        tf.recordCount = count;
        files_.push_back(std::move(tf));
        for (std::size_t r = 0; r < runs.size(); ++r) {
            runs[r].raw.shrink_to_fit();
            summarise(runs[r], lines_[runLine[r]]);
            lines_[runLine[r]].runs.push_back(std::move(runs[r]));
        }
    }
    if (files_.size() != before)
        sortFiles();
    return problems;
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
    for (Line& line : lines_)
        line.runs.clear();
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
        line.rising = IsRising(line.table);
        lines.push_back(std::move(line));
    }
    lines_ = std::move(lines);
    channels_ = channels;
    for (Line& line : lines_)
        if (line.runs.empty())
            fresh.push_back(&line);
    std::vector<std::size_t> all(files_.size());
    std::iota(all.begin(), all.end(), 0);
    return fresh.empty() ? std::vector<TrendProblem>{} : readSamples(fresh, all);
}

std::vector<TrendProblem> TrendArchive::readSamples(std::vector<Line*>& lines, const std::vector<std::size_t>& files) {
    std::vector<TrendProblem> problems;
    std::vector<std::uint8_t> buffer;
    for (std::size_t index : files) {
        const TrendFile& tf = files_[index];
        std::vector<Gather> gather;
        std::vector<Line*> into;
        for (Line* line : lines)
            if (positionOf(tf, line->channel) >= 0)
                into.push_back(line);
        if (into.empty() || tf.recordCount == 0)
            continue;
        File file(OpenFile(tf.path, "rb"));
        WodHeader h;
        std::string error = file ? ReadWodHeader(file.get(), tf.path, h)
                                 : "Unable to open the WOD file " + tf.path + " for reading: " + LastErrorText() + ".";
        if (error.empty() && (h.numChannels != tf.numChannels || h.channels != tf.channels))
            error = "The file " + tf.path + " has changed since it was added: its channel table differs.";
        if (!error.empty()) {
            problems.push_back({tf.path, std::move(error)});
            continue;
        }
        for (Line* line : into) {
            line->runs.push_back(Run{index, {}, {}});
            line->runs.back().raw.reserve(static_cast<std::size_t>(tf.recordCount));
            gather.push_back({static_cast<std::size_t>(positionOf(tf, line->channel)), &line->runs.back().raw});
        }
        if (ReadRecords(file.get(), h, tf.recordCount, gather, buffer) < 0)
            problems.push_back({tf.path, "Unable to read the WOD file " + tf.path + ": " + LastErrorText() + "."});
        for (Line* line : into)
            summarise(line->runs.back(), *line);
    }
    return problems;
}

void TrendArchive::setPayload(std::string payload) {
    payload_ = std::move(payload);
    for (Line& line : lines_)
        buildSummary(line);
}

void TrendArchive::buildSummary(Line& line) const {
    line.table = BuildConversionTable(ResolveChannel(*g_, payload_, ChannelText(line.channel)));
    line.rising = IsRising(line.table);
    for (Run& run : line.runs)
        summarise(run, line);
}

void TrendArchive::summarise(Run& run, const Line& line) const {
    run.levels.clear();
    const std::size_t n = run.raw.size();
    if (n < 2 * kFanOut)
        return;
    const std::vector<float>& table = line.table;
    std::vector<MinMax> level((n + kFanOut - 1) / kFanOut);
    for (std::size_t b = 0; b < level.size(); ++b) {
        const std::size_t end = std::min(n, (b + 1) * kFanOut);
        if (line.rising) {
            // The smallest and largest raw sample give the extreme values.
            std::int16_t lo = run.raw[b * kFanOut];
            std::int16_t hi = lo;
            for (std::size_t k = b * kFanOut + 1; k < end; ++k) {
                lo = std::min(lo, run.raw[k]);
                hi = std::max(hi, run.raw[k]);
            }
            level[b] = {table[static_cast<std::uint16_t>(lo)], table[static_cast<std::uint16_t>(hi)]};
            continue;
        }
        float lo = std::numeric_limits<float>::infinity();
        float hi = -lo;
        for (std::size_t k = b * kFanOut; k < end; ++k) {
            const float v = table[static_cast<std::uint16_t>(run.raw[k])];
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        level[b] = {lo, hi};
    }
    run.levels.push_back(std::move(level));
    while (run.levels.back().size() >= 2 * kFanOut) {
        const std::vector<MinMax>& below = run.levels.back();
        std::vector<MinMax> up((below.size() + kFanOut - 1) / kFanOut);
        for (std::size_t b = 0; b < up.size(); ++b) {
            const std::size_t end = std::min(below.size(), (b + 1) * kFanOut);
            MinMax m = below[b * kFanOut];
            for (std::size_t k = b * kFanOut + 1; k < end; ++k) {
                m.min = std::min(m.min, below[k].min);
                m.max = std::max(m.max, below[k].max);
            }
            up[b] = m;
        }
        run.levels.push_back(std::move(up));
    }
}

TrendArchive::MinMax TrendArchive::rangeMinMax(const Run& run, const std::vector<float>& table, std::int64_t lo,
                                               std::int64_t hi) const {
    MinMax m{std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    auto sample = [&](std::int64_t k) {
        const float v = table[static_cast<std::uint16_t>(run.raw[static_cast<std::size_t>(k)])];
        m.min = std::min(m.min, v);
        m.max = std::max(m.max, v);
    };
    auto item = [&](std::size_t level, std::int64_t k) {
        const MinMax& x = run.levels[level][static_cast<std::size_t>(k)];
        m.min = std::min(m.min, x.min);
        m.max = std::max(m.max, x.max);
    };
    // Climb the levels: at each, take the loose ends one by one and hand the
    // whole blocks between them to the level above.
    std::size_t level = 0; // 0: raw samples; L: run.levels[L - 1]
    for (;;) {
        const bool top = level == run.levels.size();
        const std::int64_t loUp = (lo + kFanOut - 1) / kFanOut;
        const std::int64_t hiUp = hi / kFanOut;
        if (top || hiUp - loUp < 1) {
            for (std::int64_t k = lo; k < hi; ++k)
                level == 0 ? sample(k) : item(level - 1, k);
            return m;
        }
        for (std::int64_t k = lo; k < loUp * kFanOut; ++k)
            level == 0 ? sample(k) : item(level - 1, k);
        for (std::int64_t k = hiUp * kFanOut; k < hi; ++k)
            level == 0 ? sample(k) : item(level - 1, k);
        lo = loUp;
        hi = hiUp;
        ++level;
    }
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
        const MinMax m = rangeMinMax(run, line.table, k, end);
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
        for (const Run& run : line.runs) {
            bytes += run.raw.capacity() * sizeof(std::int16_t);
            for (const auto& level : run.levels)
                bytes += level.capacity() * sizeof(MinMax);
        }
    }
    return bytes;
}

} // namespace pellwin
