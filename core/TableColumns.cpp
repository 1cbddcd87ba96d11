/*
 * Plans the table's columns and finds where each lies in one file's records. PositionKeys turns a
 * header's channel table into keys that number the repeats of a channel, and PlanColumns and
 * ResolveSources both match columns against those keys. A column planned from one file is
 * therefore found in another by channel and occurrence. TableHeaderRow names the planned columns,
 * and ParseChannelList turns hexadecimal text into checked channel numbers.
 */
#include "TableColumns.h"

#include "TableText.h"
#include "modGlobal.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace pellwin {

namespace {

// The columns of one file: its positions in order, each with its key.
std::vector<ColumnKey> PositionKeys(const WodHeader& h) {
    std::vector<ColumnKey> keys;
    std::map<int, int> seen;
    for (int j = 0; j < h.numChannels; ++j) {
        const int c = h.channels[static_cast<std::size_t>(j)];
        // The map's counter starts at zero for a new channel, so channels 5,7,5 give the keys
        // (5,0), (7,0), (5,1).
        keys.push_back({c, seen[c]++});
    }
    return keys;
}

} // namespace

std::vector<ColumnKey> PlanColumns(const std::vector<const WodHeader*>& headers,
                                   const std::optional<std::vector<int>>& channels) {
    std::vector<ColumnKey> columns;
    // Chosen channels all take occurrence 0, so each column reads the first position of its
    // channel in every file.
    if (channels) {
        for (const int c : *channels)
            columns.push_back({c, 0});
        return columns;
    }
    // A channel at several positions of a file: its first position counts.
    for (const WodHeader* h : headers)
        for (const ColumnKey& key : PositionKeys(*h))
            if (key.occurrence == 0 && std::find(columns.begin(), columns.end(), key) == columns.end())
                columns.push_back(key);
    return columns;
}

std::vector<ColumnSource> ResolveSources(const ModGlobal& g, Payload payload, const std::vector<ColumnKey>& columns,
                                         const WodHeader& header) {
    std::vector<ColumnSource> sources;
    const std::vector<ColumnKey> keys = PositionKeys(header);
    const int highest = HighestChannel(payload);
    for (const ColumnKey& column : columns) {
        ColumnSource source;
        const auto at = std::find(keys.begin(), keys.end(), column);
        // A channel above the payload's highest keeps offset -1, an empty cell, even when the file
        // holds it.
        if (at != keys.end() && column.channel <= highest) {
            // Each position holds a two-byte sample, so position 3 gives byte offset 6.
            source.offset = static_cast<int>(2 * (at - keys.begin()));
            source.channel = ResolveChannel(g, payload, ChannelText(column.channel));
        }
        sources.push_back(source);
    }
    return sources;
}

std::string TableHeaderRow(const ModGlobal& g, Payload payload, const std::vector<ColumnKey>& columns) {
    std::string row = "time";
    for (const ColumnKey& column : columns) {
        row += ',';
        row += TableColumnName(g, payload, column.channel);
    }
    row += "\r\n";
    return row;
}

std::optional<std::vector<int>> ParseChannelList(std::string_view text, Payload payload,
                                                 std::string& error) {
    std::vector<int> channels;
    const int highest = HighestChannel(payload);
    std::size_t start = 0;
    for (;;) {
        // Without a further comma, find gives npos, and the clamp makes the last item run to the
        // end.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view item = text.substr(start, comma - start);
        int channel = -1;
        const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), channel, 16);
        // An empty item, as in "1,,2" or a trailing comma, fails here. So does trailing text such
        // as "1G", which leaves end short of the item's end.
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

} // namespace pellwin
