// The private heap's blocks: each allocation carries a header in front of the caller's bytes
// that names the heap it came from, so that a block is freed to its own heap and a pointer the
// family did not hand out is refused instead of freed.
#include "ps_memory.h"

#include <cstddef>
#include <cstring>

#include "ps_core.h"

namespace {

constexpr char kPsSource[] = "src\\common\\memory";
// The tag of a live block; the same in every module of the family.
constexpr DWORD kBlockTag = DWORD('D') | DWORD('p') << 8 | DWORD('Z') << 16 | DWORD('T') << 24;

struct MemBlock {
    DWORD tag;
    HANDLE heap;
    DWORD size;
    void* data;
};
static_assert(sizeof(MemBlock) == 32 && offsetof(MemBlock, heap) == 8 && offsetof(MemBlock, data) == 24,
              "the header in front of every block");

HANDLE g_heap = nullptr;

void* place(HANDLE heap, void* allocation, DWORD size) {
    auto* block = static_cast<MemBlock*>(allocation);
    block->tag = kBlockTag;
    block->heap = heap;
    block->size = size;
    block->data = block + 1;
    return block->data;
}

}  // namespace

HANDLE GetPrivateHeap() { return g_heap; }
void SetPrivateHeap(HANDLE heap) { g_heap = heap; }

BOOL MemAlloc(HANDLE heap, void** out, DWORD size) {
    if (!out || size == 0) return FALSE;
    HANDLE from = heap ? heap : g_heap;
    void* allocation = from && size <= DWORD(0xFFFFFFFF) - sizeof(MemBlock) ? HeapAlloc(from, 0, size + sizeof(MemBlock)) : nullptr;
    if (!allocation) {
        PS_LOG(kPsLogNotice, "hHeap(%08zx), dwSize(%d).\n", reinterpret_cast<size_t>(from), int(size));
        return FALSE;
    }
    *out = place(from, allocation, size);
    return TRUE;
}

BOOL MemAllocZero(void** out, DWORD size) {
    if (!out || size == 0) return FALSE;
    void* allocation =
        g_heap && size <= DWORD(0xFFFFFFFF) - sizeof(MemBlock) ? HeapAlloc(g_heap, HEAP_ZERO_MEMORY, size + sizeof(MemBlock)) : nullptr;
    if (!allocation) {
        PS_LOG(kPsLogNotice, "dwSize(%d).\n", int(size));
        return FALSE;
    }
    *out = place(g_heap, allocation, size);
    return TRUE;
}

void MemFree(void* pointer) {
    if (!pointer) return;
    auto* block = static_cast<MemBlock*>(pointer) - 1;
    MemBlock header;
    std::memcpy(&header, block, sizeof header);
    if (header.tag != kBlockTag || header.data != pointer || !header.heap) {
        PS_LOG(kPsLogInfo, "Invalid MemBlock, addr = %08zx.\n", reinterpret_cast<size_t>(block));
        return;
    }
    // A freed block's header no longer names a live block.
    block->tag = 0;
    (void)HeapFree(header.heap, 0, block);
}
