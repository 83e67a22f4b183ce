// Loading the configuration file's model profile.
#include "cfg_profile.h"

#include <cstring>
#include <vector>

#include "drvmem.h"
#include "wtext.h"
#include "setting_names.h"

namespace {

// A configuration file is a few kilobytes; anything beyond this is not one and is not read,
// so the buffers sized from the file stay bounded.
constexpr DWORD kMaxFileSize = 4u << 20;

WCHAR upper(WCHAR c) { return (c >= WTEXT('a') && c <= WTEXT('z')) ? WCHAR(c - 32) : c; }

bool equalNoCase(const WCHAR* a, const WCHAR* b) {
    for (; *a && upper(*a) == upper(*b); ++a, ++b) {
    }
    return upper(*a) == upper(*b);
}

bool startsWithNoCase(const WCHAR* s, const WCHAR* prefix) {
    for (; *prefix; ++s, ++prefix)
        if (upper(*s) != upper(*prefix)) return false;
    return true;
}

WCHAR* allocUnits(DWORD units) { return static_cast<WCHAR*>(Mem_Alloc(SIZE_T(units) * sizeof(WCHAR))); }

}  // namespace

const CfgKey kCfgProfileKeys[] = {
    {WTEXT("Special1"), kFidSpecial1},
    {WTEXT("ColorMode"), kFidColorMode},
    {WTEXT("JobType"), kFidJobType},
    {WTEXT("duplex"), kFidDuplex},
    {WTEXT("banner"), kFidBanner},
    {WTEXT("staple"), kFidStaple},
    {WTEXT("punch"), kFidPunch},
    {WTEXT("fonttype"), kFidFontType},
    {WTEXT("font_subst"), kFidFontSubst},
    {WTEXT("AccountMode"), kFidAccountMode},
    {WTEXT("popup_admin"), kFidPopupAdmin},
    {WTEXT("popup_user"), kFidPopupUser},
    {WTEXT("Option_HiCapacityTray"), kFidOptionHiCapacityTray},
    {WTEXT("Option_SideTray"), kFidOptionSideTray},
    {WTEXT("Option_FoldedPaperTray"), kFidOptionFoldedPaperTray},
    {WTEXT("Option_BookletTray"), kFidOptionBookletTray},
    {WTEXT("Option_Interposer"), kFidOptionInterposer},
    {WTEXT("Punch_Hole"), kFidPunchHole},
    {WTEXT("Option_Duplex"), kFidOptionDuplex},
    {WTEXT("Option_OCT"), kFidOptionOct},
    {WTEXT("Option_HardDisk"), kFidOptionHardDisk},
    {WTEXT("Option_MemorySelect"), kFidOptionMemorySelect},
    {WTEXT("Option_FaxKit"), kFidOptionFaxKit},
    {WTEXT("Paper_Setting"), kFidPaperSetting},
    {WTEXT("Paper_Switch_8K16K"), kFidPaperSwitch8K16K},
    {WTEXT("Option_Glossy"), kFidOptionGlossy},
    {WTEXT("Option_Exit2"), kFidOptionExit2},
    {WTEXT("Option_PBExp"), kFidOptionPbExp},
    {WTEXT("Option_InTray"), kFidOptionInTray},
    {WTEXT("Option_Finisher"), kFidOptionFinisher},
};
const int kCfgProfileKeyCount = int(sizeof kCfgProfileKeys / sizeof kCfgProfileKeys[0]);

const CfgSymbol kCfgSymbols[] = {
    {WTEXT("on"), 1},           {WTEXT("off"), 0},          {WTEXT("true"), 1},           {WTEXT("false"), 0},
    {WTEXT("auto_color"), 0},   {WTEXT("gray"), 1},         {WTEXT("color"), 2},          {WTEXT("hide"), 0},
    {WTEXT("dimout"), 1},       {WTEXT("show"), 2},         {WTEXT("normal_print"), 0},   {WTEXT("secure_print"), 1},
    {WTEXT("sample_print"), 2}, {WTEXT("box_print"), 3},    {WTEXT("delay_print"), 4},    {WTEXT("hole2"), 0},
    {WTEXT("hole3"), 1},        {WTEXT("ab13in_series"), 0}, {WTEXT("ab_series"), 1},     {WTEXT("ab8k16k_series"), 2},
    {WTEXT("ab13in14in_series"), 3}, {WTEXT("inch_series"), 4}, {WTEXT("trad"), 0},       {WTEXT("simp"), 1},
    {WTEXT("option0"), 0},      {WTEXT("option1"), 1},      {WTEXT("option2"), 2},        {WTEXT("option3"), 3},
    {WTEXT("option4"), 4},      {WTEXT("option5"), 5},      {WTEXT("option6"), 6},        {WTEXT("option7"), 7},
    {WTEXT("option8"), 8},      {WTEXT("option9"), 9},      {WTEXT("LightFinisher"), 1},  {WTEXT("FinisherA"), 10},
    {WTEXT("FinisherB"), 2},    {WTEXT("FinisherC"), 3},    {WTEXT("FinisherD"), 4},
};
const int kCfgSymbolCount = int(sizeof kCfgSymbols / sizeof kCfgSymbols[0]);

const CfgKey kCfgSwitchKeys[] = {
    {WTEXT("USE_SPECIAL1"), 0}, {WTEXT("MONOCOLOR_PRINT"), 1}, {WTEXT("SECURE_PRINT"), 2}, {WTEXT("LOG"), 999}};
const int kCfgSwitchKeyCount = 4;

DWORD File_GetSize(LPCWSTR path) {
    if (!path) return 0;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return 0;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
    if (data.nFileSizeHigh || data.nFileSizeLow > kMaxFileSize) return 0;
    return data.nFileSizeLow;
}

bool Cfg_ParseValue(LPCWSTR text, const CfgSymbol* symbols, int symbolCount, INT32* value) {
    if (!text || !value) return false;
    for (int i = 0; symbols && i < symbolCount; ++i)
        if (equalNoCase(text, symbols[i].symbol)) {
            *value = symbols[i].value;
            return true;
        }
    if (*text < WTEXT('0') || *text > WTEXT('9')) return false;
    INT64 v = 0;
    for (; *text >= WTEXT('0') && *text <= WTEXT('9'); ++text)
        if (v <= 0x7FFFFFFF) v = v * 10 + (*text - WTEXT('0'));
    *value = v > 0x7FFFFFFF ? 0x7FFFFFFF : INT32(v);
    return true;
}

WCHAR* Cfg_ResolveSection(LPCWSTR path, DWORD size, LPCWSTR modelName) {
    if (!path || !modelName) return nullptr;
    size_t n = wcslen(modelName);
    WCHAR* name = allocUnits(DWORD(n + 8));
    if (!name) return nullptr;
    for (size_t i = 0; i < n; ++i) {
        WCHAR c = modelName[i];
        name[i] = (c == WTEXT(' ') || c == WTEXT('/') || c == WTEXT('-')) ? WTEXT('_') : c;
    }
    bool found = false;
    if (size) {
        WCHAR* names = allocUnits(size + 1);
        if (names) {
            DWORD got = GetPrivateProfileSectionNamesW(names, size + 1, path);
            for (const WCHAR* s = names; got && *s && !found; s += wcslen(s) + 1) found = equalNoCase(s, name);
            Mem_Free(names);
        }
    }
    if (!found) std::memcpy(name, WTEXT("default"), 8 * sizeof(WCHAR));
    return name;
}

int Cfg_HasSection(LPCWSTR path, LPCWSTR section) {
    DWORD size = File_GetSize(path);
    if (!size || !section) return 0;
    WCHAR* names = allocUnits(size + 1);
    if (!names) return 0;
    DWORD got = GetPrivateProfileSectionNamesW(names, size + 1, path);
    int found = 0;
    for (const WCHAR* s = names; got && *s && !found; s += wcslen(s) + 1) found = equalNoCase(s, section);
    Mem_Free(names);
    return found;
}

WCHAR* Cfg_ReadSection(LPCWSTR path, LPCWSTR section) {
    DWORD size = File_GetSize(path);
    if (!size || !section) return nullptr;
    WCHAR* text = allocUnits(size + 2);
    if (!text) return nullptr;
    DWORD got = GetPrivateProfileSectionW(section, text, size + 1, path);
    if (!got) {
        Mem_Free(text);
        return nullptr;
    }
    return text;
}

WCHAR* Cfg_GetString(LPCWSTR modelName, LPCWSTR path, LPCWSTR key) {
    DWORD size = File_GetSize(path);
    if (!size || !key) return nullptr;
    WCHAR* section = Cfg_ResolveSection(path, size, modelName);
    if (!section) return nullptr;
    WCHAR* text = allocUnits(size + 1);
    DWORD got = text ? GetPrivateProfileStringW(section, key, WTEXT(""), text, size + 1, path) : 0;
    Mem_Free(section);
    if (!got) {
        Mem_Free(text);
        return nullptr;
    }
    return text;
}

WCHAR* Cfg_MakeKey(LPCWSTR name, LPCWSTR key) {
    if (!name || !key) return nullptr;
    size_t a = wcslen(name), b = wcslen(key);
    WCHAR* out = allocUnits(DWORD(a + b + 3));
    if (!out) return nullptr;
    std::memcpy(out, name, a * sizeof(WCHAR));
    out[a] = WTEXT('.');
    std::memcpy(out + a + 1, key, b * sizeof(WCHAR));
    out[a + 1 + b] = WTEXT('=');
    return out;
}

WORD CfgSection_FindNth(WORD n, int last, const WCHAR* section, LPCWSTR prefix, WCHAR** value) {
    if (!n || !section || !prefix || !value || *value) return 0;
    size_t p = wcslen(prefix);
    WORD line = 1, found = 0;
    const WCHAR* match = nullptr;
    for (const WCHAR* s = section; *s; s += wcslen(s) + 1, ++line) {
        if (line < n) continue;
        if (wcslen(s) > p && startsWithNoCase(s, prefix)) {
            found = line;
            match = s;
            if (!last) break;
        }
    }
    if (!found) return 0;
    *value = Mem_DupText(match + p);
    return *value ? found : 0;
}

bool CfgSection_FindKey(const WCHAR* section, LPCWSTR prefix, WCHAR* value) {
    if (!section || !prefix || !value) return false;
    size_t p = wcslen(prefix);
    if (p > 46) return false;
    for (const WCHAR* s = section; *s; s += wcslen(s) + 1) {
        size_t n = wcslen(s);
        if (n > p && startsWithNoCase(s, prefix)) {
            size_t v = n - p;
            if (v > 32) v = 31;
            std::memcpy(value, s + p, v * sizeof(WCHAR));
            value[v] = 0;
            return true;
        }
    }
    return false;
}

CfgProfile* CfgProfile_Load(LPCWSTR modelName, LPCWSTR path, const CfgKey* keys, int keyCount,
                            const CfgSymbol* symbols, int symbolCount, const CfgKey* switches, int switchCount) {
    DWORD size = File_GetSize(path);
    if (!size || !modelName) return nullptr;
    WCHAR* sectionName = Cfg_ResolveSection(path, size, modelName);
    if (!sectionName) return nullptr;
    WCHAR* section = Cfg_ReadSection(path, sectionName);
    Mem_Free(sectionName);
    if (!section) return nullptr;

    std::vector<CfgItem> items;
    std::vector<CfgSwitch> found;
    WCHAR prefix[64], value[33];
    auto makePrefix = [&](const WCHAR* key, const WCHAR* suffix) {
        // Keys longer than a prefix can be never match.
        size_t k = wcslen(key), s = suffix ? wcslen(suffix) : 0;
        if (k + s + 3 > 63) return false;
        std::memcpy(prefix, key, k * sizeof(WCHAR));
        size_t at = k;
        if (suffix) {
            prefix[at++] = WTEXT('.');
            std::memcpy(prefix + at, suffix, s * sizeof(WCHAR));
            at += s;
        }
        prefix[at++] = WTEXT('=');
        prefix[at] = 0;
        return true;
    };
    for (int i = 0; keys && i < keyCount; ++i) {
        WORD flags = 0;
        INT32 v = 0;
        if (makePrefix(keys[i].key, WTEXT("enforced")) && CfgSection_FindKey(section, prefix, value)) {
            flags |= kCfgEnforced;
            if (!Cfg_ParseValue(value, symbols, symbolCount, &v)) v = 0;
        } else if (makePrefix(keys[i].key, WTEXT("default")) && CfgSection_FindKey(section, prefix, value)) {
            flags |= kCfgDefault;
            if (!Cfg_ParseValue(value, symbols, symbolCount, &v)) v = 0;
        }
        INT32 display = 0;
        if (makePrefix(keys[i].key, WTEXT("display")) && CfgSection_FindKey(section, prefix, value) &&
            Cfg_ParseValue(value, symbols, symbolCount, &display)) {
            if (display == 0) flags |= kCfgHide;
            else if (display == 1) flags |= kCfgDimout;
            else if (display == 2) flags |= kCfgShow;
        }
        if (flags) items.insert(items.begin(), CfgItem{keys[i].id, v, flags});
    }
    for (int i = 0; switches && i < switchCount; ++i) {
        INT32 v = 0;
        if (makePrefix(switches[i].key, nullptr) && CfgSection_FindKey(section, prefix, value) &&
            Cfg_ParseValue(value, symbols, symbolCount, &v))
            found.insert(found.begin(), CfgSwitch{switches[i].id, v});
    }
    Mem_Free(section);

    auto* profile = static_cast<CfgProfile*>(Mem_Alloc(sizeof(CfgProfile)));
    if (!profile) return nullptr;
    profile->itemCount = WORD(items.size());
    profile->switchCount = WORD(found.size());
    profile->items = static_cast<CfgItem*>(Mem_Alloc((items.size() + 1) * sizeof(CfgItem)));
    profile->switches = static_cast<CfgSwitch*>(Mem_Alloc((found.size() + 1) * sizeof(CfgSwitch)));
    if (!profile->items || !profile->switches) {
        CfgProfile_Free(profile);
        return nullptr;
    }
    if (!items.empty()) std::memcpy(profile->items, items.data(), items.size() * sizeof(CfgItem));
    if (!found.empty()) std::memcpy(profile->switches, found.data(), found.size() * sizeof(CfgSwitch));
    return profile;
}

int CfgProfile_Free(CfgProfile* profile) {
    if (!profile) return 1;
    Mem_Free(profile->items);
    Mem_Free(profile->switches);
    Mem_Free(profile);
    return 1;
}
