// CObList: the doubly linked list of CObject pointers with the classic framework list's
// interface. Nodes come from blocks allocated together and go back to a free list; the list
// never owns the objects it points to.
#pragma once

#include "NetCommApi.h"

class NETCOMM_API CObject {
public:
    virtual ~CObject();
};

struct CObListNode;
typedef CObListNode* POSITION;

class NETCOMM_API CObList : public CObject {
public:
    static constexpr int kDefaultBlockSize = 10;

    explicit CObList(int blockSize = kDefaultBlockSize);
    CObList(const CObList&) = delete;
    CObList& operator=(const CObList&) = delete;
    ~CObList() override;

    void RemoveAll();
    POSITION AddHead(CObject* element);
    POSITION AddTail(CObject* element);
    // Another list's elements, in their order; a list is never added to itself.
    void AddHead(CObList* other);
    void AddTail(CObList* other);
    // The list must not be empty.
    CObject* RemoveHead();
    CObject* RemoveTail();
    void RemoveAt(POSITION position);

    // Null for an index below 0 or not below the count.
    POSITION FindIndex(int index) const;
    // The first position after `start` (from the head when start is null) holding exactly
    // `element`, or null.
    POSITION Find(CObject* element, POSITION start = nullptr) const;

    int GetCount() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }
    // The list must not be empty.
    CObject*& GetHead();
    CObject* GetHead() const;
    CObject*& GetTail();
    CObject* GetTail() const;
    POSITION GetHeadPosition() const { return m_pNodeHead; }
    POSITION GetTailPosition() const { return m_pNodeTail; }
    CObject*& GetNext(POSITION& position);
    CObject*& GetPrev(POSITION& position);
    CObject*& GetAt(POSITION position);
    void SetAt(POSITION position, CObject* element);

protected:
    // A block: the link to the block allocated before it, then block-size nodes.
    struct Block {
        Block* previous;
    };

    CObListNode* NewNode(CObListNode* previous, CObListNode* next);
    void FreeNode(CObListNode* node);

    CObListNode* m_pNodeHead;
    CObListNode* m_pNodeTail;
    int m_nCount;
    CObListNode* m_pNodeFree;
    Block* m_pBlocks;
    int m_nBlockSize;
};

struct CObListNode {
    CObListNode* pNext;
    CObListNode* pPrev;
    CObject* data;
};
