// OperatingSystem: which Windows the installer runs on (a capability word of version, bitness and
// product type), whether it is 64-bit or a server, locale facts, one loaded module with a use
// count, and a few file-system calls. Answers that cost a system query are asked once per object.
#pragma once

#include <vector>

#include "CXString.h"

class SETUPCORE_API OperatingSystem {
public:
    // The capability bits, one per supported system and bitness.
    static constexpr unsigned long long kNt4 = 0x0001;
    static constexpr unsigned long long kWin2000 = 0x0002;
    static constexpr unsigned long long kXp32 = 0x0004;
    static constexpr unsigned long long kServer2003x32 = 0x0008;
    static constexpr unsigned long long kNt6x32 = 0x0020;
    static constexpr unsigned long long kXp64 = 0x0040;
    static constexpr unsigned long long kServer2003x64 = 0x0080;
    static constexpr unsigned long long kNt6x64 = 0x0100;
    static constexpr unsigned long long kWin9x = 0x0200;

    OperatingSystem();
    virtual ~OperatingSystem();
    OperatingSystem(const OperatingSystem&) = delete;
    OperatingSystem& operator=(const OperatingSystem&) = delete;

    // The held module; null with the flag false when it cannot be loaded (the use count still
    // rises), ExceptionOperatingSystemFailure with the flag true.
    HMODULE LoadModule(const CXString& path, bool throwOnFailure);
    HMODULE LoadModule(const CXString& path);
    HMODULE GetCurrentModule();
    void ReleaseModule();
    void UnloadModule(HMODULE module);
    void UnloadModule();
    CXString GetNameOfModule(HMODULE module, bool fullPath) const;
    CXString GetNameOfModule(bool fullPath) const;

    // 0 for systems the installer does not know (6.1 and later among them), asked again each call.
    unsigned long long GetCapabilities();
    static bool Is64BitProcess();
    static bool IsServerOS(bool defaultValue);
    static bool IsServerOsVersion();
    static bool IsOsVersionGreaterThanOrEqual(DWORD major, DWORD minor);
    static CXString GetDisplayableOsVersion();

    bool UseEnglishPaperSizes();
    bool IsMetricCountry();
    WORD GetLanguagePage() const;
    WORD GetCodePage() const;

    bool FileExists(const CXString& path) const;
    // A missing file counts as in use.
    bool IsFileInUse(const CXString& path) const;
    static bool GetFileCreationTime(const CXString& path, FILETIME* time);
    static bool GetFileModifiedTime(const CXString& path, FILETIME* time);
    bool DeleteFileW(const CXString& path) const;
    bool CreateDirectoryW(const CXString& path) const;
    void SetFileReadonlyHidden(const CXString& path, bool set) const;
    // A missing file counts as read-only.
    bool FileIsReadOnly(const CXString& path) const;
    // Deletes the files matching pattern in directory and below; the folders stay.
    bool DeleteDirectory(const CXString& directory, const CXString& pattern) const;
    CXString GetTempPathW() const;
    CXString GetSystemDirectoryW() const;
    CXString GetCurrentDirectoryW() const;
    CXString GetTempFileNameW(const WCHAR* directory, const WCHAR* prefix, UINT unique) const;
    CXString GetTempFileNameW(const WCHAR* prefix, UINT unique) const;

private:
    static bool versionInfo(OSVERSIONINFOEXW& info);

    DWORD m_englishPaper;
    DWORD m_metric;
    unsigned long long m_capabilities;
    HMODULE m_module;
    int m_moduleUses;
    WORD m_userLanguage;
    WORD m_codePage;
};

// Which kind of process the library runs in: the print spooler service or an application.
class SETUPCORE_API DriverLoadedContext {
public:
    enum ContextType { kUndetermined = 0, kApplication = 1, kSpooler = 2, kSplWow64 = 3 };

    DriverLoadedContext();
    virtual ~DriverLoadedContext();
    bool IsApplicationContext() const;
    bool IsSpoolerContext() const;
    bool IsSplWow64() const;
    bool IsUnknownContext() const;
    static CXString GetContextNameForDebugSpew();

private:
    static ContextType detect();
    ContextType m_type;
};
