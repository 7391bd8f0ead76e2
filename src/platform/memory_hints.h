// src/platform/memory_hints.h: hints to the system about how a block of memory is used.
#pragma once

#include <cstddef>
#include <new>

namespace vexa {

/// Asks the system to back the whole large pages inside [data, data + size) with large pages where
/// it can. Only a hint: nothing changes when the system declines or the block holds no large page.
void AdviseLargePages(void* data, std::size_t size);

/// Memory for a large block filled once (records of every command of a file): a block of a large page
/// or more starts on a large-page boundary and is advised as above, so that filling it does not fault
/// once per small page. Smaller blocks come from operator new.
[[nodiscard]] void* AllocateLargeBlock(std::size_t size);
void FreeLargeBlock(void* data, std::size_t size) noexcept;

/// An allocator for std::vector over AllocateLargeBlock.
template <class T>
struct LargeBlockAllocator {
    using value_type = T;
    LargeBlockAllocator() = default;
    template <class U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}
    [[nodiscard]] T* allocate(std::size_t count)
    {
        if (count > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(AllocateLargeBlock(count * sizeof(T)));
    }
    void deallocate(T* data, std::size_t count) noexcept { FreeLargeBlock(data, count * sizeof(T)); }
    template <class U>
    bool operator==(const LargeBlockAllocator<U>&) const noexcept { return true; }
};

}  // namespace vexa
