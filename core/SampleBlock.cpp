#include "SampleBlock.h"

#include <utility>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace pellwin {

namespace {

#ifdef __linux__
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kPage = 4096;
#endif

} // namespace

void ClaimPages(std::byte* data, std::size_t bytes) {
    if (bytes == 0)
        return;
    constexpr std::uintptr_t kPageSize = 4096;
    const auto at = reinterpret_cast<std::uintptr_t>(data);
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    // The pages are made present and writable; what they hold stays as it is.
    const std::uintptr_t first = at / kPageSize * kPageSize;
    const std::uintptr_t end = (at + bytes + kPageSize - 1) / kPageSize * kPageSize;
    if (::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) == 0)
        return;
#endif
    // Otherwise a write to each page, inside the range.
    for (std::uintptr_t p = at; p < at + bytes; p = (p / kPageSize + 1) * kPageSize)
        *reinterpret_cast<volatile std::byte*>(p) = std::byte{0};
}

SampleBlock::SampleBlock(std::size_t bytes, bool claimNow) : size_(bytes) {
    if (bytes == 0)
        return;
#ifdef __linux__
    if (bytes >= kHugePage) {
        // Map a huge page more than needed, so that the data can start on a
        // huge page boundary, then give back what lies before and after it:
        // the mapping holds the data's pages and no more. Only the whole huge
        // pages are asked for as huge pages; the rest of the data stays in
        // small pages, so that a block never claims memory it does not hold.
        const std::size_t pages = (bytes + kPage - 1) / kPage * kPage;
        void* map = ::mmap(nullptr, pages + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map != MAP_FAILED) {
            const auto at = reinterpret_cast<std::uintptr_t>(map);
            const std::uintptr_t start = (at + kHugePage - 1) / kHugePage * kHugePage;
            auto* data = reinterpret_cast<std::byte*>(start);
            if (start > at)
                ::munmap(map, start - at);
            if (const std::size_t after = at + kHugePage - start; after > 0)
                ::munmap(data + pages, after);
            mapping_ = data;
            mappingBytes_ = pages;
            ::madvise(data, bytes / kHugePage * kHugePage, MADV_HUGEPAGE);
            // Claimed now, in huge pages where granted, instead of one fault
            // at a time while the files are read.
            if (claimNow)
                ClaimPages(data, bytes);
            pieces_ = Carver(data, bytes);
            return;
        }
        mappingBytes_ = 0;
    }
#endif
    heap_ = std::make_unique_for_overwrite<std::byte[]>(bytes);
    if (claimNow)
        ClaimPages(heap_.get(), bytes);
    pieces_ = Carver(heap_.get(), bytes);
}

SampleBlock::SampleBlock(SampleBlock&& other) noexcept
    : size_(std::exchange(other.size_, 0)), pieces_(std::exchange(other.pieces_, {})),
      mapping_(std::exchange(other.mapping_, nullptr)),
      mappingBytes_(std::exchange(other.mappingBytes_, 0)), heap_(std::move(other.heap_)) {}

SampleBlock& SampleBlock::operator=(SampleBlock&& other) noexcept {
    if (this != &other) {
        release();
        size_ = std::exchange(other.size_, 0);
        pieces_ = std::exchange(other.pieces_, {});
        mapping_ = std::exchange(other.mapping_, nullptr);
        mappingBytes_ = std::exchange(other.mappingBytes_, 0);
        heap_ = std::move(other.heap_);
    }
    return *this;
}

SampleBlock::~SampleBlock() { release(); }

void SampleBlock::release() noexcept {
#ifdef __linux__
    if (mapping_)
        ::munmap(mapping_, mappingBytes_);
#endif
    mapping_ = nullptr;
    heap_.reset();
    pieces_ = {};
}

} // namespace pellwin
