// Memory from the C library's allocator with an owner that frees it, for temporary buffers and
// for records under construction. Records kept in host memory hold plain pointers instead.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace corvantix {

struct FreeWithC {
  void operator()(void* memory) const noexcept { std::free(memory); }
};

template <typename T>
using HeapPointer = std::unique_ptr<T, FreeWithC>;

// count uncleared elements of a trivial type, or null when there is no memory.
template <typename T>
HeapPointer<T[]> allocateHeapArray(std::size_t count) {
  return HeapPointer<T[]>(static_cast<T*>(std::malloc(count * sizeof(T))));
}

}  // namespace corvantix
