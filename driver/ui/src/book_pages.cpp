// The book pages keep their book copy and list fonts in a window property of the page: the sheet's
// state holds the recipients both pages share, not what one page read.
#include "book_pages.h"

#include <commctrl.h>
#include <prsht.h>
#include <wingdi.h>
#include <winuser.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>

#include "book_sheet.h"
#include "ctl_event.h"
#include "ctl_walk.h"
#include "ddd_facts.h"
#include "drvmem.h"
#include "fax_book.h"
#include "fax_info.h"
#include "fax_page.h"
#include "module_actctx.h"
#include "module_paths.h"
#include "page_procs.h"
#include "setting_names.h"
#include "sheet_state.h"
#include "ui_session.h"
#include "ui_units.h"
#include "wtext.h"

namespace {

constexpr UINT kStrCaption = 265, kStrSheetCaption = 4652, kMsgNoBookFile = 5209, kStrModeNormal = 5065,
               kStrModeFine = 5066, kStrModeCap = 5198;
constexpr int kIconEntry = 4521, kIconGroup = 4211, kSearchLimit = 32, kSearchRead = 80;
constexpr DWORD kCapModeText = 41;
constexpr INT32 kRowCommand = 0, kRowInit = 1, kRowSetActive = 2, kRowMeasure = 12, kRowDraw = 13, kRowDestroy = 20;
const WCHAR* const kStateProp = WTEXT("M714eBookPage");

// The controls of one book page; details 0 where the page has none.
struct PageControls {
    int search, book, recipients, add, remove, details;
    int others[3];
};
constexpr PageControls kPcFaxControls{4507, 4510, 4511, 4506, 4505, 4508, {4535, 4534, 4526}};
constexpr PageControls kDeviceControls{4816, 4818, 4819, 4811, 4812, 0, {4825, 4826, 4822}};

struct BookPageState {
    BookCache cache;
    HFONT bookFont;
    HFONT recipientFont;
    WORD detailsToken;
};

// What the details dialog starts from: the page's session for its table, and the page's book.
struct DetailsStart {
    UiSession* session;
    const BookPageState* page;
};

const PageControls& controlsOf(INT32 pageIndex) {
    return pageIndex == kBookDevicePageIndex ? kDeviceControls : kPcFaxControls;
}

BookPageState* stateOf(HWND page) { return static_cast<BookPageState*>(GetPropW(page, kStateProp)); }

WString loadText(UINT id) {
    WCHAR text[256] = {};
    const int n = LoadStringW(ResModule_Get(), id, text, 256);
    return n > 0 ? WString(text, size_t(n)) : WString();
}

WString settingText(HWND dialog, WORD id) {
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    UINT64 value = 0;
    if (!Dlg_GetDevmodePair(dialog, &devmode, &settings) || !FaxSetting_ReadNumber(devmode, settings, id, &value) ||
        !value)
        return {};
    return reinterpret_cast<const WCHAR*>(UINT_PTR(value));
}

bool blank(const WString& text) {
    return std::all_of(text.begin(), text.end(), [](WCHAR c) { return c == WCHAR(' '); });
}

void enable(HWND dialog, int id, bool on) {
    if (id) (void)EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE);
}

void updateRemove(HWND dialog, const PageControls& c) {
    enable(dialog, c.remove, SendMessageW(GetDlgItem(dialog, c.recipients), LB_GETSELCOUNT, 0, 0) > 0);
}

void updateAdd(HWND dialog, const PageControls& c) {
    const bool any = SendMessageW(GetDlgItem(dialog, c.book), LB_GETSELCOUNT, 0, 0) > 0;
    enable(dialog, c.add, any);
    enable(dialog, c.details, any);
}

void showRecipients(HWND dialog, const PageControls& c) {
    DirectFaxInfo* fax = Dlg_GetDirectFaxInfo(dialog);
    if (fax) (void)FaxRecipients_Rebuild(dialog, GetDlgItem(dialog, c.recipients), fax->recipients);
    updateRemove(dialog, c);
}

// The book read as the page starts: on failure its controls stay disabled (the reader showed why).
void readBook(HWND dialog, INT32 pageIndex, BookPageState* state) {
    const PageControls& c = controlsOf(pageIndex);
    bool read = false;
    if (pageIndex == kBookDevicePageIndex) {
        read = DeviceBook_Read(dialog, settingText(dialog, kFidDevicePasscode).c_str(), &state->cache) == 1;
    } else {
        const WString path = settingText(dialog, kFidAccountFile);
        if (blank(path))
            (void)Res_MessageBox(dialog, int(kStrCaption), nullptr, MB_OK | MB_ICONWARNING, int(kMsgNoBookFile), nullptr);
        read = PcFaxBook_Read(dialog, path.c_str(), &state->cache) == 1;
    }
    if (read) read = BookList_Fill(GetDlgItem(dialog, c.book), &state->cache) == 1;
    if (read) return;
    for (int id : {c.book, c.search, c.others[0], c.others[1], c.others[2]}) enable(dialog, id, false);
}

LRESULT onInit(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam, INT32 pageIndex, PageInvocation* inv) {
    const LRESULT result = ChildProc_InitDialog(dialog, msg, wParam, lParam, pageIndex, inv);
    const PageControls& c = controlsOf(pageIndex);
    auto* state = static_cast<BookPageState*>(Mem_Alloc(sizeof(BookPageState)));
    if (!state) return result;
    *state = BookPageState{};
    state->cache.device = pageIndex == kBookDevicePageIndex;
    if (!SetPropW(dialog, kStateProp, state)) {
        Mem_Free(state);
        return result;
    }
    state->bookFont = FaxList_CreateFont(dialog);
    state->recipientFont = FaxList_CreateFont(dialog);
    if (state->bookFont) (void)SendMessageW(GetDlgItem(dialog, c.book), WM_SETFONT, WPARAM(state->bookFont), FALSE);
    if (state->recipientFont)
        (void)SendMessageW(GetDlgItem(dialog, c.recipients), WM_SETFONT, WPARAM(state->recipientFont), FALSE);
    // The lists measured their lines as they were made, before the page's handlers were reached.
    for (int id : {c.book, c.recipients}) (void)SendMessageW(GetDlgItem(dialog, id), LB_SETITEMHEIGHT, 0, kFaxLineHeight);
    (void)SendMessageW(GetDlgItem(dialog, c.search), EM_LIMITTEXT, WPARAM(kSearchLimit), 0);
    enable(dialog, c.add, false);
    enable(dialog, c.details, false);
    readBook(dialog, pageIndex, state);
    showRecipients(dialog, c);
    return result;
}

LRESULT onSetActive(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam, INT32 pageIndex, PageInvocation* inv) {
    const LRESULT result = PageProc_SetActive(dialog, msg, wParam, lParam, pageIndex, inv);
    if (msg == WM_NOTIFY && lParam && reinterpret_cast<const NMHDR*>(lParam)->code == UINT(PSN_SETACTIVE))
        showRecipients(dialog, controlsOf(pageIndex));
    return result;
}

void addSelected(HWND dialog, const PageControls& c, BookPageState* state) {
    DirectFaxInfo* fax = Dlg_GetDirectFaxInfo(dialog);
    if (!fax || !state) return;
    (void)BookDialog_AddSelected(dialog, GetDlgItem(dialog, c.book), GetDlgItem(dialog, c.recipients), &state->cache,
                                 fax->recipients);
    updateRemove(dialog, c);
}

// The first book line that begins with the typed text, selected alone.
void search(HWND dialog, const PageControls& c, const BookPageState* state) {
    WCHAR typed[kSearchRead + 1] = {};
    (void)GetDlgItemTextW(dialog, c.search, typed, kSearchRead + 1);
    if (BookList_Search(GetDlgItem(dialog, c.book), &state->cache, typed) >= 0) updateAdd(dialog, c);
}

void openDetails(HWND dialog, const PageControls& c, BookPageState* state) {
    // The fax page's next leave step follows a dialog, not the user leaving it.
    SheetState* sheet = Dlg_GetSheetState(dialog);
    if (sheet && sheet->faxPage) sheet->faxPage->skipLeave = 1;
    HWND book = GetDlgItem(dialog, c.book);
    LRESULT line = SendMessageW(book, LB_GETCARETINDEX, 0, 0);
    if (line < 0 || SendMessageW(book, LB_GETSEL, WPARAM(line), 0) <= 0) {
        INT first = -1;
        line = SendMessageW(book, LB_GETSELITEMS, 1, LPARAM(&first)) == 1 ? first : -1;
    }
    if (line < 0) return;
    state->detailsToken = WORD(SendMessageW(book, LB_GETITEMDATA, WPARAM(line), 0));
    ULONG_PTR cookie = 0;
    if (!ModuleActCtx_Activate(&cookie)) return;
    const DetailsStart start{Dlg_GetUserData(dialog), state};
    (void)DialogBoxParamW(ResModule_Get(), MAKEINTRESOURCEW(kBookDetailsDialogId), dialog, BookDetailsDlg_Proc,
                          LPARAM(&start));
    ModuleActCtx_Deactivate(cookie);
}

LRESULT onCommand(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam, INT32 pageIndex, PageInvocation* inv) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    const PageControls& c = controlsOf(pageIndex);
    BookPageState* state = stateOf(dialog);
    if (id == c.book) {
        if (code == LBN_SELCHANGE) updateAdd(dialog, c);
        if (code == LBN_DBLCLK) addSelected(dialog, c, state);
        return 0;
    }
    if (id == c.recipients) {
        if (code == LBN_SELCHANGE) updateRemove(dialog, c);
        return 0;
    }
    if (id == c.add) {
        if (code == BN_CLICKED) addSelected(dialog, c, state);
        return 0;
    }
    if (id == c.remove) {
        DirectFaxInfo* fax = Dlg_GetDirectFaxInfo(dialog);
        if (code != BN_CLICKED || !fax) return 0;
        HWND recipients = GetDlgItem(dialog, c.recipients);
        FaxRecipients_DeleteSelected(recipients, fax->recipients);
        if (SendMessageW(recipients, LB_GETSELCOUNT, 0, 0) <= 0) (void)SetFocus(GetDlgItem(dialog, c.book));
        updateRemove(dialog, c);
        return 0;
    }
    if (c.details && id == c.details) {
        if (code == BN_CLICKED && state) openDetails(dialog, c, state);
        return 0;
    }
    return PageProc_Command(dialog, msg, wParam, lParam, pageIndex, inv);
}

bool ownList(const PageControls& c, UINT id) { return id == UINT(c.book) || id == UINT(c.recipients); }

LRESULT onMeasure(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam, INT32 pageIndex, PageInvocation* inv) {
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    if (measure && ownList(controlsOf(pageIndex), measure->CtlID)) {
        measure->itemHeight = kFaxLineHeight;
        return 1;
    }
    return PageProc_MeasureItem(dialog, msg, wParam, lParam, pageIndex, inv);
}

LRESULT onDraw(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam, INT32 pageIndex, PageInvocation* inv) {
    const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    const PageControls& c = controlsOf(pageIndex);
    if (!draw || !ownList(c, draw->CtlID)) return PageProc_Command(dialog, msg, wParam, lParam, pageIndex, inv);
    HICON icon = nullptr;
    if (draw->CtlID == UINT(c.book))
        icon = LoadIconW(ResModule_Get(),
                         MAKEINTRESOURCEW(WORD(draw->itemData) >= kBookGroupToken ? kIconGroup : kIconEntry));
    else
        icon = reinterpret_cast<HICON>(draw->itemData);
    FaxList_DrawLine(draw, icon);
    return 1;
}

LRESULT onDestroy(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam, INT32 pageIndex, PageInvocation* inv) {
    if (auto* state = static_cast<BookPageState*>(RemovePropW(dialog, kStateProp))) {
        BookCache_Free(&state->cache);
        if (state->bookFont) (void)DeleteObject(state->bookFont);
        if (state->recipientFont) (void)DeleteObject(state->recipientFont);
        Mem_Free(state);
    }
    return PageProc_Destroy(dialog, msg, wParam, lParam, pageIndex, inv);
}

constexpr PageSubstitute kPageSubstitutes[] = {{kRowCommand, onCommand}, {kRowInit, onInit},
                                               {kRowSetActive, onSetActive}, {kRowMeasure, onMeasure},
                                               {kRowDraw, onDraw},       {kRowDestroy, onDestroy}};

// The details dialog.
constexpr int kDetailsName = 4301, kDetailsNumber = 4302, kDetailsMode = 4303, kDetailsCompany = 4304,
              kDetailsMembers = 4305, kDetailsNote = 4320, kDetailsModeLabel = 4318, kDetailsRule = 4316;
constexpr int kEntryOnly[] = {4311, 4316, 4317, 4318, 4319, 4302, 4303, 4304, 4320};

void hide(HWND dialog, int id) { (void)ShowWindow(GetDlgItem(dialog, id), SW_HIDE); }

WString modeText(HWND dialog, BYTE mode) {
    const SheetState* sheet = Dlg_GetSheetState(dialog);
    if (mode == 0) return loadText(kStrModeNormal);
    if (mode == 1)
        return loadText(sheet && SheetState_TestCapability(sheet, CapBit(kCapModeText)) == 1 ? kStrModeCap
                                                                                             : kStrModeFine);
    return {};
}

void showGroup(HWND dialog, const BookCache* cache, WORD group) {
    for (int id : kEntryOnly) hide(dialog, id);
    const CAbifMyFaxGroupData& g = cache->myFaxGroups[group];
    (void)SetDlgItemTextW(dialog, kDetailsName, BookName(g).c_str());
    HWND members = GetDlgItem(dialog, kDetailsMembers);
    const WORD count = BookCache_MemberCount(cache, group);
    for (WORD m = 0; m < count; ++m) {
        for (WORD k = 0; k < cache->entryCount; ++k) {
            const CAbifMyFaxData& e = cache->myFaxEntries[k];
            if (e.Id != g.Members[m]) continue;
            const WString line = BookName(e) + WTEXT("\t") + BookNumber(e);
            (void)SendMessageW(members, LB_ADDSTRING, 0, LPARAM(line.c_str()));
            break;
        }
    }
}

void showEntry(HWND dialog, const BookCache* cache, WORD index) {
    hide(dialog, kDetailsMembers);
    hide(dialog, kDetailsRule);
    const CAbifMyFaxData& e = cache->myFaxEntries[index];
    (void)SetDlgItemTextW(dialog, kDetailsName, BookName(e).c_str());
    (void)SetDlgItemTextW(dialog, kDetailsNumber, BookNumber(e).c_str());
    (void)SetDlgItemTextW(dialog, kDetailsCompany, BookText_Read(&e, BOOK_TEXT_FIELD(CAbifMyFaxData, Company)).c_str());
    (void)SetDlgItemTextW(dialog, kDetailsNote, BookText_Read(&e, BOOK_TEXT_FIELD(CAbifMyFaxData, Note)).c_str());
    BYTE mode = 0;
    std::memcpy(&mode, reinterpret_cast<const BYTE*>(&e) + offsetof(CAbifMyFaxData, CommMode), sizeof mode);
    (void)SetDlgItemTextW(dialog, kDetailsMode, modeText(dialog, mode).c_str());
}

LRESULT onDetailsInit(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam, INT32 pageIndex, PageInvocation* inv) {
    const auto* opened = reinterpret_cast<const DetailsStart*>(lParam);
    const LRESULT result =
        DlgProc_InitDialog(dialog, msg, wParam, LPARAM(opened ? opened->session : nullptr), pageIndex, inv);
    hide(dialog, kDetailsMode);
    hide(dialog, kDetailsModeLabel);
    const BookPageState* page = opened ? opened->page : nullptr;
    if (page) (void)BookDetails_Fill(dialog, &page->cache, page->detailsToken);
    return result;
}

LRESULT onDetailsCommand(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam, INT32 pageIndex, PageInvocation* inv) {
    const int id = LOWORD(wParam);
    if (id == IDOK || id == IDCANCEL) {
        (void)EndDialog(dialog, id == IDOK ? 1 : 2);
        return 1;
    }
    return PageProc_Command(dialog, msg, wParam, lParam, pageIndex, inv);
}

constexpr PageSubstitute kDetailsSubstitutes[] = {{kRowCommand, onDetailsCommand}, {kRowInit, onDetailsInit}};

const SubPage kBookPages[] = {{kBookPcFaxDialogId, BookPcFaxDlg_Proc, kBookPcFaxPageIndex},
                              {kBookDeviceDialogId, BookDeviceDlg_Proc, kBookDevicePageIndex}};
const SubDialogDesc kBookSheetDesc{kBookPages, 2, kBookPcFaxDialogId, INT32(kStrSheetCaption), 0, 0, 0};

}  // namespace

const ButtonAction kFaxBookSheetAction{kActionSubSheet, &kBookSheetDesc};

int BookSearch_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    const int result = event && event->kindHandler ? event->kindHandler(event, message, wParam, lParam, item, extra) : 0;
    HWND dialog = CtlEvent_GetDialog(event);
    const BookPageState* state = dialog ? stateOf(dialog) : nullptr;
    if (state && (message == kMsgValidate || (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE)))
        search(dialog, controlsOf(CtlEvent_GetPageIndex(event)), state);
    return result;
}

int BookDetails_Fill(HWND details, const BookCache* cache, WORD token) {
    if (!details || !cache || cache->device) return 0;
    if (token >= kBookGroupToken && WORD(token - kBookGroupToken) < cache->groupCount && cache->myFaxGroups) {
        showGroup(details, cache, WORD(token - kBookGroupToken));
        return 1;
    }
    if (token < kBookGroupToken && token < cache->entryCount && cache->myFaxEntries) {
        showEntry(details, cache, token);
        return 1;
    }
    return 0;
}

INT_PTR CALLBACK BookPcFaxDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return PageDialog_Dispatch(dialog, message, wParam, lParam, kBookPcFaxPageIndex, kHostChild, kPageSubstitutes,
                               int(std::size(kPageSubstitutes)));
}

INT_PTR CALLBACK BookDeviceDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return PageDialog_Dispatch(dialog, message, wParam, lParam, kBookDevicePageIndex, kHostChild, kPageSubstitutes,
                               int(std::size(kPageSubstitutes)));
}

INT_PTR CALLBACK BookDetailsDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return PageDialog_Dispatch(dialog, message, wParam, lParam, kBookDetailsPageIndex, kHostOwnDialog,
                               kDetailsSubstitutes, int(std::size(kDetailsSubstitutes)));
}
