// Arbitrary bytes as the text of a preset file's section: the load reads nothing past them and
// every entry it keeps stays terminated within its field.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "ps_core.h"
#include "ps_option_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = CoreInitialize(GetModuleHandleW(nullptr));
    if (!started) return 0;
    std::vector<char> text(data, data + size);
    OptionConfigFile presets(nullptr, nullptr);
    presets.LoadSection(text.data(), DWORD(text.size()));
    for (const char* key : {"$JobType", "TZHardDisk", "Collate", "Option_HardDisk"})
        if (const PresetEntry* e = presets.Find(key)) {
            size_t n = 0;
            while (n < sizeof e->value && e->value[n]) ++n;
            if (n == sizeof e->value) __builtin_trap();
        }
    return 0;
}
