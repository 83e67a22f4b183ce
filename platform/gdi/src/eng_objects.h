// The graphics engine's objects behind the public DDI records a driver sees. Each object derives
// from its public record, so the pointer a driver is handed is the object itself; everything
// after the record is the engine's own.
#pragma once

#include <windows.h>
#include <wingdi.h>
#include <winddi.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct Device;

// A surface: device-managed (no bits; drawing is the driver's) or a bitmap the engine draws on.
struct Surface : SURFOBJ {
    std::vector<BYTE> owned;  // bits the engine allocated (empty when the caller's or none)
    FLONG hooks = 0;          // what the associated device draws itself
};

// The record behind an HSURF/HBITMAP; null for anything else.
Surface* surfaceFromHandle(HSURF h);
Surface* surfaceOf(SURFOBJ* so);
// A bitmap surface of the engine's own (never handed out as a handle): bits zero-filled.
std::unique_ptr<Surface> makeBitmap(LONG width, LONG height, ULONG format);
// Bytes per row of a bitmap of that format, rows padded to 32 bits as DDI bitmaps are.
LONG strideFor(LONG width, ULONG format);
ULONG bitsPerPixel(ULONG format);

// A palette as EngCreatePalette and the application side keep it.
struct Palette {
    ULONG mode = 0;  // PAL_INDEXED, PAL_BITFIELDS, PAL_RGB or PAL_BGR
    std::vector<ULONG> colors;
    FLONG red = 0, green = 0, blue = 0;
};
Palette* paletteFromHandle(HPALETTE h);
// The colours of a bitmap format without a colour table of its own: 1 bpp black and white, 4
// and 8 bpp grey ramps, 16 bpp 5-5-5, 24 and 32 bpp blue-green-red.
Palette defaultPalette(ULONG format);
HPALETTE registerPalette(std::unique_ptr<Palette> p);

// Pixel access in a surface's own colour values (the index or the packed pixel).
ULONG readPixel(const SURFOBJ* so, LONG x, LONG y);
void writePixel(SURFOBJ* so, LONG x, LONG y, ULONG value);

// Colour translation from a source format and palette to a destination palette.
struct Xlate : XLATEOBJ {
    ULONG srcFormat = 0;
    Palette src, dst;
    std::vector<ULONG> table;
};
// The translation from the source (format, palette; null palette: the format's default, 1 bpp
// as black and white) to the device palette. Indexed sources get a table.
std::unique_ptr<Xlate> makeXlate(ULONG srcFormat, const Palette* src, const Palette& dst);
// A colour given as 0x00BBGGRR (COLORREF) in a palette's colour values.
ULONG colorrefTo(const Palette& dst, COLORREF c);
COLORREF toColorref(const Palette& p, ULONG value);

// The engine's transform object: a font's notional-to-device or a path's world-to-device.
struct Xform : XFORMOBJ {
    XFORML m{1, 0, 0, 1, 0, 0};
};

// Paths in 28.4 points, as records of subpaths; each record is one PATHDATA when enumerated.
struct Path : PATHOBJ {
    struct Record {
        FLONG flags;
        std::vector<POINTFIX> points;
    };
    std::vector<Record> records;
    size_t cursor = 0;
    bool heap = false;  // made by CLIPOBJ_ppoGetPath: the driver frees it with EngDeletePath
    void moveTo(POINTFIX p);
    void lineTo(const POINTFIX* p, size_t n);
    void bezierTo(const POINTFIX* p, size_t n);  // n a multiple of 3
    void closeFigure();
    void finish();  // marks the last subpath ended and counts the curves
};
inline POINTFIX toFix(LONG x, LONG y) { return POINTFIX{x * 16, y * 16}; }

// Regions as sorted, non-overlapping rectangles in bands.
struct Region {
    std::vector<RECTL> rects;
    RECTL bounds() const;
};
Region combine(const Region& a, const Region& b, int mode);
Region rectRegion(const RECTL& r);
Region intersect(const Region& a, const RECTL& r);

struct Clip : CLIPOBJ {
    std::vector<RECTL> rects;
    size_t cursor = 0;
    bool reverseX = false, reverseY = false;
};
// The clip object of a region against the surface bounds: trivial when it covers them.
void setClip(Clip& clip, const Region& region, const RECTL& surfaceBounds, bool anyRegion);

// Brushes: solid colours, the six hatches, and pattern bitmaps.
struct Brush : BRUSHOBJ {
    Device* device = nullptr;
    SURFOBJ* target = nullptr;
    int style = BS_SOLID;
    ULONG hatch = 0;
    COLORREF color = 0, background = 0xFFFFFF;
    std::shared_ptr<Surface> pattern;  // the hatch or pattern bits
    std::unique_ptr<Xlate> patternXlate;
    std::vector<BYTE> realized;         // the driver's block from BRUSHOBJ_pvAllocRbrush
    bool realizing = false;
    int realizeCalls = 0;
};
// The brush's pixel at a surface position, in destination colour values (brush origin org).
ULONG brushPixel(Brush* b, LONG x, LONG y, POINTL org);

// The device an application's printer DC drives: the loaded driver's table and its PDEV.
struct Device {
    HMODULE module = nullptr;
    std::array<PFN, INDEX_LAST + 1> fn{};
    DHPDEV dhpdev = nullptr;
    GDIINFO gdi{};
    DEVINFO dev{};
    HSURF surface = nullptr;
    Palette palette;   // the device's default palette
    std::array<std::shared_ptr<Surface>, HS_DDI_MAX> hatches;
};
Device* deviceFromHdev(HDEV h);
template <class F>
F driverFn(Device* d, ULONG index) {
    return d && index <= INDEX_LAST ? reinterpret_cast<F>(reinterpret_cast<void*>(d->fn[index])) : nullptr;
}
// The engine's standard 8 x 8 hatch bitmap (1 bpp; bits set where the hatch draws).
std::shared_ptr<Surface> hatchSurface(ULONG hatch);

// ROP3 of pattern, source and destination values, bit by bit.
ULONG rop3(BYTE rop, ULONG p, ULONG s, ULONG d);

}  // namespace eng
