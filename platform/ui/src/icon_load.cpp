// LoadIconW: the system's icons, drawn here once at the system icon size from a few shapes of
// their own (a window, a stop sign, a question, a warning triangle, an information sign, four
// panes, a shield), and a module's icons through LoadImageW. Every icon it gives is shared, as
// on Windows: the same name asked again gives the same handle.
#include <windows.h>
#include <winuser.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "icon_shared.h"

namespace {

constexpr WORD kFirstSystemIcon = 32512;  // IDI_APPLICATION
constexpr WORD kLastSystemIcon = 32518;   // IDI_SHIELD

using Colour = uint32_t;  // 0xAARRGGBB; alpha 0 is outside the icon
constexpr Colour kClear = 0;
constexpr Colour kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kRed = 0xFFD02020, kBlue = 0xFF2050C8,
                 kYellow = 0xFFF0C800, kGreen = 0xFF20A040, kNavy = 0xFF000080, kGrey = 0xFF808080;

bool within(double v, double lo, double hi) { return v >= lo && v < hi; }

double distance(double u, double v, double cu, double cv) { return std::hypot(u - cu, v - cv); }

// A round sign: a disc of `face` with a darker rim.
Colour disc(double u, double v, Colour face) {
    const double d = distance(u, v, 0.5, 0.5);
    if (d >= 0.47) return kClear;
    return d >= 0.42 ? kGrey : face;
}

// The pixel of system icon `id` at (u, v) of the unit square, top left first.
Colour systemIconPixel(WORD id, double u, double v) {
    switch (id) {
    case 32513: {  // the stop sign: a white cross on red
        const Colour c = disc(u, v, kRed);
        const bool cross = distance(u, v, 0.5, 0.5) < 0.27 &&
                           (std::abs((u - 0.5) - (v - 0.5)) < 0.07 || std::abs((u - 0.5) + (v - 0.5)) < 0.07);
        return c != kClear && cross ? kWhite : c;
    }
    case 32514: {  // a question mark on blue
        const Colour c = disc(u, v, kBlue);
        if (c == kClear) return c;
        const double d = distance(u, v, 0.5, 0.36);
        const bool hook = within(d, 0.09, 0.17) && (v < 0.38 || u > 0.5);
        const bool stem = within(u, 0.45, 0.55) && within(v, 0.5, 0.62);
        const bool dot = within(u, 0.45, 0.55) && within(v, 0.68, 0.78);
        return hook || stem || dot ? kWhite : c;
    }
    case 32515: {  // a black exclamation mark on a yellow triangle
        if (!within(v, 0.08, 0.92) || std::abs(u - 0.5) >= (v - 0.08) * 0.58) return kClear;
        const bool bar = within(u, 0.45, 0.55) && within(v, 0.32, 0.68);
        const bool dot = within(u, 0.45, 0.55) && within(v, 0.74, 0.84);
        return bar || dot ? kBlack : kYellow;
    }
    case 32516: {  // a white i on blue
        const Colour c = disc(u, v, kBlue);
        if (c == kClear) return c;
        const bool dot = within(u, 0.44, 0.56) && within(v, 0.2, 0.31);
        const bool bar = within(u, 0.44, 0.56) && within(v, 0.38, 0.78);
        return dot || bar ? kWhite : c;
    }
    case 32517:  // four panes
        if (!within(u, 0.08, 0.92) || !within(v, 0.08, 0.92) || within(u, 0.48, 0.52) || within(v, 0.48, 0.52))
            return kClear;
        return u < 0.5 ? (v < 0.5 ? kRed : kBlue) : (v < 0.5 ? kGreen : kYellow);
    case 32518: {  // a shield, quartered blue and yellow
        const double half = v < 0.55 ? 0.36 : 0.36 * (1.0 - (v - 0.55) / 0.4);
        if (!within(v, 0.06, 0.95) || std::abs(u - 0.5) >= half) return kClear;
        return (u < 0.5) == (v < 0.5) ? kBlue : kYellow;
    }
    default: {  // an application's window: a white frame with a navy title bar
        if (!within(u, 0.06, 0.94) || !within(v, 0.12, 0.88)) return kClear;
        if (u < 0.1 || u >= 0.9 || v < 0.16 || v >= 0.84) return kBlack;
        return v < 0.3 ? kNavy : kWhite;
    }
    }
}

HICON makeSystemIcon(WORD id, int cx, int cy) {
    const size_t maskRow = ((size_t(cx) + 15) / 16) * 2;
    std::vector<BYTE> mask(maskRow * size_t(cy), 0), colour(size_t(cx) * size_t(cy) * 4, 0);
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x) {
            const Colour c = systemIconPixel(id, (x + 0.5) / cx, (y + 0.5) / cy);
            BYTE* p = &colour[(size_t(y) * size_t(cx) + size_t(x)) * 4];
            p[0] = BYTE(c);
            p[1] = BYTE(c >> 8);
            p[2] = BYTE(c >> 16);
            p[3] = BYTE(c >> 24);
            if (c == kClear) mask[size_t(y) * maskRow + size_t(x) / 8] |= BYTE(0x80 >> (x % 8));
        }
    return CreateIcon(nullptr, cx, cy, 1, 32, mask.data(), colour.data());
}

// An icon's name as a key: its id, or its name upper-cased (names compare without case).
using Key = std::tuple<HINSTANCE, WORD, std::u16string>;

Key keyOf(HINSTANCE module, LPCWSTR name) {
    if (IS_INTRESOURCE(name)) return {module, WORD(reinterpret_cast<ULONG_PTR>(name)), {}};
    std::u16string upper(name);
    for (char16_t& c : upper)
        if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
    return {module, 0, upper};
}

}  // namespace

extern "C" WINBASEAPI HICON WINAPI LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName) {
    if (!lpIconName) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    static std::mutex lock;
    static auto* shared = new std::map<Key, HICON>;
    const Key key = keyOf(hInstance, lpIconName);
    std::lock_guard<std::mutex> hold(lock);
    if (auto it = shared->find(key); it != shared->end()) return it->second;
    HICON icon = nullptr;
    const int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
    if (!hInstance) {
        const WORD id = std::get<1>(key);
        if (!IS_INTRESOURCE(lpIconName) || id < kFirstSystemIcon || id > kLastSystemIcon)
            return SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND), nullptr;
        icon = makeSystemIcon(id, cx, cy);
    } else {
        icon = static_cast<HICON>(LoadImageW(hInstance, lpIconName, IMAGE_ICON, cx, cy, LR_DEFAULTSIZE));
    }
    if (!icon) return nullptr;
    plat::ui::detail::shareIcon(icon);
    shared->emplace(key, icon);
    return icon;
}
