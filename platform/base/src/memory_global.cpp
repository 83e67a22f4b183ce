// Global and local memory blocks (one kind here, as on 32-bit and later Windows). A fixed
// block's handle is its pointer; a moveable block's handle is the address of its record, which
// can never equal a live block pointer, and GlobalLock maps it to the data.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "memory_internal.h"
#include "win/errors.h"
#include "win/memory.h"

namespace {

struct GBlock {
    void* data;  // nullptr: a moveable block of size 0 (discarded)
    size_t size;
    size_t capacity;
    bool moveable;
    bool discardable;
    unsigned locks;
};

struct Table {
    std::mutex lock;
    std::unordered_map<HGLOBAL, GBlock*> byHandle;
    std::unordered_map<const void*, GBlock*> byData;  // moveable blocks, for GlobalHandle
};

Table& table() {
    static auto* t = new Table;  // never destroyed: blocks are freed during exit
    return *t;
}

HGLOBAL handleOf(GBlock* b) { return b->moveable ? static_cast<HGLOBAL>(b) : b->data; }

GBlock* find(Table& t, HGLOBAL h) {
    auto it = t.byHandle.find(h);
    if (it == t.byHandle.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second;
}

void forget(Table& t, GBlock* b) {
    t.byHandle.erase(handleOf(b));
    if (b->moveable && b->data) t.byData.erase(b->data);
}

void remember(Table& t, GBlock* b) {
    t.byHandle[handleOf(b)] = b;
    if (b->moveable && b->data) t.byData[b->data] = b;
}

// Resizes a block's data; `mayMove` false keeps it where it is or fails.
bool resize(GBlock* b, size_t bytes, bool mayMove, bool zero) {
    if (b->data && bytes <= b->capacity) {
        if (zero && bytes > b->size) std::memset(static_cast<char*>(b->data) + b->size, 0, bytes - b->size);
        b->size = bytes;
        return true;
    }
    if (!mayMove && b->data) return false;
    void* p = bytes > plat::memory::kMaxBlock ? nullptr : std::realloc(b->data, bytes ? bytes : 1);
    if (!p) return false;
    if (zero && bytes > b->size) std::memset(static_cast<char*>(p) + b->size, 0, bytes - b->size);
    b->data = p;
    b->size = bytes;
    b->capacity = bytes;
    return true;
}

}  // namespace

extern "C" {

HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
    auto* b = new GBlock{nullptr, dwBytes, dwBytes, (uFlags & GMEM_MOVEABLE) != 0, (uFlags & GMEM_DISCARDABLE) != 0, 0};
    if (!(b->moveable && dwBytes == 0)) {
        b->data = plat::memory::allocate(dwBytes, uFlags & GMEM_ZEROINIT);
        if (!b->data) {
            delete b;
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    }
    Table& t = table();
    std::lock_guard g(t.lock);
    remember(t, b);
    return handleOf(b);
}

HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags) {
    Table& t = table();
    std::lock_guard g(t.lock);
    GBlock* b = find(t, hMem);
    if (!b) return nullptr;
    if (uFlags & GMEM_MODIFY) {
        forget(t, b);
        if (uFlags & GMEM_MOVEABLE) b->moveable = true;
        b->discardable = (uFlags & GMEM_DISCARDABLE) != 0;
        remember(t, b);
        return handleOf(b);
    }
    const bool zero = (uFlags & GMEM_ZEROINIT) != 0;
    forget(t, b);
    bool ok;
    if (b->moveable && dwBytes == 0 && b->locks == 0) {
        std::free(b->data);  // a moveable block shrunk to nothing is discarded, its handle kept
        *b = GBlock{nullptr, 0, 0, true, b->discardable, 0};
        ok = true;
    } else {
        // A locked block stays where its holders' pointers point unless the caller allows a move;
        // a fixed block moves only when asked, since its handle is its address.
        bool mayMove = b->moveable ? (b->locks == 0 || (uFlags & GMEM_MOVEABLE)) : (uFlags & GMEM_MOVEABLE);
        ok = resize(b, dwBytes, mayMove, zero);
    }
    remember(t, b);
    if (!ok) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return handleOf(b);
}

HGLOBAL WINAPI GlobalFree(HGLOBAL hMem) {
    if (!hMem) return nullptr;
    Table& t = table();
    std::lock_guard g(t.lock);
    GBlock* b = find(t, hMem);
    if (!b) return hMem;
    forget(t, b);
    std::free(b->data);
    delete b;
    return nullptr;
}

LPVOID WINAPI GlobalLock(HGLOBAL hMem) {
    Table& t = table();
    std::lock_guard g(t.lock);
    GBlock* b = find(t, hMem);
    if (!b) return nullptr;
    if (!b->moveable) return b->data;
    if (!b->data) {
        SetLastError(ERROR_DISCARDED);
        return nullptr;
    }
    if (b->locks < GMEM_LOCKCOUNT) ++b->locks;
    return b->data;
}

BOOL WINAPI GlobalUnlock(HGLOBAL hMem) {
    Table& t = table();
    std::lock_guard g(t.lock);
    GBlock* b = find(t, hMem);
    if (!b) return FALSE;
    if (!b->moveable) return TRUE;
    if (b->locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    if (--b->locks > 0) return TRUE;
    SetLastError(NO_ERROR);
    return FALSE;
}

SIZE_T WINAPI GlobalSize(HGLOBAL hMem) {
    Table& t = table();
    std::lock_guard g(t.lock);
    GBlock* b = find(t, hMem);
    return b ? b->size : 0;
}

HGLOBAL WINAPI GlobalHandle(LPCVOID pMem) {
    Table& t = table();
    std::lock_guard g(t.lock);
    if (auto it = t.byData.find(pMem); it != t.byData.end()) return handleOf(it->second);
    if (auto it = t.byHandle.find(const_cast<void*>(pMem)); it != t.byHandle.end() && !it->second->moveable)
        return it->second->data;
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

UINT WINAPI GlobalFlags(HGLOBAL hMem) {
    Table& t = table();
    std::lock_guard g(t.lock);
    GBlock* b = find(t, hMem);
    if (!b) return GMEM_INVALID_HANDLE;
    UINT flags = b->locks & GMEM_LOCKCOUNT;
    if (b->moveable && !b->data) flags |= GMEM_DISCARDED;
    if (b->discardable) flags |= GMEM_DISCARDABLE;
    return flags;
}

HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes) {
    return GlobalAlloc((uFlags & ~UINT(LMEM_DISCARDABLE)) | ((uFlags & LMEM_DISCARDABLE) ? GMEM_DISCARDABLE : 0),
                       uBytes);
}
HLOCAL WINAPI LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags) {
    return GlobalReAlloc(hMem, uBytes,
                         (uFlags & ~UINT(LMEM_DISCARDABLE)) | ((uFlags & LMEM_DISCARDABLE) ? GMEM_DISCARDABLE : 0));
}
HLOCAL WINAPI LocalFree(HLOCAL hMem) { return GlobalFree(hMem); }
LPVOID WINAPI LocalLock(HLOCAL hMem) { return GlobalLock(hMem); }
BOOL WINAPI LocalUnlock(HLOCAL hMem) { return GlobalUnlock(hMem); }
SIZE_T WINAPI LocalSize(HLOCAL hMem) { return GlobalSize(hMem); }
HLOCAL WINAPI LocalHandle(LPCVOID pMem) { return GlobalHandle(pMem); }
UINT WINAPI LocalFlags(HLOCAL hMem) {
    UINT f = GlobalFlags(hMem);
    if (f == GMEM_INVALID_HANDLE) return LMEM_INVALID_HANDLE;
    return (f & ~UINT(GMEM_DISCARDABLE)) | ((f & GMEM_DISCARDABLE) ? LMEM_DISCARDABLE : 0);
}

}  // extern "C"
