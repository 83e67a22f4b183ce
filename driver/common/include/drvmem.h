// The driver's memory blocks: zero-filled global memory that the receiver frees. Records,
// texts and lists that the common library hands out all come from here.
#pragma once

#include <windows.h>

// A zero-filled block of `bytes` (at least 1), or null.
void* Mem_Alloc(SIZE_T bytes);
// Frees a block; a null pointer is ignored.
void Mem_Free(void* block);
// 1 after releasing the block, 0 for a null one: the release routine of plain records.
int Mem_FreeRecord(void* record);
// The size of a block (0 when it is not one).
SIZE_T Mem_GetSize(void* block);
// A new copy of a UTF-16 string (null for a null string).
WCHAR* Mem_DupText(const WCHAR* text);
