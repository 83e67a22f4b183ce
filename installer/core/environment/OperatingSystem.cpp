// OperatingSystem: the capability word, edition and locale facts, the held module and file calls.
#include "OperatingSystem.h"

#include <shlwapi.h>
#include <winuser.h>

#include <cstring>
#include <memory>

#include "EnglishPaperCountries.h"
#include "RegistryKey.h"
#include "ZantoException.h"
#include "ZantoUtilities.h"

namespace {

// Tri-state caches.
const DWORD kNotAsked = 0;
const DWORD kNo = 1;
const DWORD kYes = 2;

const WCHAR* const kBrowserKey = WTEXT("Software\\Microsoft\\Internet Explorer\\");
const WCHAR* const kNoFileVersion = WTEXT("??.??.??.??");

LONG localeNumber(LCTYPE type, const WCHAR* fallback) {
    WCHAR text[7] = {0};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, type, text, 7) == 0) wcscpy_s(text, 7, fallback);
    return _wtol(text);
}

}  // namespace

OperatingSystem::OperatingSystem()
    : m_englishPaper(kNotAsked),
      m_metric(kNotAsked),
      m_highContrast(kNotAsked),
      m_theme(kNotAsked),
      m_browserVersion{0, 0, 0, 0},
      m_browserVersionRead(false),
      m_browserVersionValid(false),
      m_capabilities(0),
      m_module(nullptr),
      m_moduleUses(0),
      m_userLanguage(LANGIDFROMLCID(GetUserDefaultLCID())),
      m_codePage(WORD(GetACP())) {}

OperatingSystem::~OperatingSystem() { UnloadModule(); }

HMODULE OperatingSystem::LoadModule(const CXString& path, bool throwOnFailure) {
    UnloadModule();
    if (throwOnFailure && m_moduleUses > 0)
        ZANTO_THROW(ExceptionOperatingSystemFailure, "OperatingSystem::LoadModule", CXString());
    m_module = LoadLibraryW(path);
    if (m_module == nullptr && throwOnFailure)
        ZANTO_THROW(ExceptionOperatingSystemFailure, "OperatingSystem::LoadModule", CXString());
    // A failed load is counted too: the next UnloadModule takes the count back.
    ++m_moduleUses;
    return m_module;
}

HMODULE OperatingSystem::LoadModule(const CXString& path) { return LoadModule(path, true); }

HMODULE OperatingSystem::GetCurrentModule() {
    ++m_moduleUses;
    return m_module;
}

void OperatingSystem::ReleaseModule() {
    if (m_moduleUses > 0) --m_moduleUses;
}

void OperatingSystem::UnloadModule(HMODULE module) {
    if (module == m_module) {
        ReleaseModule();
        if (m_moduleUses > 0) return;
    }
    if (module != nullptr) (void)FreeLibrary(module);  // nothing to do about a failed release
}

void OperatingSystem::UnloadModule() {
    UnloadModule(m_module);
    if (m_moduleUses == 0) m_module = nullptr;
}

CXString OperatingSystem::GetNameOfModule(HMODULE module, bool fullPath) const {
    const CXString path = ZantoUtilities::getModuleName(module);
    return fullPath ? path : ZantoUtilities::getFileNameFromFullPath(path);
}

CXString OperatingSystem::GetNameOfModule(bool fullPath) const { return GetNameOfModule(m_module, fullPath); }

bool OperatingSystem::versionInfo(OSVERSIONINFOEXW& info) {
    ZeroMemory(&info, sizeof info);
    info.dwOSVersionInfoSize = sizeof info;
    return GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info)) != FALSE;
}

unsigned long long OperatingSystem::GetCapabilities() {
    if (m_capabilities != 0) return m_capabilities;
    OSVERSIONINFOEXW info;
    if (!versionInfo(info)) return 0;
    unsigned long long bit = 0;
    if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
        bit = kWin9x;
    } else if (info.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        const bool wide = Is64BitProcess();
        const bool workstation = info.wProductType == VER_NT_WORKSTATION;
        if (info.dwMajorVersion == 4)
            bit = kNt4;
        else if (info.dwMajorVersion == 5 && info.dwMinorVersion == 0)
            bit = kWin2000;
        else if (info.dwMajorVersion == 5 && info.dwMinorVersion == 1)
            bit = wide ? kXp64 : kXp32;
        else if (info.dwMajorVersion == 5 && info.dwMinorVersion == 2)
            bit = workstation ? (wide ? kXp64 : 0) : (wide ? kServer2003x64 : kServer2003x32);
        else if (info.dwMajorVersion == 6 && info.dwMinorVersion == 0)
            bit = wide ? kNt6x64 : kNt6x32;
    }
    m_capabilities = bit;
    return bit;
}

bool OperatingSystem::Is64BitProcess() {
    typedef void(WINAPI * NativeInfo)(LPSYSTEM_INFO);
    SYSTEM_INFO info;
    ZeroMemory(&info, sizeof info);
    // Asked natively where the system can, so a 32-bit process on 64-bit Windows answers true.
    auto native = reinterpret_cast<NativeInfo>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(WTEXT("kernel32.dll")), "GetNativeSystemInfo")));
    if (native != nullptr)
        native(&info);
    else
        GetSystemInfo(&info);
    return info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ||
           info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_IA64;
}

bool OperatingSystem::IsServerOS(bool defaultValue) {
    OSVERSIONINFOEXW info;
    if (!versionInfo(info)) return defaultValue;
    return info.wProductType == VER_NT_SERVER || info.wProductType == VER_NT_DOMAIN_CONTROLLER;
}

bool OperatingSystem::IsServerOsVersion() {
    OSVERSIONINFOEXW info;
    return versionInfo(info) && info.wProductType != VER_NT_WORKSTATION;
}

bool OperatingSystem::IsOsVersionGreaterThanOrEqual(DWORD major, DWORD minor) {
    OSVERSIONINFOEXW info;
    if (!versionInfo(info)) return false;
    if (info.dwMajorVersion != major) return info.dwMajorVersion > major;
    return info.dwMinorVersion >= minor;
}

CXString OperatingSystem::GetDisplayableOsVersion() {
    OSVERSIONINFOEXW info;
    if (!versionInfo(info)) return CXString();
    return ZantoUtilities::formatString(WTEXT("Windows %d.%d, build %u with %s"), int(info.dwMajorVersion),
                                        int(info.dwMinorVersion), unsigned(info.dwBuildNumber), info.szCSDVersion);
}

bool OperatingSystem::UseEnglishPaperSizes() {
    if (m_englishPaper == kNotAsked)
        m_englishPaper = IsEnglishPaperCountryCode(localeNumber(LOCALE_ICOUNTRY, WTEXT("1"))) ? kYes : kNo;
    return m_englishPaper == kYes;
}

bool OperatingSystem::IsMetricCountry() {
    if (m_metric == kNotAsked) m_metric = localeNumber(LOCALE_IMEASURE, WTEXT("")) == 0 ? kYes : kNo;
    return m_metric == kYes;
}

WORD OperatingSystem::GetLanguagePage() const { return m_userLanguage; }
WORD OperatingSystem::GetCodePage() const { return m_codePage; }

bool OperatingSystem::FileExists(const CXString& path) const { return PathFileExistsW(path) != FALSE; }

bool OperatingSystem::IsFileInUse(const CXString& path) const {
    HANDLE h = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return true;
    (void)CloseHandle(h);
    return false;
}

namespace {

bool fileTime(const CXString& path, FILETIME* time, bool creation) {
    if (time == nullptr) return false;
    HANDLE h = CreateFileW(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const BOOL ok = creation ? GetFileTime(h, time, nullptr, nullptr) : GetFileTime(h, nullptr, nullptr, time);
    (void)CloseHandle(h);
    return ok != FALSE;
}

}  // namespace

bool OperatingSystem::GetFileCreationTime(const CXString& path, FILETIME* time) { return fileTime(path, time, true); }
bool OperatingSystem::GetFileModifiedTime(const CXString& path, FILETIME* time) { return fileTime(path, time, false); }

bool OperatingSystem::DeleteFileW(const CXString& path) const { return ::DeleteFileW(path) != FALSE; }

bool OperatingSystem::CreateDirectoryW(const CXString& path) const {
    return ::CreateDirectoryW(path, nullptr) != FALSE || GetLastError() == ERROR_ALREADY_EXISTS;
}

void OperatingSystem::SetFileReadonlyHidden(const CXString& path, bool set) const {
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    const DWORD both = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
    (void)SetFileAttributesW(path, set ? (attributes | both) : (attributes & ~both));
}

bool OperatingSystem::FileIsReadOnly(const CXString& path) const {
    return (GetFileAttributesW(path) & FILE_ATTRIBUTE_READONLY) != 0;
}

bool OperatingSystem::DeleteDirectory(const CXString& directory, const CXString& pattern) const {
    const CXString before = GetCurrentDirectoryW();
    if (before.IsEmpty()) return false;
    if (directory.Compare(WTEXT(".")) == 0 || directory.Compare(WTEXT("..")) == 0) return true;
    if (!SetCurrentDirectoryW(directory)) return false;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern, &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                (void)DeleteDirectory(found.cFileName, pattern);
            } else if (SetFileAttributesW(found.cFileName, FILE_ATTRIBUTE_NORMAL)) {
                (void)::DeleteFileW(found.cFileName);
            }
        } while (FindNextFileW(search, &found));
        (void)FindClose(search);
    }
    search = FindFirstFileW(WTEXT("*.*"), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) (void)DeleteDirectory(found.cFileName, pattern);
        } while (FindNextFileW(search, &found));
        (void)FindClose(search);
    }
    (void)SetCurrentDirectoryW(before);
    return true;
}

namespace {

template <typename Query>
CXString systemText(Query query) {
    WCHAR buffer[MAX_PATH + 1] = {0};
    const DWORD n = query(buffer, MAX_PATH + 1);
    return n > 0 && n <= MAX_PATH ? CXString(buffer, int(n)) : CXString();
}

}  // namespace

CXString OperatingSystem::GetTempPathW() const {
    return systemText([](WCHAR* b, DWORD n) { return ::GetTempPathW(n, b); });
}
CXString OperatingSystem::GetSystemDirectoryW() const {
    return systemText([](WCHAR* b, DWORD n) { return DWORD(::GetSystemDirectoryW(b, n)); });
}
CXString OperatingSystem::GetCurrentDirectoryW() const {
    return systemText([](WCHAR* b, DWORD n) { return ::GetCurrentDirectoryW(n, b); });
}

CXString OperatingSystem::GetTempFileNameW(const WCHAR* directory, const WCHAR* prefix, UINT unique) const {
    WCHAR name[MAX_PATH + 1] = {0};
    if (::GetTempFileNameW(directory, prefix, unique, name) == 0) return CXString();
    return CXString(name);
}

CXString OperatingSystem::GetTempFileNameW(const WCHAR* prefix, UINT unique) const {
    return GetTempFileNameW(GetTempPathW(), prefix, unique);
}

DriverLoadedContext::DriverLoadedContext() : m_type(detect()) {}
DriverLoadedContext::~DriverLoadedContext() = default;

DriverLoadedContext::ContextType DriverLoadedContext::detect() {
    try {
        const OperatingSystem os;
        return os.GetNameOfModule(nullptr, false).CompareNoCase(WTEXT("spoolsv.exe")) == 0 ? kSpooler : kApplication;
    } catch (const ExceptionOperatingSystemFailure&) {
        return kUndetermined;
    }
}

bool DriverLoadedContext::IsApplicationContext() const { return m_type == kApplication; }
bool DriverLoadedContext::IsSpoolerContext() const { return m_type == kSpooler; }
bool DriverLoadedContext::IsSplWow64() const { return false; }
bool DriverLoadedContext::IsUnknownContext() const { return m_type == kUndetermined; }

CXString DriverLoadedContext::GetContextNameForDebugSpew() {
    switch (detect()) {
        case kApplication: return CXString(WTEXT("APPLICATION"));
        case kSpooler: return CXString(WTEXT("SPOOLER"));
        case kSplWow64: return CXString(WTEXT("SPLWOW64"));
        default: return CXString(WTEXT("UNKNOWN"));
    }
}

bool OperatingSystem::GetInternetExplorerVersion(unsigned short& major, unsigned short& minor, unsigned short& build,
                                                 unsigned short& subBuild) {
    if (!m_browserVersionRead) {
        m_browserVersionRead = true;
        try {
            RegistryKey machine(HKEY_LOCAL_MACHINE, false);
            std::unique_ptr<RegistryKey> key = RegistryKey::OpenRegistryKey(machine, kBrowserKey, KEY_READ);
            if (key) {
                const std::vector<CXString> parts = key->GetStringValue(WTEXT("Version"), CXString()).Tokenize(WCHAR('.'));
                for (size_t i = 0; i < parts.size() && i < 4; ++i) m_browserVersion[i] = (unsigned short)_wtol(parts[i]);
                m_browserVersionValid = parts.size() >= 4;
            }
        } catch (const ExceptionRegistryRequest&) {
            // An unreadable key is no browser.
        }
    }
    major = m_browserVersion[0];
    minor = m_browserVersion[1];
    build = m_browserVersion[2];
    subBuild = m_browserVersion[3];
    return m_browserVersionValid;
}

bool OperatingSystem::IsHighContrastAccessibilityEnabled() {
    if (m_highContrast == kNotAsked) {
        HIGHCONTRASTW contrast{sizeof(HIGHCONTRASTW), 0, nullptr};
        const bool on = SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
                        (contrast.dwFlags & HCF_HIGHCONTRASTON);
        m_highContrast = on ? kYes : kNo;
    }
    return m_highContrast == kYes;
}

bool OperatingSystem::IsUiThemeEnabled() {
    if (m_theme != kNotAsked) return m_theme == kYes;
    m_theme = kNo;
    try {
        const CXString path = ZantoUtilities::formatString(WTEXT("%s\\UxTheme.dll"),
                                                            static_cast<const WCHAR*>(GetSystemDirectoryW()));
        if (FileExists(path)) {
            OperatingSystem loader;
            HMODULE theme = loader.LoadModule(path, false);
            using IsThemeActiveFunction = BOOL(WINAPI*)();
            auto active = theme ? reinterpret_cast<IsThemeActiveFunction>(
                                      reinterpret_cast<void*>(GetProcAddress(theme, "IsThemeActive")))
                                : nullptr;
            if (active && active()) m_theme = kYes;
        }
    } catch (...) {
        // Whatever fails on the way, the answer is no.
    }
    return m_theme == kYes;
}

void OperatingSystem::SetForegroundWindowAcrossProcesses(HWND window, bool topmost) {
    const UINT keep = SWP_NOMOVE | SWP_NOSIZE;
    (void)SetWindowPos(window, topmost ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0, keep);
    const DWORD foregroundThread = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
    const DWORD ownThread = GetCurrentThreadId();
    // Windows gives the foreground only to the thread with the user's input: borrow it.
    if (foregroundThread != 0 && foregroundThread != ownThread) {
        const BOOL attached = AttachThreadInput(ownThread, foregroundThread, TRUE);
        (void)SetForegroundWindow(window);
        if (attached) (void)AttachThreadInput(ownThread, foregroundThread, FALSE);
    } else {
        (void)SetForegroundWindow(window);
    }
}

const BYTE* OperatingSystem::GetFileVersionBlock(const CXString& path) {
    m_versionBlock.clear();
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    if (size == 0) return nullptr;
    m_versionBlock.assign(size, 0);
    if (!GetFileVersionInfoW(path, handle, size, m_versionBlock.data())) {
        m_versionBlock.clear();
        return nullptr;
    }
    return m_versionBlock.data();
}

bool OperatingSystem::versionBlockFor(const CXString& path) {
    return !m_versionBlock.empty() || GetFileVersionBlock(path) != nullptr;
}

bool OperatingSystem::GetFileVersion(const CXString& path, unsigned long long& version) {
    version = 0;
    if (!versionBlockFor(path)) return false;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(m_versionBlock.data(), WTEXT("\\"), &value, &length) || length < sizeof(VS_FIXEDFILEINFO))
        return false;
    VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, value, sizeof fixed);
    version = (static_cast<unsigned long long>(fixed.dwFileVersionMS) << 32) | fixed.dwFileVersionLS;
    return true;
}

bool OperatingSystem::GetFileVersion(HMODULE module, unsigned long long& version) {
    return GetFileVersion(GetNameOfModule(module, true), version);
}

bool OperatingSystem::GetFileVersion(unsigned long long& version) { return GetFileVersion(HMODULE(nullptr), version); }

CXString OperatingSystem::GetDisplayableFileVersion(const CXString& path) {
    unsigned long long version = 0;
    if (!GetFileVersion(path, version)) return CXString(kNoFileVersion);
    return ZantoUtilities::GetDisplayableFileVersion(version);
}

CXString OperatingSystem::GetDisplayableFileVersion(HMODULE module) {
    return GetDisplayableFileVersion(GetNameOfModule(module, true));
}

DWORD OperatingSystem::GetFileLanguage(const CXString& path) {
    void* value = nullptr;
    UINT length = 0;
    if (!versionBlockFor(path) ||
        !VerQueryValueW(m_versionBlock.data(), WTEXT("\\VarFileInfo\\Translation"), &value, &length) ||
        length < sizeof(DWORD))
        ZANTO_THROW(ExceptionOperatingSystemFailure, "OperatingSystem::GetFileLanguage", CXString());
    DWORD language = 0;
    std::memcpy(&language, value, sizeof language);
    return language;
}

DWORD OperatingSystem::GetFileLanguage(HMODULE module) { return GetFileLanguage(GetNameOfModule(module, true)); }
