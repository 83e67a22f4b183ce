// The driver step's printui classes and what every driver class shares.
#include "PrinterDrivers.h"

#include <winspool.h>

#include <vector>

#include "MISCText.h"
#include "WizardFacts.h"

CPrinterDriver::~CPrinterDriver() {
    if (m_inf != INVALID_HANDLE_VALUE) SetupCloseInfFile(m_inf);
}

CDriverList* CPrinterDriver::ListInstalledDrivers(const EnvironmentForInstall* environment) {
    WCHAR name[kQwzText];
    MiscText::Copy(name, kQwzText, environment ? environment->Environment : WTEXT(""));
    DWORD needed = 0, count = 0;
    // The size first; a driver added between the two calls asks once more.
    std::vector<BYTE> answer;
    for (int attempt = 0; attempt < 3; ++attempt) {
        answer.assign(needed, 0);
        if (EnumPrinterDriversW(nullptr, name, 3, answer.empty() ? nullptr : answer.data(), DWORD(answer.size()), &needed,
                                &count))
            break;
        count = 0;
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return nullptr;
    }
    if (count == 0) return nullptr;
    auto* list = new CDriverList;
    const auto* drivers = reinterpret_cast<const DRIVER_INFO_3W*>(answer.data());
    for (DWORD i = 0; i < count; ++i) {
        DriverInfo info;
        const DRIVER_INFO_3W& d = drivers[i];
        MiscText::Copy(info.DriverName, kQwzText, d.pName ? d.pName : WTEXT(""));
        MiscText::Copy(info.DataFile, kQwzText, d.pDataFile ? d.pDataFile : WTEXT(""));
        MiscText::Copy(info.LanguageMonitor, kQwzText, d.pMonitorName ? d.pMonitorName : WTEXT(""));
        MiscText::Copy(info.ConfigFile, kQwzText, d.pConfigFile ? d.pConfigFile : WTEXT(""));
        MiscText::Copy(info.HelpFile, kQwzText, d.pHelpFile ? d.pHelpFile : WTEXT(""));
        MiscText::Copy(info.DefaultDataType, kQwzText, d.pDefaultDataType ? d.pDefaultDataType : WTEXT(""));
        list->InsertItem(&info);
    }
    return list;
}

int CPrinterDriver::RemoveStagedFiles() {
    if (m_staging.empty()) return 1;
    for (size_t at = 0; at < m_dependent.size() && m_dependent[at] != 0;) {
        const WString name(m_dependent.c_str() + at);
        DeleteFileW((m_staging + WTEXT("\\") + name).c_str());
        at += name.size() + 1;
    }
    return 1;
}

int CPrinterDriver::runPrintUi(const WString& commandLine) {
    // The system's own printui, by its full path: a bare name would be looked for beside the
    // program first, where a medium or a download could put another one.
    WCHAR path[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH - 13) return 0;
    const WString full = WString(path) + WTEXT("\\printui.dll");
    HMODULE printui = LoadLibraryW(full.c_str());
    if (!printui) return 0;
    using CountingEntry = DWORD(WINAPI*)(HWND, HINSTANCE, LPCWSTR, UINT);
    int result = 0;
    if (FARPROC entry = GetProcAddress(printui, "PrintUIEntryW")) {
        result = reinterpret_cast<CountingEntry>(reinterpret_cast<void*>(entry))(nullptr, nullptr, commandLine.c_str(),
                                                                                  QueueWizardFacts::kShowCommand) == 0
                     ? 1
                     : 0;
    }
    FreeLibrary(printui);
    return result;
}

void CPrinterDriver::addSwitch(WString& line, const WCHAR* name, const WCHAR* value) {
    if (!line.empty()) line += WTEXT(" ");
    line += name;
    if (value) {
        line += WTEXT(" ");
        line += QueueWizardFacts::QuotedArgument(value);
    }
}

namespace {

WString folderOf(const EnvironmentForInstall& e) {
    WString folder(e.DriverFolder);
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return folder;
}

}  // namespace

WString CPrinterDriver2003::CommandLine() const {
    const EnvironmentForInstall* e = m_info ? m_info->Environments.GetItem(WTEXT("WIN2K")) : nullptr;
    if (!e) return WString();
    const WString folder = folderOf(*e), inf = folder + WTEXT("\\") + e->InfFile;
    WString line;
    if (QueueWizardFacts::OsKind() == 2) {
        addSwitch(line, WTEXT("/ia"), nullptr);
        addSwitch(line, WTEXT("/m"), m_info->DriverName);
        addSwitch(line, WTEXT("/h"), WTEXT("Intel"));
        addSwitch(line, WTEXT("/v"), WTEXT("Windows 2000"));
    } else {
        addSwitch(line, WTEXT("/ia"), nullptr);
        addSwitch(line, WTEXT("/K"), nullptr);
        addSwitch(line, WTEXT("/m"), m_info->DriverName);
        addSwitch(line, WTEXT("/h"), WTEXT("Windows NT x86"));
        addSwitch(line, WTEXT("/v"), WTEXT("3"));
    }
    addSwitch(line, WTEXT("/l"), folder.c_str());
    addSwitch(line, WTEXT("/f"), inf.c_str());
    return line;
}

int CPrinterDriver2003::AddDriver() {
    const WString line = CommandLine();
    return line.empty() ? 0 : runPrintUi(line);
}

WString CPrinterDriver2003_64bit::CommandLine() const {
    const EnvironmentForInstall* e = m_info ? m_info->Environments.GetItem(WTEXT("WINXP64")) : nullptr;
    if (!e) return WString();
    const WString folder = folderOf(*e), inf = folder + WTEXT("\\") + e->InfFile;
    WString line;
    addSwitch(line, WTEXT("/ia"), nullptr);
    addSwitch(line, WTEXT("/m"), m_info->DriverName);
    addSwitch(line, WTEXT("/h"), WTEXT("x64"));
    addSwitch(line, WTEXT("/l"), folder.c_str());
    addSwitch(line, WTEXT("/f"), inf.c_str());
    return line;
}

