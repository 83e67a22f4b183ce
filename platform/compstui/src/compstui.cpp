// The common property sheet: the sheet function's reasons around one PropertySheetW over the
// pages it added (made by the caller, from a page description, or a group's tree page), the
// page it starts on, and the result a page may set for the caller. The pages' own messages and
// notifications are the property sheet's.
#include <windows.h>

#include <vector>

#include "compstui.h"
#include "compstui_internal.h"

namespace {

// One running sheet; its address is the handle the sheet function is given.
struct Sheet {
    std::vector<HPROPSHEETPAGE> pages;
    UINT start = 0;
    bool resultSet = false;
    HANDLE resultHandle = nullptr;
    LRESULT result = 0;
};

LONG_PTR CALLBACK sheetCallback(HANDLE handle, UINT function, LPARAM lParam1, LPARAM lParam2) {
    auto* sheet = static_cast<Sheet*>(handle);
    if (!sheet) return 0;
    switch (function) {
        case CPSFUNC_ADD_HPROPSHEETPAGE: {
            auto page = reinterpret_cast<HPROPSHEETPAGE>(lParam1);
            if (!page) return 0;
            sheet->pages.push_back(page);
            return reinterpret_cast<LONG_PTR>(page);
        }
        case CPSFUNC_ADD_PROPSHEETPAGEW: {
            const auto* description = reinterpret_cast<const PROPSHEETPAGEW*>(lParam1);
            HPROPSHEETPAGE page = description ? CreatePropertySheetPageW(description) : nullptr;
            if (!page) return 0;
            sheet->pages.push_back(page);
            return reinterpret_cast<LONG_PTR>(page);
        }
        case CPSFUNC_SET_HSTARTPAGE: {
            // A page this sheet added, by the handle its adding answered.
            for (size_t i = 0; i < sheet->pages.size(); ++i)
                if (reinterpret_cast<LPARAM>(sheet->pages[i]) == lParam1) {
                    sheet->start = UINT(i);
                    return LONG_PTR(i + 1);
                }
            return 0;
        }
        case CPSFUNC_ADD_PCOMPROPSHEETUIW: {
            // A group of option items: its standard tree page is added to the sheet.
            auto* ui = reinterpret_cast<COMPROPSHEETUI*>(lParam1);
            if (!ui || ui->cbSize < sizeof(COMPROPSHEETUI) || !ui->pOptItem || !ui->cOptItem) return 0;
            const WCHAR* tab = ui->cDlgPage && ui->pDlgPage ? ui->pDlgPage->pTabName : nullptr;
            HPROPSHEETPAGE page = compstuiTreePage(ui, tab);
            if (!page) return 0;
            sheet->pages.push_back(page);
            return reinterpret_cast<LONG_PTR>(page);
        }
        case CPSFUNC_SET_RESULT:
            sheet->resultSet = true;
            sheet->resultHandle = reinterpret_cast<HANDLE>(lParam1);
            sheet->result = LRESULT(lParam2);
            return 1;
        default: return 0;  // functions no caller of this suite asks for
    }
}

}  // namespace

extern "C" WINBASEAPI LONG WINAPI CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam,
                                                         LPDWORD pResult) {
    if (!pfnPropSheetUI) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERR_CPSUI_GETLASTERROR;
    }
    Sheet sheet;
    PROPSHEETUI_INFO info{};
    info.cbSize = sizeof info;
    info.Version = PROPSHEETUI_INFO_VERSION;
    info.Reason = PROPSHEETUI_REASON_INIT;
    info.hComPropSheet = &sheet;
    info.pfnComPropSheet = sheetCallback;
    info.lParamInit = lParam;
    if (pfnPropSheetUI(&info, lParam) <= 0) {
        // The function undid its own work; nothing was shown.
        for (HPROPSHEETPAGE page : sheet.pages) (void)DestroyPropertySheetPage(page);
        if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_CANCELLED);
        return ERR_CPSUI_GETLASTERROR;
    }
    PROPSHEETUI_INFO_HEADER header{};
    header.cbSize = sizeof header;
    header.hWndParent = hWndOwner;
    info.Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
    (void)pfnPropSheetUI(&info, reinterpret_cast<LPARAM>(&header));

    PROPSHEETHEADERW h{};
    h.dwSize = sizeof h;
    h.dwFlags = PSH_DEFAULT;
    if (header.Flags & PSUIHDRF_NOAPPLYNOW) h.dwFlags |= PSH_NOAPPLYNOW;
    if (header.Flags & PSUIHDRF_PROPTITLE) h.dwFlags |= PSH_PROPTITLE;
    if (header.Flags & PSUIHDRF_USEHICON) {
        h.dwFlags |= PSH_USEHICON;
        h.hIcon = header.hIcon;
    } else if (header.IconID) {
        h.dwFlags |= PSH_USEICONID;
        h.pszIcon = MAKEINTRESOURCEW(header.IconID);
    }
    h.hwndParent = header.hWndParent ? header.hWndParent : hWndOwner;
    h.hInstance = header.hInst;
    h.pszCaption = header.pTitle;
    h.nPages = UINT(sheet.pages.size());
    h.nStartPage = sheet.start;
    h.phpage = sheet.pages.data();
    const INT_PTR shown = PropertySheetW(&h);
    const LONG answer = shown > 0 ? IDOK : IDCANCEL;

    SETRESULT_INFO set{};
    set.cbSize = sizeof set;
    set.hSetResult = sheet.resultSet ? sheet.resultHandle : &sheet;
    set.Result = sheet.resultSet ? sheet.result : answer;
    info.Reason = PROPSHEETUI_REASON_SET_RESULT;
    (void)pfnPropSheetUI(&info, reinterpret_cast<LPARAM>(&set));
    if (pResult) *pResult = DWORD(set.Result);
    info.Reason = PROPSHEETUI_REASON_DESTROY;
    (void)pfnPropSheetUI(&info, answer == IDOK ? 1 : 0);
    return answer;
}
