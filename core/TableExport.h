// The table export: WOD records as a CSV table for spreadsheets and scripts.
//
// One header row ("time", then one column per channel), then one row per
// record: the record's time in ISO 8601 UTC and the engineering value of each
// column's channel. The records are read straight from the WOD files, one
// record at a time, so neither the length of a file nor the number of files
// changes the memory it needs. Several files are merged into one table in
// time order.
//
// Its parts: TableRequest.h (what it is given, where its bytes go),
// TableColumns.h (the columns and the channel list), TableText.h (the CSV
// texts of titles, values and times) and TableMerge.h (the files' records in
// time order); this file holds the operation itself.
#pragma once

#include "TableRequest.h"

#include <string>

namespace pellwin {

struct ModGlobal;

// Writes the table of the request's files to `sink`. Every file's header and
// channel table are read and checked before the first byte is written, so a
// file that is no WOD file, or none of the request's payload (a channel
// number the payload does not have, the invalid channel marker aside), is
// reported with nothing written. Columns, when the channels are not chosen:
// the positions of the first file in order, then each channel position of
// the later files that no earlier file had, in their order (a channel held
// at two positions of a file gives two columns). A file without a column's
// channel leaves its cells empty; so does the invalid channel marker.
TableReport WriteTable(const ModGlobal& g, const TableRequest& request, TableSink& sink);

// Writes the table as the file `path` through a safe save: the file of that
// name is either left as it was or replaced by the complete table. The error
// says which file could not be written and why.
TableReport WriteTableFile(const ModGlobal& g, const TableRequest& request, const std::string& path);

} // namespace pellwin
