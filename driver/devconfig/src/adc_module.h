// devconfig's module state: its own handle, file path and folder, and the private heap that
// every object of the library comes from (created at load, destroyed at unload).
#pragma once

#include <windows.h>

#include <cstring>
#include <new>
#include <utility>

namespace adc {

constexpr int kMaxPath = 259;

struct AdcModule {
    HMODULE instance = nullptr;
    char path[kMaxPath + 1] = {};
    char folder[kMaxPath + 1] = {};  // the path with the file name cut off, ending in a backslash
    HANDLE heap = nullptr;
};
AdcModule& module();

// Records the module's handle, path and folder and creates the heap; false when the path cannot
// be read or the heap cannot be made.
[[nodiscard]] bool attachModule(HMODULE instance);
void detachModule();

// Copies at most `limit` bytes of `from` (null: none) and the terminator.
inline void copyText(char* to, const char* from, size_t limit) {
    const size_t n = from ? strnlen(from, limit) : 0;
    std::memcpy(to, from ? from : "", n);
    to[n] = '\0';
}

// Objects of the library live in its heap; null when it is exhausted (constructors do not throw).
template <class T, class... A> T* heapNew(A&&... args) {
    void* p = HeapAlloc(module().heap, HEAP_ZERO_MEMORY, sizeof(T));
    return p ? new (p) T(std::forward<A>(args)...) : nullptr;
}
template <class T> void heapDelete(T* p) {
    if (!p) return;
    p->~T();
    HeapFree(module().heap, 0, p);
}

}  // namespace adc
