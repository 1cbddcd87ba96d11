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

SampleBlock::SampleBlock(std::size_t bytes) : size_(bytes) {
    if (bytes == 0)
        return;
#ifdef __linux__
    if (bytes >= kHugePage / 2) {
        // Map a huge page more than needed, so that the data can start on a
        // huge page boundary.
        const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        mappingBytes_ = rounded + kHugePage;
        void* map = ::mmap(nullptr, mappingBytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map != MAP_FAILED) {
            mapping_ = map;
            const auto at = reinterpret_cast<std::uintptr_t>(map);
            auto* data = reinterpret_cast<std::byte*>((at + kHugePage - 1) / kHugePage * kHugePage);
            ::madvise(data, rounded, MADV_HUGEPAGE);
            // One write a page claims them all now, in huge pages where
            // granted, instead of one fault at a time while the files are read.
            for (std::size_t offset = 0; offset < bytes; offset += kPage)
                data[offset] = std::byte{0};
            pieces_ = Carver(data, bytes);
            return;
        }
        mappingBytes_ = 0;
    }
#endif
    heap_ = std::make_unique_for_overwrite<std::byte[]>(bytes);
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
