// Registry batches: data maps that bind variables to values, read in one query.
#include <cassert>
#include <cstring>

#include "RegistryKey.h"
#include "ZantoUtilities.h"

namespace {

// The bytes an entry points at.
const BYTE* dataOf(const VALENTW& entry) { return reinterpret_cast<const BYTE*>(entry.ve_valueptr); }

class BoolMap : public RegistryDataMap {
public:
    BoolMap(const CXString& name, VALENTW& entry, bool* variable) : RegistryDataMap(name, entry), m_variable(variable) {}
    void UpdateRegistryFromDataReference(RegistryKey& key) override { key.SetBooleanValue(GetValueName(), *m_variable); }
    void UpdateDataReferenceFromRegistryValue() override {
        const VALENTW& e = GetValueEntry();
        if (e.ve_type == REG_BINARY && e.ve_valuelen > 0) *m_variable = dataOf(e)[0] != 0;
    }

private:
    bool* m_variable;
};

class LongMap : public RegistryDataMap {
public:
    LongMap(const CXString& name, VALENTW& entry, LONG* variable) : RegistryDataMap(name, entry), m_variable(variable) {}
    void UpdateRegistryFromDataReference(RegistryKey& key) override { key.SetLongValue(GetValueName(), *m_variable); }
    void UpdateDataReferenceFromRegistryValue() override {
        const VALENTW& e = GetValueEntry();
        if (e.ve_type == REG_DWORD && e.ve_valuelen >= 4) *m_variable = ByteBuffer(dataOf(e), 4).getAsLongValue();
    }

private:
    LONG* m_variable;
};

class StringMap : public RegistryDataMap {
public:
    StringMap(const CXString& name, VALENTW& entry, CXString* variable)
        : RegistryDataMap(name, entry), m_variable(variable) {}
    void UpdateRegistryFromDataReference(RegistryKey& key) override { key.SetStringValue(GetValueName(), *m_variable); }
    void UpdateDataReferenceFromRegistryValue() override {
        const VALENTW& e = GetValueEntry();
        if (e.ve_type != REG_SZ) return;
        const ByteBuffer bytes(dataOf(e), e.ve_valuelen);
        CXString text = bytes.getAsStringValue();
        const int zero = text.Find(WCHAR(0));
        *m_variable = zero >= 0 ? text.Left(zero) : text;
    }

private:
    CXString* m_variable;
};

class BytesMap : public RegistryDataMap {
public:
    BytesMap(const CXString& name, VALENTW& entry, ByteBuffer* variable)
        : RegistryDataMap(name, entry), m_variable(variable) {}
    void UpdateRegistryFromDataReference(RegistryKey& key) override { key.SetBytesValue(GetValueName(), *m_variable); }
    void UpdateDataReferenceFromRegistryValue() override {
        const VALENTW& e = GetValueEntry();
        if (e.ve_type == REG_BINARY) *m_variable = ByteBuffer(dataOf(e), e.ve_valuelen);
    }

private:
    ByteBuffer* m_variable;
};

}  // namespace

RegistryDataMap::RegistryDataMap(const CXString& name, VALENTW& entry) : m_name(name), m_entry(entry) {}
RegistryDataMap::~RegistryDataMap() = default;
void RegistryDataMap::Dump() const {}
bool RegistryDataMap::DoesRegistryValueExist(RegistryKey& key) const { return key.DoesValueExist(m_name); }
CXString RegistryDataMap::GetValueName() const { return m_name; }
const VALENTW& RegistryDataMap::GetValueEntry() const { return m_entry; }

CXString RegistryDataMap::GetValueEntryDebugString(const VALENTW& entry) {
    static const WCHAR* const kTypes[] = {WTEXT("REG_NONE"),   WTEXT("REG_SZ"),    WTEXT("REG_EXPAND_SZ"),
                                          WTEXT("REG_BINARY"), WTEXT("REG_DWORD"), WTEXT("REG_DWORD_BIG_ENDIAN"),
                                          WTEXT("REG_LINK"),   WTEXT("REG_MULTI_SZ")};
    const WCHAR* type = entry.ve_type < 8 ? kTypes[entry.ve_type] : entry.ve_type == 11 ? WTEXT("REG_QWORD")
                                                                                         : WTEXT("<Unknown Type!>");
    CXString data;
    const ByteBuffer bytes(dataOf(entry), entry.ve_valuelen);
    if (entry.ve_type == REG_SZ)
        data = bytes.getAsStringValue();
    else if (entry.ve_type == REG_BINARY)
        data = !bytes.empty() && bytes[0] != 0 ? WTEXT("true") : WTEXT("false");
    else if (entry.ve_type == REG_DWORD && bytes.size() >= 4)
        data = ZantoUtilities::formatString(WTEXT("%ld"), bytes.getAsLongValue());
    else
        data = WTEXT("<Interpretation not implemented!>");
    return ZantoUtilities::formatString(WTEXT("name:%s type:%s len:%ld data:%s"),
                                        entry.ve_valuename != nullptr ? entry.ve_valuename : WTEXT(""), type,
                                        LONG(entry.ve_valuelen), static_cast<const WCHAR*>(data));
}

RegistryMultiValueOperations::RegistryMultiValueOperations() { m_entries.reserve(kMaxValues); }
RegistryMultiValueOperations::~RegistryMultiValueOperations() { m_maps.clear(); }
void RegistryMultiValueOperations::Dump() const {}

VALENTW& RegistryMultiValueOperations::AddValueEntry(const CXString& name) {
    m_names.push_back(name);
    VALENTW entry;
    std::memset(&entry, 0, sizeof entry);
    // The copy's block keeps its address when the vector of names moves its objects.
    entry.ve_valuename = ZantoUtilities::getCharPtr(m_names.back());
    m_entries.push_back(entry);
    return m_entries.back();
}

#define REGISTRY_ADD_MAP(Map)                                                                       \
    do {                                                                                            \
        if (variable == nullptr) return;                                                            \
        assert(m_entries.size() < kMaxValues && "a batch holds at most kMaxValues values");         \
        if (m_entries.size() >= kMaxValues) return;                                                 \
        VALENTW& entry = AddValueEntry(name);                                                       \
        m_maps.push_back(std::make_unique<Map>(name, entry, variable));                             \
    } while (0)

void RegistryMultiValueOperations::AddBooleanValueToOperateOn(const CXString& name, bool* variable) {
    REGISTRY_ADD_MAP(BoolMap);
}
void RegistryMultiValueOperations::AddLongValueToOperateOn(const CXString& name, LONG* variable) {
    REGISTRY_ADD_MAP(LongMap);
}
void RegistryMultiValueOperations::AddStringValueToOperateOn(const CXString& name, CXString* variable) {
    REGISTRY_ADD_MAP(StringMap);
}
void RegistryMultiValueOperations::AddBytesValueToOperateOn(const CXString& name, ByteBuffer* variable) {
    REGISTRY_ADD_MAP(BytesMap);
}

#undef REGISTRY_ADD_MAP

void RegistryMultiValueOperations::EnsureAllValuesExist(RegistryKey& key) {
    for (auto& map : m_maps)
        if (!map->DoesRegistryValueExist(key)) map->UpdateRegistryFromDataReference(key);
}

void RegistryMultiValueOperations::ReadAllFromRegistry(RegistryKey& key) {
    if (m_maps.empty()) return;
    key.QueryMultipleValues(m_entries, m_values);
    for (auto& map : m_maps) map->UpdateDataReferenceFromRegistryValue();
}

void RegistryMultiValueOperations::WriteAllToRegistry(RegistryKey& key) {
    for (auto& map : m_maps) map->UpdateRegistryFromDataReference(key);
}
