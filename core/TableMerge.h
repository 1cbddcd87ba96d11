// The merge of the table export: the headers of the request's files read
// first, then their records read one at a time from each file and written as
// rows in time order, so that neither the length nor the number of the files
// changes the memory it needs.
#pragma once

#include "SameMoment.h"
#include "TableColumns.h"
#include "TableRequest.h"
#include "WodRecords.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pellwin {

// The rows gather in a string that goes to the sink each time it grows past
// this size.
inline constexpr std::size_t kTableFlushAt = 60 * 1024;

// One input on its way through the merge.
struct TableCursor {
    const TableInput* input = nullptr;
    std::size_t order = 0;                 // the input's place on the command line
    WodRecordFile file;                    // open while its records are merged
    std::vector<ColumnSource> sources;     // one per column
    bool started = false;
    std::int64_t first = 0;                // index of the first record in range
    std::int64_t index = 0;                // index of the record in `record`
    std::vector<std::uint8_t> record;

    const WodHeader& header() const { return file.header(); }
    std::int64_t timeOf(std::int64_t k) const { return header().startSeconds + k * header().interval; }
};

// Reads every input's header and, unless the request keeps foreign
// channels, checks its channel table against the payload; each input
// becomes a cursor, waiting to be opened again when the merge reaches its
// first record in the range. The failure names the file (empty when all
// went well).
std::string ReadTableHeaders(const TableRequest& r, std::vector<TableCursor>& cursors);

// Appends the rows of all cursors to `out` in time order, passing `out` to
// `sink` in large pieces and counting the rows in `rows`. Records of one
// moment in several files make one row, of the file that counts first
// (SameMoment.h); where the others hold different values in the columns,
// `disagreements` says so. The failure names the file or the output (empty
// when all went well); what `out` still holds is for the caller to write.
std::string MergeTableRows(std::vector<TableCursor>& cursors, const TableRequest& r, std::size_t columnCount,
                           TableSink& sink, std::string& out, std::int64_t& rows, DisagreementLog& disagreements);

} // namespace pellwin
