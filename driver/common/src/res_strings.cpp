// Strings of the resource module: path parts, the language ID and user-defined paper names.
#include "res_strings.h"

#include <cstring>

#include "module_paths.h"
#include "wtext.h"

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

int ResString_CustomPaperName(WORD index, WCHAR* text) {
    if (!text) return 0;
    WCHAR base[kCustomPaperNameUnits] = WTEXT("Custom");
    HMODULE res = ResModule_Get();
    if (!res || LoadStringW(res, kStrCustomPaper, base, kCustomPaperNameUnits) <= 0)
        std::memcpy(base, WTEXT("Custom"), 14);
    WCHAR number[8];
    const size_t digits = size_t(wsprintfW(number, WTEXT("%d"), int(index) + 1));
    const auto dropDigits = [&](size_t n) {
        while (n && base[n - 1] >= WTEXT('0') && base[n - 1] <= WTEXT('9')) base[--n] = 0;
        return n;
    };
    size_t n = dropDigits(wcslen(base));
    // A long text is cut rather than the number, so that every slot keeps a name of its own
    // within the buffer; digits the cut leaves at the end go too, or "Name1" + "1" would be
    // slot 11's name.
    if (n + digits >= kCustomPaperNameUnits) {
        n = kCustomPaperNameUnits - 1 - digits;
        base[n] = 0;
        n = dropDigits(n);
    }
    std::memcpy(text, base, n * sizeof(WCHAR));
    std::memcpy(text + n, number, (digits + 1) * sizeof(WCHAR));
    return 1;
}
