// The header and channel table at the start of every WOD file, read and
// checked by one routine for every reader of WOD files.
#pragma once

#include "modGlobal.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace pellwin {

inline constexpr int kWodHeaderSize = 11;

struct WodHeader {
    std::array<std::uint8_t, kWodHeaderSize> bytes{}; // the 11 header bytes as read
    std::int32_t startSeconds = 0;                   // seconds since 1 January 1970
    std::int32_t stopSeconds = 0;
    int interval = 0;                                // 1 to 32767 seconds
    int channelCount = 0;                            // N, 0 to kMaxChannels
    std::array<std::uint8_t, kMaxChannels> channels{}; // the channel byte of positions 1..N

    // Bytes of one record: two per channel.
    std::size_t recordBytes() const { return 2u * static_cast<std::size_t>(channelCount); }
    // Bytes before the first record.
    std::size_t dataOffset() const { return kWodHeaderSize + static_cast<std::size_t>(channelCount); }

    bool operator==(const WodHeader&) const = default;
};

// Reads up to `n` bytes from `file`, going on after short reads (pipes);
// returns how many arrived.
std::size_t ReadUpTo(std::FILE* file, std::uint8_t* into, std::size_t n);

// Reads the header and channel table from the start of `file` and checks
// them. On failure returns no value and sets `error` to a message that names
// `path` and says what is wrong with it.
std::optional<WodHeader> ReadWodHeader(std::FILE* file, const std::string& path, std::string& error);

} // namespace pellwin
