// What the heap and the global/local block sources share.
#pragma once

#include <cstddef>

namespace plat::memory {

// The largest block handed out. A size read from a file or a device that asks for more is
// refused with ERROR_NOT_ENOUGH_MEMORY instead of being attempted.
constexpr size_t kMaxBlock = size_t(1) << 32;

// malloc/calloc of at least one byte; nullptr beyond kMaxBlock or when memory runs out.
void* allocate(size_t bytes, bool zero);

}  // namespace plat::memory
