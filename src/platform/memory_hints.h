// src/platform/memory_hints.h: hints to the system about how a block of memory is used.
#pragma once

#include <cstddef>

namespace vexa {

/// Asks the system to back the whole large pages inside [data, data + size) with large pages where
/// it can. Only a hint: nothing changes when the system declines or the block holds no large page.
void AdviseLargePages(void* data, std::size_t size);

}  // namespace vexa
