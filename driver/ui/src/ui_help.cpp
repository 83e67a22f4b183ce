// Tooltip controls of the sheets' dialogs and the pages' context help.
#include "ui_help.h"

#include <winuser.h>
#include <commctrl.h>
#include <htmlhelp.h>

#include "ctl_items.h"
#include "drvmem.h"
#include "module_paths.h"
#include "sheet_state.h"
#include "ui_window.h"

namespace {

enum class HelpKind { None, Html, Win };

// The help file's kind by its ending after the last dot, exactly as written.
HelpKind kindOf(const WCHAR* file) {
    if (!file || !file[0]) return HelpKind::None;
    const WCHAR* dot = nullptr;
    for (const WCHAR* p = file; *p; ++p)
        if (*p == '.') dot = p;
    if (!dot) return HelpKind::None;
    static constexpr WCHAR kChm[] = {'.', 'c', 'h', 'm', 0}, kHlp[] = {'.', 'h', 'l', 'p', 0};
    auto same = [&](const WCHAR* ending) {
        for (int i = 0;; ++i) {
            if (dot[i] != ending[i]) return false;
            if (!ending[i]) return true;
        }
    };
    return same(kChm) ? HelpKind::Html : same(kHlp) ? HelpKind::Win : HelpKind::None;
}

TTTOOLINFOW toolOf(HWND dialog, UINT_PTR toolId, UINT flags, LPCWSTR text) {
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = flags;
    ti.hwnd = dialog;
    ti.uId = toolId;
    ti.hinst = ResModule_Get();
    ti.lpszText = const_cast<LPWSTR>(text);
    return ti;
}

}  // namespace

HWND Tooltip_Create(HWND dialog, int width) {
    HWND tip = Win_CreateWindowEx(0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP, 0, 0, 0, 0, dialog, nullptr,
                                  ResModule_Get(), nullptr);
    if (tip && width) (void)SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, width);
    return tip;
}

BOOL Tooltip_AddTool(HWND dialog, HWND tooltip, UINT_PTR toolId, UINT flags, LPCWSTR text) {
    TTTOOLINFOW ti = toolOf(dialog, toolId, flags, text);
    return SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)) ? TRUE : FALSE;
}

void Tooltip_UpdateText(HWND dialog, HWND tooltip, UINT_PTR toolId, UINT flags, LPCWSTR text) {
    TTTOOLINFOW ti = toolOf(dialog, toolId, flags, text);
    (void)SendMessageW(tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}

void Tooltip_SetRect(HWND dialog, HWND tooltip, UINT_PTR toolId, UINT flags, const RECT* rect) {
    TTTOOLINFOW ti = toolOf(dialog, toolId, flags, nullptr);
    if (rect) ti.rect = *rect;
    (void)SendMessageW(tooltip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
}

int Help_ShowForControl(HWND dialog, int letter, WPARAM, LPARAM, INT32 pageIndex) {
    if (!dialog || pageIndex == kNoPage) return 1;
    PageItemInfo* page = PageTable_GetPageInfo(dialog, pageIndex);
    const WCHAR* file = SheetState_GetHelpFile(dialog);
    const HelpKind kind = kindOf(file);
    if (!page || kind == HelpKind::None) return 1;
    // WM_HELP and WM_CONTEXTMENU name a control whose topic in the page's table is none: no
    // help follows for them.
    if (letter != kHelpNotify || !page->helpContext) return 1;
    if (kind == HelpKind::Html) (void)HtmlHelpW(nullptr, file, HH_HELP_CONTEXT, page->helpContext);
    else (void)WinHelpW(dialog, file, HELP_CONTEXT, page->helpContext);
    return 1;
}

void Help_QuitForPage(HWND dialog) {
    const WCHAR* file = SheetState_GetHelpFile(dialog);
    if (kindOf(file) == HelpKind::Win) (void)WinHelpW(dialog, file, HELP_QUIT, 0);
}

DWORD HelpTable_Find(HWND, HWND control, const DWORD* table) {
    if (!control || !table) return 0;
    const int id = GetDlgCtrlID(control);
    for (; table[0]; table += 2)
        if (int(table[0]) == id) return table[1];
    return 0;
}

int Help_ShowForDialog(HWND window, UINT command, ULONG_PTR data, HANDLE printer) {
    WCHAR* file = Printer_GetHelpFile(printer);
    const HelpKind kind = kindOf(file);
    int shown = 0;
    if (kind == HelpKind::Html) {
        const UINT html = command == HELP_CONTEXTMENU ? HH_TP_HELP_CONTEXTMENU
                          : command == HELP_WM_HELP   ? HH_TP_HELP_WM_HELP
                                                      : HH_HELP_CONTEXT;
        (void)HtmlHelpW(window, file, html, data);
        shown = 1;
    } else if (kind == HelpKind::Win) {
        (void)WinHelpW(window, file, command, data);
        shown = 1;
    }
    Mem_Free(file);
    return shown;
}
