// Device contexts and the graphics objects an application selects into them. A printer DC owns
// the engine's device (the driver module's table and its PDEV); a memory DC holds a bitmap.
#pragma once

#include "eng_font.h"
#include "win/plat.h"

#include <optional>
#include <vector>

namespace eng {

// Every GDI object and DC counts itself while it lives, for GetGuiResources.
struct GdiCounted {
    GdiCounted();
    GdiCounted(const GdiCounted&);
    ~GdiCounted();
};
struct GdiObject : plat::KernelObject, GdiCounted {};

struct PenObject : GdiObject {
    DWORD style = PS_SOLID;  // with the PS_ENDCAP/PS_JOIN/PS_GEOMETRIC bits
    DWORD width = 0;
    COLORREF color = 0;
    std::vector<DWORD> dashes;
};

struct BrushObject : GdiObject {
    UINT style = BS_SOLID;
    COLORREF color = 0;
    ULONG hatch = 0;
    std::shared_ptr<Surface> pattern;
};

struct FontObject : GdiObject {
    LOGFONTW lf{};
};

struct RegionObject : GdiObject {
    Region region;
};

struct BitmapObject : GdiObject {
    std::shared_ptr<Surface> surface;
    Palette palette;  // its colours: a DIB's colour table, or the format's own
    bool dibSection = false;  // its bits are the caller's to see (GetObjectW's bmBits)
};

// A logical palette as CreatePalette makes it.
struct PaletteObject : GdiObject {
    std::vector<PALETTEENTRY> entries;
};

struct DeviceContext : plat::KernelObject, GdiCounted {
    // The screen DC: its bitmaps are 24-bit device bitmaps in memory.
    bool display = false;
    HGDIOBJ paletteHandle = nullptr;
    // Printer DCs.
    HANDLE printer = nullptr;
    std::shared_ptr<Device> device;
    SURFOBJ* surface = nullptr;
    std::u16string deviceName;
    std::vector<BYTE> devmode;
    bool docOpen = false, pageOpen = false;
    // The printer's configuration module and its document events (null when it has none), and
    // whether one of them is running.
    HMODULE uiModule = nullptr;
    int(WINAPI* documentEvent)(HANDLE, HDC, int, ULONG, PVOID, ULONG, PVOID) = nullptr;
    bool inEvent = false;
    // The events the module asked for at QUERYFILTER; every event when it named none.
    bool filtered = false;
    std::vector<int> wanted;
    // Selected objects, by handle (what SelectObject gives back) and object.
    HGDIOBJ penHandle = nullptr, brushHandle = nullptr, fontHandle = nullptr, bitmapHandle = nullptr;
    std::shared_ptr<PenObject> pen;
    std::shared_ptr<BrushObject> brush;
    std::shared_ptr<FontObject> font;
    std::shared_ptr<BitmapObject> bitmap;
    std::shared_ptr<Font> realized;  // the selected font at the device's resolution
    // A memory DC keeps the fonts it realised for a while: controls select their font and give
    // the previous one back for every drawing, and realising reads the font file.
    std::vector<std::pair<std::shared_ptr<FontObject>, std::shared_ptr<Font>>> fontCache;
    std::optional<Region> clip;
    POINT current{0, 0};
    POINT origin{0, 0};  // the viewport origin: where the window origin lies on the surface
    POINT brushOrg{0, 0};  // where the pattern brushes' tiles start, in surface pixels
    // The mapping of logical units to the surface's (see SetMapMode).
    struct Mapping {
        int mode = MM_TEXT;
        POINT windowOrg{0, 0};
        SIZE windowExt{1, 1}, viewportExt{1, 1};
    } mapping;
    COLORREF textColor = 0, bkColor = 0xFFFFFF;
    int bkMode = OPAQUE, fillMode = ALTERNATE;
    int rop2 = R2_COPYPEN;
    UINT textAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
    int stretchMode = BLACKONWHITE;
    // What SaveDC keeps: the pen, brush and font, the clip, mapping, position, colours and modes.
    struct Saved {
        HGDIOBJ penHandle, brushHandle, fontHandle;
        std::shared_ptr<PenObject> pen;
        std::shared_ptr<BrushObject> brush;
        std::shared_ptr<FontObject> font;
        std::optional<Region> clip;
        POINT current, origin, brushOrg;
        Mapping mapping;
        COLORREF textColor, bkColor;
        int bkMode, fillMode, rop2;
        UINT textAlign;
        int stretchMode;
    };
    std::vector<Saved> saved;
    ~DeviceContext() override;
};

std::shared_ptr<DeviceContext> dcOf(HDC hdc);
// A memory DC with a bitmap selected: the engine draws on that bitmap itself.
inline bool drawsOnBitmap(const DeviceContext& dc) { return !dc.device && dc.bitmap && dc.bitmap->surface; }
// A DIB as a bitmap surface over the caller's bits, with its colours as a palette; null for a
// format the engine does not take.
std::unique_ptr<Surface> dibSurface(const void* bits, const BITMAPINFO* bmi, Palette& palette);
// The selected font realised for the DC's device (a memory DC's at 96 dpi); null when no font
// file serves it.
Font* dcFont(DeviceContext& dc);
// A logical point on the DC's surface and back, rounded as Windows rounds (halves away from 0).
POINT toDevice(const DeviceContext& dc, LONG x, LONG y);
POINT toLogical(const DeviceContext& dc, LONG x, LONG y);
// A logical rectangle on the surface, its sides in order whichever way the mapping turns them.
RECTL toDeviceRect(const DeviceContext& dc, LONG left, LONG top, LONG right, LONG bottom);
// How many surface pixels one logical unit is along each axis (the sign says its direction).
double scaleX(const DeviceContext& dc);
double scaleY(const DeviceContext& dc);
// Whether logical units are the surface's pixels (as MM_TEXT makes them).
bool identityScale(const DeviceContext& dc);
// The screen DC CreateDCW gives for the "DISPLAY" driver.
HDC createDisplayDc();
// Selects the font object, keeping (on a memory DC) what was realised for the one before.
void switchFont(DeviceContext& dc, std::shared_ptr<FontObject> next);
// The selected objects of a fresh DC: black pen, white brush, the system font.
void selectDefaults(DeviceContext& dc);
template <class T>
std::shared_ptr<T> objectOf(HGDIOBJ h) {
    return plat::lookupHandleAs<T>(h);
}

}  // namespace eng
