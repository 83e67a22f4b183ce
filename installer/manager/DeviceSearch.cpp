// The device search of a wizard pass.
#include <winsock2.h>

#include "DeviceSearch.h"


#include <winspool.h>
#include <winnetwk.h>

#include <set>
#include <vector>

#include "ActivityIndicator.h"
#include "ChooseModel.h"
#include "InstallerContext.h"
#include "ResourceLoader.h"
#include "SNMPTransaction.h"
#include "ScannerWizard.h"
#include "SubNetScan.h"

namespace {

std::unique_ptr<XmlDomNode> find(const XmlDomNode* parent, const WCHAR* name, int index = 0) {
    if (!parent || !*parent) return nullptr;
    std::unique_ptr<XmlDomNode> e = parent->FindNamedChildElementNodeRecursive(CXString(name), index);
    return e && *e ? std::move(e) : nullptr;
}

// A switch of the Admin document; absent reads as 1.
LONG switchOf(const XmlDomNode* admin, const WCHAR* name) {
    const std::unique_ptr<XmlDomNode> e = find(admin, name);
    return e ? e->GetLongValue() : 1;
}

void setField(WCHAR* field, size_t units, const XmlDomNode* node) {
    const CXString text = node->GetTextValue();
    CopyField(field, units, static_cast<const WCHAR*>(text));
}

// One pass over the model elements, the name taken from nameElement.
void addModels(DeviceSearch* s, const WCHAR* modelElement, const WCHAR* nameElement) {
    // The record is not cleared between model elements: a field a model lacks keeps the last one's.
    PrinterToInstall record;
    for (int n = 0;; ++n) {
        const std::unique_ptr<XmlDomNode> model = find(s->ModelRoot, modelElement, n);
        if (!model) break;
        if (auto e = find(model.get(), nameElement)) setField(record.Model, CommunicationsLibrary::kTextUnits, e.get());
        if (auto e = find(model.get(), WTEXT("USB_Vendor"))) setField(record.USBVendor, CommunicationsLibrary::kUsbIdUnits, e.get());
        if (auto e = find(model.get(), WTEXT("USB_ProductID")))
            setField(record.USBProductID, CommunicationsLibrary::kUsbIdUnits, e.get());
        if (auto e = find(model.get(), WTEXT("USB_SecondaryName")))
            setField(record.USBSecondaryName, CommunicationsLibrary::kTextUnits, e.get());
        for (int k = 0;; ++k) {
            const std::unique_ptr<XmlDomNode> id = find(model.get(), WTEXT("SysObjectID"), k);
            if (!id) break;
            setField(record.SysObjectID, CommunicationsLibrary::kTextUnits, id.get());
            s->SupportedModels->InsertItem(&record);
        }
    }
}

WString loadText(UINT id) { return WString(static_cast<const WCHAR*>(TextResourceLoader::LoadStringW(id))); }

}  // namespace

DeviceSearch::DeviceSearch(CPrinterList* foundPrinters, const XmlDomNode* adminRoot, const XmlDomNode* modelRoot)
    : StopEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)), FoundPrinters(foundPrinters), AdminRoot(adminRoot), ModelRoot(modelRoot) {}

DeviceSearch::~DeviceSearch() {
    if (StopEvent) CloseHandle(StopEvent);
}

void PrepareDeviceSearch(DeviceSearch* s) {
    const bool scanner = Installer().ScannerPhase != 0;
    if (!scanner) s->LocalSearch = std::make_unique<CSearchLocalPrinters>();
    s->NetworkSearch = std::make_unique<CSearchNetworkPrinters>();
    const std::unique_ptr<XmlDomNode> kind = find(s->ModelRoot, WTEXT("DiscoveryType"));
    LONG method = kind ? kind->GetLongValue() : 0;
    if (method != 1 && method != 2) method = 0;
    s->NetworkSearch->setSearchMethod(int(method));
    s->SupportedModels = std::make_unique<CListOfPrintersToInstall>();
    const WCHAR* modelElement = scanner ? WTEXT("ScannerToInstall") : WTEXT("PrinterToInstall");
    addModels(s, modelElement, scanner ? WTEXT("Scanner") : WTEXT("Printer"));
    if (s->LocalSearch) (void)s->LocalSearch->Initialize(s->SupportedModels.get());
    if (method != 1) addModels(s, modelElement, scanner ? WTEXT("ZScanner") : WTEXT("XPrinter"));
    (void)s->NetworkSearch->Initialize(s->SupportedModels.get());
}

int ApplyDuplicateRule(CPrinterList* found, int count) {
    if (!found || found->GetSize() == 0) return count;
    Printer* first = found->GetItem(0);
    if (WStringView(first->ConnectionType) != WStringView(WTEXT("IP"))) return count;
    for (size_t i = 1; i < found->GetSize(); ++i) {
        if (WStringView(found->GetItem(i)->IPAddress) == WStringView(first->IPAddress)) {
            found->RemoveItem(size_t(0));
            // A record removed that this search did not add leaves its count as it was.
            return count > 0 ? count - 1 : count;
        }
    }
    return count;
}

int RunNetworkSearch(DeviceSearch* s) {
    const bool scanner = Installer().ScannerPhase != 0;
    int count = 0;
    if (switchOf(s->AdminRoot, scanner ? WTEXT("ScanNETSearch") : WTEXT("PrintNETSearch")) != 0 &&
        switchOf(s->AdminRoot, scanner ? WTEXT("ScanNETInstall") : WTEXT("PrintNETInstall")) != 0) {
        CActivityIndicator busy(nullptr);
        busy.StartActivity(CXString(loadText(scanner ? 40803 : 40447).c_str()), CXString(loadText(scanner ? 40804 : 40448).c_str()),
                           100, 200);
        count = s->NetworkSearch->QueryLocalSubnet(s->FoundPrinters);
        busy.StopActivity();
    }
    count = ApplyDuplicateRule(s->FoundPrinters, count);
    // In the scanner phase a network device is offered only when it says it has a scanner.
    if (scanner && Installer().ProductType == 1 && s->FoundPrinters) {
        for (size_t i = 0; i < s->FoundPrinters->GetSize();) {
            const Printer* p = s->FoundPrinters->GetItem(i);
            if (WStringView(p->ConnectionType) == WStringView(WTEXT("IP")) && !ScannerAnswersAt(p->IPAddress))
                s->FoundPrinters->RemoveItem(i);
            else
                ++i;
        }
    }
    return count;
}

int MergeNewPrinters(DeviceSearch* s) {
    if (!s->TemporaryResults) return 0;
    std::set<WString> known;
    for (size_t i = 0; i < s->FoundPrinters->GetSize(); ++i) known.insert(WString(s->FoundPrinters->GetItem(i)->IPAddress));
    int added = 0;
    for (size_t i = 0; i < s->TemporaryResults->GetSize(); ++i) {
        Printer* p = s->TemporaryResults->GetItem(i);
        if (!known.insert(WString(p->IPAddress)).second) continue;
        s->FoundPrinters->AddItem(p);
        ++added;
    }
    return added;
}

int SearchOneSubnet(DeviceSearch* s, const WCHAR* gateway, const WCHAR* mask) {
    if (!s->NetworkSearch) return 0;
    s->TemporaryResults = std::make_unique<CPrinterList>();
    int added = 0;
    if (s->NetworkSearch->QuerySubnet(gateway, mask, s->TemporaryResults.get()) > 0) added = MergeNewPrinters(s);
    s->TemporaryResults.reset();
    return added;
}

int SearchSubnetsAndPortScan(DeviceSearch* s, const SavedSubnet* subnets, int count) {
    int added = 0;
    for (int i = 0; subnets && i < count; ++i) added += SearchOneSubnet(s, subnets[i].Gateway, subnets[i].Mask);
    if (!s->NetworkSearch) return added;
    s->TemporaryResults = std::make_unique<CPrinterList>();
    CSubNetScan scan(s->NetworkSearch.get());
    if (scan.Execute(s->TemporaryResults.get()) > 0) added += MergeNewPrinters(s);
    s->TemporaryResults.reset();
    return added;
}

int RunLocalPortSearch(DeviceSearch* s) {
    if (!s->LocalSearch) return 0;
    int count = 0;
    const struct {
        const WCHAR *search, *install;
        UINT title, message;
        bool usb;
    } searches[] = {{WTEXT("PrintUSBSearch"), WTEXT("PrintUSBInstall"), 40443, 40444, true},
                    {WTEXT("PrintLPTSearch"), WTEXT("PrintLPTInstall"), 40445, 40446, false}};
    for (const auto& l : searches) {
        if (switchOf(s->AdminRoot, l.search) == 0 || switchOf(s->AdminRoot, l.install) == 0) continue;
        CActivityIndicator busy(nullptr);
        busy.StartActivity(CXString(loadText(l.title).c_str()), CXString(loadText(l.message).c_str()), 100, 200);
        count = l.usb ? s->LocalSearch->QueryUSB(s->FoundPrinters) : s->LocalSearch->QueryParallel(s->FoundPrinters);
        busy.StopActivity();
    }
    return count;
}

bool MatchDriverToModel(DeviceSearch* s, const WCHAR* driver, BYTE* model, BYTE* choice) {
    for (int m = 0;; ++m) {
        const std::unique_ptr<XmlDomNode> printer = find(s->ModelRoot, WTEXT("PrinterToInstall"), m);
        if (!printer) return false;
        for (int d = 0;; ++d) {
            const std::unique_ptr<XmlDomNode> entry = find(printer.get(), WTEXT("Driver"), d);
            if (!entry) break;
            const std::unique_ptr<XmlDomNode> name = find(entry.get(), WTEXT("Name"));
            if (!name) continue;
            WString text(static_cast<const WCHAR*>(name->GetTextValue()));
            if (text.size() > 259) text.resize(259);
            if (_wcsicmp(text.c_str(), driver) == 0) {
                *model = BYTE(m);
                *choice = 1;
                return true;
            }
        }
    }
}

namespace {

constexpr int kAskTheUser = -2;

// The model ordinal of the share's driver, kAskTheUser for a share whose driver has no name, -1.
int shareModel(DeviceSearch* s, HWND owner, const WCHAR* share, WString& spoolerName) {
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<WCHAR*>(share), &printer, nullptr)) {
        // A share refusing access is connected to interactively (the server may ask who
        // connects), then opened again.
        if (GetLastError() != ERROR_ACCESS_DENIED) return -1;
        NETRESOURCEW resource{};
        resource.dwType = RESOURCETYPE_ANY;
        resource.lpRemoteName = const_cast<WCHAR*>(share);
        if (WNetAddConnection3W(owner, &resource, nullptr, nullptr, CONNECT_PROMPT | CONNECT_INTERACTIVE | CONNECT_UPDATE_PROFILE) !=
            NO_ERROR)
            return -1;
        if (!OpenPrinterW(const_cast<WCHAR*>(share), &printer, nullptr)) return -1;
    }
    DWORD needed = 0;
    (void)GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed ? needed : 1);
    int result = -1;
    if (needed && GetPrinterW(printer, 2, info.data(), needed, &needed)) {
        const auto* p = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
        if (p->pPrinterName) spoolerName = p->pPrinterName;
        BYTE model = 0, choice = 0;
        if (p->pDriverName && !p->pDriverName[0]) {
            result = kAskTheUser;
            Installer().PrintDriverToUse = 1;
        } else if (p->pDriverName && MatchDriverToModel(s, p->pDriverName, &model, &choice)) {
            result = model;
            Installer().PrintDriverToUse = choice;
        }
    }
    ClosePrinter(printer);
    return result;
}

WString modelText(const XmlDomNode* element, const WCHAR* name) {
    const std::unique_ptr<XmlDomNode> e = find(element, name);
    return e ? WString(static_cast<const WCHAR*>(e->GetTextValue())) : WString();
}

}  // namespace

int IdentifySharedPrinter(DeviceSearch* s, HWND owner, const WCHAR* share, Printer* record) {
    _IUIRoutines& ui = TheUiRoutines();
    (void)ui.SetWaitCursor();
    WString spoolerName;
    int model = shareModel(s, owner, share, spoolerName);
    ui.RestoreCursor();
    if (model == kAskTheUser) model = ChooseModel(owner, s->ModelRoot, true);
    if (model < 0) return -1;
    const std::unique_ptr<XmlDomNode> element = find(s->ModelRoot, WTEXT("PrinterToInstall"), model);
    if (!element) return -1;
    const WString name = modelText(element.get(), WTEXT("Printer"));
    CopyField(record->Model, name.c_str());
    CopyField(record->ConnectionType, WTEXT("CSV"));
    CopyField(record->IPAddress, share);
    CopyField(record->Port, share);
    const size_t slash = spoolerName.rfind(WCHAR('\\'));
    CopyField(record->Name, slash != WString::npos ? spoolerName.substr(slash + 1).c_str() : name.c_str());
    return model;
}

int IdentifyPrinterAtAddress(DeviceSearch* s, HWND owner, const WCHAR* address) {
    Printer record;
    const std::unique_ptr<XmlDomNode> auth = find(s->AdminRoot, WTEXT("SNMPV3_Auth_Protocol"));
    CSNMPTransaction::SetSNMPV3AuthProtocolDefault(auth && auth->GetLongValue() != 0 ? 2 : 1);
    if (s->NetworkSearch->QueryIP(address, &record) == 1) {
        s->FoundPrinters->AddItem(&record);
        return int(s->FoundPrinters->GetSize()) - 1;
    }
    const bool scanner = Installer().ScannerPhase != 0;
    if (!scanner && IdentifySharedPrinter(s, owner, address, &record) >= 0) {
        s->FoundPrinters->AddItem(&record);
        return int(s->FoundPrinters->GetSize()) - 1;
    }
    if (scanner ? Installer().ForceScannerDetection : Installer().ForcePrinterDetection) return -1;
    const int row = ChooseModel(owner, s->ModelRoot, false);
    if (row < 0) return -1;
    const std::unique_ptr<XmlDomNode> element = find(s->ModelRoot, scanner ? WTEXT("ScannerToInstall") : WTEXT("PrinterToInstall"), row);
    if (!element) return -1;
    Printer chosen;
    const WString name = modelText(element.get(), scanner ? WTEXT("Scanner") : WTEXT("Printer"));
    CopyField(chosen.Model, name.c_str());
    CopyField(chosen.SysObjectID, modelText(element.get(), WTEXT("SysObjectID")).c_str());
    CopyField(chosen.ConnectionType, WTEXT("IP"));
    CopyField(chosen.IPAddress, address);
    CopyField(chosen.Port, address);
    CopyField(chosen.Name, name.c_str());
    s->FoundPrinters->AddItem(&chosen);
    return int(s->FoundPrinters->GetSize()) - 1;
}
