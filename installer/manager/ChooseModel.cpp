// The model choice.
#include "ChooseModel.h"

#include <commctrl.h>
#include <winuser.h>

#include <memory>

#include "InstallerContext.h"
#include "ResourceLoader.h"
#include "ScreenPaint.h"

namespace {

std::unique_ptr<XmlDomNode> find(const XmlDomNode* parent, const WCHAR* name, int index = 0) {
    if (!parent || !*parent) return nullptr;
    std::unique_ptr<XmlDomNode> e = parent->FindNamedChildElementNodeRecursive(CXString(name), index);
    return e && *e ? std::move(e) : nullptr;
}

WString loadText(UINT id) { return WString(static_cast<const WCHAR*>(TextResourceLoader::LoadStringW(id))); }

}  // namespace

void _CChooseModel::fill() {
    const bool scanner = Installer().ScannerPhase != 0;
    SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP);
    const WString title = loadText(scanner ? 40798 : 40797);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = 100;
    column.pszText = const_cast<WCHAR*>(title.c_str());
    SendMessageW(m_list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    SendMessageW(m_list, LVM_DELETEALLITEMS, 0, 0);
    const WCHAR* modelElement = scanner ? WTEXT("ScannerToInstall") : WTEXT("PrinterToInstall");
    const WCHAR* nameElement = find(m_model, WTEXT("DisplayString")) ? WTEXT("DisplayString") : scanner ? WTEXT("Scanner") : WTEXT("Printer");
    // One row for each model element, a repeated text too: the row chosen is the ordinal of the
    // model element the caller installs, so the two must never drift apart.
    for (int n = 0;; ++n) {
        const std::unique_ptr<XmlDomNode> element = find(m_model, modelElement, n);
        if (!element) break;
        const std::unique_ptr<XmlDomNode> name = find(element.get(), nameElement);
        WString text = name ? WString(static_cast<const WCHAR*>(name->GetTextValue())) : WString();
        if (text.size() > 259) text.resize(259);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = n;
        item.pszText = const_cast<WCHAR*>(text.c_str());
        SendMessageW(m_list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    SendMessageW(m_list, LVM_SETCOLUMNWIDTH, 0, LPARAM(LVSCW_AUTOSIZE_USEHEADER));
    SetFocus(m_list);
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(m_list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
}

void _CChooseModel::SetTexts() {
    const bool scanner = Installer().ScannerPhase != 0;
    SetDlgItemTextW(m_dialog, IDOK, loadText(191).c_str());
    SetDlgItemTextW(m_dialog, IDCANCEL, loadText(192).c_str());
    SetWindowTextW(m_dialog, loadText(scanner ? 40799 : 40539).c_str());
    SetDlgItemTextW(m_dialog, kChooseModelText, loadText(scanner ? 40808 : m_share ? 40540 : 40807).c_str());
}

INT_PTR _CChooseModel::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        BeginScreen(window);
        m_list = GetDlgItem(window, kChooseModelList);
        fill();
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            const int row = int(SendMessageW(m_list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
            EndScreen();
            EndDialog(window, row);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndScreen();
            EndDialog(window, -1);
            return TRUE;
        }
        return FALSE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item || item->CtlID != UINT(kChooseModelBanner)) return FALSE;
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

int ChooseModel(HWND owner, const XmlDomNode* model, bool share) {
    _CChooseModel screen(model, share);
    const INT_PTR row = ShowWizardDialog(Installer().Instance, kChooseModelTemplate, owner, WizardDialogProc, &screen);
    return row < 0 ? -1 : int(row);
}
