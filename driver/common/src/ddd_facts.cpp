// Facts the driver derives from its description: job language kind, capability bits and font
// substitution defaults.
#include <cstring>
#include <iterator>

#include "ddd_access.h"
#include "drvdma.h"
#include "ddd_facts.h"
#include "drvmem.h"
#include "wtext.h"
#include "setting_names.h"

namespace {

constexpr WORD kEntryJobLanguage = 23, kEntryCapabilities = 26, kEntryCapabilities2 = 39;
constexpr DWORD kCapability2Format = 5631;

}  // namespace

WORD Ddd_GetJobLanguageKind(DddHandle* description) {
    if (!description) return 0;
    BYTE v = 0xFF;
    if (Ddd_ReadEntry(description->main, kEntryJobLanguage, 1, 0, &v)) return 0;
    return v <= 3 ? WORD(v + 1) : 0;
}

bool Ddd_IsKind3or4(DddHandle* description) {
    WORD k = Ddd_GetJobLanguageKind(description);
    return k == 3 || k == 4;
}

bool Ddd_CheckKindWithSetting(DddHandle* description, DrvDevmode* devmode) {
    WORD k = Ddd_GetJobLanguageKind(description);
    if (k == 2) return true;
    if (k != 4) return false;
    return DrvDmaGetNumber(devmode, nullptr, kFidJobType, 3) == 5;
}

int Ddd_GetCapabilityBits(DddHandle* description, DWORD words[2]) {
    if (!description || !words) return 0;
    words[0] = words[1] = 0;
    if (Ddd_ReadEntry(description->main, kEntryCapabilities, 4, 0, &words[0])) return 0;
    if (description->main->formatVersion > kCapability2Format &&
        Ddd_GetEntryCount(description->main, kEntryCapabilities2) > 0)
        words[1] = Ddd_GetNumber(description->main, kEntryCapabilities2, 4, 0);
    return 1;
}

int CapBits_Test(const DWORD words[2], DWORD code) {
    if (!words) return 0;
    if ((code & 0xFFFF0000u) == 0xFFFF0000u && (code & 0xFFFFu) < 64) {
        DWORD n = code & 0xFFFFu;
        return n < 32 ? int((words[0] >> n) & 1) : int((words[1] >> (n - 32)) & 1);
    }
    return (words[0] & code) ? 1 : 0;
}

int Ddd_HasCapability(DddHandle* description, DWORD code) {
    DWORD words[2];
    return Ddd_GetCapabilityBits(description, words) ? CapBits_Test(words, code) : 0;
}

WCHAR* Ddd_GetFontSubDefaults(DddHandle* description) {
    if (!description) return nullptr;
    size_t capacity = 1279 / sizeof(WCHAR), used = 0;
    auto* list = static_cast<WCHAR*>(Mem_Alloc(1279));
    if (!list) return nullptr;
    auto append = [&](const WCHAR* s) -> bool {
        size_t n = wcslen(s) + 1;
        // Keep 2 bytes free for the final empty string.
        while (used + n + 1 > capacity) {
            size_t grown = capacity + 1280 / sizeof(WCHAR);
            auto* bigger = static_cast<WCHAR*>(Mem_Alloc(grown * sizeof(WCHAR)));
            if (!bigger) return false;
            std::memcpy(bigger, list, used * sizeof(WCHAR));
            Mem_Free(list);
            list = bigger;
            capacity = grown;
        }
        std::memcpy(list + used, s, n * sizeof(WCHAR));
        used += n;
        return true;
    };
    for (WORD index = 1;; ++index) {
        DddValue* v = nullptr;
        WORD r = Ddd_GetRecordById(0, description->main, description->secondary, kDddKindFont, index, &v);
        if (r == kDddNotFound) break;
        if (r) {
            Mem_Free(list);
            return nullptr;
        }
        auto* font = reinterpret_cast<DddFont*>(v);
        bool ok = true;
        for (WORD i = 0; ok && font->name && i < font->stringsA.count; ++i)
            if (font->stringsA.items[i]) ok = append(font->stringsA.items[i]) && append(font->name);
        DddValue_Free(&v, -1);
        if (!ok) {
            Mem_Free(list);
            return nullptr;
        }
    }
    list[used] = 0;
    return list;
}
