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
    // The installed browser component's four version parts, read once per object; true only when
    // all four were found.
    bool GetInternetExplorerVersion(unsigned short& major, unsigned short& minor, unsigned short& build,
                                    unsigned short& subBuild);

    bool UseEnglishPaperSizes();
    bool IsMetricCountry();
    bool IsHighContrastAccessibilityEnabled();
    // Whether the system's visual styles are on; never throws.
    bool IsUiThemeEnabled();
    // Brings the window to the front, or makes it topmost when topmost is set, even while another
    // thread's window has the user's input.
    static void SetForegroundWindowAcrossProcesses(HWND window, bool topmost);
    WORD GetLanguagePage() const;
    WORD GetCodePage() const;

    // The version resource of the file, kept in the object; null when it has none.
    const BYTE* GetFileVersionBlock(const CXString& path);
    // The file version, major part in the high 32 bits. An object answers about the first file
    // whose block it read, whatever path comes after: one object per file.
    bool GetFileVersion(const CXString& path, unsigned long long& version);
    bool GetFileVersion(HMODULE module, unsigned long long& version);
    bool GetFileVersion(unsigned long long& version);
    // "a.b.c.d", or "??.??.??.??" without a version.
    CXString GetDisplayableFileVersion(const CXString& path);
    CXString GetDisplayableFileVersion(HMODULE module);
    // The first translation entry: language in the low word, code page in the high one;
    // ExceptionOperatingSystemFailure when the file has none.
    DWORD GetFileLanguage(const CXString& path);
    DWORD GetFileLanguage(HMODULE module);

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

    bool versionBlockFor(const CXString& path);

    DWORD m_englishPaper;
    DWORD m_metric;
    DWORD m_highContrast;
    DWORD m_theme;
    unsigned short m_browserVersion[4];
    bool m_browserVersionRead;
    bool m_browserVersionValid;
    std::vector<BYTE> m_versionBlock;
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
