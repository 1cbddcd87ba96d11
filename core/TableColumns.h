// The columns of the table export: which channel each column shows, planned
// from the chosen channels or from the files' channel tables; where each
// column's sample lies in the records of one file; the header row; and the
// channel list that chooses them.
#pragma once

#include "Channels.h"
#include "Conversion.h"
#include "WodHeader.h"

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellwin {

struct ModGlobal;

// A column of the table: the channel byte and which of the positions holding
// it (0 for the first) in a file.
struct ColumnKey {
    int channel = 0;
    int occurrence = 0;
    auto operator<=>(const ColumnKey&) const = default;
};

// The columns: the chosen channels in their order; without them, the
// positions of the first file in order, then each channel position of the
// later files that no earlier file had, in their order. A channel held at
// several positions of a file is one column, from its first position.
std::vector<ColumnKey> PlanColumns(const std::vector<const WodHeader*>& headers,
                                   const std::optional<std::vector<int>>& channels);

// Where a column's value lies in a file's records.
struct ColumnSource {
    int offset = -1; // byte offset of the sample in the record; -1: an empty cell
    ResolvedChannel channel;
};

// Where each column lies in the records of a file with `header`: a column
// the file lacks, or whose channel byte the payload does not have (the
// invalid channel marker), is empty.
std::vector<ColumnSource> ResolveSources(const ModGlobal& g, Payload payload, const std::vector<ColumnKey>& columns,
                                         const WodHeader& header);

// "time", then the name of each column's channel, as a CSV row.
std::string TableHeaderRow(const ModGlobal& g, Payload payload, const std::vector<ColumnKey>& columns);

// Channel numbers from "0,1F,2A" (hexadecimal, as the channel list writes
// them), each one a channel of the payload's table and none twice. No value
// and `error` set when the list is not such a list.
std::optional<std::vector<int>> ParseChannelList(std::string_view text, Payload payload,
                                                 std::string& error);

} // namespace pellwin
