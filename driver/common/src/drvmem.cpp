// Driver memory blocks over the platform's global memory.
#include "drvmem.h"

#include <cstring>

void* Mem_Alloc(SIZE_T bytes) { return GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes ? bytes : 1); }

void Mem_Free(void* block) {
    if (block) GlobalFree(block);
}

SIZE_T Mem_GetSize(void* block) { return block ? GlobalSize(block) : 0; }

int Mem_FreeRecord(void* record) {
    if (!record) return 0;
    Mem_Free(record);
    return 1;
}

WCHAR* Mem_DupText(const WCHAR* text) {
    if (!text) return nullptr;
    size_t n = 0;
    while (text[n]) ++n;
    auto* copy = static_cast<WCHAR*>(Mem_Alloc((n + 1) * sizeof(WCHAR)));
    if (copy) std::memcpy(copy, text, n * sizeof(WCHAR));
    return copy;
}
