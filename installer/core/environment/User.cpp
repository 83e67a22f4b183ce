// User: per-user settings through RegistryKey, and the account's facts.
#include "User.h"

#include "OperatingSystem.h"
#include "RegistryKey.h"
#include "ZantoException.h"
#include "ZantoUtilities.h"

namespace {

const DWORD kWriteAccess = KEY_WRITE;  // 0x20006
const DWORD kReadAccess = KEY_READ;    // 0x20019

}  // namespace

HKEY ZantoUtilities::GetRegistryHiveByContext() {
    return DriverLoadedContext().IsSpoolerContext() ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

User::User() : m_hive(ZantoUtilities::GetRegistryHiveByContext()) {}
User::User(HKEY hive) : m_hive(hive) {}
User::~User() = default;
void User::SetHKEY(HKEY hive) { m_hive = hive; }

CXString User::GetUserBasePathFromRegistry(bool withVersion) {
    CXString path(WTEXT("Software\\Zanto\\PrinterDriver\\"));
    if (withVersion) path += WTEXT("V5.0\\");
    return path;
}

CXString User::BuildRegistryPath(const CXString& subPath, bool withVersion) {
    const CXString base = GetUserBasePathFromRegistry(withVersion);
    if (subPath.IsEmpty()) return base;
    return ZantoUtilities::formatString(WTEXT("%s%s"), static_cast<const WCHAR*>(base), static_cast<const WCHAR*>(subPath));
}

namespace {

// Runs an operation on the key at path of hive, opened or created; a registry failure becomes
// ExceptionUserFailure of function.
template <typename Write>
void store(HKEY hive, const CXString& path, bool isVolatile, const char* function, Write write,
           DWORD access = kWriteAccess) {
    try {
        RegistryKey root(hive, false);
        RegistryKey key = RegistryKey::CreateRegistryKey(root, path, access, isVolatile);
        write(key);
    } catch (const ExceptionRegistryRequest&) {
        ZANTO_THROW(ExceptionUserFailure, function, CXString());
    }
}

// Runs a read on the key at path of hive, opened or created without throwing; the default when
// the key cannot be had or the registry refuses.
template <typename T, typename Read>
T fetch(HKEY hive, const CXString& path, const T& defaultValue, Read read) {
    try {
        RegistryKey root(hive, false);
        CXString error;
        std::unique_ptr<RegistryKey> key = RegistryKey::CreateRegistryKey(root, path, kReadAccess, error, false);
        if (!key || !error.IsEmpty()) return defaultValue;
        return read(*key);
    } catch (const ExceptionRegistryRequest&) {
        return defaultValue;
    }
}

}  // namespace

void User::StoreDataStringInHklmRegistry(const CXString& subPath, const CXString& valueName, bool isVolatile,
                                         const CXString& value, bool withVersion) {
    store(HKEY_LOCAL_MACHINE, BuildRegistryPath(subPath, withVersion), isVolatile, "User::StoreDataStringInHklmRegistry",
          [&](RegistryKey& k) { k.SetStringValue(valueName, value); });
}

void User::StoreDataLongInHklmRegistry(const CXString& subPath, const CXString& valueName, bool isVolatile, LONG value,
                                       bool withVersion) {
    store(HKEY_LOCAL_MACHINE, BuildRegistryPath(subPath, withVersion), isVolatile, "User::StoreDataLongInHklmRegistry",
          [&](RegistryKey& k) { k.SetLongValue(valueName, value); });
}

void User::StoreUserDataStringInRegistry(const CXString& subPath, const CXString& valueName, bool isVolatile,
                                         const CXString& value, bool withVersion) {
    store(m_hive, BuildRegistryPath(subPath, withVersion), isVolatile, "User::StoreUserDataStringInRegistry",
          [&](RegistryKey& k) { k.SetStringValue(valueName, value); });
}

void User::StoreUserDataLongInRegistry(const CXString& subPath, const CXString& valueName, bool isVolatile, LONG value,
                                       bool withVersion) {
    store(m_hive, BuildRegistryPath(subPath, withVersion), isVolatile, "User::StoreUserDataLongInRegistry",
          [&](RegistryKey& k) { k.SetLongValue(valueName, value); });
}

void User::StoreUserDataBooleanInRegistry(const CXString& subPath, const CXString& valueName, bool isVolatile,
                                          bool value, bool withVersion) {
    store(m_hive, BuildRegistryPath(subPath, withVersion), isVolatile, "User::StoreUserDataBooleanInRegistry",
          [&](RegistryKey& k) { k.SetBooleanValue(valueName, value); });
}

void User::StoreUserDataBytesInRegistry(const CXString& subPath, const CXString& valueName, bool isVolatile,
                                        const ByteBuffer& value, bool withVersion) {
    store(m_hive, BuildRegistryPath(subPath, withVersion), isVolatile, "User::StoreUserDataBytesInRegistry",
          [&](RegistryKey& k) { k.SetBytesValue(valueName, value); });
}

void User::DeleteUserKeyInRegistry(const CXString& subPath, bool withVersion) {
    RegistryKey root(m_hive, false);
    if (root.DeleteKey(BuildRegistryPath(subPath, withVersion)) != ERROR_SUCCESS)
        ZANTO_THROW(ExceptionUserFailure, "User::DeleteUserKeyInRegistry", CXString());
}

void User::DeleteUserDataInRegistry(const CXString& subPath, const CXString& valueName, bool withVersion) {
    bool deleted = false;
    store(m_hive, BuildRegistryPath(subPath, withVersion), false, "User::DeleteUserDataInRegistry",
          [&](RegistryKey& k) { deleted = k.DeleteValue(valueName) == ERROR_SUCCESS; });
    if (!deleted) ZANTO_THROW(ExceptionUserFailure, "User::DeleteUserDataInRegistry", CXString());
}

CXString User::GetDataStringFromHklmRegistry(const CXString& subPath, const CXString& valueName,
                                             const CXString& defaultValue, bool withVersion) {
    return fetch(HKEY_LOCAL_MACHINE, BuildRegistryPath(subPath, withVersion), defaultValue,
                 [&](RegistryKey& k) { return k.GetStringValue(valueName, defaultValue); });
}

LONG User::GetDataLongFromHklmRegistry(const CXString& subPath, const CXString& valueName, LONG defaultValue,
                                       bool withVersion) {
    return fetch(HKEY_LOCAL_MACHINE, BuildRegistryPath(subPath, withVersion), defaultValue,
                 [&](RegistryKey& k) { return k.GetLongValue(valueName, defaultValue); });
}

CXString User::GetUserDataStringFromRegistry(const CXString& subPath, const CXString& valueName,
                                             const CXString& defaultValue, bool withVersion) {
    return fetch(m_hive, BuildRegistryPath(subPath, withVersion), defaultValue,
                 [&](RegistryKey& k) { return k.GetStringValue(valueName, defaultValue); });
}

LONG User::GetUserDataLongFromRegistry(const CXString& subPath, const CXString& valueName, LONG defaultValue,
                                       bool withVersion) {
    return fetch(m_hive, BuildRegistryPath(subPath, withVersion), defaultValue,
                 [&](RegistryKey& k) { return k.GetLongValue(valueName, defaultValue); });
}

bool User::GetUserDataBooleanFromRegistry(const CXString& subPath, const CXString& valueName, bool defaultValue,
                                          bool withVersion) {
    return fetch(m_hive, BuildRegistryPath(subPath, withVersion), defaultValue,
                 [&](RegistryKey& k) { return k.GetBooleanValue(valueName, defaultValue); });
}

ByteBuffer User::GetUserDataBytesFromRegistry(const CXString& subPath, const CXString& valueName,
                                              const ByteBuffer& defaultValue, bool withVersion) {
    return fetch(m_hive, BuildRegistryPath(subPath, withVersion), defaultValue,
                 [&](RegistryKey& k) { return k.GetBytesValue(valueName, defaultValue); });
}

bool User::DoesUserDataExistInRegistry(const CXString& subPath, const CXString& valueName, bool withVersion) {
    try {
        RegistryKey root(m_hive, false);
        std::unique_ptr<RegistryKey> key = RegistryKey::OpenRegistryKey(root, BuildRegistryPath(subPath, withVersion),
                                                                        kReadAccess);
        return key && key->DoesValueExist(valueName);
    } catch (const ExceptionRegistryRequest&) {
        return false;
    }
}

void User::EnumUserKeyNames(const CXString& subPath, std::vector<CXString>& names, bool withVersion) {
    names.clear();
    store(m_hive, BuildRegistryPath(subPath, withVersion), false, "User::EnumUserKeyNames",
          [&](RegistryKey& k) { k.EnumKeyNames(names); }, kReadAccess);
}

void User::EnumUserValueNames(const CXString& subPath, std::vector<CXString>& names, bool withVersion) {
    names.clear();
    store(m_hive, BuildRegistryPath(subPath, withVersion), false, "User::EnumUserValueNames",
          [&](RegistryKey& k) { k.EnumValueNames(names); }, kReadAccess);
}

bool User::IsUserAdmin() {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                  &administrators))
        ZANTO_THROW(ExceptionUserFailure, "User::IsUserAdmin", CXString());
    BOOL member = FALSE;
    const BOOL asked = CheckTokenMembership(nullptr, administrators, &member);
    FreeSid(administrators);
    if (!asked) ZANTO_THROW(ExceptionUserFailure, "User::IsUserAdmin", CXString());
    return member != FALSE;
}

CXString User::GetFullComputerName() {
    std::vector<WCHAR> name(32767 + 1, 0);
    DWORD size = DWORD(name.size());
    if (!GetComputerNameW(name.data(), &size)) return CXString();
    return CXString(name.data(), int(size));
}

CXString User::GetTempFolderPath() {
    WCHAR path[MAX_PATH + 1] = {0};
    const DWORD n = GetTempPathW(MAX_PATH + 1, path);
    return n > 0 && n <= MAX_PATH ? CXString(path, int(n)) : CXString();
}

CXString User::GetTempFileNameW() {
    WCHAR name[MAX_PATH + 1] = {0};
    if (::GetTempFileNameW(GetTempFolderPath(), WTEXT("SKTMP"), 0, name) == 0) return CXString();
    return CXString(name);
}
