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
    WCHAR base[32] = WTEXT("Custom");
    HMODULE res = ResModule_Get();
    if (!res || LoadStringW(res, kStrCustomPaper, base, 32) <= 0) std::memcpy(base, WTEXT("Custom"), 14);
    size_t n = wcslen(base);
    while (n && base[n - 1] >= WTEXT('0') && base[n - 1] <= WTEXT('9')) base[--n] = 0;
    wsprintfW(text, WTEXT("%s%d"), base, int(index) + 1);
    return 1;
}
