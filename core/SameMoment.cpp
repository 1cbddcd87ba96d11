/*
 * Finds which records of one file fall on the same second as records of another, merges such index
 * spans, and gathers where two files disagree. SharedMoments narrows b to a's span of time, then
 * walks it in steps of the period at which the two grids meet. JoinSpans sorts and joins the spans
 * it appends. DisagreementLog keeps one entry per ordered pair of files, widening its times and
 * channels, and DisagreementText words that entry.
 */
#include "SameMoment.h"

#include "Channels.h"
#include "TimeZone.h"

#include <algorithm>
#include <numeric>

namespace pellwin {

namespace {

// Rounds toward minus infinity where / truncates: FloorDiv(-7, 2) is -3 - 1 = -4.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// CeilDiv(7, 2) = -FloorDiv(-7, 2) = 4.
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
    return -FloorDiv(-a, b);
}

} // namespace

void SharedMoments(const RecordTimes& a, const RecordTimes& b, std::vector<IndexSpan>& out) {
    if (a.count <= 0 || b.count <= 0 || a.at(a.count - 1) < b.start || b.at(b.count - 1) < a.start)
        return;
    // The records of b inside a's span of time.
    const std::int64_t lo = std::max<std::int64_t>(0, CeilDiv(a.start - b.start, b.interval));
    const std::int64_t hi = std::min(b.count, FloorDiv(a.at(a.count - 1) - b.start, b.interval) + 1);
    if (lo >= hi)
        return;
    // b's record k meets a record of a when (b.at(k) - a.start) is a whole
    // number of a's intervals: that repeats every a.interval / gcd records.
    const std::int64_t step = a.interval / std::gcd(a.interval, b.interval);
    std::int64_t k = lo;
    // Matches repeat every `step` records, so one period is enough: with intervals 60 and 40, the
    // step is 60 / 20 = 3.
    while (k < hi && k < lo + step && (b.at(k) - a.start) % a.interval != 0)
        ++k;
    if (k >= hi || (b.at(k) - a.start) % a.interval != 0)
        return;
    // a.interval divides b.interval, so every record of b from k onward meets a time of a.
    if (step == 1) {
        out.push_back({k, hi});
        return;
    }
    for (; k < hi; k += step)
        out.push_back({k, k + 1});
}

void JoinSpans(std::vector<IndexSpan>& spans) {
    std::sort(spans.begin(), spans.end(), [](const IndexSpan& x, const IndexSpan& y) { return x.from < y.from; });
    std::size_t n = 0;
    for (const IndexSpan& s : spans) {
        // Joins spans in place; {0,3} and {3,5} touch and become {0,5}.
        if (n > 0 && s.from <= spans[n - 1].to)
            spans[n - 1].to = std::max(spans[n - 1].to, s.to);
        else
            spans[n++] = s;
    }
    spans.resize(n);
}

void DisagreementLog::note(const std::string& counted, const std::string& other, std::int64_t seconds, int channel) {
    auto it = std::find_if(items_.begin(), items_.end(),
                           [&](const Disagreement& d) { return d.counted == counted && d.other == other; });
    if (it == items_.end()) {
        items_.push_back({counted, other, seconds, seconds, {channel}});
        return;
    }
    it->first = std::min(it->first, seconds);
    it->last = std::max(it->last, seconds);
    // Keeps channels ascending and without duplicates.
    const auto at = std::lower_bound(it->channels.begin(), it->channels.end(), channel);
    if (at == it->channels.end() || *at != channel)
        it->channels.insert(at, channel);
}

std::string DisagreementText(const Disagreement& d) {
    std::string channels;
    for (const int c : d.channels)
        channels += (channels.empty() ? "" : ", ") + ChannelText(c);
    const std::string span = d.first == d.last ? "at " + IsoTimeText(d.first)
                                               : "from " + IsoTimeText(d.first) + " to " + IsoTimeText(d.last);
    return "The files " + d.counted + " and " + d.other + " hold different values for the same records " + span +
           " (channel" + (d.channels.size() > 1 ? "s " : " ") + channels + "); the values of " + d.counted +
           " are used.";
}

} // namespace pellwin
