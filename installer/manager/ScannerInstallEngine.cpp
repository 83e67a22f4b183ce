// The scanner install engine.
#include "ScannerInstallEngine.h"

#include <setupapi.h>

#include <cstdio>
#include <cstring>

#include "ActivityIndicator.h"
#include "DeviceInstaller.h"
#include "InstallPathRule.h"
#include "InstallerContext.h"
#include "MISCText.h"
#include "ResourceLoader.h"

namespace {

constexpr const WCHAR* kScanUtility = WTEXT("Zanto Scan Utility");

std::unique_ptr<XmlDomNode> find(const XmlDomNode* parent, const WCHAR* name, int index = 0) {
    if (!parent || !*parent) return nullptr;
    std::unique_ptr<XmlDomNode> e = parent->FindNamedChildElementNodeRecursive(CXString(name), index);
    return e && *e ? std::move(e) : nullptr;
}

WString textOf(const XmlDomNode* parent, const WCHAR* name, size_t bound, int index = 0) {
    const std::unique_ptr<XmlDomNode> e = find(parent, name, index);
    if (!e) return {};
    WString out(static_cast<const WCHAR*>(e->GetTextValue()));
    if (out.size() > bound) out.resize(bound);
    return out;
}

LONG childCount(const XmlDomNode* parent, const WCHAR* name) { return parent && *parent ? parent->GetNumberOfElementNodes(name) : 0; }

WString loadText(UINT id) { return WString(static_cast<const WCHAR*>(TextResourceLoader::LoadStringW(id))); }

WString systemText(DWORD code) {
    WCHAR text[260] = {};
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, 259, nullptr);
    return text;
}

CommunicationsLibrary::Printer* target(ScannerInstallEngine* e) { return e->Record ? e->Record->SelectedScanner : nullptr; }

CFinish* scanFinish(ScannerInstallEngine* e) { return e->Record ? e->Record->ScanFinishScreen : nullptr; }

void setResult(ScannerInstallEngine* e, int result, const WCHAR* text) {
    if (CFinish* f = scanFinish(e)) f->SetResult(result, text);
}

void report(ScannerInstallEngine* e, UINT id, const WCHAR* argument) {
    MiscText::Copy(e->MessageFormat, 512, loadText(id).c_str());
    (void)_snwprintf(e->MessageText, 512, e->MessageFormat, argument ? argument : WTEXT(""));
    e->MessageText[511] = 0;
    setResult(e, 0, e->MessageText);
}

// The system's text for an error, straight onto the finish record.
void reportSystem(ScannerInstallEngine* e, DWORD code) {
    MiscText::Copy(e->MessageText, 512, systemText(code).c_str());
    setResult(e, 0, e->MessageText);
}

WString substituted(ScannerInstallEngine* e, const WString& text) {
    WCHAR buffer[260];
    MiscText::Copy(buffer, 260, text.c_str());
    if (e->Options) SubstitutePlaceholders(*e->Options, buffer, buffer, sizeof buffer);
    return buffer;
}

// The folders a configured location may lie in: the Windows, system, program files and common
// files folders and the medium's root.
bool acceptedFolder(const WString& path, WCHAR* out, size_t chars) {
    WCHAR windows[MAX_PATH] = {}, system[MAX_PATH] = {}, programs[MAX_PATH] = {}, common[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    GetSystemDirectoryW(system, MAX_PATH);
    GetEnvironmentVariableW(WTEXT("ProgramFiles"), programs, MAX_PATH);
    GetEnvironmentVariableW(WTEXT("CommonProgramFiles"), common, MAX_PATH);
    const InstallerSettings& s = Installer();
    const WCHAR* roots[6] = {};
    int n = 0;
    for (const WCHAR* r : {static_cast<const WCHAR*>(windows), static_cast<const WCHAR*>(system),
                           static_cast<const WCHAR*>(programs), static_cast<const WCHAR*>(common), s.RootFolder.c_str()})
        if (r && r[0]) roots[n++] = r;
    const WCHAR* base = roots[0] ? roots[0] : WTEXT("C:\\Windows");
    return !path.empty() && InstallPathRule::Accept(path.c_str(), base, roots, out, chars) && out[0];
}

// A plain file name: no folder part, no drive, no stream, not "." or "..".
bool plainName(const WString& name) {
    if (name.empty() || name == WTEXT(".") || name == WTEXT("..")) return false;
    return name.find_first_of(WTEXT("\\/:")) == WString::npos;
}

bool keyName(const WString& name) { return name.find(WTEXT('\\')) == WString::npos; }

void noteRefused(const char* what, const WString& text) {
    char narrow[600] = {};
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, narrow, int(sizeof narrow) - 1, nullptr, nullptr);
    std::fprintf(stderr, "setupmain: the scanner configuration's %s \"%s\" is refused and counts as absent\n", what, narrow);
}

DWORD bitOf(int position) { return position >= 31 ? 0x80000000u : DWORD(1u) << position; }

const WCHAR* osWord() {
    const InstallerSettings& s = Installer();
    if (s.OsFlag) return s.OsKind < 5 ? WTEXT("WINXP64") : WTEXT("VISTA64");
    return s.OsKind < 5 ? WTEXT("WIN2K") : WTEXT("VISTA");
}

// A text value of exactly 128 bytes: the text in 64 units, zero-padded.
LSTATUS setFixedText(HKEY key, const WCHAR* name, const WCHAR* text) {
    WCHAR value[64] = {};
    MiscText::Copy(value, 64, text);
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value);
}

void makeShortcuts(ScannerInstallEngine* e, const XmlDomNode* parent) {
    InstallerSettings& s = Installer();
    for (LONG m = 0, n = childCount(parent, WTEXT("CreateShortcut")); m < n; ++m) {
        const std::unique_ptr<XmlDomNode> entry = find(parent, WTEXT("CreateShortcut"), int(m));
        if (!entry) break;
        const WString name = substituted(e, textOf(entry.get(), WTEXT("Name"), 259));
        const WString link = substituted(e, textOf(entry.get(), WTEXT("Link"), 259));
        const std::unique_ptr<XmlDomNode> program = find(entry.get(), WTEXT("Program"));
        const LONG kind = program ? program->GetLongValue() : 1;
        if (!s.Misc) continue;
        if (kind != 0) (void)s.Misc->CreateProgramsShortcut(link.c_str(), name.c_str(), nullptr, nullptr);
        else (void)s.Misc->CreateProgramsUrlShortcut(link.c_str(), name.c_str());
    }
}

bool sameText(const WCHAR* a, const WCHAR* b) { return WStringView(a) == WStringView(b); }

// Fetches the engine's group; false after reporting the group as missing.
bool fetch(ScannerInstallEngine* e, const WCHAR* group, WCHAR* folder) {
    const InstallerSettings& s = Installer();
    FileGroupRecord& g = e->FileGroup;
    if (!s.SourceFolder.empty() && _wcsicmp(s.SourceFolder.c_str(), s.ProgramFolder.c_str()) != 0)
        MiscText::Copy(g.CdPath, 2000, s.SourceFolder.c_str());
    FileGroupFetchRecord& f = *e->FetchRecord;
    MiscText::Copy(f.Sha256, 72, g.Sha256);
    const int code = FetchFileGroup(f, g.LocationOrder, g.CdPath, g.HdPath, g.WebPath, g.TempPath, g.WebRoot, &g.IsFolderOnCd,
                                    &g.RunAsExe, g.ResolvedPath);
    if (code == kLocationNone) {
        report(e, kScanTextGroupMissing, group);
        return false;
    }
    (void)RunFileGroupProgram(f, g.ResolvedPath, code, 2, g.ExeName, &g.IsFolderOnCd, &g.RunAsExe);
    WString resolved(g.ResolvedPath);
    if (s.Misc && s.Misc->FileExists(g.ResolvedPath)) {
        const size_t slash = resolved.rfind(WTEXT('\\'));
        if (slash != WString::npos) resolved.resize(slash + 1);
    }
    // File names are joined to the folder directly, so a folder ends in its separator.
    if (!resolved.empty() && resolved.back() != WTEXT('\\')) resolved += WTEXT('\\');
    MiscText::Copy(folder, 260, resolved.c_str());
    return true;
}

WString joined(const WCHAR* folder, const WCHAR* name) {
    WCHAR path[MAX_PATH * 2] = {};
    (void)_snwprintf(path, MAX_PATH * 2 - 1, WTEXT("%s\\%s"), folder, name);
    return path;
}

// The driver files of one Driver element: each put in its folder, a language file first made
// the plain name in the source folder, an older or equal one replaced, registered when asked.
void installDriverFiles(ScannerInstallEngine* e, const XmlDomNode* driver) {
    InstallerSettings& s = Installer();
    for (LONG f = 0, n = childCount(driver, WTEXT("DriverFile")); f < n; ++f) {
        const WString location = substituted(e, textOf(driver, WTEXT("Location"), 259, int(f)));
        WCHAR destination[MAX_PATH] = {};
        if (!acceptedFolder(location, destination, MAX_PATH)) {
            noteRefused("DriverFile Location", location);
            continue;
        }
        if (s.Misc) (void)s.Misc->CreateFolderPath(destination, TRUE);
        WString name = textOf(driver, WTEXT("Name"), 259, int(f));
        const size_t mark = name.find(WTEXT("%s"));
        WString check = name;
        if (mark != WString::npos) check.replace(mark, 2, WTEXT(""));
        if (!plainName(check) || check.find(WTEXT("%s")) != WString::npos) {
            noteRefused("DriverFile Name", name);
            continue;
        }
        if (mark != WString::npos) {
            WString language = name;
            language.replace(mark, 2, s.LanguageCode.substr(0, 3));
            const WString from = WString(e->SourceFolder) + language, to = WString(e->SourceFolder) + check;
            (void)CopyFileW(from.c_str(), to.c_str(), FALSE);
            name = check;
        }
        const WString source(e->SourceFolder);
        const int compared = s.Misc ? s.Misc->CompareFileVersions(name.c_str(), source.c_str(), name.c_str(), destination) : 0;
        const WString installed = joined(destination, name.c_str());
        const bool existed = GetFileAttributesW(installed.c_str()) != INVALID_FILE_ATTRIBUTES;
        const BOOL overwrite = compared != 2;
        bool copied = false;
        if (s.Misc && (overwrite || !existed)) {
            (void)s.Misc->CopyMatchingFiles(name.c_str(), source.c_str(), destination, overwrite, FALSE);
            copied = GetFileAttributesW(installed.c_str()) != INVALID_FILE_ATTRIBUTES;
        }
        const std::unique_ptr<XmlDomNode> file = find(driver, WTEXT("DriverFile"), int(f));
        const std::unique_ptr<XmlDomNode> reg = file ? find(file.get(), WTEXT("Register")) : nullptr;
        // Only what this run put in place is registered: a newer file left there is not this run's.
        if (reg && reg->GetLongValue() != 0 && copied && s.Misc) (void)s.Misc->RegisterServer(installed.c_str(), TRUE);
    }
}

// The device's record under HKLM: one subkey per device (at most 25), the name made unique.
// False after reporting a key that could not be made.
bool recordMachineDevice(ScannerInstallEngine* e, CommunicationsLibrary::Printer* t, const WCHAR* deviceKey) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, deviceKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        WCHAR sub[260];
        for (DWORD i = 0;; ++i) {
            DWORD chars = 260;
            if (RegEnumKeyExW(key, i, sub, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            WCHAR id[66] = {};
            DWORD bytes = sizeof id - sizeof(WCHAR);
            if (RegGetValueW(key, sub, WTEXT("DeviceID"), RRF_RT_REG_SZ, nullptr, id, &bytes) == ERROR_SUCCESS &&
                sameText(id, t->IPAddress)) {
                RegCloseKey(key);
                return true;
            }
        }
        RegCloseKey(key);
    }
    for (int index = 0; index <= 24; ++index) {
        WCHAR path[600] = {};
        (void)_snwprintf(path, 599, WTEXT("%s\\%04d"), deviceKey, index);
        HKEY device = nullptr;
        DWORD disposition = 0;
        const LSTATUS rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &device, &disposition);
        if (rc != ERROR_SUCCESS) {
            reportSystem(e, DWORD(rc));
            return false;
        }
        if (disposition == REG_OPENED_EXISTING_KEY) {
            RegCloseKey(device);
            continue;
        }
        const WString original(t->Name);
        for (int counter = 1;;) {
            bool clash = false;
            HKEY all = nullptr;
            if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, deviceKey, 0, KEY_READ, &all) == ERROR_SUCCESS) {
                WCHAR sub[260];
                for (DWORD i = 0; !clash; ++i) {
                    DWORD chars = 260;
                    if (RegEnumKeyExW(all, i, sub, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
                    WCHAR name[66] = {};
                    DWORD bytes = sizeof name - sizeof(WCHAR);
                    clash = RegGetValueW(all, sub, WTEXT("DeviceName"), RRF_RT_REG_SZ, nullptr, name, &bytes) == ERROR_SUCCESS &&
                            sameText(name, t->Name);
                }
                RegCloseKey(all);
            }
            if (!clash) break;
            WCHAR renamed[64] = {};
            (void)_snwprintf(renamed, 63, WTEXT("%s-%i"), original.c_str(), counter++);
            CopyField(t->Name, renamed);
        }
        (void)setFixedText(device, WTEXT("DeviceID"), t->IPAddress);
        (void)setFixedText(device, WTEXT("DeviceName"), t->Name);
        RegCloseKey(device);
        return true;
    }
    return true;
}

}  // namespace

ScannerInstallEngine::ScannerInstallEngine(CPrinterList* foundPrinters, const XmlDomNode* adminRoot,
                                           const XmlDomNode* modelRoot, const XmlDomNode* filesRoot,
                                           PlaceholderValues* options, InstallerContext* record)
    : SourceFolder{}, MessageFormat{}, MessageText{}, SystemErrorText{}, FileGroup{},
      FetchRecord(std::make_unique<FileGroupFetchRecord>()), FoundPrinters(foundPrinters), AdminRoot(adminRoot),
      ModelRoot(modelRoot), FilesRoot(filesRoot), Options(options), Record(record) {}

int FindEngineFileGroup(ScannerInstallEngine* e, const WCHAR* name) {
    MiscText::Copy(e->FileGroup.LocationOrder, 260, Installer().ForceWebDownload ? WTEXT("WB/") : WTEXT("CD/HD/WB/"));
    return LookUpFileGroup(name, e->FileGroup, e->AdminRoot, e->FilesRoot, e->Options);
}

bool StopBackgroundTask() {
    HWND task = FindWindowW(WTEXT("Background Task"), WTEXT("BgndTask"));
    if (!task) return true;
    SendMessageW(task, WM_CLOSE, 0, 0);
    if (HWND again = FindWindowW(WTEXT("Background Task"), WTEXT("BgndTask"))) SendMessageW(again, WM_CLOSE, 0, 0);
    bool released = true;
    for (const WCHAR* name : {WTEXT("Activity1"), WTEXT("Activity0")}) {
        const ULONGLONG start = GetTickCount64();
        for (;;) {
            HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, name);
            if (!mutex) break;
            CloseHandle(mutex);
            // A task that never lets go would hold the installation for ever.
            if (GetTickCount64() - start >= kBackgroundTaskLimitMs) {
                std::fprintf(stderr, "setupmain: the scan utility's background task still holds its activity mutex after %u s; "
                                     "the installation goes on\n",
                             unsigned(kBackgroundTaskLimitMs / 1000));
                released = false;
                break;
            }
            Sleep(500);
        }
    }
    return released;
}

void InstallNetworkScanner(ScannerInstallEngine* e) {
    InstallerSettings& s = Installer();
    CActivityIndicator busy(nullptr);
    busy.StartActivity(CXString(loadText(kScanTextWorkingTitle).c_str()), CXString(loadText(kScanTextWorkingMessage).c_str()), 100,
                       200);
    WString company = textOf(e->ModelRoot, WTEXT("Company"), 259), model = textOf(e->ModelRoot, WTEXT("GenericModelName"), 259);
    if (!keyName(company)) {
        noteRefused("Company", company);
        company.clear();
    }
    if (!keyName(model)) {
        noteRefused("GenericModelName", model);
        model.clear();
    }
    WCHAR deviceKey[540] = {};
    (void)_snwprintf(deviceKey, 539, WTEXT("SOFTWARE\\%s\\%s"), company.c_str(), model.c_str());

    const std::unique_ptr<XmlDomNode> drivers = find(e->ModelRoot, WTEXT("AvailableScanDrivers"));
    const LONG driverCount = childCount(drivers.get(), WTEXT("ScanDriver"));
    if (!drivers || driverCount == 0) {
        MiscText::Copy(e->SystemErrorText, 260, systemText(GetLastError()).c_str());
        report(e, kScanTextNoDrivers, e->SystemErrorText);
        return;
    }
    CommunicationsLibrary::Printer* t = target(e);
    for (LONG i = 0; i < driverCount && t; ++i) {
        if (!(e->ScanDriverMask & bitOf(int(i)))) continue;
        const WString word = textOf(e->ModelRoot, WTEXT("ScanDriver"), 49, int(i));
        WCHAR group[128] = {};
        (void)_snwprintf(group, 127, WTEXT("%s_%s"), osWord(), word.c_str());
        if (FindEngineFileGroup(e, group) && !fetch(e, group, e->SourceFolder)) break;
        if (word == kScanUtility) StopBackgroundTask();

        for (LONG k = 0, entries = childCount(e->ModelRoot, WTEXT("ScannerToInstall")); k < entries; ++k) {
            const std::unique_ptr<XmlDomNode> entry = find(e->ModelRoot, WTEXT("ScannerToInstall"), int(k));
            if (!entry) break;
            bool applies = false;
            for (int n = 0; !applies; ++n) {
                const std::unique_ptr<XmlDomNode> id = find(entry.get(), WTEXT("SysObjectID"), n);
                if (!id) break;
                applies = sameText(static_cast<const WCHAR*>(id->GetTextValue()), t->SysObjectID);
            }
            if (!applies) continue;
            const std::unique_ptr<XmlDomNode> info = find(entry.get(), WTEXT("DriverInfo"));
            bool hasInf = false;
            WString hwid, inf;
            for (LONG j = 0, n = childCount(info.get(), WTEXT("Driver")); j < n; ++j) {
                const std::unique_ptr<XmlDomNode> driver = find(info.get(), WTEXT("Driver"), int(j));
                if (!driver || textOf(driver.get(), WTEXT("DriverType"), 259) != word) continue;
                for (int m = 0;; ++m) {
                    const std::unique_ptr<XmlDomNode> app = find(driver.get(), WTEXT("HostApp"), m);
                    if (!app) break;
                    WString path = substituted(e, textOf(app.get(), WTEXT("AppPath"), 259));
                    WCHAR accepted[MAX_PATH] = {};
                    if (!path.empty() && !acceptedFolder(path, accepted, MAX_PATH)) {
                        noteRefused("HostApp AppPath", path);
                        path.clear();
                    } else if (!path.empty()) {
                        path = accepted;
                    }
                    if (e->Record) {
                        e->Record->ProgramsToRun.push_back(path);
                        e->Record->ProgramArguments.push_back(substituted(e, textOf(app.get(), WTEXT("AppParam"), 259)));
                    }
                }
                if (childCount(driver.get(), WTEXT("inf")) > 0) {
                    hwid = textOf(driver.get(), WTEXT("HWID"), 259);
                    inf = textOf(driver.get(), WTEXT("inf"), 259);
                    hasInf = plainName(inf);
                    if (!hasInf) noteRefused("inf", inf);
                }
                installDriverFiles(e, driver.get());
            }
            if (const std::unique_ptr<XmlDomNode> shortcuts = find(e->ModelRoot, word.c_str())) makeShortcuts(e, shortcuts.get());
            if (!recordMachineDevice(e, t, deviceKey)) return;
            HKEY user = nullptr;
            LSTATUS rc = RegCreateKeyExW(HKEY_CURRENT_USER, deviceKey, 0, nullptr, 0, KEY_WRITE, nullptr, &user, nullptr);
            if (rc != ERROR_SUCCESS) {
                reportSystem(e, DWORD(rc));
                return;
            }
            const DWORD zero = 0;
            (void)RegSetValueExW(user, WTEXT("LatestUSB"), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero), 4);
            (void)setFixedText(user, WTEXT("LatestDevice"), t->IPAddress);
            RegCloseKey(user);
            if (word != WTEXT("TWAIN") && word == kScanUtility) {
                t->Name[0] = 0;
                WString product = textOf(e->ModelRoot, WTEXT("ZScanProductName"), 259);
                if (!keyName(product)) {
                    noteRefused("ZScanProductName", product);
                    product.clear();
                }
                WCHAR path[300] = {};
                (void)_snwprintf(path, 299, WTEXT("Software\\Zanto\\%s"), product.c_str());
                HKEY utility = nullptr;
                if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_WRITE, nullptr, &utility, nullptr) == ERROR_SUCCESS) {
                    const DWORD run = DWORD(s.ZsuSupported);
                    (void)RegSetValueExW(utility, WTEXT("RUN_ALWAYS"), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&run), 4);
                    RegCloseKey(utility);
                }
            }
            if (hasInf) {
                HKEY pentrel = nullptr;
                if (RegCreateKeyExW(HKEY_CURRENT_USER, WTEXT("SOFTWARE\\Zanto\\PentrelScanInstall"), 0, nullptr, 0, KEY_WRITE, nullptr,
                                    &pentrel, nullptr) == ERROR_SUCCESS) {
                    (void)RegSetValueExW(pentrel, WTEXT("IPAddress"), 0, REG_SZ, reinterpret_cast<const BYTE*>(t->IPAddress),
                                         DWORD((MiscText::Length(t->IPAddress) + 1) * sizeof(WCHAR)));
                    RegCloseKey(pentrel);
                }
                WCHAR infPath[MAX_PATH * 2] = {};
                (void)_snwprintf(infPath, MAX_PATH * 2 - 1, WTEXT("%s%s"), e->SourceFolder, inf.c_str());
                if (const std::unique_ptr<XmlDomNode> positioned = find(info.get(), WTEXT("Driver"), int(i)))
                    CopyField(t->Model, textOf(positioned.get(), WTEXT("ScannerDisplayString"), 63).c_str());
                DeviceInstaller installer;
                installer.HardwareId = hwid.c_str();
                installer.InfPath = infPath;
                installer.Devices = e->Record;
                if (InstallDeviceFromInf(installer) == 2) {
                    reportSystem(e, GetLastError());
                    return;
                }
            }
        }
        if (e->SourceFolder[0] && s.Misc) {
            // Only a folder of the temporary folder is taken away whole.
            WCHAR temp[MAX_PATH] = {}, folder[MAX_PATH] = {}, tempNormal[MAX_PATH] = {};
            const DWORD n = GetTempPathW(MAX_PATH, temp);
            if (n > 0 && n < MAX_PATH && InstallPathRule::NormalForm(temp, tempNormal, MAX_PATH) &&
                InstallPathRule::NormalForm(e->SourceFolder, folder, MAX_PATH) && InstallPathRule::IsAtOrBelow(folder, tempNormal) &&
                _wcsicmp(folder, tempNormal) != 0)
                s.Misc->DeleteFolderTree(e->SourceFolder, WTEXT("*.*"));
        }
        CFinish* finish = s.InstallType == 3 ? (e->Record ? e->Record->FinishScreen : nullptr) : scanFinish(e);
        if (finish) finish->AddScannerEntry(t->Name, t->Port, word.c_str());
    }
    if (const std::unique_ptr<XmlDomNode> generic = find(e->ModelRoot, WTEXT("GenericShortcut"))) makeShortcuts(e, generic.get());
}

void InstallUsbScanner(ScannerInstallEngine* e) {
    InstallerSettings& s = Installer();
    CActivityIndicator busy(nullptr);
    busy.StartActivity(CXString(loadText(kScanTextWorkingTitle).c_str()), CXString(loadText(kScanTextWorkingMessage).c_str()), 100,
                       200);
    CommunicationsLibrary::Printer device;
    CopyField(device.Model, textOf(e->ModelRoot, WTEXT("GenericModelName"), 63).c_str());
    CopyField(device.ConnectionType, WTEXT("USB"));
    CopyField(device.IPAddress, WTEXT("USB"));
    CopyField(device.Port, WTEXT("USB"));
    CopyField(device.Name, device.Model);
    if (!e->FoundPrinters) return;
    e->FoundPrinters->AddItem(&device);
    CommunicationsLibrary::Printer* t = e->FoundPrinters->GetItem(e->FoundPrinters->GetSize() - 1);
    if (e->Record) e->Record->SelectedScanner = t;
    const WCHAR* word = s.WiaSupported ? WTEXT("WIA") : WTEXT("TWAIN");
    WCHAR folder[260] = {};
    if (FindEngineFileGroup(e, WTEXT("USBScanFiles")) && !fetch(e, WTEXT("USBScanFiles"), folder)) return;
    WCHAR infPath[MAX_PATH * 2] = {};
    (void)_snwprintf(infPath, MAX_PATH * 2 - 1, WTEXT("%s%s"), folder, WTEXT("q47qusbs.inf"));
    (void)SetupCopyOEMInfW(infPath, nullptr, SPOST_PATH, 0, nullptr, 0, nullptr, nullptr);
    DeviceInstaller installer;
    installer.HardwareId = WTEXT("");
    installer.InfPath = WTEXT("q47qusbs.inf");
    installer.Devices = e->Record;
    const int result = RestartMatchingDevices(installer);
    if (result == 1) {
        if (s.Misc) (void)s.Misc->ShowRestartDialog(nullptr, nullptr, WTEXT(" "), 2);
    } else if (result == 2) {
        setResult(e, 0, WTEXT("Failed to enumerate device"));
    } else {
        setResult(e, 1, WTEXT("Success"));
        CFinish* finish = s.InstallType == 3 ? (e->Record ? e->Record->FinishScreen : nullptr) : scanFinish(e);
        if (finish) finish->AddScannerEntry(t->Name, WTEXT(""), word);
    }
}

void RunScannerInstall(ScannerInstallEngine* e, int mode) {
    e->ScanDriverMask = DWORD(Installer().ScanDriverToUse);
    if (mode == kScanInstallNetwork) InstallNetworkScanner(e);
    else if (mode == kScanInstallUsb) InstallUsbScanner(e);
    CActivityIndicator busy(nullptr);
    busy.StartActivity(CXString(loadText(kScanTextClosingTitle).c_str()), CXString(loadText(kScanTextClosingMessage).c_str()), 100,
                       200);
    e->FetchRecord.reset();
    busy.StopActivity();
}
