// The private heap of a module of the PostScript plug-in family: every object and buffer of the
// family comes from it, each behind a header that MemFree checks before freeing.
#pragma once

#include <windows.h>

#include <new>

// Where the core keeps the heap it made at attach; null before and after.
HANDLE GetPrivateHeap();
void SetPrivateHeap(HANDLE heap);

// `size` bytes from `heap` (the private heap when null), not cleared. 0 without allocating for a
// missing out pointer or a size of 0; 0 and a NOTICE log line when the heap refuses.
BOOL MemAlloc(HANDLE heap, void** out, DWORD size);
// The same, cleared, from the private heap.
BOOL MemAllocZero(void** out, DWORD size);
// Frees a block of the family; a null pointer does nothing, a pointer whose header does not
// check is logged ("Invalid MemBlock") and not freed.
void MemFree(void* pointer);

// An object of the family made on the private heap and destroyed through its own destructor.
template <class T, class... Args>
T* PsNew(Args&&... args) {
    void* place = nullptr;
    if (!MemAllocZero(&place, DWORD(sizeof(T)))) return nullptr;
    return new (place) T(static_cast<Args&&>(args)...);
}
template <class T>
void PsDelete(T* object) {
    if (!object) return;
    object->~T();
    MemFree(object);
}
