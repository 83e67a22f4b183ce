// The pages' pictures as bitmaps (ui_bitmap.h). Every routine releases what it made on every
// path; a palette it made goes back in the caller's slot, so the pictures of one paint share it.
#include "ui_bitmap.h"

#include <winuser.h>

#include <algorithm>

#include "dib_file.h"
#include "drvmem.h"
#include "drvservices.h"

namespace {

constexpr DWORD kPaletteVersion = 0x300;
constexpr DWORD kMaxTableColours = 256;
constexpr COLORREF kWhite = 0x00FFFFFF;
// RT_BITMAP as the wide calls take it (Windows' own spelling follows UNICODE).
constexpr WORD kResourceTypeBitmap = 2;

LONG dibHeight(const BITMAPINFOHEADER* dib) { return dib->biHeight < 0 ? -dib->biHeight : dib->biHeight; }

// 256-colour and 8-bit pictures keep their colours through a palette of their own.
bool needsPalette(const BITMAPINFOHEADER* dib) {
    return dib->biClrUsed == 256 || (dib->biClrUsed == 0 && dib->biBitCount == 8);
}

const void* dibBits(const BITMAPINFOHEADER* dib) { return reinterpret_cast<const BYTE*>(dib) + Dib_BitsOffset(dib); }

// The window's DC and, released with it, a memory DC compatible with it.
struct WindowMemoryDc {
    explicit WindowMemoryDc(HWND w) : window(w), dc(GetDC(w)), memory(dc ? CreateCompatibleDC(dc) : nullptr) {}
    ~WindowMemoryDc() {
        if (memory) (void)DeleteDC(memory);
        if (dc) (void)ReleaseDC(window, dc);
    }
    WindowMemoryDc(const WindowMemoryDc&) = delete;
    WindowMemoryDc& operator=(const WindowMemoryDc&) = delete;
    HWND window;
    HDC dc;
    HDC memory;
};

// A memory DC with a bitmap of its own selected, both deleted with it.
struct MemoryBitmap {
    MemoryBitmap(HDC compatible, int cx, int cy)
        : dc(CreateCompatibleDC(compatible)), bitmap(dc ? CreateCompatibleBitmap(compatible, cx, cy) : nullptr),
          old(bitmap ? SelectObject(dc, bitmap) : nullptr) {}
    ~MemoryBitmap() {
        if (old) (void)SelectObject(dc, old);
        if (bitmap) (void)DeleteObject(bitmap);
        if (dc) (void)DeleteDC(dc);
    }
    MemoryBitmap(const MemoryBitmap&) = delete;
    MemoryBitmap& operator=(const MemoryBitmap&) = delete;
    bool ok() const { return old != nullptr; }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

bool bitmapSize(HBITMAP bitmap, SIZE* size) {
    BITMAP info{};
    if (GetObjectW(bitmap, sizeof info, &info) != int(sizeof info)) return false;
    *size = SIZE{info.bmWidth, info.bmHeight};
    return true;
}

bool fillWith(HDC dc, const RECT* rect, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    if (!brush) return false;
    const bool ok = FillRect(dc, rect, brush) != 0;
    (void)DeleteObject(brush);
    return ok;
}

}  // namespace

const BITMAPINFOHEADER* Res_FindBitmap(HINSTANCE instance, UINT id, HGLOBAL* resource) {
    if (resource) *resource = nullptr;
    HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(kResourceTypeBitmap));
    if (!found) return nullptr;
    HGLOBAL loaded = LoadResource(instance, found);
    const auto* dib = loaded ? static_cast<const BITMAPINFOHEADER*>(LockResource(loaded)) : nullptr;
    if (!dib || !Dib_Fits(dib, SizeofResource(instance, found))) {
        Res_FreeResource(loaded);
        return nullptr;
    }
    if (resource) *resource = loaded;
    return dib;
}

void Res_FreeResource(HGLOBAL resource) {
    if (resource) (void)FreeResource(resource);
}

SIZE_T Dib_BitsOffset(const BITMAPINFOHEADER* dib) { return SIZE_T(dib->biSize) + Dib_ColorTableSize(dib); }

bool Dib_Fits(const BITMAPINFOHEADER* dib, SIZE_T size) {
    if (!dib || size < sizeof(BITMAPINFOHEADER) || dib->biSize < sizeof(BITMAPINFOHEADER) || dib->biSize > size)
        return false;
    if (dib->biWidth <= 0 || dib->biHeight == 0 || dib->biPlanes != 1 || dib->biWidth > 0x8000 ||
        dibHeight(dib) > 0x8000)
        return false;
    // The bits of a compressed picture are as long as its size field says.
    const bool packedRows = dib->biCompression == BI_RGB || dib->biCompression == BI_BITFIELDS;
    if (dib->biBitCount <= 8 && Dib_ColorCount(dib) > kMaxTableColours) return false;
    const SIZE_T rows = packedRows ? (SIZE_T(dib->biWidth) * dib->biBitCount + 31) / 32 * 4 * SIZE_T(dibHeight(dib))
                                   : dib->biSizeImage;
    const SIZE_T offset = Dib_BitsOffset(dib);
    return offset <= size && rows <= size - offset;
}

HPALETTE Palette_FromDib(const BITMAPINFOHEADER* dib) {
    const DWORD count = dib ? Dib_ColorCount(dib) : 0;
    if (count == 0 || count > kMaxTableColours) return nullptr;
    auto* block = static_cast<LOGPALETTE*>(Mem_Alloc(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY)));
    if (!block) return nullptr;
    block->palVersion = kPaletteVersion;
    block->palNumEntries = WORD(count);
    const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(dib) + dib->biSize);
    for (DWORD i = 0; i < count; ++i)
        block->palPalEntry[i] = PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
    HPALETTE palette = CreatePalette(block);
    Mem_Free(block);
    return palette;
}

HBITMAP Bitmap_FromDibWithPalette(HWND window, const BITMAPINFOHEADER* header, const BITMAPINFOHEADER* dib,
                                  HPALETTE palette) {
    if (!window || !header || !dib || !palette) return nullptr;
    WindowMemoryDc dcs(window);
    if (!dcs.memory) return nullptr;
    HPALETTE old = SelectPalette(dcs.memory, palette, FALSE);
    if (!old) return nullptr;
    HBITMAP bitmap = nullptr;
    if (RealizePalette(dcs.memory) != UINT(GDI_ERROR)) {
        bitmap = CreateCompatibleBitmap(dcs.dc, header->biWidth, dibHeight(header));
        if (bitmap && SetDIBits(dcs.memory, bitmap, 0, UINT(dibHeight(header)), dibBits(dib),
                                reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS) == 0) {
            (void)DeleteObject(bitmap);
            bitmap = nullptr;
        }
    }
    (void)SelectPalette(dcs.memory, old, FALSE);
    return bitmap;
}

namespace {

// A picture through its palette: the caller's when it holds one, else a new one put there.
int throughPalette(HWND window, const BITMAPINFOHEADER* dib, HPALETTE* palette, HBITMAP* bitmap) {
    HPALETTE made = nullptr;
    HPALETTE use = palette ? *palette : nullptr;
    if (!use) {
        use = made = Palette_FromDib(dib);
        if (!use) return kPicNoMemory;
    }
    *bitmap = Bitmap_FromDibWithPalette(window, dib, dib, use);
    if (!*bitmap) {
        if (made) (void)DeleteObject(made);
        return kPicFailed;
    }
    if (made) {
        if (palette) *palette = made;
        else (void)DeleteObject(made);
    }
    return kPicOk;
}

}  // namespace

int Bitmap_LoadResource(HINSTANCE instance, HWND window, UINT id, HPALETTE* palette, HBITMAP* bitmap) {
    if (!instance || !window || !bitmap) return kPicFailed;
    *bitmap = nullptr;
    HGLOBAL resource = nullptr;
    const BITMAPINFOHEADER* dib = Res_FindBitmap(instance, id, &resource);
    if (!dib) return kPicMissing;
    int result;
    if (needsPalette(dib)) {
        result = throughPalette(window, dib, palette, bitmap);
    } else {
        *bitmap = LoadBitmapW(instance, MAKEINTRESOURCEW(id));
        result = *bitmap ? kPicOk : kPicFailed;
    }
    Res_FreeResource(resource);
    return result;
}

int Bitmap_CreateFromDib(HINSTANCE instance, HWND window, const BITMAPINFOHEADER* dib, SIZE_T size, HPALETTE* palette,
                         HBITMAP* bitmap) {
    if (!instance || !window || !dib || !bitmap) return kPicFailed;
    *bitmap = nullptr;
    if (!Dib_Fits(dib, size)) return kPicFailed;
    if (needsPalette(dib)) return throughPalette(window, dib, palette, bitmap);
    HDC dc = GetDC(window);
    if (!dc) return kPicFailed;
    *bitmap = CreateDIBitmap(dc, dib, CBM_INIT, dibBits(dib), reinterpret_cast<const BITMAPINFO*>(dib), DIB_RGB_COLORS);
    (void)ReleaseDC(window, dc);
    return *bitmap ? kPicOk : kPicFailed;
}

BitmapSetEntry* BitmapSet_Alloc(int count) {
    if (count < 0) return nullptr;
    return static_cast<BitmapSetEntry*>(Mem_Alloc(sizeof(BitmapSetEntry) * (SIZE_T(count) + 1)));
}

int Bitmap_LoadForControl(HINSTANCE instance, HWND dialog, int controlId, UINT id, BitmapSetEntry** bitmaps,
                          HPALETTE* palette) {
    if (bitmaps) *bitmaps = nullptr;
    HWND control = dialog ? GetDlgItem(dialog, controlId) : nullptr;
    if (!control || id == 0 || !bitmaps) return kPicFailed;
    return BitmapSet_LoadResource(instance, control, id, bitmaps, palette);
}

int BitmapSet_LoadResource(HINSTANCE instance, HWND window, UINT id, BitmapSetEntry** bitmaps, HPALETTE* palette) {
    if (!bitmaps) return kPicFailed;
    *bitmaps = nullptr;
    BitmapSetEntry* set = BitmapSet_Alloc(1);
    if (!set) return kPicNoMemory;
    const int result = Bitmap_LoadResource(instance, window, id, palette, &set[0].bitmap);
    if (result != kPicOk) {
        Mem_Free(set);
        return result;
    }
    *bitmaps = set;
    return kPicOk;
}

int BitmapSet_Free(BitmapSetEntry* set) {
    if (!set) return 1;
    for (BitmapSetEntry* e = set; e->bitmap; ++e) (void)DeleteObject(e->bitmap);
    Mem_Free(set);
    return 0;
}

bool Bitmap_ForceBlackWhite(HDC context, HBITMAP bitmap, SIZE size) {
    if (!context || !bitmap || size.cx <= 0 || size.cy <= 0) return false;
    // The pixels as 8-bit indices into the standard 256-colour table, which holds pure white
    // and pure black.
    struct Info {
        BITMAPINFOHEADER header;
        RGBQUAD table[256];
    };
    auto* info = static_cast<Info*>(Mem_Alloc(sizeof(Info)));
    const SIZE_T stride = (SIZE_T(size.cx) + 3) / 4 * 4;
    auto* bits = static_cast<BYTE*>(Mem_Alloc(stride * SIZE_T(size.cy)));
    bool ok = false;
    if (info && bits) {
        info->header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), size.cx, size.cy, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
        auto* asInfo = reinterpret_cast<BITMAPINFO*>(info);
        if (GetDIBits(context, bitmap, 0, UINT(size.cy), bits, asInfo, DIB_RGB_COLORS) == size.cy) {
            int white = -1, black = -1;
            const DWORD count = info->header.biClrUsed ? std::min<DWORD>(info->header.biClrUsed, 256) : 256;
            for (DWORD i = 0; i < count; ++i) {
                const RGBQUAD& q = info->table[i];
                const COLORREF c = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
                if (c == kWhite && white < 0) white = int(i);
                if (c == 0 && black < 0) black = int(i);
            }
            if (white >= 0 && black >= 0) {
                for (LONG y = 0; y < size.cy; ++y)
                    for (LONG x = 0; x < size.cx; ++x) {
                        BYTE& p = bits[SIZE_T(y) * stride + SIZE_T(x)];
                        if (p != white) p = BYTE(black);
                    }
                ok = SetDIBits(context, bitmap, 0, UINT(size.cy), bits, asInfo, DIB_RGB_COLORS) == size.cy;
            }
        }
    }
    Mem_Free(bits);
    Mem_Free(info);
    return ok;
}

bool Bitmap_MakeMask(HDC target, HBITMAP picture, SIZE size) {
    if (!target || !picture) return false;
    HDC pictureDc = CreateCompatibleDC(target);
    if (!pictureDc) return false;
    HGDIOBJ oldPicture = SelectObject(pictureDc, picture);
    bool ok = false;
    {
        MemoryBitmap work(target, size.cx, size.cy);
        HBRUSH magenta = CreateSolidBrush(kPicTransparent);
        const RECT all{0, 0, size.cx, size.cy};
        if (oldPicture && work.ok() && magenta && FillRect(work.dc, &all, magenta) &&
            PatBlt(work.dc, 0, 0, size.cx, size.cy, DSTINVERT) &&
            // Magenta inverted is green; green combined with a magenta pixel is white, with any
            // other colour not white.
            BitBlt(work.dc, 0, 0, size.cx, size.cy, pictureDc, 0, 0, SRCINVERT)) {
            // Forced to black and white at every depth (not only at 16 and 32 bits), so that
            // transparency looks the same on every display.
            (void)SelectObject(work.dc, work.old);
            ok = Bitmap_ForceBlackWhite(target, work.bitmap, size);
            (void)SelectObject(work.dc, work.bitmap);
            ok = ok && BitBlt(target, 0, 0, size.cx, size.cy, work.dc, 0, 0, SRCCOPY);
        }
        if (magenta) (void)DeleteObject(magenta);
    }
    if (oldPicture) (void)SelectObject(pictureDc, oldPicture);
    (void)DeleteDC(pictureDc);
    return ok;
}

bool Bitmap_DrawEntry(HDC context, const BitmapSetEntry* entry, bool transparent) {
    if (!context || !entry || !entry->bitmap) return false;
    SIZE size{};
    if (!bitmapSize(entry->bitmap, &size)) return false;
    HDC pictureDc = CreateCompatibleDC(context);
    if (!pictureDc) return false;
    bool ok = false;
    if (!transparent) {
        HGDIOBJ old = SelectObject(pictureDc, entry->bitmap);
        ok = old && BitBlt(context, entry->x, entry->y, size.cx, size.cy, pictureDc, 0, 0, SRCCOPY);
        if (old) (void)SelectObject(pictureDc, old);
    } else {
        MemoryBitmap mask(context, size.cx, size.cy);
        if (mask.ok() && Bitmap_MakeMask(mask.dc, entry->bitmap, size)) {
            HGDIOBJ old = SelectObject(pictureDc, entry->bitmap);
            // The background kept where the mask is white (magenta in the picture), the
            // picture's magenta blackened, and the picture laid over what is left.
            ok = old && BitBlt(context, entry->x, entry->y, size.cx, size.cy, mask.dc, 0, 0, SRCAND) &&
                 PatBlt(mask.dc, 0, 0, size.cx, size.cy, DSTINVERT) &&
                 BitBlt(pictureDc, 0, 0, size.cx, size.cy, mask.dc, 0, 0, SRCAND) &&
                 BitBlt(context, entry->x, entry->y, size.cx, size.cy, pictureDc, 0, 0, SRCPAINT);
            if (old) (void)SelectObject(pictureDc, old);
        }
    }
    (void)DeleteDC(pictureDc);
    return ok;
}

int Ctl_FillBackground(HINSTANCE instance, HWND control, HDC context, const RECT* rect, COLORREF colour,
                       HPALETTE palette) {
    (void)palette;  // the fills are plain colours and a pattern of its own colours
    if (!context || !rect) return 0;
    if (colour == kPicPatternFill) {
        HBITMAP pattern = instance ? LoadBitmapW(instance, MAKEINTRESOURCEW(kPicPatternBitmap)) : nullptr;
        if (!pattern) return 0;
        HBRUSH brush = CreatePatternBrush(pattern);
        const int ok = brush && FillRect(context, rect, brush) ? 1 : 0;
        if (brush) (void)DeleteObject(brush);
        (void)DeleteObject(pattern);
        return ok;
    }
    if (colour == 0 && control)
        if (const CtlSnapshot* shot = CtlBitmap_Find(control))
            return BitBlt(context, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, shot->dc,
                          rect->left, rect->top, SRCCOPY)
                       ? 1
                       : 0;
    return fillWith(context, rect, GetSysColor(COLOR_BTNFACE)) ? 1 : 0;
}

int BitmapSet_Draw(HINSTANCE instance, HWND control, HDC context, const RECT* rect, const BitmapSetEntry* set,
                   HPALETTE palette, bool buffered, bool fill, COLORREF colour) {
    if (!instance || !context || !set || !rect) return kPicNullArgument;
    HPALETTE oldPalette = nullptr;
    if (palette) {
        oldPalette = SelectPalette(context, palette, FALSE);
        if (!oldPalette) return kPicFailed;
        (void)RealizePalette(context);
    }
    int result = kPicOk;
    {
        // Off screen: a bitmap reaching the rectangle's right and bottom, so the rectangle's own
        // coordinates hold in it.
        MemoryBitmap buffer(context, buffered ? rect->right : 1, buffered ? rect->bottom : 1);
        HDC draw = context;
        if (buffered) {
            if (!buffer.ok()) result = kPicFailed;
            draw = buffer.dc;
        }
        HPALETTE bufferPalette = nullptr;
        if (result == kPicOk && buffered && palette) bufferPalette = SelectPalette(draw, palette, FALSE);
        if (result == kPicOk && fill && !Ctl_FillBackground(instance, control, draw, rect, colour, palette))
            result = kPicFailed;
        for (const BitmapSetEntry* e = set; result == kPicOk && e->bitmap; ++e)
            if (!Bitmap_DrawEntry(draw, e, buffered)) result = kPicFailed;
        if (result == kPicOk && buffered &&
            !BitBlt(context, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, draw, rect->left,
                    rect->top, SRCCOPY))
            result = kPicFailed;
        if (bufferPalette) (void)SelectPalette(draw, bufferPalette, FALSE);
    }
    if (oldPalette) (void)SelectPalette(context, oldPalette, FALSE);
    return result;
}

int BitmapSet_DrawToWindow(HINSTANCE instance, HWND window, const BitmapSetEntry* set, HPALETTE palette, bool buffered,
                           bool fill, COLORREF colour) {
    if (!instance || !window || !set) return kPicNullArgument;
    RECT client{};
    if (!GetClientRect(window, &client)) return kPicFailed;
    HDC dc = GetDC(window);
    if (!dc) return kPicFailed;
    const int result = BitmapSet_Draw(instance, window, dc, &client, set, palette, buffered, fill, colour);
    (void)ReleaseDC(window, dc);
    return result;
}

// --- snapshots ---

namespace {

void deleteSnapshot(CtlSnapshot* shot) {
    if (shot->oldBitmap) (void)SelectObject(shot->dc, shot->oldBitmap);
    if (shot->dc) (void)DeleteDC(shot->dc);
    if (shot->bitmap) (void)DeleteObject(shot->bitmap);
    Mem_Free(shot);
}

}  // namespace

int CtlBitmap_Add(HWND control, HDC dc, HBITMAP bitmap, HGDIOBJ oldBitmap, int erasePending, int erased) {
    SheetState* state = control ? Dlg_GetSheetState(GetParent(control)) : nullptr;
    if (!state) return 0;
    auto* shot = static_cast<CtlSnapshot*>(Mem_Alloc(sizeof(CtlSnapshot)));
    if (!shot) return 0;
    *shot = CtlSnapshot{nullptr, GetDlgCtrlID(control), dc, bitmap, oldBitmap, erasePending, erased};
    CtlSnapshot** end = &state->snapshots;
    while (*end) end = &(*end)->next;
    *end = shot;
    return 1;
}

CtlSnapshot* CtlBitmap_Find(HWND control) {
    SheetState* state = control ? Dlg_GetSheetState(GetParent(control)) : nullptr;
    if (!state) return nullptr;
    const int id = GetDlgCtrlID(control);
    for (CtlSnapshot* s = state->snapshots; s; s = s->next)
        if (s->controlId == id) return s;
    return nullptr;
}

int CtlBitmap_Remove(SheetState* state, int controlId) {
    if (!state) return 0;
    for (CtlSnapshot** link = &state->snapshots; *link; link = &(*link)->next)
        if ((*link)->controlId == controlId) {
            CtlSnapshot* gone = *link;
            *link = gone->next;
            deleteSnapshot(gone);
            return 1;
        }
    return 0;
}

int CtlBitmap_FreeAll(SheetState* state) {
    if (!state) return 0;
    while (CtlSnapshot* s = state->snapshots) {
        state->snapshots = s->next;
        deleteSnapshot(s);
    }
    return 1;
}

int CtlBitmap_Snapshot(HWND control, HDC from, int erasePending, int erased) {
    if (!control) return kPicFailed;
    if (CtlBitmap_Find(control) || !Env_GetCachedFlag()) return kPicOk;
    RECT client{};
    if (!GetClientRect(control, &client)) return kPicFailed;
    HDC own = from ? nullptr : GetDC(control);
    HDC source = from ? from : own;
    if (!source) return kPicFailed;
    HDC memory = CreateCompatibleDC(source);
    HBITMAP bitmap = memory ? CreateCompatibleBitmap(source, std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1)) : nullptr;
    HGDIOBJ old = bitmap ? SelectObject(memory, bitmap) : nullptr;
    const bool copied = old && BitBlt(memory, 0, 0, client.right, client.bottom, source, 0, 0, SRCCOPY);
    if (own) (void)ReleaseDC(control, own);
    if (copied && CtlBitmap_Add(control, memory, bitmap, old, erasePending, erased)) return kPicOk;
    if (old) (void)SelectObject(memory, old);
    if (bitmap) (void)DeleteObject(bitmap);
    if (memory) (void)DeleteDC(memory);
    return kPicFailed;
}

int CtlBitmap_Refresh(SheetState* state, int controlId, HWND control, HDC from, bool retake) {
    if (!state) return 0;
    int pending = 0;
    if (retake) {
        if (const CtlSnapshot* old = CtlBitmap_Find(control)) pending = old->erased == 0 ? 1 : 0;
        (void)CtlBitmap_Remove(state, controlId);
    }
    (void)CtlBitmap_Snapshot(control, from, pending, 0);  // without one the fill falls back to the face colour
    return 1;
}

int CtlBitmap_Invalidate(HWND dialog, int controlId) {
    HWND control = dialog ? GetDlgItem(dialog, controlId) : nullptr;
    if (!control) return kPicFailed;
    CtlSnapshot* shot = Env_GetCachedFlag() ? CtlBitmap_Find(control) : nullptr;
    if (shot && shot->erasePending) {
        shot->erasePending = 0;
        shot->erased = 1;
        RECT place{};
        (void)GetWindowRect(control, &place);
        (void)MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
        (void)InvalidateRect(dialog, &place, TRUE);
    } else {
        (void)InvalidateRect(control, nullptr, FALSE);
    }
    return kPicOk;
}
