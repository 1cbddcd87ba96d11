#include "TableExport.h"

#include "Conversion.h"
#include "FileIo.h"
#include "SafeSave.h"
#include "TextForms.h"
#include "Texts.h"
#include "WodRecords.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <chrono>
#include <limits>
#include <map>
#include <memory>
#include <queue>
#include <utility>

namespace pellwin {

namespace {

constexpr std::size_t kFlushAt = 60 * 1024;

// The text as UTF-8: valid UTF-8 stays as it is; a text that is not (a
// coefficient file saved in a Windows code page) is read as Latin-1.
std::string Utf8Text(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
        if (more == 9 || i + more >= text.size())
            break;
        bool ok = true;
        for (std::size_t k = 1; k <= more; ++k)
            ok = ok && (static_cast<unsigned char>(text[i + k]) >> 6) == 2;
        if (!ok)
            break;
        i += more + 1;
    }
    if (i == text.size())
        return std::string(text);
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// A field of a CSV row: quoted, with its quotes doubled, when it holds a
// comma, a quote or a line break.
void AppendCsvField(std::string& out, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (const char ch : field) {
        if (ch == '"')
            out += '"';
        out += ch;
    }
    out += '"';
}

// A column of the table: the channel byte and which of the positions holding
// it (0 for the first) in a file.
struct ColumnKey {
    int channel = 0;
    int occurrence = 0;
    auto operator<=>(const ColumnKey&) const = default;
};

// The columns of one file: its positions in order, each with its key.
std::vector<ColumnKey> PositionKeys(const WodHeader& h) {
    std::vector<ColumnKey> keys;
    std::map<int, int> seen;
    for (int j = 0; j < h.numChannels; ++j) {
        const int c = h.channels[static_cast<std::size_t>(j)];
        keys.push_back({c, seen[c]++});
    }
    return keys;
}

} // namespace

bool StdioSink::write(std::string_view bytes) {
    if (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), stream_) == bytes.size())
        return true;
    error_ = "Unable to write " + name_ + ": " + LastErrorText() + ".";
    return false;
}

std::string TableUtf8Text(std::string_view text) {
    return Utf8Text(text);
}

std::string TableTextField(std::string_view text) {
    std::string field;
    AppendCsvField(field, Utf8Text(text));
    return field;
}

std::string ChannelColumnTitle(const ModGlobal& g, std::optional<Payload> payload, int channel) {
    std::string name = ChannelText(channel);
    const CoeffRec* rec = g.coefficient(payload, channel);
    if (!rec) {
        name = std::string(kInvalidChannelText) + " Error []";
    } else {
        if (!rec->Desc.empty())
            name += " " + Utf8Text(rec->Desc);
        name += " [" + Utf8Text(rec->Units) + "]";
    }
    return name;
}

std::string TableColumnName(const ModGlobal& g, Payload payload, int channel) {
    std::string field;
    AppendCsvField(field, ChannelColumnTitle(g, payload, channel));
    return field;
}

namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

// Reads exactly `width` digits at `pos`, moving past them.
std::optional<int> Digits(std::string_view text, std::size_t& pos, std::size_t width) {
    if (pos + width > text.size())
        return std::nullopt;
    int v = 0;
    for (std::size_t i = 0; i < width; ++i) {
        const char ch = text[pos + i];
        if (ch < '0' || ch > '9')
            return std::nullopt;
        v = v * 10 + (ch - '0');
    }
    pos += width;
    return v;
}

bool Take(std::string_view text, std::size_t& pos, char ch) {
    if (pos < text.size() && text[pos] == ch) {
        ++pos;
        return true;
    }
    return false;
}

// "Z", "+HH:MM", "+HHMM", "-HH" or nothing at `pos`, as seconds east of UTC.
std::optional<int> ZoneOffset(std::string_view text, std::size_t pos) {
    if (pos == text.size())
        return 0;
    if (text.substr(pos) == "Z" || text.substr(pos) == "z")
        return 0;
    const char sign = text[pos];
    if (sign != '+' && sign != '-')
        return std::nullopt;
    ++pos;
    const auto hh = Digits(text, pos, 2);
    Take(text, pos, ':');
    const auto mm = pos == text.size() ? std::optional<int>(0) : Digits(text, pos, 2);
    if (!hh || !mm || pos != text.size() || *hh > 23 || *mm > 59)
        return std::nullopt;
    const int offset = *hh * 3600 + *mm * 60;
    return sign == '-' ? -offset : offset;
}

} // namespace

std::optional<std::int64_t> ParseIsoTime(std::string_view text, bool endOfDay) {
    std::size_t pos = 0;
    const auto y = Digits(text, pos, 4);
    const bool dash1 = Take(text, pos, '-');
    const auto mo = Digits(text, pos, 2);
    const bool dash2 = Take(text, pos, '-');
    const auto d = Digits(text, pos, 2);
    if (!y || !dash1 || !mo || !dash2 || !d)
        return std::nullopt;
    const year_month_day date{year(*y), month(static_cast<unsigned>(*mo)), day(static_cast<unsigned>(*d))};
    if (!date.ok())
        return std::nullopt;
    std::int64_t seconds = std::int64_t{sys_days(date).time_since_epoch().count()} * 86400;
    if (pos == text.size())
        return endOfDay ? seconds + 86399 : seconds;
    if (!Take(text, pos, 'T') && !Take(text, pos, 't') && !Take(text, pos, ' '))
        return std::nullopt;
    const auto hh = Digits(text, pos, 2);
    const bool colon = Take(text, pos, ':');
    const auto mm = Digits(text, pos, 2);
    std::optional<int> ss = 0;
    if (Take(text, pos, ':'))
        ss = Digits(text, pos, 2);
    if (!hh || !colon || !mm || !ss || *hh > 23 || *mm > 59 || *ss > 59)
        return std::nullopt;
    const auto offset = ZoneOffset(text, pos);
    if (!offset)
        return std::nullopt;
    return seconds + *hh * 3600 + *mm * 60 + *ss - *offset;
}

namespace {

// Writes "YYYY-MM-DDTHH:MM:SSZ" (20 characters) at `p`.
char* WriteIsoTime(char* p, std::int64_t seconds) {
    const DayAndSecond split = SplitWholeSeconds(seconds);
    const year_month_day date{sys_days(std::chrono::days(split.day))};
    auto two = [&p](unsigned v) {
        *p++ = static_cast<char>('0' + v / 10);
        *p++ = static_cast<char>('0' + v % 10);
    };
    const int y = static_cast<int>(date.year());
    const unsigned yy = static_cast<unsigned>(std::clamp(y, 0, 9999));
    two(yy / 100);
    two(yy % 100);
    *p++ = '-';
    two(static_cast<unsigned>(date.month()));
    *p++ = '-';
    two(static_cast<unsigned>(date.day()));
    *p++ = 'T';
    const auto s = static_cast<unsigned>(split.second);
    two(s / 3600);
    *p++ = ':';
    two(s / 60 % 60);
    *p++ = ':';
    two(s % 60);
    *p++ = 'Z';
    return p;
}

} // namespace

std::string IsoTimeText(std::int64_t seconds) {
    char text[32];
    return std::string(text, WriteIsoTime(text, seconds));
}

std::optional<std::vector<int>> ParseChannelList(std::string_view text, Payload payload,
                                                 std::string& error) {
    std::vector<int> channels;
    const int highest = HighestChannel(payload);
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view item = text.substr(start, comma - start);
        int channel = -1;
        const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), channel, 16);
        if (item.empty() || ec != std::errc() || end != item.data() + item.size() || channel < 0) {
            error = "\"" + std::string(item) + "\" in the channel list is no channel number; give hexadecimal "
                    "channel numbers as the channel list writes them, for example 0,1F,2A";
            return std::nullopt;
        }
        if (channel > highest) {
            error = "payload " + std::string(PayloadText(payload)) + " has no channel " + std::string(item) +
                    "; its channels are 0 to " + ChannelText(highest);
            return std::nullopt;
        }
        if (std::find(channels.begin(), channels.end(), channel) != channels.end()) {
            error = "channel " + ChannelText(channel) + " is given twice in the channel list";
            return std::nullopt;
        }
        channels.push_back(channel);
        if (comma == text.size())
            return channels;
        start = comma + 1;
    }
}

namespace {

// Where a column's value lies in a file's records.
struct Source {
    int offset = -1; // byte offset of the sample in the record; -1: an empty cell
    ResolvedChannel channel;
};

// One input on its way through the merge.
struct Cursor {
    const TableInput* input = nullptr;
    std::size_t order = 0;                 // the input's place on the command line
    WodRecordFile file;                    // open while its records are merged
    std::vector<Source> sources;           // one per column
    bool started = false;
    std::int64_t first = 0;                // index of the first record in range
    std::int64_t index = 0;                // index of the record in `record`
    std::vector<std::uint8_t> record;

    const WodHeader& header() const { return file.header(); }
    std::int64_t timeOf(std::int64_t k) const { return header().startSeconds + k * header().interval; }
};

using Failure = std::string; // a message naming the file; empty when all went well

// Opens the input and reads its header.
Failure OpenInput(Cursor& c) {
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
bool ReadRecord(Cursor& c, std::int64_t k, std::optional<std::int64_t> to, Failure& failure) {
    if (to && c.timeOf(k) > *to)
        return false;
    if (c.file.read(c.record.data(), 1, failure) != 1)
        return false;
    c.index = k;
    return true;
}

// Opens an input when the merge reaches its first record, moves to that
// record and reads it.
bool StartInput(Cursor& c, const TableRequest& r, Failure& failure) {
    c.started = true;
    // A file is opened again, its header read anew: it must not have changed.
    failure = c.file.reopen();
    if (!failure.empty())
        return false;
    c.record.resize(c.header().recordBytes());
    return c.file.skip(c.first, failure) && ReadRecord(c, c.first, r.to, failure);
}

} // namespace

namespace {

// The columns: the chosen channels, or every position of every file.
std::vector<ColumnKey> PlanColumns(const std::vector<Cursor>& cursors, const TableRequest& r) {
    std::vector<ColumnKey> columns;
    if (r.channels) {
        for (const int c : *r.channels)
            columns.push_back({c, 0});
        return columns;
    }
    for (const Cursor& c : cursors)
        for (const ColumnKey& key : PositionKeys(c.header()))
            if (std::find(columns.begin(), columns.end(), key) == columns.end())
                columns.push_back(key);
    return columns;
}

// Where each column lies in the records of one file; a warning for each of
// its channel bytes that the payload lacks.
void ResolveSources(const ModGlobal& g, const TableRequest& r, const std::vector<ColumnKey>& columns, Cursor& c,
                    std::vector<std::string>& warnings) {
    const std::vector<ColumnKey> keys = PositionKeys(c.header());
    const int highest = HighestChannel(r.payload);
    for (const ColumnKey& column : columns) {
        Source source;
        const auto at = std::find(keys.begin(), keys.end(), column);
        if (at != keys.end() && column.channel <= highest) {
            source.offset = static_cast<int>(2 * (at - keys.begin()));
            source.channel = ResolveChannel(g, r.payload, ChannelText(column.channel));
        }
        c.sources.push_back(source);
    }
    if (r.channels)
        return;
    for (std::size_t j = 0; j < keys.size(); ++j)
        if (keys[j].channel > highest)
            warnings.push_back("The WOD file " + c.input->path + " holds the channel number " +
                               IntText(keys[j].channel) + " at position " + IntText(static_cast<std::int64_t>(j + 1)) +
                               ", which Rudak " + std::string(PayloadText(r.payload)) + " does not have; its cells are left empty.");
}

std::string HeaderRow(const ModGlobal& g, const TableRequest& r, const std::vector<ColumnKey>& columns) {
    std::string row = "time";
    for (const ColumnKey& column : columns) {
        row += ',';
        row += TableColumnName(g, r.payload, column.channel);
    }
    row += "\r\n";
    return row;
}

// Writes `v` as the shortest text that reads back as the same number, "0"
// for either zero.
char* WriteFloat(char* p, float v) {
    if (v == 0.0f)
        v = 0.0f;
    return std::to_chars(p, p + 24, v).ptr;
}

// Writes the engineering value of a sample as the shortest text that reads
// back as the same single-precision number, never "-0". A value below
// kSmallValueLimit, nearly every one, is written straight from its
// thousandths, without the division back to the number and its search for
// the shortest digits.
char* WriteValue(char* p, const ResolvedChannel& channel, int x, const ThousandthsTables& digits) {
    if (channel.coef) {
        const double value = EvaluateSample(channel, x);
        if (std::fabs(value) < kSmallValueLimit)
            return WriteShortestThousandths(p, SmallValueThousandths(value), digits);
    }
    return WriteFloat(p, ConvertSample(channel, x));
}

// The offset of local time at a moment, looked up once per quarter of an
// hour (the finest step of any zone's changes).
class LocalOffsets {
public:
    std::int64_t at(std::int64_t seconds) {
        const std::int64_t quarter = seconds >= 0 ? seconds / 900 : (seconds - 899) / 900;
        if (quarter != quarter_) {
            quarter_ = quarter;
            offset_ = ZoneOffsetSeconds(TimeZoneChoice::Local, seconds);
        }
        return offset_;
    }

private:
    std::int64_t quarter_ = std::numeric_limits<std::int64_t>::min();
    std::int64_t offset_ = 0;
};

// Writes the time of a row: "2001-05-24T00:07:00Z" in UTC, and in local
// time the clock time with its offset, "2001-05-24T02:07:00+02:00".
char* WriteRowTime(char* p, std::int64_t seconds, LocalOffsets* local) {
    if (!local)
        return WriteIsoTime(p, seconds);
    const std::int64_t offset = local->at(seconds);
    p = WriteIsoTime(p, seconds + offset) - 1; // over the "Z"
    const std::int64_t minutes = (offset < 0 ? -offset : offset) / 60;
    *p++ = offset < 0 ? '-' : '+';
    *p++ = static_cast<char>('0' + minutes / 600 % 10);
    *p++ = static_cast<char>('0' + minutes / 60 % 10);
    *p++ = ':';
    *p++ = static_cast<char>('0' + minutes % 60 / 10);
    *p++ = static_cast<char>('0' + minutes % 10);
    return p;
}

// Writes the row of the cursor's current record at `p`.
char* WriteRow(char* p, const Cursor& c, const ThousandthsTables& digits, LocalOffsets* local) {
    p = WriteRowTime(p, c.timeOf(c.index), local);
    const std::uint8_t* record = c.record.data();
    for (const Source& s : c.sources) {
        *p++ = ',';
        if (s.offset < 0)
            continue;
        const auto at = static_cast<std::size_t>(s.offset);
        p = WriteValue(p, s.channel, RawSample(record[at], record[at + 1]), digits);
    }
    *p++ = '\r';
    *p++ = '\n';
    return p;
}

// Reads every input's header; the inputs that hold records in the range
// become cursors, waiting to be opened again when the merge reaches them.
Failure ReadHeaders(const TableRequest& r, std::vector<Cursor>& cursors) {
    for (std::size_t i = 0; i < r.inputs.size(); ++i) {
        Cursor c;
        c.input = &r.inputs[i];
        c.order = i;
        Failure failure = OpenInput(c);
        if (!failure.empty())
            return failure;
        if (!c.input->stream)
            c.file.close();
        c.first = FirstIndex(c.header(), r.from);
        cursors.push_back(std::move(c));
    }
    return {};
}

} // namespace

namespace {

// Writes the rows of all cursors in time order (records of the same time in
// the order of the inputs), passing them to `sink` in large pieces.
Failure MergeRows(std::vector<Cursor>& cursors, const TableRequest& r, std::size_t columnCount, TableSink& sink,
                  std::string& out, std::int64_t& rows) {
    using Entry = std::pair<std::int64_t, std::size_t>; // the time of a cursor's next row, its index
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    for (std::size_t i = 0; i < cursors.size(); ++i) {
        const Cursor& c = cursors[i];
        if (c.header().numChannels > 0 && (!r.to || c.timeOf(c.first) <= *r.to))
            queue.push({c.timeOf(c.first), i});
    }
    std::vector<char> row(32 + columnCount * 26);
    const ThousandthsTables& digits = TheThousandthsTables();
    LocalOffsets offsets;
    LocalOffsets* local = r.zone == TimeZoneChoice::Local ? &offsets : nullptr;
    while (!queue.empty()) {
        const std::size_t i = queue.top().second;
        queue.pop();
        Cursor& c = cursors[i];
        Failure failure;
        if (c.started) {
            out.append(row.data(), WriteRow(row.data(), c, digits, local));
            ++rows;
            if (out.size() >= kFlushAt) {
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

} // namespace

TableReport WriteTable(const ModGlobal& g, const TableRequest& request, TableSink& sink) {
    TableReport report;
    if (request.channels)
        for (const int c : *request.channels)
            if (c < 0 || c > HighestChannel(request.payload)) {
                report.error = "Rudak " + std::string(PayloadText(request.payload)) + " has no channel " + IntText(c) + ".";
                return report;
            }
    std::vector<Cursor> cursors;
    cursors.reserve(request.inputs.size());
    report.error = ReadHeaders(request, cursors);
    if (!report.error.empty())
        return report;
    const std::vector<ColumnKey> columns = PlanColumns(cursors, request);
    for (Cursor& c : cursors)
        ResolveSources(g, request, columns, c, report.warnings);

    std::string out = HeaderRow(g, request, columns);
    out.reserve(kFlushAt + 32 + columns.size() * 26);
    report.error = MergeRows(cursors, request, columns.size(), sink, out, report.rows);
    if (report.error.empty() && !out.empty() && !sink.write(out))
        report.error = sink.errorText();
    report.written = report.error.empty();
    return report;
}

namespace {

class SaveSink : public TableSink {
public:
    explicit SaveSink(SafeSave& save) : save_(save) {}
    bool write(std::string_view bytes) override { return save_.write(bytes); }
    std::string errorText() const override { return WriteFailure(save_); }

    static std::string WriteFailure(const SafeSave& save) {
        return WriteFailureText(save.target(), save.errorText(), save.targetReplaced());
    }

private:
    SafeSave& save_;
};

} // namespace

TableReport WriteTableFile(const ModGlobal& g, const TableRequest& request, const std::string& path) {
    SafeSave save(path);
    if (!save.open()) {
        TableReport report;
        report.error = OpenOutputFailureText(path, save.errorText());
        return report;
    }
    SaveSink sink(save);
    TableReport report = WriteTable(g, request, sink);
    if (!report.written) {
        save.discard();
        return report;
    }
    if (!save.commit()) {
        report.written = false;
        report.error = SaveSink::WriteFailure(save);
    }
    return report;
}

std::string TableValueText(float value) {
    char text[32];
    return std::string(text, WriteFloat(text, value));
}

std::string TableStatisticText(double value) {
    char text[40];
    const auto rounded = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 8);
    double r = 0.0;
    std::from_chars(text, rounded.ptr, r, std::chars_format::scientific);
    if (r == 0.0)
        r = 0.0;
    return std::string(text, std::to_chars(text, text + sizeof text, r).ptr);
}

} // namespace pellwin
