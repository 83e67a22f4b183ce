// The extended search screen and the saved subnets.
#include <winsock2.h>

#include "ExtendedSearch.h"

#include <winuser.h>

#include <algorithm>
#include <cstdio>

#include "ActivityIndicator.h"
#include "InstallerContext.h"
#include "ResourceLoader.h"
#include "ScreenPaint.h"

const WCHAR* const kSavedSubnetsKey = WTEXT("SOFTWARE\\Zanto\\Deployer3\\Subnets");

namespace {

const WCHAR kNotUsed[] = WTEXT("NOT_USED");

WString loadText(UINT id) { return WString(static_cast<const WCHAR*>(TextResourceLoader::LoadStringW(id))); }

std::unique_ptr<XmlDomNode> find(const XmlDomNode* parent, const WCHAR* name) {
    if (!parent || !*parent) return nullptr;
    std::unique_ptr<XmlDomNode> e = parent->FindNamedChildElementNodeRecursive(CXString(name), 0);
    return e && *e ? std::move(e) : nullptr;
}

void put(WCHAR* out, size_t chars, const WCHAR* text) {
    size_t n = 0;
    for (; text && text[n] && n + 1 < chars; ++n) out[n] = text[n];
    out[n] = 0;
}

// A text value of the open key (at most 520 bytes read, 259 characters kept).
void readValue(HKEY key, const WCHAR* name, WCHAR* out) {
    WCHAR data[261] = {};
    DWORD bytes = 520, type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &bytes) != ERROR_SUCCESS || type != REG_SZ) data[0] = 0;
    data[260] = 0;
    put(out, 260, data);
}

void writeValue(HKEY key, const WCHAR* name, const WCHAR* text) {
    const DWORD bytes = DWORD((WStringView(text).size() + 1) * sizeof(WCHAR));
    (void)RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes);
}

// A dotted address as a number, its first part the highest byte.
DWORD valueOf(const WCHAR* dotted) {
    DWORD value = 0, part = 0;
    for (const WCHAR* c = dotted;; ++c) {
        if (*c == WCHAR('.') || *c == 0) {
            value = (value << 8) | (part & 0xFF);
            part = 0;
            if (*c == 0) break;
            continue;
        }
        part = part * 10 + DWORD(*c - WCHAR('0'));
    }
    return value;
}

bool sameNoCase(const WCHAR* a, const WCHAR* b) { return _wcsicmp(a, b) == 0; }

}  // namespace

int CountSavedSubnets() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSavedSubnetsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
    int count = 0;
    for (;; ++count) {
        WCHAR name[260] = {};
        DWORD chars = 260;
        if (RegEnumKeyExW(key, DWORD(count), name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    }
    RegCloseKey(key);
    return count;
}

int LoadSavedSubnets(_CExtend* screen) {
    const int count = CountSavedSubnets();
    if (count <= 0) return count;
    screen->Subnets = std::make_unique<SavedSubnet[]>(size_t(count));
    screen->SubnetCount = count;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSavedSubnetsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    int read = 0;
    // A subkey added since the count is not read: the array has no room for it.
    for (; read < count; ++read) {
        SavedSubnet& r = screen->Subnets[size_t(read)];
        r = SavedSubnet{};
        DWORD chars = 260;
        if (RegEnumKeyExW(key, DWORD(read), r.Name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        r.Name[259] = 0;
        HKEY subnet = nullptr;
        if (RegOpenKeyExW(key, r.Name, 0, KEY_READ, &subnet) == ERROR_SUCCESS) {
            readValue(subnet, WTEXT("DefaultRoute"), r.Gateway);
            readValue(subnet, WTEXT("NetMask"), r.Mask);
            RegCloseKey(subnet);
        } else {
            put(r.Name, 260, kNotUsed);
        }
    }
    RegCloseKey(key);
    screen->SubnetCount = read;
    return read;
}

void FillSubnetList(_CExtend* screen) {
    HWND d = screen->Window();
    HWND list = GetDlgItem(d, kExtendPrevious);
    screen->UsableSubnet = 0;
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    screen->Subnets.reset();
    screen->SubnetCount = 0;
    (void)LoadSavedSubnets(screen);
    for (int i = 0; i < screen->SubnetCount; ++i) {
        const SavedSubnet& r = screen->Subnets[size_t(i)];
        if (WStringView(r.Name) == WStringView(kNotUsed)) continue;
        screen->UsableSubnet = 1;
        WCHAR row[800] = {};
        (void)_snwprintf(row, 800, WTEXT("%s - %s / %s"), r.Name, r.Gateway, r.Mask);
        row[799] = 0;
        const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
        if (at >= 0) SendMessageW(list, LB_SETITEMDATA, WPARAM(at), LPARAM(i));
    }
    SendMessageW(list, LB_SETCURSEL, 0, 0);
    if (screen->UsableSubnet) screen->selectionChanged();
    screen->modeChanged();
}

void SaveSearchedSubnet(_CExtend* screen) {
    WCHAR gateway[260] = {}, mask[260] = {};
    GetWindowTextW(screen->GatewayField, gateway, 260);
    GetWindowTextW(screen->MaskField, mask, 260);
    for (int i = 0; i < screen->SubnetCount; ++i) {
        const SavedSubnet& r = screen->Subnets[size_t(i)];
        if (sameNoCase(r.Gateway, gateway) && sameNoCase(r.Mask, mask)) return;
    }
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSavedSubnetsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    for (int n = 0; n < 100000; ++n) {
        WCHAR name[32] = {};
        (void)_snwprintf(name, 32, WTEXT("ZANTO_%d"), n);
        name[31] = 0;
        HKEY subnet = nullptr;
        DWORD disposition = 0;
        if (RegCreateKeyExW(key, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &subnet, &disposition) != ERROR_SUCCESS) break;
        if (disposition == REG_OPENED_EXISTING_KEY) {
            RegCloseKey(subnet);
            continue;
        }
        writeValue(subnet, WTEXT("DefaultRoute"), gateway);
        writeValue(subnet, WTEXT("Netmask"), mask);
        WCHAR broadcast[MAX_PATH] = {};
        if (_MISCRoutines* misc = Installer().Misc) (void)misc->GetBroadcastAddress(gateway, mask, broadcast);
        broadcast[MAX_PATH - 1] = 0;
        writeValue(subnet, WTEXT("Broadcast"), broadcast);
        RegCloseKey(subnet);
        break;
    }
    RegCloseKey(key);
}

_CExtend::_CExtend(CPrinterList*, const XmlDomNode* admin, DeviceSearch* search) : m_admin(admin), m_search(search) {}

void _CExtend::SetTexts() {
    const bool scanner = Installer().ScannerPhase != 0;
    HWND d = m_dialog;
    SetWindowTextW(d, loadText(40535).c_str());
    const struct {
        int id;
        UINT text;
    } texts[] = {{kExtendText, scanner ? 40811u : 40524u}, {kExtendAutomatic, 40505}, {kExtendManual, 40506},
                 {kExtendMaskLabel, 40481},           {kExtendGatewayLabel, 40482}, {IDCANCEL, 192},
                 {kExtendSearch, 10333},              {kExtendDelete, 40507},     {kExtendPreviousLabel, 40508}};
    for (const auto& t : texts) SetDlgItemTextW(d, t.id, loadText(t.text).c_str());
}

void _CExtend::SetToolTips() {
    const bool scanner = Installer().ScannerPhase != 0;
    SetControlToolTip(kExtendAutomatic, scanner ? 40832 : 40567);
    SetControlToolTip(kExtendManual, scanner ? 40833 : 40568);
    SetControlToolTip(kExtendPrevious, 40569);
    SetControlToolTip(kExtendPreviousLabel, 40569);
}

void _CExtend::selectionChanged() {
    HWND list = GetDlgItem(m_dialog, kExtendPrevious);
    const LRESULT row = SendMessageW(list, LB_GETCURSEL, 0, 0);
    const LRESULT index = row >= 0 ? SendMessageW(list, LB_GETITEMDATA, WPARAM(row), 0) : LRESULT(-1);
    if (index < 0 || index >= SubnetCount) return;
    SetWindowTextW(GatewayField, Subnets[size_t(index)].Gateway);
    SetWindowTextW(MaskField, Subnets[size_t(index)].Mask);
}

void _CExtend::modeChanged() {
    HWND d = m_dialog;
    const bool manual = IsDlgButtonChecked(d, kExtendAutomatic) != BST_CHECKED;
    for (int id : {kExtendMask, kExtendGateway, kExtendMaskLabel, kExtendGatewayLabel, kExtendText})
        EnableWindow(GetDlgItem(d, id), manual ? TRUE : FALSE);
    for (int id : {kExtendPrevious, kExtendDelete, kExtendPreviousLabel})
        EnableWindow(GetDlgItem(d, id), manual && UsableSubnet ? TRUE : FALSE);
}

void _CExtend::dropSpace(int id) {
    HWND field = GetDlgItem(m_dialog, id);
    WCHAR text[260] = {};
    GetWindowTextW(field, text, 260);
    WString value(text);
    const size_t space = value.find(WCHAR(' '));
    if (space == WString::npos) return;
    value.erase(space, 1);
    MessageBeep(MB_ICONEXCLAMATION);
    // Setting the text again raises the next change, so every space goes in turn.
    SetWindowTextW(field, value.c_str());
    SendMessageW(field, EM_SETSEL, 0, -1);
}

void _CExtend::deleteSelected() {
    if (MessageBoxW(m_dialog, loadText(40509).c_str(), loadText(40510).c_str(), MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND) != IDYES)
        return;
    HWND list = GetDlgItem(m_dialog, kExtendPrevious);
    const LRESULT row = SendMessageW(list, LB_GETCURSEL, 0, 0);
    const LRESULT index = row >= 0 ? SendMessageW(list, LB_GETITEMDATA, WPARAM(row), 0) : LRESULT(-1);
    if (index < 0 || index >= SubnetCount) return;
    WCHAR path[520] = {};
    (void)_snwprintf(path, 520, WTEXT("%s\\%s"), kSavedSubnetsKey, Subnets[size_t(index)].Name);
    path[519] = 0;
    (void)RegDeleteKeyW(HKEY_LOCAL_MACHINE, path);
    FillSubnetList(this);
}

void _CExtend::search() {
    const InstallerSettings& s = Installer();
    const bool scanner = s.ScannerPhase != 0;
    HWND d = m_dialog;
    _IUIRoutines& ui = TheUiRoutines();
    (void)ui.SetWaitCursor();
    CActivityIndicator busy(d);
    busy.StartActivity(CXString(loadText(scanner ? 40805 : 40521).c_str()), CXString(loadText(scanner ? 40806 : 40522).c_str()), 100, 200);
    auto refuse = [&](UINT text, UINT caption, UINT icon) {
        ui.RestoreCursor();
        busy.StopActivity();
        MessageBoxW(d, loadText(text).c_str(), loadText(caption).c_str(), MB_OK | icon | MB_SETFOREGROUND);
    };
    const UINT nothingText = scanner ? 40810 : 40475, nothingCaption = scanner ? 40809 : 40474;
    if (IsDlgButtonChecked(d, kExtendManual) == BST_CHECKED) {
        WCHAR typed[260] = {}, mask[260] = {}, gateway[260] = {};
        GetWindowTextW(MaskField, typed, 260);
        if (!s.Misc || !s.Misc->ResolveIPv4Address(typed, mask, sizeof mask, 2) || !s.Misc->IsContiguousMask(valueOf(mask)))
            return refuse(40455, 40456, MB_ICONERROR);
        GetWindowTextW(GatewayField, typed, 260);
        DWORD gatewayValue = 0;
        if (typed[0]) {
            if (!s.Misc->ResolveIPv4Address(typed, gateway, sizeof gateway, 1)) return refuse(40457, 40458, MB_ICONERROR);
            gatewayValue = valueOf(gateway);
        }
        if (!s.Misc->HasHostPart(gatewayValue, valueOf(mask))) return refuse(40457, 40458, MB_ICONERROR);
        if (m_search && SearchOneSubnet(m_search, gateway, mask) > 0) {
            SaveSearchedSubnet(this);
            busy.StopActivity();
            ui.RestoreCursor();
            SendMessageW(d, WM_CLOSE, 1, 0);
            return;
        }
        return refuse(nothingText, nothingCaption, MB_ICONEXCLAMATION);
    }
    const int rows = int(SendDlgItemMessageW(d, kExtendPrevious, LB_GETCOUNT, 0, 0));
    if (m_search && SearchSubnetsAndPortScan(m_search, Subnets.get(), std::min(std::max(rows, 0), SubnetCount)) > 0) {
        busy.StopActivity();
        ui.RestoreCursor();
        SendMessageW(d, WM_CLOSE, 1, 0);
        return;
    }
    refuse(nothingText, nothingCaption, MB_ICONEXCLAMATION);
}

INT_PTR _CExtend::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        BeginScreen(window);
        MaskField = GetDlgItem(window, kExtendMask);
        GatewayField = GetDlgItem(window, kExtendGateway);
        if (!m_gdi1) {
            m_gdi1 = TheUiRoutines().SetFontPointDelta(GetDlgItem(window, kExtendAutomatic), 0, 0, 0, 0, FW_BOLD);
            for (int id : {kExtendAutomatic, kExtendManual})
                SendDlgItemMessageW(window, id, WM_SETFONT, reinterpret_cast<WPARAM>(m_gdi1), TRUE);
        }
        CheckRadioButton(window, kExtendAutomatic, kExtendManual, kExtendAutomatic);
        FillSubnetList(this);
        WString gateway, mask;
        if (const std::unique_ptr<XmlDomNode> e = find(m_admin, WTEXT("GatewayDefault"))) gateway = static_cast<const WCHAR*>(e->GetTextValue());
        if (const std::unique_ptr<XmlDomNode> e = find(m_admin, WTEXT("SubnetMaskDefault"))) mask = static_cast<const WCHAR*>(e->GetTextValue());
        if (gateway.size() > 259) gateway.resize(259);
        if (mask.size() > 259) mask.resize(259);
        if (!gateway.empty() || !mask.empty()) {
            SetWindowTextW(GatewayField, gateway.c_str());
            SetWindowTextW(MaskField, mask.c_str());
        }
        SendMessageW(GatewayField, EM_LIMITTEXT, 259, 0);
        SendMessageW(MaskField, EM_LIMITTEXT, 259, 0);
        return TRUE;
    }
    case WM_CLOSE:
        EndScreen();
        EndDialog(window, INT_PTR(wParam));
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        switch (id) {
        case IDCANCEL:
            SendMessageW(window, WM_CLOSE, 0, 0);
            return TRUE;
        case kExtendAutomatic:
        case kExtendManual:
            modeChanged();
            return TRUE;
        case kExtendGateway:
        case kExtendMask:
            if (HIWORD(wParam) == EN_UPDATE) dropSpace(id);
            return TRUE;
        case kExtendPrevious:
            if (HIWORD(wParam) == LBN_SELCHANGE) selectionChanged();
            return TRUE;
        case kExtendDelete:
            deleteSelected();
            return TRUE;
        case kExtendSearch:
            search();
            return TRUE;
        default:
            return FALSE;
        }
    }
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item || item->CtlID != UINT(kExtendBanner)) return FALSE;
        return StretchBannerInto(item, Installer().BannerSmall) ? TRUE : FALSE;
    }
    case WM_NOTIFY:
        if (m_toolTips) m_toolTips->OnNotify(window, message, wParam, reinterpret_cast<NMHDR*>(lParam));
        return FALSE;
    case WM_MOUSEMOVE:
        if (m_toolTips) m_toolTips->RelayEvent(window, message, wParam, lParam);
        return FALSE;
    default:
        return FALSE;
    }
}
