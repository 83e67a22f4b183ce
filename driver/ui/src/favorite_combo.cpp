// The main page's favourites list and its two buttons.
#include "favorite_combo.h"

#include <commctrl.h>
#include <wingdi.h>
#include <prsht.h>
#include <winspool.h>

#include <cstring>
#include <memory>
#include <vector>

#include "ctl_items.h"
#include "ctl_list.h"
#include "ctl_steps.h"
#include "ctl_walk.h"
#include "ddd_facts.h"
#include "ddd_settings.h"
#include "devmode_upgrade.h"
#include "dmatable.h"
#include "devmode_merge.h"
#include "drvdma.h"
#include "drvmem.h"
#include "favorites.h"
#include "icon_dib.h"
#include "module_paths.h"
#include "paper_margins.h"
#include "page_one.h"
#include "paper_notices.h"
#include "printer_store.h"
#include "setting_names.h"
#include "sheet_state.h"
#include "stamp_list_page.h"
#include "text_pair.h"
#include "ui_help.h"
#include "ui_host.h"
#include "ui_input.h"
#include "ui_list.h"
#include "ui_session.h"
#include "ui_text.h"
#include "ui_units.h"
#include "winuser.h"
#include "wtext.h"

namespace {

constexpr WCHAR kFavoriteKey[] = WTEXT("Favorite");
constexpr WCHAR kVersionValue[] = WTEXT("DriverVersion");
constexpr WCHAR kSelPositionValue[] = WTEXT("SelPosition");
constexpr WCHAR kMarginCountValue[] = WTEXT("Num");
constexpr UINT kStrHeading = 4714, kStrModified = 4715, kStrAskUser = 4718, kStrTellBuiltIn = 4719;
constexpr int kStrCaption = 265;
constexpr UINT kToolFlags = TTF_IDISHWND | TTF_SUBCLASS;  // 17
constexpr WORD kHostKindPage = 1;
constexpr int kNameBytes = 32;
constexpr int kNoticeHead = 711;  // the heading of the sheet's own notices
constexpr WORD kSheetFlagMargins = 0x1;

// What every step works on: the sheet, its favourites and the working settings.
struct Context {
    HWND dialog = nullptr;
    HWND combo = nullptr;
    SheetState* state = nullptr;
    FavoriteSet* set = nullptr;
    DddHandle* description = nullptr;
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
};

bool contextOf(CtlEvent* event, Context* c) {
    if (!event) return false;
    c->dialog = CtlEvent_GetDialog(event);
    c->state = Dlg_GetSheetState(c->dialog);
    if (!SheetState_GetFavorites(c->state, &c->set)) return false;
    c->combo = GetDlgItem(c->dialog, kFavoriteCombo);
    c->description = event->description ? event->description : c->state->description;
    return CtlEvent_GetDevmodePair(event, &c->devmode, &c->settings) && c->devmode && c->description;
}

bool readPosition(const Context& c, BYTE* position) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 value = 0;
    if (DrvDmaGetValue(kFidFavoritePosition, c.devmode, c.settings, &kind, &size, &value) != kDmaOk) return false;
    *position = BYTE(value);
    return true;
}

bool writeByte(const Context& c, WORD id, BYTE value) {
    return DrvDmaSetValue(id, c.devmode, c.settings, kDmaKindByte, 1, &value) == kDmaOk;
}

// A newly made device mode the favourite's settings are read into.
std::unique_ptr<DrvDevmode> readSettings(const Context& c, DWORD number, WCHAR* name, WCHAR* comment, DWORD* flag) {
    auto dm = std::make_unique<DrvDevmode>();
    std::memset(dm.get(), 0, sizeof(DrvDevmode));
    if (!Favorite_ReadSel(c.state->printer, c.description, c.devmode, c.settings, int(number), dm.get(), name, comment,
                          flag, WORD(FavoriteSet_IndexRoom(c.set))))
        return nullptr;
    return dm;
}

void setTip(const Context& c) {
    if (c.set->tooltip && c.combo)
        Tooltip_UpdateText(c.dialog, c.set->tooltip, reinterpret_cast<UINT_PTR>(c.combo), kToolFlags, c.set->comment);
}

void takeComment(const Context& c, const FavoriteEntry* entry) {
    (void)lstrcpynW(c.set->comment, entry && entry->comment ? entry->comment : WTEXT(""), int(kFavSetCommentUnits));
    setTip(c);
}

INT32 positionOfNumber(FavoriteSet* set, DWORD number) {
    for (INT32 i = 0; i < FavoriteSet_Count(set); ++i)
        if (FavoriteSet_EntryAt(set, i)->number == number) return i;
    return -1;
}

// --- building the list ---

bool dropStale(const Context& c, std::vector<WORD>* index) {
    BYTE selected = 0;
    if (!readPosition(c, &selected)) return false;
    INT32 s = selected;
    std::vector<WORD> kept(index->size(), 0);
    size_t n = 0;
    bool dropped = false, lost = false;
    for (size_t i = 0; i < index->size() && (*index)[i]; ++i) {
        WCHAR name[kFavoriteNameUnits] = {};
        DWORD flag = 0;
        if (!Favorite_ReadSel(c.state->printer, c.description, c.devmode, c.settings, (*index)[i], nullptr, name,
                              nullptr, &flag, WORD(index->size())))
            continue;
        WORD choice = 0;
        if (flag != kFavoritePresetFlag || Setting_FindChoiceText(c.description, name, &choice)) {
            kept[n++] = (*index)[i];
            continue;
        }
        dropped = true;
        if (INT32(i) == selected) lost = true;
        else if (INT32(i) < selected) --s;
    }
    if (dropped) {
        if (lost) {
            // Number 1's place in the list as it now is: the dropped ones before it no longer count.
            for (size_t i = 0; i < n; ++i)
                if (kept[i] == 1) s = INT32(i);
        }
        const BYTE position = BYTE(s);
        if (!writeByte(c, kFidFavoritePosition, position) ||
            !UserReg_SetValue(c.state->printer, c.description, &position, 1, REG_BINARY, kFavoriteKey,
                              kSelPositionValue))
            return false;
    }
    *index = kept;
    return true;
}

bool addBuiltIns(const Context& c, std::vector<WORD>* index) {
    WString device;
    if (!FavoriteSetting_Text(c.devmode, c.settings, kFidDeviceName, &device)) return false;
    const WCHAR* name = device.c_str();
    if (!Favorite_Add(c.state->printer, c.description, name, index->data(), WORD(index->size()))) return false;
    const WORD version = WORD(DrvDmaGetNumber(c.devmode, c.settings, kFidDevmodeRevision, kDmaKindWord));
    return UserReg_SetValue(c.state->printer, c.description, &version, sizeof version, REG_BINARY, kFavoriteKey,
                            kVersionValue);
}

WORD storedVersion(const Context& c) {
    void* data = nullptr;
    DWORD size = 0;
    WORD version = 0;
    if (UserReg_QueryValue(c.state->printer, c.description, &data, &size, kFavoriteKey, kVersionValue) != 0) return 0;
    if (size >= sizeof version) std::memcpy(&version, data, sizeof version);
    Mem_Free(data);
    return version;
}

bool loadEntries(const Context& c, const std::vector<WORD>& index) {
    void* data = nullptr;
    DWORD size = 0;
    if (UserReg_QueryValue(c.state->printer, c.description, &data, &size, kFavoriteKey, kSelPositionValue) == 0) {
        const bool taken = size >= 1 && writeByte(c, kFidFavoritePosition, *static_cast<const BYTE*>(data));
        Mem_Free(data);
        if (!taken) return false;
    }
    FavoriteSet_ClearEntries(c.set);
    if (!c.set->entries && !(c.set->entries = UiList_Create())) return false;
    const WORD builtIns = FavoriteChoices_Count(c.description);
    for (size_t i = 0; i < index.size() && index[i]; ++i) {
        WCHAR name[kFavoriteNameUnits] = {}, comment[kFavoriteCommentUnits] = {};
        DWORD flag = 0;
        if (!readSettings(c, index[i], name, comment, &flag)) continue;
        WORD icon = builtIns;
        // A built-in favourite the description no longer names ends the list here.
        if (flag == kFavoritePresetFlag && !Setting_FindChoiceText(c.description, name, &icon)) break;
        FavoriteEntry* entry = FavoriteEntry_Make(name, comment, flag, index[i], icon);
        if (!entry) return false;
        if (!UiList_Push(c.set->entries, index[i], 0, entry)) {
            FavoriteEntry_Free(entry);
            return false;
        }
    }
    return true;
}

// --- applying a favourite ---

bool decimalPaper(const WCHAR* name, WORD* paper) {
    DWORD n = 0;
    if (!name[0]) return false;
    for (const WCHAR* p = name; *p; ++p) {
        if (*p < WTEXT('0') || *p > WTEXT('9')) return false;
        n = n * 10 + DWORD(*p - WTEXT('0'));
        if (n > 0xFFFF) return false;
    }
    *paper = WORD(n);
    return true;
}

// The favourite's stored margins into the store the host keeps: the per-user one for a sheet a
// known host shows, else the printer's array. False at the first value that is not a margin.
bool takeMargins(const Context& c, DWORD number, bool perUser) {
    HKEY key = nullptr;
    if (!Favorite_OpenMarginKey(c.state->printer, c.description, &key, int(number)) || !key) return false;
    const int kind = int(FavoriteSetting_Number(c.devmode, kFidOrientation));
    MarginTable* table = perUser ? nullptr : PaperMargin_Load(c.state->printer);
    bool ok = perUser || table;
    for (DWORD i = 0; ok; ++i) {
        WCHAR name[256] = {};
        DWORD units = 256;
        const LONG r = RegEnumValueW(key, i, name, &units, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_NO_MORE_ITEMS) break;
        if (r != ERROR_SUCCESS) ok = false;
        else if (!lstrcmpW(name, kMarginCountValue)) continue;
        WORD paper = 0;
        PaperMargin margin{};
        ok = ok && decimalPaper(name, &paper) && Reg_ReadMarginValue(key, name, kind, &margin);
        if (ok && perUser)
            ok = PaperMargin_WriteValueConverted(c.state->printer, c.description, c.state->registryPath, paper, kind,
                                                 &margin) == kMarginOk;
        else if (ok)
            ok = PaperMargin_Set(c.state->printer, table, paper, kind, &margin) == kMarginOk;
    }
    (void)RegCloseKey(key);
    if (ok && table) ok = PaperMargin_Save(c.state->printer, table) == kMarginOk;
    if (table) (void)PaperMargin_Free(table);
    return ok;
}

// The conflict notice of the new settings answered: 1 go on, 0 stop without moving the position.
int answerNotice(const Context& c, const WCHAR* notice, const WCHAR* name, DWORD number, DWORD userFlag) {
    WCHAR heading[128] = {};
    if (LoadStringW(ResModule_Get(), kStrHeading, heading, 128) <= 0) return 0;
    WCHAR* text = nullptr;
    const bool user = userFlag != kFavoritePresetFlag;
    const int made = user ? Res_FormatString(nullptr, &text, 0, kStrAskUser, heading, name, notice, name)
                          : Res_FormatString(nullptr, &text, 0, kStrTellBuiltIn, heading, name, notice);
    if (!made || !text) return 0;
    const UINT style = user ? MB_OKCANCEL | MB_ICONINFORMATION : MB_OK | MB_ICONWARNING;
    const int answer = Res_MessageBox(c.dialog, kStrCaption, nullptr, style, kResTextGiven, text);
    Mem_Free(text);
    if (answer == -1) return 0;
    if (user && answer == IDOK) {
        // The settings as the check adjusted them become the favourite's.
        (void)Favorite_WriteSel(c.state->printer, c.description, int(number), c.devmode, nullptr, nullptr, nullptr);
    } else {
        c.set->modified = 1;
    }
    return 1;
}

// --- the three notifications of the list ---

void onNotification(CtlEvent* event, WORD code) {
    Context c;
    if (!contextOf(event, &c)) return;
    FavoriteSet* set = c.set;
    switch (code) {
        case CBN_DROPDOWN:
            set->droppedDown = 1;
            set->cancelled = 0;
            set->ignoreChange = 0;
            break;
        case CBN_SELENDCANCEL: set->cancelled = 1; break;
        case CBN_CLOSEUP:
            if (set->droppedDown && set->cancelled) set->ignoreChange = 1;
            set->droppedDown = 0;
            set->cancelled = 0;
            break;
        case CBN_SELCHANGE:
            if (!set->ignoreChange) (void)FavoriteCombo_Apply(event);
            set->ignoreChange = 0;
            break;
        default: break;
    }
}

void onSetActive(CtlEvent* event) {
    Context c;
    if (!contextOf(event, &c)) return;
    c.set->ignoreChange = c.set->cancelled = c.set->droppedDown = 0;
    if (!c.set->tooltip && c.combo) {
        // One tip per sheet, on the sheet's tooltip of its pages.
        HWND tooltip = SheetState_GetTooltip(c.state, kHostKindPage);
        if (tooltip && Tooltip_AddTool(c.dialog, tooltip, reinterpret_cast<UINT_PTR>(c.combo), kToolFlags, c.set->comment))
            c.set->tooltip = tooltip;
    }
    (void)FavoriteCombo_Fill(event, WM_NOTIFY);
}

}  // namespace

WORD FavoriteChoices_Count(DddHandle* description) {
    BYTE control = 0;
    WORD options = 0;
    const WCHAR* settingName = nullptr;
    DddValue* descriptor = nullptr;
    int err = 0;
    if (Feature_GetDescriptor(description, kIdBuiltInFavorites, &control, &options, &settingName, &descriptor, &err) != 1)
        options = 0;
    Feature_ReleaseDescriptor(descriptor);
    return options;
}

int Setting_FindChoiceText(DddHandle* description, LPCWSTR name, WORD* index) {
    if (!description || !name || !index) return 0;
    const WORD count = FavoriteChoices_Count(description);
    for (WORD j = 1; j < count; ++j) {
        WCHAR* text = nullptr;
        void* value = nullptr;
        BYTE type = 0;
        if (Ddd_GetOptionValue(description->main, description->secondary, kIdBuiltInFavorites, j, &text, &value, &type))
            continue;
        Mem_Free(value);
        WCHAR* cut = nullptr;
        const bool same = text && Str_CutAtLastCR(text, &cut) && !lstrcmpW(cut ? cut : text, name);
        Mem_Free(cut);
        Mem_Free(text);
        if (same) {
            *index = j;
            return 1;
        }
    }
    return 0;
}

int FavoriteCombo_Init(CtlEvent* event) {
    Context c;
    if (!contextOf(event, &c)) return 0;
    c.set->modified = 0;
    c.set->maxCount = INT32(FavoriteChoices_Count(c.description)) + kFavUserRoom;
    FavoriteSet_ClearEntries(c.set);
    // The index's room ends with its terminator, whatever the store holds.
    std::vector<WORD> index(size_t(FavoriteSet_IndexRoom(c.set)), 0);
    bool ok = true;
    if (!Favorite_ReadIndex(c.state->printer, c.description, index.data(), WORD(index.size()))) {
        std::fill(index.begin(), index.end(), WORD(0));
        ok = writeByte(c, kFidFavoritePosition, 0) && addBuiltIns(c, &index);
    } else {
        index.back() = 0;
        const WORD current = WORD(DrvDmaGetNumber(c.devmode, c.settings, kFidDevmodeRevision, kDmaKindWord));
        if (current > storedVersion(c)) ok = dropStale(c, &index) && addBuiltIns(c, &index);
    }
    ok = ok && loadEntries(c, index);
    if (!ok) FavoriteSet_ClearEntries(c.set);
    return ok ? 1 : 0;
}

int FavoriteCombo_SelectStandard(CtlEvent* event) {
    Context c;
    if (!contextOf(event, &c)) return 0;
    const INT32 position = positionOfNumber(c.set, 1);
    if (position < 0) return 0;
    if (c.combo) (void)SendMessageW(c.combo, CB_SETCURSEL, WPARAM(position), 0);
    if (!writeByte(c, kFidFavoritePosition, BYTE(position))) return 0;
    c.set->modified = 0;
    takeComment(c, FavoriteSet_EntryAt(c.set, position));
    return 1;
}

int FavoriteCombo_Fill(CtlEvent* event, UINT message) {
    Context c;
    if (!contextOf(event, &c) || !c.combo) return 0;
    (void)SendMessageW(c.combo, CB_RESETCONTENT, 0, 0);
    const CtlItem* changed = event->changedItem;
    if (message == kMsgRefresh && changed && changed->controlId != kFavoriteCombo) {
        if (changed->controlId != kSubDialogDefaults) c.set->modified = 1;
        else if (event->status == 1 && !FavoriteCombo_SelectStandard(event)) return 0;
    }
    BYTE stored = 0;
    if (!readPosition(c, &stored)) return 0;
    INT32 position = stored;
    if (position >= FavoriteSet_Count(c.set)) {
        if (!FavoriteCombo_SelectStandard(event)) return 0;
        position = positionOfNumber(c.set, 1);
    }
    FavoriteEntry* selected = FavoriteSet_EntryAt(c.set, position);
    if (!c.set->modified) {
        auto dm = selected ? readSettings(c, selected->number, nullptr, nullptr, nullptr) : nullptr;
        if (!dm) return 0;
        if (!Devmode_SettingsEqual(dm.get(), c.devmode, c.settings)) c.set->modified = 1;
    }
    // From the newest node: each put first, so the combo shows the index order.
    UiListNode* cursor = nullptr;
    for (void* data = UiList_First(c.set->entries, &cursor); data; data = UiList_Next(cursor, &cursor)) {
        auto* entry = static_cast<FavoriteEntry*>(data);
        const LRESULT at = SendMessageW(c.combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(entry->name));
        if (at >= 0) (void)SendMessageW(c.combo, CB_SETITEMDATA, WPARAM(at), reinterpret_cast<LPARAM>(entry));
    }
    (void)SendMessageW(c.combo, CB_SETCURSEL, WPARAM(position), 0);
    takeComment(c, selected);
    return 1;
}

int FavoriteCombo_Apply(CtlEvent* event) {
    Context c;
    if (!contextOf(event, &c) || !c.combo) return 0;
    const LRESULT position = SendMessageW(c.combo, CB_GETCURSEL, 0, 0);
    FavoriteEntry* entry = position == CB_ERR ? nullptr : FavoriteSet_EntryAt(c.set, INT32(position));
    if (!entry) return 0;
    WCHAR name[kFavoriteNameUnits] = {}, comment[kFavoriteCommentUnits] = {};
    DWORD flag = 0;
    auto dm = readSettings(c, entry->number, name, comment, &flag);
    if (!dm) return 0;
    c.set->modified = 0;
    // The favourite keeps the settings; the device it is printed on stays the working one's.
    WString device;
    if (FavoriteSetting_Text(c.devmode, c.settings, kFidDeviceName, &device)) {
        const void* text = device.c_str();
        (void)DrvDmaSetValue(kFidDeviceName, dm.get(), nullptr, kDmaKindText, INT32((device.size() + 1) * 2), &text);
    }
    std::memcpy(c.devmode, dm.get(), Devmode_Size(kDevmodeFullKind));
    // A built-in favourite's record sets the paper by its code alone: the form name follows it.
    (void)Paper_Normalize(c.description, c.state->printer, c.devmode, c.settings);
    if (Favorite_ReadMarginCount(c.state->printer, c.description, int(entry->number)) > 0) {
        const bool perUser = Ui_GetHostKind(c.dialog, c.state->printerName, c.state->sheetFlags) != kHostOther;
        if (!takeMargins(c, entry->number, perUser)) return 0;
        if (!writeByte(c, kFidStoredMargins, perUser ? 1 : 0)) return 0;
    }
    DWORD units[2] = {};
    (void)SheetState_GetUnitPrefs(c.state, units);
    TextPair* notices = nullptr;
    if (!Settings_CollectNotices(ResModule_Get(), c.state->printer, c.description, c.devmode, nullptr, c.settings,
                                 nullptr, kNoticeConstraints | kNoticePaperCheck, c.state->sheetFlags & kSheetFlagMargins, kNoticeHead, units,
                                 c.dialog, &notices))
        return 0;
    SHORT status = 0;
    const WCHAR* notice = TextPair_Get(notices, 0, &status);
    const int answered = notice ? answerNotice(c, notice, name, entry->number, flag) : 1;
    (void)TextPair_Free(&notices);
    if (!answered) return 0;
    if (!writeByte(c, kFidFavoritePosition, BYTE(position))) return 0;
    // The favourite may name a watermark the user's list no longer holds, or holds otherwise:
    // the watermark page's own check brings the two in step before the page shows them.
    (void)StampPage_SyncStored(c.dialog);
    (void)lstrcpynW(c.set->name, name, int(kFavSetNameUnits));
    (void)lstrcpynW(c.set->comment, comment, int(kFavSetCommentUnits));
    setTip(c);
    const CtlItem* item = PageTable_FindItem(c.dialog, CtlEvent_GetPageIndex(event), kFavoriteCombo);
    (void)CtlEvent_SetChange(event, 1, event->idList, const_cast<CtlItem*>(item));
    (void)CtlEvent_ApplyPage(event, event->idList);
    (void)CtlEvent_SetChange(event, 0, nullptr, nullptr);
    return 1;
}

int FavoriteCombo_EntryText(const FavoriteSet* set, const FavoriteEntry* entry, int editField, WCHAR* text, int units) {
    if (!set || !entry || !text || units < 1) return 0;
    text[0] = 0;
    if (editField && set->modified && LoadStringW(ResModule_Get(), kStrModified, text, units) < 0) return 0;
    (void)Str_AppendBounded(text, entry->name, WORD(units));
    return Str_TruncateAnsi(kNameBytes, text);
}

int FavoriteEntry_Draw(CtlEvent* event, const CtlItem* item, const DRAWITEMSTRUCT* draw, const WCHAR* text,
                       WORD iconChoice) {
    DddHandle* description = event ? event->description : nullptr;
    if (!description && event)
        if (SheetState* state = Dlg_GetSheetState(CtlEvent_GetDialog(event))) description = state->description;
    if (!draw || !text || !description) return 0;
    HICON icon = nullptr;
    HPALETTE palette = nullptr;
    DddOptionInfo* info = nullptr;
    int err = 0;
    const DddImage* picture = nullptr;
    if (Feature_GetChoices(description, kIdBuiltInFavorites, iconChoice, &info, &err) == 1 &&
        Feature_ChoicesFields(info, nullptr, nullptr, nullptr, &picture) && picture)
        (void)Icon_FromDib(ResModule_Get(), picture, &icon, &palette);
    Feature_ReleaseChoices(&info);
    ListDescriptor list{};
    list.flags = kListStateMarks;
    const int drawn = CtlList_DrawItem(event, item, &list, draw, INT32(draw->itemID), nullptr, text, ULONG_PTR(icon));
    if (icon) (void)DestroyIcon(icon);
    if (palette) (void)DeleteObject(palette);
    return drawn;
}

int FavoriteCombo_DrawItem(CtlEvent* event, CtlItem* item, const DRAWITEMSTRUCT* draw) {
    Context c;
    if (!draw || !(draw->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) || draw->itemID == UINT(-1)) return 0;
    if (!contextOf(event, &c)) return 0;
    const auto* entry = reinterpret_cast<const FavoriteEntry*>(draw->itemData);
    if (!entry) return 0;
    WCHAR text[kFavEntryNameUnits + 64] = {};
    if (!FavoriteCombo_EntryText(c.set, entry, (draw->itemState & ODS_COMBOBOXEDIT) != 0, text, int(std::size(text))))
        return 0;
    return FavoriteEntry_Draw(event, item, draw, text, entry->icon);
}

int FavoriteCombo_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void*) {
    switch (message) {
        case WM_INITDIALOG: (void)FavoriteCombo_Init(event); return 0;
        case WM_NOTIFY:
            if (lParam && reinterpret_cast<const NMHDR*>(lParam)->code == UINT(PSN_SETACTIVE)) onSetActive(event);
            return 0;
        case kMsgRefresh: (void)FavoriteCombo_Fill(event, message); return 0;
        case WM_COMMAND: onNotification(event, HIWORD(wParam)); return 0;
        case WM_DRAWITEM: return FavoriteCombo_DrawItem(event, item, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        default: return 0;
    }
}

namespace {

int passOn(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    return event && event->kindHandler ? event->kindHandler(event, message, wParam, lParam, item, extra) : 0;
}

}  // namespace

int FavoriteSaveButton_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    Context c;
    if (message == WM_COMMAND && contextOf(event, &c) && c.combo) {
        const LRESULT position = SendMessageW(c.combo, CB_GETCURSEL, 0, 0);
        if (const FavoriteEntry* entry = position == CB_ERR ? nullptr : FavoriteSet_EntryAt(c.set, INT32(position))) {
            (void)lstrcpynW(c.set->name, entry->userFlag != kFavoritePresetFlag ? entry->name : WTEXT(""),
                            int(kFavSetNameUnits));
            (void)lstrcpynW(c.set->comment, entry->comment, int(kFavSetCommentUnits));
        }
        LeaveCheck_SkipOnce(event);
    }
    return passOn(event, message, wParam, lParam, item, extra);
}

int FavoriteEditButton_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    Context c;
    if (message != WM_COMMAND || !contextOf(event, &c)) return passOn(event, message, wParam, lParam, item, extra);
    Mem_Free(c.set->scratch);
    c.set->scratch = static_cast<DrvDevmode*>(Mem_Alloc(Devmode_Size(kDevmodeFullKind)));
    if (!c.set->scratch) return 0;
    const LRESULT position = c.combo ? SendMessageW(c.combo, CB_GETCURSEL, 0, 0) : CB_ERR;
    c.set->selectedPosition = c.set->modified || position == CB_ERR ? 0 : INT32(position);
    LeaveCheck_SkipOnce(event);
    const int result = passOn(event, message, wParam, lParam, item, extra);
    Mem_Free(c.set->scratch);
    c.set->scratch = nullptr;
    return result;
}
