// CSimpleOIDList: the SNMP variables a request carries and its answer fills. An owning list
// stores copies of the records it is given and frees them.
#pragma once

#include <vector>

#include "CommRecords.h"

class NETCOMM_API CSimpleOIDList {
public:
    explicit CSimpleOIDList(int owning = 1);
    ~CSimpleOIDList();
    CSimpleOIDList(const CSimpleOIDList&) = delete;
    CSimpleOIDList& operator=(const CSimpleOIDList&) = delete;

    int GetSize() const { return int(m_items.size()); }
    void AddItem(SimpleOID* item);
    // 0 <= index <= GetSize().
    int InsertItem(SimpleOID* item, int index);
    // A new record with the OID (at most 511 units) and zero value fields.
    SimpleOID* AddOID(const WCHAR* oid);
    SimpleOID* AddOID(const char* oid);
    // 0 <= index < GetSize().
    SimpleOID* GetItem(int index) const { return m_items[size_t(index)]; }
    SimpleOID* operator[](int index) const { return GetItem(index); }
    // The index, or -1 when it is not below the size.
    int RemoveItem(int index);
    void RemoveAll();
    bool IsOwning() const { return m_owning != 0; }

private:
    SimpleOID* Made(SimpleOID* item);
    bool Frees(size_t index) const { return m_owning || m_made[index]; }

    std::vector<SimpleOID*> m_items;
    std::vector<bool> m_made;  // records AddOID made, which even a non-owning list frees
    int m_owning;
};
