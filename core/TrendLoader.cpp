#include "TrendLoader.h"

#include "Conversion.h"
#include "FileIo.h"
#include "SideBySide.h"
#include "WodRecords.h"

#include <algorithm>
#include <numeric>
#include <optional>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace pellwin {

namespace {

constexpr std::size_t kTileBytes = 16u << 10; // records turned into samples at a time

// Where each chosen channel's samples of one file go: the channel's position
// in the record (from 0) and room for the file's samples.
struct Gather {
    std::size_t position;
    std::int16_t* samples;
};

// Eight gathered positions that lie side by side in the record, first to
// last, and their rooms in that order.
struct Octet {
    std::size_t position;
    std::array<std::int16_t*, 8> samples;
};

// Of the gathered positions, those that come eight side by side (`octets`)
// and the rest (`loose`), whatever order the lines are in.
void GroupGathers(const std::vector<Gather>& gather, std::vector<Octet>& octets, std::vector<Gather>& loose) {
    std::vector<std::size_t> order(gather.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return gather[a].position < gather[b].position; });
    std::size_t i = 0;
    while (i < order.size()) {
        std::size_t run = 1;
        while (run < 8 && i + run < order.size() && gather[order[i + run]].position == gather[order[i]].position + run)
            ++run;
        if (run == 8) {
            Octet o{gather[order[i]].position, {}};
            for (std::size_t j = 0; j < 8; ++j)
                o.samples[j] = gather[order[i + j]].samples;
            octets.push_back(o);
        } else {
            for (std::size_t j = 0; j < run; ++j)
                loose.push_back(gather[order[i + j]]);
        }
        i += run;
    }
}

// Records [first, end) of a block, eight positions of each, into the
// positions' rooms from sample `count + first` on. Eight records at a time
// are one transposition of 8 x 8 samples in SSE2 registers (the samples are
// little-endian 16-bit words, as the processor holds them), the rest one by
// one.
void PickOctet(const std::uint8_t* block, std::size_t rb, std::size_t first, std::size_t end, std::size_t count,
               const Octet& o) {
    std::size_t k = first;
#ifdef __SSE2__
    for (; k + 8 <= end; k += 8) {
        const std::uint8_t* at = block + k * rb + 2 * o.position;
        __m128i r[8];
        for (std::size_t j = 0; j < 8; ++j)
            r[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + j * rb));
        const __m128i t0 = _mm_unpacklo_epi16(r[0], r[1]), t1 = _mm_unpackhi_epi16(r[0], r[1]);
        const __m128i t2 = _mm_unpacklo_epi16(r[2], r[3]), t3 = _mm_unpackhi_epi16(r[2], r[3]);
        const __m128i t4 = _mm_unpacklo_epi16(r[4], r[5]), t5 = _mm_unpackhi_epi16(r[4], r[5]);
        const __m128i t6 = _mm_unpacklo_epi16(r[6], r[7]), t7 = _mm_unpackhi_epi16(r[6], r[7]);
        const __m128i u0 = _mm_unpacklo_epi32(t0, t2), u1 = _mm_unpackhi_epi32(t0, t2);
        const __m128i u2 = _mm_unpacklo_epi32(t4, t6), u3 = _mm_unpackhi_epi32(t4, t6);
        const __m128i u4 = _mm_unpacklo_epi32(t1, t3), u5 = _mm_unpackhi_epi32(t1, t3);
        const __m128i u6 = _mm_unpacklo_epi32(t5, t7), u7 = _mm_unpackhi_epi32(t5, t7);
        const __m128i c[8] = {_mm_unpacklo_epi64(u0, u2), _mm_unpackhi_epi64(u0, u2), _mm_unpacklo_epi64(u1, u3),
                              _mm_unpackhi_epi64(u1, u3), _mm_unpacklo_epi64(u4, u6), _mm_unpackhi_epi64(u4, u6),
                              _mm_unpacklo_epi64(u5, u7), _mm_unpackhi_epi64(u5, u7)};
        for (std::size_t j = 0; j < 8; ++j)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o.samples[j] + count + k), c[j]);
    }
#endif
    for (; k < end; ++k) {
        const std::uint8_t* at = block + k * rb + 2 * o.position;
        for (std::size_t j = 0; j < 8; ++j)
            o.samples[j][count + k] = static_cast<std::int16_t>(RawSample(at[2 * j], at[2 * j + 1]));
    }
}

// Reads up to `limit` records of an open file, positioned after its channel
// table, into the gathered positions' room; returns the records read, and
// `error` names a read error that stopped the reading.
std::int64_t ReadRecords(WodRecordFile& file, std::int64_t limit, const std::vector<Gather>& gather,
                         std::vector<std::uint8_t>& buffer, std::string& error) {
    const std::size_t rb = file.header().recordBytes();
    std::vector<Octet> octets;
    std::vector<Gather> loose;
    GroupGathers(gather, octets, loose);
    std::size_t count = 0;
    return file.readBlocks(limit, buffer, error, [&](const std::uint8_t* block, std::size_t records) {
        // A tile of records at a time, small enough to stay in the first
        // level cache, is turned into a run of each gathered position's
        // samples: every line's samples are written in order, a cache line
        // after the other, instead of one sample into every line's memory
        // for each record, which with many lines ticked spent most of the
        // loading on the writes. Positions that lie eight side by side (every
        // channel ticked) are transposed eight records at a time.
        const std::size_t tile = std::max<std::size_t>(1, kTileBytes / rb);
        for (std::size_t first = 0; first < records; first += tile) {
            const std::size_t end = std::min(records, first + tile);
            for (const Octet& o : octets)
                PickOctet(block, rb, first, end, count, o);
            for (const Gather& gt : loose) {
                const std::uint8_t* at = block + first * rb + 2 * gt.position;
                std::int16_t* to = gt.samples + count;
                for (std::size_t k = first; k < end; ++k, at += rb)
                    to[k] = static_cast<std::int16_t>(RawSample(at[0], at[1]));
            }
        }
        count += records;
    });
}

// The open file as its header describes it, with the complete records its
// size holds.
TrendFile Described(const WodRecordFile& file) {
    const WodHeader& h = file.header();
    return TrendFile{file.path(), h.startSeconds, h.interval, h.numChannels, h.channels, file.recordsBySize(),
                     IdentityOf(file.path()), OpenFileModified(file.stream())};
}

} // namespace

struct TrendLoader::Job {
    Result result;
    WodRecordFile file;             // a new file: open, after its channel table
    std::int64_t limit = 0;         // records to read at most
    std::vector<Gather> gather;     // parallel to result.runs
    std::vector<Carver> summaryRoom;
    std::int64_t records = 0;       // complete records read
};

TrendLoader::TrendLoader(std::vector<TrendLine*> lines, Payload payload, bool statistics,
                         std::array<std::vector<std::uint8_t>, 2>& readRooms)
    : lines_(std::move(lines)), payload_(payload), statistics_(statistics), readRooms_(&readRooms) {}
TrendLoader::~TrendLoader() = default;

std::size_t TrendLoader::size() const { return jobs_.size(); }

bool TrendLoader::addNew(const std::string& path, std::vector<TrendProblem>& problems) {
    Job job;
    std::string error = job.file.openRegular(path);
    if (error.empty())
        error = CheckChannelTable(job.file.header(), payload_, path);
    if (!error.empty()) {
        problems.push_back({path, std::move(error)});
        return false;
    }
    if (std::string repeated = RepeatedChannelsText(job.file.header(), path); !repeated.empty())
        problems.push_back({path, std::move(repeated), false, true});
    job.result.file = Described(job.file);
    job.limit = job.result.file.recordCount;
    jobs_.push_back(std::move(job));
    return true;
}

std::optional<TrendFile> TrendLoader::describe(const std::string& path) {
    WodRecordFile file;
    if (!file.openRegular(path).empty())
        return std::nullopt;
    return Described(file);
}

void TrendLoader::addKnown(const TrendFile& file, std::size_t index) {
    Job& job = jobs_.emplace_back();
    job.result.file = file;
    job.result.index = index;
    job.result.known = true;
    job.limit = file.recordCount;
}

namespace {

// Reads the records of one job into its room and summarises them.
template <class Job>
void RunJob(Job& job, const std::vector<TrendLine*>& lines, bool statistics, std::vector<std::uint8_t>& buffer) {
    auto& result = job.result;
    const std::string& path = result.file.path;
    if (result.known) {
        // The file is read again: its header, channel table and size must be
        // those it had when it was added, or it is another file now.
        std::string error = job.file.openRegular(path);
        if (job.file.openFailed())
            result.error = std::move(error);
        else if (!error.empty() || !result.file.sameAs(Described(job.file)))
            result.changed = true;
        if (!job.file || result.changed) {
            result.runs.clear();
            job.file.close();
            return;
        }
    }
    // This thread's part of the lines' blocks.
    for (std::size_t r = 0; r < job.gather.size(); ++r) {
        ClaimPages(reinterpret_cast<std::byte*>(job.gather[r].samples),
                   static_cast<std::size_t>(job.limit) * sizeof(std::int16_t));
        ClaimPages(job.summaryRoom[r].data(), job.summaryRoom[r].size());
    }
    std::string error;
    job.records = ReadRecords(job.file, job.limit, job.gather, buffer, error);
    job.file.close();
    const bool failed = !error.empty();
    if (failed)
        result.error = std::move(error);
    if (failed && !result.known) {
        result.runs.clear(); // the file is left out
        return;
    }
    // Records read before a read error are kept.
    const auto records = static_cast<std::size_t>(job.records);
    for (std::size_t r = 0; r < result.runs.size(); ++r) {
        TrendRun& run = result.runs[r].second;
        run.raw = {job.gather[r].samples, records};
        run.summary.build(run.raw, lines[result.runs[r].first]->conversion, job.summaryRoom[r], statistics);
    }
}

} // namespace

std::vector<TrendLoader::Result> TrendLoader::read() {
    // Room: a block for each line holding the samples and summaries of all
    // the files that hold its channel.
    std::vector<SampleBlock> blocks;
    for (const TrendLine* line : lines_) {
        std::size_t bytes = 0;
        for (const Job& job : jobs_)
            if (job.result.file.positionOf(line->channel) >= 0) {
                const auto n = static_cast<std::size_t>(job.limit);
                bytes += Carver::bytesFor<std::int16_t>(n) +
                         Carver::bytesForCarve(RunSummary::bytesFor(line->conversion.shape, n, statistics_));
            }
        // Each reading thread claims the pages of its own files' part.
        blocks.emplace_back(bytes, false);
    }
    for (Job& job : jobs_) {
        job.result.runs.reserve(lines_.size());
        job.gather.reserve(lines_.size());
        job.summaryRoom.reserve(lines_.size());
        for (std::size_t i = 0; i < lines_.size(); ++i)
            if (const int pos = job.result.file.positionOf(lines_[i]->channel); pos >= 0) {
                const auto n = static_cast<std::size_t>(job.limit);
                Carver& pieces = blocks[i].pieces();
                job.result.runs.push_back({i, TrendRun{job.result.index, {}, {}, {}}});
                job.gather.push_back({static_cast<std::size_t>(pos), pieces.take<std::int16_t>(n).data()});
                job.summaryRoom.push_back(pieces.carve(RunSummary::bytesFor(lines_[i]->conversion.shape, n, statistics_)));
            }
    }

    // Two threads each read about half the bytes, when there is enough to
    // read for it to pay: the copying from the system's cache and the
    // picking of the samples then run side by side.
    constexpr std::uintmax_t kSplitBytes = std::uintmax_t{8} << 20;
    const auto bytes = [](const Job& job) {
        return static_cast<std::uintmax_t>(job.limit) * static_cast<std::uintmax_t>(job.result.file.numChannels) * 2;
    };
    std::uintmax_t total = 0;
    for (const Job& job : jobs_)
        total += bytes(job);
    std::size_t split = 0;
    for (std::uintmax_t firstHalf = 0; total >= kSplitBytes && split < jobs_.size() && 2 * firstHalf < total; ++split)
        firstHalf += bytes(jobs_[split]);
    auto run = [&](std::size_t from, std::size_t to, std::vector<std::uint8_t>& buffer) {
        for (std::size_t j = from; j < to; ++j)
            RunJob(jobs_[j], lines_, statistics_, buffer);
    };
    RunSideBySide(
        split > 0, [&] { run(0, split, (*readRooms_)[0]); }, [&] { run(split, jobs_.size(), (*readRooms_)[1]); });

    std::vector<Result> results;
    results.reserve(jobs_.size());
    for (Job& job : jobs_) {
        job.result.file.recordCount = job.records;
        results.push_back(std::move(job.result));
    }
    jobs_.clear();
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (blocks[i].size())
            lines_[i]->blocks.push_back(std::move(blocks[i]));
    return results;
}

} // namespace pellwin
