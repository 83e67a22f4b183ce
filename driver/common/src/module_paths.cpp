// The module's own path, folder and resource module: the bottom of the common library, which
// the trace log and the settings binding both read.
#include <cstring>

#include "module_paths.h"
#include "wtext.h"

namespace {

// Process globals set at attach (serialised by the platform) or on first use.
WORD g_initCount = 0;
HINSTANCE g_instance = nullptr;
WCHAR g_modulePath[MAX_PATH];
WCHAR g_directory[MAX_PATH];
WCHAR g_resourcePath[MAX_PATH];
HMODULE g_resourceModule = nullptr;

size_t length(const WCHAR* s) {
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

// directory + string 32767 of the module when both fit in 260 units; false otherwise.
bool resourcePath(WCHAR* out) {
    out[0] = 0;
    WCHAR name[MAX_PATH + 1];
    int n = g_instance ? LoadStringW(g_instance, kStrResourceModule, name, MAX_PATH + 1) : 0;
    size_t dir = length(g_directory);
    if (n <= 0 || dir + size_t(n) >= MAX_PATH) return false;
    std::memcpy(out, g_directory, dir * sizeof(WCHAR));
    std::memcpy(out + dir, name, (size_t(n) + 1) * sizeof(WCHAR));
    return true;
}

}  // namespace

void Module_InitPaths(HINSTANCE instance, LPCWSTR fallbackPath) {
    if (g_initCount == 0) {
        g_resourcePath[0] = 0;
        g_instance = instance;
        WCHAR path[MAX_PATH] = {};
        bool have = false;
        if (!g_directory[0]) have = GetModuleFileNameW(instance, path, MAX_PATH) > 0;
        if (!have && fallbackPath) {
            size_t n = length(fallbackPath);
            if (n >= MAX_PATH) n = MAX_PATH - 1;
            std::memcpy(path, fallbackPath, n * sizeof(WCHAR));
            path[n] = 0;
        }
        // Without a name from the system or the caller the path kept from an earlier
        // initialisation stays, so that a re-attach does not lose the module's folder.
        if (path[0]) std::memcpy(g_modulePath, path, sizeof path);
        size_t cut = 0;
        for (size_t i = 0; g_modulePath[i]; ++i)
            if (g_modulePath[i] == WTEXT('\\') || g_modulePath[i] == WTEXT('/')) cut = i + 1;
        std::memcpy(g_directory, g_modulePath, cut * sizeof(WCHAR));
        g_directory[cut] = 0;
        resourcePath(g_resourcePath);
    }
    ++g_initCount;
}

HINSTANCE Module_GetInstance() { return g_instance; }

int Module_GetDirectory(WCHAR* buffer, DWORD byteSize) {
    if (!buffer || byteSize < MAX_PATH * sizeof(WCHAR)) return 0;
    size_t units = byteSize / sizeof(WCHAR);
    size_t n = length(g_directory);
    if (n >= units) n = units - 1;
    std::memcpy(buffer, g_directory, n * sizeof(WCHAR));
    buffer[n] = 0;
    return 1;
}

HMODULE ResModule_Get() {
    if (g_resourceModule || !g_initCount) return g_resourceModule;
    WCHAR path[MAX_PATH];
    if (g_resourcePath[0])
        std::memcpy(path, g_resourcePath, sizeof path);
    else if (!resourcePath(path))
        return nullptr;
    g_resourceModule = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH | DONT_RESOLVE_DLL_REFERENCES);
    return g_resourceModule;
}

HMODULE ResModule_Instance() { return ResModule_Get(); }

void Module_ReleaseResources() {
    if (g_initCount == 1) {
        g_instance = nullptr;
        if (g_resourceModule) FreeLibrary(g_resourceModule);
        g_resourceModule = nullptr;
    }
    if (g_initCount) --g_initCount;
}

void Module_ReleaseAll() {
    if (g_initCount) g_initCount = 1;
    Module_ReleaseResources();
}
