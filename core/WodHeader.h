// The header and channel table at the start of every WOD file, read and
// checked in one place for the reader and the multi-file trend.
#pragma once

#include "Channels.h"
#include "modGlobal.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

namespace pellwin {

inline constexpr int kWodHeaderSize = 11;

struct WodHeader {
    std::array<std::uint8_t, kWodHeaderSize> bytes{}; // as read
    std::int32_t startSeconds = 0;  // seconds since 1 January 1970
    std::int32_t stopSeconds = 0;
    int interval = 0;               // 1 to 32767 seconds
    int numChannels = 0;            // 0 to 100
    std::array<std::uint8_t, kMaxChannels> channels{}; // positions 1..numChannels at 0..N-1

    // Offset of the first record in the file.
    std::size_t dataOffset() const { return kWodHeaderSize + static_cast<std::size_t>(numChannels); }
    std::size_t recordBytes() const { return 2u * static_cast<std::size_t>(numChannels); }
    // Complete records in a file of `fileSize` bytes with this header.
    std::size_t completeRecords(std::uintmax_t fileSize) const {
        return recordBytes() && fileSize > dataOffset()
                   ? static_cast<std::size_t>(fileSize - dataOffset()) / recordBytes()
                   : 0;
    }
};

// "Unable to read the WOD file PATH: REASON." for the errno value `error`.
std::string ReadErrorText(const std::string& path, int error);

// Reads the 11-byte header and the channel table from the start of `file`
// and checks them: at least 11 bytes, at most 100 channels, an interval of 1
// to 32767 seconds, a complete channel table. Returns an empty text when the
// header is good, otherwise the reason it is refused, naming `path`. The
// file is left just after the channel table.
std::string ReadWodHeader(std::FILE* file, const std::string& path, WodHeader& header);

// Whether the channel table fits the payload: every channel byte is one of
// the payload's channels, or the marker of an invalid channel. Returns an
// empty text when it does, otherwise why the file is refused, naming `path`
// and the first channel the payload does not have.
std::string CheckChannelTable(const WodHeader& header, Payload payload, const std::string& path);

// A channel held at more than one position of a file's channel table. The
// first of its positions counts wherever the program goes by channel over
// many records (the table's columns, check, the trend); what goes by
// position (the export, the graph, the Records window) keeps every position;
// the channel windows show the last, as they always have.
// Empty when each channel has one position (the invalid channel marker,
// which stands for no channel, may stand at many); otherwise the warning that
// names, for `path`, each such channel with its positions counted from 1.
std::string RepeatedChannelsText(const WodHeader& header, const std::string& path);

} // namespace pellwin
