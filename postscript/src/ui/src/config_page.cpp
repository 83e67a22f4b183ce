// The printer sheet's Configuration page: job control, the account management tool, High Speed
// Printing, the status link and the device's address, with the button that reads the installed
// options and the address from the device and keeps them for the printer's installed-option
// data.
#if defined(_WIN32) && !defined(UNICODE)
#define UNICODE
#define _UNICODE
#endif
#include "ps_config_page.h"

#include <objbase.h>
#include <prsht.h>
#include <winspool.h>
#include <winuser.h>

#include <cstring>

#include "ps_adc.h"
#include "ps_controls.h"
#include "ps_core.h"
#include "ps_dialogs.h"
#include "ps_driverfiles.h"
#include "ps_memory.h"
#include "ps_model.h"
#include "ps_pdvalue.h"
#include "ps_printer_type.h"
#include "ps_setup.h"
#include "ps_strings.h"
#include "ps_treepage.h"
#include "ps_uicntrl.h"
#include "wtext.h"

namespace {

constexpr char kPsSource[] = "src\\ui\\oumiset";

constexpr int kJobControl = 10118, kUseTool = 10114, kHighSpeed = 10107, kAddress = 10112, kAddressLabel = 10117,
              kAddressStatic = 10111, kGetInformation = 10113, kStatusLink = 10116, kPicture = 10131;
constexpr DWORD kCapAccountMode = 0x20000, kCapOwner = 0x4, kCapStatusLink = 0x1000000, kCapTool = 0x100000;
constexpr DWORD kCapPassword = 0x200, kCapArchive = 0x2, kCapSecure = 0x20, kCapProof = 0x40, kCapMail = 0x4000;
constexpr DWORD kSlot = 1, kToolBit = 0x2, kLinkBit = 0x4;
constexpr DWORD kHelpContext = 1900;
constexpr UINT kHelpByContext = 0x000F;  // HH_HELP_CONTEXT
constexpr UINT kStrToolBlocksHighSpeed = 23153, kStrToolOn = 23304, kStrConfirmCaption = 20109;
constexpr UINT kStrLanguage = 24000;
constexpr int kDevicePicture = 11000;
constexpr DWORD kSheetNoPermission = 0x0001;  // DPS_NOPERMISSION
const WCHAR kFeatureKeyword[] = WTEXT("FeatureKeyword");
const WCHAR kFeatureKeywordSize[] = WTEXT("FeatureKeywordSize");
const WCHAR kCommunityValue[] = WTEXT("OEMCommunityName");

// The account management tool's class and interface.
const CLSID kToolClass = {0xF2A5AEC9, 0x686E, 0x4C95, {0xBD, 0x6D, 0xDD, 0x58, 0xDD, 0x40, 0xE3, 0xA7}};
const IID kToolInterface = {0xF8CEAD2F, 0xBF3E, 0x4DA0, {0xA9, 0x61, 0x29, 0x74, 0x14, 0xCF, 0xCA, 0x4C}};

// The device picture belongs to no feature: it is always shown.
class DevicePicture : public PictureControl {
public:
    using PictureControl::PictureControl;
    void ShowControl() override {
        if (control_) ShowWindow(control_, SW_SHOW);
    }
};

struct OptionPair {
    char keyword[41];
    char option[41];
};
static_assert(sizeof(OptionPair) == 82);

struct PageState {
    OEMUIPSPARAM* sheet;
    DWORD mayChange;
    DWORD pairCount;
    OptionPair* pairs;
    BYTE normalPrinting;
    BYTE statusLink;
    WCHAR community[32];
    PrinterDataValue* values;
    WCHAR address[32];
    BYTE toolAvailable;
    DWORD useTool;
    BYTE jobControl;
    BYTE changing;
    DevicePicture* picture;
};

PageState* stateOf(HWND page) { return reinterpret_cast<PageState*>(GetWindowLongPtrW(page, DWLP_USER)); }

const OumSheetContext* sheetOf(const PageState& s) {
    return s.sheet ? static_cast<const OumSheetContext*>(s.sheet->pOEMUserData) : nullptr;
}

BOOL toolAvailable(PrinterDataValue* values) {
    if (!values->HasCapability(kCapTool)) return FALSE;
    if (FAILED(CoInitialize(nullptr))) return FALSE;
    IUnknown* tool = nullptr;
    const HRESULT hr = CoCreateInstance(kToolClass, nullptr, CLSCTX_INPROC_SERVER, kToolInterface, reinterpret_cast<void**>(&tool));
    if (SUCCEEDED(hr) && tool) tool->Release();
    CoUninitialize();
    return SUCCEEDED(hr) && tool;
}

void showEnabled(HWND page, int id, bool shown, bool enabled) {
    HWND control = GetDlgItem(page, id);
    if (!control) return;
    ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
    EnableWindow(control, shown && enabled);
}

void check(HWND page, int id, bool on) { CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); }
bool checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

void changed(HWND page, const PageState& s) {
    if (!s.changing) SendMessageW(GetParent(page), PSM_CHANGED, WPARAM(page), 0);
}

void showControls(HWND page, PageState& s) {
    const bool may = s.mayChange != 0;
    check(page, kJobControl, s.jobControl);
    showEnabled(page, kJobControl, true, may);
    check(page, kUseTool, s.toolAvailable && s.useTool);
    showEnabled(page, kUseTool, s.toolAvailable, may && s.jobControl);
    check(page, kHighSpeed, !s.normalPrinting);
    showEnabled(page, kHighSpeed, true, may);
    const bool link = s.values->HasCapability(kCapStatusLink);
    check(page, kStatusLink, link && s.statusLink);
    showEnabled(page, kStatusLink, link, may);
}

void loadText(UINT id, WCHAR* out, int chars) {
    out[0] = 0;
    if (HMODULE resources = GetModelModule()) (void)LoadStringW(resources, id, out, chars);
}

// The job owner as the printer keeps it, shown but not changed here: the kind of owner name
// and, for the login name kinds, the Windows user's name.
void showOwner(HWND page, PageState& s) {
    HWND kinds = GetDlgItem(page, 10204);
    if (!kinds) return;
    static const UINT kTwo[] = {20102, 20103}, kFive[] = {20102, 20103, 20105, 20106, 20104};
    const bool five = s.values->GetSupportType(1) == 1;
    const UINT* list = five ? kFive : kTwo;
    const int count = five ? 5 : 2;
    SendMessageW(kinds, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < count; ++i) {
        WCHAR text[128] = {};
        loadText(list[i], text, 128);
        SendMessageW(kinds, CB_ADDSTRING, 0, LPARAM(text));
    }
    DWORD kind = s.values->GetSpecifyJobOwner(1);
    if (kind >= DWORD(count)) kind = 0;
    SendMessageW(kinds, CB_SETCURSEL, kind, 0);
    WCHAR name[257] = {};
    DWORD chars = 257;
    if ((kind == 0 || kind == 2) && !GetUserNameW(name, &chars)) wcscpy(name, WTEXT("UnknownUser"));
    SetDlgItemTextW(page, 10206, name);
    for (int id : {10203, 10204, 10205, 10206}) showEnabled(page, id, kind != 4 || id < 10205, false);
    const bool password = s.values->HasCapability(kCapPassword) && kind != 4;
    for (int id : {10207, 10208}) showEnabled(page, id, password, false);
}

BOOL printerType(HANDLE printer, WORD* type) { return GetPrinterType(printer, type) && *type != 0; }

DWORD deviceOptionCount(WORD type) {
    DWORD count = 0;
    return CallModelFunction(OPMP_FUNCID_GETDEVICEOPTIONNUM, type, 0, reinterpret_cast<ULONG_PTR>(&count)) ? count : 0;
}

void toAnsi(const WCHAR* text, char* out, int bytes) {
    out[0] = 0;
    if (text) (void)WideCharToMultiByte(CP_ACP, 0, text, -1, out, bytes, nullptr, nullptr);
    out[bytes - 1] = 0;
}

void dropPairs(PageState& s) {
    MemFree(s.pairs);
    s.pairs = nullptr;
    s.pairCount = 0;
}

// Reads the installed options and the address from the device; 1 when the device answered.
BOOL getInformation(HWND page, PageState& s) {
    HANDLE printer = s.values->Printer();
    AdcSessionConfig config = {};
    config.owner = page;
    config.mode = 1;
    WCHAR language[16] = {};
    loadText(kStrLanguage, language, 16);
    config.languageId = WORD(_wtoi(language));
    DWORD size = sizeof config.productName;
    if (!GetPpdProduct(printer, config.productName, &size)) return FALSE;
    DWORD needed = 0;
    (void)GetPrinterW(printer, 2, nullptr, 0, &needed);
    void* block = nullptr;
    if (!needed || !MemAllocZero(&block, needed)) return FALSE;
    BOOL ok = GetPrinterW(printer, 2, static_cast<BYTE*>(block), needed, &needed);
    if (ok) toAnsi(static_cast<PRINTER_INFO_2W*>(block)->pPortName, config.portName, MAX_PATH);
    MemFree(block);
    if (!ok) return FALSE;
    char folder[MAX_PATH] = {}, library[64] = {};
    const HMODULE strings = GetModuleHandleOfCore();
    if (!GetModuleDirectoryA(folder, MAX_PATH) || LoadStringA(strings, kPsStrDevConfig, library, 64) <= 0 ||
        std::strlen(folder) + std::strlen(library) >= MAX_PATH)
        return FALSE;
    std::strcpy(config.libraryPath, folder);
    std::strcat(config.libraryPath, library);
    (void)LoadStringA(strings, kPsStrAttrSet, config.attributeSetName, sizeof config.attributeSetName);
    toAnsi(s.community, config.communityName, sizeof config.communityName);
    WORD type = 0;
    if (!printerType(printer, &type)) {
        PS_LOG(kPsLogError, "Cannot get a wPrnType.");
        return FALSE;
    }
    const DWORD count = deviceOptionCount(type);
    if (count == 0) {
        PS_LOG(kPsLogError, "Not support OPMP_FUNCID_GETDEVICEOPTIONNUM. wPrnType=[%d]", type);
        return FALSE;
    }
    void* table = nullptr;
    void* pairs = nullptr;
    if (!MemAllocZero(&table, DWORD(count * sizeof(OupmOptionPair))) || !MemAllocZero(&pairs, DWORD(count * sizeof(OptionPair)))) {
        MemFree(table);
        return FALSE;
    }
    dropPairs(s);
    s.pairs = static_cast<OptionPair*>(pairs);
    OupmAdcParameters parameters = {};
    parameters.size = sizeof parameters;
    AdcDevice device = nullptr;
    OupmDeviceAnswer answer = {};
    answer.pairs = static_cast<OupmOptionPair*>(table);
    if (CallModelFunction(OUPF_FUNCID_GETADCPARAMETERS, type, 0, reinterpret_cast<ULONG_PTR>(&parameters)))
        device = OpenAdcSession(&config, &parameters);
    OupmDeviceQuery query = {};
    query.size = sizeof query;
    query.libraryPath = config.libraryPath;
    query.device = device;
    if (device)
        (void)CallModelFunction(OUPF_FUNCID_QUERYDEVICEOPTIONS, type, reinterpret_cast<ULONG_PTR>(&query),
                                reinterpret_cast<ULONG_PTR>(&answer));
    CloseAdcSession(device);
    if (answer.count <= 0 || DWORD(answer.count) > count) {
        MemFree(table);
        dropPairs(s);
        return FALSE;
    }
    (void)MultiByteToWideChar(CP_ACP, 0, answer.networkAddress, -1, s.address, 32);
    s.address[31] = 0;
    WCHAR community[32] = {};
    (void)MultiByteToWideChar(CP_ACP, 0, answer.communityName, -1, community, 32);
    if (community[0]) std::memcpy(s.community, community, sizeof community);
    SetDlgItemTextW(page, kAddress, s.address);
    if (s.values->HasCapability(kCapStatusLink)) {
        s.statusLink = 1;
        check(page, kStatusLink, true);
    }
    for (LONG i = 0; i < answer.count; ++i) {
        OptionPair& pair = s.pairs[i];
        std::strncpy(pair.keyword, answer.pairs[i].keyword ? answer.pairs[i].keyword : "", sizeof pair.keyword - 1);
        std::strncpy(pair.option, answer.pairs[i].option ? answer.pairs[i].option : "", sizeof pair.option - 1);
    }
    s.pairCount = DWORD(answer.count);
    MemFree(table);
    return TRUE;
}

bool hasTreeChild(HWND window) {
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        WCHAR name[32] = {};
        GetClassNameW(child, name, 32);
        if (lstrcmpiW(name, WTEXT("SysTreeView32")) == 0) return true;
    }
    return false;
}

// Rewrites the installed-option data with the device's options for the keywords it holds.
void writeInstalledOptions(HANDLE printer, const PageState& s) {
    DWORD size = 2;
    for (DWORD i = 0; i < s.pairCount; ++i) size += DWORD(std::strlen(s.pairs[i].keyword) + std::strlen(s.pairs[i].option) + 3);
    DWORD storedSize = 0, type = 0, got = 0;
    if (GetPrinterDataW(printer, const_cast<LPWSTR>(kFeatureKeywordSize), &type, reinterpret_cast<BYTE*>(&storedSize),
                        sizeof storedSize, &got) != ERROR_SUCCESS ||
        storedSize == 0 || storedSize > 0x10000)
        return;
    void* stored = nullptr;
    void* out = nullptr;
    if (!MemAllocZero(&stored, storedSize + 1) || !MemAllocZero(&out, size + 1)) {
        MemFree(stored);
        return;
    }
    if (GetPrinterDataW(printer, const_cast<LPWSTR>(kFeatureKeyword), &type, static_cast<BYTE*>(stored), storedSize, &got) ==
        ERROR_SUCCESS) {
        const char* p = static_cast<const char*>(stored);
        const char* end = p + got;
        char* w = static_cast<char*>(out);
        DWORD used = 0;
        while (p < end && *p) {
            const char* keyword = p;
            const size_t klen = strnlen(keyword, size_t(end - p));
            const char* option = keyword + klen + 1;
            if (option >= end) break;
            const char* next = option + strnlen(option, size_t(end - option)) + 1;
            if (next < end && *next == '\n') ++next;
            for (DWORD i = 0; i < s.pairCount; ++i) {
                if (std::strcmp(s.pairs[i].keyword, keyword) != 0) continue;
                const size_t k = std::strlen(s.pairs[i].keyword), o = std::strlen(s.pairs[i].option);
                if (used + k + o + 3 > size - 1) break;
                std::memcpy(w + used, s.pairs[i].keyword, k + 1);
                used += DWORD(k + 1);
                std::memcpy(w + used, s.pairs[i].option, o + 1);
                used += DWORD(o + 1);
                w[used++] = '\n';
                break;
            }
            p = next;
        }
        w[used++] = 0;
        // The size stored is that of what is written: pairs the printer does not store add
        // nothing to it.
        (void)SetPrinterDataW(printer, const_cast<LPWSTR>(kFeatureKeywordSize), REG_DWORD, reinterpret_cast<BYTE*>(&used),
                              sizeof used);
        (void)SetPrinterDataW(printer, const_cast<LPWSTR>(kFeatureKeyword), REG_BINARY, static_cast<BYTE*>(out), used);
    }
    MemFree(out);
    MemFree(stored);
}

void apply(HWND page, PageState& s) {
    PrinterDataValue& v = *s.values;
    bool ok = v.SetDword(WTEXT("OEMJobAccountStatus"), s.jobControl, 1) != FALSE;
    if (s.toolAvailable) ok = v.SetFunctionEnabled(kToolBit, kSlot, s.useTool != 0, 1) && ok;
    if (ok && v.HasCapability(kCapStatusLink)) ok = v.SetFunctionEnabled(kLinkBit, kSlot, s.statusLink, 1) != FALSE;
    if (ok) ok = v.SetText(kCommunityValue, s.community, 1) != FALSE;
    if (ok) ok = v.SetNetAddress(s.address) != FALSE;
    if (ok) (void)v.SetPSFeaturesDisabled(0, !s.normalPrinting);
    // The core's device settings page, once made, stores its own items.
    HWND sheet = GetParent(page);
    for (HWND child = sheet ? GetWindow(sheet, GW_CHILD) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT))
        if (child != page && hasTreeChild(child)) dropPairs(s);
    if (s.pairCount) writeInstalledOptions(v.Printer(), s);
    dropPairs(s);
}

void highSpeedClicked(HWND page, PageState& s) {
    const BYTE before = s.normalPrinting;
    if (checked(page, kHighSpeed)) {
        if (s.toolAvailable && s.useTool) {
            (void)UiMessageBox(page, MAKEINTRESOURCEW(kStrToolBlocksHighSpeed), MB_ICONWARNING);
            check(page, kHighSpeed, false);
            return;
        }
        WCHAR text[2048] = {}, part[512] = {}, caption[128] = {};
        const struct {
            UINT id;
            DWORD caps;
        } parts[] = {{20110, 0},       {20111, kCapAccountMode}, {20112, kCapOwner}, {20113, kCapSecure | kCapProof},
                     {20117, kCapMail}, {20114, 0},              {20115, kCapArchive}, {20116, 0}};
        for (const auto& p : parts) {
            if (p.caps && !s.values->HasCapability(p.caps)) continue;
            loadText(p.id, part, 512);
            if (wcslen(text) + wcslen(part) < 2047) wcscat(text, part);
        }
        loadText(kStrConfirmCaption, caption, 128);
        if (MessageBoxW(page, text, caption, MB_ICONINFORMATION | MB_YESNO) != IDYES) {
            check(page, kHighSpeed, false);
            return;
        }
        s.normalPrinting = 0;
    } else {
        s.normalPrinting = 1;
    }
    if (before != s.normalPrinting) changed(page, s);
}

void statusLinkClicked(HWND page, PageState& s) {
    const bool on = checked(page, kStatusLink);
    if (on == (s.statusLink != 0)) return;
    s.statusLink = on ? 1 : 0;
    if (on && !s.address[0] && !getInformation(page, s)) {
        s.statusLink = 0;
        check(page, kStatusLink, false);
        return;
    }
    changed(page, s);
}

void defaults(HWND page, PageState& s) {
    s.changing = 1;
    SetFocus(GetDlgItem(page, kIdDefaults));
    if (s.mayChange) {
        s.jobControl = s.values->GetJobAccountStatus(0) ? 1 : 0;
        if (s.toolAvailable) s.useTool = s.values->IsFunctionEnabled(kToolBit, kSlot, 0);
    }
    s.normalPrinting = 1;
    s.statusLink = s.values->IsFunctionEnabled(kLinkBit, kSlot, 0) ? 1 : 0;
    s.community[0] = 0;
    showControls(page, s);
    SetDlgItemTextW(page, kAddress, WTEXT(""));
    s.address[0] = 0;
    s.changing = 0;
    changed(page, s);
}

BOOL initialize(HWND page, OEMUIPSPARAM* sheet) {
    void* block = nullptr;
    if (!sheet || !MemAllocZero(&block, sizeof(PageState))) {
        PS_LOG(kPsLogError, "Cannot allocate a memory. SIZE[%ld]", long(sizeof(PageState)));
        return FALSE;
    }
    auto* s = static_cast<PageState*>(block);
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
    s->sheet = sheet;
    s->mayChange = (sheet->dwFlags & kSheetNoPermission) ? 0 : 1;
    s->changing = 1;
    s->values = PsNew<PrinterDataValue>(sheet->hPrinter);
    if (!s->values) {
        PS_LOG(kPsLogError, "Cannot get a tab data.");
        return FALSE;
    }
    PrinterDataValue& v = *s->values;
    s->jobControl = v.GetJobAccountStatus(1) ? 1 : 0;
    s->toolAvailable = toolAvailable(s->values) ? 1 : 0;
    s->useTool = s->toolAvailable && v.IsFunctionEnabled(kToolBit, kSlot, 1);
    DWORD bytes = sizeof s->address;
    if (!v.GetNetAddress(s->address, &bytes)) s->address[0] = 0;
    s->normalPrinting = !v.IsPSFeaturesDisabled(0) || (s->toolAvailable && s->useTool) ? 1 : 0;
    s->statusLink = v.IsFunctionEnabled(kLinkBit, kSlot, 1) ? 1 : 0;
    if (!v.GetText(kCommunityValue, s->community, sizeof s->community, 1)) s->community[0] = 0;
    showControls(page, *s);
    if (v.HasCapability(kCapOwner) && !v.HasCapability(kCapAccountMode)) showOwner(page, *s);
    WORD type = 0;
    if (!printerType(sheet->hPrinter, &type)) return FALSE;
    const DWORD count = deviceOptionCount(type);
    if (!s->mayChange)
        for (int id : {kGetInformation, kAddressLabel, kAddress}) EnableWindow(GetDlgItem(page, id), FALSE);
    if (count) {
        SetDlgItemTextW(page, kAddress, s->address);
    } else {
        for (int id : {kGetInformation, kAddressStatic, kAddressLabel, kAddress})
            if (HWND control = GetDlgItem(page, id)) DestroyWindow(control);
    }
    SetupStatusMonitorValues(type, s->values);
    // The device picture, drawn over the page's ground with magenta transparent.
    static const ControlDescriptor picture{"!DeviceBitmap", kPicture, 0, kStayEnabled};
    s->picture = PsNew<DevicePicture>(picture, page, 0, kDevicePicture);
    if (s->picture) s->picture->Initialize();
    s->changing = 0;
    return TRUE;
}

void showHelp(HWND window, const PageState* s) {
    const OumSheetContext* sheet = s ? sheetOf(*s) : nullptr;
    WCHAR file[MAX_PATH] = {};
    if (sheet && sheet->helpFile[0]) std::memcpy(file, sheet->helpFile, sizeof file);
    else if (!GetHelpFilePath(file, MAX_PATH)) return;
    (void)ShowHtmlHelp(window, file, kHelpByContext, kHelpContext);
}

}  // namespace

int ConfigurationTemplateFor(PrinterDataValue* values) {
    if (!values) return 0;
    if (values->HasCapability(kCapAccountMode)) return values->HasCapability(kCapStatusLink) ? 10115 : 10100;
    return values->HasCapability(kCapOwner) ? 10101 : 0;
}

INT_PTR CALLBACK ConfigurationPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    PageState* s = message == WM_INITDIALOG ? nullptr : stateOf(page);
    switch (message) {
    case WM_INITDIALOG: {
        const auto* psp = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
        (void)initialize(page, psp ? reinterpret_cast<OEMUIPSPARAM*>(psp->lParam) : nullptr);
        return 1;
    }
    case WM_COMMAND: {
        if (!s || HIWORD(wParam) != BN_CLICKED) return 0;
        switch (LOWORD(wParam)) {
        case kIdDefaults: defaults(page, *s); return 1;
        case kIdHelp: showHelp(page, s); return 1;
        case kGetInformation:
            if (getInformation(page, *s)) changed(page, *s);
            return 1;
        case kHighSpeed: highSpeedClicked(page, *s); return 1;
        case kStatusLink: statusLinkClicked(page, *s); return 1;
        case kJobControl:
            if (checked(page, kJobControl) == (s->jobControl != 0)) return 1;
            s->jobControl = checked(page, kJobControl) ? 1 : 0;
            showControls(page, *s);
            changed(page, *s);
            return 1;
        case kUseTool: {
            const bool on = checked(page, kUseTool);
            if (on == (s->useTool != 0)) return 1;
            s->useTool = on;
            if (on) {
                (void)UiMessageBox(page, MAKEINTRESOURCEW(kStrToolOn), MB_ICONINFORMATION);
                s->normalPrinting = 1;
                check(page, kHighSpeed, false);
            }
            changed(page, *s);
            return 1;
        }
        default: return 0;
        }
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!s || !header) return 0;
        if (header->code == UINT(PSN_APPLY)) apply(page, *s);
        else if (header->code == UINT(PSN_HELP)) showHelp(page, s);
        else if (header->code == UINT(PSN_SETACTIVE)) {
            SetDlgItemTextW(page, kAddress, s->address);
            check(page, kStatusLink, s->statusLink && s->values->HasCapability(kCapStatusLink));
        }
        return 0;
    }
    case WM_HELP:
        showHelp(page, s);
        return 1;
    case WM_DESTROY:
        if (s) {
            PsDelete(static_cast<UiControl*>(s->picture));
            dropPairs(*s);
            PsDelete(s->values);
            MemFree(s);
            SetWindowLongPtrW(page, DWLP_USER, 0);
        }
        return 0;
    default: return 0;
    }
}
