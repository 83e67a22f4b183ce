// Loading the device-mode merge profile and the services the device-mode merge uses.
#include "dme_profile.h"

#include <cstring>
#include <vector>

#include "cfg_profile.h"
#include "drvdma.h"
#include "drvhelpers.h"
#include "text_format_args.h"
#include "drvmem.h"
#include "wtext.h"

namespace {

enum : BYTE { kKeyMerge = 1, kKeyMode = 2, kKeyDefault = 4, kKeyWindows = 8 };

const CfgSymbol kFieldsSymbols[] = {
    {WTEXT("ORIENTATION"), 1},        {WTEXT("PAPERSIZE"), 2},         {WTEXT("PAPERLENGTH"), 4},       {WTEXT("PAPERWIDTH"), 8},
    {WTEXT("SCALE"), 16},             {WTEXT("COPIES"), 256},          {WTEXT("DEFAULTSOURCE"), 512},   {WTEXT("PRINTQUALITY"), 1024},
    {WTEXT("COLOR"), 2048},           {WTEXT("DUPLEX"), 4096},         {WTEXT("YRESOLUTION"), 8192},    {WTEXT("TTOPTION"), 16384},
    {WTEXT("COLLATE"), 32768},        {WTEXT("FORMNAME"), 65536},      {WTEXT("ICMMETHOD"), 8388608},   {WTEXT("ICMINTENT"), 16777216},
    {WTEXT("MEDIATYPE"), 33554432},   {WTEXT("DITHERTYPE"), 67108864},
};
const CfgSymbol kCollateSymbols[] = {{WTEXT("COLLATE_TRUE"), 1}, {WTEXT("COLLATE_FALSE"), 0}};
const CfgSymbol kBinSymbols[] = {
    {WTEXT("AUTO"), 7},           {WTEXT("TRAY1"), 1},            {WTEXT("TRAY2"), 3},           {WTEXT("TRAY3"), 2},
    {WTEXT("TRAY4"), 257},        {WTEXT("PRINTER"), 259},        {WTEXT("MANUAL"), 4},          {WTEXT("MANUAL_CONFIRM"), 260},
    {WTEXT("LARGECAPACITY"), 11}, {WTEXT("LARGECAPACITY2"), 268}, {WTEXT("TRAY3_LARGE"), 261},   {WTEXT("TRAY4_LARGE"), 262},
    {WTEXT("INTERPORSER"), 264},  {WTEXT("TRAY2-1"), 265},        {WTEXT("TRAY2-2"), 266},       {WTEXT("TRAY2-3"), 267},
    {WTEXT("TRAY1_LCASSETTE"), 269}, {WTEXT("TRAY2_LCASSETTE"), 270}, {WTEXT("TRAY1_LARGE"), 272}, {WTEXT("TRAY2_LARGE"), 271},
};
const CfgSymbol kMediaSymbols[] = {
    {WTEXT("PAPER_NORMAL"), 0},   {WTEXT("PAPER_THICK"), 1},   {WTEXT("PAPER_SUPERTHICK"), 2}, {WTEXT("PAPER_OHP"), 3},
    {WTEXT("PAPER_DEFINE1"), 13}, {WTEXT("PAPER_DEFINE2"), 14}, {WTEXT("PAPER_DEFINE3"), 15},  {WTEXT("PAPER_DEFINE4"), 16},
    {WTEXT("PAPER_DEFINE5"), 17},
};

// Windows' own values of the default source and media type, as the driver takes them.
const DmePair kBinWindowsMap[] = {
    {7, 7, 0},     {1, 14, 1},    {1, 8, 1},     {1, 9, 1},     {3, 3, 0},     {2, 2, 0},     {257, 257, 0},
    {259, 259, 0}, {4, 4, 0},     {4, 5, 1},     {4, 6, 1},     {4, 11, 1},    {4, 10, 1},    {260, 260, 0},
    {11, 11, 0},   {268, 268, 0}, {261, 261, 0}, {262, 262, 0}, {264, 264, 0}, {265, 265, 0}, {266, 266, 0},
    {267, 267, 0}, {269, 269, 0}, {270, 270, 0}, {272, 272, 0}, {271, 271, 0},
};
const DmePair kMediaWindowsMap[] = {
    {0, 1, 1}, {1, 3, 1}, {2, 2, 0}, {3, 2, 1}, {13, 13, 0}, {14, 14, 0}, {15, 15, 0}, {16, 16, 0}, {17, 17, 0},
};
const DmePair kCollateMap[] = {{0, 0, 0}, {1, 1, 0}};

enum class BuiltIn { None, BitsFromZero, Identity, Collate };

struct FieldDef {
    const WCHAR* name;
    WORD id;
    BYTE keys;
    INT16 merge, defaultValue, mode, windowsValue;
    const CfgSymbol* symbols;
    int symbolCount;
    BuiltIn builtIn;
    const DmePair* windowsMap;
    int windowsCount;
    bool everyLine;  // every line of a symbol key counts, not only the last
};

template <size_t N>
constexpr int countOf(const CfgSymbol (&)[N]) {
    return int(N);
}

const FieldDef kFields[kDmeItemCount] = {
    {WTEXT("fields"), 6, 0, -1, -1, -1, -1, kFieldsSymbols, countOf(kFieldsSymbols), BuiltIn::BitsFromZero, nullptr, 0,
     false},
    {WTEXT("collate"), 18, kKeyMerge | kKeyDefault, 1, 0, -1, -1, kCollateSymbols, countOf(kCollateSymbols),
     BuiltIn::Collate, nullptr, 0, false},
    {WTEXT("resolution"), 14, kKeyMerge | kKeyMode | kKeyDefault, 1, 0, 0, -1, nullptr, 0, BuiltIn::None, nullptr, 0,
     false},
    {WTEXT("bin"), 13, kKeyMerge | kKeyDefault | kKeyWindows, 1, 0, -1, 0, kBinSymbols, countOf(kBinSymbols),
     BuiltIn::Identity, kBinWindowsMap, int(sizeof kBinWindowsMap / sizeof kBinWindowsMap[0]), true},
    {WTEXT("media"), 24, kKeyMerge | kKeyDefault | kKeyWindows, 0, 0, -1, 0, kMediaSymbols, countOf(kMediaSymbols),
     BuiltIn::Identity, kMediaWindowsMap, int(sizeof kMediaWindowsMap / sizeof kMediaWindowsMap[0]), true},
    {WTEXT("color"), 15, kKeyMode, -1, -1, 0, -1, nullptr, 0, BuiltIn::None, nullptr, 0, false},
};

std::vector<DmePair> builtInMap(const FieldDef& f) {
    std::vector<DmePair> map;
    switch (f.builtIn) {
        case BuiltIn::BitsFromZero:
            for (int i = 0; i < f.symbolCount; ++i) map.push_back({f.symbols[i].value, 0, 1});
            break;
        case BuiltIn::Identity:
            for (int i = 0; i < f.symbolCount; ++i) map.push_back({f.symbols[i].value, f.symbols[i].value, 0});
            break;
        case BuiltIn::Collate: map.assign(std::begin(kCollateMap), std::end(kCollateMap)); break;
        case BuiltIn::None: break;
    }
    return map;
}

bool setMap(DmeItem& item, const std::vector<DmePair>& map) {
    auto* pairs = static_cast<DmePair*>(Mem_Alloc((map.size() + 1) * sizeof(DmePair)));
    if (!pairs) return false;
    if (!map.empty()) std::memcpy(pairs, map.data(), map.size() * sizeof(DmePair));
    Mem_Free(item.map);
    item.map = pairs;
    item.mapCount = WORD(map.size());
    return true;
}

// The number of the key "<name>.<key>=" (the last line, or from line n on the first), read as
// decimal or 0x-hexadecimal over the whole value; the matching line number, 0 when none
// matched. *valid tells whether the value was a number.
WORD findNumber(const WCHAR* section, const WCHAR* name, const WCHAR* key, WORD n, int last, DWORD* number,
                bool* valid) {
    *valid = false;
    WCHAR* prefix = Cfg_MakeKey(name, key);
    if (!prefix) return 0;
    WCHAR* value = nullptr;
    WORD line = CfgSection_FindNth(n, last, section, prefix, &value);
    Mem_Free(prefix);
    if (line) *valid = Text_ParseNumber(value, number) == 1;
    Mem_Free(value);
    return line;
}

bool loadItem(const WCHAR* section, const FieldDef& f, DmeItem& item) {
    struct Key {
        BYTE bit;
        const WCHAR* key;
        INT16* target;
    } keys[] = {{kKeyMerge, WTEXT("merge"), &item.merge},
                {kKeyMode, WTEXT("mode"), &item.mode},
                {kKeyDefault, WTEXT("default"), &item.defaultValue},
                {kKeyWindows, WTEXT("WindowsValue"), &item.windowsValue}};
    for (const Key& k : keys) {
        if (!(f.keys & k.bit)) continue;
        DWORD number = 0;
        bool valid = false;
        if (findNumber(section, f.name, k.key, 1, 1, &number, &valid) && valid) {
            *k.target = INT16(number);
            item.loaded = 1;
        }
    }
    std::vector<DmePair> map(item.map, item.map + item.mapCount);
    if (item.windowsValue == 1 && f.windowsMap) map.assign(f.windowsMap, f.windowsMap + f.windowsCount);
    for (int s = 0; s < f.symbolCount; ++s) {
        const INT32 symbol = f.symbols[s].value;
        DWORD number = 0;
        bool valid = false;
        if (!f.everyLine) {
            if (!findNumber(section, f.name, f.symbols[s].symbol, 1, 1, &number, &valid) || !valid) continue;
            item.loaded = 1;
            for (DmePair& p : map)
                if (p.to == symbol) {
                    p.from = INT32(number);
                    break;
                }
            continue;
        }
        for (WORD n = 1; WORD line = findNumber(section, f.name, f.symbols[s].symbol, n, 0, &number, &valid);
             n = WORD(line + 1)) {
            if (!valid) continue;
            item.loaded = 1;
            DmePair* hit = nullptr;
            for (DmePair& p : map)
                if (p.from == INT32(number)) {
                    hit = &p;
                    break;
                }
            if (hit) {
                hit->to = symbol;
                hit->differs = hit->to != hit->from;
            } else {
                map.push_back({symbol, INT32(number), BYTE(symbol != INT32(number))});
            }
        }
    }
    return setMap(item, map);
}

const DmeItem* itemAt(const DmeProfile* profile, WORD index) {
    return profile && index < profile->itemCount ? &profile->items[index] : nullptr;
}

INT32 mapped(const DmeItem& item, INT32 v) {
    INT32 out = v;
    (void)DmeItem_MapValue(&item, v, &out);  // a value without a mapping stays as it is
    return out;
}

}  // namespace

DmeProfile* DmeProfile_Create() {
    auto* profile = static_cast<DmeProfile*>(Mem_Alloc(sizeof(DmeProfile)));
    if (!profile) return nullptr;
    profile->itemCount = kDmeItemCount;
    for (WORD i = 0; i < kDmeItemCount; ++i) {
        const FieldDef& f = kFields[i];
        DmeItem& item = profile->items[i];
        item.functionId = f.id;
        item.merge = f.merge;
        item.defaultValue = f.defaultValue;
        item.mode = f.mode;
        item.windowsValue = f.windowsValue;
        if (!setMap(item, builtInMap(f))) {
            DmeProfile_Free(profile);
            return nullptr;
        }
    }
    return profile;
}

DmeProfile* DmeProfile_Load(LPCWSTR path, int number) {
    const DWORD attributes = path ? GetFileAttributesW(path) : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return nullptr;
    DmeProfile* profile = DmeProfile_Create();
    if (!profile) return nullptr;
    WCHAR name[24];
    Text_FormatArgs(name, 24, WTEXT("DME,%d"), number);
    if (!Cfg_HasSection(path, name)) return profile;
    profile->sectionFound = 1;
    WCHAR* section = Cfg_ReadSection(path, name);
    if (!section) return profile;  // an empty section changes nothing
    bool ok = true;
    for (WORD i = 0; i < kDmeItemCount && ok; ++i) ok = loadItem(section, kFields[i], profile->items[i]);
    DWORD mode = 0;
    bool valid = false;
    if (ok && findNumber(section, WTEXT("formdb"), WTEXT("mode"), 1, 1, &mode, &valid) && valid) profile->formdbMode = BYTE(mode);
    Mem_Free(section);
    if (!ok) {
        DmeProfile_Free(profile);
        return nullptr;
    }
    return profile;
}

int DmeProfile_Free(DmeProfile* profile) {
    if (!profile) return 0;
    for (DmeItem& item : profile->items) Mem_Free(item.map);
    Mem_Free(profile);
    return 1;
}

int DmeField_GetName(WORD functionId, const WCHAR** name) {
    for (const FieldDef& f : kFields)
        if (f.id == functionId) {
            if (name) *name = f.name;
            return 1;
        }
    return 0;
}

int DmeItem_MapValue(const DmeItem* item, INT32 value, INT32* out) {
    if (!item || !out) return -1;
    for (WORD i = 0; i < item->mapCount; ++i)
        if (item->map[i].differs && item->map[i].from == value) {
            *out = item->map[i].to;
            return 1;
        }
    for (WORD i = 0; i < item->mapCount; ++i)
        if (item->map[i].from == value) {
            *out = item->map[i].to;
            return 1;
        }
    *out = item->defaultValue != 0 ? item->defaultValue : value;
    return 1;
}

int DmeProfile_GetMerge(const DmeProfile* profile, WORD index, INT16* merge) {
    if (!profile || !merge) return -1;
    if (index < kDmeCollate || index > kDmeMedia) return -2;
    *merge = profile->items[index].merge;
    return 1;
}

int DmeProfile_GetMode(const DmeProfile* profile, WORD index, INT16* mode) {
    if (!profile || !mode) return -1;
    if (index != kDmeResolution && index != kDmeColor) return -2;
    *mode = profile->items[index].mode;
    return 1;
}

int DmeProfile_MapDevmode(const DmeProfile* profile, DrvDevmode* devmode) {
    if (!profile || !devmode) return -1;
    for (WORD index : {kDmeCollate, kDmeBin, kDmeMedia}) {
        const DmeItem* item = itemAt(profile, index);
        if (!item) return -1;
        WORD kind = 0;
        INT32 size = 0;
        BYTE raw[8] = {};
        if (DrvDmaGetValue(item->functionId, devmode, nullptr, &kind, &size, raw) || size < 1 || size > 4) return -5;
        INT32 v = 0;
        if (size == 2) {
            INT16 s;
            std::memcpy(&s, raw, 2);
            v = (kind == 3) ? INT32(WORD(s)) : s;
        } else if (size == 4) {
            std::memcpy(&v, raw, 4);
        } else {
            v = raw[0];
        }
        INT32 to = mapped(*item, v);
        BYTE out[4];
        std::memcpy(out, &to, 4);  // little-endian: the low bytes carry the narrower widths
        if (DrvDmaSetValue(item->functionId, devmode, nullptr, kind, size, out)) return -5;
    }
    return 1;
}

int DmeProfile_ApplyFieldsRule(const DmeProfile* profile, DWORD fields, DWORD* out) {
    if (!profile || !out) return -1;
    const DmeItem& item = profile->items[kDmeFields];
    for (WORD i = 0; i < item.mapCount; ++i) {
        if (item.map[i].from == 1) fields &= ~DWORD(item.map[i].to);
        else if (item.map[i].from == 2) fields |= DWORD(item.map[i].to);
    }
    *out = fields;
    return 1;
}

int DmeProfile_ComputeFields(const DmeProfile* profile, DWORD fields, INT32 collate, DWORD* out) {
    if (!profile || !out) return -1;
    DWORD d = 0;
    int r = DmeProfile_ApplyFieldsRule(profile, fields, &d);
    if (r != 1) return r;
    constexpr DWORD kCollateBit = 0x8000;
    INT16 m = profile->items[kDmeCollate].merge;
    if (m == 0) d &= ~kCollateBit;
    else if (m == 1) d |= kCollateBit;
    else if (m == 2) d = mapped(profile->items[kDmeCollate], collate) == 0 ? (d | kCollateBit) : (d & ~kCollateBit);
    const struct {
        WORD index;
        DWORD bits;
    } others[] = {{kDmeResolution, 0x2400}, {kDmeBin, 0x200}, {kDmeMedia, 0x02000000}};
    for (const auto& o : others) d = profile->items[o.index].merge == 1 ? (d | o.bits) : (d & ~o.bits);
    *out = d;
    return 1;
}

DWORD Record_GetFirstWord(const DmeProfile* profile) { return profile ? profile->sectionFound : 0; }

int DmeProfile_FormDbOn(const DmeProfile* profile) { return profile && profile->formdbMode == 1 ? 1 : 0; }
