// RegistryKey: keys, typed values and the value walks.
#include "RegistryKey.h"

#include <shlwapi.h>

#include "ZantoException.h"
#include "ZantoUtilities.h"

namespace {

// Names longer than this are skipped by the walks, as the installer has always read them.
const DWORD kNameBuffer = 520;

[[noreturn]] void registryFailure(const char* function) {
    ZANTO_THROW(ExceptionRegistryRequest, function, CXString());
}

}  // namespace

RegistryKey::RegistryKey(HKEY key, bool owns) : m_key(key), m_owns(owns) {}

RegistryKey::RegistryKey(RegistryKey& other) : m_key(other.m_key), m_owns(other.m_owns) { other.m_owns = false; }

RegistryKey& RegistryKey::operator=(RegistryKey& other) {
    if (this == &other) return *this;
    if (m_owns && m_key != nullptr) (void)RegCloseKey(m_key);  // nothing to do about a failed close
    m_key = other.m_key;
    m_owns = other.m_owns;
    other.m_owns = false;
    return *this;
}

RegistryKey::~RegistryKey() {
    if (m_owns && m_key != nullptr) (void)RegCloseKey(m_key);
}

std::unique_ptr<RegistryKey> RegistryKey::CreateRegistryKey(RegistryKey& parent, const CXString& subKey, DWORD access,
                                                            CXString& error, bool isVolatile) {
    error.Empty();
    HKEY key = nullptr;
    const LSTATUS r = RegCreateKeyExW(parent.m_key, subKey, 0, nullptr,
                                      isVolatile ? REG_OPTION_VOLATILE : REG_OPTION_NON_VOLATILE, access, nullptr,
                                      &key, nullptr);
    if (r != ERROR_SUCCESS) {
        error = ZantoUtilities::formatString(WTEXT("RegCreateKeyEx(%s) failed! %s"), static_cast<const WCHAR*>(subKey),
                                             static_cast<const WCHAR*>(ZantoUtilities::FormatLastErrorDisplayString(DWORD(r))));
        return nullptr;
    }
    return std::make_unique<RegistryKey>(key, true);
}

RegistryKey RegistryKey::CreateRegistryKey(RegistryKey& parent, const CXString& subKey, DWORD access, bool isVolatile) {
    CXString error;
    std::unique_ptr<RegistryKey> key = CreateRegistryKey(parent, subKey, access, error, isVolatile);
    if (!key) registryFailure("RegistryKey::CreateRegistryKey");
    return RegistryKey(*key);
}

std::unique_ptr<RegistryKey> RegistryKey::OpenRegistryKey(RegistryKey& parent, const CXString& subKey, DWORD access) {
    HKEY key = nullptr;
    const LSTATUS r = RegOpenKeyExW(parent.m_key, subKey, 0, access, &key);
    if (r == ERROR_FILE_NOT_FOUND) return nullptr;
    if (r != ERROR_SUCCESS) registryFailure("RegistryKey::OpenRegistryKey");
    return std::make_unique<RegistryKey>(key, true);
}

bool RegistryKey::IsKeyValid() const { return m_key != nullptr; }
HKEY RegistryKey::GetHkey() const { return m_key; }

bool RegistryKey::DoesValueExist(const CXString& name) const {
    DWORD type = 0;
    return RegQueryValueExW(m_key, name, nullptr, &type, nullptr, nullptr) != ERROR_FILE_NOT_FOUND;
}

namespace {

// Walks the names at indexes 0, 1, ... while the system answers success or "more data"; names
// that fit the buffer are handed to take.
template <typename Enumerate, typename Take>
DWORD walkNames(Enumerate enumerate, Take take) {
    DWORD index = 0;
    for (;; ++index) {
        WCHAR name[kNameBuffer];
        DWORD length = kNameBuffer;
        const LSTATUS r = enumerate(index, name, &length);
        if (r == ERROR_SUCCESS)
            take(CXString(name, int(length)));
        else if (r != ERROR_MORE_DATA)
            break;
    }
    return index;
}

}  // namespace

DWORD RegistryKey::GetCountOfSubKeys() const {
    if (m_key == nullptr) return 0;
    return walkNames(
        [this](DWORD i, WCHAR* n, DWORD* l) { return RegEnumKeyExW(m_key, i, n, l, nullptr, nullptr, nullptr, nullptr); },
        [](const CXString&) {});
}

DWORD RegistryKey::GetCountOfValues() const {
    if (m_key == nullptr) return 0;
    return walkNames(
        [this](DWORD i, WCHAR* n, DWORD* l) { return RegEnumValueW(m_key, i, n, l, nullptr, nullptr, nullptr, nullptr); },
        [](const CXString&) {});
}

void RegistryKey::EnumKeyNames(std::vector<CXString>& names) const {
    names.clear();
    if (m_key == nullptr) return;
    (void)walkNames(
        [this](DWORD i, WCHAR* n, DWORD* l) { return RegEnumKeyExW(m_key, i, n, l, nullptr, nullptr, nullptr, nullptr); },
        [&names](const CXString& name) { names.push_back(name); });
}

void RegistryKey::EnumValueNames(std::vector<CXString>& names) const {
    names.clear();
    if (m_key == nullptr) return;
    (void)walkNames(
        [this](DWORD i, WCHAR* n, DWORD* l) { return RegEnumValueW(m_key, i, n, l, nullptr, nullptr, nullptr, nullptr); },
        [&names](const CXString& name) { names.push_back(name); });
}

LONG RegistryKey::DeleteValue(const CXString& name) { return RegDeleteValueW(m_key, name); }
LONG RegistryKey::DeleteKey(const CXString& subKey) { return RegDeleteKeyW(m_key, subKey); }
LONG RegistryKey::DeleteKeyAndSubkeys(const CXString& subKey) { return LONG(SHDeleteKeyW(m_key, subKey)); }

bool RegistryKey::RenameValue(const CXString& from, const CXString& to) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(m_key, from, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
    ByteBuffer data(size, 0);
    if (RegQueryValueExW(m_key, from, nullptr, &type, data.getLpbyte(), &size) != ERROR_SUCCESS) return false;
    if (RegSetValueExW(m_key, to, 0, type, data.getLpbyte(), size) != ERROR_SUCCESS) return false;
    return RegDeleteValueW(m_key, from) == ERROR_SUCCESS;
}

void RegistryKey::SetValue(const CXString& name, DWORD type, const ByteBuffer& bytes) {
    static const BYTE kNothing = 0;
    if (RegSetValueExW(m_key, name, 0, type, bytes.empty() ? &kNothing : bytes.getLpbyte(), bytes.getDword()) !=
        ERROR_SUCCESS)
        registryFailure("RegistryKey::SetValue");
}

void RegistryKey::SetBooleanValue(const CXString& name, bool value) {
    SetValue(name, REG_BINARY, ByteBuffer::createFromBoolValue(value));
}
void RegistryKey::SetLongValue(const CXString& name, LONG value) {
    SetValue(name, REG_DWORD, ByteBuffer::createFromLongValue(value));
}
void RegistryKey::SetStringValue(const CXString& name, const CXString& value) { SetValue(name, REG_SZ, ByteBuffer(value)); }
void RegistryKey::SetBytesValue(const CXString& name, const ByteBuffer& value) { SetValue(name, REG_BINARY, value); }

bool RegistryKey::GetValue(const CXString& name, ByteBuffer& out) const {
    ByteBuffer().swap(out);
    DWORD type = 0, size = 0;
    LSTATUS last = RegQueryValueExW(m_key, name, nullptr, &type, nullptr, &size);
    const bool exists = last == ERROR_SUCCESS;
    if (exists && size == 0) return true;
    if (exists) {
        out.assign(size, 0);
        last = RegQueryValueExW(m_key, name, nullptr, &type, out.getLpbyte(), &size);
        if (last == ERROR_SUCCESS) out.resize(size);
    }
    // A missing, refused or closed value is the caller's default; anything else is a failure.
    if (last != ERROR_SUCCESS && last != ERROR_FILE_NOT_FOUND && last != ERROR_ACCESS_DENIED &&
        last != ERROR_INVALID_HANDLE)
        registryFailure("RegistryKey::GetValue");
    return exists;
}

bool RegistryKey::GetBooleanValue(const CXString& name, bool defaultValue) const {
    ByteBuffer bytes;
    if (!GetValue(name, bytes) || bytes.empty()) return defaultValue;
    return bytes[0] != 0;
}

LONG RegistryKey::GetLongValue(const CXString& name, LONG defaultValue) const {
    ByteBuffer bytes;
    if (!GetValue(name, bytes) || bytes.empty()) return defaultValue;
    return bytes.getAsLongValue();
}

CXString RegistryKey::GetStringValue(const CXString& name, const CXString& defaultValue) const {
    ByteBuffer bytes;
    if (!GetValue(name, bytes)) return defaultValue;
    return bytes.getAsStringValue();
}

ByteBuffer RegistryKey::GetBytesValue(const CXString& name, const ByteBuffer& defaultValue) const {
    ByteBuffer bytes;
    if (!GetValue(name, bytes)) return defaultValue;
    return bytes;
}

void RegistryKey::QueryMultipleValues(std::vector<VALENTW>& entries, ByteBuffer& buffer) const {
    DWORD size = buffer.getDword();
    auto query = [&] {
        return RegQueryMultipleValuesW(m_key, entries.data(), DWORD(entries.size()),
                                       reinterpret_cast<LPWSTR>(buffer.getLpbyte()), &size);
    };
    LSTATUS r = query();
    if (r == ERROR_MORE_DATA) {
        buffer.resize(size);
        r = query();
    }
    if (r != ERROR_SUCCESS) registryFailure("RegistryKey::QueryMultipleValues");
}
