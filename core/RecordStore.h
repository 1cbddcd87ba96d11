// The raw records of one WOD file, as the reader stores them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace pellwin {

// The raw records of one WOD file: recordCount records of recordBytes bytes,
// kept back to back in one buffer and converted only when shown, drawn or
// exported.
class RecordStore {
public:
    int recordBytes() const { return recordBytes_; }
    int size() const { return count_; }
    std::span<const std::uint8_t> record(int k) const {
        return {bytes_.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(recordBytes_),
                static_cast<std::size_t>(recordBytes_)};
    }
    // Raw sample bytes of channel position j (counted from 1) in record k.
    std::uint8_t low(int k, int j) const { return bytes_[offset(k, j)]; }
    std::uint8_t high(int k, int j) const { return bytes_[offset(k, j) + 1]; }

    // Takes `count` records of `recordBytes` bytes, back to back at the start
    // of `bytes` (which may be longer). The buffer it held before is kept as
    // the spare for the next read, so that reading file after file reuses the
    // same two buffers instead of allocating and clearing new memory.
    void adopt(int recordBytes, std::vector<std::uint8_t>&& bytes, int count) {
        recordBytes_ = recordBytes;
        count_ = count;
        spare_ = std::move(bytes_);
        bytes_ = std::move(bytes);
    }
    // A buffer to read the next file into; give it back with returnSpare()
    // when that read does not complete.
    std::vector<std::uint8_t> takeSpare() { return std::move(spare_); }
    void returnSpare(std::vector<std::uint8_t>&& bytes) { spare_ = std::move(bytes); }

private:
    std::size_t offset(int k, int j) const {
        return static_cast<std::size_t>(k) * static_cast<std::size_t>(recordBytes_) + 2u * static_cast<std::size_t>(j - 1);
    }
    int recordBytes_ = 0;
    int count_ = 0;
    std::vector<std::uint8_t> bytes_;
    std::vector<std::uint8_t> spare_;
};

} // namespace pellwin
