// The folder of the source's module, where its companion libraries lie.
#include "module_paths.h"

#include <cstring>

namespace twainsource {

bool ModuleSiblingPath(HMODULE module, const char* name, char* out, size_t size) {
    char path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(module, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH || !name) return false;
    const char* slash = std::strrchr(path, '\\');
    const size_t folder = slash ? size_t(slash - path) + 1 : 0;
    if (folder + std::strlen(name) + 1 > size) return false;
    std::memcpy(out, path, folder);
    std::strcpy(out + folder, name);
    return true;
}

}  // namespace twainsource
