// src/platform/memory_hints.cpp
#include "platform/memory_hints.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace vexa {

namespace {

// Gets blocks from one of two allocators by size, and releases them by repeating the same size
// test, so no block needs a header.
constexpr std::size_t kLargePage = std::size_t{1} << 21;

}  // namespace

void AdviseLargePages(void* data, std::size_t size)
{
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // Rounds inwards: 4 MiB starting at 3 MiB advises only 4 to 6 MiB.
    const std::uintptr_t from = (begin + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t to = (begin + size) & ~(kLargePage - 1);
    // |to| can lie below |from|, and the unsigned length would wrap.
    if (to > from)
        (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

void* AllocateLargeBlock(std::size_t size)
{
    if (size < kLargePage)
        return ::operator new(size);
    // Keeps the rounding below from wrapping.
    if (size > SIZE_MAX - kLargePage)
        throw std::bad_alloc();
    // aligned_alloc wants a multiple of the alignment.
    const std::size_t rounded = (size + kLargePage - 1) & ~(kLargePage - 1);
    void* data = std::aligned_alloc(kLargePage, rounded);
    if (data == nullptr)
        throw std::bad_alloc();
    AdviseLargePages(data, rounded);
    return data;
}

void FreeLargeBlock(void* data, std::size_t size) noexcept
{
    // |size| must be the one given to AllocateLargeBlock, or the wrong release function runs.
    if (size < kLargePage)
        ::operator delete(data);
    else
        std::free(data);
}

}  // namespace vexa
