// The unattended install.
#include <winsock2.h>

#include "SilentInstall.h"

#include <winspool.h>
#include <winuser.h>

#include <cstdio>
#include <cwctype>
#include <vector>

#include "DeviceSearch.h"
#include "FinishRecord.h"
#include "MISCText.h"
#include "PrinterInstallEngine.h"
#include "ResourceLoader.h"
#include "ScannerInstallEngine.h"

namespace {

std::unique_ptr<XmlDomNode> find(const XmlDomNode* parent, const WCHAR* name, int index = 0) {
    if (!parent || !*parent) return nullptr;
    std::unique_ptr<XmlDomNode> e = parent->FindNamedChildElementNodeRecursive(CXString(name), index);
    return e && *e ? std::move(e) : nullptr;
}

WString textOf(const XmlDomNode* parent, const WCHAR* name, size_t bound) {
    const std::unique_ptr<XmlDomNode> e = find(parent, name);
    if (!e) return {};
    WString out(static_cast<const WCHAR*>(e->GetTextValue()));
    if (out.size() > bound) out.resize(bound);
    return out;
}

LONG numberOf(const XmlDomNode* parent, const WCHAR* name) {
    const std::unique_ptr<XmlDomNode> e = find(parent, name);
    return e ? e->GetLongValue() : 0;
}

WString loadText(UINT id) { return WString(static_cast<const WCHAR*>(TextResourceLoader::LoadStringW(id))); }

bool sameNoCase(const WString& a, const WCHAR* b) {
    const size_t n = std::char_traits<WCHAR>::length(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::towupper(wint_t(a[i])) != std::towupper(wint_t(b[i]))) return false;
    return true;
}

// Whether a local printer's port already names the device.
bool alreadyInstalled(const Printer& device) {
    DWORD needed = 0, count = 0;
    (void)EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
    if (!needed) return false;
    std::vector<BYTE> data(needed);
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, data.data(), needed, &needed, &count)) return false;
    const auto* queues = reinterpret_cast<const PRINTER_INFO_2W*>(data.data());
    for (DWORD i = 0; i < count; ++i) {
        const WCHAR* port = queues[i].pPortName;
        if (!port) continue;
        for (const WCHAR* name : {device.Name, device.IPAddress, device.Port})
            if (name[0] && WStringView(port).find(WStringView(name)) != WStringView::npos) return true;
    }
    return false;
}

void installSelected(InstallerContext& record, size_t index, int mode) {
    record.SelectedPrinter = record.FoundPrinters.GetItem(index);
    record.SelectedPrinter->Reserved4 = 1;
    PrinterInstallEngine engine(&record.FoundPrinters, record.AdminRoot.get(), record.ModelRoot.get(), record.FilesRoot.get(),
                                record.CoreRoot.get(), record.Options.get(), &record.SelectedPrinter, &record.FinishScreen);
    PerformPrinterInstall(&engine, mode);
}

void installScanner(InstallerContext& record, size_t index) {
    record.SelectedScanner = record.FoundPrinters.GetItem(index);
    record.SelectedScanner->Reserved4 = 1;
    ScannerInstallEngine engine(&record.FoundPrinters, record.AdminRoot.get(), record.ModelRoot.get(), record.FilesRoot.get(),
                                record.Options.get(), &record);
    RunScannerInstall(&engine, kScanInstallNetwork);
}

// One test page for every recorded queue, each started through printui without waiting.
void printTestPages(InstallerContext& record) {
    if (numberOf(record.AdminRoot.get(), WTEXT("SilentTestPage")) == 0 || !record.FinishScreen) return;
    WCHAR system[MAX_PATH] = {};
    if (!GetSystemDirectoryW(system, MAX_PATH)) return;
    WCHAR program[MAX_PATH + 16];
    (void)_snwprintf(program, MAX_PATH + 16, WTEXT("%s\\rundll32.exe"), system);
    program[MAX_PATH + 15] = 0;
    const Printer* chosen = record.SelectedPrinter;
    const bool share = chosen && WStringView(chosen->ConnectionType) == WStringView(WTEXT("CSV"));
    for (const FinishEntry& entry : record.FinishScreen->Entries) {
        const WCHAR* queue = entry.IsConnection && share ? chosen->Port : entry.Name.c_str();
        // The name stays one argument whatever it holds, so it cannot add switches.
        const WString line = WString(program) + WTEXT(" ") + system + WTEXT("\\printui.dll,PrintUIEntry /n ") +
                             QuotedCommandArgument(queue) + WTEXT(" /k /q");
        if (Installer().Misc) (void)Installer().Misc->RunProcess(program, line.c_str(), 0, nullptr);
    }
}

void showFinish(InstallerContext& record) {
    if (record.FinishScreen) ShowFinishScreen(*record.FinishScreen);
}

int backToWizard() {
    InstallerSettings& s = Installer();
    s.CommandLine = s.InstallType == 2   ? WTEXT("/INSTALLTYPE:SCANNER_ONLY")
                    : s.InstallType == 3 ? WTEXT("/INSTALLTYPE:PRINTER_AND_SCANNER")
                                         : WTEXT("/INSTALLTYPE:PRINTER_ONLY");
    return 0;
}

// The driver the registry announces, when the Model document lists it.
bool driverUpdate(InstallerContext& record) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, WTEXT("SOFTWARE\\Zanto"), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return false;
    WCHAR value[260] = {};
    DWORD bytes = sizeof value - sizeof(WCHAR), type = 0;
    if (RegQueryValueExW(key, WTEXT("PrintDriverUpdate"), nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes) != ERROR_SUCCESS ||
        type != REG_SZ) {
        RegCloseKey(key);
        return false;
    }
    value[259] = 0;
    const XmlDomNode* model = record.ModelRoot.get();
    std::unique_ptr<XmlDomNode> matched;
    int position = -1;
    for (int m = 0; !matched; ++m) {
        std::unique_ptr<XmlDomNode> printer = find(model, WTEXT("PrinterToInstall"), m);
        if (!printer) break;
        for (int d = 0;; ++d) {
            const std::unique_ptr<XmlDomNode> driver = find(printer.get(), WTEXT("Driver"), d);
            if (!driver) break;
            if (textOf(driver.get(), WTEXT("Name"), 259) == WStringView(value)) {
                matched = std::move(printer);
                position = d;
                break;
            }
        }
    }
    if (!matched) {
        RegCloseKey(key);
        return false;
    }
    (void)RegDeleteValueW(key, WTEXT("PrintDriverUpdate"));
    RegCloseKey(key);
    Printer device;
    CopyField(device.DriverName, value);
    CopyField(device.Model, textOf(matched.get(), WTEXT("Printer"), 63).c_str());
    if (const std::unique_ptr<XmlDomNode> pdl = find(model, WTEXT("PDL"), position))
        CopyField(device.Manufacturer, static_cast<const WCHAR*>(pdl->GetTextValue()));
    device.Reserved4 = 1;
    record.FoundPrinters.AddItem(&device);
    installSelected(record, 0, kInstallDriverOnly);
    return true;
}

}  // namespace

WString SilentSwitchValue(const WString& line, const WString& name, bool pathValue, bool& found) {
    const size_t at = line.find(name);
    found = at != WString::npos;
    if (!found) return {};
    const size_t start = at + name.size();
    size_t end = start;
    while (end < line.size() && line[end] != WCHAR('/') && line[end] != WCHAR('\n') && (pathValue || line[end] != WCHAR(' ')))
        ++end;
    WString value = line.substr(start, end - start);
    if (pathValue && !value.empty() && value.back() == WCHAR(' ')) value.pop_back();
    return value;
}

int RunSilentInstall(InstallerContext& record, WString line) {
    InstallerSettings& s = Installer();
    const bool scanner = s.ScannerPhase != 0;
    if (!line.empty()) {
        const XmlDomNode* core = record.CoreRoot.get();
        const WString targetName = textOf(core, WTEXT("Target_Printer"), 63), pathName = textOf(core, WTEXT("File_Path"), 259),
                      defaultName = textOf(core, WTEXT("Set_As_Default"), 31),
                      singleName = textOf(core, WTEXT("Single_Instance"), 63);
        bool found = false;
        const bool fakeSilent = sameNoCase(SilentSwitchValue(line, WTEXT("/FAKESILENT:"), false, found), WTEXT("TRUE"));
        const bool singleCheck = sameNoCase(SilentSwitchValue(line, singleName, false, found), WTEXT("TRUE"));
        const WString target = SilentSwitchValue(line, targetName, false, found);
        if (!found) return 0;
        DeviceSearch search(&record.FoundPrinters, record.AdminRoot.get(), record.ModelRoot.get());
        PrepareDeviceSearch(&search);
        WCHAR resolved[260] = {};
        if (!s.Misc || !s.Misc->ResolveIPv4Address(target.c_str(), resolved, sizeof resolved, 1)) {
            MessageBoxW(nullptr, loadText(kTextNotResolved).c_str(), loadText(kTextNotResolvedCaption).c_str(), MB_ICONERROR);
            return backToWizard();
        }
        const int index = IdentifyPrinterAtAddress(&search, nullptr, target.c_str());
        if (index < 0) {
            MessageBoxW(nullptr, loadText(scanner ? kTextScannerNotFound : kTextPrinterNotFound).c_str(),
                        loadText(kTextNotFoundCaption).c_str(), MB_ICONERROR);
            return backToWizard();
        }
        if (scanner) {
            if (!(singleCheck && alreadyInstalled(*record.FoundPrinters.GetItem(size_t(index))))) {
                bool present = false;
                const WString folder = SilentSwitchValue(line, pathName, true, present);
                if (present) s.SourceFolder = folder.empty() ? s.ProgramFolder : folder;
                installScanner(record, size_t(index));
            }
            s.ScannerInstallResult = record.ScanFinishScreen ? record.ScanFinishScreen->Succeeded : 0;
            CFinish* shown = fakeSilent ? record.FinishScreen : record.ScanFinishScreen;
            if ((s.ScannerInstallResult == 0 || fakeSilent) && shown) ShowFinishScreen(*shown);
            return 1;
        }
        if (!(singleCheck && alreadyInstalled(*record.FoundPrinters.GetItem(size_t(index))))) {
            bool present = false;
            const WString folder = SilentSwitchValue(line, pathName, true, present);
            if (present) s.SourceFolder = folder.empty() ? s.ProgramFolder : folder;
            const WString makeDefault = SilentSwitchValue(line, defaultName, false, present);
            if (present && sameNoCase(makeDefault, WTEXT("TRUE"))) s.SetPrinterAsDefault = 1;
            if (present && sameNoCase(makeDefault, WTEXT("FALSE"))) s.SetPrinterAsDefault = 0;
            installSelected(record, size_t(index), kInstallFull);
        }
        s.PrinterInstallResult = record.FinishScreen ? record.FinishScreen->Succeeded : 0;
        if (s.PrinterInstallResult) printTestPages(record);
        if (s.PrinterInstallResult == 0 || fakeSilent) showFinish(record);
        return 1;
    }
    if (scanner) return 0;
    if (driverUpdate(record)) return 1;
    const WString portValue = textOf(record.AdminRoot.get(), WTEXT("PortValue"), 259);
    if (portValue.empty()) return 0;
    DeviceSearch search(&record.FoundPrinters, record.AdminRoot.get(), record.ModelRoot.get());
    PrepareDeviceSearch(&search);
    const int index = IdentifyPrinterAtAddress(&search, nullptr, portValue.c_str());
    if (index < 0) {
        // The port value goes in as text, never as a format of its own.
        WString text = loadText(kTextPortValueNotFound);
        const size_t at = text.find(WTEXT("%s"));
        if (at != WString::npos) text.replace(at, 2, portValue);
        if (text.size() > 519) text.resize(519);
        if (record.FinishScreen) record.FinishScreen->SetResult(0, text.c_str());
    } else if (!(numberOf(record.AdminRoot.get(), WTEXT("PrinterSingleInstance")) != 0 &&
                 alreadyInstalled(*record.FoundPrinters.GetItem(size_t(index))))) {
        installSelected(record, size_t(index), kInstallFull);
    }
    if (!record.FinishScreen || record.FinishScreen->Succeeded == 0 || record.FinishScreen->Entries.empty())
        showFinish(record);
    else
        printTestPages(record);
    return 1;
}
