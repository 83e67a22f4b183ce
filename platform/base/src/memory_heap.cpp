// Heaps: each tracks its blocks with the sizes asked for, so sizes, validation and double
// frees are answered exactly, and destroying a heap frees what is left in it.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "win/plat.h"

#include "memory_internal.h"
#include "win/errors.h"
#include "win/memory.h"

namespace {

struct Block {
    size_t size;
    size_t capacity;
};

struct Heap {
    std::mutex lock;
    std::unordered_map<void*, Block> blocks;
    size_t maximum = 0;  // 0: growable
    size_t used = 0;
};

struct Heaps {
    std::mutex lock;
    std::unordered_map<HANDLE, std::shared_ptr<Heap>> live;
    std::vector<HANDLE> order;  // the created ones, oldest first
    HANDLE process = nullptr;
};

Heaps& heaps() {
    static auto* h = [] {
        auto* n = new Heaps;  // never destroyed: blocks are freed during exit
        auto heap = std::make_shared<Heap>();
        n->process = heap.get();
        n->live.emplace(n->process, std::move(heap));
        return n;
    }();
    return *h;
}

std::shared_ptr<Heap> heapFor(HANDLE h) {
    Heaps& all = heaps();
    std::lock_guard g(all.lock);
    auto it = all.live.find(h);
    if (it == all.live.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second;
}

bool fits(const Heap& heap, size_t more) {
    return heap.maximum == 0 || (more <= heap.maximum && heap.used <= heap.maximum - more);
}

}  // namespace

namespace plat::memory {

void* allocate(size_t bytes, bool zero) {
    if (bytes > kMaxBlock) return nullptr;
    void* p = zero ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
    return p;
}

}  // namespace plat::memory

namespace plat {

std::vector<HANDLE> liveCreatedHeaps() {
    Heaps& all = heaps();
    std::lock_guard g(all.lock);
    return all.order;
}

size_t heapBlockCount(HANDLE h) {
    std::shared_ptr<Heap> heap;
    {
        Heaps& all = heaps();
        std::lock_guard g(all.lock);
        auto it = all.live.find(h);
        if (it == all.live.end()) return 0;
        heap = it->second;
    }
    std::lock_guard g(heap->lock);
    return heap->blocks.size();
}

}  // namespace plat

extern "C" {

HANDLE WINAPI HeapCreate(DWORD, SIZE_T, SIZE_T dwMaximumSize) {
    auto heap = std::make_shared<Heap>();
    heap->maximum = dwMaximumSize;
    HANDLE h = heap.get();
    Heaps& all = heaps();
    std::lock_guard g(all.lock);
    all.live.emplace(h, std::move(heap));
    all.order.push_back(h);
    return h;
}

BOOL WINAPI HeapDestroy(HANDLE hHeap) {
    std::shared_ptr<Heap> heap;
    {
        Heaps& all = heaps();
        std::lock_guard g(all.lock);
        auto it = all.live.find(hHeap);
        if (it == all.live.end() || hHeap == all.process) {
            SetLastError(it == all.live.end() ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        heap = std::move(it->second);
        all.live.erase(it);
        std::erase(all.order, hHeap);
    }
    std::lock_guard g(heap->lock);
    for (auto& [p, b] : heap->blocks) std::free(p);
    heap->blocks.clear();
    return TRUE;
}

HANDLE WINAPI GetProcessHeap(void) { return heaps().process; }

LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes) {
    auto heap = heapFor(hHeap);
    if (!heap) return nullptr;
    std::lock_guard g(heap->lock);
    void* p = fits(*heap, dwBytes) ? plat::memory::allocate(dwBytes, dwFlags & HEAP_ZERO_MEMORY) : nullptr;
    if (!p) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    heap->blocks.emplace(p, Block{dwBytes, dwBytes});
    heap->used += dwBytes;
    return p;
}

LPVOID WINAPI HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes) {
    auto heap = heapFor(hHeap);
    if (!heap) return nullptr;
    std::lock_guard g(heap->lock);
    auto it = heap->blocks.find(lpMem);
    if (it == heap->blocks.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Block b = it->second;
    if (dwBytes > b.size && !fits(*heap, dwBytes - b.size)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    void* p = lpMem;
    if (dwBytes <= b.capacity) {
        it->second.size = dwBytes;
    } else if (dwFlags & HEAP_REALLOC_IN_PLACE_ONLY) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    } else {
        p = dwBytes > plat::memory::kMaxBlock ? nullptr : std::realloc(lpMem, dwBytes);
        if (!p) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        heap->blocks.erase(it);
        heap->blocks.emplace(p, Block{dwBytes, dwBytes});
    }
    if ((dwFlags & HEAP_ZERO_MEMORY) && dwBytes > b.size) std::memset(static_cast<char*>(p) + b.size, 0, dwBytes - b.size);
    heap->used = heap->used - b.size + dwBytes;
    return p;
}

BOOL WINAPI HeapFree(HANDLE hHeap, DWORD, LPVOID lpMem) {
    auto heap = heapFor(hHeap);
    if (!heap) return FALSE;
    if (!lpMem) return TRUE;
    std::lock_guard g(heap->lock);
    auto it = heap->blocks.find(lpMem);
    if (it == heap->blocks.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    heap->used -= it->second.size;
    heap->blocks.erase(it);
    std::free(lpMem);
    return TRUE;
}

SIZE_T WINAPI HeapSize(HANDLE hHeap, DWORD, LPCVOID lpMem) {
    auto heap = heapFor(hHeap);
    if (!heap) return static_cast<SIZE_T>(-1);
    std::lock_guard g(heap->lock);
    auto it = heap->blocks.find(const_cast<void*>(lpMem));
    if (it == heap->blocks.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return static_cast<SIZE_T>(-1);
    }
    return it->second.size;
}

BOOL WINAPI HeapValidate(HANDLE hHeap, DWORD, LPCVOID lpMem) {
    auto heap = heapFor(hHeap);
    if (!heap) return FALSE;
    if (!lpMem) return TRUE;
    std::lock_guard g(heap->lock);
    return heap->blocks.count(const_cast<void*>(lpMem)) ? TRUE : FALSE;
}

}  // extern "C"
