#include "ui_list.h"

namespace {

template <class T>
T* newBlock() {
    return static_cast<T*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(T)));
}

void freeBlock(void* block) {
    if (block) GlobalFree(block);
}

// The node at `position` in insertion order, with the one before it from the head.
UiListNode* nodeAt(UiList* list, INT32 position, UiListNode** newer) {
    if (newer) *newer = nullptr;
    if (!list || list->count == -1 || position < 0 || list->count < position + 1) return nullptr;
    UiListNode* node = list->head;
    for (INT32 steps = list->count - 1 - position; node && steps > 0; --steps) {
        if (newer) *newer = node;
        node = node->next;
    }
    return node;
}

}  // namespace

UiList* UiList_Create() { return newBlock<UiList>(); }

int UiList_Push(UiList* list, UINT64 key, UINT64 subkey, void* data) {
    if (!list || !data) return 0;
    UiListNode* node = newBlock<UiListNode>();
    if (!node) return 0;
    *node = UiListNode{key, subkey, list->head, data};
    list->head = node;
    ++list->count;
    return 1;
}

UiListNode* UiList_FindNode(UiList* list, UINT64 key, UINT64 subkey, UiListNode** previous) {
    if (previous) *previous = nullptr;
    if (!list) return nullptr;
    for (UiListNode* node = list->head; node; node = node->next) {
        if (node->key == key && (subkey == kUiListAnySubkey || node->subkey == subkey)) return node;
        if (previous) *previous = node;
    }
    return nullptr;
}

void* UiList_Find(UiList* list, UINT64 key, UINT64 subkey) {
    UiListNode* node = UiList_FindNode(list, key, subkey, nullptr);
    return node ? node->data : nullptr;
}

int UiList_Remove(UiList* list, UINT64 key, UINT64 subkey) {
    UiListNode* previous = nullptr;
    UiListNode* node = UiList_FindNode(list, key, subkey, &previous);
    if (!node) return 0;
    (previous ? previous->next : list->head) = node->next;
    freeBlock(node);
    --list->count;
    return 1;
}

int UiList_Destroy(UiList** list) {
    if (!list) return 0;
    if (*list) {
        for (UiListNode* node = (*list)->head; node;) {
            UiListNode* older = node->next;
            freeBlock(node);
            node = older;
        }
        freeBlock(*list);
        *list = nullptr;
    }
    return 1;
}

void* UiList_First(UiList* list, UiListNode** cursor) {
    if (!list || !list->head) return nullptr;
    if (cursor) *cursor = list->head->next;
    return list->head->data;
}

void* UiList_Next(UiListNode* node, UiListNode** cursor) {
    if (!node) return nullptr;
    if (cursor) *cursor = node->next;
    return node->data;
}

void* UiList_At(UiList* list, INT32 position) {
    UiListNode* node = nodeAt(list, position, nullptr);
    return node ? node->data : nullptr;
}

int UiList_RemoveAt(UiList* list, INT32 position) {
    UiListNode* newer = nullptr;
    UiListNode* node = nodeAt(list, position, &newer);
    if (!node) return 0;
    (newer ? newer->next : list->head) = node->next;
    freeBlock(node);
    --list->count;
    return 1;
}

int UiList_InsertAt(UiList* list, INT32 position, UINT64 key, UINT64 subkey, void* data) {
    UiListNode* holder = nodeAt(list, position, nullptr);
    if (!holder) return 0;
    UiListNode* node = newBlock<UiListNode>();
    if (!node) return 0;
    // Older than the node that held the position: it and every newer node move up by one.
    *node = UiListNode{key, subkey, holder->next, data};
    holder->next = node;
    ++list->count;
    return 1;
}

INT32 UiList_Count(const UiList* list) { return list ? list->count : -1; }
