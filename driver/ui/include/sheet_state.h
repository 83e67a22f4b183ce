// The property sheet's state as its pages and the common library's conflict messages reach
// it: the session each page keeps in its DWLP_USER word, the sheet state the session points
// to, the description's capability words and the measurement system held there, and the
// tests and unit preferences made of them.
#pragma once

#include <windows.h>

struct DddHandle;

struct PageTable;  // ctl_items.h
struct TextPair;   // text_pair.h

inline constexpr DWORD kHelpFileChars = 262;  // 261 characters and the terminator
inline constexpr DWORD kUserTextChars = 128;  // 127 characters and the terminator
inline constexpr DWORD kSheetTitleChars = 128;

struct SheetState {
    WCHAR* printerName;
    HANDLE printer;
    DddHandle* description;
    DWORD capabilities[2];  // the description's capability bits 0-31 and 32-63
    DWORD measureSystem;    // 0 metric, 1 U.S., as the user's locale says when the description lets it
    DWORD unit;             // the unit the pages show: 0 millimetres, 1 inches
    DWORD permission;       // 1 when the user may change settings, 0 for a read-only sheet
    DWORD resultFlag;       // 1 once the sheet reported its result to the common property sheet
    TextPair* notices;      // the start-up notices, or null
    DWORD busy;             // one change at a time per sheet
    WCHAR* portName;        // the kept copy of the printer's port name, or null
    WORD sheetFlags;        // 0x12 device sheet, 0x21 or 0x11 document sheet, 4 job-time dialog
    DWORD auxValue;
    WORD auxFlag;
    WORD pendingTitle;      // function ID whose name titles the next dialog; 0 none
    DWORD pageInit;         // 1 once the sheet-wide part of an apply or reset ran
    DWORD noticesDone;      // 1 once the start-up notices were collected
    INT32 activePage;
    PageTable* pageTable;
    WCHAR helpFile[kHelpFileChars];
    WCHAR userText[kUserTextChars];
    WORD* fontSizes;        // three numbers for the fax dialogs, or null
    WCHAR** strings;        // the pages' titles made from feature names, ended by a null entry
    DWORD extraValue;       // the job-owner tool's answer
    HWND pageTooltip;       // the tooltip of the sheet's pages (host kind 1)
    HWND dialogTooltip;     // the one of every other dialog
    DWORD handlerFlag;      // 1 when the description's handler gives setting 8201 a number other than 0
    DWORD writeBack;        // handed to the settings write-back when the sheet ends
    void* sheetCallback;    // the common property sheet's callback and handle
    HANDLE sheetHandle;
    HANDLE* pageHandles;    // the handles the common sheet gave the added pages
    WCHAR* registryPath;    // the description's entry 30
    WCHAR title[kSheetTitleChars];  // the common sheet's caption
    struct ToolTextRecord* toolTexts;  // the preview picture's six tool texts, or null
    struct TrayTipInfo* trayTips;      // the device picture's tray tips, or null
    struct CtlSnapshot* snapshots;     // the picture controls' background snapshots (ui_bitmap.h)
    struct ColorPictureData* colorPicture;  // the colour sample while its page is active, or null
    struct FavoriteSet* favorites;          // the sheet's favourites (favorite_set.h), or null
    LRESULT(CALLBACK* picturePrevious)(HWND, UINT, WPARAM, LPARAM);  // the picture controls' procedure before
                                                                    // they were subclassed
    struct UserPaperEntry* userPapers;  // the user paper sizes while their dialog is open (user_papers.h)
    struct FontSubRecord* fontSub;      // the font substitutions while their dialog is open (font_sub_dialog.h)
    struct MarginState* margins;        // the paper margin page's edited margins while it lives (margin_page.h)
    HFONT headingFonts[2];             // the pages' two bold heading fonts, or null (page_handlers.h)
    const struct FontFaceTable* faceTable;  // the faces the font pages enumerated, not owned, or null
    const LOGFONTW* defaultFont;       // the font written where a set's face is found nowhere, or null
    struct TabInfo* tabs;              // the first page's tab record, or null (page_one.h)
    INT32* tabPages;                   // the page index of each page the sheet added, in tab order, or null
    INT32 tabPageCount;
    DWORD jobDialogOffered;            // 1 once the job dialog opened by itself in this activation, 2 while
                                       // the job dialog runs
    LRESULT(CALLBACK* stampPrevious)(HWND, UINT, WPARAM, LPARAM);   // the stamp previews' procedure before
    LRESULT(CALLBACK* stampProcedure)(HWND, UINT, WPARAM, LPARAM);  // and the one that replaced it
    // The fax page's own state from its start to its destroy step: the default entry, the fonts of
    // its recipient list and second text, the skip flag of the next leave step (fax_page.h).
    struct FaxPageState* faxPage;
    // The stamp list page's TrueType faces while it is active (stamp_list_page.h), or null.
    LOGFONTW* stampFonts;
    INT32 stampFontCount;
    // The stamp editors' (stamp_editors.h): the name a new stamp's dialog started with, kept
    // until the stamp list page's button that opened the dialog returns, or null.
    WCHAR* stampKeptName;
};

struct CtlEvent;

struct UiSession;  // ui_session.h

// The session of a page or dialog (its DWLP_USER word), and that session's sheet state.
UiSession* Dlg_GetUserData(HWND window);
SheetState* Dlg_GetSheetState(HWND window);

// The accessors answer 0 for a null state or a null out argument and 1 otherwise.
[[nodiscard]] int SheetState_LoadCapabilities(SheetState* state, DddHandle* description);
[[nodiscard]] int SheetState_GetCapabilities(const SheetState* state, DWORD words[2]);
[[nodiscard]] int SheetState_LoadMeasureSystem(SheetState* state);
[[nodiscard]] int SheetState_GetMeasureSystem(const SheetState* state, DWORD* value);
[[nodiscard]] int SheetState_ResetUnit(SheetState* state);
[[nodiscard]] int SheetState_SetUnit(SheetState* state, DWORD value);

// 1 when the capability code (CapBit(n), or a mask of the first word) is set; 0 when not or
// when the words cannot be read.
[[nodiscard]] int SheetState_TestCapability(const SheetState* state, DWORD code);
// pair[0]: 1 when sizes are shown in inches (the description lets the unit follow the
// measurement system, and it is U.S.); pair[1]: 1 when inch sizes are whole tenths.
[[nodiscard]] int SheetState_GetUnitPrefs(const SheetState* state, DWORD pair[2]);
// 0, 1 or 2 by the two capability-level bits.
[[nodiscard]] int SheetState_GetCapabilityLevel(const SheetState* state, int* level);

// --- the fields the control framework, the page procedures and the dialogs share ---
// The printer driver's help file path into the state; 0 when the driver cannot be read or the
// path does not fit the field (which is then left empty: a cut path names another file).
[[nodiscard]] int SheetState_SetHelpPath(void* unused, SheetState* state);
// A new copy of the help file path of the printer's driver, or null; the caller frees it.
WCHAR* Printer_GetHelpFile(HANDLE printer);
WCHAR* SheetState_GetHelpFile(HWND dialog);
// The sheet's printer opened again by its name with all access, to administer it; null with the
// system's error as the last error when it cannot be.
HANDLE SheetState_OpenPrinterAdmin(const SheetState* state);
// Keeps a copy of the printer's port name. 1 only when a copy was already kept (the printer is
// not asked again), else 0, also after making the copy.
[[nodiscard]] int SheetState_CachePortName(SheetState* state);
[[nodiscard]] int SheetState_FreePortName(SheetState* state);
[[nodiscard]] int CtlEvent_GetPageInit(const CtlEvent* event, DWORD* flag);
[[nodiscard]] int CtlEvent_SetPageInit(const CtlEvent* event, DWORD flag);
[[nodiscard]] INT32 SheetState_GetActivePage(const SheetState* state);
[[nodiscard]] int SheetState_GetAuxFlag(const SheetState* state, WORD* flag);
[[nodiscard]] int SheetState_SetAuxFlag(SheetState* state, WORD flag);
[[nodiscard]] int SheetState_GetAuxValue(const SheetState* state, DWORD* value);
[[nodiscard]] int SheetState_SetAuxValue(SheetState* state, DWORD value);
[[nodiscard]] int SheetState_GetPendingTitle(const SheetState* state, WORD* id);
[[nodiscard]] int SheetState_SetPendingTitle(SheetState* state, WORD id);
HWND SheetState_GetTooltip(const SheetState* state, WORD hostKind);
[[nodiscard]] int SheetState_SetTooltip(SheetState* state, WORD hostKind, HWND tooltip);
[[nodiscard]] int SheetState_GetUserText(SheetState* state, WCHAR** text);
// Keeps the text when its ANSI form has fewer than 128 bytes; 0 and the old text otherwise.
[[nodiscard]] int SheetState_SetUserText(SheetState* state, LPCWSTR text);
// The fax dialogs' three font sizes from strings 4640-4642 of the resource module on a screen of
// 96 dots per inch, else 4643-4645; 0 (nothing kept) when a string is missing.
[[nodiscard]] int SheetState_LoadFontSizes(SheetState* state);
[[nodiscard]] int SheetState_GetFontSizes(const SheetState* state, WORD** numbers);
[[nodiscard]] int SheetState_FreeBuffer(SheetState* state);
// A new zeroed array of that many bytes as the strings field (any old one freed first), or null.
WCHAR** SheetState_AllocStrings(SheetState* state, SIZE_T bytes);
// Frees every text up to the first null entry and the array; 0 when there is none.
int SheetState_FreeStrings(SheetState* state);
[[nodiscard]] int SheetState_ClearDirty(SheetState* state);
[[nodiscard]] int SheetState_GetDirty(const SheetState* state, DWORD* flag);
[[nodiscard]] int SheetState_SetDirty(SheetState* state, DWORD flag);
// The job-owner tool's answer into the extra value.
[[nodiscard]] int SheetState_LoadExtra(SheetState* state, DddHandle* description);
[[nodiscard]] int SheetState_GetExtraValue(const SheetState* state, DWORD* value);
// Whether list items of the control are drawn tall; no control is.
[[nodiscard]] int Font_IsLargeScale(INT32 controlId);
