// Settings and options in the driver description: record lookup by function ID, option
// matching, defaults and their regional rules, paper helpers.
#include "ddd_settings.h"

#include <cstring>

#include "ddd_facts.h"
#include "drv_platform.h"
#include "drvhelpers.h"
#include "res_strings.h"
#include "setting_names.h"
#include "drvmem.h"

namespace {

constexpr WORD kEntryMaxCopies = 4, kEntryHiddenSettings = 12;
constexpr int kNoLocale = 254;

bool isSettingKind(WORD kind) { return kind == kDddKindSetting || kind == kDddKindRangeSetting; }
bool isOptionKind(WORD kind) { return kind == kDddKindOption || kind == kDddKindOption2; }

// The bytes of a typed value as read from the description: kinds 1 and 10 keep their number.
const void* valueBytes(const DddTypedValue& v) {
    return (v.kind == 1 || v.kind == 10) ? static_cast<const void*>(&v.number) : v.data;
}

template <typename T>
T load(const void* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

bool valueEquals(const DddTypedValue& option, const void* value) {
    if (!value || !option.count) return false;
    const void* mine = valueBytes(option);
    if (!mine) return false;
    switch (option.kind) {
        case 1: case 4: case 5: case 10: return load<DWORD>(mine) == load<DWORD>(value);
        case 2: case 3: return load<WORD>(mine) == load<WORD>(value);
        case 8: return load<BYTE>(mine) == load<BYTE>(value);
        case 6: {
            auto* a = static_cast<const WCHAR*>(mine);
            auto* b = static_cast<const WCHAR*>(value);
            for (; *a && *a == *b; ++a, ++b) {
            }
            return *a == *b;
        }
        case 7: {
            float x = load<float>(mine), y = load<float>(value);
            return x == y;  // false for NaN: unordered values never match
        }
        default: return false;
    }
}

// A new buffer holding the typed value (a type-6 value as a terminated string).
void* copyValue(const DddTypedValue& v) {
    if (v.kind == 6) {
        // The reader hands out texts decoded and terminated.
        size_t units = v.data ? wcslen(static_cast<const WCHAR*>(v.data)) : 0;
        auto* s = static_cast<WCHAR*>(Mem_Alloc((units + 1) * sizeof(WCHAR)));
        if (s && units) std::memcpy(s, v.data, units * sizeof(WCHAR));
        if (s) s[units] = 0;
        return s;
    }
    DWORD size = TypedValue_Size(v.kind, nullptr);
    if (v.kind == 7) size = 4;
    if (!size) return nullptr;
    void* out = Mem_Alloc(size);
    if (!out) return nullptr;
    const void* src = valueBytes(v);
    if (src && v.count) {
        // Kind 1 is one byte in the file and a 32-bit number here.
        DWORD have = (v.kind == 1 || v.kind == 10) ? 4 : v.length;
        std::memcpy(out, src, have < size ? have : size);
    }
    return out;
}

void freeRecord(DddValue*& record) {
    if (record) DddValue_Free(&record, -1);
    record = nullptr;
}

WORD readSetting(int mode, DddReader* main, DddReader* secondary, WORD id, DddSetting** setting, WORD* kindOut) {
    *setting = nullptr;
    SettingRecordRef ref = SettingId_Classify(id, 0);
    if (!isSettingKind(ref.kind)) return kDddBad;
    DddValue* v = nullptr;
    WORD r = Ddd_GetRecord(mode, main, secondary, ref.kind, ref.id, 0, &v);
    if (r) return r;
    *setting = reinterpret_cast<DddSetting*>(v);
    if (kindOut) *kindOut = ref.kind;
    return kDddOk;
}

int mapErr(WORD r) { return r == kDddNotFound ? 2 : (r == kDddNoMemory ? 3 : 1); }

void setErr(int* err, int v) {
    if (err) *err = v;
}

const DddPaper* asPaper(const DddValue* v) {
    return v && v->kind == 10 ? reinterpret_cast<const DddPaper*>(v) : nullptr;
}

}  // namespace

void* DddTypedValue_CopyOut(const DddTypedValue* value) { return value ? copyValue(*value) : nullptr; }

SettingRecordRef SettingId_Classify(WORD id, WORD value) {
    if (id == kFidDeviceName || id == kFidModelName) return {1, id};
    if (id >= 274 && id <= 277) return {4, 274};
    if (id >= 278 && id <= 281) return {4, 278};
    if (id >= 282 && id <= 285) return {4, 282};
    if ((id >= 4097 && id <= 4128) || (id >= 4130 && id <= 4362)) return {3, id};
    switch (id) {
        case 0x8001: return {10, value};
        case 0x8002: return {5, value};
        case 0x8003: return {6, value};
        case 0x800B: return {19, value};
        default: return {4, id};
    }
}

int SettingId_ToMaskBit(WORD id) {
    if (id < 4097 || id > 4097 + 63) return -1;
    return (id - 4097) % 32;
}

DWORD TypedValue_Size(BYTE type, const void* value) {
    switch (type) {
        case 1: case 4: case 5: case 10: return 4;
        case 2: case 3: return 2;
        case 8: return 1;
        case 9: return 92;
        case 6: return value ? DWORD(wcslen(static_cast<const WCHAR*>(value)) * 2 + 2) : 0;
        default: return 0;
    }
}

int Size_Match(LONG w1, LONG h1, LONG w2, LONG h2) {
    auto nearby = [](LONG a, LONG b) { return (a > b ? a - b : b - a) <= 10; };
    bool samePortrait = w1 < h1 && w2 < h2;
    bool sameLandscape = w1 > h1 && w2 > h2;
    if (samePortrait || sameLandscape) return nearby(w1, w2) && nearby(h1, h2);
    return nearby(w1, h2) && nearby(h1, w2);
}

WORD Ddd_FindOptionByValue(int mode, DddReader* main, DddReader* secondary, const DddSetting* setting,
                           const void* value, WORD* kind, DddValue** option) {
    if (option) *option = nullptr;
    if (!setting || !option || !isSettingKind(setting->head.kind)) return kDddBad;
    WORD optionKind = setting->head.kind == 3 ? 13 : 14;
    for (WORD i = 0; i < setting->options.count; ++i) {
        DddValue* v = nullptr;
        // The option table holds the option records' identifiers, as the file format gives them.
        WORD r = Ddd_GetRecord(mode, main, secondary, optionKind, setting->options.items[i], 0, &v);
        if (r) return r;
        if (valueEquals(reinterpret_cast<DddOption*>(v)->value, value)) {
            *option = v;
            if (kind) *kind = optionKind;
            return kDddOk;
        }
        freeRecord(v);
    }
    return kDddNotFound;
}

WORD Ddd_QuerySetting(int mode, DddReader* main, DddReader* secondary, WORD id, const void* value, WORD* kind,
                      DddValue** record) {
    if (!record) return kDddBad;
    *record = nullptr;
    // Only the record-numbering IDs take their identifier from the value, as 16 bits; others
    // read it by the option's own width.
    WORD value16 = (value && id >= 0x8001) ? load<WORD>(value) : 0;
    SettingRecordRef ref = SettingId_Classify(id, value16);
    if (ref.kind == 1) {
        // The header answers with its model name rather than a record.
        DddHeaderRecord* header = nullptr;
        WORD r = Ddd_ReadHeader(main, &header);
        if (r) return r;
        WCHAR* name = Mem_DupText(header->modelName);
        DddValue* h = &header->head;
        DddValue_Free(&h, 1);
        if (!name) return kDddNoMemory;
        *record = reinterpret_cast<DddValue*>(name);
        if (kind) *kind = 1;
        return kDddOk;
    }
    DddValue* v = nullptr;
    WORD r = Ddd_GetRecord(mode, main, secondary, ref.kind, ref.id, 0, &v);
    if (r) return r;
    if (isSettingKind(ref.kind) && value) {
        r = Ddd_FindOptionByValue(mode, main, secondary, reinterpret_cast<DddSetting*>(v), value, kind, record);
        freeRecord(v);
        return r;
    }
    *record = v;
    if (kind) *kind = ref.kind;
    return kDddOk;
}

WORD Ddd_GetSettingOption(int mode, int useDefault, DddReader* main, DddReader* secondary, const DddSetting* setting,
                          WORD n, WORD* kind, DddValue** option) {
    if (option) *option = nullptr;
    if (!setting || !option || !isSettingKind(setting->head.kind)) return kDddBad;
    WORD number = useDefault ? setting->defaultOption : n;
    if (!number || number > setting->options.count) return kDddNotFound;
    WORD optionKind = setting->head.kind == 3 ? 13 : 14;
    WORD r = Ddd_GetRecord(mode, main, secondary, optionKind, setting->options.items[number - 1], 0, option);
    if (!r && kind) *kind = optionKind;
    return r;
}

WORD Ddd_QuerySettingOption(int mode, DddReader* main, DddReader* secondary, WORD id, WORD n, WORD* kind,
                            DddValue** record) {
    if (!record) return kDddBad;
    *record = nullptr;
    if (!n) return kDddBad;
    SettingRecordRef ref = SettingId_Classify(id, 0);
    if (isSettingKind(ref.kind)) {
        DddValue* v = nullptr;
        WORD r = Ddd_GetRecord(mode, main, secondary, ref.kind, ref.id, 0, &v);
        if (r) return r;
        r = Ddd_GetSettingOption(mode, 0, main, secondary, reinterpret_cast<DddSetting*>(v), n, kind, record);
        freeRecord(v);
        return r;
    }
    if (ref.kind == 5 || ref.kind == 6 || ref.kind == 10) {
        WORD r = Ddd_GetRecordById(mode, main, secondary, ref.kind, n, record);
        if (!r && kind) *kind = ref.kind;
        return r;
    }
    return kDddNotFound;
}

WORD Ddd_GetLinkedRecord(int mode, DddReader* main, DddReader* secondary, const DddValue* option, WORD* kind,
                         DddValue** record) {
    if (record) *record = nullptr;
    if (!option || !record || !isOptionKind(option->kind)) return kDddBad;
    auto* o = reinterpret_cast<const DddOption*>(option);
    if (!o->linkKind) return kDddNotFound;
    WORD r = Ddd_GetRecord(mode, main, secondary, o->linkKind, o->linkId, 0, record);
    if (!r && kind) *kind = o->linkKind;
    return r;
}

const WCHAR* DddValue_GetText(const DddValue* record) {
    if (!record) return nullptr;
    switch (record->kind) {
        case 3: case 4: return reinterpret_cast<const DddSetting*>(record)->name;
        case 5: case 6: return reinterpret_cast<const DddSizeRanges*>(record)->name;
        case 10: return reinterpret_cast<const DddPaper*>(record)->name;
        case 11: return reinterpret_cast<const DddFont*>(record)->name;
        case 13: case 14: return reinterpret_cast<const DddOption*>(record)->name;
        default: return nullptr;
    }
}

WORD Ddd_GetSettingText(DddReader* main, DddReader* secondary, WORD id, const void* value, WCHAR** text) {
    if (!text) return kDddBad;
    *text = nullptr;
    WORD kind = 0;
    DddValue* record = nullptr;
    WORD r = Ddd_QuerySetting(0, main, secondary, id, value, &kind, &record);
    if (r) return r;
    if (kind == 1) {
        *text = reinterpret_cast<WCHAR*>(record);
        return kDddOk;
    }
    const WCHAR* name = DddValue_GetText(record);
    *text = name ? Mem_DupText(name) : nullptr;
    freeRecord(record);
    if (!name) return kDddNotFound;
    return *text ? kDddOk : kDddNoMemory;
}

WORD Ddd_GetDefaultValue(DddReader* main, DddReader* secondary, WORD id, void** value, BYTE* type) {
    if (!value || !type) return kDddBad;
    *value = nullptr;
    *type = 0;
    DddSetting* setting = nullptr;
    WORD r = readSetting(0, main, secondary, id, &setting, nullptr);
    if (r) return r;
    DddValue* option = nullptr;
    r = Ddd_GetSettingOption(0, 1, main, secondary, setting, 0, nullptr, &option);
    DddValue* s = &setting->head;
    freeRecord(s);
    if (r) return r;
    const DddTypedValue& v = reinterpret_cast<DddOption*>(option)->value;
    void* copy = copyValue(v);
    BYTE t = v.kind;
    freeRecord(option);
    if (!copy) return kDddNoMemory;
    *value = copy;
    *type = t;
    return kDddOk;
}

WORD Ddd_GetSettingValue(DddReader* main, DddReader* secondary, WORD id, void** value, BYTE* type) {
    WORD r = Ddd_GetDefaultValue(main, secondary, id, value, type);
    if (r) return r;
    DddHandle view{};
    view.main = main;
    view.secondary = secondary;
    DWORD caps[2] = {0, 0};
    // An unreadable capability entry leaves both words zero: no capability.
    (void)Ddd_GetCapabilityBits(&view, caps);
    SIZE_T size = Mem_GetSize(*value);
    auto setByte = [&](BYTE b) {
        if (size >= 1) *static_cast<BYTE*>(*value) = b;
    };
    switch (id) {
        case 8: case 327: case 1824:
            if (CapBits_Test(caps, CapBit(kCapCountryPaper)) && Locale_GetPaperRegion(1) == 1 && size >= 2) {
                WORD v = id == 327 ? 3 : 1;
                std::memcpy(*value, &v, 2);
            }
            break;
        case 4356:
            if (CapBits_Test(caps, CapBit(kCapRegionalPaperSet))) {
                int answer = Locale_GetRegionClass(CapBits_Test(caps, CapBit(kCapRegionClassFolded)));
                if (answer != kNoLocale) setByte(BYTE(answer));
            }
            break;
        case 4358:
            if (CapBits_Test(caps, CapBit(kCapRegional8K16K))) {
                int answer = Locale_GetRegionClass2();
                if (answer != kNoLocale) setByte(BYTE(answer));
            }
            break;
        case 1829: {
            WCHAR* folder = Path_GetSpecialFolderSlash();
            if (folder) {
                Mem_Free(*value);
                *value = folder;
                *type = 6;
            }
            break;
        }
        case 1804: {
            SHORT language = 0;
            if (ResString_GetLanguageId(&language) && language != 1041) setByte(1);
            break;
        }
        default: break;
    }
    return kDddOk;
}

WORD Ddd_GetOptionValue(DddReader* main, DddReader* secondary, WORD id, WORD n, WCHAR** name, void** value,
                        BYTE* type) {
    if (!name || !value || !type) return kDddBad;
    *name = nullptr;
    *value = nullptr;
    *type = 0;
    DddValue* option = nullptr;
    WORD r = Ddd_QuerySettingOption(0, main, secondary, id, n, nullptr, &option);
    if (r) return r;
    if (!isOptionKind(option->kind)) {
        freeRecord(option);
        return kDddBad;
    }
    auto* o = reinterpret_cast<DddOption*>(option);
    *name = Mem_DupText(o->name);
    *value = copyValue(o->value);
    *type = o->value.kind;
    freeRecord(option);
    if ((!*name) || !*value) {
        Mem_Free(*name);
        Mem_Free(*value);
        *name = nullptr;
        *value = nullptr;
        *type = 0;
        return kDddNoMemory;
    }
    return kDddOk;
}

WORD Ddd_GetMaxCopies(DddReader* reader) { return reader ? WORD(Ddd_GetNumber(reader, kEntryMaxCopies, 2, 0)) : 0; }

int Ddd_IsSettingBitClear(DddReader* main, DddReader* /*secondary*/, WORD id) {
    int bit = SettingId_ToMaskBit(id);
    if (bit < 0 || !main) return 1;
    DWORD mask = 0;
    if (Ddd_ReadEntry(main, kEntryHiddenSettings, 4, 0, &mask)) return 1;
    return (mask >> bit) & 1 ? 0 : 1;
}

WORD DddValue_GetFixedText(const DddValue* record, WORD* attribute) {
    if (!record || !attribute) return kDddBad;
    DWORD format = Ddd_CurrentFormatVersion();
    switch (record->kind) {
        case 10:
            if (format < 1280) return kDddBad;
            *attribute = reinterpret_cast<const DddPaper*>(record)->attribute;
            return kDddOk;
        case 15:
            if (format < 1280) return kDddBad;
            *attribute = reinterpret_cast<const DddCommand*>(record)->flags;
            return kDddOk;
        case 11:
            if (format < 256) return kDddBad;
            *attribute = reinterpret_cast<const DddFont*>(record)->attribute;
            return kDddOk;
        case 22:
            if (format < 4096) return kDddBad;
            *attribute = reinterpret_cast<const DddStringList*>(record)->attribute;
            return kDddOk;
        default: return kDddBad;
    }
}

WORD DddValue_GetType19Flag(const DddValue* record, BYTE* flag) {
    if (!record || !flag || record->kind != 19) return kDddBad;
    if (Ddd_CurrentFormatVersion() < 512) return kDddBad;
    *flag = reinterpret_cast<const DddFlagged*>(record)->flag;
    return kDddOk;
}

// --- on an open description ---

int Feature_GetValue(DddHandle* handle, WORD id, UINT64* value, BYTE* type, int* err) {
    setErr(err, 0);
    if (!handle || !value || !type) {
        setErr(err, 1);
        return 0;
    }
    void* got = nullptr;
    BYTE t = 0;
    WORD r = Ddd_GetSettingValue(handle->main, handle->secondary, id, &got, &t);
    if (r) {
        setErr(err, mapErr(r));
        return 0;
    }
    *type = t;
    if (t == 6) {
        *value = reinterpret_cast<UINT64>(got);
        return 1;
    }
    // Everything but a text fits the caller's 32-bit slot.
    DWORD slot = 0;
    SIZE_T n = Mem_GetSize(got);
    std::memcpy(&slot, got, n < 4 ? n : 4);
    if (t == 2) slot = DWORD(LONG(load<SHORT>(&slot)));
    *value = slot;
    Mem_Free(got);
    return 1;
}

void Feature_FreeValue(void* value, BYTE type) {
    if (type == 6) Mem_Free(value);
}

int Feature_IsChoice(DddHandle* handle, WORD id, const void* value) {
    if (!handle || !value) return 0;
    WORD kind = 0;
    DddValue* option = nullptr;
    SettingRecordRef ref = SettingId_Classify(id, 0);
    if (!isSettingKind(ref.kind)) return 0;
    if (Ddd_QuerySetting(0, handle->main, handle->secondary, id, value, &kind, &option)) return 0;
    freeRecord(option);
    return 1;
}

DddValue* Feature_GetLinkedRecord(DddHandle* handle, WORD id, const void* value, WORD* kind, int* err) {
    setErr(err, 0);
    if (!handle || !value) {
        setErr(err, 1);
        return nullptr;
    }
    SettingRecordRef ref = SettingId_Classify(id, 0);
    if (!isSettingKind(ref.kind)) {
        setErr(err, 1);
        return nullptr;
    }
    DddValue* option = nullptr;
    WORD r = Ddd_QuerySetting(0, handle->main, handle->secondary, id, value, nullptr, &option);
    DddValue* linked = nullptr;
    if (!r) r = Ddd_GetLinkedRecord(0, handle->main, handle->secondary, option, kind, &linked);
    freeRecord(option);
    if (r) setErr(err, mapErr(r));
    return linked;
}

static int paperSizes(DddValue* paper, LONG* width, LONG* height, LONG* width2, LONG* height2, int* err) {
    const DddPaper* p = asPaper(paper);
    if (!p) {
        setErr(err, 1);
        return 0;
    }
    if (width) *width = p->slots[0][0].a;
    if (height) *height = p->slots[0][0].b;
    if (width2) *width2 = p->slots[0][1].a;
    if (height2) *height2 = p->slots[0][1].b;
    return 1;
}

int Feature_GetPaperSize(DddHandle* handle, WORD id, const void* value, LONG* width, LONG* height, LONG* width2,
                         LONG* height2, int* err) {
    DddValue* paper = Feature_GetLinkedRecord(handle, id, value, nullptr, err);
    if (!paper) return 0;
    int ok = paperSizes(paper, width, height, width2, height2, err);
    freeRecord(paper);
    return ok;
}

static DddValue* defaultLinked(DddHandle* handle, WORD id, int* err) {
    setErr(err, 0);
    if (!handle) {
        setErr(err, 1);
        return nullptr;
    }
    DddSetting* setting = nullptr;
    WORD r = readSetting(0, handle->main, handle->secondary, id, &setting, nullptr);
    DddValue* option = nullptr;
    DddValue* linked = nullptr;
    if (!r) r = Ddd_GetSettingOption(0, 1, handle->main, handle->secondary, setting, 0, nullptr, &option);
    if (!r) r = Ddd_GetLinkedRecord(0, handle->main, handle->secondary, option, nullptr, &linked);
    DddValue* s = setting ? &setting->head : nullptr;
    freeRecord(s);
    freeRecord(option);
    if (r) setErr(err, mapErr(r));
    return linked;
}

int Feature_GetDefaultPaperSize(DddHandle* handle, WORD id, LONG* width, LONG* height, int* err) {
    DddValue* paper = defaultLinked(handle, id, err);
    if (!paper) return 0;
    int ok = paperSizes(paper, width, height, nullptr, nullptr, err);
    freeRecord(paper);
    return ok;
}

WCHAR* Feature_GetDefaultName(DddHandle* handle, WORD id, int* err) {
    DddValue* linked = defaultLinked(handle, id, err);
    if (!linked) return nullptr;
    const WCHAR* name = DddValue_GetText(linked);
    WCHAR* copy = name ? Mem_DupText(name) : nullptr;
    if (!copy) setErr(err, name ? 3 : 2);
    freeRecord(linked);
    return copy;
}

int Paper_FindOption(DddHandle* handle, WORD id, int mode, const PaperInfo* query, PaperInfo* found, int* err) {
    setErr(err, 0);
    if (found) *found = PaperInfo{};
    if (!handle || !query || !found || mode < 1 || mode > 3 || (mode == 3 && !query->name)) {
        setErr(err, 1);
        return 0;
    }
    DddSetting* setting = nullptr;
    WORD r = readSetting(0, handle->main, handle->secondary, id, &setting, nullptr);
    if (r) {
        setErr(err, mapErr(r));
        return 0;
    }
    int result = 0;
    setErr(err, 2);
    for (WORD n = 1; n <= setting->options.count && !result; ++n) {
        DddValue* option = nullptr;
        DddValue* linked = nullptr;
        r = Ddd_GetSettingOption(0, 0, handle->main, handle->secondary, setting, n, nullptr, &option);
        if (!r) r = Ddd_GetLinkedRecord(0, handle->main, handle->secondary, option, nullptr, &linked);
        freeRecord(option);
        if (r == kDddNoMemory) {
            setErr(err, 3);
            break;
        }
        const DddPaper* p = asPaper(linked);
        if (p) {
            LONG w = p->slots[0][0].a, h = p->slots[0][0].b;
            bool match = (mode == 1 && p->head.id == query->code) ||
                         (mode == 2 && Size_Match(query->width, query->height, w, h)) ||
                         (mode == 3 && p->name &&
                          wcslen(p->name) == wcslen(query->name) &&
                          !std::memcmp(p->name, query->name, wcslen(p->name) * sizeof(WCHAR)));
            if (match) {
                found->code = p->head.id;
                found->width = w;
                found->height = h;
                found->name = Mem_DupText(p->name);
                if (p->name && !found->name) {
                    setErr(err, 3);
                } else {
                    setErr(err, 0);
                    result = 1;
                }
            }
        }
        freeRecord(linked);
    }
    DddValue* s = &setting->head;
    freeRecord(s);
    return result;
}

void PaperInfo_Free(PaperInfo* info) {
    if (!info) return;
    Mem_Free(info->name);
    info->name = nullptr;
}

int Paper_GetCustomRange(DddHandle* handle, WORD id, LONG* minWidth, LONG* minHeight, LONG* maxWidth,
                         LONG* maxHeight) {
    if (!handle) return 0;
    DddValue* v = nullptr;
    if (Ddd_GetRecord(0, handle->main, handle->secondary, 10, id, 0, &v)) return 0;
    const DddPaper* p = asPaper(v);
    if (!p) {
        freeRecord(v);
        return 0;
    }
    LONG offW = p->slots[1][0].a + p->slots[1][1].a, offH = p->slots[1][0].b + p->slots[1][1].b;
    if (minWidth) *minWidth = p->slots[2][0].a + offW;
    if (minHeight) *minHeight = p->slots[2][0].b + offH;
    if (maxWidth) *maxWidth = p->slots[2][1].a + offW;
    if (maxHeight) *maxHeight = p->slots[2][1].b + offH;
    freeRecord(v);
    return 1;
}
