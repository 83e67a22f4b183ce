// The About box: a modal dialog whose texts are set when it opens, from the localised strings
// and the module's version resource.
#include "about_box.h"

#include <wingdi.h>
#include <winuser.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "dialog_bitmaps.h"
#include "dialog_helpers.h"
#include "display_helpers.h"
#include "localisation.h"
#include "source_session.h"
#include "twainsource_ids.h"

namespace twainsource {

namespace {

// The texts other than the version and the product name.
constexpr ControlText kAboutTexts[] = {{IDC_ABOUT_COPYRIGHT, IDS_ABOUT_COPYRIGHT}, {IDC_ABOUT_HOME_PAGE, IDS_ABOUT_HOME_PAGE}};

constexpr LONG kProductFontHeight = 18;
constexpr LONG kProductFontWeight = 700;

}  // namespace

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    static HFONT productFont = nullptr;
    HMODULE module = Session().instance;
    switch (msg) {
    case WM_INITDIALOG: {
        char text[256] = {};
        LoadLocalizedString(module, IDS_TITLE_ABOUT, text, sizeof text);
        SetControlText(dialog, text);
        char format[64] = {};
        LoadLocalizedString(module, IDS_ABOUT_VERSION, format, sizeof format);
        const ModuleVersion v = GetModuleVersion(module);
        std::snprintf(text, sizeof text, format, v.parts[0], v.parts[1], v.parts[2], v.parts[3]);
        SetControlText(GetDlgItem(dialog, IDC_ABOUT_VERSION), text);
        SetLabels(dialog, kAboutTexts);
        SetLocalizedText(GetDlgItem(dialog, IDC_ABOUT_PRODUCT), IDS_ABOUT_PRODUCT);
        LOGFONTW lf{};
        lf.lfHeight = kProductFontHeight;
        lf.lfWeight = kProductFontWeight;
        char face[LF_FACESIZE] = {};
        LoadLocalizedString(module, IDS_DIALOG_FACE, face, sizeof face);
        MultiByteToWideChar(CP_ACP, 0, face, -1, lf.lfFaceName, LF_FACESIZE);
        productFont = CreateFontIndirectW(&lf);
        if (productFont) SendDlgItemMessageW(dialog, IDC_ABOUT_PRODUCT, WM_SETFONT, WPARAM(productFont), FALSE);
        return TRUE;
    }
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (wParam != IDC_ABOUT_LOGO || !item) return FALSE;
        (void)DrawBitmap(item->hDC, item->rcItem.left, item->rcItem.top, module, IDB_ABOUT_LOGO);  // without it the place stays empty
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_ABOUT_HOME_PAGE: {
            char address[256] = {};
            LoadLocalizedString(module, IDS_HOME_PAGE, address, sizeof address);
            ShellExecuteA(dialog, "open", address, nullptr, nullptr, SW_SHOWNORMAL);
            return TRUE;
        }
        case IDOK:
        case IDCANCEL: EndDialog(dialog, LOWORD(wParam)); return TRUE;
        default: return FALSE;
        }
    case WM_DESTROY:
        if (productFont) DeleteObject(productFont);
        productFont = nullptr;
        return FALSE;
    default: return FALSE;
    }
}

int AboutTemplateFor(int charset) { return charset == SHIFTJIS_CHARSET ? IDD_ABOUT_SJIS : IDD_ABOUT; }

void ShowAbout(HWND owner) {
    HDC dc = GetDC(owner);
    const int charset = dc ? GetTextCharset(dc) : ANSI_CHARSET;
    if (dc) ReleaseDC(owner, dc);
    (void)DialogBoxParamW(Session().instance, MAKEINTRESOURCEW(AboutTemplateFor(charset)), owner, AboutDialogProc, 0);  // OK and Cancel alike close it
}

}  // namespace twainsource
