// What a trend holds: its files as their headers describe them, and for each
// line (a channel chosen for drawing) the raw samples of every file that
// holds its channel, with their summaries. The loader fills these; the
// queries read them.
#pragma once

#include "FileIo.h"
#include "SameMoment.h"
#include "SampleBlock.h"
#include "TrendSummary.h"
#include "modGlobal.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pellwin {

// One WOD file of the trend, as its header describes it.
struct TrendFile {
    std::string path;
    std::int64_t startSeconds = 0;     // time of record 0, seconds since 1970
    int interval = 1;                  // seconds from one record to the next
    int numChannels = 0;
    std::array<std::uint8_t, kMaxChannels> channels{}; // channel byte of each position
    std::int64_t recordCount = 0;      // complete records when the file was added
    std::optional<FileIdentity> identity; // the file itself, whatever path names it
    std::optional<std::int64_t> modified; // when it was last written (OpenFileModified)
    std::int64_t lastSeconds() const { return startSeconds + (recordCount - 1) * interval; }
    // The position of `channel` in the file's records (from 0), -1 when the
    // file does not hold it.
    int positionOf(int channel) const {
        for (int j = 0; j < numChannels; ++j)
            if (channels[static_cast<std::size_t>(j)] == channel)
                return j;
        return -1;
    }
    // Whether `now` describes the same file with the same header, channel
    // table and number of complete records.
    bool sameAs(const TrendFile& now) const {
        return identity == now.identity && startSeconds == now.startSeconds && interval == now.interval &&
               numChannels == now.numChannels && channels == now.channels && recordCount == now.recordCount;
    }
};

// A file that was left out, and why; or, when `changed`, a file that had
// changed since it was added and was read again as it is now.
struct TrendProblem {
    std::string path;
    std::string reason;
    bool changed = false;
    // The file is read all the same: it holds a channel at more than one
    // position of its channel table, and the first position counts.
    bool kept = false;
};

// One line's samples from one file, and their summary.
struct TrendRun {
    std::size_t file = 0;                // index into the trend's files
    std::span<const std::int16_t> raw;   // in one of the line's sample blocks
    RunSummary summary;
    // The records whose moments a file before this one in the trend holds
    // (SameMoment.h): drawn and counted from that file, not from this one.
    // Ascending and apart; empty where the file shares no moment.
    std::vector<IndexSpan> shadowed;

    // Calls f(from, to) for each stretch of records [from, to) of [lo, hi)
    // that this run counts.
    template <class F>
    void forEachCounted(std::int64_t lo, std::int64_t hi, F&& f) const {
        if (shadowed.empty()) {
            if (lo < hi)
                f(lo, hi);
            return;
        }
        auto it = std::upper_bound(shadowed.begin(), shadowed.end(), lo,
                                   [](std::int64_t k, const IndexSpan& s) { return k < s.to; });
        for (; it != shadowed.end() && lo < hi; ++it) {
            if (it->from > lo)
                f(lo, std::min(hi, it->from));
            lo = std::max(lo, it->to);
        }
        if (lo < hi)
            f(lo, hi);
    }
    // The shadowed stretch that holds record k, if any.
    const IndexSpan* shadowOf(std::int64_t k) const {
        auto it = std::upper_bound(shadowed.begin(), shadowed.end(), k,
                                   [](std::int64_t x, const IndexSpan& s) { return x < s.to; });
        return it != shadowed.end() && it->from <= k ? &*it : nullptr;
    }
};

struct TrendLine {
    int channel = 0;
    LineConversion conversion;
    std::vector<TrendRun> runs;          // in file order; only files holding the channel
    // Where the runs' samples and summaries are: a block for each batch of
    // files read, so that a line's memory comes in a few large pieces, and
    // the summaries built anew for another payload's table of another shape.
    std::vector<SampleBlock> blocks;
    std::vector<SampleBlock> summaryBlocks;
    // The means and spreads worked out after the runs were read.
    std::vector<SampleBlock> statisticsBlocks;
};

} // namespace pellwin
