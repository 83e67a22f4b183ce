#include "SimpleOIDList.h"

CSimpleOIDList::CSimpleOIDList(int owning) : m_owning(owning) {}

CSimpleOIDList::~CSimpleOIDList() { RemoveAll(); }

void CSimpleOIDList::AddItem(SimpleOID* item) {
    if (!item) return;
    m_items.push_back(m_owning ? new SimpleOID(*item) : item);
    m_made.push_back(false);
}

int CSimpleOIDList::InsertItem(SimpleOID* item, int index) {
    if (!item || index < 0 || index > GetSize()) return -1;
    m_items.insert(m_items.begin() + index, m_owning ? new SimpleOID(*item) : item);
    m_made.insert(m_made.begin() + index, false);
    return index;
}

SimpleOID* CSimpleOIDList::Made(SimpleOID* item) {
    m_items.push_back(item);
    m_made.push_back(true);
    return item;
}

SimpleOID* CSimpleOIDList::AddOID(const WCHAR* oid) {
    auto* item = new SimpleOID;
    CopyField(item->OID, oid);
    return Made(item);
}

SimpleOID* CSimpleOIDList::AddOID(const char* oid) {
    auto* item = new SimpleOID;
    CopyFieldA(item->OID, oid);
    return Made(item);
}

int CSimpleOIDList::RemoveItem(int index) {
    if (index < 0 || index >= GetSize()) return -1;
    if (Frees(size_t(index))) delete m_items[size_t(index)];
    m_items.erase(m_items.begin() + index);
    m_made.erase(m_made.begin() + index);
    return index;
}

void CSimpleOIDList::RemoveAll() {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (Frees(i)) delete m_items[i];
    m_items.clear();
    m_made.clear();
}
