#include "favorites.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "ddd_settings.h"
#include "devmode_upgrade.h"
#include "dmatable.h"
#include "drvdma.h"
#include "drvmem.h"
#include "feature_defaults.h"
#include "printer_info.h"
#include "printer_store.h"
#include "setting_names.h"
#include "wtext.h"

namespace {

constexpr WORD kPresetSetting = 0x9018;
constexpr WORD kEntryPaperCount = 10;
constexpr WCHAR kFavoriteKey[] = WTEXT("Favorite");
constexpr WCHAR kIndexValue[] = WTEXT("UserIndex");
constexpr WCHAR kDevmodeValue[] = WTEXT("DEVMODE");
constexpr WCHAR kNameValue[] = WTEXT("Name");
constexpr WCHAR kCommentValue[] = WTEXT("Comment");
constexpr WCHAR kFlagValue[] = WTEXT("Flag");
constexpr WCHAR kCountValue[] = WTEXT("Num");

WString selKey(int number, bool margins = false) {
    WCHAR digits[3] = {WCHAR(WTEXT('0') + (number / 10) % 10), WCHAR(WTEXT('0') + number % 10), 0};
    WString key = WString(kFavoriteKey) + WTEXT("\\UserSel");
    if (number >= 100) {
        // Wider numbers keep all their digits, as "%02d" does.
        WString wide;
        for (int n = number; n; n /= 10) wide.insert(wide.begin(), WCHAR(WTEXT('0') + n % 10));
        key += wide;
    } else {
        key += digits;
    }
    if (margins) key += WTEXT("\\PaperMargin");
    return key;
}

WString decimal(DWORD n) {
    WString s;
    do s.insert(s.begin(), WCHAR(WTEXT('0') + n % 10));
    while (n /= 10);
    return s;
}

DWORD textBytes(LPCWSTR text) { return DWORD((wcslen(text) + 1) * sizeof(WCHAR)); }

// A stored text into `out` of `units`, cut and terminated.
bool readText(HANDLE printer, DddHandle* handle, const WString& key, LPCWSTR value, WCHAR* out, DWORD units) {
    void* data = nullptr;
    DWORD size = 0;
    if (UserReg_QueryValue(printer, handle, &data, &size, key.c_str(), value) != 0) return false;
    DWORD n = 0;
    const auto* text = static_cast<const WCHAR*>(data);
    while (n + 1 < units && (n + 1) * sizeof(WCHAR) <= size && text[n]) {
        out[n] = text[n];
        ++n;
    }
    out[n] = 0;
    Mem_Free(data);
    return true;
}

bool readFlag(HANDLE printer, DddHandle* handle, const WString& key, DWORD* flag) {
    void* data = nullptr;
    DWORD size = 0;
    if (UserReg_QueryValue(printer, handle, &data, &size, key.c_str(), kFlagValue) != 0) return false;
    const bool ok = size == sizeof(DWORD);
    if (ok) std::memcpy(flag, data, sizeof *flag);
    Mem_Free(data);
    return ok;
}

bool modelName(DrvDevmode* dm, WString* name) {
    UINT64 p = 0;
    WORD kind = 0;
    INT32 size = 0;
    if (DrvDmaGetValue(kFidModelName, dm, nullptr, &kind, &size, &p) != kDmaOk || !p) return false;
    *name = reinterpret_cast<const WCHAR*>(p);
    return true;
}

WORD usedEntries(const WORD* index, WORD length) {
    WORD n = 0;
    while (index && n < length && index[n]) ++n;
    return n;
}

// Sets the preset's items over the device mode; false at the first that cannot be set.
bool applyPreset(DddValue* record, DrvDevmode* dm) {
    WORD count = 0;
    if (DddValue_GetType21Count(record, &count)) return false;
    for (WORD n = 0; n < count; ++n) {
        WORD numbers[3] = {};
        const void* data = nullptr;
        if (DddValue_GetType21Item(record, n, numbers, &data) || !data) return false;
        std::vector<BYTE> value(std::max<size_t>(numbers[2], 8) + 2, 0);
        std::memcpy(value.data(), data, numbers[2]);
        WORD r;
        if (numbers[1] == kDmaKindText || numbers[1] == kDmaKindFont) {
            const void* p = value.data();
            r = DrvDmaSetValue(numbers[0], dm, nullptr, numbers[1], numbers[2], &p);
        } else {
            r = DrvDmaSetValue(numbers[0], dm, nullptr, numbers[1], numbers[2], value.data());
        }
        if (r != kDmaOk) return false;
    }
    return true;
}

// The option's text split at its last carriage return: name before, comment after.
void splitText(const WCHAR* text, WString* name, WString* comment) {
    const WCHAR* cr = nullptr;
    for (const WCHAR* p = text; *p; ++p)
        if (*p == WTEXT('\r')) cr = p;
    if (!cr) {
        *name = text;
        comment->clear();
    } else {
        name->assign(text, cr);
        *comment = cr + 1;
    }
    if (name->size() > kFavoriteNameUnits - 1) name->resize(kFavoriteNameUnits - 1);
    if (comment->size() > kFavoriteCommentUnits - 1) comment->resize(kFavoriteCommentUnits - 1);
}

}  // namespace

int Favorite_WriteSel(HANDLE printer, DddHandle* handle, int number, const DrvDevmode* devmode, LPCWSTR name,
                      LPCWSTR comment, const DWORD* flag) {
    const WString key = selKey(number);
    if (devmode && !UserReg_SetValue(printer, handle, devmode, DWORD(kDrvWorkingSize), REG_BINARY, key.c_str(), kDevmodeValue))
        return 0;
    if (name && !UserReg_SetValue(printer, handle, name, textBytes(name), REG_SZ, key.c_str(), kNameValue)) return 0;
    if (comment && !UserReg_SetValue(printer, handle, comment, textBytes(comment), REG_SZ, key.c_str(), kCommentValue))
        return 0;
    if (flag && !UserReg_SetValue(printer, handle, flag, sizeof *flag, REG_DWORD, key.c_str(), kFlagValue)) return 0;
    return 1;
}

int Favorite_ReadDevmode(HANDLE printer, const void* stored, DWORD storedSize, DrvDevmode* out) {
    if (!printer || !stored || !out) return kUpgradeFailed;
    auto* info = reinterpret_cast<PRINTER_INFO_1W*>(Printer_GetInfo(printer, 1));
    if (!info) return kUpgradeFailed;
    DddHandle* description = Ddd_Open(printer);
    if (!description) {
        Mem_Free(info);
        return kUpgradeFailed;
    }
    const BYTE* bytes = static_cast<const BYTE*>(stored);
    int r = Devmode_Upgrade(stored, storedSize, out, info->pName, description);
    if (r == kUpgradeCopied || r == kUpgradeDone || r == kUpgradeDefaults) {
        auto defaults = std::make_unique<DrvDevmode>();
        if (Devmode_FillDefaults(description, defaults.get(), nullptr, info->pName) != 1) r = kUpgradeFailed;
        else std::memcpy(out->ndev, defaults->ndev, kDrvNdevSize);
    }
    if (r == kUpgradeCopied) {
        // This release's own record: its device settings, as far as the stored value holds them.
        if (storedSize > kDrvNdevOffset)
            std::memcpy(out->ndev, bytes + kDrvNdevOffset, std::min<DWORD>(storedSize - kDrvNdevOffset, kDrvNdevSize));
    } else if (r == kUpgradeDone) {
        // Another release keeps its device settings behind its own size words: only the bytes
        // the stored value really has there are taken.
        WORD size = 0, extra = 0;
        std::memcpy(&size, bytes + offsetof(DrvPublicMode, dmSize), 2);
        std::memcpy(&extra, bytes + offsetof(DrvPublicMode, dmDriverExtra), 2);
        const DWORD at = DWORD(size) + extra;
        if (at < storedSize) std::memcpy(out->ndev, bytes + at, std::min<DWORD>(storedSize - at, kDrvNdevSize));
        if (Setting_ApplyHandler(description, out, kFidNdevVersion, nullptr) != 1) r = kUpgradeFailed;
    }
    Ddd_Close(description);
    Mem_Free(info);
    return r;
}

int Favorite_ReadSel(HANDLE printer, DddHandle* handle, DrvDevmode* current, PrinterDataBlock* printerData, int number,
                     DrvDevmode* devmode, WCHAR* name, WCHAR* comment, DWORD* flag, WORD indexLength) {
    (void)printerData;
    const WString key = selKey(number);
    if (devmode) {
        void* data = nullptr;
        DWORD size = 0;
        if (UserReg_QueryValue(printer, handle, &data, &size, key.c_str(), kDevmodeValue) != 0) return 0;
        const int r = Favorite_ReadDevmode(printer, data, size, devmode);
        // The model the favourite was made for is the stored record's: the upgrade may have
        // replaced it by this model's defaults.
        auto asStored = std::make_unique<DrvDevmode>();
        std::memcpy(asStored.get(), data, std::min<DWORD>(size, DWORD(kDrvWorkingSize)));
        Mem_Free(data);
        if (r == kUpgradeFailed) return 0;
        WString mine, theirs;
        if (!modelName(current, &mine) || !modelName(asStored.get(), &theirs)) return 0;
        if (mine != theirs) {
            DWORD stored = 1;
            if (!readFlag(printer, handle, key, &stored) || stored != kFavoritePresetFlag) return 0;
            std::vector<WORD> scratch(indexLength ? indexLength : 1, 0);
            if (!Favorite_Add(printer, handle, mine.c_str(), scratch.data(), indexLength)) return 0;
        }
    }
    if (name && !readText(printer, handle, key, kNameValue, name, kFavoriteNameUnits)) return 0;
    if (comment && !readText(printer, handle, key, kCommentValue, comment, kFavoriteCommentUnits)) return 0;
    if (flag && !readFlag(printer, handle, key, flag)) return 0;
    return 1;
}

int Favorite_WriteIndex(HANDLE printer, DddHandle* handle, const WORD* list, WORD length) {
    if (!list) return 1;
    return UserReg_SetValue(printer, handle, list, DWORD(length) * 2, REG_BINARY, kFavoriteKey, kIndexValue);
}

int Favorite_ReadIndex(HANDLE printer, DddHandle* handle, WORD* destination, WORD length) {
    if (!destination) return 1;
    void* data = nullptr;
    DWORD size = 0;
    if (UserReg_QueryValue(printer, handle, &data, &size, kFavoriteKey, kIndexValue) != 0) return 0;
    std::memset(destination, 0, size_t(length) * 2);
    std::memcpy(destination, data, std::min<DWORD>(size, DWORD(length) * 2));
    Mem_Free(data);
    return 1;
}

int Favorite_FindByName(HANDLE printer, DddHandle* handle, DrvDevmode* current, const WORD* index, WORD indexLength,
                        LPCWSTR name, DWORD flag) {
    if (!name) return -1;
    for (WORD i = 0; i < usedEntries(index, indexLength); ++i) {
        WCHAR stored[kFavoriteNameUnits];
        DWORD storedFlag = 0;
        if (!Favorite_ReadSel(printer, handle, current, nullptr, index[i], nullptr, stored, nullptr, &storedFlag,
                              indexLength))
            continue;
        if (storedFlag == flag && WString(stored) == name) return index[i];
    }
    return -1;
}

int Favorite_Add(HANDLE printer, DddHandle* handle, LPCWSTR defaultsName, WORD* index, WORD indexLength) {
    if (!handle || !index) return 0;
    WORD used = usedEntries(index, indexLength);
    auto defaults = std::make_unique<DrvDevmode>();
    if (Devmode_FillDefaults(handle, defaults.get(), nullptr, defaultsName) != 1) return 0;
    BYTE control = 0;
    WORD options = 0;
    const WCHAR* settingName = nullptr;
    DddValue* descriptor = nullptr;
    int err = 0;
    if (Feature_GetDescriptor(handle, kPresetSetting, &control, &options, &settingName, &descriptor, &err) != 1)
        options = 0;
    Feature_ReleaseDescriptor(descriptor);
    for (WORD j = 1; options >= 2 && j < options; ++j) {
        WCHAR* text = nullptr;
        void* value = nullptr;
        BYTE type = 0;
        if (Ddd_GetOptionValue(handle->main, handle->secondary, kPresetSetting, j, &text, &value, &type)) return 0;
        WString name, comment;
        splitText(text, &name, &comment);
        Mem_Free(text);
        WORD kind = 0;
        DddValue* preset = Feature_GetLinkedRecord(handle, kPresetSetting, value, &kind, &err);
        Mem_Free(value);
        auto dm = std::make_unique<DrvDevmode>(*defaults);
        const bool applied = preset && applyPreset(preset, dm.get());
        if (preset) (void)DddValue_Free(&preset, kind);
        if (!applied) return 0;
        int number = Favorite_FindByName(printer, handle, defaults.get(), index, indexLength, name.c_str(),
                                         kFavoritePresetFlag);
        if (number < 0) {
            std::vector<int> numbers(indexLength ? indexLength : 1, 0);
            for (WORD i = 0; i < used; ++i) numbers[i] = index[i];
            number = List_FindFreeNumber(numbers.data(), indexLength);
            if (number < 0 || used >= indexLength) return 0;
            index[used++] = WORD(number);
        }
        const DWORD flag = kFavoritePresetFlag;
        if (!Favorite_WriteSel(printer, handle, number, dm.get(), name.c_str(), comment.c_str(), &flag)) return 0;
    }
    if (used < indexLength) index[used] = 0;
    return Favorite_WriteIndex(printer, handle, index, indexLength) ? 1 : 0;
}

int Favorite_WriteMargin(HANDLE printer, DddHandle* handle, int number, int kind, LPCWSTR valueName,
                         const PaperMargin* external) {
    if (!external || !valueName) return 0;
    PaperMargin stored{}, ext = *external;
    if (PaperMargin_Convert(kMarginToStored, kind, &stored, &ext) != kMarginOk) return 0;
    return UserReg_SetValue(printer, handle, &stored, sizeof stored, REG_BINARY, selKey(number, true).c_str(), valueName);
}

int Favorite_WriteMarginCount(HANDLE printer, DddHandle* handle, int number, DWORD count) {
    return UserReg_SetValue(printer, handle, &count, sizeof count, REG_DWORD, selKey(number, true).c_str(), kCountValue);
}

DWORD Favorite_ReadMarginCount(HANDLE printer, DddHandle* handle, int number) {
    void* data = nullptr;
    DWORD size = 0, count = 0;
    if (UserReg_QueryValue(printer, handle, &data, &size, selKey(number, true).c_str(), kCountValue) != 0) return 0;
    if (size == sizeof count) std::memcpy(&count, data, sizeof count);
    Mem_Free(data);
    return count;
}

int Favorite_DeleteMargins(HANDLE printer, DddHandle* handle, int number) {
    return UserReg_DeleteKey(printer, handle, selKey(number, true).c_str());
}

int Favorite_OpenMarginKey(HANDLE printer, DddHandle* handle, HKEY* key, int number) {
    return UserReg_OpenKey(printer, handle, selKey(number, true).c_str(), key);
}

int Favorite_CopyMargins(HANDLE printer, DddHandle* handle, int registry, int number, int kind) {
    if (!handle) return 0;
    const DWORD papers = Ddd_GetNumber(handle->main, kEntryPaperCount, 2, 0);
    PaperMargin def{};
    if (PaperMargin_GetDefault(kind, &def) != kMarginOk) return 0;
    MarginTable* table = PaperMargin_Load(printer);
    if (!table) return 0;
    (void)Favorite_DeleteMargins(printer, handle, number);  // none yet is as good as deleted
    DWORD count = 0;
    int ok = 1;
    for (DWORD paper = 1; paper <= papers && ok; ++paper) {
        PaperMargin m{};
        if (PaperMargin_Resolve(printer, handle, WORD(paper), &m, nullptr, table, registry, kind) != kMarginOk) {
            ok = 0;
            break;
        }
        if (!std::memcmp(&m, &def, sizeof m)) continue;
        if (!Favorite_WriteMargin(printer, handle, number, kind, decimal(paper).c_str(), &m)) ok = 0;
        else ++count;
    }
    (void)PaperMargin_Free(table);
    return ok ? Favorite_WriteMarginCount(printer, handle, number, count) : 0;
}

namespace {

// The favourites file walks the groups in the order of modeaccess's own range table, so the
// table is the one definition of both.
const DmaIdRange* favGroup(WORD group) {
    if (group > 11) return nullptr;
    const DmaIdRange* r = kDmaIdRanges;
    for (WORD g = 0; g < group && r->entries; ++g) ++r;
    return r->entries ? r : nullptr;
}

}  // namespace

int FavConv_GetColumn(WORD group, WORD* area) {
    const DmaIdRange* r = favGroup(group);
    if (!r || !area) return 0;
    *area = r->area;
    return 1;
}

WORD FavConv_GetCell(WORD group, WORD index) {
    const DmaIdRange* r = favGroup(group);
    if (!r) return 0;
    for (WORD i = 0; r->entries[i].functionId; ++i)
        if (i == index) return r->entries[i].functionId;
    return 0;
}
