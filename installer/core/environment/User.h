// User: the account the code runs under (administrator or not, names, temporary files) and the
// suite's per-user settings under one base key, in the hive of the process's context (the
// machine's inside the print spooler, the user's otherwise) or in HKEY_LOCAL_MACHINE.
#pragma once

#include <vector>

#include "ByteBuffer.h"

namespace ZantoUtilities {
// HKEY_LOCAL_MACHINE inside the print spooler's process, HKEY_CURRENT_USER elsewhere.
SETUPCORE_API HKEY GetRegistryHiveByContext();
}  // namespace ZantoUtilities

class SETUPCORE_API User {
public:
    User();
    explicit User(HKEY hive);
    virtual ~User();
    void SetHKEY(HKEY hive);

    // "Software\Zanto\PrinterDriver\", with "V5.0\" after it when asked.
    static CXString GetUserBasePathFromRegistry(bool withVersion);

    // Writers, deleters and enumerators throw ExceptionUserFailure when the registry refuses.
    void StoreDataStringInHklmRegistry(const CXString& subPath, const CXString& valueName, bool isVolatile,
                                       const CXString& value, bool withVersion);
    void StoreDataLongInHklmRegistry(const CXString& subPath, const CXString& valueName, bool isVolatile, LONG value,
                                     bool withVersion);
    void StoreUserDataStringInRegistry(const CXString& subPath, const CXString& valueName, bool isVolatile,
                                       const CXString& value, bool withVersion);
    void StoreUserDataLongInRegistry(const CXString& subPath, const CXString& valueName, bool isVolatile, LONG value,
                                     bool withVersion);
    void StoreUserDataBooleanInRegistry(const CXString& subPath, const CXString& valueName, bool isVolatile, bool value,
                                        bool withVersion);
    void StoreUserDataBytesInRegistry(const CXString& subPath, const CXString& valueName, bool isVolatile,
                                      const ByteBuffer& value, bool withVersion);
    void DeleteUserKeyInRegistry(const CXString& subPath, bool withVersion);
    void DeleteUserDataInRegistry(const CXString& subPath, const CXString& valueName, bool withVersion);
    // Readers answer the default for anything missing or refused.
    CXString GetDataStringFromHklmRegistry(const CXString& subPath, const CXString& valueName,
                                           const CXString& defaultValue, bool withVersion);
    LONG GetDataLongFromHklmRegistry(const CXString& subPath, const CXString& valueName, LONG defaultValue,
                                     bool withVersion);
    CXString GetUserDataStringFromRegistry(const CXString& subPath, const CXString& valueName,
                                           const CXString& defaultValue, bool withVersion);
    LONG GetUserDataLongFromRegistry(const CXString& subPath, const CXString& valueName, LONG defaultValue,
                                     bool withVersion);
    bool GetUserDataBooleanFromRegistry(const CXString& subPath, const CXString& valueName, bool defaultValue,
                                        bool withVersion);
    ByteBuffer GetUserDataBytesFromRegistry(const CXString& subPath, const CXString& valueName,
                                            const ByteBuffer& defaultValue, bool withVersion);
    // Opens only: creates nothing.
    bool DoesUserDataExistInRegistry(const CXString& subPath, const CXString& valueName, bool withVersion);
    void EnumUserKeyNames(const CXString& subPath, std::vector<CXString>& names, bool withVersion);
    void EnumUserValueNames(const CXString& subPath, std::vector<CXString>& names, bool withVersion);

    // ExceptionUserFailure when the membership cannot be asked.
    bool IsUserAdmin();
    // The logged-on user's name from the workstation service; false (and the name empty) when
    // the service's library or call fails.
    bool GetCurrentUserName(CXString& name);
    CXString GetUserNameW();
    static CXString GetFullComputerName();
    // The last address the computer's name resolves to, in dotted form; empty when none.
    CXString GetComputerIPAddressStr();

    // A special folder by its CSIDL number; the Windows folder when the shell has none.
    CXString GetPersonalFolderPath(int folderId);
    CXString GetPersonalFolder();
    CXString GetUserApplicationDirectory();
    CXString GetTempFolderPath();
    // A new empty file in the temporary folder, its name made from "SKTMP".
    CXString GetTempFileNameW();
    // The account name of the process's user (XProcess::GetProcessOwner).
    CXString GetProcessOwner();
    // The profile folder of the process's user; ExceptionUserFailure when it cannot be asked.
    CXString GetUserProfileDirectory();

private:
    static CXString BuildRegistryPath(const CXString& subPath, bool withVersion);
    HKEY m_hive;
};
