// The feature groups, their handlers, and the defaults filler.
#include "feature_defaults.h"

#include <cstring>
#include <vector>

#include <dmatable.h>

#include "ddd_settings.h"
#include "drvdma.h"
#include "res_strings.h"
#include "drvmem.h"
#include "drvservices.h"
#include "paper_list.h"
#include "profile_rules.h"
#include "setting_names.h"
#include "stamp_defaults.h"
#include "wtext.h"

namespace {

constexpr WORD kAll = 0xF;
constexpr WORD kDriverVersion = 20752, kSpecVersion = 1025, kPublicSize = 220, kPrivateSize = 1328;

template <typename T>
T load(const void* p) {
    T v{};
    if (p) std::memcpy(&v, p, sizeof v);
    return v;
}

int answerNumber(FeatureRequest* b, WORD type, UINT64 v) {
    b->type = type;
    b->size = INT32(Value_Size(nullptr, type, -1));
    b->number = v;
    return 1;
}

int answerText(FeatureRequest* b, const WCHAR* text, size_t bufferBytes, size_t maxUnits, INT32 size) {
    size_t units = bufferBytes / sizeof(WCHAR);
    auto* s = static_cast<WCHAR*>(Mem_Alloc(bufferBytes));
    if (!s) return 0;
    size_t n = text ? wcslen(text) : 0;
    if (n > maxUnits) n = maxUnits;
    if (n >= units) n = units - 1;
    if (n) std::memcpy(s, text, n * sizeof(WCHAR));
    b->type = 6;
    b->pointer = s;
    b->size = size >= 0 ? size : INT32(n * 2 + 2);
    return 1;
}

DWORD defaultOf(DddHandle* h, WORD id) {
    UINT64 v = 0;
    BYTE t = 0;
    int err = 0;
    if (!Feature_GetValue(h, id, &v, &t, &err)) return 0xFFFFFFFF;
    if (t == 6) {
        Feature_FreeValue(reinterpret_cast<void*>(v), t);
        return 0xFFFFFFFF;
    }
    return DWORD(v);
}

// The stored value as read for the validity checks: the block's value is a 64-bit slot.
LONG stored(const FeatureRequest* b) { return b->value ? LONG(load<INT64>(b->value)) : 0; }
LONG storedShort(const FeatureRequest* b) { return b->value ? LONG(SHORT(load<UINT64>(b->value))) : 0; }

int icmValid(const FeatureRequest* b) {
    WORD code = 0;
    if (Os_GetPlatformCode(&code) != 1) return 0;
    if (code == 257 || code == 513) return 1;
    LONG v = stored(b) & 0xFFFFFFFF;
    return v >= 1 && v <= 4;
}

// List answers: a new copy of the item's text, and its value.
int answerItem(FeatureRequest* b, const WCHAR* text, WORD type, UINT64 value) {
    b->itemText = Mem_DupText(text ? text : WTEXT(""));
    if (!b->itemText) return 0;
    b->itemType = type;
    b->itemValue = value;
    return 1;
}

int answerTextItem(FeatureRequest* b, const WCHAR* text, const WCHAR* value) {
    WCHAR* copy = Mem_DupText(value ? value : WTEXT(""));
    if (!copy || !answerItem(b, text, 6, reinterpret_cast<UINT64>(copy))) {
        Mem_Free(copy);
        return 0;
    }
    return 1;
}

int answerShape(FeatureRequest* b, WORD kind, WORD count) {
    b->controlKind = kind;
    b->itemCount = count;
    return 1;
}

// The n-th (0-based) text of a zero-separated list of `count` texts, or null.
const WCHAR* nthText(const WCHAR* list, WORD count, WORD n) {
    if (!list || n >= count) return nullptr;
    for (; n; --n) list += wcslen(list) + 1;
    return list;
}

constexpr WORD kListKind = 2, kRangeKind = 4;
constexpr WORD kUserPaperSlots = 20;  // the user paper slots of each run
constexpr UINT kStrNoStamp = 426;

int paperShape(DddHandle* h, FeatureRequest* b) {
    if (!h) return 0;
    DddValue* v = nullptr;
    if (Ddd_GetRecord(0, h->main, h->secondary, 4, 8, 0, &v)) return 0;
    auto* setting = reinterpret_cast<DddSetting*>(v);
    WORD count = setting->options.count;
    if (PaperList_Has(h)) (void)PaperList_Count(h, &count, 3);  // the list is there: the count cannot fail
    b->itemText = Mem_DupText(setting->name ? setting->name : WTEXT(""));
    int r = b->itemText ? answerShape(b, setting->controlKind, count) : 0;
    DddValue_Free(&v, -1);
    return r;
}

int paperItem(DddHandle* h, FeatureRequest* b) {
    if (!h) return 0;
    if (PaperList_Has(h)) {
        const WCHAR* name = nullptr;
        WORD code = 0;
        if (PaperList_GetItemAt(h, b->itemIndex, 3, &name) != 1 || PaperList_GetItemAt(h, b->itemIndex, 1, &code) != 1)
            return 0;
        return answerItem(b, name, 2, code);
    }
    WCHAR* name = nullptr;
    void* value = nullptr;
    BYTE type = 0;
    if (Ddd_GetOptionValue(h->main, h->secondary, 8, WORD(b->itemIndex + 1), &name, &value, &type)) return 0;
    int r = 0;
    if (type == 6) {
        r = answerTextItem(b, name, static_cast<const WCHAR*>(value));
    } else {
        UINT64 number = 0;
        const DWORD bytes = Value_Size(nullptr, type, -1);
        std::memcpy(&number, value, bytes <= 8 ? bytes : 8);
        r = answerItem(b, name, type, number);
    }
    Mem_Free(name);
    Mem_Free(value);
    return r;
}

int copiesItem(DddHandle* h, FeatureRequest* b) {
    const WORD values[3] = {1, WORD(h ? Ddd_GetMaxCopies(h->main) : 0), 1};
    if (b->itemIndex >= 3) return 0;
    WCHAR text[32];
    const SHORT v = SHORT(values[b->itemIndex]);
    return answerItem(b, Value_FormatNumber(2, &v, text), 2, values[b->itemIndex]);
}

int stampItem(FeatureRequest* b) {
    if (b->itemIndex == 0) {
        WCHAR text[64] = {};
        if (!b->resources || LoadStringW(b->resources, kStrNoStamp, text, 64) <= 0) return 0;
        return answerTextItem(b, text, WTEXT(""));
    }
    const WCHAR* name = nthText(b->stampNames, b->stampCount, WORD(b->itemIndex - 1));
    return name ? answerTextItem(b, name, name) : 0;
}

int stringItem(FeatureRequest* b) {
    if (!b->strings || b->itemIndex >= b->stringCount || !b->strings[b->itemIndex]) return 0;
    return answerTextItem(b, b->strings[b->itemIndex], b->strings[b->itemIndex]);
}

int handle(DddHandle* h, WORD request, WORD id, FeatureRequest* b) {
    if (!b) return 0;
    const bool check = request == kReqValid || request == kReqMerge;
    switch (id) {
        case 0x08:
            if (request == kReqShape) return paperShape(h, b);
            if (request == kReqItem) return paperItem(h, b);
            return 0;
        case 0x01:
            if (request == kReqDefault) return answerText(b, b->deviceName ? b->deviceName : WTEXT(""), 64, 31, -1);
            return 0;
        case 0x02:
            if (request == kReqDefault) return answerNumber(b, 3, kSpecVersion);
            return check && WORD(stored(b)) == kSpecVersion;
        case 0x04:
            if (request == kReqDefault) return answerNumber(b, 3, kPublicSize);
            if (check) {
                WORD v = WORD(stored(b));
                return v == 220 || v == 212 || v == 1548;
            }
            return 0;
        case 0x05:
            if (request == kReqDefault) return answerNumber(b, 3, kPrivateSize);
            if (check) {
                WORD v = WORD(stored(b));
                return v == 1328 || v == 5236;
            }
            return 0;
        case 0x06: {
            if (request != kReqDefault) return 0;
            DWORD fields = 0;
            if (!Devmode_ComputeFields(h, &fields, 1)) return 0;
            return answerNumber(b, 5, fields);
        }
        case 0x07: return check && (storedShort(b) == 1 || storedShort(b) == 2);
        case 0x09: case 0x0A: {
            if (request != kReqDefault) return 0;
            LONG w = 0, ht = 0;
            int err = 0;
            if (!Feature_GetDefaultPaperSize(h, 8, &w, &ht, &err)) return 0;
            return answerNumber(b, 2, UINT64(UINT16(SHORT(id == 0x09 ? ht : w))));
        }
        case 0x0B: return check && storedShort(b) > 0;
        case 0x0C:
            if (request == kReqDefault) return answerNumber(b, 2, 1);
            if (request == kReqValid) return storedShort(b) >= 1 && storedShort(b) <= (h ? Ddd_GetMaxCopies(h->main) : 0);
            if (request == kReqMerge) return storedShort(b) > 0;
            if (request == kReqShape) return answerShape(b, kRangeKind, 3);
            if (request == kReqItem) return copiesItem(h, b);
            return 0;
        case 0x0D: return request == kReqMerge && storedShort(b) > 0;
        case 0x0F:
            if (request == kReqDefault) {
                const bool mono = defaultOf(h, kFidColorMode) == 1 && defaultOf(h, kFidColorPairSecond) == 1;
                return answerNumber(b, 2, mono ? 1 : 2);
            }
            return check && (storedShort(b) == 1 || storedShort(b) == 2);
        case 0x10: return request == kReqMerge && storedShort(b) >= 1 && storedShort(b) <= 3;
        case 0x11: return check && storedShort(b) >= 1 && storedShort(b) <= 4;
        case 0x12: return check && (storedShort(b) == 0 || storedShort(b) == 1);
        case 0x13: {
            if (request != kReqDefault) return 0;
            int err = 0;
            WCHAR* name = Feature_GetDefaultName(h, 8, &err);
            if (!name) return 0;
            b->type = 6;
            b->pointer = name;
            b->size = INT32(wcslen(name) * 2 + 2);
            return 1;
        }
        case 0x16: case 0x17:
            if (request == kReqDefault && id == 0x16) return answerNumber(b, 5, 1);
            return check && icmValid(b);
        case 0x18: case 0x19: return request == kReqMerge;
        case kFidDevmodeRevision: case kFidBlockRevision:
            if (request == kReqDefault) return answerNumber(b, 3, 4098);
            return check && WORD(stored(b)) == 4098;
        case kFidModelName: {
            int err = 0;
            WCHAR* model = Ddd_GetHeaderName(h, &err);
            if (!model) return 0;
            int r = 0;
            if (request == kReqDefault) {
                b->type = 6;
                b->pointer = model;
                b->size = INT32(wcslen(model) * 2 + 2);
                return 1;
            }
            if (check && b->value) {
                const WCHAR* text = reinterpret_cast<const WCHAR*>(load<UINT64>(b->value));
                r = text && !std::memcmp(text, model, (wcslen(model) + 1) * sizeof(WCHAR));
            }
            Mem_Free(model);
            return r;
        }
        case kFidStampName:
            if (request == kReqDefault) return answerText(b, WTEXT(""), 66, 0, 66);
            if (request == kReqShape) return answerShape(b, kListKind, WORD(b->stampCount + 1));
            if (request == kReqItem) return stampItem(b);
            return 0;
        case kFidFontFaceName:
            if (request == kReqDefault) return answerText(b, WTEXT(""), 64, 0, 64);
            if (request == kReqShape) return b->stringCount ? answerShape(b, kListKind, b->stringCount) : 0;
            if (request == kReqItem) return stringItem(b);
            return 0;
        case kFidStampFont: {
            if (request != kReqDefault) return 0;
            auto* font = static_cast<LOGFONTW*>(Mem_Alloc(sizeof(LOGFONTW)));
            if (!font) return 0;
            Stamp_InitDefault(font);
            b->type = 9;
            b->pointer = font;
            b->size = 92;
            return 1;
        }
        case kFidStampFontFaceName: {
            if (request == kReqShape) return b->stringCount ? answerShape(b, kListKind, b->stringCount) : 0;
            if (request == kReqItem) return stringItem(b);
            if (request != kReqDefault) return 0;
            LOGFONTW font;
            Stamp_InitDefault(&font);
            return answerText(b, font.lfFaceName, 64, 31, 64);
        }
        default: break;
    }
    if (id >= kFidUserPaperWidth && id < kFidUserPaperHeight + kUserPaperSlots && request == kReqDefault) {
        WORD a4 = 9;
        LONG w = 0, ht = 0, w2 = 0, h2 = 0;
        int err = 0;
        if (!Feature_GetPaperSize(h, 8, &a4, &w, &ht, &w2, &h2, &err)) return 0;
        return answerNumber(b, 3, WORD(id < kFidUserPaperWidth + kUserPaperSlots ? w : ht));
    }
    if (id >= kFidUserPaperName && id < kFidUserPaperName + kUserPaperSlots && request == kReqDefault) {
        WCHAR name[kCustomPaperNameUnits];
        if (!ResString_CustomPaperName(WORD(id - kFidUserPaperName), name)) return 0;
        return answerText(b, name, 64, 31, -1);
    }
    return 0;
}

constexpr FeatureStatic kVersion = {1, 3, -1, kDriverVersion};
constexpr FeatureStatic kBlockSize = {1, 3, -1, 4736};
constexpr FeatureStatic kZeroByte = {1, 8, -1, 0};

constexpr FeatureHandler kCallAll = {nullptr, handle, kAll};
constexpr FeatureHandler kCallChecks = {nullptr, handle, kReqValid};  // requests 2 and 16
constexpr FeatureHandler kCallMerge = {nullptr, handle, 0};           // request 16 only
constexpr FeatureHandler kCallList = {nullptr, handle, 0xC};          // requests 4 and 8
constexpr FeatureHandler kStaticVersion = {&kVersion, nullptr, kAll};
constexpr FeatureHandler kStaticBlockSize = {&kBlockSize, nullptr, kAll};
constexpr FeatureHandler kStaticZero = {&kZeroByte, nullptr, 0};

// A byte setting known only as one whose static default is 0 and whose requests all go to the
// description.
constexpr WORD kStaticZeroByteId = 0x1CF;

const FeatureHandler* handlerOf(WORD id) {
    switch (id) {
        case 0x01: case 0x02: case 0x04: case 0x05: case 0x06: case 0x09: case 0x0A: case 0x0C: case 0x0F:
        case 0x13: case 0x16: case kFidDevmodeRevision: case kFidBlockRevision: case kFidModelName: case kFidStampName:
        case kFidFontFaceName: case kFidStampFont: case kFidStampFontFaceName:
            return &kCallAll;
        case 0x03: case kFidDevmodeFormat: case kFidNdevVersion: case kFidBlockFormat: return &kStaticVersion;
        case kFidBlockLength: return &kStaticBlockSize;
        case 0x07: case 0x0B: case 0x11: case 0x12: case 0x17: return &kCallChecks;
        case 0x0D: case 0x10: case 0x18: case 0x19: return &kCallMerge;
        case 0x08: return &kCallList;
        case kFidPerUserMode: case kStaticZeroByteId: return &kStaticZero;
        default: break;
    }
    if (id >= kFidUserPaperWidth && id < kFidUserPaperName + kUserPaperSlots) return &kCallAll;
    return nullptr;
}

struct Run {
    WORD first, last;
};
struct GroupSpec {
    WORD rangeFirst, rangeLast;
    int store;
    std::vector<Run> runs;
};

// In the order the handler lookup visits them; the filler goes by group number.
// check-driver-numbers: table begin (the groups' lookup ranges and the runs of IDs they list)
const GroupSpec kGroups[12] = {
    /*0*/ {0x1001, 0x110A, 2, {{0x1001, 0x1040}, {0x1101, 0x110A}}},
    /*1*/ {0x1201, 0x1220, 2, {{0x1201, 0x1220}}},
    /*2*/ {0x1401, 0x1453, 2, {{0x1401, 0x1401}, {0x1403, 0x1403}, {0x1405, 0x1407}, {0x1409, 0x140C},
                               {0x140E, 0x1412}, {0x1415, 0x141E}, {0x1420, 0x1453}}},
    /*3*/ {0x1601, 0x2014, 2, {{0x2009, 0x200F}, {0x1801, 0x180F}, {0x184C, 0x185A}, {0x1810, 0x181E},
                               {0x185B, 0x1869}, {0x181F, 0x182D}, {0x186A, 0x1878}, {0x1901, 0x190A},
                               {0x1701, 0x173C}, {0x2010, 0x2014}}},
    /*4*/ {0x001, 0x019, 0, {{0x01, 0x13}, {0x16, 0x19}}},
    /*5*/ {0x101, 0x12F, 0, {{0x101, 0x120}, {0x123, 0x12F}}},
    /*6*/ {0x130, 0x15F, 0, {{0x131, 0x134}, {0x137, 0x137}, {0x140, 0x148}, {0x14A, 0x150}, {0x152, 0x15A},
                             {0x15C, 0x15F}}},
    /*7*/ {0x160, 0x18F, 0, {{0x160, 0x169}, {0x175, 0x179}, {0x17B, 0x18F}}},
    /*8*/ {0x190, 0x1BF, 0, {{0x190, 0x19E}, {0x1B3, 0x1B9}, {0x1BB, 0x1BF}}},
    /*9*/ {0x1C0, 0x1D1, 0, {{0x1C0, 0x1D1}}},
    /*10*/ {0x501, 0x560, 0, {{0x501, 0x50E}, {0x510, 0x560}}},
    /*11*/ {0x701, 0x749, 1, {{0x701, 0x748}, {0x748, 0x749}}},
};
// check-driver-numbers: table end
constexpr int kLookupOrder[12] = {5, 6, 7, 8, 9, 10, 11, 0, 1, 2, 3, 4};

const std::vector<FeatureEntry>& groupList(int g) {
    static std::vector<FeatureEntry> lists[12];
    static bool built = false;
    if (!built) {
        for (int i = 0; i < 12; ++i)
            for (const Run& r : kGroups[i].runs)
                for (unsigned id = r.first; id <= r.last; ++id) lists[i].push_back({WORD(id), handlerOf(WORD(id))});
        built = true;
    }
    return lists[g];
}

}  // namespace

int FeatureGroup_Get(int group, const FeatureEntry** list, int* count, int* store) {
    if (group < 0 || group > 11) return 0;
    const auto& l = groupList(group);
    if (list) *list = l.data();
    if (count) *count = int(l.size());
    if (store) *store = kGroups[group].store;
    return 1;
}

const FeatureEntry* FeatureHandler_Find(WORD id) {
    for (int g : kLookupOrder) {
        if (id < kGroups[g].rangeFirst || id > kGroups[g].rangeLast) continue;
        for (const FeatureEntry& e : groupList(g))
            if (e.id == id) return &e;
        return nullptr;
    }
    return nullptr;
}

namespace {

// The handler's or the description's default of one entry; the configuration profile's value
// replaces it only for the filler's defaults.
int defaultOf(DddHandle* handle, PrinterDataBlock* printerData, LPCWSTR deviceName, const FeatureEntry* entry,
              bool withProfile, void** value, WORD* type, INT32* size, int* err) {
    if (err) *err = 1;
    if (!entry || !value || !type || !size) return 0;
    *value = nullptr;
    const FeatureHandler* h = entry->handler;
    void* out = nullptr;
    WORD t = 0;
    INT32 n = 0;
    if (h && (h->mask & 1)) {
        if (h->staticDefault && (h->staticDefault->flags & 1)) {
            t = h->staticDefault->type;
            n = h->staticDefault->size >= 0 ? h->staticDefault->size : INT32(Value_Size(nullptr, t, -1));
            out = Mem_Alloc(8);
            if (!out) return 0;
            std::memcpy(out, &h->staticDefault->value, 4);
        } else if (h->callback) {
            FeatureRequest b{};
            b.printerData = printerData;
            b.deviceName = deviceName;
            if (!h->callback(handle, kReqDefault, entry->id, &b)) return 0;
            t = b.type;
            n = b.size;
            if (t == 6 || t == 9) {
                out = b.pointer;
            } else {
                out = Mem_Alloc(8);
                if (!out) return 0;
                std::memcpy(out, &b.number, 8);
            }
        } else {
            return 0;
        }
    } else {
        UINT64 slot = 0;
        BYTE bt = 0;
        int e = 0;
        if (!Feature_GetValue(handle, entry->id, &slot, &bt, &e)) {
            if (err) *err = e == 2 ? 2 : 1;
            return 0;
        }
        t = bt;
        if (t == 6) {
            out = reinterpret_cast<void*>(slot);
        } else {
            out = Mem_Alloc(8);
            if (!out) return 0;
            std::memcpy(out, &slot, 4);
        }
        n = INT32(Value_Size(t == 6 ? static_cast<const void*>(&out) : nullptr, t, -1));
    }
    if (withProfile && handle && handle->cfgProfile && t != 6 && t != 9) {
        DWORD slot = 0;
        if (Profile_GetOverride(entry->id, handle->cfgProfile, &slot, BYTE(t))) std::memcpy(out, &slot, 4);
    }
    *value = out;
    *type = t;
    *size = n;
    if (err) *err = 0;
    return 1;
}

}  // namespace

int Setting_GetDefault(DddHandle* handle, PrinterDataBlock* printerData, LPCWSTR deviceName, const FeatureEntry* entry,
                       void** value, WORD* type, INT32* size, int* err) {
    return defaultOf(handle, printerData, deviceName, entry, true, value, type, size, err);
}

int Setting_GetByHandler(DddHandle* handle, WORD id, WORD* type, INT32* size, void** value) {
    if (value) *value = nullptr;
    const FeatureEntry* entry = FeatureHandler_Find(id);
    if (!entry || !type || !size || !value) return -1;
    int err = 0;
    if (defaultOf(handle, nullptr, nullptr, entry, false, value, type, size, &err)) return 1;
    return err == 2 ? 2 : -1;
}

void Setting_FreeByHandler(WORD id, void* value, WORD type) {
    Setting_FreeHandlerValue(FeatureHandler_Find(id), value, type);
}

int Setting_ApplyHandler(DddHandle* handle, DrvDevmode* devmode, WORD id, PrinterDataBlock* printerData) {
    void* value = nullptr;
    WORD type = 0;
    INT32 size = 0;
    // A setting without a default keeps what the record holds.
    if (Setting_GetByHandler(handle, id, &type, &size, &value) != 1) return 1;
    int ok = Setting_SetValue(id, devmode, printerData, size, type, value);
    Setting_FreeByHandler(id, value, type);
    return ok;
}

int Setting_SetValue(WORD id, DrvDevmode* devmode, PrinterDataBlock* printerData, INT32 size, WORD type,
                     const void* value) {
    if (!value) return 0;
    if (size == -1) size = INT32(Value_Size(type == 6 ? &value : value, type, -1));
    if (type == 6 || type == 9) return DrvDmaSetValue(id, devmode, printerData, type, size, &value) == kDmaOk;
    UINT64 slot = 0;
    std::memcpy(&slot, value, 4);
    WORD r = DrvDmaSetValue(id, devmode, printerData, type, size, &slot);
    if (r != kDmaBadKind) return r == kDmaOk;
    // The description may give a number at another width than the block stores it: write the
    // number at the setting's own kind.
    WORD kind = 0;
    INT32 own = 0;
    UINT64 old = 0;
    if (DrvDmaGetValue(id, devmode, printerData, &kind, &own, &old) != kDmaOk || kind == 6 || kind == 9) return 0;
    UINT64 number = UINT64(UINT32(Value_ReadLong(value, type)));
    return DrvDmaSetValue(id, devmode, printerData, kind, own, &number) == kDmaOk;
}

void Setting_FreeHandlerValue(const FeatureEntry* /*entry*/, void* value, WORD /*type*/) {
    // Every default the filler handles is a block of its own, numbers included.
    Mem_Free(value);
}

int Setting_IsApplicable(DddHandle* handle, WORD id, DrvDevmode* devmode, PrinterDataBlock* printerData, WORD request) {
    const FeatureEntry* e = FeatureHandler_Find(id);
    if (!e) return 0;
    UINT64 value = 0;
    WORD kind = 0;
    INT32 size = 0;
    if (DrvDmaGetValue(id, devmode, printerData, &kind, &size, &value) != kDmaOk) return 0;
    FeatureRequest b{};
    b.value = &value;
    b.devmode = devmode;
    b.printerData = printerData;
    b.type = kind;
    const FeatureHandler* h = e->handler;
    bool toCallback = h && h->callback && (request == kReqMerge || (request == kReqValid && (h->mask & 2)));
    if (toCallback) return h->callback(handle, request, id, &b) ? 1 : 0;
    // Otherwise the description decides: the value must be one of the setting's options.
    if (kind == 6 || kind == 9) return 1;
    return Feature_IsChoice(handle, id, &value);
}

int ResText_LoadItem(HMODULE module, UINT stringId, WORD index, UINT64 value, WORD type, FeatureRequest* block) {
    if (!block) return 0;
    WCHAR text[256] = {};
    if (stringId && LoadStringW(module, stringId + index, text, 256) <= 0) return 0;
    return answerItem(block, text, type, value);
}

int FeatureChoices_Answer(const FeatureStatic* source, WORD request, FeatureRequest* block) {
    const FeatureChoices* c = source ? source->choices : nullptr;
    if (!c || !block) return 0;
    const WORD kind = c->controlKind;
    if (request == kReqShape) {
        switch (kind) {
            case 1: return answerShape(block, kind, 2);
            case 2: return answerShape(block, kind, c->valueCount);
            case 3: return answerShape(block, kind, 1);
            case 4: case 6: return answerShape(block, kind, 3);
            default: return 0;
        }
    }
    if (request != kReqItem) return 0;
    const WORD i = block->itemIndex;
    switch (kind) {
        case 1: return i < 2 ? ResText_LoadItem(block->resources, 0, i, i == 0 ? 1 : 0, source->type, block) : 0;
        case 2:
            return i < c->valueCount && c->values
                       ? ResText_LoadItem(block->resources, c->a, i, c->values[i], source->type, block)
                       : 0;
        case 4: {
            const DWORD values[3] = {c->b, c->a, source->value};
            return i < 3 ? ResText_LoadItem(block->resources, 0, i, values[i], source->type, block) : 0;
        }
        case 6: {
            // The third item of a text list carries no value.
            const DWORD values[3] = {c->b, c->a, 0};
            return i < 3 ? ResText_LoadItem(block->resources, 0, i, values[i], source->type, block) : 0;
        }
        default: return 0;
    }
}

int Feature_AnswerList(DddHandle* handle, WORD id, WORD request, FeatureRequest* block) {
    if (request != kReqShape && request != kReqItem) return -1;
    const FeatureEntry* entry = FeatureHandler_Find(id);
    const FeatureHandler* h = entry ? entry->handler : nullptr;
    const WORD bit = request == kReqShape ? 0x4 : 0x8;
    if (!h || !(h->mask & bit)) return -1;
    // A static choice description answers before the callback.
    const FeatureStatic* s = h->staticDefault;
    if (s && s->choices && (s->flags & bit)) return block && FeatureChoices_Answer(s, request, block) ? 1 : 0;
    if (!h->callback) return -1;
    if (!block) return 0;
    return h->callback(handle, request, id, block) ? 1 : 0;
}

void FeatureRequest_FreeItem(FeatureRequest* block) {
    if (!block) return;
    Mem_Free(block->itemText);
    block->itemText = nullptr;
    if (block->itemType == 6) Mem_Free(reinterpret_cast<void*>(block->itemValue));
    block->itemValue = 0;
    block->itemType = 0;
}

int Devmode_FillDefaults(DddHandle* handle, DrvDevmode* devmode, PrinterDataBlock* printerData, LPCWSTR deviceName) {
    if (devmode) std::memset(devmode, 0, sizeof *devmode);
    if (printerData) std::memset(printerData, 0, sizeof *printerData);
    int result = 1;
    for (int g = 0; g < 12; ++g) {
        const FeatureEntry* list = nullptr;
        int count = 0, store = 0;
        (void)FeatureGroup_Get(g, &list, &count, &store);  // g runs over the known groups only
        if ((store == 2 && !printerData) || (store != 2 && !devmode) || !count) continue;
        for (int i = 0; i < count; ++i) {
            void* value = nullptr;
            WORD type = 0;
            INT32 size = 0;
            int err = 0;
            if (!Setting_GetDefault(handle, printerData, deviceName, &list[i], &value, &type, &size, &err)) {
                if (err == 2) continue;
                result = 0;
                break;
            }
            result = Setting_SetValue(list[i].id, devmode, printerData, size, type, value);
            Setting_FreeHandlerValue(&list[i], value, type);
            if (!result) break;
        }
    }
    return result;
}

int Devmode_ComputeFields(DddHandle* handle, DWORD* fields, int selector) {
    if (!fields) return 0;
    WORD code = 0;
    if (Os_GetPlatformCode(&code) != 1) return 0;
    int column = code == 257 ? 0 : code == 258 ? 1 : code == 513 ? 2 : code == 514 ? 3 : -1;
    if (column < 0) return 0;
    WORD classified = 0;
    int version = Version_Classify(&classified);
    if (version < 0) return 0;
    BYTE entry7 = 0;
    bool entryUsable = handle && !Ddd_ReadEntry(handle->main, 7, 1, 0, &entry7) && entry7 != 0;
    static constexpr struct {
        DWORD bit;
        BYTE cells[4];
    } kRows[] = {
        {0x1, {3, 3, 3, 3}},         {0x2, {3, 3, 3, 3}},         {0x10, {3, 3, 3, 3}},
        {0x100, {3, 3, 3, 3}},       {0x200, {3, 3, 3, 3}},       {0x400, {3, 3, 3, 3}},
        {0x800, {3, 3, 3, 3}},       {0x1000, {3, 3, 3, 3}},      {0x2000, {3, 3, 3, 3}},
        {0x4000, {3, 3, 3, 3}},      {0x8000, {3, 3, 3, 3}},      {0x10000, {0, 0, 3, 3}},
        {0x800000, {7, 7, 7, 7}},    {0x1000000, {7, 7, 7, 7}},   {0x2000000, {7, 7, 7, 7}},
        {0x4000000, {7, 7, 7, 7}},
    };
    DWORD result = 0;
    for (const auto& r : kRows) {
        BYTE cell = r.cells[column];
        if (!(cell & selector)) continue;
        if ((cell & 4) && !(entryUsable && version != 0)) continue;
        result |= r.bit;
    }
    *fields = result;
    return 1;
}

DWORD Value_Size(const void* value, WORD type, INT32 given) {
    if (type == 6) {
        if (given != -1) return DWORD(given);
        const WCHAR* s = value ? load<const WCHAR*>(value) : nullptr;
        return s ? DWORD(wcslen(s) * 2 + 2) : 0;
    }
    return TypedValue_Size(BYTE(type), nullptr);
}

LONG Value_ReadLong(const void* value, WORD type) {
    if (!value) return 0;
    switch (type) {
        case 1: case 4: case 5: case 10: return load<LONG>(value);
        case 2: return load<SHORT>(value);
        case 3: return load<WORD>(value);
        case 8: return load<BYTE>(value);
        default: return 0;
    }
}

SHORT Value_ReadShort(const void* value, WORD type) { return SHORT(Value_ReadLong(value, type)); }

int Value_ReadInt(const void* value, WORD type) { return int(Value_ReadLong(value, type)); }

int Value_Copy(WORD type, void* slot, const void* value) {
    if (!slot || !value) return 0;
    std::memset(slot, 0, 4);
    switch (type) {
        case 1: case 4: case 5: case 10: std::memcpy(slot, value, 4); return 1;
        case 2: case 3: std::memcpy(slot, value, 2); return 1;
        case 8: std::memcpy(slot, value, 1); return 1;
        case 6: std::memcpy(slot, &value, sizeof value); return 1;
        default: return 0;
    }
}

WCHAR* Value_FormatNumber(WORD type, const void* value, WCHAR* buffer) {
    if (!value || !buffer) return nullptr;
    switch (type) {
        case 1: case 2: case 3: case 8: case 10: wsprintfW(buffer, WTEXT("%d"), Value_ReadInt(value, type)); return buffer;
        case 4: case 5: wsprintfW(buffer, WTEXT("%ld"), Value_ReadLong(value, type)); return buffer;
        case 6: {
            auto* s = static_cast<const WCHAR*>(value);
            std::memcpy(buffer, s, (wcslen(s) + 1) * sizeof(WCHAR));
            return buffer;
        }
        default: return nullptr;
    }
}

int Value_Compare(WORD type, const void* a, const void* b) {
    if (!a || !b) return 2;
    auto order = [](auto x, auto y) { return x == y ? 0 : (x > y ? 1 : -1); };
    switch (type) {
        case 1: case 4: case 10: return order(load<INT32>(a), load<INT32>(b));
        case 5: return order(load<UINT32>(a), load<UINT32>(b));
        case 2: return order(load<SHORT>(a), load<SHORT>(b));
        case 3: return order(load<WORD>(a), load<WORD>(b));
        case 8: return order(load<BYTE>(a), load<BYTE>(b));
        case 6: {
            auto* x = static_cast<const WCHAR*>(a);
            auto* y = static_cast<const WCHAR*>(b);
            for (; *x && *x == *y; ++x, ++y) {
            }
            return order(*x, *y);
        }
        default: return 2;
    }
}

int ColorCode_ToRgb(int code, DWORD* rgb, int index) {
    static constexpr DWORD kColors[7] = {0x0033FF, 0x3399FF, 0x00CCFF, 0x658963, 0xCC6633, 0x93518D, 0x000000};
    if (!rgb) return 0;
    int position = index == -1 ? code - 1 : index;
    if (position < 0 || position > 6) return 0;
    *rgb = kColors[position];
    return 1;
}
