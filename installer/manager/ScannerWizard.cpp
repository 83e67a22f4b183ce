// The scanner wizard.
#include <winsock2.h>

#include "ScannerWizard.h"

#include <cstdio>
#include <memory>

#include "AdminMessage.h"
#include "DeviceSearch.h"
#include "FinishRecord.h"
#include "FreeSpaceCheck.h"
#include "HandOver.h"
#include "InstallerContext.h"
#include "MISCText.h"
#include "Requirements.h"
#include "ResourceLoader.h"
#include "SNMPTransaction.h"
#include "ScannerInstallEngine.h"
#include "SilentInstall.h"
#include "WebLaunched.h"
#include "device_model.h"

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

WString loadText(UINT id) {
    WString text(static_cast<const WCHAR*>(TextResourceLoader::LoadStringW(id)));
    if (text.size() > 519) text.resize(519);
    return text;
}

bool sameNoCase(const WCHAR* a, const WCHAR* b) { return _wcsicmp(a, b) == 0; }

CommunicationsLibrary::Printer* firstMarked(CPrinterList& list) {
    for (size_t i = 0; i < list.GetSize(); ++i)
        if (list.GetItem(i)->Reserved4 == 1) return list.GetItem(i);
    return nullptr;
}

void record(CFinish* finish, int result, UINT text) {
    if (finish) finish->SetResult(result, loadText(text).c_str());
}

void show(CFinish* finish) {
    if (finish) ShowFinishScreen(*finish);
}

}  // namespace

WString ScannerOsWord() {
    const InstallerSettings& s = Installer();
    WString word;
    switch (s.OsKind) {
        case 2: word = WTEXT("2K"); break;
        case 3: word = WTEXT("XP"); break;
        case 4: word = WTEXT("NET"); break;
        case 5: word = WTEXT("VISTA"); break;
        default: word = WTEXT("UNKNOWN"); break;
    }
    if (s.OsFlag) word += WTEXT("64");
    return word;
}

bool ScanDriverSelectionValid(DWORD selection, const XmlDomNode* model) {
    const std::unique_ptr<XmlDomNode> drivers = find(model, WTEXT("AvailableScanDrivers"));
    const LONG n = drivers ? drivers->GetNumberOfElementNodes(WTEXT("ScanDriver")) : 0;
    if (n >= 32) return true;
    return selection < (DWORD(1) << n);
}

void SettleScanDriverSelection(const InstallerContext& context) {
    InstallerSettings& s = Installer();
    const XmlDomNode* model = context.ModelRoot.get();
    if (s.ScanDriverToUse != 0 && !ScanDriverSelectionValid(DWORD(s.ScanDriverToUse), model)) s.ScanDriverToUse = 3;
    if (s.ScanDriverToUse == 0) {
        const WString key = s.LanguageCode + WTEXT("_ScanDriverToUse");
        if (const std::unique_ptr<XmlDomNode> language = find(context.CoreRoot.get(), key.c_str()))
            s.ScanDriverToUse = int(language->GetLongValue());
    }
    const WString word = ScannerOsWord();
    const WString zsu = WTEXT("ZSU_") + word, twain = WTEXT("TWAIN_") + word, wia = WTEXT("WIA_") + word;
    if (const std::unique_ptr<XmlDomNode> support = find(model, WTEXT("ScanDriverOSSupport"))) {
        if (auto e = find(support.get(), zsu.c_str())) s.ZsuSupported = int(e->GetLongValue());
        if (auto e = find(support.get(), twain.c_str())) s.TwainSupported = int(e->GetLongValue());
        if (auto e = find(support.get(), wia.c_str())) s.WiaSupported = int(e->GetLongValue());
    }
    int selection = s.ScanDriverToUse;
    if (selection == 0) {
        const std::unique_ptr<XmlDomNode> defaults = find(model, WTEXT("ScanDriverDefault"));
        auto value = [&](const WString& name) {
            const std::unique_ptr<XmlDomNode> e = find(defaults.get(), name.c_str());
            return e ? e->GetLongValue() : 0;
        };
        const LONG z = value(zsu), t = value(twain), w = value(wia);
        if (w) selection = z ? 5 : 4;
        else if (t) selection = z ? 3 : 2;
        else selection = s.OsKind == 2 ? 3 : s.OsKind >= 3 ? 5 : 3;
    }
    // One correction only: a value changed by one rule is not tested by the other.
    if (selection == 4 || selection == 5) {
        if (!s.WiaSupported) selection = 3;
    } else if (selection < 4) {
        if (!s.TwainSupported) selection = 5;
    }
    s.ScanDriverToUse = selection;
    if (!ScanDriverSelectionValid(DWORD(s.ScanDriverToUse), model)) s.ScanDriverToUse = 3;
}

int Windows2000NetworkSelection(int selection, int productType) {
    switch (selection) {
        case 4: case 6: return 2;
        case 5: case 7: return 3;
        case 2: return productType == 0 ? 3 : 2;
        default: return selection;
    }
}

bool ScannerIsPresent(const CommunicationsLibrary::Printer& device) { return ScannerAnswersAt(device.Port); }

bool ScannerAnswersAt(const WCHAR* text) {
    char address[CommunicationsLibrary::kTextUnits * 3] = {};
    if (text) WideCharToMultiByte(CP_UTF8, 0, text, -1, address, int(sizeof address) - 1, nullptr, nullptr);
    if (!address[0]) return false;
    SimpleOID item;
    CopyFieldA(item.OID, kOidTextUnits, m714e::model::kScannerPresenceOid);
    CSNMPTransaction transaction;
    return transaction.ExecuteOneOID(address, &item) == 1 && item.ValueLength > 0;
}

void RunScannerWizard(InstallerContext& context) {
    InstallerSettings& s = Installer();
    s.ScannerPhase = 1;
    if (!context.ScanFinishScreen) {
        context.ScanFinishOwner = new CFinish(context.AdminRoot.get(), context.ModelRoot.get(), context.FilesRoot.get(),
                                              context.Options.get(), &context.SelectedPrinter);
        context.ScanFinishScreen = context.ScanFinishOwner;
    }
    CFinish* scanFinish = context.ScanFinishScreen;
    if (!CheckSystemRequirements(context.CoreRoot.get(), context.Options.get())) {
        if (s.InstallType == 3) {
            record(scanFinish, 0, kScanTextNotOnServer);
            show(context.FinishScreen);
        }
        return;
    }
    if (s.InstallType == 3) {
        const WString target = textOf(context.CoreRoot.get(), WTEXT("Target_Printer"), 63);
        if (s.CommandLine.find(target) == WString::npos && context.SelectedPrinter) {
            WCHAR line[160] = {};
            (void)_snwprintf(line, 159, WTEXT("/FAKESILENT:TRUE /PRINTER:%s"), context.SelectedPrinter->Port);
            s.CommandLine = line;
        }
    }
    SettleScanDriverSelection(context);
    const std::unique_ptr<XmlDomNode> walkUp = find(context.AdminRoot.get(), WTEXT("WalkUpInstallType"));
    s.WalkUpInstallType = walkUp ? int(walkUp->GetLongValue()) : 0;
    if (RunSilentInstall(context, s.CommandLine)) return;
    if (s.InstallType == 2) {
        // The administrator's message, when the Admin document has both its texts.
        const std::unique_ptr<XmlDomNode> caption = find(context.AdminRoot.get(), WTEXT("Admin_Defined_Dialog_Caption"));
        const std::unique_ptr<XmlDomNode> message = find(context.AdminRoot.get(), WTEXT("Admin_Message"));
        if (caption && message) {
            int answer = 0;
            ShowAdminMessageDialog(s.Instance, s.BannerSmall, textOf(context.AdminRoot.get(), WTEXT("Admin_Defined_Dialog_Caption"), 1023).c_str(),
                                   textOf(context.AdminRoot.get(), WTEXT("Admin_Message"), 1023).c_str(),
                                   loadText(kScanTextGoOn).c_str(), loadText(kScanTextLeave).c_str(), &answer);
            if (answer == 2) {
                ReleaseProcessResources();
                ExitProcess(0);
            }
        }
        WString needed = textOf(context.AdminRoot.get(), WTEXT("FreeSpaceNeeded"), 259);
        if (needed.empty()) needed = WTEXT("0");
        if (!CheckWizardFreeSpace(needed.c_str())) return;
    }
    int choice = 0;
    {
        DeviceSearch search(&context.FoundPrinters, context.AdminRoot.get(), context.ModelRoot.get());
        PrepareDeviceSearch(&search);
        const int handed = TakeOverHandedDevice(&context.FoundPrinters, context.ModelRoot.get(), &search);
        if (handed == 1) {
            choice = 2;
        } else if (handed == 2) {
            if (s.ProductType == 1) {
                CommunicationsLibrary::Printer* marked = firstMarked(context.FoundPrinters);
                if (s.IsServerOs) {
                    record(scanFinish, 0, kScanTextNotOnServer);
                    return;
                }
                if (!marked || !ScannerIsPresent(*marked)) {
                    record(scanFinish, 0, kScanTextNoScanner);
                    return;
                }
            }
        } else {
            _CLumoraHD handOver(context.AdminRoot.get(), context.ModelRoot.get(), context.FilesRoot.get(), &context.FoundPrinters,
                                context.Options.get(), &search);
            const INT_PTR web = ShowWizardDialog(s.Instance, kWebLaunchedTemplate, nullptr, WizardDialogProc, &handOver);
            if (web == kWebCancelled) {
                choice = 1;
            } else if (web == kWebSearch) {
                // The scanner selection screen is not part of this program yet: the devices the
                // search finds are not offered, and the road ends with no device chosen.
                context.FoundPrinters.RemoveAll();
                (void)RunNetworkSearch(&search);
                choice = 0;
            }
        }
    }
    if (s.FetchAgentRootPath.empty()) {
        for (size_t i = 0; i < context.FoundPrinters.GetSize(); ++i) {
            const CommunicationsLibrary::Printer* p = context.FoundPrinters.GetItem(i);
            if (!p->HasHardDrive) continue;
            WString root = WTEXT("http://") + WString(p->IPAddress);
            if (root.size() > 519) root.resize(519);
            s.FetchAgentRootPath = root;
            break;
        }
    }
    ScannerInstallEngine engine(&context.FoundPrinters, context.AdminRoot.get(), context.ModelRoot.get(), context.FilesRoot.get(),
                                context.Options.get(), &context);
    CFinish* shown = s.InstallType == 3 && context.FinishScreen ? context.FinishScreen : scanFinish;
    if (choice == 1) {
        s.ScannerCancelled = 1;
        record(scanFinish, 0, kScanTextCancelled);
        show(shown);
        return;
    }
    if (choice == 2) {
        RunScannerInstall(&engine, kScanInstallUsb);
        s.ScannerInstallResult = scanFinish ? scanFinish->Succeeded : 0;
        show(shown);
        return;
    }
    context.SelectedScanner = firstMarked(context.FoundPrinters);
    CommunicationsLibrary::Printer* device = context.SelectedScanner;
    // A road that reaches here with no device chosen ends as a cancelled choice.
    if (!device) {
        record(scanFinish, 0, kScanTextCancelled);
        show(shown);
        return;
    }
    if (s.ProductType == 1 && s.IsServerOs) {
        record(scanFinish, 0, kScanTextNotOnServer);
        show(shown);
        return;
    }
    const bool network = sameNoCase(device->ConnectionType, WTEXT("IP"));
    if (s.ForceScannerDetection && s.ProductType == 1 && network && !ScannerIsPresent(*device)) {
        record(scanFinish, 0, kScanTextNoScanner);
        show(shown);
        return;
    }
    int mode = kScanInstallNetwork;
    if (s.OsKind == 2 && network) s.ScanDriverToUse = Windows2000NetworkSelection(s.ScanDriverToUse, s.ProductType);
    else mode = sameNoCase(device->ConnectionType, WTEXT("USB")) ? kScanInstallUsb : kScanInstallNetwork;
    RunScannerInstall(&engine, mode);
    s.ScannerInstallResult = scanFinish ? scanFinish->Succeeded : 0;
    show(shown);
}
