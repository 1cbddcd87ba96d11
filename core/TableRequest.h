// What the table export is given (the files, the payload, the channels, the
// range, the time zone), what it reports, and where its bytes go.
#pragma once

#include "Channels.h"
#include "SameMoment.h"
#include "TimeZone.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pellwin {

// Where the table's bytes go: a file being saved, standard output, a string.
class TableSink {
public:
    virtual ~TableSink() = default;
    // Takes the next bytes; false when they could not be written.
    virtual bool write(std::string_view bytes) = 0;
    // Why the last write failed: a sentence that names the output.
    virtual std::string errorText() const { return "Unable to write the table."; }
};

// Gathers the table in a string.
class StringSink : public TableSink {
public:
    bool write(std::string_view bytes) override {
        text.append(bytes);
        return true;
    }
    std::string text;
};

// Writes to an open stdio stream (standard output, or a file the caller
// opened), which it does not close. `name` names it in messages.
class StdioSink : public TableSink {
public:
    StdioSink(std::FILE* stream, std::string name) : stream_(stream), name_(std::move(name)) {}
    bool write(std::string_view bytes) override;
    std::string errorText() const override { return error_; }

private:
    std::FILE* stream_;
    std::string name_;
    std::string error_;
};

// One WOD file to read. `stream`, when given, is already open at the start
// of the file (standard input) and is read from there and left open;
// otherwise the file at `path` is opened. `path` names the input in messages.
struct TableInput {
    std::string path;
    std::FILE* stream = nullptr;
};

struct TableRequest {
    std::vector<TableInput> inputs;
    Payload payload = Payload::A;        // channel table and conversion
    // Channel numbers of the columns, in column order; no value: every
    // channel position of the files.
    std::optional<std::vector<int>> channels;
    // Seconds since 1 January 1970 of the first and last record to write
    // (both included); no value: from the first record, to the last.
    std::optional<std::int64_t> from;
    std::optional<std::int64_t> to;
    // The zone of the time column: UTC ("...Z"), or local time with each
    // time's offset ("...+02:00").
    TimeZoneChoice zone = TimeZoneChoice::Utc;
    // False: a file whose channel table holds a channel number the payload
    // does not have (other than the invalid channel marker) is refused, as
    // the Trend window refuses it. True where the WOD data window has already
    // asked about each such position and the user kept it as the marker:
    // those positions are then empty cells.
    bool foreignChannelsKept = false;
};

struct TableReport {
    bool written = false;            // every record was read and written
    std::string error;               // why not, naming the file
    std::int64_t rows = 0;           // records written
    // One for each file that holds a channel at more than one position of
    // its channel table (RepeatedChannelsText); only the first counts.
    std::vector<std::string> warnings;
    // Where files hold different values for one moment (one row: SameMoment.h).
    std::vector<Disagreement> disagreements;
};

} // namespace pellwin
