#include "TableMerge.h"

#include "SameMoment.h"
#include "TableText.h"
#include "WodHeader.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>
#include <queue>
#include <utility>

namespace pellwin {

namespace {

using Failure = std::string; // a message naming the file; empty when all went well

// Opens the input and reads its header.
Failure OpenInput(TableCursor& c) {
    return c.input->stream ? c.file.open(c.input->stream, c.input->path) : c.file.open(c.input->path);
}

// Index of the first record at or after `from`.
std::int64_t FirstIndex(const WodHeader& h, std::optional<std::int64_t> from) {
    if (!from || *from <= h.startSeconds)
        return 0;
    return (*from - h.startSeconds + h.interval - 1) / h.interval;
}

// Reads the next record into c.record; false at the end of the file or of
// the range, or on a read error (then `failure` says why).
bool ReadRecord(TableCursor& c, std::int64_t k, std::optional<std::int64_t> to, Failure& failure) {
    if (to && c.timeOf(k) > *to)
        return false;
    if (c.file.read(c.record.data(), 1, failure) != 1)
        return false;
    c.index = k;
    return true;
}

// Opens an input when the merge reaches its first record, moves to that
// record and reads it.
bool StartInput(TableCursor& c, const TableRequest& r, Failure& failure) {
    c.started = true;
    // A file is opened again, its header read anew: it must not have changed.
    failure = c.file.reopen();
    if (!failure.empty())
        return false;
    c.record.resize(c.header().recordBytes());
    return c.file.skip(c.first, failure) && ReadRecord(c, c.first, r.to, failure);
}

// Writes the row of the cursor's current record at `p`.
char* WriteRow(char* p, const TableCursor& c, const ThousandthsTables& digits, LocalOffsets* local) {
    p = WriteRowTime(p, c.timeOf(c.index), local);
    const std::uint8_t* record = c.record.data();
    for (const ColumnSource& s : c.sources) {
        *p++ = ',';
        if (s.offset < 0)
            continue;
        const auto at = static_cast<std::size_t>(s.offset);
        p = WriteTableValue(p, s.channel, RawSample(record[at], record[at + 1]), digits);
    }
    *p++ = '\r';
    *p++ = '\n';
    return p;
}

// The cursors in the order in which their records of one moment count.
std::vector<std::size_t> CountingOrder(const std::vector<TableCursor>& cursors) {
    std::vector<std::size_t> order(cursors.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const TableCursor& x = cursors[a];
        const TableCursor& y = cursors[b];
        return CountsBefore(x.header().startSeconds, x.input->path, x.order, y.header().startSeconds, y.input->path,
                            y.order);
    });
    return order;
}

// The row last written: its time, its cursor and a copy of its record, for
// the records of other files of the same moment.
struct WrittenRow {
    bool any = false;
    std::int64_t seconds = 0;
    const TableCursor* cursor = nullptr;
    std::vector<std::uint8_t> record;

    void keep(const TableCursor& c) {
        any = true;
        seconds = c.timeOf(c.index);
        cursor = &c;
        record.assign(c.record.begin(), c.record.end());
    }
    bool sameMoment(const TableCursor& c) const { return any && seconds == c.timeOf(c.index); }
};

// Notes the columns in which the record of `c` differs from the row written
// for its moment.
void CompareWithWritten(const WrittenRow& w, const TableCursor& c, DisagreementLog& log) {
    for (std::size_t j = 0; j < c.sources.size(); ++j) {
        const int mine = c.sources[j].offset;
        const int theirs = w.cursor->sources[j].offset;
        if (mine < 0 || theirs < 0)
            continue;
        const auto m = static_cast<std::size_t>(mine);
        const auto t = static_cast<std::size_t>(theirs);
        if (c.record[m] != w.record[t] || c.record[m + 1] != w.record[t + 1])
            log.note(w.cursor->input->path, c.input->path, w.seconds,
                     c.header().channels[m / 2]);
    }
}

} // namespace

std::string ReadTableHeaders(const TableRequest& r, std::vector<TableCursor>& cursors) {
    for (std::size_t i = 0; i < r.inputs.size(); ++i) {
        TableCursor c;
        c.input = &r.inputs[i];
        c.order = i;
        Failure failure = OpenInput(c);
        if (failure.empty() && !r.foreignChannelsKept)
            failure = CheckChannelTable(c.header(), r.payload, c.input->path);
        if (!failure.empty())
            return failure;
        if (!c.input->stream)
            c.file.close();
        c.first = FirstIndex(c.header(), r.from);
        cursors.push_back(std::move(c));
    }
    return {};
}

std::string MergeTableRows(std::vector<TableCursor>& cursors, const TableRequest& r, std::size_t columnCount,
                           TableSink& sink, std::string& out, std::int64_t& rows, DisagreementLog& disagreements) {
    // The time of a cursor's next row and its place in the counting order:
    // of the records of one moment, the first to come out is the one written.
    using Entry = std::pair<std::int64_t, std::size_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    const std::vector<std::size_t> byRank = CountingOrder(cursors);
    for (std::size_t rank = 0; rank < byRank.size(); ++rank) {
        const TableCursor& c = cursors[byRank[rank]];
        if (c.header().numChannels > 0 && (!r.to || c.timeOf(c.first) <= *r.to))
            queue.push({c.timeOf(c.first), rank});
    }
    std::vector<char> row(40 + columnCount * 26); // a time of up to 34 characters, CR LF
    const ThousandthsTables& digits = TheThousandthsTables();
    LocalOffsets offsets;
    LocalOffsets* local = r.zone == TimeZoneChoice::Local ? &offsets : nullptr;
    WrittenRow written;
    while (!queue.empty()) {
        const std::size_t rank = queue.top().second;
        queue.pop();
        TableCursor& c = cursors[byRank[rank]];
        Failure failure;
        if (c.started && written.sameMoment(c)) {
            CompareWithWritten(written, c, disagreements); // one moment is one row
        } else if (c.started) {
            out.append(row.data(), WriteRow(row.data(), c, digits, local));
            ++rows;
            if (cursors.size() > 1)
                written.keep(c);
            if (out.size() >= kTableFlushAt) {
                if (!sink.write(out))
                    return sink.errorText();
                out.clear();
            }
        }
        const bool more = c.started ? ReadRecord(c, c.index + 1, r.to, failure) : StartInput(c, r, failure);
        if (!failure.empty())
            return failure;
        if (more)
            queue.push({c.timeOf(c.index), rank});
        else
            c.file.close();
    }
    return {};
}

} // namespace pellwin
