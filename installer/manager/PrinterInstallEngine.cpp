// The printer install engine.
#include "PrinterInstallEngine.h"

#include <winspool.h>

#include <cstdio>
#include <vector>

#include "ActivityIndicator.h"
#include "BidiSetting.h"
#include "PageMakerPpd.h"
#include "DriverListBuilder.h"
#include "ErrorMap.h"
#include "InstallerContext.h"
#include "MISCText.h"
#include "PrinterInstallation.h"
#include "ResourceLoader.h"

namespace {

constexpr WORD kSetDefaultOrdinal = 204;

std::unique_ptr<XmlDomNode> find(const XmlDomNode* parent, const WCHAR* name, int index = 0) {
    if (!parent || !*parent) return nullptr;
    std::unique_ptr<XmlDomNode> e = parent->FindNamedChildElementNodeRecursive(CXString(name), index);
    return e && *e ? std::move(e) : nullptr;
}

WString textOf(const XmlDomNode* node) { return WString(static_cast<const WCHAR*>(node->GetTextValue())); }

WString loadText(UINT id) { return WString(static_cast<const WCHAR*>(TextResourceLoader::LoadStringW(id))); }

WString systemText(DWORD code) {
    WCHAR text[259] = {};
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, 258, nullptr);
    return text;
}

CommunicationsLibrary::Printer* selected(PrinterInstallEngine* e) { return e->SelectedPrinterSlot ? *e->SelectedPrinterSlot : nullptr; }

// Formats the failure text and records it on the finish screen.
void report(PrinterInstallEngine* e, UINT id, const WCHAR* first, const WCHAR* second = nullptr) {
    MiscText::Copy(e->MessageFormat, 512, loadText(id).c_str());
    (void)_snwprintf(e->MessageText, 512, e->MessageFormat, first ? first : WTEXT(""), second ? second : WTEXT(""));
    e->MessageText[511] = 0;
    if (e->FinishScreenSlot && *e->FinishScreenSlot) (*e->FinishScreenSlot)->SetResult(0, e->MessageText);
}

bool failed(PrinterInstallEngine* e) {
    return e->FinishScreenSlot && *e->FinishScreenSlot && (*e->FinishScreenSlot)->Succeeded == 0;
}

const WCHAR* osLabel(bool queueText) {
    const int kind = Installer().OsKind;
    if (kind == 1) return WTEXT("Win NT4");
    if (kind >= 2) return WTEXT("Win 2K/XP/03");
    return queueText ? WTEXT("Win '9X") : WTEXT("Win '9X/ME");
}

void readLastError(PrinterInstallEngine* e) {
    if (CErrorMap* map = CErrorMap::GetInstance()) map->GetErrorObj(e->LastError);
}

void makeDefaultPrinter(const WCHAR* queue) {
    HMODULE spooler = LoadLibraryW(WTEXT("winspool.drv"));
    if (!spooler) return;
    using SetDefault = BOOL(WINAPI*)(LPCWSTR);
    if (auto set = reinterpret_cast<SetDefault>(
            reinterpret_cast<void*>(GetProcAddress(spooler, reinterpret_cast<LPCSTR>(ULONG_PTR(kSetDefaultOrdinal))))))
        (void)set(queue);
    FreeLibrary(spooler);
}

// Fetches a group into the engine's record and runs its program; the folder it lies in, or
// false after reporting the failure.
bool fetchGroup(PrinterInstallEngine* e, const WCHAR* key, WCHAR* folderOut, bool existingFileTest) {
    const InstallerSettings& s = Installer();
    FileGroupRecord& g = e->FileGroup;
    if (!s.SourceFolder.empty() && _wcsicmp(s.SourceFolder.c_str(), s.ProgramFolder.c_str()) != 0)
        MiscText::Copy(g.CdPath, 2000, s.SourceFolder.c_str());
    FileGroupFetchRecord& fetch = *e->FetchRecord;
    MiscText::Copy(fetch.Sha256, 72, g.Sha256);
    const int code = FetchFileGroup(fetch, g.LocationOrder, g.CdPath, g.HdPath, g.WebPath, g.TempPath, g.WebRoot,
                                    &g.IsFolderOnCd, &g.RunAsExe, g.ResolvedPath);
    if (code == kLocationNone) {
        if (fetch.VerifyFailed) report(e, kTextNotVerified, key);
        else report(e, kTextGroupMissing, key);
        return false;
    }
    (void)RunFileGroupProgram(fetch, g.ResolvedPath, code, 2, g.ExeName, &g.IsFolderOnCd, &g.RunAsExe);
    WString folder(g.ResolvedPath);
    if (existingFileTest && s.Misc && s.Misc->FileExists(g.ResolvedPath)) {
        const size_t slash = folder.rfind('\\');
        if (slash != WString::npos) folder.resize(slash + 1);
    }
    MiscText::Copy(folderOut, 260, folder.c_str());
    return true;
}

const WCHAR* environmentWord() {
    const InstallerSettings& s = Installer();
    if (s.OsFlag) return WTEXT("WINXP64");
    return s.OsKind == 1 ? WTEXT("WINNT") : WTEXT("WIN2K");
}

}  // namespace

PrinterInstallEngine::PrinterInstallEngine(CPrinterList* foundPrinters, const XmlDomNode* adminRoot,
                                           const XmlDomNode* modelRoot, const XmlDomNode* filesRoot,
                                           const XmlDomNode* coreRoot, PlaceholderValues* options,
                                           CommunicationsLibrary::Printer** selectedPrinterSlot, CFinish** finishScreenSlot)
    : Driver64Folder{}, Driver32Folder{}, MonitorFolder{}, LastQueueName{}, MessageFormat{}, MessageText{}, FileGroup{},
      Ports(std::make_unique<PortChecker>()), FetchRecord(std::make_unique<FileGroupFetchRecord>()),
      FoundPrinters(foundPrinters), AdminRoot(adminRoot), ModelRoot(modelRoot), FilesRoot(filesRoot), CoreRoot(coreRoot),
      Options(options), SelectedPrinterSlot(selectedPrinterSlot), FinishScreenSlot(finishScreenSlot) {}

int FindEngineFileGroup(PrinterInstallEngine* e, const WCHAR* name) {
    MiscText::Copy(e->FileGroup.LocationOrder, 260, Installer().ForceWebDownload ? WTEXT("WB/") : WTEXT("CD/HD/WB/"));
    return LookUpFileGroup(name, e->FileGroup, e->AdminRoot, e->FilesRoot, e->Options);
}

WString PdlOfSharedDriver(const WCHAR* driver) {
    if (!driver) return WString();
    if (wcsstr(driver, WTEXT("PS"))) return WTEXT("PostScript");
    if (wcsstr(driver, WTEXT("PCL6"))) return WTEXT("PCL6");
    if (wcsstr(driver, WTEXT("PCL5"))) return WTEXT("PCL5");
    if (wcsstr(driver, WTEXT("PCL 5"))) return WTEXT("PCL 5");
    return driver;
}

void CreateShortcutList(PrinterInstallEngine* e, const XmlDomNode* parent) {
    InstallerSettings& s = Installer();
    int kind = 1;
    WString link;
    for (int n = 0;; ++n) {
        const std::unique_ptr<XmlDomNode> entry = find(parent, WTEXT("CreateShortcut"), n);
        if (!entry) break;
        WString name;
        if (auto el = find(entry.get(), WTEXT("Name"))) name = textOf(el.get());
        if (auto el = find(entry.get(), WTEXT("Link"))) link = textOf(el.get()).substr(0, 259);
        if (auto el = find(entry.get(), WTEXT("Program"))) kind = int(el->GetLongValue());
        WCHAR target[260];
        MiscText::Copy(target, 260, link.c_str());
        if (e->Options) SubstitutePlaceholders(*e->Options, target, target, sizeof target);
        if (!s.Misc) continue;
        if (kind != 0) (void)s.Misc->CreateProgramsShortcut(target, name.c_str(), nullptr, nullptr);
        else (void)s.Misc->CreateProgramsUrlShortcut(target, name.c_str());
    }
}

void InstallPrinterDriverOnly(PrinterInstallEngine* e) {
    InstallerSettings& s = Installer();
    CommunicationsLibrary::Printer* r = selected(e);
    if (!r) return;
    std::unique_ptr<CDriverList> list(new CDriverList());
    std::unique_ptr<CPrinterInstallationProxy> proxy(new CPrinterInstallationProxy());
    if (s.OsKind >= 2) {
        WCHAR key[260];
        (void)_snwprintf(key, 260, WTEXT("%s_%s"), s.OsFlag ? WTEXT("WINXP64") : WTEXT("WIN2K"), r->Manufacturer);
        key[259] = 0;
        WCHAR folder[260];
        if (FindEngineFileGroup(e, key) && !fetchGroup(e, key, folder, false)) return;
        MiscText::Copy(s.OsFlag ? e->Driver64Folder : e->Driver32Folder, 260, e->FileGroup.ResolvedPath);
    }
    BuildDriverListFromModelXml(e, list.get(), r->Manufacturer);
    r->Manufacturer[0] = 0;
    proxy->Initialize(e->FoundPrinters, 0);
    if (proxy->QWZAddDriver(list.get()) == 0) {
        readLastError(e);
        report(e, kTextDriverFailed, osLabel(false), e->LastError.Text);
    }
}

void InstallPrinterDriver(PrinterInstallEngine* e) {
    InstallerSettings& s = Installer();
    CommunicationsLibrary::Printer* r = selected(e);
    CActivityIndicator busy(nullptr);
    busy.StartActivity(CXString(loadText(kTextInstallTitle).c_str()), CXString(loadText(kTextInstallMessage).c_str()), 100, 200);
    WCHAR firstQueue[260] = {};
    if (!r) return;
    r->Reserved1 = DWORD(s.SetPrinterAsDefault);
    bool connected = false;
    // 3: a printer share.
    if (wcscmp(r->ConnectionType, WTEXT("CSV")) == 0) {
        if (s.OsKind >= 1) {
            const BOOL added = AddPrinterConnectionW(r->Port);
            if (added || GetLastError() == ERROR_INVALID_NAME) {
                connected = true;
                HANDLE share = nullptr;
                if (OpenPrinterW(r->Port, &share, nullptr)) {
                    DWORD needed = 0;
                    GetPrinterW(share, 2, nullptr, 0, &needed);
                    std::vector<BYTE> info(needed ? needed : 1);
                    if (needed && GetPrinterW(share, 2, info.data(), needed, &needed)) {
                        const PRINTER_INFO_2W* two = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
                        WCHAR queue[260];
                        MiscText::Copy(queue, 260, two->pPrinterName ? two->pPrinterName : WTEXT(""));
                        const WString pdl = PdlOfSharedDriver(two->pDriverName);
                        if (e->FinishScreenSlot && *e->FinishScreenSlot)
                            (*e->FinishScreenSlot)->AddPrinterEntry(queue, WTEXT(""), pdl.c_str(), int(r->Reserved1), 1);
                        if (r->Reserved1) {
                            if (s.OsKind == 1) {
                                const WString device = WString(queue) + WTEXT(",,");
                                WriteProfileStringW(WTEXT("Windows"), WTEXT("Device"), device.c_str());
                                WriteProfileStringW(nullptr, nullptr, nullptr);
                                SendNotifyMessageW(HWND_BROADCAST, WM_WININICHANGE, 0, 0);
                            } else {
                                makeDefaultPrinter(queue);
                            }
                        }
                    }
                    ClosePrinter(share);
                }
            }
        }
        if (!connected) {
            if (!EnsurePortExists(*e->Ports, r->Port)) {
                report(e, kTextSharePortFailed, systemText(GetLastError()).c_str());
                return;
            }
        }
    }
    if (!connected) {
        // 4: the PDLs.
        const std::unique_ptr<XmlDomNode> pdls = find(e->ModelRoot, WTEXT("AvailablePDLS"));
        const int count = pdls ? int(pdls->GetNumberOfElementNodes(WTEXT("PDL"))) : 0;
        if (count == 0) {
            report(e, kTextNoPdls, systemText(GetLastError()).c_str());
            return;
        }
        if (e->PdlMask == 0) {
            for (int i = 0; i < count && i < 32; ++i) {
                const std::unique_ptr<XmlDomNode> pdl = find(e->ModelRoot, WTEXT("PDL"), i);
                if (!pdl) continue;
                WCHAR key[260];
                (void)_snwprintf(key, 260, WTEXT("%s_%s"), environmentWord(), textOf(pdl.get()).substr(0, 63).c_str());
                key[259] = 0;
                if (find(e->FilesRoot, key)) {
                    s.PrintDriverToUse += 1 << i;
                    e->PdlMask = DWORD(s.PrintDriverToUse);
                    break;
                }
            }
        }
        for (int i = 0; i < count && i < 32; ++i) {
            if (!(e->PdlMask & (1u << i))) continue;
            if (r->Reserved1 && (e->PdlMask & ((1u << i) - 1))) r->Reserved1 = 0;
            const std::unique_ptr<XmlDomNode> pdlNode = find(e->ModelRoot, WTEXT("PDL"), i);
            const WString pdl = pdlNode ? textOf(pdlNode.get()).substr(0, 259) : WString();
            std::unique_ptr<CDriverList> list(new CDriverList());
            std::unique_ptr<CPrinterInstallationProxy> proxy(new CPrinterInstallationProxy());
            WCHAR driverKey[260] = {}, monitorKey[260] = {};
            if (s.OsKind >= 2) {
                (void)_snwprintf(driverKey, 260, WTEXT("%s_%s"), s.OsFlag ? WTEXT("WINXP64") : WTEXT("WIN2K"), pdl.c_str());
                driverKey[259] = 0;
                if (FindEngineFileGroup(e, driverKey) &&
                    !fetchGroup(e, driverKey, s.OsFlag ? e->Driver64Folder : e->Driver32Folder, true))
                    return;
            }
            BuildDriverListFromModelXml(e, list.get(), pdl.c_str());
            if (s.OsKind >= 2) {
                (void)_snwprintf(monitorKey, 260, WTEXT("2K_PortMonitor_%s"), pdl.c_str());
                monitorKey[259] = 0;
                if (FindEngineFileGroup(e, monitorKey) && !fetchGroup(e, monitorKey, e->MonitorFolder, true)) return;
            }
            if (s.ForceIPAddress) r->DNSName[0] = 0;
            r->Reserved3 = DWORD(s.SharePrinter);
            proxy->Initialize(e->FoundPrinters, 0);
            if (proxy->QWZAddMonitor(e->MonitorFolder) == 0) {
                readLastError(e);
                report(e, kTextMonitorFailed, monitorKey, e->LastError.Text);
                return;
            }
            if (proxy->QWZAddDriver(list.get()) == 0) {
                readLastError(e);
                report(e, kTextDriverFailed, osLabel(false), e->LastError.Text);
                return;
            }
            WCHAR kept[260];
            MiscText::Copy(kept, 260, r->Name);
            WCHAR named[64];
            if (_wcsicmp(pdl.c_str(), WTEXT("PostScript")) == 0) {
                (void)_snwprintf(named, 64, WTEXT("%s %s"), kept, WTEXT("PS"));
                named[63] = 0;
                CopyField(r->Name, named);
            } else if (_wcsicmp(pdl.c_str(), WTEXT("PCL6")) == 0) {
                (void)_snwprintf(named, 64, WTEXT("%s %s"), kept, WTEXT("PCL6"));
                named[63] = 0;
                CopyField(r->Name, named);
            }
            if (proxy->QWZAddPrinter(list.get()) == 0) {
                readLastError(e);
                report(e, kTextQueueFailed, osLabel(true), e->LastError.Text);
                CopyField(r->Name, kept);
                return;
            }
            CopyPageMakerPpdFiles(e->CoreRoot, e->Options);
            if (e->FinishScreenSlot && *e->FinishScreenSlot)
                (*e->FinishScreenSlot)->AddPrinterEntry(r->Name, r->ShareName, pdl.c_str(), int(r->Reserved1), 0);
            if (const std::unique_ptr<XmlDomNode> bidi = find(e->AdminRoot, WTEXT("BidiSetting")); bidi && bidi->GetLongValue() != 0) {
                (void)ApplyBidiSettingToQueue(r->Name, int(bidi->GetLongValue()));
            }
            if (driverKey[0]) {
                if (const std::unique_ptr<XmlDomNode> shortcuts = find(e->ModelRoot, driverKey)) CreateShortcutList(e, shortcuts.get());
            }
            MiscText::Copy(e->LastQueueName, 260, r->Name);
            if (!firstQueue[0]) MiscText::Copy(firstQueue, 260, r->Name);
            CopyField(r->Name, kept);
        }
    }
    // 6: the closing work, only after a pass without failure.
    if (failed(e)) return;
    if (const std::unique_ptr<XmlDomNode> generic = find(e->ModelRoot, WTEXT("GenericShortcut"))) CreateShortcutList(e, generic.get());
    // The bookmarks come with their own work; until then this step is left out.
    if (s.InstallAidhaven && s.OsKind >= 2) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, WTEXT("SOFTWARE\\Zanto\\AidhavenInstall"), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr) == ERROR_SUCCESS) {
            RegSetValueExW(key, WTEXT("PrinterName"), 0, REG_SZ, reinterpret_cast<const BYTE*>(firstQueue),
                           DWORD((MiscText::Length(firstQueue) + 1) * sizeof(WCHAR)));
            RegCloseKey(key);
        }
        if (FindEngineFileGroup(e, WTEXT("ZantoAidhaven"))) {
            const InstallerSettings& settings = Installer();
            FileGroupRecord& g = e->FileGroup;
            if (!settings.SourceFolder.empty() && _wcsicmp(settings.SourceFolder.c_str(), settings.ProgramFolder.c_str()) != 0)
                MiscText::Copy(g.CdPath, 2000, settings.SourceFolder.c_str());
            MiscText::Copy(e->FetchRecord->Sha256, 72, g.Sha256);
            const int code = FetchFileGroup(*e->FetchRecord, g.LocationOrder, g.CdPath, g.HdPath, g.WebPath, g.TempPath,
                                            g.WebRoot, &g.IsFolderOnCd, &g.RunAsExe, g.ResolvedPath);
            if (code != kLocationNone) (void)RunFileGroupProgram(*e->FetchRecord, g.ResolvedPath, code, 2, g.ExeName, &g.IsFolderOnCd, &g.RunAsExe);
            if (RegOpenKeyExW(HKEY_CURRENT_USER, WTEXT("SOFTWARE\\Zanto\\AidhavenInstall"), 0, KEY_WRITE, &key) == ERROR_SUCCESS) {
                RegDeleteValueW(key, WTEXT("PrinterName"));
                RegCloseKey(key);
            }
        }
    }
}

void PerformPrinterInstall(PrinterInstallEngine* e, int mode) {
    if (!e) return;
    InstallerSettings& s = Installer();
    e->PdlMask = DWORD(s.PrintDriverToUse);
    if (!e->FetchRecord) return;
    if (mode == kInstallFull) InstallPrinterDriver(e);
    else if (mode == kInstallDriverOnly) InstallPrinterDriverOnly(e);
    CActivityIndicator busy(nullptr);
    busy.StartActivity(CXString(loadText(kTextClosingTitle).c_str()), CXString(loadText(kTextClosingMessage).c_str()), 100, 200);
    for (WCHAR* folder : {e->MonitorFolder, e->Driver32Folder, e->Driver64Folder})
        if (folder[0] && s.Misc) s.Misc->DeleteFolderTree(folder, WTEXT("*.*"));
    e->FetchRecord.reset();
    // The Trayward switch.
    if (const std::unique_ptr<XmlDomNode> tray = find(e->AdminRoot, WTEXT("DisableTrayward"))) {
        const LONG v = tray->GetLongValue();
        if (v == 1 || v == 2) {
            const DWORD enable = v == 1 ? 0 : 1;
            WCHAR queueKey[400];
            (void)_snwprintf(queueKey, 400, WTEXT("System\\CurrentControlSet\\Control\\Print\\Printers\\%s\\Trayward"), e->LastQueueName);
            queueKey[399] = 0;
            const struct {
                HKEY root;
                const WCHAR* path;
            } keys[] = {{HKEY_CURRENT_USER, WTEXT("Software\\Zanto\\Trayward")}, {HKEY_LOCAL_MACHINE, queueKey}};
            for (const auto& k : keys) {
                HKEY key = nullptr;
                if (RegCreateKeyExW(k.root, k.path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) continue;
                RegSetValueExW(key, WTEXT("Enable Help"), 0, REG_BINARY, reinterpret_cast<const BYTE*>(&enable), 4);
                RegCloseKey(key);
            }
        }
    }
}
