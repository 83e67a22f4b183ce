// ChooseColorW: the colour dialog of the area's template. The user clicks a basic or a custom
// swatch, or (full open) types red, green and blue; "Add to Custom Colors" puts the colour in the
// custom swatch last clicked. OK hands back the colour and the custom colours.
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <array>
#include <string>

#include "comdlg_ids.h"
#include "comdlg_internal.h"
#include "commdlg.h"

namespace {

// The basic colours, row by row: hues across, lighter to darker down.
constexpr std::array<COLORREF, IDC_COLOR_BASIC_COUNT> kBasic = {
    RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),
    RGB(128, 255, 255), RGB(0, 128, 255),   RGB(255, 128, 192), RGB(255, 128, 255),
    RGB(255, 0, 0),     RGB(255, 255, 0),   RGB(128, 255, 0),   RGB(0, 255, 64),
    RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192), RGB(255, 0, 255),
    RGB(128, 64, 64),   RGB(255, 128, 64),  RGB(0, 255, 0),     RGB(0, 128, 128),
    RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),
    RGB(128, 0, 0),     RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),
    RGB(0, 0, 255),     RGB(0, 0, 160),     RGB(128, 0, 128),   RGB(128, 0, 255),
    RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),      RGB(0, 64, 64),
    RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),
    RGB(0, 0, 0),       RGB(128, 128, 0),   RGB(128, 128, 64),  RGB(128, 128, 128),
    RGB(64, 128, 128),  RGB(192, 192, 192), RGB(64, 0, 64),     RGB(255, 255, 255),
};

struct ColorDialog {
    CHOOSECOLORW* cc;
    std::array<COLORREF, IDC_COLOR_CUSTOM_COUNT> custom{};
    COLORREF current = 0;
    int customSlot = 0;     // where Add puts the colour
    bool fullOpen = false;
    bool settingText = false;  // the edits are being filled from the colour, not typed
};

bool isBasic(int id) { return id >= IDC_COLOR_BASIC_FIRST && id < IDC_COLOR_BASIC_FIRST + IDC_COLOR_BASIC_COUNT; }
bool isCustom(int id) { return id >= IDC_COLOR_CUSTOM_FIRST && id < IDC_COLOR_CUSTOM_FIRST + IDC_COLOR_CUSTOM_COUNT; }

COLORREF swatchColor(const ColorDialog& cd, int id) {
    if (isBasic(id)) return kBasic[size_t(id - IDC_COLOR_BASIC_FIRST)];
    if (isCustom(id)) return cd.custom[size_t(id - IDC_COLOR_CUSTOM_FIRST)];
    return cd.current;
}

void showCurrent(HWND dlg, ColorDialog& cd) {
    cd.settingText = true;
    SetDlgItemInt(dlg, IDC_COLOR_RED, GetRValue(cd.current), FALSE);
    SetDlgItemInt(dlg, IDC_COLOR_GREEN, GetGValue(cd.current), FALSE);
    SetDlgItemInt(dlg, IDC_COLOR_BLUE, GetBValue(cd.current), FALSE);
    cd.settingText = false;
    InvalidateRect(GetDlgItem(dlg, IDC_COLOR_CURRENT), nullptr, TRUE);
}

BYTE channel(HWND dlg, int id) {
    BOOL ok = FALSE;
    UINT v = GetDlgItemInt(dlg, id, &ok, FALSE);
    return BYTE(!ok ? 0 : v > 255 ? 255 : v);
}

// The half of the template right of the divider shows only when the dialog is full open.
void showFull(HWND dlg, ColorDialog& cd, bool full) {
    cd.fullOpen = full;
    RECT divider{};
    GetWindowRect(GetDlgItem(dlg, IDC_COLOR_DIVIDER), &divider);
    POINT edge{divider.left, divider.top};
    ScreenToClient(dlg, &edge);
    for (HWND child = GetWindow(dlg, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetDlgCtrlID(child) == IDC_COLOR_DIVIDER) continue;
        RECT r{};
        GetWindowRect(child, &r);
        POINT p{r.left, r.top};
        ScreenToClient(dlg, &p);
        if (p.x >= edge.x) ShowWindow(child, full ? SW_SHOW : SW_HIDE);
    }
    RECT client{};
    GetClientRect(dlg, &client);
    RECT window{};
    GetWindowRect(dlg, &window);
    int frame = (window.right - window.left) - (client.right - client.left);
    if (!full) {
        SetWindowPos(dlg, nullptr, 0, 0, edge.x + frame, window.bottom - window.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        RECT all{0, 0, 300, 190};  // the template's size
        MapDialogRect(dlg, &all);
        SetWindowPos(dlg, nullptr, 0, 0, all.right + frame, window.bottom - window.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    EnableWindow(GetDlgItem(dlg, IDC_COLOR_DEFINE), !full && !(cd.cc->Flags & CC_PREVENTFULLOPEN));
}

void drawSwatch(const ColorDialog& cd, const DRAWITEMSTRUCT& di) {
    RECT r = di.rcItem;
    HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
    FrameRect(di.hDC, &r, frame);
    DeleteObject(frame);
    r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    HBRUSH fill = CreateSolidBrush(swatchColor(cd, int(di.CtlID)));
    FillRect(di.hDC, &r, fill);
    DeleteObject(fill);
    if (di.itemState & ODS_FOCUS) {
        r = di.rcItem;
        HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
        FrameRect(di.hDC, &r, black);
        DeleteObject(black);
    }
}

INT_PTR CALLBACK colorDialogProc(HWND dlg, UINT msg, WPARAM w, LPARAM l) {
    auto* cd = reinterpret_cast<ColorDialog*>(GetWindowLongPtrW(dlg, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        SetWindowLongPtrW(dlg, DWLP_USER, l);
        cd = reinterpret_cast<ColorDialog*>(l);
        for (int id : {IDC_COLOR_RED, IDC_COLOR_GREEN, IDC_COLOR_BLUE})
            SendDlgItemMessageW(dlg, id, EM_LIMITTEXT, 3, 0);
        showCurrent(dlg, *cd);
        showFull(dlg, *cd, (cd->cc->Flags & CC_FULLOPEN) && !(cd->cc->Flags & CC_PREVENTFULLOPEN));
        return TRUE;
    }
    case WM_DRAWITEM:
        if (!cd) return FALSE;
        drawSwatch(*cd, *reinterpret_cast<const DRAWITEMSTRUCT*>(l));
        return TRUE;
    case WM_COMMAND: {
        if (!cd) return FALSE;
        int id = LOWORD(w);
        if (isBasic(id) || isCustom(id)) {
            if (HIWORD(w) != BN_CLICKED) return TRUE;
            cd->current = swatchColor(*cd, id);
            if (isCustom(id)) cd->customSlot = id - IDC_COLOR_CUSTOM_FIRST;
            showCurrent(dlg, *cd);
            return TRUE;
        }
        switch (id) {
        case IDC_COLOR_RED:
        case IDC_COLOR_GREEN:
        case IDC_COLOR_BLUE:
            if (HIWORD(w) == EN_CHANGE && !cd->settingText) {
                cd->current = RGB(channel(dlg, IDC_COLOR_RED), channel(dlg, IDC_COLOR_GREEN), channel(dlg, IDC_COLOR_BLUE));
                InvalidateRect(GetDlgItem(dlg, IDC_COLOR_CURRENT), nullptr, TRUE);
            }
            return TRUE;
        case IDC_COLOR_DEFINE: showFull(dlg, *cd, true); return TRUE;
        case IDC_COLOR_ADD:
            cd->custom[size_t(cd->customSlot)] = cd->current;
            InvalidateRect(GetDlgItem(dlg, IDC_COLOR_CUSTOM_FIRST + cd->customSlot), nullptr, TRUE);
            cd->customSlot = (cd->customSlot + 1) % IDC_COLOR_CUSTOM_COUNT;
            return TRUE;
        case IDOK:
        case IDCANCEL: (void)EndDialog(dlg, id); return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}

}  // namespace

extern "C" WINBASEAPI BOOL WINAPI ChooseColorW(LPCHOOSECOLORW lpcc) {
    plat::comdlg::setError(0);
    if (!lpcc || lpcc->lStructSize != sizeof(CHOOSECOLORW)) {
        plat::comdlg::setError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    // The custom colours are read and written whole: without them there is nothing to keep.
    if (!lpcc->lpCustColors) {
        plat::comdlg::setError(CDERR_INITIALIZATION);
        return FALSE;
    }
    ColorDialog cd{lpcc};
    for (size_t i = 0; i < cd.custom.size(); ++i) cd.custom[i] = lpcc->lpCustColors[i];
    cd.current = (lpcc->Flags & CC_RGBINIT) ? (lpcc->rgbResult & 0x00FFFFFF) : RGB(0, 0, 0);
    INT_PTR r = DialogBoxParamW(plat::comdlg::ownModule(), MAKEINTRESOURCEW(IDD_COMDLG_COLOR), lpcc->hwndOwner,
                                colorDialogProc, reinterpret_cast<LPARAM>(&cd));
    if (r == IDOK) {
        lpcc->rgbResult = cd.current;
        for (size_t i = 0; i < cd.custom.size(); ++i) lpcc->lpCustColors[i] = cd.custom[i];
        return TRUE;
    }
    if (r != IDCANCEL) plat::comdlg::setError(CDERR_DIALOGFAILURE);
    return FALSE;
}
