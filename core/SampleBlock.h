// Uninitialised memory in one piece for many arrays of samples and
// summaries, handed out in turn and given back all at once.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace pellwin {

// Hands out the pieces of a stretch of memory in turn, uninitialised.
class Carver {
public:
    Carver() = default;
    Carver(std::byte* data, std::size_t size) : data_(data), size_(size) {}

    // The next `n` elements; the stretch must have room for them (bytesFor
    // says how much they need).
    template <class T>
    std::span<T> take(std::size_t n) {
        used_ = (used_ + alignof(T) - 1) / alignof(T) * alignof(T);
        T* at = reinterpret_cast<T*>(data_ + used_);
        used_ += n * sizeof(T);
        assert(used_ <= size_);
        return {at, n};
    }
    // The next `bytes` bytes as a stretch of their own, starting on the
    // strictest alignment (bytesForCarve says how much it needs).
    Carver carve(std::size_t bytes) {
        auto* at = reinterpret_cast<std::byte*>(take<std::max_align_t>(0).data());
        take<std::byte>(bytes);
        return {at, bytes};
    }

    std::byte* data() const { return data_; }
    std::size_t size() const { return size_; }

    template <class T>
    static constexpr std::size_t bytesFor(std::size_t n) {
        return n * sizeof(T) + alignof(T) - 1;
    }
    static constexpr std::size_t bytesForCarve(std::size_t bytes) { return bytes + alignof(std::max_align_t) - 1; }

private:
    std::byte* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t used_ = 0;
};

// Claims the memory pages that hold bytes [data, data + bytes) before they
// are written, in one call to the system where it offers one: a fault a page
// costs more than the zeroing of the page on a virtual machine. Writes only
// inside the range, so that threads may claim neighbouring ranges at once.
void ClaimPages(std::byte* data, std::size_t bytes);

class SampleBlock {
public:
    SampleBlock() = default;
    // Room for `bytes` bytes. A large block is taken in huge pages where the
    // system offers them, and its pages are claimed at once: faulting in fresh
    // memory a page at a time costs more than the reading that fills it
    // (bench_trend, loading). With `claimNow` false the pages are left to
    // the users of the pieces (ClaimPages), so that threads filling parts of
    // the block each claim their own part, side by side.
    explicit SampleBlock(std::size_t bytes, bool claimNow = true);
    SampleBlock(SampleBlock&& other) noexcept;
    SampleBlock& operator=(SampleBlock&& other) noexcept;
    SampleBlock(const SampleBlock&) = delete;
    SampleBlock& operator=(const SampleBlock&) = delete;
    ~SampleBlock();

    Carver& pieces() { return pieces_; }
    const Carver& pieces() const { return pieces_; }
    std::size_t size() const { return size_; }

private:
    void release() noexcept;

    std::size_t size_ = 0;
    Carver pieces_;
    void* mapping_ = nullptr;           // the system's mapping holding the data, if any
    std::size_t mappingBytes_ = 0;
    std::unique_ptr<std::byte[]> heap_; // otherwise the data lives here
};

} // namespace pellwin
