// The class library's collections: the templates CArray (a growable array that grows by a set
// step), CMap (a hash map of chained buckets whose associations come from blocks of a set size),
// the doubly linked list under CObList and CPtrList, CTypedPtrArray over a pointer array, and the
// concrete lists and arrays. Part of afx.h, after CObject and CString.
#pragma once

#include <cassert>
#include <new>
#include <type_traits>
#include <utility>

struct AfxPosition_;
// Where an element of a list or map is; null past the end.
typedef AfxPosition_* POSITION;

// --- CArray ---
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() = default;
    CArray(const CArray&) = delete;
    CArray& operator=(const CArray&) = delete;
    ~CArray() override { SetSize(0); }

    INT_PTR GetSize() const { return m_nSize; }
    INT_PTR GetCount() const { return m_nSize; }
    BOOL IsEmpty() const { return m_nSize == 0; }
    INT_PTR GetUpperBound() const { return m_nSize - 1; }

    // Elements past the old size are value-initialised, those past the new one destroyed; the
    // storage grows by nGrowBy elements at a time (0: by an eighth of the size, 4 to 1024;
    // -1 keeps the step set before). Size 0 frees the storage.
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1);
    void FreeExtra();
    void RemoveAll() { SetSize(0); }

    // The index must lie inside the array.
    const TYPE& GetAt(INT_PTR nIndex) const { return m_pData[Checked(nIndex)]; }
    TYPE& GetAt(INT_PTR nIndex) { return m_pData[Checked(nIndex)]; }
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { m_pData[Checked(nIndex)] = newElement; }
    const TYPE& ElementAt(INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& ElementAt(INT_PTR nIndex) { return GetAt(nIndex); }
    const TYPE* GetData() const { return m_pData; }
    TYPE* GetData() { return m_pData; }
    const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return GetAt(nIndex); }

    // The array grows to hold the index when it does not yet.
    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement);
    // The new element's index.
    INT_PTR Add(ARG_TYPE newElement) {
        const INT_PTR n = m_nSize;
        SetAtGrow(n, newElement);
        return n;
    }
    // The index of the first element appended.
    INT_PTR Append(const CArray& src);
    void Copy(const CArray& src);
    // nCount copies of the element before nIndex (at the end when nIndex is past it, the gap
    // value-initialised); the elements after it keep their order.
    void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1);
    void InsertAt(INT_PTR nStartIndex, const CArray* pNewArray);
    // The range must lie inside the array; the elements after it keep their order.
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1);

protected:
    INT_PTR Checked(INT_PTR nIndex) const {
        assert(nIndex >= 0 && nIndex < m_nSize && "array index inside the array");
        return nIndex;
    }
    void Reallocate(INT_PTR nNewMax);

    TYPE* m_pData = nullptr;
    INT_PTR m_nSize = 0;
    INT_PTR m_nMaxSize = 0;
    INT_PTR m_nGrowBy = 0;
};

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Reallocate(INT_PTR nNewMax) {
    TYPE* fresh = static_cast<TYPE*>(::operator new(sizeof(TYPE) * size_t(nNewMax)));
    for (INT_PTR i = 0; i < m_nSize; ++i) {
        new (fresh + i) TYPE(std::move(m_pData[i]));
        m_pData[i].~TYPE();
    }
    ::operator delete(m_pData);
    m_pData = fresh;
    m_nMaxSize = nNewMax;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetSize(INT_PTR nNewSize, INT_PTR nGrowBy) {
    assert(nNewSize >= 0 && "array size not negative");
    if (nGrowBy >= 0) m_nGrowBy = nGrowBy;
    if (nNewSize <= 0) {
        for (INT_PTR i = 0; i < m_nSize; ++i) m_pData[i].~TYPE();
        ::operator delete(m_pData);
        m_pData = nullptr;
        m_nSize = m_nMaxSize = 0;
        return;
    }
    if (nNewSize > m_nMaxSize) {
        INT_PTR nNewMax;
        if (!m_pData) {
            nNewMax = nNewSize > m_nGrowBy ? nNewSize : m_nGrowBy;
        } else {
            INT_PTR step = m_nGrowBy;
            if (step == 0) {
                step = m_nSize / 8;
                step = step < 4 ? 4 : (step > 1024 ? 1024 : step);
            }
            nNewMax = m_nMaxSize + step > nNewSize ? m_nMaxSize + step : nNewSize;
        }
        Reallocate(nNewMax);
    }
    for (INT_PTR i = m_nSize; i < nNewSize; ++i) new (m_pData + i) TYPE();
    for (INT_PTR i = nNewSize; i < m_nSize; ++i) m_pData[i].~TYPE();
    m_nSize = nNewSize;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::FreeExtra() {
    if (m_nSize == m_nMaxSize) return;
    if (m_nSize == 0) return SetSize(0);
    Reallocate(m_nSize);
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement) {
    assert(nIndex >= 0 && "array index not negative");
    if (nIndex >= m_nSize) {
        // The element may live in this array, whose storage the growth moves.
        TYPE copy(newElement);
        SetSize(nIndex + 1);
        m_pData[nIndex] = std::move(copy);
        return;
    }
    m_pData[nIndex] = newElement;
}

template <class TYPE, class ARG_TYPE>
INT_PTR CArray<TYPE, ARG_TYPE>::Append(const CArray& src) {
    assert(this != &src && "an array is not appended to itself");
    const INT_PTR first = m_nSize;
    SetSize(m_nSize + src.m_nSize);
    for (INT_PTR i = 0; i < src.m_nSize; ++i) m_pData[first + i] = src.m_pData[i];
    return first;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Copy(const CArray& src) {
    if (this == &src) return;
    SetSize(src.m_nSize);
    for (INT_PTR i = 0; i < src.m_nSize; ++i) m_pData[i] = src.m_pData[i];
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount) {
    assert(nIndex >= 0 && nCount > 0 && "an insertion inside or after the array");
    if (nIndex < 0 || nCount <= 0) return;
    TYPE copy(newElement);
    if (nIndex >= m_nSize) {
        SetSize(nIndex + nCount);
    } else {
        const INT_PTR oldSize = m_nSize;
        SetSize(m_nSize + nCount);
        for (INT_PTR i = oldSize - 1; i >= nIndex; --i) m_pData[i + nCount] = std::move(m_pData[i]);
    }
    for (INT_PTR i = 0; i < nCount; ++i) m_pData[nIndex + i] = copy;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(INT_PTR nStartIndex, const CArray* pNewArray) {
    assert(pNewArray && pNewArray != this && "another array inserted");
    if (!pNewArray || pNewArray == this || pNewArray->m_nSize == 0) return;
    InsertAt(nStartIndex, pNewArray->m_pData[0], pNewArray->m_nSize);
    for (INT_PTR i = 1; i < pNewArray->m_nSize; ++i) m_pData[nStartIndex + i] = pNewArray->m_pData[i];
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::RemoveAt(INT_PTR nIndex, INT_PTR nCount) {
    assert(nIndex >= 0 && nCount >= 0 && nIndex + nCount <= m_nSize && "a range inside the array");
    if (nIndex < 0 || nCount <= 0 || nIndex + nCount > m_nSize) return;
    for (INT_PTR i = nIndex; i + nCount < m_nSize; ++i) m_pData[i] = std::move(m_pData[i + nCount]);
    for (INT_PTR i = m_nSize - nCount; i < m_nSize; ++i) m_pData[i].~TYPE();
    m_nSize -= nCount;
}

// --- Hashing and comparing keys ---
// A key's hash: numbers and pointers by their value without the low four bits, texts by the
// library's multiplicative sum. A program may specialise it for a key type of its own.
template <class ARG_KEY>
inline UINT HashKey(ARG_KEY key) {
    static_assert(std::is_integral_v<std::remove_cv_t<std::remove_reference_t<ARG_KEY>>> ||
                      std::is_pointer_v<std::remove_cv_t<std::remove_reference_t<ARG_KEY>>>,
                  "HashKey needs a specialisation for this key type");
    return UINT(DWORD_PTR(key) >> 4);
}
template <>
inline UINT HashKey<LPCWSTR>(LPCWSTR key) {
    UINT nHash = 0;
    while (key && *key) nHash = (nHash << 5) + nHash + UINT(*key++);
    return nHash;
}
template <>
inline UINT HashKey<const CString&>(const CString& key) {
    return HashKey<LPCWSTR>(key.GetString());
}

template <class TYPE, class ARG_TYPE>
inline BOOL CompareElements(const TYPE* pElement1, const ARG_TYPE* pElement2) {
    return *pElement1 == *pElement2;
}

// Blocks of nodes: each block is the link to the block made before it, then its nodes.
struct CPlex {
    CPlex* pNext;
    void* data() { return this + 1; }
    // A block of nMax elements of cbElement bytes, put before `head`.
    static CPlex* Create(CPlex*& head, size_t nMax, size_t cbElement) {
        CPlex* p = static_cast<CPlex*>(::operator new(sizeof(CPlex) + nMax * cbElement));
        p->pNext = head;
        head = p;
        return p;
    }
    void FreeDataChain() {
        for (CPlex* p = this; p;) {
            CPlex* next = p->pNext;
            ::operator delete(p);
            p = next;
        }
    }
};

// --- CMap ---
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
protected:
    struct CAssoc {
        CAssoc* pNext;
        UINT nHashValue;
        KEY key;
        VALUE value;
    };

public:
    static constexpr UINT kDefaultHashSize = 17;

    // Associations come from blocks of nBlockSize (10 unless given).
    explicit CMap(INT_PTR nBlockSize = 10) : m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {}
    CMap(const CMap&) = delete;
    CMap& operator=(const CMap&) = delete;
    ~CMap() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    // FALSE, rValue unchanged, when the key is not in the map.
    BOOL Lookup(ARG_KEY key, VALUE& rValue) const {
        const CAssoc* a = GetAssocAt(key);
        if (!a) return FALSE;
        rValue = a->value;
        return TRUE;
    }
    // The value of the key, a new value-initialised one when the key was not in the map.
    VALUE& operator[](ARG_KEY key);
    void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }
    // FALSE when the key was not in the map.
    BOOL RemoveKey(ARG_KEY key);
    void RemoveAll();

    // Every association once, bucket by bucket, each bucket's newest first.
    POSITION GetStartPosition() const { return reinterpret_cast<POSITION>(FirstFrom(0)); }
    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const;

    UINT GetHashTableSize() const { return m_nHashTableSize; }
    // The number of buckets (a prime such as 17 spreads keys best). The table is made now when
    // bAllocNow, else at the first insertion; associations already held are spread anew.
    void InitHashTable(UINT nHashSize, BOOL bAllocNow = TRUE);

protected:
    CAssoc* GetAssocAt(ARG_KEY key) const;
    CAssoc* FirstFrom(UINT bucket) const;
    CAssoc* NewAssoc(ARG_KEY key);
    void FreeAssoc(CAssoc* pAssoc);

    CAssoc** m_pHashTable = nullptr;
    UINT m_nHashTableSize = kDefaultHashSize;
    INT_PTR m_nCount = 0;
    CAssoc* m_pFreeList = nullptr;
    CPlex* m_pBlocks = nullptr;
    INT_PTR m_nBlockSize;
};

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::InitHashTable(UINT nHashSize, BOOL bAllocNow) {
    assert(nHashSize > 0 && "a hash table of at least one bucket");
    if (nHashSize == 0) return;
    CAssoc** fresh = nullptr;
    if (bAllocNow || m_nCount > 0) {
        fresh = new CAssoc*[nHashSize];
        for (UINT i = 0; i < nHashSize; ++i) fresh[i] = nullptr;
    }
    if (m_pHashTable) {
        for (UINT b = 0; b < m_nHashTableSize; ++b) {
            for (CAssoc* a = m_pHashTable[b]; a;) {
                CAssoc* next = a->pNext;
                CAssoc*& head = fresh[a->nHashValue % nHashSize];
                a->pNext = head;
                head = a;
                a = next;
            }
        }
        delete[] m_pHashTable;
    }
    m_pHashTable = fresh;
    m_nHashTableSize = nHashSize;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
typename CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::CAssoc* CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::GetAssocAt(
    ARG_KEY key) const {
    if (!m_pHashTable) return nullptr;
    const UINT hash = HashKey<ARG_KEY>(key);
    for (CAssoc* a = m_pHashTable[hash % m_nHashTableSize]; a; a = a->pNext)
        if (a->nHashValue == hash && CompareElements(&a->key, &key)) return a;
    return nullptr;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
typename CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::CAssoc* CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::FirstFrom(
    UINT bucket) const {
    if (!m_pHashTable) return nullptr;
    for (UINT b = bucket; b < m_nHashTableSize; ++b)
        if (m_pHashTable[b]) return m_pHashTable[b];
    return nullptr;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
typename CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::CAssoc* CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::NewAssoc(
    ARG_KEY key) {
    if (!m_pFreeList) {
        CPlex* block = CPlex::Create(m_pBlocks, size_t(m_nBlockSize), sizeof(CAssoc));
        // Chained so that the block's first association is handed out first.
        CAssoc* nodes = static_cast<CAssoc*>(block->data());
        for (INT_PTR i = m_nBlockSize - 1; i >= 0; --i) {
            nodes[i].pNext = m_pFreeList;
            m_pFreeList = &nodes[i];
        }
    }
    CAssoc* a = m_pFreeList;
    CAssoc* next = a->pNext;
    new (&a->key) KEY(key);
    new (&a->value) VALUE();
    m_pFreeList = next;
    ++m_nCount;
    return a;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::FreeAssoc(CAssoc* a) {
    a->value.~VALUE();
    a->key.~KEY();
    a->pNext = m_pFreeList;
    m_pFreeList = a;
    // An emptied map gives its blocks back.
    if (--m_nCount == 0) RemoveAll();
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
VALUE& CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::operator[](ARG_KEY key) {
    if (CAssoc* found = GetAssocAt(key)) return found->value;
    if (!m_pHashTable) InitHashTable(m_nHashTableSize);
    const UINT hash = HashKey<ARG_KEY>(key);
    CAssoc* a = NewAssoc(key);
    a->nHashValue = hash;
    CAssoc*& head = m_pHashTable[hash % m_nHashTableSize];
    a->pNext = head;
    head = a;
    return a->value;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
BOOL CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::RemoveKey(ARG_KEY key) {
    if (!m_pHashTable) return FALSE;
    const UINT hash = HashKey<ARG_KEY>(key);
    for (CAssoc** link = &m_pHashTable[hash % m_nHashTableSize]; *link; link = &(*link)->pNext) {
        CAssoc* a = *link;
        if (a->nHashValue == hash && CompareElements(&a->key, &key)) {
            *link = a->pNext;
            FreeAssoc(a);
            return TRUE;
        }
    }
    return FALSE;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::RemoveAll() {
    if (m_pHashTable) {
        for (UINT b = 0; b < m_nHashTableSize; ++b)
            for (CAssoc* a = m_pHashTable[b]; a; a = a->pNext) {
                a->value.~VALUE();
                a->key.~KEY();
            }
        delete[] m_pHashTable;
        m_pHashTable = nullptr;
    }
    m_nCount = 0;
    m_pFreeList = nullptr;
    if (m_pBlocks) m_pBlocks->FreeDataChain();
    m_pBlocks = nullptr;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const {
    CAssoc* a = reinterpret_cast<CAssoc*>(rNextPosition);
    assert(a && "a position inside the map");
    rKey = a->key;
    rValue = a->value;
    CAssoc* next = a->pNext ? a->pNext : FirstFrom(a->nHashValue % m_nHashTableSize + 1);
    rNextPosition = reinterpret_cast<POSITION>(next);
}

// --- The doubly linked list under CObList and CPtrList ---
template <class TYPE>
class CListOfPointers : public CObject {
protected:
    struct CNode {
        CNode* pNext;
        CNode* pPrev;
        TYPE data;
    };
    // A block: the link to the block allocated before it, then block-size nodes.
    struct Block {
        Block* previous;
    };

public:
    static constexpr int kDefaultBlockSize = 10;

    explicit CListOfPointers(int blockSize = kDefaultBlockSize)
        : m_nBlockSize(blockSize > 0 ? blockSize : kDefaultBlockSize) {}
    CListOfPointers(const CListOfPointers&) = delete;
    CListOfPointers& operator=(const CListOfPointers&) = delete;
    ~CListOfPointers() override { RemoveAll(); }

    // Empties the list and frees every block (the elements themselves are the caller's).
    void RemoveAll() {
        while (m_pBlocks) {
            Block* previous = m_pBlocks->previous;
            ::operator delete(m_pBlocks);
            m_pBlocks = previous;
        }
        m_pNodeHead = m_pNodeTail = m_pNodeFree = nullptr;
        m_nCount = 0;
    }
    POSITION AddHead(TYPE element) {
        CNode* node = NewNode(nullptr, m_pNodeHead);
        node->data = element;
        if (m_pNodeHead) m_pNodeHead->pPrev = node;
        else m_pNodeTail = node;
        m_pNodeHead = node;
        return Pos(node);
    }
    POSITION AddTail(TYPE element) {
        CNode* node = NewNode(m_pNodeTail, nullptr);
        node->data = element;
        if (m_pNodeTail) m_pNodeTail->pNext = node;
        else m_pNodeHead = node;
        m_pNodeTail = node;
        return Pos(node);
    }
    // Another list's elements, in their order; a list is never added to itself.
    void AddHead(CListOfPointers* other) {
        assert(other != this && "a list is not added to itself");
        if (!other || other == this) return;
        for (CNode* p = other->m_pNodeTail; p; p = p->pPrev) AddHead(p->data);
    }
    void AddTail(CListOfPointers* other) {
        assert(other != this && "a list is not added to itself");
        if (!other || other == this) return;
        for (CNode* p = other->m_pNodeHead; p; p = p->pNext) AddTail(p->data);
    }
    // The list must not be empty.
    TYPE RemoveHead() {
        assert(m_pNodeHead && "RemoveHead of an empty list");
        CNode* node = m_pNodeHead;
        TYPE element = node->data;
        m_pNodeHead = node->pNext;
        if (m_pNodeHead) m_pNodeHead->pPrev = nullptr;
        else m_pNodeTail = nullptr;
        FreeNode(node);
        return element;
    }
    TYPE RemoveTail() {
        assert(m_pNodeTail && "RemoveTail of an empty list");
        CNode* node = m_pNodeTail;
        TYPE element = node->data;
        m_pNodeTail = node->pPrev;
        if (m_pNodeTail) m_pNodeTail->pNext = nullptr;
        else m_pNodeHead = nullptr;
        FreeNode(node);
        return element;
    }
    void RemoveAt(POSITION position) {
        CNode* node = Node(position);
        if (!node) return;
        if (node == m_pNodeHead) m_pNodeHead = node->pNext;
        else node->pPrev->pNext = node->pNext;
        if (node == m_pNodeTail) m_pNodeTail = node->pPrev;
        else node->pNext->pPrev = node->pPrev;
        FreeNode(node);
    }
    POSITION InsertBefore(POSITION position, TYPE element) {
        CNode* at = Node(position);
        if (!at) return AddHead(element);
        CNode* node = NewNode(at->pPrev, at);
        node->data = element;
        if (at->pPrev) at->pPrev->pNext = node;
        else m_pNodeHead = node;
        at->pPrev = node;
        return Pos(node);
    }
    POSITION InsertAfter(POSITION position, TYPE element) {
        CNode* at = Node(position);
        if (!at) return AddTail(element);
        CNode* node = NewNode(at, at->pNext);
        node->data = element;
        if (at->pNext) at->pNext->pPrev = node;
        else m_pNodeTail = node;
        at->pNext = node;
        return Pos(node);
    }

    // Null for an index below 0 or not below the count.
    POSITION FindIndex(INT_PTR index) const {
        if (index < 0 || index >= m_nCount) return nullptr;
        CNode* p = m_pNodeHead;
        while (index-- > 0) p = p->pNext;
        return Pos(p);
    }
    // The first position after `start` (from the head when start is null) holding exactly
    // `element`, or null.
    POSITION Find(TYPE element, POSITION start = nullptr) const {
        for (CNode* p = start ? Node(start)->pNext : m_pNodeHead; p; p = p->pNext)
            if (p->data == element) return Pos(p);
        return nullptr;
    }

    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }
    // The list must not be empty.
    TYPE& GetHead() { return m_pNodeHead->data; }
    TYPE GetHead() const { return m_pNodeHead->data; }
    TYPE& GetTail() { return m_pNodeTail->data; }
    TYPE GetTail() const { return m_pNodeTail->data; }
    POSITION GetHeadPosition() const { return Pos(m_pNodeHead); }
    POSITION GetTailPosition() const { return Pos(m_pNodeTail); }
    TYPE& GetNext(POSITION& position) {
        CNode* node = Node(position);
        position = Pos(node->pNext);
        return node->data;
    }
    TYPE GetNext(POSITION& position) const {
        CNode* node = Node(position);
        position = Pos(node->pNext);
        return node->data;
    }
    TYPE& GetPrev(POSITION& position) {
        CNode* node = Node(position);
        position = Pos(node->pPrev);
        return node->data;
    }
    TYPE GetPrev(POSITION& position) const {
        CNode* node = Node(position);
        position = Pos(node->pPrev);
        return node->data;
    }
    TYPE& GetAt(POSITION position) { return Node(position)->data; }
    TYPE GetAt(POSITION position) const { return Node(position)->data; }
    void SetAt(POSITION position, TYPE element) { Node(position)->data = element; }

protected:
    static POSITION Pos(CNode* node) { return reinterpret_cast<POSITION>(node); }
    static CNode* Node(POSITION position) { return reinterpret_cast<CNode*>(position); }

    CNode* NewNode(CNode* previous, CNode* next) {
        if (!m_pNodeFree) {
            void* memory = ::operator new(sizeof(Block) + sizeof(CNode) * size_t(m_nBlockSize));
            Block* block = static_cast<Block*>(memory);
            block->previous = m_pBlocks;
            m_pBlocks = block;
            auto* nodes = reinterpret_cast<CNode*>(block + 1);
            // Chained so that the block's first node is handed out first.
            for (int i = m_nBlockSize - 1; i >= 0; --i) {
                nodes[i].pNext = m_pNodeFree;
                m_pNodeFree = &nodes[i];
            }
        }
        CNode* node = m_pNodeFree;
        m_pNodeFree = node->pNext;
        node->pPrev = previous;
        node->pNext = next;
        node->data = TYPE();
        ++m_nCount;
        return node;
    }
    // An emptied list frees all of its blocks at once, so a list that is filled and drained
    // holds no memory afterwards.
    void FreeNode(CNode* node) {
        node->pNext = m_pNodeFree;
        m_pNodeFree = node;
        if (--m_nCount == 0) RemoveAll();
    }

    CNode* m_pNodeHead = nullptr;
    CNode* m_pNodeTail = nullptr;
    int m_nCount = 0;
    CNode* m_pNodeFree = nullptr;
    Block* m_pBlocks = nullptr;
    int m_nBlockSize;
};

// --- CTypedPtrArray over a pointer array ---
template <class BASE_CLASS, class TYPE>
class CTypedPtrArray : public BASE_CLASS {
public:
    TYPE GetAt(INT_PTR nIndex) const { return static_cast<TYPE>(BASE_CLASS::GetAt(nIndex)); }
    TYPE& ElementAt(INT_PTR nIndex) { return reinterpret_cast<TYPE&>(BASE_CLASS::ElementAt(nIndex)); }
    void SetAt(INT_PTR nIndex, TYPE ptr) { BASE_CLASS::SetAt(nIndex, ptr); }
    void SetAtGrow(INT_PTR nIndex, TYPE newElement) { BASE_CLASS::SetAtGrow(nIndex, newElement); }
    INT_PTR Add(TYPE newElement) { return BASE_CLASS::Add(newElement); }
    void InsertAt(INT_PTR nIndex, TYPE newElement, INT_PTR nCount = 1) {
        BASE_CLASS::InsertAt(nIndex, newElement, nCount);
    }
    TYPE operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }
};

// --- The concrete collections ---
// A list of object pointers; it never owns the objects.
class CObList : public CListOfPointers<CObject*> {
public:
    explicit CObList(int blockSize = kDefaultBlockSize) : CListOfPointers(blockSize) {}
};

class CPtrList : public CListOfPointers<void*> {
public:
    explicit CPtrList(int blockSize = kDefaultBlockSize) : CListOfPointers(blockSize) {}
};

class CPtrArray : public CArray<void*, void*> {};
class CWordArray : public CArray<WORD, WORD> {};
class CStringArray : public CArray<CString, LPCWSTR> {};
