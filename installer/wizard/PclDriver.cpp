// The PCL driver step.
#include "PclDriver.h"

#include <winspool.h>

#include <cstring>

#include "MISCText.h"
#include "Monitors.h"
#include "WizardFacts.h"

namespace {

constexpr DWORD kSystemDirId = 66002, kDriverDirId = 66000;
constexpr UINT kFilesOnly = 0x10, kMainCopyFlags = 0x2010, kNeedsCopyFlags = 0x2000;
constexpr unsigned long long kXp32 = 0x4, kServer2003x32 = 0x8;
constexpr DWORD kUserModeDriverVersion = 3;

// The decorated sections a 32-bit Windows XP or Server 2003 takes, a later row winning.
const struct {
    unsigned long long bits;
    const WCHAR* section;
} kDecoratedSections[] = {{kServer2003x32, WTEXT("Zanto.NT.5.1")},
                          {kServer2003x32, WTEXT("Zanto.NT.5.2")},
                          {kXp32, WTEXT("Zanto.NT.5.1")}};

WString field(INFCONTEXT& line, DWORD index) {
    WCHAR text[MAX_PATH];
    DWORD needed = 0;
    return SetupGetStringFieldW(&line, index, text, MAX_PATH, &needed) ? WString(text) : WString();
}

WString lineValue(HINF inf, const WCHAR* section, const WCHAR* key) {
    INFCONTEXT line;
    return SetupFindFirstLineW(inf, section, key, &line) ? field(line, 1) : WString();
}

bool sectionExists(HINF inf, const WString& section) {
    INFCONTEXT line;
    return SetupFindFirstLineW(inf, section.c_str(), nullptr, &line) != FALSE;
}

unsigned long long capabilities() {
    // The operating-system bits the system environment gives, from the version answer.
    OSVERSIONINFOEXW v{};
    v.dwOSVersionInfoSize = sizeof v;
    if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&v))) return 0;
    const bool is64 = QueueWizardFacts::Is64BitWindows();
    if (v.dwMajorVersion == 5 && v.dwMinorVersion == 1 && !is64) return kXp32;
    if (v.dwMajorVersion == 5 && v.dwMinorVersion == 2 && !is64 && v.wProductType != VER_NT_WORKSTATION) return kServer2003x32;
    return 0;
}

// What the copy callback collects: the names of the files copied into the folder of the first.
struct Collection {
    PVOID defaultContext = nullptr;
    WString folder;
    WString names;  // zero-separated
    size_t room = 1020;
    bool overflow = false, error = false, delayed = false;
};

UINT CALLBACK collect(PVOID context, UINT notification, UINT_PTR param1, UINT_PTR param2) {
    Collection& c = *static_cast<Collection*>(context);
    if (notification == SPFILENOTIFY_ENDCOPY && !c.overflow) {
        const FILEPATHS_W* paths = reinterpret_cast<const FILEPATHS_W*>(param1);
        if (paths->Win32Error != 0) c.error = true;
        else if (paths->Target) {
            const WString target(paths->Target);
            const size_t slash = target.rfind('\\');
            const WString folder = slash == WString::npos ? WString() : target.substr(0, slash);
            if (c.folder.empty()) c.folder = folder;
            if (_wcsicmp(folder.c_str(), c.folder.c_str()) == 0) {
                const WString name = target.substr(slash + 1);
                if (c.names.size() + name.size() + 1 > c.room) c.overflow = true;
                else {
                    c.names += name;
                    c.names.push_back(0);
                }
            }
        }
    } else if (notification == SPFILENOTIFY_FILEOPDELAYED) {
        const FILEPATHS_W* paths = reinterpret_cast<const FILEPATHS_W*>(param1);
        if (!paths->Target || !wcsstr(paths->Target, WTEXT("psmon.dll"))) c.delayed = true;
    }
    return SetupDefaultQueueCallbackW(c.defaultContext, notification, param1, param2);
}

WString cutAtComma(const WString& text) {
    const size_t comma = text.find(',');
    return comma == WString::npos ? text : text.substr(0, comma);
}

}  // namespace

CPrinterDriver_2000::~CPrinterDriver_2000() {
    if (m_included != INVALID_HANDLE_VALUE) SetupCloseInfFile(m_included);
}

bool CPrinterDriver_2000_PCL::readManufacturer(WString& models, std::vector<WString>& decorations) {
    INFCONTEXT maker;
    if (!SetupFindFirstLineW(m_inf, WTEXT("Manufacturer"), nullptr, &maker)) return false;
    models = field(maker, 1);
    for (DWORD f = 2; f <= SetupGetFieldCount(&maker); ++f) decorations.push_back(field(maker, f));
    return !models.empty();
}

bool CPrinterDriver_2000_PCL::installSectionFrom(const WString& models) {
    m_modelsSection = models;
    INFCONTEXT line;
    if (!SetupFindFirstLineW(m_inf, models.c_str(), m_info->DriverName, &line)) return false;
    m_installSection = field(line, 1);
    return !m_installSection.empty();
}

int CPrinterDriver_2000_PCL::OpenInf() {
    m_environment = m_info ? m_info->Environments.GetItem(WTEXT("WIN2K")) : nullptr;
    if (!m_environment) return 0;
    const WString inf = WString(m_environment->DriverFolder) + WTEXT("\\") + m_environment->InfFile;
    m_inf = SetupOpenInfFileW(inf.c_str(), WTEXT("Printer"), INF_STYLE_WIN4, nullptr);
    if (m_inf == INVALID_HANDLE_VALUE) return 0;
    WCHAR system[MAX_PATH];
    QueueWizardFacts::SystemFolder(system, MAX_PATH);
    SetupSetDirectoryIdW(m_inf, kSystemDirId, system);
    WCHAR folder[MAX_PATH];
    DWORD needed = 0;
    if (!GetPrinterDriverDirectoryW(nullptr, m_environment->Environment, 1, reinterpret_cast<BYTE*>(folder), sizeof folder,
                                    &needed))
        return 0;
    SetupSetDirectoryIdW(m_inf, kDriverDirId, folder);
    m_staging = folder;
    WString models;
    std::vector<WString> decorations;
    if (!readManufacturer(models, decorations)) return 0;
    WString chosen = models;
    if (QueueWizardFacts::OsKind() != 2 && !decorations.empty()) {
        const unsigned long long bits = capabilities();
        bool matched = false;
        for (const auto& row : kDecoratedSections)
            for (const WString& d : decorations)
                if ((row.bits & bits) && models + WTEXT(".") + d == row.section) {
                    chosen = row.section;
                    matched = true;
                }
        if (!matched) {
            if (decorations.size() == 1) chosen = models + WTEXT(".") + decorations[0];
            else {
                // Several decorations and no row: the one naming this machine's architecture,
                // else the first whose section the file has.
                const WString own = QueueWizardFacts::Is64BitWindows() ? WTEXT("NTamd64") : WTEXT("NTx86");
                WString first;
                for (const WString& d : decorations) {
                    const WString candidate = models + WTEXT(".") + d;
                    if (!sectionExists(m_inf, candidate)) continue;
                    if (first.empty()) first = candidate;
                    if (_wcsicmp(d.c_str(), own.c_str()) == 0) first = candidate;
                }
                if (!first.empty()) chosen = first;
            }
        }
    }
    if (!installSectionFrom(chosen)) return 0;
    const WString include = lineValue(m_inf, m_installSection.c_str(), WTEXT("Include"));
    if (!include.empty()) {
        m_included = SetupOpenInfFileW(include.c_str(), WTEXT("Printer"), INF_STYLE_WIN4, nullptr);
        if (m_included == INVALID_HANDLE_VALUE) return 0;
    }
    return 1;
}

int CPrinterDriver_2000_PCL::FindModelSection() {
    if (m_inf == INVALID_HANDLE_VALUE) return 0;
    if (!m_modelsSection.empty() && !m_installSection.empty()) return 1;
    WString models;
    std::vector<WString> decorations;
    return readManufacturer(models, decorations) && installSectionFrom(models) ? 1 : 0;
}

int CPrinterDriver_2000_PCL::copySection(HINF inf, const WCHAR* section, const WCHAR* sourceRoot, UINT copyFlags,
                                         size_t room, int grow) {
    Collection c;
    c.room = room;
    c.defaultContext = SetupInitDefaultQueueCallback(nullptr);
    const BOOL ok = SetupInstallFromInfSectionW(nullptr, inf, section, kFilesOnly, nullptr, sourceRoot, copyFlags, collect, &c,
                                                nullptr, nullptr);
    SetupTermDefaultQueueCallback(c.defaultContext);
    if (!ok) return 0;
    if (m_dependentCapacity == 0) m_dependentCapacity = (c.names.size() + 5) * size_t(grow);
    for (size_t at = 0; at < c.names.size();) {
        const WString name(c.names.c_str() + at);
        if (m_dependent.size() + name.size() + 1 < m_dependentCapacity) {
            m_dependent += name;
            m_dependent.push_back(0);
        }
        at += name.size() + 1;
    }
    return 1;
}

int CPrinterDriver_2000_PCL::CopyDriverFiles() {
    if (!FindModelSection() || !m_environment) return 0;
    WString root(m_environment->DriverFolder);
    if (m_included == INVALID_HANDLE_VALUE) return copySection(m_inf, m_installSection.c_str(), root.c_str(), kMainCopyFlags, 1020, 3);
    SetupOpenAppendInfFileW(nullptr, m_included, nullptr);
    (void)copySection(m_inf, m_installSection.c_str(), root.c_str(), kMainCopyFlags, 1020, 3);
    INFCONTEXT needs;
    if (!SetupFindFirstLineW(m_inf, m_installSection.c_str(), WTEXT("Needs"), &needs)) return 0;
    WCHAR windows[MAX_PATH];
    QueueWizardFacts::WindowsFolder(windows, MAX_PATH);
    const WString cache = WString(windows) + WTEXT("\\driver cache");
    SetupSetDirectoryIdW(m_included, kDriverDirId, m_staging.c_str());
    for (DWORD f = 1; f <= SetupGetFieldCount(&needs); ++f) {
        const WString section = field(needs, f);
        if (!section.empty()) (void)copySection(m_included, section.c_str(), cache.c_str(), kNeedsCopyFlags, 1000, 2);
    }
    return 1;
}

void CPrinterDriver_2000_PCL::readDataSection(HINF inf, const WString& data, bool cut) {
    const struct {
        const WCHAR* key;
        WCHAR* field;
    } keys[] = {{WTEXT("ConfigFile"), m_info->ConfigFile},     {WTEXT("DriverFile"), m_info->DriverFile},
                {WTEXT("DefaultDataType"), m_info->DefaultDataType}, {WTEXT("HelpFile"), m_info->HelpFile},
                {WTEXT("LanguageMonitor"), m_info->LanguageMonitor}, {WTEXT("PortMonitor"), m_info->PortMonitor}};
    for (const auto& k : keys) {
        if (cut && wcscmp(k.key, WTEXT("DefaultDataType")) == 0) continue;
        INFCONTEXT line;
        if (!SetupFindFirstLineW(inf, data.c_str(), k.key, &line)) continue;
        // The whole value: a language monitor's is its name, a comma and its library.
        WCHAR text[MAX_PATH];
        DWORD needed = 0;
        if (!SetupGetLineTextW(&line, nullptr, nullptr, nullptr, text, MAX_PATH, &needed)) continue;
        const WString value = cut ? cutAtComma(text) : WString(text);
        MiscText::Copy(k.field, kQwzText, value.c_str());
    }
}

void CPrinterDriver_2000_PCL::readRetry(HINF inf) {
    INFCONTEXT line;
    int seconds = 0;
    if (!SetupFindFirstLineW(inf, m_installSection.c_str(), WTEXT("RetryTimeout"), &line) || !SetupGetIntField(&line, 1, &seconds))
        return;
    m_info->TransmissionRetryTimeout = seconds;
    m_info->DeviceNotSelectedTimeout = seconds;
}

int CPrinterDriver_2000_PCL::ReadDriverFiles() {
    if (!FindModelSection()) return 0;
    const WString data = lineValue(m_inf, m_installSection.c_str(), WTEXT("DataSection"));
    if (data.empty()) return 0;
    const WString dataFile = lineValue(m_inf, m_installSection.c_str(), WTEXT("DataFile"));
    MiscText::Copy(m_info->DataFile, kQwzText, dataFile.empty() ? m_installSection.c_str() : dataFile.c_str());
    readDataSection(m_inf, data, false);
    (void)InstallLanguageMonitor(m_info->LanguageMonitor);
    const WString monitor = cutAtComma(m_info->LanguageMonitor);
    MiscText::Copy(m_info->LanguageMonitor, kQwzText, monitor.c_str());
    readRetry(m_inf);
    if (m_included != INVALID_HANDLE_VALUE) {
        readDataSection(m_included, data, true);
        readRetry(m_included);
    }
    return 1;
}

int CPrinterDriver_2000_PCL::InstallLanguageMonitor(const WCHAR* text) {
    if (!text || !text[0]) return 0;
    const WString whole(text);
    const size_t comma = whole.find(',');
    const WString name = whole.substr(0, comma), library = comma == WString::npos ? WString() : whole.substr(comma + 1);
    // A driver of this name that names a monitor already keeps it. A driver not installed yet
    // gets its monitor too, whatever other drivers the spooler holds: without it the driver
    // added next would name a monitor that is not there.
    if (CDriverList* installed = ListInstalledDrivers(m_environment)) {
        bool served = false;
        for (int i = 0; i < installed->GetSize() && !served; ++i) {
            const DriverInfo* driver = installed->GetItem(i);
            served = wcscmp(driver->DriverName, m_info->DriverName) == 0 && driver->LanguageMonitor[0];
        }
        delete installed;
        if (served) return 0;
    }
    if (library.empty()) return 0;
    CLanguageMonitor monitor;
    monitor.SetIdentity(name.c_str(), library.c_str(), m_environment ? m_environment->Environment : WTEXT(""));
    if (!monitor.IsInstalled()) monitor.Install(nullptr);
    return 1;
}

int CPrinterDriver_2000_PCL::AddDriver() {
    WCHAR environment[kQwzText];
    MiscText::Copy(environment, kQwzText, m_environment ? m_environment->Environment : WTEXT("No Environment defined"));
    WCHAR raw[] = WTEXT("RAW");
    WCHAR* config = m_info->ConfigFile[0] ? m_info->ConfigFile : m_info->DriverFile;
    WString dependent = m_dependent;
    dependent.push_back(0);
    if (QueueWizardFacts::OsKind() != 2) {
        DRIVER_INFO_3W three{};
        // Version 3, the user-mode drivers' version the spooler accepts: the 0x400 older
        // installers passed names no driver version, and the spooler refuses the driver.
        three.cVersion = kUserModeDriverVersion;
        three.pName = m_info->DriverName;
        three.pEnvironment = environment;
        three.pDriverPath = m_info->DriverFile;
        three.pDataFile = m_info->DataFile;
        three.pConfigFile = config;
        three.pHelpFile = m_info->HelpFile[0] ? m_info->HelpFile : nullptr;
        three.pDependentFiles = dependent.data();
        three.pMonitorName = m_info->LanguageMonitor[0] ? m_info->LanguageMonitor : nullptr;
        three.pDefaultDataType = m_info->DefaultDataType[0] ? m_info->DefaultDataType : raw;
        if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<BYTE*>(&three))) return 0;
        (void)CopyInfToWindows();
        return 1;
    }
    WCHAR maker[] = WTEXT("Zanto");
    WString hardware;
    INFCONTEXT line;
    WString models;
    std::vector<WString> decorations;
    if (readManufacturer(models, decorations) && SetupFindFirstLineW(m_inf, models.c_str(), m_info->DriverName, &line)) {
        hardware = field(line, 2);
        for (WCHAR& c : hardware)
            if (c >= 'A' && c <= 'Z') c = WCHAR(c + 32);
    }
    DRIVER_INFO_6W six{};
    six.cVersion = kUserModeDriverVersion;
    six.pName = m_info->DriverName;
    six.pEnvironment = environment;
    six.pDriverPath = m_info->DriverFile;
    six.pDataFile = m_info->DataFile;
    six.pConfigFile = config;
    six.pHelpFile = m_info->HelpFile[0] ? m_info->HelpFile : nullptr;
    six.pDependentFiles = dependent.data();
    six.pMonitorName = m_info->LanguageMonitor[0] ? m_info->LanguageMonitor : nullptr;
    six.pDefaultDataType = m_info->DefaultDataType[0] ? m_info->DefaultDataType : raw;
    six.pszMfgName = maker;
    six.pszHardwareID = hardware.empty() ? nullptr : hardware.data();
    six.pszProvider = maker;
    return AddPrinterDriverExW(nullptr, 6, reinterpret_cast<BYTE*>(&six), 8) ? 1 : 0;
}

int CPrinterDriver_2000_PCL::CopyInfToWindows() {
    if (!m_environment) return 0;
    WCHAR windows[MAX_PATH];
    QueueWizardFacts::WindowsFolder(windows, MAX_PATH);
    const WString from = WString(m_environment->DriverFolder) + WTEXT("\\") + m_environment->InfFile;
    const WString to = WString(windows) + WTEXT("\\inf\\") + m_environment->InfFile;
    return CopyFileW(from.c_str(), to.c_str(), FALSE) ? 1 : 0;
}
