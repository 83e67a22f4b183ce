// A favourite exported to and imported from a file of the profile form.
#include "favorite_file.h"

#include <cstring>
#include <memory>
#include <vector>

#include "ctl_file.h"
#include "ddd_access.h"
#include "ddd_facts.h"
#include "ddd_reader.h"
#include "ddd_records.h"
#include "ddd_settings.h"
#include "dmatable.h"
#include "drv_platform.h"
#include "drvdma.h"
#include "drvmem.h"
#include "favorite_combo.h"
#include "favorite_dialogs.h"
#include "favorite_set.h"
#include "favorites.h"
#include "feature_defaults.h"
#include "module_paths.h"
#include "paper_margins.h"
#include "paper_notices.h"
#include "printer_store.h"
#include "setting_ids.h"
#include "setting_names.h"
#include "sheet_state.h"
#include "text_format_args.h"
#include "text_pair.h"
#include "ui_input.h"
#include "ui_paths.h"
#include "ui_session.h"
#include "ui_text.h"
#include "ui_units.h"
#include "winuser.h"
#include "wtext.h"

namespace {

constexpr WCHAR kHeader[] = WTEXT("Header"), kComment[] = WTEXT("Sel Comment"), kMargins[] = WTEXT("Paper Margin");
constexpr WCHAR kModel[] = WTEXT("Model Name"), kDriverVersion[] = WTEXT("DRVVersion"),
                kModeVersion[] = WTEXT("DDMVersion"), kDescriptionVersion[] = WTEXT("DDDVersion"),
                kFileVersion[] = WTEXT("FavoriteFileVersion"), kLanguage[] = WTEXT("Lang"), kName[] = WTEXT("Sel Name"),
                kData[] = WTEXT("Data");
// Never in a file: the settings of this printer and this sheet, and the device passcode, which
// the device mode holds in clear.
constexpr WORD kLeftOut[] = {1, 6, 260, 261, 374, 439, 442, 1824, 1825, 1826, 1827, 1828, 1865};
constexpr WORD kTypeNone = 9;
constexpr int kNumberChars = 64, kModelChars = 32, kMarginLineChars = 128;
constexpr UINT kStrImportFailed = 4716, kStrImportNotice = 4720, kStrHeading = 4714;
constexpr int kStrCaption = 265;
constexpr int kNoticeHead = 711;
constexpr DWORD kUserFavorite = 1;

WString decimal(INT64 n) {
    WCHAR text[24] = {};
    (void)Text_FormatArgs(text, 24, WTEXT("%1d"), int(n));
    if (n > 0x7FFFFFFF || n < -0x7FFFFFFF - 1) {
        // Beyond the formatter's int: the digits one by one.
        WString s;
        UINT64 u = n < 0 ? UINT64(-n) : UINT64(n);
        do s.insert(s.begin(), WCHAR(WTEXT('0') + u % 10));
        while (u /= 10);
        if (n < 0) s.insert(s.begin(), WTEXT('-'));
        return s;
    }
    return text;
}

bool put(LPCWSTR section, LPCWSTR key, const WString& value, LPCWSTR path) {
    return WritePrivateProfileStringW(section, key, value.c_str(), path) != FALSE;
}

bool leftOut(WORD id) {
    for (WORD n : kLeftOut)
        if (n == id) return true;
    return false;
}

struct Setting {
    WORD type = 0;
    INT32 size = 0;
    UINT64 value = 0;
};

bool read(DrvDevmode* dm, PrinterDataBlock* settings, WORD id, Setting* s) {
    return DrvDmaGetValue(id, dm, settings, &s->type, &s->size, &s->value) == kDmaOk;
}

// A text setting's value copied out of its field, which may sit at an odd offset.
WString textOf(const Setting& s) {
    WString text;
    const auto* bytes = reinterpret_cast<const BYTE*>(UINT_PTR(s.value));
    for (INT32 i = 0; bytes && i + 1 < s.size; i += 2) {
        WCHAR unit = 0;
        std::memcpy(&unit, bytes + i, sizeof unit);
        if (!unit) break;
        text.push_back(unit);
    }
    return text;
}

// The "Data" text of a number by its type.
WString dataText(const Setting& s) {
    switch (s.type) {
        case 2: return decimal(SHORT(WORD(s.value)));
        case 3: return decimal(WORD(s.value));
        case 8: return decimal(BYTE(s.value));
        default: return decimal(LONG(DWORD(s.value)));
    }
}

std::unique_ptr<DrvDevmode> readFavorite(SheetState* state, DrvDevmode* working, int number, WORD room) {
    auto dm = std::make_unique<DrvDevmode>();
    std::memset(dm.get(), 0, sizeof(DrvDevmode));
    if (!Favorite_ReadSel(state->printer, state->description, working, nullptr, number, dm.get(), nullptr, nullptr,
                          nullptr, room))
        return nullptr;
    return dm;
}

bool writeMargins(SheetState* state, DrvDevmode* dm, int number, LPCWSTR path) {
    HKEY key = nullptr;
    const int kind = int(FavoriteSetting_Number(dm, kFidOrientation));
    if (Favorite_ReadMarginCount(state->printer, state->description, number) == 0) return true;
    if (!Favorite_OpenMarginKey(state->printer, state->description, &key, number) || !key) return false;
    bool ok = true;
    for (DWORD i = 0; ok; ++i) {
        WCHAR name[256] = {};
        DWORD units = 256, type = 0;
        const LONG r = RegEnumValueW(key, i, name, &units, nullptr, &type, nullptr, nullptr);
        if (r == ERROR_NO_MORE_ITEMS) break;
        if (r != ERROR_SUCCESS) ok = false;
        else if (type != REG_BINARY) continue;  // the count beside the margins
        PaperMargin m{};
        ok = ok && Reg_ReadMarginValue(key, name, kind, &m);
        WCHAR line[kMarginLineChars] = {};
        ok = ok && Text_FormatArgs(line, kMarginLineChars, WTEXT("L%1d,R%2d,T%3d,B%4d"), int(m.v[3]), int(m.v[2]),
                                   int(m.v[0]), int(m.v[1])) > 0;
        ok = ok && put(kMargins, name, line, path);
    }
    (void)RegCloseKey(key);
    return ok;
}

bool writeFile(HWND dialog, SheetState* state, DrvDevmode* working, int number, WORD room, LPCWSTR path) {
    auto fav = readFavorite(state, working, number, room);
    auto base = readFavorite(state, working, 1, room);
    if (!fav || !base) return false;
    Setting model, driver, mode;
    if (!read(fav.get(), nullptr, kFidModelName, &model) || !read(fav.get(), nullptr, kFidDevmodeRevision, &driver) ||
        !read(fav.get(), nullptr, kFidDevmodeFormat, &mode) || textOf(model).empty())
        return false;
    WCHAR name[kFavSetNameUnits] = {}, comment[kFavSetCommentUnits] = {};
    (void)GetDlgItemTextW(dialog, kFavEditName, name, int(kFavSetNameUnits));
    (void)GetDlgItemTextW(dialog, kFavEditComment, comment, int(kFavSetCommentUnits));
    if (!put(kHeader, kModel, textOf(model), path) || !put(kHeader, kDriverVersion, decimal(WORD(driver.value)), path) ||
        !put(kHeader, kModeVersion, decimal(WORD(mode.value)), path))
        return false;
    DddHeaderRecord* header = nullptr;
    if (!Ddd_ReadHeader(state->description->main, &header) && header) {
        const LONG packed = LONG(Version_Pack(header->major, header->minor, header->build));
        DddValue* v = &header->head;
        (void)DddValue_Free(&v, -1);
        if (!put(kHeader, kDescriptionVersion, decimal(packed), path)) return false;
    }
    if (!put(kHeader, kFileVersion, WTEXT("100"), path) ||
        !put(kHeader, kLanguage, decimal(WORD(GetUserDefaultLCID() & 0xFFFF)), path) || !put(kHeader, kName, name, path) ||
        !FavFile_WriteText(kComment, comment, path))
        return false;
    Setting firstText;
    if (!read(fav.get(), nullptr, kFidFirstText, &firstText)) return false;
    const bool texts = !textOf(firstText).empty();
    for (WORD row = 0; row < 12; ++row) {
        WORD area = 0;
        if (!FavConv_GetColumn(row, &area)) break;
        if (area == kDmaAreaPrinterData) continue;
        for (WORD i = 0;; ++i) {
            const WORD id = FavConv_GetCell(row, i);
            if (!id) break;
            Setting a, b;
            if (!read(fav.get(), nullptr, id, &a) || !read(base.get(), nullptr, id, &b)) return false;
            if (a.type == kTypeNone || leftOut(id) || (Setting_IsStringId(id) && !texts)) continue;
            const bool isText = a.type == kDmaKindText;
            const int same = isText ? (textOf(a) == textOf(b) ? 0 : 1) : Value_Compare(a.type, &a.value, &b.value);
            if (same == 0) continue;
            if (same == 2) return false;
            WORD fileId = 0;
            if (!Setting_FindInTable(id, &fileId)) return false;
            const WString section = decimal(fileId);
            if (isText ? !FavFile_WriteText(section.c_str(), textOf(a).c_str(), path)
                       : !put(section.c_str(), kData, dataText(a), path))
                return false;
        }
    }
    return FavoriteSetting_Number(fav.get(), kFidOwnMargins) != 1 || writeMargins(state, fav.get(), number, path);
}

// --- import ---

WString readKey(LPCWSTR section, LPCWSTR key, LPCWSTR path, DWORD units) {
    std::vector<WCHAR> text(units + 1, 0);
    (void)GetPrivateProfileStringW(section, key, WTEXT(""), text.data(), units, path);
    return text.data();
}

bool parseDecimal(LPCWSTR text, LONG* out) {
    char* ansi = nullptr;
    int length = 0;
    if (!text || !Str_ToAnsiStrict(text, &ansi, &length)) return false;
    const bool ok = Num_ParseLong(ansi, out) != 0;
    GlobalFree(ansi);
    return ok;
}

// A value of the file the description allows for the setting: among its choices or in its
// range; a setting the description does not describe keeps whatever its width holds.
bool allowed(DddHandle* description, WORD id, const void* value) {
    BYTE control = 0;
    WORD options = 0;
    const WCHAR* name = nullptr;
    DddValue* descriptor = nullptr;
    int err = 0;
    const bool described = Feature_GetDescriptor(description, id, &control, &options, &name, &descriptor, &err) == 1;
    Feature_ReleaseDescriptor(descriptor);
    return !described || Feature_IsChoice(description, id, value) == 1;
}

bool fitsWidth(const Setting& now, LONG v) {
    switch (now.size) {
        case 1: return v >= 0 && v <= 0xFF;
        case 2: return now.type == 2 ? v >= -0x8000 && v <= 0x7FFF : v >= 0 && v <= 0xFFFF;
        default: return true;
    }
}

bool readSettings(SheetState* state, UiSession* session, DrvDevmode* out, WORD modeVersion, LPCWSTR path) {
    std::vector<WCHAR> names(kFavFileBufferChars, 0);
    const DWORD got = GetPrivateProfileSectionNamesW(names.data(), kFavFileBufferChars, path);
    if (got == 0 || got >= kFavFileBufferChars - 2) return got == 0;
    const WCHAR* p = names.data();
    for (int skipped = 0; skipped < 2 && *p; ++skipped) p += lstrlenW(p) + 1;
    for (; *p && lstrcmpW(p, kMargins); p += lstrlenW(p) + 1) {
        LONG fileId = 0;
        WORD id = 0;
        if (!parseDecimal(p, &fileId) || fileId <= 0 || fileId > 0xFFFF ||
            !Setting_MapIdForVersion(WORD(fileId), &id, modeVersion))
            return false;
        Setting now;
        if (!read(session->working.devmode, session->working.printerSettings, id, &now)) return false;
        if (now.type == kDmaKindText) {
            // A text within the room its setting has.
            WCHAR* text = FavFile_ReadText(p, path, DWORD(now.size) / sizeof(WCHAR));
            if (!text) return false;
            const void* value = text;
            const bool set = DrvDmaSetValue(id, out, nullptr, now.type, INT32((lstrlenW(text) + 1) * sizeof(WCHAR)),
                                            &value) == kDmaOk;
            Mem_Free(text);
            if (!set) return false;
            continue;
        }
        LONG v = 0;
        if (!FavFile_ReadNumber(p, kData, path, &v) || !fitsWidth(now, v)) return false;
        UINT64 value = UINT64(DWORD(v));
        if (now.type == 2) value = WORD(SHORT(v));
        if (!allowed(state->description, id, &value)) return false;
        if (DrvDmaSetValue(id, out, nullptr, now.type, now.size, &value) != kDmaOk) return false;
    }
    return true;
}

bool readMargins(SheetState* state, DrvDevmode* dm, int number, LPCWSTR path) {
    Setting kind;
    if (!read(dm, nullptr, kFidOrientation, &kind)) return false;
    const int marginKind = int(FavoriteSetting_Number(dm, kFidOrientation));
    std::vector<WCHAR> lines(kFavFileBufferChars, 0);
    const DWORD got = GetPrivateProfileSectionW(kMargins, lines.data(), kFavFileBufferChars, path);
    if (got == 0) return true;
    DWORD count = 0;
    for (const WCHAR* p = lines.data(); *p; p += lstrlenW(p) + 1) {
        const WCHAR* equals = p;
        while (*equals && *equals != WTEXT('=')) ++equals;
        if (!*equals || equals == p || equals - p >= 256) return false;
        const WString key(p, equals);
        const WCHAR* value = equals + 1;
        PaperMargin m{};
        LONG l = 0, r = 0, t = 0, b = 0;
        if (!FavFile_ParseMarginSide(value, WTEXT('L'), &l) || !FavFile_ParseMarginSide(value, WTEXT('R'), &r) ||
            !FavFile_ParseMarginSide(value, WTEXT('T'), &t) || !FavFile_ParseMarginSide(value, WTEXT('B'), &b))
            return false;
        m.v[3] = l;
        m.v[2] = r;
        m.v[0] = t;
        m.v[1] = b;
        if (!Favorite_WriteMargin(state->printer, state->description, number, marginKind, key.c_str(), &m))
            return false;
        ++count;
    }
    return count == 0 || Favorite_WriteMarginCount(state->printer, state->description, number, count);
}

}  // namespace

int FavFile_WriteText(LPCWSTR section, LPCWSTR text, LPCWSTR path) {
    if (!section || !text || !path) return 0;
    char* ansi = nullptr;
    int length = 0;
    if (!Str_ToAnsi(text, &ansi, &length)) return 0;
    GlobalFree(ansi);
    if (!put(section, WTEXT("Size"), decimal(WORD(length + 1)), path)) return 0;
    int n = 0;
    const WCHAR* start = text;
    for (const WCHAR* p = text;; ++p) {
        const bool end = !*p;
        if (!end && !(p[0] == WTEXT('\r') && p[1] == WTEXT('\n'))) continue;
        const WString key = WTEXT("String") + decimal(++n);
        if (!put(section, key.c_str(), WString(start, p), path)) return 0;
        if (end) break;
        start = ++p + 1;
    }
    return put(section, WTEXT("Num"), decimal(n), path) ? 1 : 0;
}

WCHAR* FavFile_ReadText(LPCWSTR section, LPCWSTR path, DWORD room) {
    LONG size = 0, count = 0;
    if (!FavFile_ReadNumber(section, WTEXT("Size"), path, &size) || size <= 0 || DWORD(size) > room ||
        !FavFile_ReadNumber(section, WTEXT("Num"), path, &count) || count <= 0 || count > LONG(kFavFileBufferChars))
        return nullptr;
    const DWORD units = DWORD(size) + 3;
    auto* text = static_cast<WCHAR*>(Mem_Alloc(units * sizeof(WCHAR)));
    if (!text) return nullptr;
    for (LONG i = 1; i <= count; ++i) {
        const WString key = WTEXT("String") + decimal(i);
        const WString line = readKey(section, key.c_str(), path, kFavFileBufferChars);
        (void)Str_AppendBounded(text, line.c_str(), WORD(units));
        (void)Str_AppendBounded(text, WTEXT("\r\n"), WORD(units));
    }
    const int n = lstrlenW(text);
    if (n >= 2 && text[n - 2] == WTEXT('\r') && text[n - 1] == WTEXT('\n')) text[n - 2] = 0;
    // The text as kept must fit the room it was given.
    if (DWORD(lstrlenW(text)) + 1 > room) {
        Mem_Free(text);
        return nullptr;
    }
    return text;
}

int FavFile_ReadNumber(LPCWSTR section, LPCWSTR key, LPCWSTR path, LONG* out) {
    if (!out) return 0;
    const WString text = readKey(section, key, path, kNumberChars - 1);
    return !text.empty() && parseDecimal(text.c_str(), out) ? 1 : 0;
}

int FavFile_ParseMarginSide(LPCWSTR text, WCHAR letter, LONG* out) {
    if (!text || !out) return 0;
    const WCHAR* p = text;
    while (*p && *p != letter) ++p;
    if (!*p) return 0;
    const WCHAR* end = ++p;
    while (*end && *end != WTEXT(',')) ++end;
    if (end - p > 11) return 0;
    const WString number(p, end);
    return parseDecimal(number.c_str(), out) ? 1 : 0;
}

void FavFile_ProposedName(LPCWSTR name, WCHAR* out, int units) {
    if (!out || units < 1) return;
    out[0] = 0;
    if (!name) return;
    (void)lstrcpynW(out, name, units);
    (void)Str_RemoveChars(out, WTEXT("\\/:,;*?\"<>|"));
}

int FavFile_Export(HWND dialog, DddHandle* description, int number, LPCWSTR path) {
    SheetState* state = Dlg_GetSheetState(dialog);
    UiSession* session = Dlg_GetUserData(dialog);
    FavoriteSet* set = nullptr;
    if (!path || !path[0] || !description || !session || !SheetState_GetFavorites(state, &set)) return 0;
    // Written beside the target and put in its place only when whole.
    const WString temporary = WString(path) + WTEXT(".new");
    (void)DeleteFileW(temporary.c_str());
    const bool whole = writeFile(dialog, state, session->working.devmode, number, WORD(FavoriteSet_IndexRoom(set)),
                                 temporary.c_str());
    if (whole && MoveFileExW(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING)) return 1;
    (void)DeleteFileW(temporary.c_str());
    return 0;
}

int FavFile_Import(HWND dialog, LPCWSTR path, DrvDevmode* devmode, WCHAR* name, WCHAR* comment, int* number) {
    SheetState* state = Dlg_GetSheetState(dialog);
    UiSession* session = Dlg_GetUserData(dialog);
    FavoriteSet* set = nullptr;
    if (number) *number = 0;
    if (!path || !devmode || !name || !comment || !number || !session || !SheetState_GetFavorites(state, &set))
        return 0;
    // The lowest number no listed favourite has.
    const INT32 most = set->maxCount > 0 ? set->maxCount : INT32(FavoriteChoices_Count(state->description)) + kFavUserRoom;
    std::vector<int> used(size_t(most) + 1, 0);
    const LRESULT items = SendDlgItemMessageW(dialog, kFavEditList, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0, n = 0; i < items && n < most; ++i) {
        const auto* item =
            reinterpret_cast<const FavoriteListItem*>(SendDlgItemMessageW(dialog, kFavEditList, LB_GETITEMDATA, i, 0));
        if (item && item != reinterpret_cast<const FavoriteListItem*>(LB_ERR)) used[size_t(n++)] = int(item->number);
    }
    const int free = List_FindFreeNumber(used.data(), most);
    if (free < 1) return 0;
    (void)Favorite_DeleteMargins(state->printer, state->description, free);
    DrvDevmode* working = session->working.devmode;
    Setting model;
    if (!read(working, nullptr, kFidModelName, &model) || textOf(model).empty() ||
        readKey(kHeader, kModel, path, kModelChars - 1) != textOf(model))
        return 0;
    LONG driver = 0, mode = 0;
    if (!FavFile_ReadNumber(kHeader, kDriverVersion, path, &driver) ||
        !FavFile_ReadNumber(kHeader, kModeVersion, path, &mode))
        return 0;
    const WString selName = readKey(kHeader, kName, path, kFavSetNameUnits - 1);
    if (selName.empty()) return 0;
    WCHAR* text = FavFile_ReadText(kComment, path, kFavSetCommentUnits);
    if (!text) return 0;
    (void)lstrcpynW(comment, text, int(kFavSetCommentUnits));
    Mem_Free(text);
    (void)lstrcpynW(name, selName.c_str(), int(kFavSetNameUnits));
    auto base = readFavorite(state, working, 1, WORD(FavoriteSet_IndexRoom(set)));
    if (!base) return 0;
    std::memcpy(devmode, base.get(), sizeof(DrvDevmode));
    Setting device;
    if (!read(working, nullptr, kFidDeviceName, &device)) return 0;
    const WString deviceName = textOf(device);
    const void* deviceText = deviceName.c_str();
    if (DrvDmaSetValue(kFidDeviceName, devmode, nullptr, kDmaKindText, INT32((deviceName.size() + 1) * sizeof(WCHAR)),
                       &deviceText) != kDmaOk)
        return 0;
    if (!readSettings(state, session, devmode, WORD(mode), path)) return 0;
    const WORD versions[2] = {WORD(driver), WORD(mode)};
    if (DrvDmaSetValue(kFidDevmodeRevision, devmode, nullptr, kDmaKindWord, 2, &versions[0]) != kDmaOk ||
        DrvDmaSetValue(kFidDevmodeFormat, devmode, nullptr, kDmaKindWord, 2, &versions[1]) != kDmaOk)
        return 0;
    const DWORD flag = kUserFavorite;
    *number = free;
    if (!Favorite_WriteSel(state->printer, state->description, free, devmode, name, comment, &flag)) return 0;
    return readMargins(state, devmode, free, path) ? 1 : 0;
}

int FavEditDlg_ImportFile(CtlEvent* event, LPCWSTR path) {
    HWND dialog = CtlEvent_GetDialog(event);
    SheetState* state = Dlg_GetSheetState(dialog);
    if (!state) return 0;
    auto dm = std::make_unique<DrvDevmode>();
    std::memset(dm.get(), 0, sizeof(DrvDevmode));
    WCHAR name[kFavSetNameUnits] = {}, comment[kFavSetCommentUnits] = {};
    int number = 0;
    if (!FavFile_Import(dialog, path, dm.get(), name, comment, &number)) {
        WCHAR* text = nullptr;
        if (Res_FormatString(nullptr, &text, 512, kStrImportFailed, path ? path : WTEXT("")) && text) {
            (void)Res_MessageBox(dialog, kStrCaption, nullptr, MB_OK | MB_ICONWARNING, kResTextGiven, text);
            Mem_Free(text);
        }
        return 0;
    }
    DWORD units[2] = {};
    (void)SheetState_GetUnitPrefs(state, units);
    TextPair* notices = nullptr;
    UiSession* session = Dlg_GetUserData(dialog);
    if (!Settings_CollectNotices(ResModule_Get(), state->printer, state->description, dm.get(), nullptr,
                                 session ? session->working.printerSettings : nullptr, nullptr,
                                 kNoticeConstraints | kNoticePaperCheck, 0, kNoticeHead, units, dialog, &notices))
        return 0;
    SHORT status = 0;
    if (const WCHAR* notice = TextPair_Get(notices, 0, &status)) {
        WCHAR heading[128] = {};
        (void)LoadStringW(ResModule_Get(), kStrHeading, heading, 128);
        WCHAR* text = nullptr;
        if (Res_FormatString(nullptr, &text, 1024, kStrImportNotice, heading, name, notice) && text) {
            (void)Res_MessageBox(dialog, kStrCaption, nullptr, MB_OK | MB_ICONWARNING, kResTextGiven, text);
            Mem_Free(text);
        }
        (void)Favorite_WriteSel(state->printer, state->description, number, dm.get(), nullptr, nullptr, nullptr);
    }
    (void)TextPair_Free(&notices);
    auto* item = static_cast<FavoriteListItem*>(Mem_Alloc(sizeof(FavoriteListItem)));
    if (!item) return 0;
    (void)lstrcpynW(item->name, name, int(kFavEntryNameUnits));
    item->comment = Mem_DupText(comment);
    item->userFlag = kUserFavorite;
    item->number = DWORD(number);
    item->icon = FavoriteChoices_Count(state->description);
    const LRESULT at =
        item->comment ? SendDlgItemMessageW(dialog, kFavEditList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item->name))
                      : LB_ERR;
    if (at < 0) {
        Mem_Free(item->comment);
        Mem_Free(item);
        return 0;
    }
    (void)SendDlgItemMessageW(dialog, kFavEditList, LB_SETITEMDATA, WPARAM(at), reinterpret_cast<LPARAM>(item));
    return 1;
}

int FavFile_PrepareFolder(CtlEvent* event) {
    DddHandle* description = event ? event->description : nullptr;
    if (!description) return 0;
    WCHAR folder[kFileNameChars] = {};
    if (Ddd_IsKind3or4(description)) {
        if (!Path_GetSpecialFolder(kFileSpecialFolderKind, folder, kFileNameChars)) return 0;
    } else {
        UINT64 value = 0;
        BYTE type = 0;
        int err = 0;
        if (!Feature_GetValue(description, kFileSpecialFolder, &value, &type, &err)) return 0;
        WCHAR given[kFileNameChars] = {};
        if (type == kDmaKindText && value) (void)lstrcpynW(given, reinterpret_cast<const WCHAR*>(UINT_PTR(value)), kFileNameChars);
        Feature_FreeValue(reinterpret_cast<void*>(UINT_PTR(value)), type);
        if (!given[0] || !Path_ExpandMacro(given, folder, kFileNameChars)) return 0;
    }
    return Path_CreateDirectories(folder) ? 1 : 0;
}
