// The driver's one list kind, the property sheets' and the fax recipients the common library
// saves with the private blocks: a singly linked list whose newest node is its head. Nodes
// carry two 64-bit keys and a pointer to the caller's element, which the list never owns.
// Positions count in insertion order: 0 is the oldest node.
#pragma once

#include <windows.h>

struct UiListNode {
    UINT64 key;
    UINT64 subkey;
    UiListNode* next;  // the next older node
    void* data;
};

struct UiList {
    INT32 count;  // -1 reads as empty for the positional operations
    UiListNode* head;
};

// A subkey argument that matches every subkey.
inline constexpr UINT64 kUiListAnySubkey = 0xFFFF;

UiList* UiList_Create();
// 1, or 0 for a null list or data or without memory (nothing changes then).
[[nodiscard]] int UiList_Push(UiList* list, UINT64 key, UINT64 subkey, void* data);
// The first node from the head with that key and subkey; *previous the node before it.
UiListNode* UiList_FindNode(UiList* list, UINT64 key, UINT64 subkey, UiListNode** previous);
void* UiList_Find(UiList* list, UINT64 key, UINT64 subkey);
[[nodiscard]] int UiList_Remove(UiList* list, UINT64 key, UINT64 subkey);
// Frees the nodes and the head and clears *list; 0 only for a null pointer.
int UiList_Destroy(UiList** list);
void* UiList_First(UiList* list, UiListNode** cursor);
void* UiList_Next(UiListNode* node, UiListNode** cursor);
void* UiList_At(UiList* list, INT32 position);
[[nodiscard]] int UiList_RemoveAt(UiList* list, INT32 position);
[[nodiscard]] int UiList_InsertAt(UiList* list, INT32 position, UINT64 key, UINT64 subkey, void* data);
// The number of nodes, or -1 for a null list.
[[nodiscard]] INT32 UiList_Count(const UiList* list);
