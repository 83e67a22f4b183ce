// The port monitor and language monitors.
#include "Monitors.h"

#include <winspool.h>

#include <vector>

#include "FileVersions.h"
#include "MISCText.h"
#include "PrinterPorts.h"
#include "WizardFacts.h"

namespace {

constexpr DWORD kServiceAlreadyRunning = 1056;

WString withoutTrailingBackslash(const WCHAR* folder) {
    WString f(folder ? folder : WTEXT(""));
    if (!f.empty() && f.back() == '\\') f.pop_back();
    return f;
}

}  // namespace

CMonitor::CMonitor() : m_name{}, m_library{}, m_environment{}, m_firstPattern{}, m_secondPattern{} {}

CMonitor::~CMonitor() { closeService(); }

int CMonitor::addMonitor() {
    MONITOR_INFO_2W info{};
    info.pName = m_name;
    info.pEnvironment = m_environment;
    info.pDLLName = m_library;
    return AddMonitorW(nullptr, 2, reinterpret_cast<BYTE*>(&info)) ? 1 : 0;
}

int CMonitor::CopyFolderFiles(const WCHAR* destination, const WCHAR* source, const WCHAR* pattern) {
    const WString from = withoutTrailingBackslash(source);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((from + WTEXT("\\") + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        CopyFileW((from + WTEXT("\\") + found.cFileName).c_str(),
                  (WString(destination) + WTEXT("\\") + found.cFileName).c_str(), FALSE);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return 1;
}

bool CMonitor::openService(const WCHAR* name) {
    if (!m_manager) m_manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (m_manager && !m_service) m_service = OpenServiceW(m_manager, name, SERVICE_ALL_ACCESS);
    if (!m_manager || !m_service) {
        closeService();
        return false;
    }
    return true;
}

void CMonitor::closeService() {
    if (m_service) CloseServiceHandle(m_service);
    if (m_manager) CloseServiceHandle(m_manager);
    m_service = m_manager = nullptr;
}

int CMonitor::StopNamedService(const WCHAR* name) {
    if (!openService(name)) return 0;
    SERVICE_STATUS status{};
    if (!ControlService(m_service, SERVICE_CONTROL_STOP, &status)) return 0;
    // The spooler is given its time to stop and not waited for beyond it.
    Sleep(4000);
    return QueryServiceStatus(m_service, &status) ? 1 : 0;
}

int CMonitor::StartNamedService(const WCHAR* name) {
    if (!openService(name)) return 0;
    if (!StartServiceW(m_service, 0, nullptr)) return GetLastError() == kServiceAlreadyRunning ? 1 : 0;
    SERVICE_STATUS status{};
    BOOL read = QueryServiceStatus(m_service, &status);
    while (read && status.dwCurrentState == SERVICE_START_PENDING) {
        Sleep(1000);
        read = QueryServiceStatus(m_service, &status);
    }
    return read && status.dwCurrentState == SERVICE_RUNNING ? 1 : (read ? 1 : 0);
}

int CMonitor_9x::IsInstalled() {
    DWORD needed = 0, count = 0;
    EnumMonitorsW(nullptr, 1, nullptr, 0, &needed, &count);
    if (needed == 0) return 0;
    std::vector<BYTE> buffer(needed);
    if (!EnumMonitorsW(nullptr, 1, buffer.data(), needed, &needed, &count)) return 0;
    const MONITOR_INFO_1W* monitors = reinterpret_cast<const MONITOR_INFO_1W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        if (monitors[i].pName && _wcsicmp(monitors[i].pName, m_name) == 0) return 1;
    return 0;
}

int CMonitor_2000_PCL::SetIdentity(const WCHAR*, const WCHAR*, const WCHAR*) {
    MiscText::Copy(m_name, 64, kMakerPortMonitor);
    MiscText::Copy(m_library, 64, WTEXT("ZantoLpr.dll"));
    MiscText::Copy(m_environment, 128, WTEXT("Windows NT x86"));
    MiscText::Copy(m_firstPattern, 16, WTEXT("*.dll"));
    MiscText::Copy(m_secondPattern, 16, WTEXT("*.ini"));
    return 1;
}

int CMonitor_2000_PCL::Install(const WCHAR* folder) {
    WCHAR system[MAX_PATH], windows[MAX_PATH];
    QueueWizardFacts::SystemFolder(system, MAX_PATH);
    QueueWizardFacts::WindowsFolder(windows, MAX_PATH);
    CopyFolderFiles(system, folder, m_firstPattern);
    CopyFolderFiles(system, folder, m_secondPattern);
    CopyFolderFiles(windows, folder, m_secondPattern);
    return addMonitor();
}

int CMonitor_2000_PCL::Update(const WCHAR* folder) {
    const WString source = withoutTrailingBackslash(folder);
    CFileNamesContainer names, replace;
    CFileAdminister().GetFileNamesFromDir(source.c_str(), m_firstPattern, &names);
    CFileVersion versions;
    for (int i = 0; i < names.GetSize(); ++i)
        if (versions.VerifyFileExistOnSystem(names[i]) && versions.VerifyForUpdate(names[i], source.c_str()))
            replace.AddItem(names[i]);
    WCHAR system[MAX_PATH], windows[MAX_PATH];
    QueueWizardFacts::SystemFolder(system, MAX_PATH);
    QueueWizardFacts::WindowsFolder(windows, MAX_PATH);
    CopyFolderFiles(system, source.c_str(), m_secondPattern);
    CopyFolderFiles(windows, source.c_str(), m_secondPattern);
    if (replace.GetSize() > 0) {
        StopNamedService(WTEXT("Spooler"));
        CFileAdminister().CopyAllToDestination(source.c_str(), system, &replace);
        StartNamedService(WTEXT("Spooler"));
    }
    return 1;
}

int CLanguageMonitor::SetIdentity(const WCHAR* name, const WCHAR* library, const WCHAR* environment) {
    MiscText::Copy(m_name, 64, name ? name : WTEXT(""));
    MiscText::Copy(m_library, 64, library ? library : WTEXT(""));
    MiscText::Copy(m_environment, 128, environment ? environment : WTEXT(""));
    return 1;
}

int CLanguageMonitor::Install(const WCHAR*) { return addMonitor(); }
