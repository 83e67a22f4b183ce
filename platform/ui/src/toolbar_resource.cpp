// The toolbar record of a module's resources: version, button width and height, count, then one
// command a button (0 for a separator), all 16-bit.
#include <windows.h>
#include <winuser.h>

#include "plat_ui.h"
#include "win/resource.h"

namespace plat::ui {

namespace {

constexpr WORD kToolbarType = 241;
constexpr WORD kToolbarVersion = 1;
constexpr size_t kHeaderWords = 4;

}  // namespace

bool loadToolbarResource(HINSTANCE module, LPCWSTR name, ToolbarResource& out) {
    HRSRC found = FindResourceW(module, name, MAKEINTRESOURCEW(kToolbarType));
    if (!found) return false;
    const DWORD size = SizeofResource(module, found);
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    auto word = [&](size_t i) { return WORD(data[2 * i] | (data[2 * i + 1] << 8)); };
    if (!data || size < 2 * kHeaderWords || word(0) != kToolbarVersion || size < 2 * (kHeaderWords + word(3))) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return false;
    }
    out.width = word(1);
    out.height = word(2);
    out.commands.clear();
    for (size_t i = 0; i < word(3); ++i) out.commands.push_back(word(kHeaderWords + i));
    return true;
}

}  // namespace plat::ui
