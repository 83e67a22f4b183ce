// Image rows: the source rectangle copied out of the engine's bitmap row by row, each row
// aligned, converted, mirrored or reduced on its way into one movable global block.
#include "image_rows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "drvpdev.h"
#include "drvservices.h"
#include "rd_settings.h"
#include "resampler.h"

namespace {

const BYTE* bitReversal() {
    static const auto table = [] {
        struct T {
            BYTE v[256];
        } t{};
        for (int i = 0; i < 256; ++i) {
            BYTE r = 0;
            for (int b = 0; b < 8; ++b)
                if (i & (1 << b)) r |= BYTE(0x80 >> b);
            t.v[i] = r;
        }
        return t;
    }();
    return table.v;
}

// Moves a row left by `bits` (1..7) bits, zero bits coming in at its end.
void shiftLeft(BYTE* row, DWORD bytes, DWORD bits) {
    for (DWORD i = 0; i < bytes; ++i) {
        const BYTE next = i + 1 < bytes ? row[i + 1] : 0;
        row[i] = BYTE(row[i] << bits | next >> (8 - bits));
    }
}

ULONG tableColour(XLATEOBJ* xlate, DWORD index) {
    if (!xlate || !xlate->pulXlate || index >= xlate->cEntries) return 0;
    return xlate->pulXlate[index] & 0xFFFFFF;
}

DWORD raw24(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16; }

void put24(BYTE* p, ULONG v) {
    p[0] = BYTE(v), p[1] = BYTE(v >> 8), p[2] = BYTE(v >> 16);
}

// The bits after the last pixel of a packed row are not the image's: they stay 0.
void clearTail(BYTE* row, DWORD bitCount) {
    if (bitCount % 8) row[bitCount / 8] &= BYTE(0xFF << (8 - bitCount % 8));
}

// The block of the last large image done with, kept for the next image: fresh memory costs a
// fault a page the first time it is written, as much as the rest of a photograph's road. One
// block for the process, behind a lock; a job's end lets it go.
constexpr SIZE_T kSpareAbove = 1u << 20;
struct Spare {
    std::mutex lock;
    HGLOBAL block = nullptr;
    ~Spare() {
        if (block) GlobalFree(block);  // the module goes before a job's end let it go
    }
};
Spare& spare() {
    static Spare s;
    return s;
}

// A movable block of `bytes`: the spare when it is large enough (its bytes are not zero), else
// a new zero-filled one.
HGLOBAL rowsBlock(SIZE_T bytes) {
    if (bytes >= kSpareAbove) {
        HGLOBAL kept = nullptr;
        {
            Spare& s = spare();
            std::lock_guard g(s.lock);
            if (s.block && GlobalSize(s.block) >= bytes) std::swap(kept, s.block);
        }
        if (kept) {
            // A movable block shrinks under its handle; a failed shrink leaves the block as it was.
            if (HGLOBAL shrunk = GlobalReAlloc(kept, bytes, 0)) return shrunk;
            GlobalFree(kept);
        }
    }
    return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
}

}  // namespace

void Image_ReleaseRows(HGLOBAL block) {
    if (!block) return;
    if (GlobalSize(block) >= kSpareAbove && !(GlobalFlags(block) & GMEM_LOCKCOUNT)) {
        Spare& s = spare();
        std::lock_guard g(s.lock);
        // The larger of the two stays.
        if (!s.block || GlobalSize(s.block) < GlobalSize(block)) std::swap(block, s.block);
    }
    if (block) GlobalFree(block);
}

void Image_DropSpareRows() {
    HGLOBAL block = nullptr;
    {
        Spare& s = spare();
        std::lock_guard g(s.lock);
        std::swap(block, s.block);
    }
    if (block) GlobalFree(block);
}

DWORD Bmf_BitsPerPixel(ULONG format) {
    switch (format) {
        case BMF_1BPP: return 1;
        case BMF_4BPP: return 4;
        case BMF_8BPP: return 8;
        case BMF_16BPP: return 16;
        case BMF_24BPP: return 24;
        case BMF_32BPP: return 32;
        default: return 0;
    }
}

int Xlate_Classify(XLATEOBJ* xlate, DWORD bpp) {
    if (!xlate || bpp == 1 || bpp == 4 || bpp == 8) return kXlateAsIs;
    if (bpp == 16) return kXlateEach;
    const ULONG r = XLATEOBJ_iXlate(xlate, 0x000000FF), g = XLATEOBJ_iXlate(xlate, 0x0000FF00),
                b = XLATEOBJ_iXlate(xlate, 0x00FF0000), a = XLATEOBJ_iXlate(xlate, 0xFF000000);
    if (r == 0xFF0000 && g == 0xFF00 && b == 0xFF && a == 0) return kXlateSwapRb;
    const bool same = r == 0xFF && g == 0xFF00 && b == 0xFF0000;
    if (same && a == 0) return bpp == 24 ? kXlateEach : kXlateDropFourth;
    if (same && a == 0xFF000000 && bpp == 24) return kXlateAsIs;
    return kXlateEach;
}

DWORD Image_RowBytes(DWORD bpp, DWORD width, BOOL toMono) {
    const UINT64 t = toMono ? 1 : (bpp == 1 || bpp == 4 || bpp == 8) ? bpp : 24;
    const UINT64 bytes = (t * width + 7) / 8;
    return bytes <= 0xFFFFFFFFu ? DWORD(bytes) : 0;
}

void Row_ToRgb24(const BYTE* s, BYTE* t, XLATEOBJ* xlate, int code, DWORD bpp, DWORD count) {
    if (bpp == 16) {
        for (DWORD i = 0; i < count; ++i)
            put24(t + 3 * size_t(i), XLATEOBJ_iXlate(xlate, DWORD(s[2 * i]) | DWORD(s[2 * i + 1]) << 8));
        return;
    }
    const size_t step = bpp == 32 ? 4 : 3;
    for (DWORD i = 0; i < count; ++i) {
        const BYTE* p = s + step * i;
        BYTE* q = t + 3 * size_t(i);
        if (code & kXlateBitSwap) {
            q[0] = p[2], q[1] = p[1], q[2] = p[0];
        } else if (!(code & kXlateBitDrop)) {
            const DWORD v = step == 4 ? raw24(p) | DWORD(p[3]) << 24 : raw24(p);
            put24(q, XLATEOBJ_iXlate(xlate, v));
        } else {
            q[0] = p[0], q[1] = p[1], q[2] = p[2];
        }
    }
}

void Row_ToMono(const BYTE* s, BYTE* t, XLATEOBJ* xlate, int code, DWORD bpp, DWORD count) {
    std::memset(t, 0, (size_t(count) + 7) / 8);
    for (DWORD i = 0; i < count; ++i) {
        ULONG c = 0;
        if (bpp == 4 || bpp == 8) {
            const DWORD index = bpp == 8 ? s[i] : (i & 1 ? s[i / 2] & 0x0F : s[i / 2] >> 4);
            c = tableColour(xlate, index);
        } else if (bpp == 16) {
            c = (code & kXlateBitConvert) ? XLATEOBJ_iXlate(xlate, DWORD(s[2 * i]) | DWORD(s[2 * i + 1]) << 8) & 0xFFFFFF
                                          : DWORD(s[2 * i]) | DWORD(s[2 * i + 1]) << 8;
        } else if (bpp == 24 || bpp == 32) {
            const BYTE* p = s + (bpp == 32 ? 4 : 3) * size_t(i);
            if ((code & kXlateBitConvert) && !(code & (kXlateBitSwap | kXlateBitDrop))) {
                const DWORD v = bpp == 32 ? raw24(p) | DWORD(p[3]) << 24 : raw24(p);
                c = XLATEOBJ_iXlate(xlate, v) & 0xFFFFFF;
            } else {
                c = raw24(p);
            }
        }
        if (c == 0xFFFFFF) t[i / 8] |= BYTE(0x80 >> (i % 8));
    }
}

void Row_ShiftBits(const BYTE* s, BYTE* t, DWORD bitCount, DWORD shift) {
    const DWORD out = (bitCount + 7) / 8, in = (bitCount + shift + 7) / 8;
    for (DWORD i = 0; i < out; ++i) {
        const BYTE next = i + 1 < in ? s[i + 1] : 0;
        t[i] = BYTE(s[i] << shift | next >> (8 - shift));
    }
    clearTail(t, bitCount);
}

void Row_Mirror(BYTE* row, DWORD count, DWORD bytes, DWORD bpp) {
    if (!row || !count) return;
    switch (bpp) {
        case 1: {
            const BYTE* rev = bitReversal();
            std::reverse(row, row + bytes);
            for (DWORD i = 0; i < bytes; ++i) row[i] = rev[row[i]];
            if (count % 8) shiftLeft(row, bytes, 8 - count % 8);
            break;
        }
        case 4:
            std::reverse(row, row + bytes);
            for (DWORD i = 0; i < bytes; ++i) row[i] = BYTE(row[i] << 4 | row[i] >> 4);
            if (count & 1) shiftLeft(row, bytes, 4);
            break;
        case 8: std::reverse(row, row + count); break;
        case 24:
            for (DWORD i = 0, j = count - 1; i < j; ++i, --j)
                std::swap_ranges(row + 3 * size_t(i), row + 3 * size_t(i) + 3, row + 3 * size_t(j));
            break;
        default: break;
    }
}

BYTE* Image_ExtractRows(SURFOBJ* source, DWORD width, DWORD height, POINTL origin, XLATEOBJ* xlate, BOOL toMono,
                        HGLOBAL* handle, ImageScale* scale, DWORD mirror) {
    if (handle) *handle = nullptr;
    if (!source || !handle || !source->pvScan0 || !width || !height) return nullptr;
    const DWORD b = Bmf_BitsPerPixel(source->iBitmapFormat);
    if (!b || origin.x < 0 || origin.y < 0 || INT64(origin.x) + width > source->sizlBitmap.cx ||
        INT64(origin.y) + height > source->sizlBitmap.cy)
        return nullptr;
    const bool mono = toMono && b != 1;
    const bool reduce = scale && scale->reduce && scale->resampler && !toMono && b > 8;
    const int code = Xlate_Classify(xlate, b);
    const DWORD t = (b == 1 || b == 4 || b == 8) ? b : 24;
    const DWORD rowBytes = Image_RowBytes(b, width, toMono);
    const DWORD outWidth = reduce ? scale->width : width, outHeight = reduce ? scale->height : height;
    const DWORD outRow = reduce ? Image_RowBytes(24, outWidth, FALSE) : rowBytes;
    if (!rowBytes || !outRow) return nullptr;
    const UINT64 total = UINT64(outRow) * outHeight;
    if (total > SIZE_MAX / 2) return nullptr;

    HGLOBAL h = rowsBlock(SIZE_T(total));
    if (!h) return nullptr;
    auto* out = static_cast<BYTE*>(GlobalLock(h));
    if (!out) {
        GlobalFree(h);
        return nullptr;
    }
    const UINT64 startBits = UINT64(b) * DWORD(origin.x);
    const DWORD shift = DWORD(startBits % 8);
    const DWORD sourceRow = DWORD((UINT64(b) * width + 7) / 8);
    std::vector<BYTE> shifted(shift ? sourceRow : 0), converted, monoRow, reducedRow;
    const bool convert = (code & kXlateBitConvert) && !toMono;
    if (convert) converted.resize(size_t(width) * 3);
    if (mono) monoRow.resize((size_t(width) + 7) / 8);
    if (reduce) reducedRow.resize(outRow);

    const LONG stride = source->lDelta;
    const BYTE* row = static_cast<const BYTE*>(source->pvScan0) + INT64(stride) * origin.y + startBits / 8;
    if (mirror & kMirrorBottomUp) row += INT64(stride) * (height - 1);
    const INT64 step = (mirror & kMirrorBottomUp) ? -INT64(stride) : INT64(stride);
    const DWORD mirrorBits = toMono ? 1 : t;
    bool ok = true;
    DWORD written = 0;
    for (DWORD y = 0; y < height && ok; ++y, row += step) {
        const BYTE* p = row;
        if (shift) {
            Row_ShiftBits(p, shifted.data(), b * width, shift);
            p = shifted.data();
        }
        if (convert) {
            Row_ToRgb24(p, converted.data(), xlate, code, b, width);
            p = converted.data();
        }
        if (mono) {
            Row_ToMono(p, monoRow.data(), xlate, code, b, width);
            p = monoRow.data();
        }
        if (!reduce) {
            BYTE* o = out + size_t(y) * outRow;
            std::memcpy(o, p, outRow);
            if (mirrorBits < 8) clearTail(o, mirrorBits * width);
            if (mirror & kMirrorX) Row_Mirror(o, width, outRow, mirrorBits);
            continue;
        }
        const LONG n = Resampler_AddRow(scale->resampler, p, width * 3, 24);
        if (n < 0) ok = false;
        if (n > 0 && written < outHeight) {
            BYTE* o = out + size_t(written) * outRow;
            ok = Resampler_TakeRow(scale->resampler, o, outRow) == 0;
            if (mirror & kMirrorX) Row_Mirror(o, outWidth, outRow, 24);
            ++written;
        }
    }
    if (!ok) {
        GlobalUnlock(h);
        GlobalFree(h);
        return nullptr;
    }
    // Rows a reduction did not reach stay 0, as in a new block.
    if (reduce && written < outHeight) std::memset(out + size_t(written) * outRow, 0, size_t(outHeight - written) * outRow);
    *handle = h;
    return out;
}

BOOL Image_PlanDownsample(DrvPdev* pdev, ImageScale* scale, SURFOBJ* source, DWORD sourceWidth, DWORD sourceHeight,
                          const RECTL* destination, int mode, BYTE rop3) {
    if (!pdev || !scale || !source || !destination) return FALSE;
    const DWORD b = Bmf_BitsPerPixel(source->iBitmapFormat);
    if (mode != kImageModeRop3 || rop3 != 0xCC || b <= 8) return FALSE;
    auto setting = [&](WORD id) {
        const INT64 v = Setting_GetEffective(&pdev->devmode, pdev->printerData, id);
        return v > 0 ? UINT64(v) : 0;  // -1: the setting cannot be read
    };
    if (!(setting(kSetDownsample) & 0xFF)) return FALSE;
    const DWORD target = DWORD(setting(kSetDownsampleTarget) & 0xFFFF);
    if (!target) return FALSE;
    Resampler* r = Resampler_Create();
    if (!r) return FALSE;
    if (!Resampler_Init(r, kResampleAreaAverage, DWORD(setting(kSetResolution) & 0xFFFF),
                        DWORD(setting(kSetResolutionY) & 0xFFFF), target)) {
        Resampler_Destroy(r);
        return FALSE;
    }
    const DWORD dw = DWORD(std::abs(INT64(destination->right) - destination->left));
    const DWORD dh = DWORD(std::abs(INT64(destination->bottom) - destination->top));
    DWORD w = 0, h = 0;
    Resampler_OutputSize(r, sourceWidth, sourceHeight, dw, dh, &w, &h);
    if (w >= sourceWidth && h >= sourceHeight) {
        Resampler_Destroy(r);
        return FALSE;
    }
    scale->reduce = TRUE;
    scale->width = w, scale->height = h;
    scale->resampler = r;
    return TRUE;
}
