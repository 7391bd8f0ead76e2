// src/platform/memory_hints.cpp
#include "platform/memory_hints.h"

#include <sys/mman.h>

#include <cstdint>

namespace vexa {

void AdviseLargePages(void* data, std::size_t size)
{
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    constexpr std::uintptr_t kLargePage = std::uintptr_t{1} << 21;
    const std::uintptr_t from = (begin + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t to = (begin + size) & ~(kLargePage - 1);
    if (to > from)
        (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace vexa
