/*
 * Reads and checks the fixed 11-byte header of a WOD file and the channel table that follows it,
 * and words the refusals and warnings that name the file. ReadWodHeader comes first: it fills a
 * WodHeader from the start of the file and checks the channel count and interval before reading
 * the table. CheckChannelTable and RepeatedChannelsText then inspect that filled header, against a
 * payload and for repeated channels. Each returns an empty text when all is well and a message
 * otherwise.
 */
#include "WodHeader.h"

#include "FileIo.h"
#include "TextForms.h"

#include <cstring>
#include <map>
#include <vector>

namespace pellwin {

namespace {

// Reads four bytes as a little-endian signed 32-bit value. Example: 10 00 00 00 gives 16, and FF
// FF FF FF gives -1.
std::int32_t Int32At(const std::uint8_t* p) {
    const std::uint32_t u = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                            static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    return static_cast<std::int32_t>(u);
}

} // namespace

std::string ReadErrorText(const std::string& path, int error) {
    return "Unable to read the WOD file " + path + ": " + std::strerror(error) + ".";
}

std::string ReadWodHeader(std::FILE* file, const std::string& path, WodHeader& h) {
    int error = 0;
    // The whole header is read first; a short read with no error means the file ends early.
    const std::size_t headerGot = ReadBytes(file, h.bytes.data(), kWodHeaderSize, error);
    if (error != 0)
        return ReadErrorText(path, error);
    if (headerGot < kWodHeaderSize)
        return "The file " + path + " is not a WOD file: it holds " + IntText(static_cast<long long>(headerGot)) +
               " bytes, fewer than the 11 bytes of a WOD header.";
    // Byte 10 holds the channel count and bytes 8 and 9 the interval, low byte first. Example: 3C
    // 00 gives 60 seconds.
    h.numChannels = h.bytes[10];
    h.interval = h.bytes[8] | h.bytes[9] << 8;
    if (h.numChannels > kMaxChannels)
        return "The file " + path + " gives " + IntText(h.numChannels) +
               " channels in each record; Pellwin reads files of at most 100 channels.";
    // Both checks come before the table is read, so the read below never asks for more than
    // kMaxChannels bytes.
    if (h.interval == 0 || h.interval > 32767)
        return "The file " + path + " gives a collection interval of " + IntText(h.interval) +
               " seconds; Pellwin reads files whose interval is 1 to 32767 seconds.";
    const auto n = static_cast<std::size_t>(h.numChannels);
    const std::size_t channelsGot = ReadBytes(file, h.channels.data(), n, error);
    if (error != 0)
        return ReadErrorText(path, error);
    // The message counts the bytes held in total. Example: a table of 5 channels with only 3 bytes
    // present gives 14 bytes.
    if (channelsGot < n)
        return "The file " + path + " ends inside its channel table: it lists " + IntText(h.numChannels) +
               " channels but holds only " + IntText(static_cast<long long>(kWodHeaderSize + channelsGot)) + " bytes.";
    // Start and stop are decoded only once the whole header and table have passed.
    h.startSeconds = Int32At(h.bytes.data());
    h.stopSeconds = Int32At(h.bytes.data() + 4);
    return {};
}

// Stops at the first position, counted from 1, whose channel lies above the payload's highest and
// is not the invalid marker.
std::string CheckChannelTable(const WodHeader& h, Payload payload, const std::string& path) {
    for (int j = 0; j < h.numChannels; ++j) {
        const int v = h.channels[static_cast<std::size_t>(j)];
        if (v <= HighestChannel(payload) || v == kInvalidChannel)
            continue;
        const std::string name(PayloadText(payload));
        return "The file " + path + " is no WOD file of payload " + name + ": position " + IntText(j + 1) +
               " of its channel table holds channel " + ChannelText(v) + ", which payload " + name +
               " does not have.";
    }
    return {};
}

std::string RepeatedChannelsText(const WodHeader& h, const std::string& path) {
    // A std::map keys the positions by channel, so repeated channels are named in ascending
    // channel order, each with its positions from 1 in table order; the invalid marker is left
    // out.
    std::map<int, std::vector<int>> positions;
    for (int j = 0; j < h.numChannels; ++j)
        if (const int v = h.channels[static_cast<std::size_t>(j)]; v != kInvalidChannel)
            positions[v].push_back(j + 1);
    std::string named;
    for (const auto& [channel, at] : positions) {
        if (at.size() < 2)
            continue;
        named += std::string(named.empty() ? "" : "; ") + "channel " + ChannelText(channel) + " at positions ";
        for (std::size_t i = 0; i < at.size(); ++i)
            named += (i == 0 ? "" : i + 1 == at.size() ? " and " : ", ") + IntText(at[i]);
    }
    if (named.empty())
        return {};
    return "The file " + path + " holds a channel at more than one position of its channel table: " + named +
           ". The table, check and the trend use only the first of its positions; the channel windows show the "
           "last.";
}

} // namespace pellwin
