// devconfig's module state.
#include "adc_module.h"

#include <cstring>

namespace adc {

AdcModule& module() {
    static AdcModule m;
    return m;
}

bool attachModule(HMODULE instance) {
    AdcModule& m = module();
    const DWORD n = GetModuleFileNameA(instance, m.path, sizeof m.path);
    if (n == 0 || n >= sizeof m.path) return false;
    std::memcpy(m.folder, m.path, n + 1);
    char* cut = std::strrchr(m.folder, '\\');
    if (!cut) return false;
    cut[1] = '\0';
    // The heap grows past its first 64 KiB as objects need.
    m.heap = HeapCreate(0, 64 * 1024, 0);
    if (!m.heap) return false;
    m.instance = instance;
    return true;
}

void detachModule() {
    AdcModule& m = module();
    if (m.heap) HeapDestroy(m.heap);
    m.heap = nullptr;
}

}  // namespace adc
