// Several WOD files from one fuzz input, for the targets that read many files
// at once: the first is the input's WOD file as it stands, the second the
// same file moved in time (its records then interleave with the first one's),
// the third the first one cut short.
#pragma once

#include "FuzzSupport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pellwin::fuzz {

// The start time in the first four bytes of a WOD file (0 when it is shorter).
inline std::int32_t StartSeconds(const std::uint8_t* body, std::size_t size) {
    std::uint32_t start = 0;
    for (std::size_t i = 0; i < 4 && i < size; ++i)
        start |= static_cast<std::uint32_t>(body[i]) << (8 * i);
    return size < 4 ? 0 : static_cast<std::int32_t>(start);
}

// Writes 1 to 3 files (`count`) into the scratch folder as NAME0.wod ...;
// `shift` moves the second file by that many seconds, `cut` (0-255) says
// how much of the third file is kept. Returns their paths.
inline std::vector<std::string> WriteWodSet(const std::string& name, const std::uint8_t* body, std::size_t size,
                                            int count, std::int32_t shift, std::uint8_t cut) {
    std::vector<std::string> paths;
    for (int k = 0; k < count; ++k) {
        std::string bytes(reinterpret_cast<const char*>(body), size);
        if (k == 1 && bytes.size() >= 4) {
            const auto start = static_cast<std::uint32_t>(StartSeconds(body, size)) + static_cast<std::uint32_t>(shift);
            for (int i = 0; i < 4; ++i)
                bytes[static_cast<std::size_t>(i)] = static_cast<char>(start >> (8 * i) & 0xFF);
        }
        if (k == 2)
            bytes.resize(bytes.size() * cut / 255);
        const std::string path = ScratchDir() + "/" + name + std::to_string(k) + ".wod";
        FUZZ_CHECK(WriteWholeFile(path, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        paths.push_back(path);
    }
    return paths;
}

// The input of a many-file target: four control bytes, then the WOD file.
// `control` bits 1-2 give the number of files (1 to 3); `spread`, a signed
// byte, times `step` seconds moves the second file; `cut` says how much of
// the third is kept. `extra` is the target's own.
struct WodSetInput {
    std::uint8_t control = 0, extra = 0, spread = 0, cut = 0;
    std::int32_t start = 0; // of the first file
    std::vector<std::string> paths;

    WodSetInput(const std::uint8_t* data, std::size_t size, const std::string& name, std::int32_t step) {
        Bytes in(data, size);
        control = in.next();
        extra = in.next();
        spread = in.next();
        cut = in.next();
        const int count = 1 + ((control >> 1) & 3) % 3;
        const auto shift = static_cast<std::int32_t>(static_cast<std::int8_t>(spread)) * step;
        start = StartSeconds(in.rest(), in.restSize());
        paths = WriteWodSet(name, in.rest(), in.restSize(), count, shift, cut);
    }
};

} // namespace pellwin::fuzz
