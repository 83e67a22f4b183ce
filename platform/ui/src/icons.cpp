// Icons as records of their size and bits: the lists that show them are never drawn, but they
// hold and release them as a program on a screen would.
#include <windows.h>
#include <winuser.h>

#include "icon_shared.h"
#include "icon_testing.h"
#include "win/plat.h"

#include <atomic>
#include <memory>

namespace {

struct IconObject : plat::KernelObject {
    plat::ui::IconFacts facts;
    std::atomic<bool> shared{false};
};

}  // namespace

namespace plat::ui {

WINBASEAPI std::optional<IconFacts> iconFacts(HICON icon) {
    auto o = plat::lookupHandleAs<IconObject>(icon);
    if (!o) return std::nullopt;
    return o->facts;
}

namespace detail {

void shareIcon(HICON icon) {
    if (auto o = plat::lookupHandleAs<IconObject>(icon)) o->shared = true;
}

void makeCursor(HICON icon, int xHotspot, int yHotspot) {
    if (auto o = plat::lookupHandleAs<IconObject>(icon)) {
        o->facts.cursor = true;
        o->facts.xHotspot = xHotspot;
        o->facts.yHotspot = yHotspot;
    }
}

}  // namespace detail

}  // namespace plat::ui

extern "C" {

WINBASEAPI HICON WINAPI CreateIcon(HINSTANCE, int nWidth, int nHeight, BYTE cPlanes, BYTE cBitsPixel,
                                   const BYTE* lpbANDbits, const BYTE* lpbXORbits) {
    if (nWidth <= 0 || nHeight <= 0 || cPlanes == 0 || cBitsPixel == 0 || !lpbANDbits || !lpbXORbits)
        return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    auto o = std::make_shared<IconObject>();
    o->facts.width = nWidth;
    o->facts.height = nHeight;
    o->facts.planes = cPlanes;
    o->facts.bitsPixel = cBitsPixel;
    const auto rowBytes = [&](size_t bits) { return ((size_t(nWidth) * bits + 15) / 16) * 2; };
    o->facts.andBits.assign(lpbANDbits, lpbANDbits + rowBytes(1) * size_t(nHeight));
    const size_t xorSize = rowBytes(size_t(cBitsPixel)) * size_t(nHeight) * cPlanes;
    o->facts.xorBits.assign(lpbXORbits, lpbXORbits + xorSize);
    return static_cast<HICON>(plat::registerHandle(o));
}

WINBASEAPI BOOL WINAPI DestroyIcon(HICON hIcon) {
    auto o = plat::lookupHandleAs<IconObject>(hIcon);
    if (!o) return SetLastError(ERROR_INVALID_HANDLE), FALSE;
    if (o->shared) return TRUE;  // another caller's LoadIconW gives the same handle
    return plat::unregisterHandle(hIcon) ? TRUE : FALSE;
}

}  // extern "C"
