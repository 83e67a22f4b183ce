// The list's nodes live in blocks of m_nBlockSize; an emptied list frees all of them at once,
// so a list that is filled and drained holds no memory afterwards.
#include "ObList.h"

#include <cassert>
#include <cstdlib>
#include <new>

CObject::~CObject() = default;

CObList::CObList(int blockSize)
    : m_pNodeHead(nullptr), m_pNodeTail(nullptr), m_nCount(0), m_pNodeFree(nullptr), m_pBlocks(nullptr),
      m_nBlockSize(blockSize > 0 ? blockSize : kDefaultBlockSize) {}

CObList::~CObList() { RemoveAll(); }

void CObList::RemoveAll() {
    while (m_pBlocks) {
        Block* previous = m_pBlocks->previous;
        ::operator delete(m_pBlocks);
        m_pBlocks = previous;
    }
    m_pNodeHead = m_pNodeTail = m_pNodeFree = nullptr;
    m_nCount = 0;
}

CObListNode* CObList::NewNode(CObListNode* previous, CObListNode* next) {
    if (!m_pNodeFree) {
        void* memory = ::operator new(sizeof(Block) + sizeof(CObListNode) * size_t(m_nBlockSize));
        Block* block = static_cast<Block*>(memory);
        block->previous = m_pBlocks;
        m_pBlocks = block;
        auto* nodes = reinterpret_cast<CObListNode*>(block + 1);
        // Chained so that the block's first node is handed out first.
        for (int i = m_nBlockSize - 1; i >= 0; --i) {
            nodes[i].pNext = m_pNodeFree;
            m_pNodeFree = &nodes[i];
        }
    }
    CObListNode* node = m_pNodeFree;
    m_pNodeFree = node->pNext;
    node->pPrev = previous;
    node->pNext = next;
    node->data = nullptr;
    ++m_nCount;
    return node;
}

void CObList::FreeNode(CObListNode* node) {
    node->pNext = m_pNodeFree;
    m_pNodeFree = node;
    if (--m_nCount == 0) RemoveAll();
}

POSITION CObList::AddHead(CObject* element) {
    CObListNode* node = NewNode(nullptr, m_pNodeHead);
    node->data = element;
    if (m_pNodeHead) m_pNodeHead->pPrev = node;
    else m_pNodeTail = node;
    m_pNodeHead = node;
    return node;
}

POSITION CObList::AddTail(CObject* element) {
    CObListNode* node = NewNode(m_pNodeTail, nullptr);
    node->data = element;
    if (m_pNodeTail) m_pNodeTail->pNext = node;
    else m_pNodeHead = node;
    m_pNodeTail = node;
    return node;
}

void CObList::AddHead(CObList* other) {
    assert(other != this && "a list is not added to itself");
    if (!other || other == this) return;
    for (POSITION p = other->m_pNodeTail; p; p = p->pPrev) AddHead(p->data);
}

void CObList::AddTail(CObList* other) {
    assert(other != this && "a list is not added to itself");
    if (!other || other == this) return;
    for (POSITION p = other->m_pNodeHead; p; p = p->pNext) AddTail(p->data);
}

CObject* CObList::RemoveHead() {
    assert(m_pNodeHead && "RemoveHead of an empty list");
    CObListNode* node = m_pNodeHead;
    CObject* element = node->data;
    m_pNodeHead = node->pNext;
    if (m_pNodeHead) m_pNodeHead->pPrev = nullptr;
    else m_pNodeTail = nullptr;
    FreeNode(node);
    return element;
}

CObject* CObList::RemoveTail() {
    assert(m_pNodeTail && "RemoveTail of an empty list");
    CObListNode* node = m_pNodeTail;
    CObject* element = node->data;
    m_pNodeTail = node->pPrev;
    if (m_pNodeTail) m_pNodeTail->pNext = nullptr;
    else m_pNodeHead = nullptr;
    FreeNode(node);
    return element;
}

void CObList::RemoveAt(POSITION node) {
    if (!node) return;
    if (node == m_pNodeHead) m_pNodeHead = node->pNext;
    else node->pPrev->pNext = node->pNext;
    if (node == m_pNodeTail) m_pNodeTail = node->pPrev;
    else node->pNext->pPrev = node->pPrev;
    FreeNode(node);
}

POSITION CObList::FindIndex(int index) const {
    if (index < 0 || index >= m_nCount) return nullptr;
    POSITION p = m_pNodeHead;
    while (index-- > 0) p = p->pNext;
    return p;
}

POSITION CObList::Find(CObject* element, POSITION start) const {
    for (POSITION p = start ? start->pNext : m_pNodeHead; p; p = p->pNext)
        if (p->data == element) return p;
    return nullptr;
}

CObject*& CObList::GetHead() { return m_pNodeHead->data; }
CObject* CObList::GetHead() const { return m_pNodeHead->data; }
CObject*& CObList::GetTail() { return m_pNodeTail->data; }
CObject* CObList::GetTail() const { return m_pNodeTail->data; }

CObject*& CObList::GetNext(POSITION& position) {
    CObListNode* node = position;
    position = node->pNext;
    return node->data;
}

CObject*& CObList::GetPrev(POSITION& position) {
    CObListNode* node = position;
    position = node->pPrev;
    return node->data;
}

CObject*& CObList::GetAt(POSITION position) { return position->data; }
void CObList::SetAt(POSITION position, CObject* element) { position->data = element; }
