// The tree page hands every change to the feature context, so the tree, the pages and the job
// see one set of settings.

// The common sheet's records carry UTF-16 texts, as Windows declares them for a Unicode build.
#if defined(_WIN32) && !defined(UNICODE)
#define UNICODE
#define _UNICODE
#endif
#include "ps_treepage.h"

#include <cstring>
#include <initializer_list>

#include <printoem.h>

#include "htmlhelp.h"
#include "ps_about.h"
#include "ps_core.h"
#include "ps_features.h"
#include "ps_model.h"

namespace {

constexpr DWORD kStrAbout = 21101, kStrDefaults = 21300, kStrHelp = 21200;
constexpr DWORD kStrPrintingDefaults = 24001, kStrPrintingDefaults2 = 24003;
constexpr DWORD kTreeHelpContext = 1300;
constexpr DWORD kSheetFlagPrinterDefaults = 0x40;

bool contains(const WCHAR* text, const WCHAR* part) {
    if (!*part) return false;
    for (const WCHAR* t = text; *t; ++t) {
        int n = 0;
        while (part[n] && t[n] == part[n]) ++n;
        if (!part[n]) return true;
    }
    return false;
}

bool nameIs(const OPTITEM* item, DWORD id) {
    const HMODULE resources = GetModelModule();
    WCHAR text[256] = {};
    if (!item || !item->pName || !resources || LoadStringW(resources, id, text, 256) <= 0) return false;
    const WCHAR* a = item->pName;
    const WCHAR* b = text;
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

const char* keywordOf(const OPTITEM* item) {
    const auto* data = item ? reinterpret_cast<const FeatureItemData*>(item->UserData) : nullptr;
    return data ? data->keyword : nullptr;
}

void syncCollate(FeatureContext* c) {
    if (c->isCollateAvailable()) {
        (void)c->setExtensionState("#Copies", 0);
        return;
    }
    (void)c->setExtensionState("#Copies", 1);
    char collate[16] = {};
    if (c->getOptionKeyword("Collate", collate, sizeof collate) && std::strcmp(collate, "True") == 0)
        (void)c->setOption("Collate", "False");
    (void)c->setExtensionState("#Copies", 3);
    (void)c->setExtensionState("#Copies", 4);
}

constexpr WCHAR kOldProc[] = WTEXT("TzpsOldProc");
constexpr WCHAR kButtonInfo[] = WTEXT("TzpsAdvancedButtonInfo");
constexpr DWORD kStrPushButton = 21407, kStrPushButton2 = 21411;

bool sameText(const WCHAR* a, const WCHAR* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

// The caption of the push-button item that last had the focus, from the resource module.
bool buttonCaption(HWND button, WCHAR* out, int chars) {
    HWND root = GetAncestor(button, GA_ROOT);
    const auto* data = root ? static_cast<const FeatureItemData*>(GetPropW(root, kButtonInfo)) : nullptr;
    const HMODULE resources = GetModelModule();
    out[0] = 0;
    return data && resources && LoadStringW(resources, data->buttonLabel, out, chars) > 0;
}

// The common sheet's generic push button, named after the item it runs.
LRESULT CALLBACK RelabelButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto old = reinterpret_cast<WNDPROC>(GetPropW(button, kOldProc));
    if (!old) return 0;
    WCHAR caption[65] = {};
    switch (message) {
    case WM_SETTEXT:
        if (buttonCaption(button, caption, 65)) lParam = LPARAM(caption);
        break;
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        if (pos && buttonCaption(button, caption, 65)) {
            HDC dc = GetDC(button);
            if (dc) {
                HGDIOBJ font = SelectObject(dc, HGDIOBJ(SendMessageW(button, WM_GETFONT, 0, 0)));
                RECT r = {0, 0, 0, 0};
                (void)DrawTextW(dc, caption, -1, &r, DT_CALCRECT | DT_SINGLELINE);
                if (font) SelectObject(dc, font);
                ReleaseDC(button, dc);
                pos->cx = r.right - r.left;
            }
        }
        break;
    }
    case WM_DESTROY: {
        (void)RemovePropW(button, kOldProc);
        if (HWND root = GetAncestor(button, GA_ROOT)) (void)RemovePropW(root, kButtonInfo);
        SetWindowLongPtrW(button, GWLP_WNDPROC, LONG_PTR(old));
        return CallWindowProcW(old, button, message, wParam, lParam);
    }
    default: break;
    }
    return CallWindowProcW(old, button, message, wParam, lParam);
}

void hookChild(HWND child) {
    WCHAR kind[32] = {};
    if (!GetClassNameW(child, kind, 32)) return;
    if (_wcsicmp(kind, WTEXT("SysTreeView32")) == 0) {
        // The tree fills the area its parent gives it.
        RECT area = {};
        HWND parent = GetParent(child);
        if (parent && GetClientRect(parent, &area)) {
            (void)MoveWindow(child, 5, 5, area.right - 10, area.bottom - 10, TRUE);
            (void)InvalidateRect(child, nullptr, TRUE);
        }
        return;
    }
    if (_wcsicmp(kind, WTEXT("Button")) != 0) return;
    WCHAR text[81] = {};
    (void)GetWindowTextW(child, text, 81);
    const HMODULE resources = GetModelModule();
    bool generic = false;
    for (DWORD id : {kStrPushButton, kStrPushButton2}) {
        WCHAR label[81] = {};
        if (resources && LoadStringW(resources, id, label, 81) > 0 && sameText(text, label)) generic = true;
    }
    if (!generic || reinterpret_cast<WNDPROC>(GetWindowLongPtrW(child, GWLP_WNDPROC)) == RelabelButtonProc) return;
    const LONG_PTR old = GetWindowLongPtrW(child, GWLP_WNDPROC);
    if (old && SetPropW(child, kOldProc, reinterpret_cast<HANDLE>(old)))
        (void)SetWindowLongPtrW(child, GWLP_WNDPROC, LONG_PTR(RelabelButtonProc));
}

// Every window under `parent`, children before their own children.
void hookChildren(HWND parent) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        hookChild(child);
        hookChildren(child);
    }
}

}  // namespace

LONG CALLBACK TreePageCallback(PCPSUICBPARAM param) {
    const auto* sheet = param ? reinterpret_cast<const OEMUIPSPARAM*>(param->UserData) : nullptr;
    auto* session = sheet ? static_cast<TreeSession*>(sheet->pOEMUserData) : nullptr;
    if (!session || !session->context) return CPSUICB_ACTION_NONE;
    FeatureContext* c = session->context;
    c->owner = param->hDlg;
    OPTITEM* item = param->pCurItem;
    switch (param->Reason) {
    case CPSUICB_REASON_SEL_CHANGED: {
        if (!session->mayChange) return CPSUICB_ACTION_NONE;
        const char* k = keywordOf(item);
        if (item && k && item->pOptType) {
            BOOL ok = TRUE;
            if (item->pOptType->Type == TVOT_LISTBOX) {
                const StringList* options = c->getOptionList(k);
                const char* option = options ? options->GetAt(item->Sel) : nullptr;
                ok = option && c->setOption(k, option);
            } else if (item->pOptType->Type == TVOT_UDARROW) {
                ok = c->setNumber(k, item->Sel);
            }
            // A refused change shows what stands.
            if (!ok) item->Sel = param->OldSel;
        }
        syncCollate(c);
        return CPSUICB_ACTION_OPTIF_CHANGED;
    }
    case CPSUICB_REASON_ECB_CHANGED: {
        if (!session->mayChange) return CPSUICB_ACTION_NONE;
        const char* k = keywordOf(item);
        if (item && k && std::strcmp(k, "#Copies") == 0) {
            const bool checked = (item->Flags & OPTIF_ECB_CHECKED) != 0;
            if (!c->setOption("Collate", checked ? "True" : "False")) item->Flags ^= OPTIF_ECB_CHECKED;
        }
        return CPSUICB_ACTION_OPTIF_CHANGED;
    }
    case CPSUICB_REASON_PUSHBUTTON: {
        if (nameIs(item, kStrAbout)) (void)ShowAboutDialog(param->hDlg, session);
        if (nameIs(item, kStrDefaults)) {
            if (!session->mayChange) return CPSUICB_ACTION_NONE;
            StringList keywords;
            for (WORD i = 0; i < param->cOptItem; ++i) {
                const OPTITEM& it = param->pOptItem[i];
                const char* k = keywordOf(&it);
                if ((it.Flags & OPTIF_CALLBACK) && k && *k) (void)keywords.Add(k);
            }
            if (!keywords.Contains("Collate")) (void)keywords.Add("Collate");
            (void)c->restoreDefaults(keywords, 0);
            char collate[16] = {};
            const bool on = c->getOptionKeyword("Collate", collate, sizeof collate) && std::strcmp(collate, "True") == 0;
            (void)c->setExtensionState("#Copies", on ? 2 : 3);
            syncCollate(c);
            return CPSUICB_ACTION_OPTIF_CHANGED;
        }
        if (nameIs(item, kStrHelp)) {
            WCHAR file[MAX_PATH] = {};
            if (GetHelpFilePath(file, MAX_PATH)) (void)ShowHtmlHelp(param->hDlg, file, HH_HELP_CONTEXT, kTreeHelpContext);
        }
        return CPSUICB_ACTION_NONE;
    }
    case CPSUICB_REASON_APPLYNOW:
        if (!session->mayChange) return CPSUICB_ACTION_NONE;
        if (!c->commitPrinterValues()) return CPSUICB_ACTION_NO_APPLY_EXIT;
        if (session->sheet) (void)session->sheet(session->sheetHandle, CPSFUNC_SET_RESULT, LPARAM(session->sheetHandle), CPSUI_OK);
        return CPSUICB_ACTION_ITEMS_APPLIED;
    case CPSUICB_REASON_ABOUT:
        (void)ShowAboutDialog(param->hDlg, session);
        return CPSUICB_ACTION_NONE;
    case CPSUICB_REASON_ITEMS_REVERTED:
        syncCollate(c);
        return CPSUICB_ACTION_NONE;
    case CPSUICB_REASON_OPTITEM_SETFOCUS:
        if (item && item->pOptType && item->pOptType->Type == TVOT_PUSHBUTTON && item->UserData) {
            if (HWND root = GetAncestor(param->hDlg, GA_ROOT)) (void)SetPropW(root, kButtonInfo, reinterpret_cast<HANDLE>(item->UserData));
        }
        return CPSUICB_ACTION_NONE;
    case CPSUICB_REASON_SETACTIVE:
        if (param->hDlg) hookChildren(param->hDlg);
        if (!session->mayChange) return CPSUICB_ACTION_NONE;
        (void)c->loadValues(param->hDlg, 0, 0);
        return CPSUICB_ACTION_OPTIF_CHANGED;
    default:
        return CPSUICB_ACTION_NONE;
    }
}

namespace {

typedef HWND(WINAPI* HtmlHelpProc)(HWND, LPCWSTR, UINT, DWORD_PTR);
HtmlHelpProc g_htmlHelp = nullptr;
bool g_helpTried = false;

}  // namespace

HWND ShowHtmlHelp(HWND window, const WCHAR* file, UINT command, DWORD_PTR data) {
    if (!g_helpTried) {
        g_helpTried = true;
        HMODULE control = nullptr;
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}\\InprocServer32", 0, KEY_READ,
                          &key) == ERROR_SUCCESS) {
            char path[261] = {};
            DWORD type = 0, size = 260;
            if (RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(path), &size) == ERROR_SUCCESS &&
                type == REG_SZ && path[0])
                control = LoadLibraryA(path);
            RegCloseKey(key);
        }
        if (!control) control = LoadLibraryA("hhctrl.ocx");
        if (control) g_htmlHelp = reinterpret_cast<HtmlHelpProc>(reinterpret_cast<void*>(GetProcAddress(control, MAKEINTRESOURCEA(15))));
    }
    return g_htmlHelp ? g_htmlHelp(window, file, command, data) : nullptr;
}

BOOL GetHelpFilePath(WCHAR* out, DWORD chars) { return BuildModelModulePathChecked(out, chars, WTEXT(".chm")); }

int GetDialogKind(HWND window, const WCHAR*, DWORD sheetFlag, DWORD sheetFlags) {
    if (!window) return 1;
    WCHAR title[261] = {};
    HWND top = window;
    for (HWND w = window; w;) {
        HWND up = GetParent(w);
        if (!up) up = GetWindow(w, GW_OWNER);
        if (up) (void)GetWindowTextW(w, title, 260);
        top = w;
        w = up;
    }
    if (sheetFlag == 0) {
        WCHAR module[MAX_PATH] = {};
        const auto instance = reinterpret_cast<HMODULE>(GetWindowLongPtrW(top, GWLP_HINSTANCE));
        if (!instance || !GetModuleFileNameW(instance, module, MAX_PATH)) return 1;
        const WCHAR* base = module;
        for (const WCHAR* p = module; *p; ++p)
            if (*p == '\\' || *p == '/') base = p + 1;
        const WCHAR shell32[] = WTEXT("SHELL32");
        int n = 0;
        for (; shell32[n]; ++n) {
            WCHAR c = base[n];
            if (c >= 'a' && c <= 'z') c = WCHAR(c - 'a' + 'A');
            if (c != shell32[n]) return 1;
        }
        if (base[n] != '.' && base[n] != 0) return 1;
    } else if (!(sheetFlags & kSheetFlagPrinterDefaults)) {
        return 1;
    }
    const HMODULE resources = GetModelModule();
    for (DWORD id : {kStrPrintingDefaults, kStrPrintingDefaults2}) {
        WCHAR text[128] = {};
        if (!resources || LoadStringW(resources, id, text, 128) <= 0) continue;
        if (contains(title, text)) return 2;
    }
    return 3;
}
