// The table export: WOD records as a CSV table for spreadsheets and scripts.
//
// One header row ("time", then one column per channel), then one row per
// record: the record's time in ISO 8601 UTC and the engineering value of each
// column's channel. The records are read straight from the WOD files, one
// record at a time, so neither the length of a file nor the number of files
// changes the memory it needs. Several files are merged into one table in
// time order.
#pragma once

#include "TimeZone.h"
#include "modGlobal.h"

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
};

struct TableReport {
    bool written = false;            // every record was read and written
    std::string error;               // why not, naming the file
    std::int64_t rows = 0;           // records written
    std::vector<std::string> warnings; // channel bytes the payload lacks, each naming its file
};

// Writes the table of the request's files to `sink`. Every file's header is
// read and checked before the first byte is written, so a file that is no
// WOD file is reported with nothing written. Columns, when the channels are
// not chosen: the positions of the first file in order, then each channel
// position of the later files that no earlier file had, in their order (a
// channel held at two positions of a file gives two columns). A file without
// a column's channel leaves its cells empty; so does a position whose
// channel byte the payload does not have (the invalid-channel marker).
TableReport WriteTable(const ModGlobal& g, const TableRequest& request, TableSink& sink);

// Writes the table as the file `path` through a safe save: the file of that
// name is either left as it was or replaced by the complete table. The error
// says which file could not be written and why.
TableReport WriteTableFile(const ModGlobal& g, const TableRequest& request, const std::string& path);

// An engineering value as the table writes it: the shortest text that reads
// back as the same single-precision number, never "-0".
std::string TableValueText(float value);

// A value worked out in double precision (a mean, a standard deviation) in
// the same style, rounded to at most 9 significant digits: the shortest text
// of the rounded number, never "-0".
std::string TableStatisticText(double value);

// The title of a channel's column: "HEX DESCRIPTION [UNITS]" from the
// payload's table, as UTF-8 text; "63 Error []" for a channel the table does
// not hold. The Records window heads its columns with it too.
std::string ChannelColumnTitle(const ModGlobal& g, std::optional<Payload> payload, int channel);

// The column name of a channel: its title as a CSV field (quoted when it
// needs to be).
std::string TableColumnName(const ModGlobal& g, Payload payload, int channel);

// A text of the coefficient file (a description, units) as a CSV field:
// UTF-8, quoted when it needs to be.
std::string TableTextField(std::string_view text);
// The same text as UTF-8 alone: valid UTF-8 as it is, any other as Latin-1.
std::string TableUtf8Text(std::string_view text);

// A time given as ISO 8601: 2001-06-12T06:00:00Z, 2001-06-12T06:00, or
// 2001-06-12 (a blank may stand for the T; a Z or an offset such as +02:00
// may follow). A date alone is the start of that day, or its last second
// when `endOfDay`. Seconds since 1 January 1970, or no value.
std::optional<std::int64_t> ParseIsoTime(std::string_view text, bool endOfDay = false);

// "2001-06-12T06:00:00Z" for seconds since 1 January 1970.
std::string IsoTimeText(std::int64_t seconds);

// Channel numbers from "0,1F,2A" (hexadecimal, as the channel list writes
// them), each one a channel of the payload's table and none twice. No value
// and `error` set when the list is not such a list.
std::optional<std::vector<int>> ParseChannelList(std::string_view text, Payload payload,
                                                 std::string& error);

} // namespace pellwin
