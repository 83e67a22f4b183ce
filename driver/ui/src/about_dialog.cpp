#include "about_dialog.h"

#include <wingdi.h>
#include <winuser.h>

#include <cstring>
#include <cwchar>

#include "drvdma.h"
#include "setting_names.h"
#include "wtext.h"
#include "drvmem.h"
#include "profile_rules.h"
#include "module_paths.h"
#include "sheet_state.h"
#include "text_format_args.h"
#include "ui_host.h"
#include "ui_session.h"

namespace {

constexpr UINT kStrVersion = 490, kStrInfo = 491, kStrInfoFirst = 493, kStrLanguage = 5146, kStrText = 1815;
constexpr UINT kStrTitleFace = 5182, kStrTitleSize = 5183, kStrTextFace = 5185, kStrTextSize = 5186,
               kStrCharset = 1790;
constexpr WORD kEntryProduct = 31, kEntryCopyright = 32, kEntryTitle = 38;
constexpr int kLineChars = 128, kTextChars = 127;
// The information text's room: 787 bytes of the original layout, in characters.
constexpr size_t kInfoChars = 787 / sizeof(WCHAR);
constexpr int kRowInitDialog = 1, kRowPaint = 18, kRowDestroy = 20;

// Both fonts are the process's: made at the first paint, gone with the dialog.
HFONT g_titleFont = nullptr;
HFONT g_textFont = nullptr;

// The base of both fonts.
const LOGFONTW kFontTemplate = {0, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, WTEXT("Arial")};

bool loadString(UINT id, WCHAR* buffer, int chars) {
    buffer[0] = 0;
    return LoadStringW(ResModule_Get(), id, buffer, chars) > 0;
}

WCHAR* descriptionString(DddHandle* description, WORD entry) {
    return description ? Ddd_GetStringAt(description->main, entry, 0) : nullptr;
}

// The new text of `count` characters, or null.
WCHAR* copyOf(const WCHAR* text, size_t count) {
    auto* out = static_cast<WCHAR*>(Mem_Alloc((count + 1) * sizeof(WCHAR)));
    if (!out) return nullptr;
    std::memcpy(out, text, count * sizeof(WCHAR));
    out[count] = 0;
    return out;
}

// Appends as much of the line as the room holds, after CR LF when something stands before it.
void appendLine(WCHAR* text, size_t& used, const WCHAR* line) {
    if (!line || !line[0]) return;
    const WCHAR kBreak[] = WTEXT("\r\n");
    if (used > 0)
        for (const WCHAR* p = kBreak; *p && used + 1 < kInfoChars; ++p) text[used++] = *p;
    for (const WCHAR* p = line; *p && used + 1 < kInfoChars; ++p) {
        // A character of two units goes whole or not at all.
        if (*p >= 0xD800 && *p <= 0xDBFF && used + 2 >= kInfoChars) break;
        text[used++] = *p;
    }
    text[used] = 0;
}

// A number setting at the width it is kept in (the two of the first line differ): true when not 0.
bool isSet(CtlEvent* event, WORD id) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 value = 0;
    return DrvDmaGetValue(id, event->devmode, event->printerSettings, &kind, &size, &value) == 0 && size > 0 &&
           size <= INT32(sizeof value) && value != 0;
}

HFONT makeFont(HWND dialog, HDC dc, LONG weight, int points, UINT faceId, UINT sizeId) {
    LOGFONTW font = kFontTemplate;
    Font_TakeDialogCharset(dialog, &font);
    const int perInch = GetDeviceCaps(dc, LOGPIXELSY);
    font.lfWeight = weight;
    font.lfHeight = -MulDiv(points, perInch, 72);
    Font_ApplyResourceFace(dialog, &font, faceId, sizeId, perInch);
    return CreateFontIndirectW(&font);
}

}  // namespace

void Font_TakeDialogCharset(HWND dialog, LOGFONTW* font) {
    if (!font) return;
    auto own = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    LOGFONTW dialogFont{};
    if (!own || GetObjectW(own, sizeof dialogFont, &dialogFont) == 0) return;
    switch (dialogFont.lfCharSet) {
        case SHIFTJIS_CHARSET:
        case HANGEUL_CHARSET:
        case GB2312_CHARSET:
        case CHINESEBIG5_CHARSET: return;
        default: font->lfCharSet = dialogFont.lfCharSet;
    }
}

void Font_ApplyResourceFace(HWND, LOGFONTW* font, UINT faceId, UINT sizeId, int pixelsPerInch) {
    if (!font) return;
    WCHAR text[LF_FACESIZE] = {};
    if (loadString(faceId, text, LF_FACESIZE)) lstrcpynW(font->lfFaceName, text, LF_FACESIZE);
    if (loadString(sizeId, text, LF_FACESIZE)) font->lfHeight = -MulDiv(_wtoi(text), pixelsPerInch, 72);
    if (loadString(kStrCharset, text, LF_FACESIZE)) {
        const int set = _wtoi(text);
        if (set != SHIFTJIS_CHARSET) font->lfCharSet = BYTE(set);
    }
}

int Version_Format(DddHandle* description, WCHAR** text) {
    if (!description || !text) return 0;
    *text = nullptr;
    DddHeaderRecord* header = nullptr;
    if (Ddd_ReadHeader(description->main, &header) || !header) return 0;
    DWORD version = header->packedVersion;
    DddValue* value = &header->head;
    DddValue_Free(&value, 1);
    // A 1.0 description counts its builds alone.
    if ((version >> 24) == 1 && ((version >> 16) & 0xFF) == 0) version &= 0xFFFF;
    WCHAR format[kLineChars] = {}, language[kLineChars] = {};
    if (!loadString(kStrVersion, format, kLineChars) || !loadString(kStrLanguage, language, kLineChars)) return 0;
    WCHAR out[2 * kLineChars] = {};
    const int n = Text_FormatArgs(out, DWORD(2 * kLineChars), format, LONG(1), LONG(0), LONG(2), LONG(0), LONG(version),
                                  language);
    *text = copyOf(out, n > 0 ? size_t(n) : 0);
    return *text ? 1 : 0;
}

bool AboutDlg_BuildVersionText(HWND dialog, DddHandle* description, WCHAR** text) {
    if (!text) return false;
    *text = nullptr;
    WCHAR* product = descriptionString(description, kEntryProduct);
    WCHAR* copyright = descriptionString(description, kEntryCopyright);
    WCHAR* version = nullptr;
    WCHAR body[kTextChars + 1] = {};
    bool built = product && copyright && Version_Format(description, &version) && loadString(kStrText, body, kTextChars + 1);
    if (built) {
        SheetState* state = Dlg_GetSheetState(dialog);
        const bool stop = Ui_GetHostKind(dialog, state ? state->printerName : nullptr, state ? state->sheetFlags : 0) ==
                          kHostOther;
        const size_t chars = wcslen(product) + wcslen(version) + wcslen(body) + wcslen(copyright) + 8;
        *text = static_cast<WCHAR*>(Mem_Alloc(chars * sizeof(WCHAR)));
        built = *text != nullptr;
        if (built)
            (void)_snwprintf(*text, chars, WTEXT("%s %s%s\n%s\n\n%s"), product, version, stop ? WTEXT(".") : WTEXT(""),
                             body, copyright);
    }
    Mem_Free(product);
    Mem_Free(copyright);
    Mem_Free(version);
    return built;
}

bool AboutDlg_ShowInfo(CtlEvent* event, HWND dialog, DddHandle* description) {
    WCHAR text[kInfoChars] = {};
    size_t used = 0;
    WCHAR line[kLineChars + 1] = {};
    if (event && isSet(event, kFidPrinterColor) && isSet(event, kFidSpecial1) &&
        loadString(kStrInfoFirst, line, kLineChars + 1))
        appendLine(text, used, line);
    if (loadString(kStrInfo, line, kLineChars + 1)) appendLine(text, used, line);
    int err = 0;
    WCHAR* section = description ? Ddd_GetHeaderName(description, &err) : nullptr;
    WCHAR* path = description ? Ddd_GetCfgPath(description) : nullptr;
    WCHAR* comment = section && path ? Profile_GetComment(section, path) : nullptr;
    appendLine(text, used, comment);
    Mem_Free(comment);
    Mem_Free(path);
    Mem_Free(section);
    HWND info = GetDlgItem(dialog, kAboutInfo);
    if (used > 0) return SetWindowTextW(info, text) != FALSE;
    (void)ShowWindow(info, SW_HIDE);
    return info != nullptr;
}

LRESULT AboutDlg_OnInitDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT32 pageIndex,
                              PageInvocation* inv) {
    const LRESULT result = DlgProc_InitDialog(dialog, message, wParam, lParam, pageIndex, inv);
    // The event was made before the dialog held its session: its settings and description now.
    CtlEvent* event = inv ? inv->event : nullptr;
    if (event) (void)CtlEvent_Init(event, dialog, event->owner, pageIndex, message, kHostOwnDialog);
    (void)AboutDlg_ShowInfo(event, dialog, event ? event->description : nullptr);
    return result;
}

LRESULT AboutDlg_OnPaint(HWND dialog, UINT, WPARAM, LPARAM, INT32, PageInvocation*) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(dialog, &paint);
    SheetState* state = Dlg_GetSheetState(dialog);
    DddHandle* description = state ? state->description : nullptr;
    if (!g_titleFont) {
        g_titleFont = makeFont(dialog, dc, FW_BOLD, 18, kStrTitleFace, kStrTitleSize);
        (void)SendDlgItemMessageW(dialog, kAboutTitle, WM_SETFONT, WPARAM(g_titleFont), TRUE);
        if (WCHAR* title = descriptionString(description, kEntryTitle)) {
            (void)SetDlgItemTextW(dialog, kAboutTitle, title);
            Mem_Free(title);
        }
    }
    // Nothing the version text is built of changes while the dialog is open: it is set with its
    // font, as the name is, and a later paint leaves the control's text as it stands.
    if (!g_textFont) {
        g_textFont = makeFont(dialog, dc, kFontTemplate.lfWeight, 9, kStrTextFace, kStrTextSize);
        if (!g_textFont) {
            EndPaint(dialog, &paint);
            return 1;
        }
        WCHAR* version = nullptr;
        if (AboutDlg_BuildVersionText(dialog, description, &version)) {
            (void)SendDlgItemMessageW(dialog, kAboutVersion, WM_SETFONT, WPARAM(g_textFont), TRUE);
            (void)SetDlgItemTextW(dialog, kAboutVersion, version);
        }
        Mem_Free(version);
    }
    EndPaint(dialog, &paint);
    return 1;
}

LRESULT AboutDlg_OnDestroy(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*) {
    for (HFONT* font : {&g_titleFont, &g_textFont}) {
        if (*font) DeleteObject(*font);
        *font = nullptr;
    }
    return 1;
}

INT_PTR CALLBACK AboutDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    static const PageSubstitute kOwn[] = {
        {kRowInitDialog, AboutDlg_OnInitDialog}, {kRowPaint, AboutDlg_OnPaint}, {kRowDestroy, AboutDlg_OnDestroy}};
    return PageDialog_Dispatch(dialog, message, wParam, lParam, kAboutPageIndex, kHostOwnDialog, kOwn, 3);
}
