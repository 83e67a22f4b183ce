// libFuzzer entry of the placeholder substitution: the input is split at its first zero pair
// into table values (the free variables, one per line) and a text, and substituted into every
// output size the callers use; the output must be a terminated text inside its buffer and the
// call must end.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <winuser.h>

#include <algorithm>

#include "PlaceholderValues.h"
#include "plat_ui.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        plat::ui::setMessageBoxAnswers({}, IDOK);
        return true;
    }();
    (void)quiet;
    std::vector<WCHAR> units(size / 2);
    if (!units.empty()) std::memcpy(units.data(), data, units.size() * 2);
    size_t split = 0;
    while (split < units.size() && units[split] != 0) ++split;
    PlaceholderValues table(nullptr);
    // The values: the first part, line by line, into the free variables and the model names.
    WCHAR* fields[] = {table.tempVariables[0], table.tempVariables[1], table.tempVariables[2], table.modelName1,
                       table.languageFolderName};
    const size_t widths[] = {260, 260, 260, 260, 32};
    size_t field = 0, at = 0;
    for (size_t i = 0; i <= split && field < 5; ++i) {
        if (i == split || units[i] == WCHAR('\n')) {
            const size_t n = std::min(i - at, widths[field] - 1);
            if (n) std::memcpy(fields[field], units.data() + at, n * 2);  // an empty input has no units at all
            fields[field][n] = 0;
            ++field;
            at = i + 1;
        }
    }
    std::vector<WCHAR> input(units.begin() + std::min(split + 1, units.size()), units.end());
    input.push_back(0);
    for (DWORD bytes : {DWORD(2), DWORD(100), DWORD(520), DWORD(1000), DWORD(2056), DWORD(4000)}) {
        // A buffer of exactly the size given, so a write past it is seen.
        std::vector<WCHAR> out(bytes / 2);
        SubstitutePlaceholders(table, input.data(), out.data(), bytes);
        if (std::find(out.begin(), out.end(), WCHAR(0)) == out.end()) __builtin_trap();
    }
    return 0;
}
