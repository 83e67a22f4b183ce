// The test API's file drop: what the shell's drag and drop hands a window that accepts files,
// a block of the drop's header and the names, posted with WM_DROPFILES for its loop to deliver.
#include <windows.h>
#include <winuser.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "plat_ui_testing.h"

namespace {

// The documented layout of the block (DROPFILES of the shell's header), which this layer does
// not include.
struct DropHeader {
    DWORD pFiles;
    POINT pt;
    BOOL fNC;
    BOOL fWide;
};
static_assert(sizeof(DropHeader) == 20 && offsetof(DropHeader, fWide) == 16);

}  // namespace

namespace plat::ui::testing {

bool dropFiles(HWND h, const std::vector<std::u16string>& paths, int x, int y) {
    if (!IsWindow(h)) return false;
    HWND target = h;
    while (target && !(GetWindowLongW(target, GWL_EXSTYLE) & WS_EX_ACCEPTFILES)) target = GetParent(target);
    if (!target) return false;
    POINT pt{x, y};
    MapWindowPoints(h, target, &pt, 1);

    size_t chars = 1;  // the empty name that ends the list
    for (const std::u16string& p : paths) chars += p.size() + 1;
    // LocalAlloc's blocks are GlobalAlloc's, one heap as on Win32; taking it so keeps the layer
    // out of the way of a program that puts a seam of its own over GlobalAlloc (a linker wrap).
    HGLOBAL block = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, sizeof(DropHeader) + chars * sizeof(WCHAR));
    if (!block) return false;
    auto* bytes = static_cast<BYTE*>(GlobalLock(block));
    DropHeader head{sizeof(DropHeader), pt, FALSE, TRUE};
    std::memcpy(bytes, &head, sizeof(head));
    auto* names = reinterpret_cast<WCHAR*>(bytes + sizeof(DropHeader));
    for (const std::u16string& p : paths) {
        std::memcpy(names, p.data(), p.size() * sizeof(WCHAR));
        names += p.size() + 1;
    }
    GlobalUnlock(block);
    if (!PostMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0)) {
        GlobalFree(block);
        return false;
    }
    return true;
}

}  // namespace plat::ui::testing
