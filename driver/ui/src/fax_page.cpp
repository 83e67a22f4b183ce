// The fax page: the message table's procedures for the page, with the page's own steps where it
// starts, becomes active, is left and destroyed, its commands, and the owner-drawn recipient
// lines.
#include "fax_page.h"

#include <commctrl.h>
#include <prsht.h>
#include <wingdi.h>
#include <winuser.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "ctl_event.h"
#include "ctl_steps.h"
#include "ctl_walk.h"
#include "ddd_facts.h"
#include "drvdma.h"
#include "drvmem.h"
#include "fax_book.h"
#include "fax_recipients.h"
#include "module_paths.h"
#include "page_procs.h"
#include "setting_names.h"
#include "sheet_session.h"
#include "sheet_state.h"
#include "ui_input.h"
#include "ui_session.h"
#include "ui_settings.h"
#include "ui_units.h"

namespace {

constexpr WORD kKindButton = 6;
constexpr int kDefaults = 1090;
constexpr UINT kStrCaption = 265, kStrFace = 5096, kStrHeight96 = 4646, kStrHeightOther = 4647,
               kStrEditWidth = 4648, kStrLanguage = 5146, kStrSpeedDialMark = 4650, kStrOk = 5075,
               kStrCancel = 5076;
constexpr UINT kMsgListFull = 5001, kMsgCannotSend = 5002, kMsgAddTyped = 5005, kMsgDuplicate = 5010,
               kMsgLeaveTooLong = 5014, kMsgNoRecipient = 5015, kMsgLeaveFull = 5034, kMsgLeaveDuplicate = 5036,
               kMsgTooManyDialled = 5195, kMsgProgram = 4624, kMsgNotDiallable = 5099, kMsgEntryNotValid = 5042,
               kMsgEntryNotValidCap = 5101;
constexpr UINT kStrModeNormal = 5065, kStrModeFine = 5066, kStrModeSuper = 5067, kStrModeCap = 5198,
               kStrDelayed = 5068, kStrPolling = 5069, kStrSubAddress = 5070, kStrPassword = 5071,
               kStrNoPrefix = 5072, kStrSecondPrefix = 5073, kStrFirstPrefix = 5074;
constexpr UINT kStrNoticeHead = 4631, kStrNoticeTail = 4632, kStrNoticeDelayed = 4633, kStrNoticeSub = 4634,
               kStrNoticePassword = 4635, kStrNoticeRefused = 5199;
constexpr int kIconDialled = 4521, kIconSpeedDial = 4522;
constexpr DWORD kCapDialledLimit = 41;
constexpr int kScreenDpi = 96, kJapanese = 1041, kLabelLong = 18, kShiftShort = 30, kShiftLong = 60;
constexpr int kTextIndent = 16, kNumberLimitSpeedDial = 3, kNumberLimitCap = 59, kNumberLimit = 50;
constexpr size_t kNumberBytes = 258, kNameBytes = 82, kSecondBytes = 166;
constexpr INT32 kDialledMost = 12;
// The page substitutes the message table's procedures of these rows.
constexpr INT32 kRowCommand = 0, kRowInit = 1, kRowSetActive = 2, kRowKillActive = 3, kRowApply = 5, kRowMeasure = 12,
                kRowDraw = 13, kRowDestroy = 20;

// The characters a fax number and an entry number may hold, told by messages of their own.
constexpr UINT kDialledRanges[] = {9237, 0}, kEntryRanges[] = {9238, 0}, kSingleByteOnly[] = {9233, 0};
constexpr CharClassSet kDialledClasses{kDialledRanges, kSingleByteOnly, nullptr, nullptr, INT32(kMsgNotDiallable)};
constexpr CharClassSet kEntryClasses{kEntryRanges, kSingleByteOnly, nullptr, nullptr, INT32(kMsgEntryNotValid)};
constexpr CharClassSet kEntryClassesCap{kEntryRanges, kSingleByteOnly, nullptr, nullptr, INT32(kMsgEntryNotValidCap)};

WString loadText(UINT id) {
    WCHAR text[512] = {};
    const int n = LoadStringW(ResModule_Get(), id, text, 512);
    return n > 0 ? WString(text, size_t(n)) : WString();
}

int message(HWND dialog, UINT textId, UINT style) {
    return Res_MessageBox(dialog, int(kStrCaption), nullptr, style, int(textId), nullptr);
}

bool readNumber(HWND dialog, WORD id, UINT64* value) {
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    *value = 0;
    return Dlg_GetDevmodePair(dialog, &devmode, &settings) && FaxSetting_ReadNumber(devmode, settings, id, value);
}

bool writeNumber(HWND dialog, WORD id, UINT64 value) {
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    return Dlg_GetDevmodePair(dialog, &devmode, &settings) && Setting_WriteNumber(devmode, settings, id, value) == 1;
}

WString readText(HWND dialog, WORD id) {
    UINT64 value = 0;
    if (!readNumber(dialog, id, &value) || !value) return {};
    return reinterpret_cast<const WCHAR*>(UINT_PTR(value));
}

bool writeText(HWND dialog, WORD id, const WString& text, size_t bytes) {
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    return Dlg_GetDevmodePair(dialog, &devmode, &settings) &&
           FaxSetting_WriteText(devmode, settings, id, text.c_str(), DWORD(bytes / sizeof(WCHAR)));
}

bool capability(HWND dialog, DWORD code) {
    const SheetState* state = Dlg_GetSheetState(dialog);
    return state && SheetState_TestCapability(state, code) == 1;
}

bool jobTime(HWND dialog) {
    const SheetState* state = Dlg_GetSheetState(dialog);
    return state && state->sheetFlags == kFlagsJob;
}

FaxPageState* pageState(HWND dialog) {
    SheetState* state = Dlg_GetSheetState(dialog);
    return state ? state->faxPage : nullptr;
}

WString controlText(HWND dialog, int id) {
    const int n = GetWindowTextLengthW(GetDlgItem(dialog, id));
    WString text(size_t(std::max(n, 0)) + 1, 0);
    const int got = GetDlgItemTextW(dialog, id, text.data(), n + 1);
    text.resize(size_t(std::max(got, 0)));
    return text;
}

// The leading decimal digits of a resource text as a number.
int numberOf(const WString& text) {
    int n = 0;
    for (WCHAR c : text) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
    }
    return n;
}

WString decimal(UINT64 value) {
    const std::string n = std::to_string(value);
    return WString(n.begin(), n.end());
}

bool blank(const WString& text) {
    return std::all_of(text.begin(), text.end(), [](WCHAR c) { return c == WCHAR(' '); });
}

bool directLimitApplies(HWND dialog) {
    UINT64 only = 0, off = 0;
    if (!readNumber(dialog, kFidFaxDirectOnly, &only) || !readNumber(dialog, kFidFaxDirectLimitOff, &off)) return true;
    return !(WORD(only) == 1 && WORD(off) == 0);
}

INT32 dialledCount(UiList* recipients) {
    INT32 n = 0;
    for (INT32 k = 0; k < UiList_Count(recipients); ++k)
        if (static_cast<const FaxRecipient*>(UiList_At(recipients, k))->form == 0) ++n;
    return n;
}

bool entryNumberTyped(HWND dialog) {
    UINT64 mode = 0;
    return readNumber(dialog, kFidFaxNumberMode, &mode) && mode != 0;
}

void numberLimit(HWND dialog) {
    const int limit = entryNumberTyped(dialog)                       ? kNumberLimitSpeedDial
                      : capability(dialog, CapBit(kCapDialledLimit)) ? kNumberLimitCap
                                                                     : kNumberLimit;
    (void)SendDlgItemMessageW(dialog, kFaxNumber, EM_LIMITTEXT, WPARAM(limit), 0);
}

const CharClassSet* numberClasses(HWND dialog) {
    if (!entryNumberTyped(dialog)) return &kDialledClasses;
    return capability(dialog, CapBit(kCapDialledLimit)) ? &kEntryClassesCap : &kEntryClasses;
}

// What the number field's classes accept: the setting takes no other text on the way.
bool numberCharactersPass(HWND dialog, const WString& text) {
    const CharClassSet* c = numberClasses(dialog);
    return Str_ValidateInput(text.c_str(), c->singleByteRanges, c->doubleByteRanges, c->forbiddenSingleBytes,
                             c->forbiddenDoubleBytes, kInputEmptyAccepted, 0) == 1;
}

// A fixed-pitch face of the dialog font's kind for the recipient lines and the second text.

// The second text breaks at the exact character: no character is a delimiter.
int CALLBACK noDelimiters(LPWSTR, int current, int, int code) { return code == WB_ISDELIMITER ? FALSE : current; }

HWND listOf(HWND dialog) { return GetDlgItem(dialog, kFaxList); }

// The book file's text: the line being picked while the combo box's own text still shows the
// one before it.
WString bookFileText(HWND dialog, LRESULT picked) {
    HWND combo = GetDlgItem(dialog, kFaxBookFile);
    const LRESULT length = picked >= 0 ? SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(picked), 0) : CB_ERR;
    if (length < 0) return controlText(dialog, kFaxBookFile);
    WString text(size_t(length) + 1, 0);
    const LRESULT got = SendMessageW(combo, CB_GETLBTEXT, WPARAM(picked), LPARAM(text.data()));
    text.resize(size_t(std::max<LRESULT>(got, 0)));
    return text;
}

// The typed number can be added once it is more than spaces.
void updateAddButton(HWND dialog) {
    (void)EnableWindow(GetDlgItem(dialog, kFaxAdd), !blank(controlText(dialog, kFaxNumber)));
}

void updateButtons(HWND dialog, LRESULT pickedBookFile = -1) {
    HWND list = listOf(dialog);
    const LRESULT selected = SendMessageW(list, LB_GETSELCOUNT, 0, 0);
    (void)EnableWindow(GetDlgItem(dialog, kFaxDelete), selected > 0);
    (void)EnableWindow(GetDlgItem(dialog, kFaxEdit), selected == 1);
    // The books' buttons need bookport, as the page's start found it; adding to the PC-fax book
    // needs recipients to add and a file to add them to.
    const FaxPageState* page = pageState(dialog);
    const BOOL books = page && page->bookAvailable ? TRUE : FALSE;
    (void)EnableWindow(GetDlgItem(dialog, kFaxBook), books);
    (void)EnableWindow(GetDlgItem(dialog, kFaxToBook),
                       books && selected > 0 && !blank(bookFileText(dialog, pickedBookFile)) ? TRUE : FALSE);
    updateAddButton(dialog);
}

// A value of a two-digit field shown with its leading zero.
void showTwoDigits(HWND dialog, int field, int spin) {
    const LRESULT position = SendDlgItemMessageW(dialog, spin, UDM_GETPOS32, 0, 0);
    const WString text = controlText(dialog, field);
    int value = text.empty() ? int(position) : 0;
    for (WCHAR c : text) {
        if (c < '0' || c > '9') return;  // what the edit item refuses is its own to say
        value = value * 10 + (c - '0');
    }
    WCHAR shown[3] = {WCHAR('0' + value / 10 % 10), WCHAR('0' + value % 10), 0};
    if (value < 100 && text != shown) (void)SetDlgItemTextW(dialog, field, shown);
}

void showTwoDigitFields(HWND dialog) {
    showTwoDigits(dialog, kFaxFirstDigits, kFaxFirstSpin);
    showTwoDigits(dialog, kFaxSecondDigits, kFaxSecondSpin);
}

// A spin pressed beyond one bound goes round to the other one.
bool wrapSpin(HWND dialog, const NMUPDOWN* step) {
    const int spin = int(step->hdr.idFrom);
    if (spin != kFaxFirstSpin && spin != kFaxSecondSpin) return false;
    INT32 low = 0, high = 0;
    (void)SendDlgItemMessageW(dialog, spin, UDM_GETRANGE32, WPARAM(&low), LPARAM(&high));
    if (low > high) std::swap(low, high);
    INT32 target = 0;
    if (step->iDelta < 0 && step->iPos <= low) target = high;
    else if (step->iDelta > 0 && step->iPos >= high) target = low;
    else return false;
    (void)SendDlgItemMessageW(dialog, spin, UDM_SETPOS32, 0, LPARAM(target));
    WCHAR shown[3] = {WCHAR('0' + target / 10 % 10), WCHAR('0' + target % 10), 0};
    (void)SetDlgItemTextW(dialog, spin == kFaxFirstSpin ? kFaxFirstDigits : kFaxSecondDigits, shown);
    (void)writeNumber(dialog, spin == kFaxFirstSpin ? kFidDelayedFaxHour : kFidDelayedFaxMinute, UINT64(target));
    return true;
}

// The second text broken again after a change; a change that does not fit is undone.
void secondTextChanged(HWND dialog) {
    FaxPageState* page = pageState(dialog);
    if (!page || page->busy) return;
    HWND edit = GetDlgItem(dialog, kFaxSecondText);
    DWORD start = 0, end = 0;
    (void)SendMessageW(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    const WString text = controlText(dialog, kFaxSecondText);
    WString lines;
    DWORD caret = end;
    page->busy = 1;
    if (!SecondText_Break(text, &lines, &caret)) {
        (void)SendMessageW(edit, EM_UNDO, 0, 0);
    } else if (lines != text) {
        (void)SetWindowTextW(edit, lines.c_str());
        (void)SendMessageW(edit, EM_SETSEL, caret, caret);
    }
    (void)SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
    page->busy = 0;
}

void freeAt(UiList* recipients, INT32 index) {
    Mem_Free(UiList_At(recipients, index));
    (void)UiList_RemoveAt(recipients, index);
}


void deleteAll(HWND dialog, UiList* recipients) {
    for (INT32 k = UiList_Count(recipients) - 1; k >= 0; --k) freeAt(recipients, k);
    (void)SendMessageW(listOf(dialog), LB_RESETCONTENT, 0, 0);
    (void)SetDlgItemTextW(dialog, kFaxSelectedSummary, WTEXT(""));
}

// The duplicate message with the recipient's number and name.
int askDuplicate(HWND dialog, const FaxRecipient& r) {
    int numberWidth = 0, nameWidth = 0;
    FaxList_ColumnWidths(dialog, &numberWidth, &nameWidth);
    const WString number = Text_FitColumn(r.number, numberWidth, false),
                  name = Text_FitColumn(FaxRecipient_Name(&r), nameWidth, false);
    WCHAR* text = nullptr;
    if (!Res_FormatString(nullptr, &text, 0, kMsgDuplicate, number.c_str(), name.c_str())) return IDCANCEL;
    const int answer = Res_MessageBox(dialog, int(kStrCaption), nullptr, MB_OKCANCEL | MB_ICONINFORMATION,
                                      kResTextGiven, text);
    GlobalFree(text);
    return answer;
}

void resetEntry(CtlEvent* event, HWND dialog, bool report) {
    FaxPageState* page = pageState(dialog);
    if (page) (void)FaxRecipient_ShowInEntry(event, &page->defaultEntry, nullptr, report);
    if (report && event && event->changeCode == 1) (void)CtlEvent_ApplyPage(event, event->idList);
}

// While an entry number is typed, one the device does not take is refused and the number
// accepted before is put back into the field and its setting: told when the user leaves the
// field, quietly with the focus on the entry summary when the page checks its items.
bool entryNumberPasses(HWND dialog, bool tell) {
    FaxPageState* page = pageState(dialog);
    UINT64 mode = 0;
    if (!page || !readNumber(dialog, kFidFaxNumberMode, &mode) || WORD(mode) != 1) return true;
    const WString typed = controlText(dialog, kFaxNumber);
    const UINT refused = typed.empty() ? 0 : SpeedDial_CheckTyped(dialog, typed.c_str());
    if (!refused) {
        std::fill(std::begin(page->acceptedNumber), std::end(page->acceptedNumber), WCHAR(0));
        std::copy_n(typed.begin(), std::min<size_t>(typed.size(), kRecipientNumberUnits - 1), page->acceptedNumber);
        return true;
    }
    if (tell) (void)message(dialog, refused, MB_OK | MB_ICONWARNING);
    else (void)SetFocus(GetDlgItem(dialog, kFaxEntrySummary));
    (void)SetDlgItemTextW(dialog, kFaxNumber, page->acceptedNumber);
    (void)writeText(dialog, kFidFaxNumber, page->acceptedNumber, kNumberBytes);
    return false;
}

// The check step of the page's items and of the typed entry number; false when one refuses.
bool itemsPass(HWND dialog, PageInvocation* inv) {
    return CtlEvent_CallItemHandlers(inv->event, kMsgValidate, 0, 0, inv->items, inv->count, 0) == 0 &&
           entryNumberPasses(dialog, false);
}

// Button 4003: the typed recipient checked and added.
void addTyped(HWND dialog, PageInvocation* inv) {
    if (!itemsPass(dialog, inv)) return;
    DirectFaxInfo* fax = Dlg_GetDirectFaxInfo(dialog);
    FaxRecipient typed{};
    if (!fax || !FaxRecipient_FromEntry(inv->event, &typed)) return;
    int code = 0;
    if (!FaxRecipient_Validate(dialog, fax->recipients, &typed, &code)) {
        switch (code) {
            case kFaxListFull:
            case kFaxTooManyDialled:
                (void)message(dialog, code == kFaxListFull ? kMsgListFull : kMsgTooManyDialled, MB_OK | MB_ICONWARNING);
                (void)SetFocus(GetDlgItem(dialog, kFaxNumber));
                return;
            case kFaxDuplicate:
                if (askDuplicate(dialog, typed) != IDOK) {
                    (void)SetFocus(GetDlgItem(dialog, kFaxNumber));
                    return;
                }
                break;
            case kFaxLineTooLong:
                (void)message(dialog, kMsgCannotSend, MB_OK | MB_ICONWARNING);
                (void)SetFocus(GetDlgItem(dialog, kFaxAdd));
                return;
            default: return;
        }
    }
    if (!FaxRecipients_Add(dialog, listOf(dialog), fax->recipients, &typed)) return;
    resetEntry(inv->event, dialog, true);
    RecipientSummary_Show(dialog, listOf(dialog), kFaxSelectedSummary, WTEXT("\r\n"), fax->recipients);
    updateButtons(dialog);
    (void)SetFocus(GetDlgItem(dialog, kFaxNumber));
}

// Button 4004 and a double click: the one selected recipient back into the entry fields.
void editSelected(HWND dialog, PageInvocation* inv) {
    DirectFaxInfo* fax = Dlg_GetDirectFaxInfo(dialog);
    HWND list = listOf(dialog);
    if (!fax || SendMessageW(list, LB_GETSELCOUNT, 0, 0) != 1) return;
    INT32 index = -1;
    (void)SendMessageW(list, LB_GETSELITEMS, 1, LPARAM(&index));
    const auto* r = static_cast<const FaxRecipient*>(UiList_At(fax->recipients, index));
    if (!r) return;
    const FaxRecipient copy = *r;
    freeAt(fax->recipients, index);
    (void)SendMessageW(list, LB_DELETESTRING, WPARAM(index), 0);
    (void)FaxRecipient_ShowInEntry(inv->event, &copy, nullptr, true);
    if (inv->event->changeCode == 1) (void)CtlEvent_ApplyPage(inv->event, inv->event->idList);
    RecipientSummary_Show(dialog, list, kFaxSelectedSummary, WTEXT("\r\n"), fax->recipients);
    updateButtons(dialog);
}

LRESULT onCommand(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam, INT32 pageIndex, PageInvocation* inv) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    DirectFaxInfo* fax = Dlg_GetDirectFaxInfo(dialog);
    FaxPageState* page = pageState(dialog);
    switch (id) {
        case kFaxAdd:
            if (code == BN_CLICKED) addTyped(dialog, inv);
            return 0;
        case kFaxDelete:
            if (code != BN_CLICKED || !fax) return 0;
            FaxRecipients_DeleteSelected(listOf(dialog), fax->recipients);
            RecipientSummary_Show(dialog, listOf(dialog), kFaxSelectedSummary, WTEXT("\r\n"), fax->recipients);
            updateButtons(dialog);
            if (!UiList_Count(fax->recipients)) (void)SetFocus(GetDlgItem(dialog, kFaxNumber));
            return 0;
        case kFaxEdit:
            if (code == BN_CLICKED) editSelected(dialog, inv);
            return 0;
        case kFaxList:
            if (code == LBN_DBLCLK) editSelected(dialog, inv);
            if (code == LBN_SELCHANGE && fax) {
                RecipientSummary_Show(dialog, listOf(dialog), kFaxSelectedSummary, WTEXT("\r\n"), fax->recipients);
                updateButtons(dialog);
            }
            return 0;
        case kFaxToBook:
            if (code == BN_CLICKED && fax) (void)PcFaxBook_AddSelected(dialog, listOf(dialog), fax->recipients);
            return 0;
        case kFaxImport:
            if (code == BN_CLICKED && fax && FaxRecipients_Import(dialog, listOf(dialog), fax->recipients)) {
                RecipientSummary_Show(dialog, listOf(dialog), kFaxSelectedSummary, WTEXT("\r\n"), fax->recipients);
                updateButtons(dialog);
            }
            return 0;
        case kFaxBook: {
            // The book sheet takes the focus from the page: its leave step is no user's. The
            // sheet's pages add to the same recipients: the list shows them once it closes.
            if (code == BN_CLICKED && page) page->skipLeave = 1;
            const LRESULT result = PageProc_CommandOrCancel(dialog, msg, wParam, lParam, pageIndex, inv);
            if (code == BN_CLICKED && fax) {
                (void)FaxRecipients_Rebuild(dialog, listOf(dialog), fax->recipients);
                RecipientSummary_Show(dialog, listOf(dialog), kFaxSelectedSummary, WTEXT("\r\n"), fax->recipients);
                updateButtons(dialog);
            }
            return result;
        }
        case kFaxBookProgram:
            if (code == BN_CLICKED && !DriverKey_OpenProgram(dialog)) (void)message(dialog, kMsgProgram, MB_OK | MB_ICONWARNING);
            return 0;
        case kFaxOptions:
            // The options dialog takes the focus from the page: its leave step is no user's.
            if (code == BN_CLICKED && page) page->skipLeave = 1;
            break;
        case kDefaults:
            if (code == BN_CLICKED && fax) {
                deleteAll(dialog, fax->recipients);
                updateButtons(dialog);
            }
            break;
        case kFaxSecondText:
            if (code == EN_CHANGE && page && page->busy) return 0;
            break;
        default: break;
    }
    const LRESULT result = PageProc_CommandOrCancel(dialog, msg, wParam, lParam, pageIndex, inv);
    if (id == kFaxSecondText && code == EN_CHANGE) secondTextChanged(dialog);
    if (id == kFaxNumber && code == EN_KILLFOCUS) (void)entryNumberPasses(dialog, true);
    if (code == EN_CHANGE && (id == kFaxNumber || id == kFaxName || id == kFaxSecondText)) {
        const WORD setting = id == kFaxNumber ? kFidFaxNumber : id == kFaxName ? kFidFaxName : kFidFaxSecond;
        const size_t bytes = id == kFaxNumber ? kNumberBytes : id == kFaxName ? kNameBytes : kSecondBytes;
        const WString typed = controlText(dialog, id);
        if (id != kFaxNumber || numberCharactersPass(dialog, typed)) (void)writeText(dialog, setting, typed, bytes);
    }
    if (id == kFaxNumber && code == EN_CHANGE) updateButtons(dialog);
    if (id == kFaxBookFile && code == CBN_EDITCHANGE) updateButtons(dialog);
    if (id == kFaxBookFile && code == CBN_SELCHANGE)
        updateButtons(dialog, SendDlgItemMessageW(dialog, kFaxBookFile, CB_GETCURSEL, 0, 0));
    if ((id == kFaxFirstDigits || id == kFaxSecondDigits) && code == EN_KILLFOCUS) {
        // Not while the field's own refusal is on screen: its text is the one being told about.
        const KeptEditText* kept = CtlText_Find(dialog, id);
        if (!kept || !kept->busy) showTwoDigits(dialog, id, id == kFaxFirstDigits ? kFaxFirstSpin : kFaxSecondSpin);
    }
    return result;
}

LRESULT onInit(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam, INT32 pageIndex, PageInvocation* inv) {
    const LRESULT result = PageProc_InitDialog(dialog, msg, wParam, lParam, pageIndex, inv);
    // The session is the dialog's from the common start on.
    SheetState* state = Dlg_GetSheetState(dialog);
    auto* page = static_cast<FaxPageState*>(Mem_Alloc(sizeof(FaxPageState)));
    if (state && page) {
        Mem_Free(state->faxPage);
        state->faxPage = page;
    } else {
        Mem_Free(page);
        page = nullptr;
    }
    HWND second = GetDlgItem(dialog, kFaxSecondText);
    (void)SendMessageW(second, EM_SETWORDBREAKPROC, 0, reinterpret_cast<LPARAM>(&noDelimiters));
    if (page) {
        page->listFont = FaxList_CreateFont(dialog);
        page->editFont = FaxList_CreateFont(dialog);
        if (page->listFont) (void)SendMessageW(listOf(dialog), WM_SETFONT, WPARAM(page->listFont), FALSE);
        // A new font measures the lines again; they keep their own height.
        (void)SendMessageW(listOf(dialog), LB_SETITEMHEIGHT, 0, kFaxLineHeight);
        if (page->editFont) (void)SendMessageW(second, WM_SETFONT, WPARAM(page->editFont), FALSE);
    }
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : kScreenDpi;
    if (screen) ReleaseDC(nullptr, screen);
    if (dpi != kScreenDpi) {
        // Forty bytes a line at any resolution: the formatting width the resource module gives.
        RECT client{};
        (void)GetClientRect(second, &client);
        RECT format{0, 0, numberOf(loadText(kStrEditWidth)), client.bottom};
        (void)SendMessageW(second, EM_SETRECT, 0, LPARAM(&format));
    }
    if (jobTime(dialog)) {
        // The sheet's OK and Cancel say what they do to the fax, and grow leftwards for it.
        HWND sheet = GetParent(dialog), ok = GetDlgItem(sheet, IDOK), cancel = GetDlgItem(sheet, IDCANCEL);
        const WString okText = loadText(kStrOk), cancelText = loadText(kStrCancel);
        if (ok && cancel && !okText.empty() && !cancelText.empty()) {
            (void)SetWindowTextW(ok, okText.c_str());
            (void)SetWindowTextW(cancel, cancelText.c_str());
            const int amount = okText.size() >= kLabelLong || cancelText.size() >= kLabelLong ? kShiftLong : kShiftShort;
            for (auto [button, times] : {std::pair{cancel, 1}, std::pair{ok, 2}}) {
                RECT r{};
                (void)GetWindowRect(button, &r);
                POINT at{r.left, r.top};
                (void)ScreenToClient(sheet, &at);
                (void)MoveWindow(button, at.x - amount * times, at.y, r.right - r.left + amount, r.bottom - r.top, TRUE);
            }
        }
        (void)SetForegroundWindow(sheet);
    }
    (void)ShowWindow(GetDlgItem(dialog, kFaxSelectedSummary), SW_HIDE);
    (void)EnableWindow(GetDlgItem(dialog, kFaxSelectedSummary), FALSE);
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    if (page && Dlg_GetDevmodePair(dialog, &devmode, &settings))
        (void)FaxRecipient_FromDevmode(devmode, settings, &page->defaultEntry);
    if (page) page->bookAvailable = DWORD(BookLib_Probe(dialog));
    updateButtons(dialog);
    return result;
}

void entrySummary(HWND dialog) {
    UINT64 numberMode = 0, mode = 0, schedule = 0, scheduleNumber = 0, prefix = 0;
    if (!readNumber(dialog, kFidFaxNumberMode, &numberMode) || WORD(numberMode) == 1) {
        (void)SetDlgItemTextW(dialog, kFaxEntrySummary, WTEXT(""));
        return;
    }
    (void)readNumber(dialog, kFidFaxMode, &mode);
    (void)readNumber(dialog, kFidFaxScheduleKind, &schedule);
    (void)readNumber(dialog, kFidFaxScheduleNumber, &scheduleNumber);
    (void)readNumber(dialog, kFidFaxPrefixChoice, &prefix);
    const bool cap = capability(dialog, CapBit(kCapDialledLimit));
    WString text = loadText(mode == 0 ? kStrModeNormal : mode == 2 ? kStrModeSuper : cap ? kStrModeCap : kStrModeFine);
    text += WTEXT(" ");
    if (schedule == 1) {
        WCHAR* delayed = nullptr;
        const WString n = decimal(scheduleNumber);
        if (Res_FormatString(nullptr, &delayed, 0, kStrDelayed, n.c_str())) {
            text += delayed;
            GlobalFree(delayed);
        }
    } else if (schedule == 2) {
        text += loadText(kStrPolling);
    }
    if (!readText(dialog, kFidFaxSubAddress).empty()) text += loadText(kStrSubAddress) + WTEXT(" ");
    if (!readText(dialog, kFidFaxPassword).empty()) text += loadText(kStrPassword) + WTEXT(" ");
    text += loadText(prefix == 0 ? kStrNoPrefix : prefix == 1 ? kStrSecondPrefix : kStrFirstPrefix);
    (void)SetDlgItemTextW(dialog, kFaxEntrySummary, text.c_str());
}


LRESULT onSetActive(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam, INT32 pageIndex, PageInvocation* inv) {
    const LRESULT result = PageProc_SetActive(dialog, msg, wParam, lParam, pageIndex, inv);
    // The book files are listed once the page's settings are in place, over the generic list.
    FaxPageState* page = pageState(dialog);
    if (page && !page->bookFilesListed)
        page->bookFilesListed = DWORD(PcFaxBookCombo_Fill(dialog, GetDlgItem(dialog, kFaxBookFile)));
    DirectFaxInfo* fax = Dlg_GetDirectFaxInfo(dialog);
    if (fax) {
        (void)FaxRecipients_Rebuild(dialog, listOf(dialog), fax->recipients);
        RecipientSummary_Show(dialog, listOf(dialog), kFaxSelectedSummary, WTEXT("\r\n"), fax->recipients);
    }
    numberLimit(dialog);
    updateButtons(dialog);
    entrySummary(dialog);
    showTwoDigitFields(dialog);
    return result;
}

// The leave step's answer: 1 keeps the page.
bool keepPage(HWND dialog, PageInvocation* inv) {
    DirectFaxInfo* fax = Dlg_GetDirectFaxInfo(dialog);
    FaxPageState* page = pageState(dialog);
    if (!fax) return false;
    (void)writeNumber(dialog, kFidFaxAddressCount, UINT64(UiList_Count(fax->recipients)));
    if (page && page->skipLeave) {
        page->skipLeave = 0;
        return false;
    }
    if (!readText(dialog, kFidFaxNumber).empty()) {
        FaxRecipient typed{};
        if (!FaxRecipient_FromEntry(inv->event, &typed)) return false;
        int code = 0;
        if (FaxRecipient_Validate(dialog, fax->recipients, &typed, &code)) {
            if (message(dialog, kMsgAddTyped, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) {
                (void)SetFocus(GetDlgItem(dialog, kFaxNumber));
                return true;
            }
            if (!FaxRecipients_Add(dialog, listOf(dialog), fax->recipients, &typed)) return true;
            (void)writeNumber(dialog, kFidFaxAddressCount, UINT64(UiList_Count(fax->recipients)));
            resetEntry(inv->event, dialog, false);
            (void)SetDlgItemTextW(dialog, kFaxSelectedSummary, WTEXT(" "));
            (void)EnableWindow(GetDlgItem(dialog, kFaxDelete), TRUE);
            return jobTime(dialog) && !FaxSend_Confirm(dialog);
        }
        UINT text = 0;
        switch (code) {
            case kFaxListFull: text = kMsgLeaveFull; break;
            case kFaxDuplicate: text = kMsgLeaveDuplicate; break;
            case kFaxLineTooLong: text = kMsgLeaveTooLong; break;
            case kFaxTooManyDialled:
                (void)message(dialog, kMsgTooManyDialled, MB_OK | MB_ICONWARNING);
                (void)SetFocus(GetDlgItem(dialog, kFaxNumber));
                return true;
            default: return false;
        }
        if (message(dialog, text, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) {
            (void)SetFocus(GetDlgItem(dialog, kFaxNumber));
            return true;
        }
        resetEntry(inv->event, dialog, false);
        return false;
    }
    if (jobTime(dialog)) {
        if (!UiList_Count(fax->recipients)) {
            (void)message(dialog, kMsgNoRecipient, MB_OK | MB_ICONWARNING);
            (void)SetFocus(GetDlgItem(dialog, kFaxNumber));
            return true;
        }
        if (!FaxSend_Confirm(dialog)) return true;
    }
    if (capability(dialog, CapBit(kCapDialledLimit)) && directLimitApplies(dialog) &&
        dialledCount(fax->recipients) > kDialledMost) {
        (void)message(dialog, kMsgTooManyDialled, MB_OK | MB_ICONWARNING);
        return true;
    }
    return false;
}

LRESULT onKillActive(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam, INT32 pageIndex, PageInvocation* inv) {
    if (PageProc_KillActive(dialog, msg, wParam, lParam, pageIndex, inv)) return 1;
    const bool keep = !entryNumberPasses(dialog, false) || keepPage(dialog, inv);
    (void)SetWindowLongPtrW(dialog, DWLP_MSGRESULT, keep ? 1 : 0);
    return keep ? 1 : 0;
}

LRESULT onMeasure(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam, INT32 pageIndex, PageInvocation* inv) {
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    if (measure && measure->CtlID == UINT(kFaxList)) {
        measure->itemHeight = kFaxLineHeight;
        return 1;
    }
    return PageProc_MeasureItem(dialog, msg, wParam, lParam, pageIndex, inv);
}

LRESULT onDraw(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam, INT32 pageIndex, PageInvocation* inv) {
    const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (!draw || draw->CtlID != UINT(kFaxList)) return PageProc_Command(dialog, msg, wParam, lParam, pageIndex, inv);
    FaxList_DrawLine(draw, reinterpret_cast<HICON>(draw->itemData));
    return 1;
}

LRESULT onDestroy(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam, INT32 pageIndex, PageInvocation* inv) {
    SheetState* state = Dlg_GetSheetState(dialog);
    if (state && state->faxPage) {
        if (state->faxPage->listFont) (void)DeleteObject(state->faxPage->listFont);
        if (state->faxPage->editFont) (void)DeleteObject(state->faxPage->editFont);
        Mem_Free(state->faxPage);
        state->faxPage = nullptr;
    }
    return PageProc_Destroy(dialog, msg, wParam, lParam, pageIndex, inv);
}

// The book files used are kept when the sheet's settings are.
LRESULT onApply(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam, INT32 pageIndex, PageInvocation* inv) {
    const LRESULT result = PageProc_Apply(dialog, msg, wParam, lParam, pageIndex, inv);
    (void)PcFaxBookCombo_SaveHistory(dialog, GetDlgItem(dialog, kFaxBookFile));
    showTwoDigitFields(dialog);
    return result;
}

constexpr PageSubstitute kSubstitutes[] = {{kRowCommand, onCommand},       {kRowInit, onInit},
                                           {kRowSetActive, onSetActive},   {kRowKillActive, onKillActive},
                                           {kRowApply, onApply},           {kRowMeasure, onMeasure},
                                           {kRowDraw, onDraw},             {kRowDestroy, onDestroy}};

// The field may be left empty; what is typed is checked by the classes of the number's kind.
constexpr EditDescriptor kNumberEdit{kEditKeptText | kEditEmptyAccepted, 128, &kDialledClasses, nullptr,
                                     kEditCheckOnFocus | kEditCheckOnValidate, nullptr};
constexpr EditDescriptor kNameEdit{kEditKeptText, 32, nullptr, nullptr, kEditCheckOnFocus | kEditCheckOnValidate, nullptr};
constexpr EditDescriptor kSecondTextEdit{kEditKeptText, 82, nullptr, nullptr, kEditCheckOnFocus | kEditCheckOnValidate,
                                         nullptr};

}  // namespace

const ButtonAction kFaxDefaultsAction{kActionDefaults, nullptr};

void FaxList_ColumnWidths(HWND dialog, int* number, int* name) {
    SheetState* state = Dlg_GetSheetState(dialog);
    WORD* widths = nullptr;
    if (state && !state->fontSizes) (void)SheetState_LoadFontSizes(state);
    if (state && SheetState_GetFontSizes(state, &widths) && widths) {
        *number = widths[0];
        *name = widths[1];
    } else {
        *number = *name = 0;
    }
}

HFONT FaxList_CreateFont(HWND dialog) {
    LOGFONTW font{};
    HFONT dialogFont = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    if (!dialogFont || GetObjectW(dialogFont, sizeof font, &font) != sizeof font) return nullptr;
    const LONG dialogHeight = font.lfHeight;
    const WString face = loadText(kStrFace);
    if (face.empty() || face.size() >= LF_FACESIZE) return nullptr;
    std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), WCHAR(0));
    std::copy(face.begin(), face.end(), font.lfFaceName);
    font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : kScreenDpi;
    if (screen) ReleaseDC(nullptr, screen);
    if (numberOf(loadText(kStrLanguage)) == kJapanese) {
        // The Japanese dialog font's own height, even, so that half-width glyphs are whole pixels.
        LONG h = dialogHeight < 0 ? -dialogHeight : dialogHeight;
        if (h % 2) ++h;
        font.lfHeight = dialogHeight < 0 ? -h : h;
    } else {
        font.lfHeight = -LONG(numberOf(loadText(dpi == kScreenDpi ? kStrHeight96 : kStrHeightOther)));
    }
    font.lfWidth = 0;
    return CreateFontIndirectW(&font);
}

void FaxList_DrawLine(const DRAWITEMSTRUCT* draw, HICON icon) {
    if (!draw || draw->itemID == UINT(-1)) return;
    const bool selected = (draw->itemState & ODS_SELECTED) != 0;
    HBRUSH background = GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    (void)FillRect(draw->hDC, &draw->rcItem, background);
    const int length = int(SendMessageW(draw->hwndItem, LB_GETTEXTLEN, draw->itemID, 0));
    WString text(size_t(std::max(length, 0)) + 1, 0);
    const int got = int(SendMessageW(draw->hwndItem, LB_GETTEXT, draw->itemID, LPARAM(text.data())));
    text.resize(size_t(std::max(got, 0)));
    (void)SetBkMode(draw->hDC, TRANSPARENT);
    (void)SetTextColor(draw->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(draw->hwndItem, WM_GETFONT, 0, 0));
    HGDIOBJ before = font ? SelectObject(draw->hDC, font) : nullptr;
    SIZE extent{};
    (void)GetTextExtentPoint32W(draw->hDC, text.c_str(), int(text.size()), &extent);
    const int top = draw->rcItem.top + (draw->rcItem.bottom - draw->rcItem.top - extent.cy) / 2 + 1;
    RECT clip = draw->rcItem;
    (void)ExtTextOutW(draw->hDC, draw->rcItem.left + kTextIndent, top, ETO_CLIPPED, &clip, text.c_str(),
                      UINT(text.size()), nullptr);
    if (before) (void)SelectObject(draw->hDC, before);
    if (icon)
        (void)DrawIconEx(draw->hDC, draw->rcItem.left, draw->rcItem.top, icon, kFaxLineHeight, kFaxLineHeight, 0,
                         nullptr, DI_NORMAL);
}

void FaxRecipients_DeleteSelected(HWND list, UiList* recipients) {
    for (LRESULT k = SendMessageW(list, LB_GETCOUNT, 0, 0) - 1; k >= 0; --k) {
        if (SendMessageW(list, LB_GETSEL, WPARAM(k), 0) <= 0) continue;
        freeAt(recipients, INT32(k));
        (void)SendMessageW(list, LB_DELETESTRING, WPARAM(k), 0);
    }
}
int FaxNumber_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    const auto* given = static_cast<const EditItemExtra*>(extra);
    // A fax number and an entry number take characters of their own, as setting 1794 says now.
    EditDescriptor* d = dialog && given ? CtlEdit_WorkingDescriptor(dialog, item, given->edit) : nullptr;
    if (d) d->classes = numberClasses(dialog);
    ItemKindHandler shared = event ? event->kindHandler : nullptr;
    const int result = shared ? shared(event, message, wParam, lParam, item, extra) : 0;
    if (!dialog) return result;
    // The limit follows the number's kind as the page's settings change.
    if (message == kMsgRefresh) numberLimit(dialog);
    // The check and the apply may have put the last good number back.
    const bool applied =
        message == WM_NOTIFY && lParam && reinterpret_cast<const NMHDR*>(lParam)->code == UINT(PSN_APPLY);
    if (message == kMsgValidate || applied) updateAddButton(dialog);
    return result;
}

const EditItemExtra kFaxNumberExtra{&kNumberEdit};
const EditItemExtra kFaxNameExtra{&kNameEdit};
const EditItemExtra kFaxSecondTextExtra{&kSecondTextEdit};

INT_PTR CALLBACK FaxPageDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY && lParam && reinterpret_cast<const NMHDR*>(lParam)->code == UINT(UDN_DELTAPOS) &&
        wrapSpin(dialog, reinterpret_cast<const NMUPDOWN*>(lParam))) {
        (void)SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);  // the step is taken here
        return TRUE;
    }
    const INT_PTR result = PageDialog_Dispatch(dialog, message, wParam, lParam, kFaxPageIndex, kHostPage, kSubstitutes,
                                               int(std::size(kSubstitutes)));
    if (message == WM_VSCROLL) showTwoDigitFields(dialog);
    if (message == kMsgRefresh) entrySummary(dialog);
    return result;
}

INT_PTR CALLBACK DialPrefixDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return PageDialog_Dispatch(dialog, message, wParam, lParam, kDialPrefixPageIndex, kHostPage, nullptr, 0);
}

int DialPrefix_OnDefaults(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    ItemKindHandler shared = ItemKind_GetHandler(kKindButton);
    const int result = shared ? shared(event, message, wParam, lParam, item, extra) : 0;
    HWND dialog = CtlEvent_GetDialog(event);
    UINT64 mode = 0;
    if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED || !readNumber(dialog, kFidFaxDialOption, &mode) ||
        WORD(mode) != 1)
        return result;
    if (!writeNumber(dialog, kFidFaxPrefixBFlag, 1)) return result;
    static constexpr WORD kChanged[] = {kFidFaxPrefixBFlag, 0};
    auto* ids = static_cast<WORD*>(Mem_Alloc(sizeof kChanged));
    if (!ids) return result;
    std::memcpy(ids, kChanged, sizeof kChanged);
    (void)CtlEvent_SetChange(event, 1, ids, item);
    return result;
}

WString FaxRecipient_LineText(const FaxRecipient* r, const FaxDialSettings* prefix, int numberWidth, int nameWidth) {
    if (!r) return {};
    WString number;
    if (r->form == 1) {
        WString entry(r->number);
        if (entry.size() < 3) entry.insert(0, 3 - entry.size(), WCHAR('0'));
        number = entry + loadText(kStrSpeedDialMark);
    } else {
        if (prefix && r->prefixSelector == 2) number = prefix->prefixA;
        else if (prefix && r->prefixSelector == 1) number = prefix->prefixB;
        number += r->number;
    }
    return Text_FitColumn(number.c_str(), numberWidth, true) + WTEXT(" ") +
           Text_FitColumn(FaxRecipient_Name(r), nameWidth, true) + WTEXT(" ");
}

namespace {

HICON iconOf(WORD kind) {
    return LoadIconW(ResModule_Get(), MAKEINTRESOURCEW(kind == 1 ? kIconSpeedDial : kIconDialled));
}

// The line at index (LB_INSERTSTRING) or at the end (-1), its item data the line's icon.
bool insertLine(HWND dialog, HWND list, const FaxRecipient* r, LRESULT at) {
    FaxDialSettings prefix{};
    (void)FaxDialPrefix_Read(dialog, &prefix);
    int numberWidth = 0, nameWidth = 0;
    FaxList_ColumnWidths(dialog, &numberWidth, &nameWidth);
    const WString line = FaxRecipient_LineText(r, &prefix, numberWidth, nameWidth);
    const LRESULT index = SendMessageW(list, at < 0 ? LB_ADDSTRING : LB_INSERTSTRING, WPARAM(at < 0 ? 0 : at),
                                       LPARAM(line.c_str()));
    if (index < 0) return false;
    (void)SendMessageW(list, LB_SETITEMDATA, WPARAM(index), reinterpret_cast<LPARAM>(iconOf(r->form)));
    return true;
}

}  // namespace

int FaxRecipients_Rebuild(HWND dialog, HWND list, UiList* recipients) {
    const SheetState* state = Dlg_GetSheetState(dialog);
    UINT64 modeTwo = 0, modeTwoSend = 0;
    if (!recipients || !state || !state->description || !readNumber(dialog, kFidFaxModeTwo, &modeTwo) ||
        !readNumber(dialog, kFidOptionPbExp, &modeTwoSend))
        return 0;
    (void)SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    (void)SendMessageW(list, LB_RESETCONTENT, 0, 0);
    const INT32 count = UiList_Count(recipients);
    std::string refused(size_t(std::max(count, 0)), 0);
    // Newest first, each line put on top: the list shows the order they were added in.
    INT32 index = count - 1;
    UiListNode* cursor = nullptr;
    for (void* d = UiList_First(recipients, &cursor); d && index >= 0; d = UiList_Next(cursor, &cursor), --index) {
        auto* r = static_cast<FaxRecipient*>(d);
        if (WORD(modeTwo) != 1 && r->item3Selector == 2) r->item3Selector = 0;
        if (r->form == 1) {
            std::string ansi;
            char* converted = nullptr;
            int length = 0;
            if (Text_ToAnsiAcp(r->number, &converted, &length)) {
                ansi.assign(converted, size_t(length));
                Mem_Free(converted);
            }
            UINT refusal = 0;
            if (SpeedDial_Check(dialog, ansi.c_str(), &refusal) != 0) {
                refused[size_t(index)] = 1;
                continue;
            }
        }
        (void)insertLine(dialog, list, r, 0);
    }
    for (INT32 k = count - 1; k >= 0; --k)
        if (refused[size_t(k)]) freeAt(recipients, k);
    (void)SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    (void)InvalidateRect(list, nullptr, TRUE);
    return 1;
}

int FaxRecipients_Add(HWND dialog, HWND list, UiList* recipients, const FaxRecipient* recipient) {
    if (!recipients || !recipient) return 0;
    auto* copy = static_cast<FaxRecipient*>(Mem_Alloc(sizeof(FaxRecipient)));
    if (!copy) return 0;
    std::memcpy(copy, recipient, sizeof *copy);
    if (!UiList_Push(recipients, 0, kUiListAnySubkey, copy)) {
        Mem_Free(copy);
        return 0;
    }
    (void)insertLine(dialog, list, copy, -1);
    const LRESULT lines = SendMessageW(list, LB_GETCOUNT, 0, 0);
    (void)SendMessageW(list, LB_SETTOPINDEX, WPARAM(lines > 0 ? lines - 1 : 0), 0);
    (void)SendMessageW(list, LB_SETSEL, FALSE, LPARAM(-1));
    return 1;
}

int FaxRecipient_FromEntry(CtlEvent* event, FaxRecipient* recipient) {
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    if (!CtlEvent_GetDevmodePair(event, &devmode, &settings) || !FaxRecipient_FromDevmode(devmode, settings, recipient))
        return 0;
    return recipient->number[0] ? 1 : 0;
}

int FaxRecipient_ShowInEntry(CtlEvent* event, const FaxRecipient* recipient, CtlItem* changed, bool report) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (!recipient || !dialog) return 0;
    FaxPageState* page = pageState(dialog);
    if (page) page->busy = 1;  // the second text shown is already broken
    (void)SetDlgItemTextW(dialog, kFaxNumber, recipient->number);
    (void)SetDlgItemTextW(dialog, kFaxName, FaxRecipient_Name(recipient));
    (void)SetDlgItemTextW(dialog, kFaxSecondText, FaxRecipient_SecondText(recipient));
    if (page) page->busy = 0;
    if (!FaxRecipient_ToDevmode(event, recipient)) return 0;
    if (report) {
        static constexpr WORD kEntryIds[] = {kFidFaxNumberMode, kFidFaxNumber,       kFidFaxName,
                                             kFidFaxSecond,     kFidFaxPrefixChoice, 0};
        auto* ids = static_cast<WORD*>(Mem_Alloc(sizeof kEntryIds));
        if (!ids) return 0;
        std::memcpy(ids, kEntryIds, sizeof kEntryIds);
        (void)CtlEvent_SetChange(event, 1, ids, changed);
    }
    return 1;
}

int FaxSend_Confirm(HWND dialog) {
    DirectFaxInfo* fax = Dlg_GetDirectFaxInfo(dialog);
    if (!fax) return 0;
    if (!directLimitApplies(dialog) || UiList_Count(fax->recipients) <= 1) return 1;
    DWORD bits = 0;
    for (INT32 k = 0; k < UiList_Count(fax->recipients); ++k) {
        const auto* r = static_cast<const FaxRecipient*>(UiList_At(fax->recipients, k));
        if (r->itemChoice == 1) bits |= 1;
        if (r->item5Text[0]) bits |= 2;
        if (r->item6Text[0]) bits |= 4;
    }
    if (!bits) return 1;
    const bool cap = capability(dialog, CapBit(kCapDialledLimit));
    WString text = loadText(kStrNoticeHead);
    if (bits & 1) text += loadText(kStrNoticeDelayed);
    if (bits & 2) text += loadText(kStrNoticeSub);
    if (bits & 4) text += loadText(kStrNoticePassword);
    text += loadText(cap ? kStrNoticeRefused : kStrNoticeTail);
    if (cap) {
        (void)Res_MessageBox(dialog, int(kStrCaption), nullptr, MB_OK | MB_ICONWARNING, kResTextGiven, text.c_str());
        return 0;
    }
    return Res_MessageBox(dialog, int(kStrCaption), nullptr, MB_OKCANCEL | MB_ICONINFORMATION, kResTextGiven,
                          text.c_str()) == IDOK
               ? 1
               : 0;
}

void RecipientSummary_Show(HWND dialog, HWND list, int target, LPCWSTR separator, UiList* recipients) {
    const WString space = WTEXT(" ");
    const WString sep = separator ? separator : WTEXT("");
    INT32 index = -1;
    const bool one = SendMessageW(list, LB_GETSELCOUNT, 0, 0) == 1 && SendMessageW(list, LB_GETSELITEMS, 1, LPARAM(&index)) == 1;
    const auto* r = one ? static_cast<const FaxRecipient*>(UiList_At(recipients, index)) : nullptr;
    if (!r || r->form == 1) {
        (void)SetDlgItemTextW(dialog, target, space.c_str());
        return;
    }
    const bool cap = capability(dialog, CapBit(kCapDialledLimit));
    WString text = loadText(r->item3Selector == 0   ? kStrModeNormal
                            : r->item3Selector == 2 ? kStrModeSuper
                            : cap                   ? kStrModeCap
                                                    : kStrModeFine) +
                   sep;
    if (r->itemChoice == 1) {
        WCHAR* delayed = nullptr;
        const WString number = decimal(r->item4Number);
        if (Res_FormatString(nullptr, &delayed, 0, kStrDelayed, number.c_str())) {
            text += WString(delayed) + sep;
            GlobalFree(delayed);
        }
    } else if (r->itemChoice == 2) {
        text += loadText(kStrPolling) + sep;
    }
    if (r->item5Text[0]) text += loadText(kStrSubAddress) + sep;
    if (r->item6Text[0]) text += loadText(kStrPassword) + sep;
    text += loadText(r->prefixSelector == 0 ? kStrNoPrefix : r->prefixSelector == 1 ? kStrSecondPrefix : kStrFirstPrefix);
    (void)SetDlgItemTextW(dialog, target, text.c_str());
}
