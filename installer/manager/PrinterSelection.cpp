// The printer selection screen.
#include <winsock2.h>

#include "PrinterSelection.h"

#include <commctrl.h>
#include <winuser.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "InstallerContext.h"
#include "ExtendedSearch.h"
#include "MISCText.h"
#include "Options.h"
#include "ResourceLoader.h"
#include "ScreenPaint.h"

namespace {

using CommunicationsLibrary::Printer;

constexpr UINT kTextCaption = 40534;
constexpr UINT kTextNext = 40441;
constexpr UINT kTextExtend = 40468;
constexpr UINT kTextList = 40488;
constexpr UINT kTextBrowse = 40985;
constexpr UINT kTextTyped = 40489, kTextTypedBoth = 40562;
constexpr UINT kTextWalkUp = 40490;
constexpr UINT kTextPlugAndPlay = 40491;
constexpr UINT kTextOptions = 40492;
constexpr UINT kTextCancel = 192;
constexpr UINT kTextHint = 40511, kTextHintBoth = 40583;
constexpr UINT kTextColumns[3] = {40486, 40487, 10008};
constexpr UINT kTipList = 40565, kTipPlugAndPlay = 40566, kTipWalkUp = 40563, kTipWalkUpSecond = 40564, kTipHeader = 40923;
constexpr UINT kTextErrorCaption = 40459, kTextEmpty = 40819, kTextNotResolved = 40461, kTextNotIdentified = 40460;
// The group box that names the choices (a person reads the list and the entry by it).
constexpr UINT kTextGroup = 40999;

std::unique_ptr<XmlDomNode> find(const XmlDomNode* parent, const WCHAR* name) {
    if (!parent || !*parent) return nullptr;
    std::unique_ptr<XmlDomNode> e = parent->FindNamedChildElementNodeRecursive(CXString(name), 0);
    return e && *e ? std::move(e) : nullptr;
}

WString loadText(UINT id) { return WString(static_cast<const WCHAR*>(TextResourceLoader::LoadStringW(id))); }

RECT placeOf(HWND dialog, int id) {
    RECT r{};
    HWND control = GetDlgItem(dialog, id);
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void moveTop(HWND dialog, int id, LONG top) {
    const RECT r = placeOf(dialog, id);
    SetWindowPos(GetDlgItem(dialog, id), nullptr, r.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void setBottom(HWND dialog, int id, LONG bottom) {
    const RECT r = placeOf(dialog, id);
    SetWindowPos(GetDlgItem(dialog, id), nullptr, 0, 0, r.right - r.left, std::max<LONG>(bottom - r.top, 1),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void hide(HWND dialog, int id) {
    EnableWindow(GetDlgItem(dialog, id), FALSE);
    ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
}

void enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); }

void errorBox(HWND owner, const WString& text) {
    MessageBoxW(owner, text.c_str(), loadText(kTextErrorCaption).c_str(), MB_OK | MB_ICONERROR);
}

WString withEntry(UINT id, const WString& entry) {
    // The entry goes in as text, never as a format of its own.
    WString text = loadText(id);
    const size_t at = text.find(WTEXT("%s"));
    if (at != WString::npos) text.replace(at, 2, entry);
    return text;
}

void setColumnText(HWND list, int row, int column, const WCHAR* text) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<WCHAR*>(text);
    SendMessageW(list, LVM_SETITEMTEXTW, WPARAM(row), reinterpret_cast<LPARAM>(&item));
}

const WCHAR* secondColumn(const Printer& p) {
    return (p.DNSName[0] == 0 || Installer().PrintPortViewShowsValue == 1) ? p.IPAddress : p.DNSName;
}

HICON iconOf(int id) {
    const InstallerSettings& s = Installer();
    switch (id) {
    case kSelectWalkUpImage: return s.Icon166;
    case kSelectListImage: return s.Icon170;
    case kSelectPlugAndPlayImage: return s.Icon168;
    case kSelectTypedImage: return s.Icon167;
    default: return nullptr;
    }
}

}  // namespace

_CInstall::_CInstall(const XmlDomNode* admin, const XmlDomNode* model, const XmlDomNode* files, PlaceholderValues* options,
                     CPrinterList* found, DeviceSearch* search)
    : m_found(found), m_admin(admin), m_model(model), m_files(files), m_options(options), m_search(search) {}

WString _CInstall::hintText() const { return loadText(Installer().InstallType == 3 ? kTextHintBoth : kTextHint); }

void _CInstall::SetTexts() {
    const InstallerSettings& s = Installer();
    HWND d = m_dialog;
    SetWindowTextW(d, loadText(kTextCaption).c_str());
    SetDlgItemTextW(d, kSelectNext, loadText(kTextNext).c_str());
    SetDlgItemTextW(d, kSelectExtend, loadText(kTextExtend).c_str());
    SetDlgItemTextW(d, kSelectList, loadText(kTextList).c_str());
    SetDlgItemTextW(d, kSelectBrowse, loadText(kTextBrowse).c_str());
    SetDlgItemTextW(d, kSelectTyped, loadText(s.InstallType == 3 ? kTextTypedBoth : kTextTyped).c_str());
    SetDlgItemTextW(d, kSelectWalkUp, loadText(kTextWalkUp).c_str());
    SetDlgItemTextW(d, kSelectPlugAndPlay, loadText(kTextPlugAndPlay).c_str());
    SetDlgItemTextW(d, kSelectOptions, loadText(kTextOptions).c_str());
    SetDlgItemTextW(d, IDCANCEL, loadText(kTextCancel).c_str());
    SetDlgItemTextW(d, kSelectGroup, loadText(kTextGroup).c_str());
    // The choices in bold, as their own font of the screen.
    if (!m_gdi2) {
        m_gdi2 = TheUiRoutines().SetFontPointDelta(GetDlgItem(d, kSelectWalkUp), 0, 0, 0, 0, FW_BOLD);
        for (int id : {kSelectTyped, kSelectPlugAndPlay, kSelectList})
            SendDlgItemMessageW(d, id, WM_SETFONT, reinterpret_cast<WPARAM>(m_gdi2), TRUE);
    }
    if (GetWindowTextLengthW(GetDlgItem(d, kSelectAddress)) == 0) SetDlgItemTextW(d, kSelectAddress, hintText().c_str());
    HWND header = reinterpret_cast<HWND>(SendMessageW(m_list, LVM_GETHEADER, 0, 0));
    for (int c = 0; c < 3 && header; ++c) {
        const WString title = loadText(kTextColumns[c]);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT;
        column.pszText = const_cast<WCHAR*>(title.c_str());
        SendMessageW(m_list, LVM_SETCOLUMNW, WPARAM(c), reinterpret_cast<LPARAM>(&column));
    }
}

void _CInstall::SetToolTips() {
    const InstallerSettings& s = Installer();
    SetControlToolTip(kSelectList, kTipList);
    SetControlToolTip(kSelectDevices, kTipList);
    SetControlToolTip(kSelectPlugAndPlay, kTipPlugAndPlay);
    SetControlToolTip(kSelectWalkUp, s.WalkUpInstallType == 2 ? kTipWalkUpSecond : kTipWalkUp);
    if (s.PrintPortViewSwitchable && m_toolTips) {
        HWND header = reinterpret_cast<HWND>(SendMessageW(m_list, LVM_GETHEADER, 0, 0));
        if (header) m_toolTips->AddTool(m_dialog, header, CXString(loadText(kTipHeader).c_str()));
    }
}

void _CInstall::fitColumns() {
    int content[3] = {};
    for (int c = 0; c < 3; ++c) {
        SendMessageW(m_list, LVM_SETCOLUMNWIDTH, WPARAM(c), LPARAM(LVSCW_AUTOSIZE));
        content[c] = int(SendMessageW(m_list, LVM_GETCOLUMNWIDTH, WPARAM(c), 0));
    }
    SendMessageW(m_list, LVM_SETCOLUMNWIDTH, 2, LPARAM(LVSCW_AUTOSIZE_USEHEADER));
    const int lastWithHeader = int(SendMessageW(m_list, LVM_GETCOLUMNWIDTH, 2, 0));
    if (content[0] + 16 + content[1] + content[2] >= content[0] + content[1] + lastWithHeader) return;
    const int spare = (lastWithHeader - content[2] - 16) / 3;
    SendMessageW(m_list, LVM_SETCOLUMNWIDTH, 0, LPARAM(content[0] + 16 + spare));
    SendMessageW(m_list, LVM_SETCOLUMNWIDTH, 1, LPARAM(content[1] + spare));
    SendMessageW(m_list, LVM_SETCOLUMNWIDTH, 2, LPARAM(content[2] + spare));
}

void _CInstall::fillList() {
    SendMessageW(m_list, LVM_DELETEALLITEMS, 0, 0);
    for (size_t i = 0; i < m_found->GetSize(); ++i) {
        const Printer* p = m_found->GetItem(i);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = int(i);
        item.pszText = const_cast<WCHAR*>(p->Name);
        SendMessageW(m_list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        setColumnText(m_list, int(i), 1, secondColumn(*p));
        setColumnText(m_list, int(i), 2, p->Model);
    }
    fitColumns();
}

void _CInstall::chooseMode(int radio) {
    HWND d = m_dialog;
    CheckRadioButton(d, kSelectWalkUp, kSelectPlugAndPlay, radio);
    switch (radio) {
    case kSelectWalkUp:
        for (HWND w : {m_extend, m_browse, m_edit, m_list}) EnableWindow(w, FALSE);
        EnableWindow(m_next, TRUE);
        Mode = 1;
        ListModeActive = 0;
        SetFocus(GetDlgItem(d, kSelectWalkUp));
        break;
    case kSelectList: {
        EnableWindow(m_extend, TRUE);
        EnableWindow(m_browse, FALSE);
        EnableWindow(m_edit, FALSE);
        Mode = 2;
        RecordCount = int(m_found->GetSize());
        EnableWindow(m_list, RecordCount > 0);
        EnableWindow(m_next, RecordCount > 0);
        SetFocus(m_list);
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        if (RecordCount > 0) SendMessageW(m_list, LVM_SETITEMSTATE, WPARAM(SelectedIndex), reinterpret_cast<LPARAM>(&state));
        ListModeActive = 1;
        break;
    }
    default:
        EnableWindow(m_extend, FALSE);
        for (HWND w : {m_browse, m_edit, m_next}) EnableWindow(w, TRUE);
        EnableWindow(m_list, FALSE);
        SetFocus(m_edit);
        SendMessageW(m_edit, EM_SETSEL, 0, -1);
        Mode = 3;
        ListModeActive = 0;
        break;
    }
    SendMessageW(d, DM_SETDEFID, kSelectNext, 0);
}

void _CInstall::openScreen(HWND window) {
    InstallerSettings& s = Installer();
    m_list = GetDlgItem(window, kSelectDevices);
    m_edit = GetDlgItem(window, kSelectAddress);
    m_browse = GetDlgItem(window, kSelectBrowse);
    m_extend = GetDlgItem(window, kSelectExtend);
    m_next = GetDlgItem(window, kSelectNext);
    // The columns first: the texts set by the screen's start name them.
    for (int c = 0; c < 3; ++c) {
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_SUBITEM;
        column.fmt = LVCFMT_LEFT;
        column.cx = 100;
        column.iSubItem = c;
        SendMessageW(m_list, LVM_INSERTCOLUMNW, WPARAM(c), reinterpret_cast<LPARAM>(&column));
    }
    SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_LABELTIP | LVS_EX_FULLROWSELECT);
    BeginScreen(window);
    hide(window, kSelectPlugAndPlay);
    enable(window, kSelectPlugAndPlayImage, false);
    ShowWindow(GetDlgItem(window, kSelectPlugAndPlayImage), SW_HIDE);
    // The typed-address row moves down into the hidden plug-and-play row; the list takes the room.
    const RECT typed = placeOf(window, kSelectTyped), edit = placeOf(window, kSelectAddress), plug = placeOf(window, kSelectPlugAndPlay);
    moveTop(window, kSelectTyped, edit.bottom - (typed.bottom - typed.top));
    moveTop(window, kSelectAddress, plug.top);
    moveTop(window, kSelectBrowse, plug.top - 1);
    moveTop(window, kSelectTypedImage, edit.bottom - (typed.bottom - typed.top));
    setBottom(window, kSelectDevices, typed.bottom);
    bool present = false;
    WString path;
    if (const std::unique_ptr<XmlDomNode> e = find(m_admin, WTEXT("Printer_Path_Value"))) path = static_cast<const WCHAR*>(e->GetTextValue());
    (void)present;
    if (path.size() > 258) path.resize(258);
    SetWindowTextW(m_edit, path.empty() ? hintText().c_str() : path.c_str());
    LONG defaultMode = 0;
    if (const std::unique_ptr<XmlDomNode> e = find(m_admin, WTEXT("InstallScreenDefault"))) defaultMode = e->GetLongValue();
    if (s.WalkUpInstallType == 0) {
        const RECT walk = placeOf(window, kSelectWalkUp), list = placeOf(window, kSelectList), view = placeOf(window, kSelectDevices),
                   extend = placeOf(window, kSelectExtend);
        hide(window, kSelectWalkUp);
        enable(window, kSelectWalkUpImage, false);
        ShowWindow(GetDlgItem(window, kSelectWalkUpImage), SW_HIDE);
        const LONG up = list.top - walk.top;
        moveTop(window, kSelectList, walk.top);
        moveTop(window, kSelectListImage, placeOf(window, kSelectWalkUpImage).top);
        moveTop(window, kSelectExtend, extend.top - up);
        moveTop(window, kSelectDevices, view.top - up);
        setBottom(window, kSelectDevices, view.bottom);
        if (defaultMode == 1) defaultMode = 0;
    }
    if (const std::unique_ptr<XmlDomNode> e = find(m_admin, WTEXT("PrintNETInstall")); e && e->GetLongValue() == 0) {
        for (int id : {kSelectExtend, kSelectTyped, kSelectAddress, kSelectBrowse}) hide(window, id);
        enable(window, kSelectTypedImage, false);
        setBottom(window, kSelectDevices, plug.bottom);
        if (defaultMode == 0) defaultMode = 2;
    }
    // The screen this button opens is not part of this program yet: it is not offered.
    hide(window, kSelectBrowse);
    fillList();
    RecordCount = int(m_found->GetSize());
    if (RecordCount == 0) {
        EnableWindow(m_list, FALSE);
        chooseMode(s.WalkUpInstallType != 0 ? kSelectWalkUp : kSelectTyped);
    } else if (RecordCount == 1) {
        chooseMode(kSelectList);
    } else {
        chooseMode(s.WalkUpInstallType != 0 ? kSelectWalkUp : kSelectList);
    }
    if (defaultMode >= 1 && defaultMode <= 3) chooseMode(defaultMode == 1 ? kSelectWalkUp : defaultMode == 2 ? kSelectList : kSelectTyped);
    EditHoldsHint = 0;
}

void _CInstall::next() {
    InstallerSettings& s = Installer();
    if (Mode == 2) {
        const int row = int(SendMessageW(m_list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
        if (row < 0 || size_t(row) >= m_found->GetSize()) return;
        m_found->GetItem(size_t(row))->Reserved4 = 1;
        EndScreen();
        EndDialog(m_dialog, kSelectionChosen);
        return;
    }
    if (Mode != 3) return;
    WCHAR typed[259] = {};
    GetWindowTextW(m_edit, typed, 259);
    const WString entry(typed);
    const bool share = entry.size() >= 2 && entry[0] == WCHAR('\\') && entry[1] == WCHAR('\\');
    if (!share) {
        if (entry.empty() || entry == hintText()) {
            errorBox(m_dialog, loadText(kTextEmpty));
            return;
        }
        WCHAR resolved[260] = {};
        if (!s.Misc || !s.Misc->ResolveIPv4Address(typed, resolved, sizeof resolved, 1)) {
            errorBox(m_dialog, withEntry(kTextNotResolved, entry));
            return;
        }
    }
    const int index = m_search ? IdentifyPrinterAtAddress(m_search, m_dialog, typed) : -1;
    if (index < 0) {
        if (s.ForcePrinterDetection) errorBox(m_dialog, withEntry(kTextNotIdentified, entry));
        return;
    }
    m_found->GetItem(size_t(index))->Reserved4 = 1;
    EndScreen();
    EndDialog(m_dialog, kSelectionChosen);
}

void _CInstall::options() {
    HWND d = m_dialog;
    WCHAR typed[259] = {};
    GetWindowTextW(m_edit, typed, 259);
    if (hintText() == WStringView(typed)) {
        EditHoldsHint = 1;
        SetWindowTextW(m_edit, WTEXT(""));
    }
    (void)ShowOptionsScreen(d, m_admin, m_model, m_files, m_options);
    // The language may have changed.
    SetTexts();
    fillList();
    delete m_toolTips;
    m_toolTips = new _TOOLTIPS(d);
    SetToolTips();
    for (int radio : {kSelectWalkUp, kSelectList, kSelectTyped})
        if (IsDlgButtonChecked(d, radio) == BST_CHECKED) SendMessageW(d, WM_COMMAND, MAKEWPARAM(radio, BN_CLICKED), 0);
    EditHoldsHint = 0;
}

void _CInstall::extendSearch() {
    HWND d = m_dialog;
    _CExtend screen(m_found, m_admin, m_search);
    if (ShowWizardDialog(Installer().Instance, kExtendTemplate, d, WizardDialogProc, &screen) == 1 && m_found->GetSize() > 0) {
        fillList();
        EnableWindow(m_list, TRUE);
    }
    chooseMode(kSelectList);
    SetForegroundWindow(d);
}

void _CInstall::closeAsked() {
    if (ConfirmCancel() == IDYES) {
        HWND d = m_dialog;
        EndScreen();
        EndDialog(d, kSelectionCancelled);
        return;
    }
    if (ListModeActive) chooseMode(kSelectList);
}

INT_PTR _CInstall::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        openScreen(window);
        return FALSE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        switch (id) {
        case kSelectWalkUp:
        case kSelectWalkUpImage:
            chooseMode(kSelectWalkUp);
            return TRUE;
        case kSelectList:
        case kSelectListImage:
            chooseMode(kSelectList);
            return TRUE;
        case kSelectTyped:
        case kSelectTypedImage:
            chooseMode(kSelectTyped);
            return TRUE;
        case kSelectAddress: {
            // A person typing in the entry chooses the typed address.
            if (HIWORD(wParam) != EN_CHANGE || EditHoldsHint) return FALSE;
            WCHAR text[259] = {};
            GetWindowTextW(m_edit, text, 259);
            if (hintText() == WStringView(text) || !IsWindowEnabled(m_edit)) return FALSE;
            CheckRadioButton(window, kSelectWalkUp, kSelectPlugAndPlay, kSelectTyped);
            Mode = 3;
            EnableWindow(m_extend, FALSE);
            EnableWindow(m_browse, TRUE);
            EnableWindow(m_list, FALSE);
            ListModeActive = 0;
            return TRUE;
        }
        case kSelectNext:
            next();
            return TRUE;
        case kSelectOptions:
            options();
            return TRUE;
        case kSelectExtend:
            extendSearch();
            return TRUE;
        case IDCANCEL:
            closeAsked();
            return TRUE;
        default:
            return FALSE;
        }
    }
    case WM_CLOSE:
        closeAsked();
        return TRUE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == UINT_PTR(kSelectDevices)) {
            const auto* view = reinterpret_cast<const NMLISTVIEW*>(lParam);
            if (header->code == UINT(LVN_ITEMCHANGING)) {
                SelectedIndex = view->iItem;
                CheckRadioButton(window, kSelectWalkUp, kSelectPlugAndPlay, kSelectList);
                EnableWindow(m_extend, TRUE);
                EnableWindow(m_browse, FALSE);
                EnableWindow(m_edit, FALSE);
                Mode = 2;
                return FALSE;
            }
            if (header->code == UINT(LVN_COLUMNCLICK) && view->iSubItem == 1 && Installer().PrintPortViewSwitchable) {
                InstallerSettings& s = Installer();
                s.PrintPortViewShowsValue = s.PrintPortViewShowsValue ? 0 : 1;
                for (size_t i = 0; i < m_found->GetSize(); ++i) setColumnText(m_list, int(i), 1, secondColumn(*m_found->GetItem(i)));
                fitColumns();
                return FALSE;
            }
        }
        if (m_toolTips) m_toolTips->OnNotify(window, message, wParam, reinterpret_cast<NMHDR*>(lParam));
        return FALSE;
    }
    case WM_MOUSEMOVE:
        if (m_toolTips) m_toolTips->RelayEvent(window, message, wParam, lParam);
        return FALSE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item) return FALSE;
        if (item->CtlID == UINT(kSelectBanner)) {
            (void)StretchBannerInto(item, Installer().BannerLarge);
            return TRUE;
        }
        // An image button shows its icon while it can be pressed.
        if (HICON icon = iconOf(int(item->CtlID)); icon && IsWindowEnabled(item->hwndItem))
            DrawIconEx(item->hDC, item->rcItem.left, item->rcItem.top, icon, item->rcItem.right - item->rcItem.left,
                       item->rcItem.bottom - item->rcItem.top, 0, nullptr, DI_NORMAL);
        return TRUE;
    }
    default:
        return FALSE;
    }
}
