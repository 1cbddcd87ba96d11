// Records of the same time in different files: one moment is one record.
// Where files overlap (a partial copy of a pass beside the whole pass, two
// stations' copies of one pass), the table, the check and the trend count
// each moment once, by one rule kept here, and say where the files hold
// different values for it.
//
// A record's time is its file's start time plus its index times the file's
// interval, in whole seconds; two records are of the same moment when those
// times are equal.
//
// Of the records of one moment, the record of the file that counts first is
// used, whole; the others are left out. Files count in time order: the file
// whose first record is earlier first; of files that begin together, the one
// whose path sorts first (byte by byte), then the one given first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pellwin {

// Whether file a (first record at `startA`, named `pathA`, given at `orderA`)
// counts before file b where both hold a record of one moment.
inline bool CountsBefore(std::int64_t startA, std::string_view pathA, std::size_t orderA, std::int64_t startB,
                         std::string_view pathB, std::size_t orderB) {
    if (startA != startB)
        return startA < startB;
    if (pathA != pathB)
        return pathA < pathB;
    return orderA < orderB;
}

// The times of a file's records: start + k * interval for k in [0, count).
struct RecordTimes {
    std::int64_t start = 0;
    std::int64_t interval = 1;
    std::int64_t count = 0;
    std::int64_t at(std::int64_t k) const { return start + k * interval; }
};

// Records [from, to) of a file.
struct IndexSpan {
    std::int64_t from = 0;
    std::int64_t to = 0;
    friend bool operator==(const IndexSpan&, const IndexSpan&) = default;
};

// The records of `b` of the same moment as a record of `a`, appended to
// `out` as spans in ascending order: one span when the intervals are equal
// and the records fall on the same times, one span a record when the times
// meet only now and then.
void SharedMoments(const RecordTimes& a, const RecordTimes& b, std::vector<IndexSpan>& out);

// Sorts spans and joins those that overlap or touch.
void JoinSpans(std::vector<IndexSpan>& spans);

// Two files that hold different raw values for one moment in a channel both
// hold: which files, over which span of time, in which channels.
struct Disagreement {
    std::string counted;              // the file whose values are used
    std::string other;                // the file whose values are left out
    std::int64_t first = 0;           // times of the first and last such moment
    std::int64_t last = 0;
    std::vector<int> channels;        // ascending
    friend bool operator==(const Disagreement&, const Disagreement&) = default;
};

// Gathers the disagreements of a merge, one for each pair of files.
class DisagreementLog {
public:
    // At `seconds`, `channel` holds different raw values in `counted` and
    // `other`.
    void note(const std::string& counted, const std::string& other, std::int64_t seconds, int channel);
    bool empty() const { return items_.empty(); }
    const std::vector<Disagreement>& items() const { return items_; }
    void clear() { items_.clear(); }

private:
    std::vector<Disagreement> items_;
};

// "The files A and B hold different values for the same records from
// 2001-06-12T06:44:00Z to 2001-06-12T07:02:00Z (channel 17); the values of
// A are used."
std::string DisagreementText(const Disagreement& d);

} // namespace pellwin
