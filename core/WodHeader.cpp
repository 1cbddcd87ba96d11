#include "WodHeader.h"

#include "FileIo.h"
#include "TextForms.h"

namespace pellwin {

namespace {

std::int32_t Int32At(const std::uint8_t* p) {
    const std::uint32_t u = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                            static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    return static_cast<std::int32_t>(u);
}

} // namespace

std::size_t ReadUpTo(std::FILE* f, std::uint8_t* into, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        const std::size_t r = std::fread(into + got, 1, n - got, f);
        if (r == 0)
            break;
        got += r;
    }
    return got;
}

std::string ReadWodHeader(std::FILE* file, const std::string& path, WodHeader& h) {
    const std::size_t headerGot = ReadUpTo(file, h.bytes.data(), kWodHeaderSize);
    if (std::ferror(file))
        return "Unable to read the WOD file " + path + ": " + LastErrorText() + ".";
    if (headerGot < kWodHeaderSize)
        return "The file " + path + " is not a WOD file: it holds " + IntText(static_cast<long long>(headerGot)) +
               " bytes, fewer than the 11 bytes of a WOD header.";
    h.numChannels = h.bytes[10];
    h.interval = h.bytes[8] | h.bytes[9] << 8;
    if (h.numChannels > kMaxChannels)
        return "The file " + path + " gives " + IntText(h.numChannels) +
               " channels in each record; Pellwin reads files of at most 100 channels.";
    if (h.interval == 0 || h.interval > 32767)
        return "The file " + path + " gives a collection interval of " + IntText(h.interval) +
               " seconds; Pellwin reads files whose interval is 1 to 32767 seconds.";
    const auto n = static_cast<std::size_t>(h.numChannels);
    const std::size_t channelsGot = ReadUpTo(file, h.channels.data(), n);
    if (std::ferror(file))
        return "Unable to read the WOD file " + path + ": " + LastErrorText() + ".";
    if (channelsGot < n)
        return "The file " + path + " ends inside its channel table: it lists " + IntText(h.numChannels) +
               " channels but holds only " + IntText(static_cast<long long>(kWodHeaderSize + channelsGot)) + " bytes.";
    h.startSeconds = Int32At(h.bytes.data());
    h.stopSeconds = Int32At(h.bytes.data() + 4);
    return {};
}

} // namespace pellwin
