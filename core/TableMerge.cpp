#include "TableMerge.h"

#include "TableText.h"
#include "WodHeader.h"

#include <functional>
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
                           TableSink& sink, std::string& out, std::int64_t& rows) {
    using Entry = std::pair<std::int64_t, std::size_t>; // the time of a cursor's next row, its index
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    for (std::size_t i = 0; i < cursors.size(); ++i) {
        const TableCursor& c = cursors[i];
        if (c.header().numChannels > 0 && (!r.to || c.timeOf(c.first) <= *r.to))
            queue.push({c.timeOf(c.first), i});
    }
    std::vector<char> row(40 + columnCount * 26); // a time of up to 34 characters, CR LF
    const ThousandthsTables& digits = TheThousandthsTables();
    LocalOffsets offsets;
    LocalOffsets* local = r.zone == TimeZoneChoice::Local ? &offsets : nullptr;
    while (!queue.empty()) {
        const std::size_t i = queue.top().second;
        queue.pop();
        TableCursor& c = cursors[i];
        Failure failure;
        if (c.started) {
            out.append(row.data(), WriteRow(row.data(), c, digits, local));
            ++rows;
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
            queue.push({c.timeOf(c.index), i});
        else
            c.file.close();
    }
    return {};
}

} // namespace pellwin
