// RegistryKey: one open registry key with typed values (bool as one REG_BINARY byte, long as
// REG_DWORD, text as REG_SZ without terminator, bytes as REG_BINARY). Readers take the stored
// bytes whatever their type and answer the caller's default for a missing or unreadable value.
// No registry view is ever chosen: keys open with exactly the access the caller passes.
#pragma once

#include <memory>
#include <vector>

#include "ByteBuffer.h"

class SETUPCORE_API RegistryKey {
public:
    // Root keys are wrapped with owns false.
    RegistryKey(HKEY key, bool owns);
    // Copies take the handle over: exactly one object closes it.
    RegistryKey(RegistryKey& other);
    RegistryKey& operator=(RegistryKey& other);
    ~RegistryKey();

    // ExceptionRegistryRequest when the key can be neither created nor opened.
    static RegistryKey CreateRegistryKey(RegistryKey& parent, const CXString& subKey, DWORD access,
                                         bool isVolatile = false);
    // Null, with the reason in error, on failure.
    static std::unique_ptr<RegistryKey> CreateRegistryKey(RegistryKey& parent, const CXString& subKey, DWORD access,
                                                          CXString& error, bool isVolatile = false);
    // Null when the key does not exist; ExceptionRegistryRequest for any other failure.
    static std::unique_ptr<RegistryKey> OpenRegistryKey(RegistryKey& parent, const CXString& subKey, DWORD access);

    bool IsKeyValid() const;
    bool DoesValueExist(const CXString& name) const;
    DWORD GetCountOfSubKeys() const;
    DWORD GetCountOfValues() const;
    void EnumKeyNames(std::vector<CXString>& names) const;
    void EnumValueNames(std::vector<CXString>& names) const;
    // Return the system's error code.
    LONG DeleteValue(const CXString& name);
    LONG DeleteKey(const CXString& subKey);
    LONG DeleteKeyAndSubkeys(const CXString& subKey);
    bool RenameValue(const CXString& from, const CXString& to);

    // ExceptionRegistryRequest when the write fails.
    void SetBooleanValue(const CXString& name, bool value);
    void SetLongValue(const CXString& name, LONG value);
    void SetStringValue(const CXString& name, const CXString& value);
    void SetBytesValue(const CXString& name, const ByteBuffer& value);
    bool GetBooleanValue(const CXString& name, bool defaultValue) const;
    // ExceptionNotEnoughBytesForDesiredDataType for a value of 1 to 3 bytes.
    LONG GetLongValue(const CXString& name, LONG defaultValue) const;
    CXString GetStringValue(const CXString& name, const CXString& defaultValue) const;
    ByteBuffer GetBytesValue(const CXString& name, const ByteBuffer& defaultValue) const;
    // Every entry's value in one query into buffer; ExceptionRegistryRequest when one is missing.
    void QueryMultipleValues(std::vector<VALENTW>& entries, ByteBuffer& buffer) const;

protected:
    HKEY GetHkey() const;

private:
    bool GetValue(const CXString& name, ByteBuffer& out) const;
    void SetValue(const CXString& name, DWORD type, const ByteBuffer& bytes);

    HKEY m_key;
    bool m_owns;
};

// A program variable bound to one value of a batch.
class SETUPCORE_API RegistryDataMap {
public:
    RegistryDataMap(const CXString& name, VALENTW& entry);
    virtual ~RegistryDataMap();
    virtual void UpdateRegistryFromDataReference(RegistryKey& key) = 0;
    // Copies the entry's value into the variable when the entry has the variable's type.
    virtual void UpdateDataReferenceFromRegistryValue() = 0;
    virtual void Dump() const;
    bool DoesRegistryValueExist(RegistryKey& key) const;
    static CXString GetValueEntryDebugString(const VALENTW& entry);

protected:
    CXString GetValueName() const;
    const VALENTW& GetValueEntry() const;

private:
    CXString m_name;
    VALENTW& m_entry;
};

// A settings record bound to registry values: defaulted, read or written in one call each.
// Add every value with its variable holding the default, EnsureAllValuesExist, then
// ReadAllFromRegistry; WriteAllToRegistry stores changed variables.
class SETUPCORE_API RegistryMultiValueOperations {
public:
    // At most this many values: the maps refer to entries that must never move.
    static constexpr size_t kMaxValues = 100;

    RegistryMultiValueOperations();
    ~RegistryMultiValueOperations();
    RegistryMultiValueOperations(const RegistryMultiValueOperations&) = delete;
    RegistryMultiValueOperations& operator=(const RegistryMultiValueOperations&) = delete;

    // Nothing for a null variable.
    void AddBooleanValueToOperateOn(const CXString& name, bool* variable);
    void AddLongValueToOperateOn(const CXString& name, LONG* variable);
    void AddStringValueToOperateOn(const CXString& name, CXString* variable);
    void AddBytesValueToOperateOn(const CXString& name, ByteBuffer* variable);
    void EnsureAllValuesExist(RegistryKey& key);
    void ReadAllFromRegistry(RegistryKey& key);
    void WriteAllToRegistry(RegistryKey& key);
    virtual void Dump() const;

private:
    VALENTW& AddValueEntry(const CXString& name);

    ByteBuffer m_values;
    std::vector<CXString> m_names;
    std::vector<VALENTW> m_entries;
    std::vector<std::unique_ptr<RegistryDataMap>> m_maps;
};
