// Facts the driver derives from its description and its resource module: job language kind,
// capability bits, font substitution defaults, resource strings and the user's name.
#include <cstring>
#include <iterator>

#include "ddd_access.h"
#include "drvdma.h"
#include "drvhelpers.h"
#include "drvmem.h"
#include "wtext.h"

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
    return DrvDmaGetNumber(devmode, nullptr, 334, 3) == 5;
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
        WORD r = Ddd_GetRecordById(0, description->main, description->secondary, 11, index, &v);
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

int ResString_AppendToPath(WORD id, WCHAR* path, int* room) {
    HMODULE res = ResModule_Get();
    if (!path || !room || !res) return 0;
    WCHAR s[MAX_PATH + 1];
    int n = LoadStringW(res, id, s, MAX_PATH + 1);
    if (n <= 0 || n + 2 > *room) return 0;
    size_t at = wcslen(path);
    path[at] = WTEXT('\\');
    std::memcpy(path + at + 1, s, (size_t(n) + 1) * sizeof(WCHAR));
    *room -= n + 1;
    return 1;
}

int ResString_GetLanguageId(SHORT* language) {
    HMODULE res = ResModule_Get();
    if (!language || !res) return 0;
    WCHAR s[5];
    if (LoadStringW(res, kStrLanguageId, s, 5) <= 0) return 0;
    *language = SHORT(_wtoi(s));
    return 1;
}

int Paper_FormatCustomName(WORD index, WCHAR* text) {
    if (!text) return 0;
    WCHAR base[32] = WTEXT("Custom");
    HMODULE res = ResModule_Get();
    if (!res || LoadStringW(res, kStrCustomPaper, base, 32) <= 0) std::memcpy(base, WTEXT("Custom"), 14);
    size_t n = wcslen(base);
    while (n && base[n - 1] >= WTEXT('0') && base[n - 1] <= WTEXT('9')) base[--n] = 0;
    wsprintfW(text, WTEXT("%s%d"), base, int(index) + 1);
    return 1;
}

void User_GetName(WCHAR* buffer, DWORD* size) {
    if (!buffer || !size || !*size) return;
    DWORD units = *size;
    bool ok = GetUserNameW(buffer, &units) != 0;
    // The service account's name exactly, compared within what the call wrote.
    auto named = [&](const WCHAR* account) {
        DWORD i = 0;
        for (; i < *size && buffer[i] && buffer[i] == account[i]; ++i) {
        }
        return i < *size && buffer[i] == 0 && account[i] == 0;
    };
    bool service = ok && (named(WTEXT("System")) || named(WTEXT("SYSTEM")));
    if (ok && !service) return;
    HKEY key = nullptr;
    DWORD bytes = *size * sizeof(WCHAR);
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, WTEXT("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\"), 0,
                      KEY_READ, &key) == ERROR_SUCCESS) {
        DWORD type = 0;
        LSTATUS r = RegQueryValueExW(key, WTEXT("DefaultUserName"), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
        RegCloseKey(key);
        if (r == ERROR_SUCCESS && type == REG_SZ && bytes >= sizeof(WCHAR)) {
            size_t units = bytes / sizeof(WCHAR);
            buffer[units < *size ? units : *size - 1] = 0;
            return;
        }
    }
    const WCHAR unknown[] = WTEXT("UnknownUser");
    size_t n = std::size(unknown) < *size ? std::size(unknown) : *size;
    std::memcpy(buffer, unknown, n * sizeof(WCHAR));
    buffer[n - 1] = 0;
}
