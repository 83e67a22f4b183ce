// Image drawing: the source cut to its bitmap, the ROP, brush and clip set, an optional
// reduction planned, and the image written as mono or colour. Once BeginImage is out, EndImage
// follows on every path, so that a failed image never leaves the device reading rows.
#include "image_draw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "brush.h"
#include "clarix_color.h"
#include "clip.h"
#include "drvpdev.h"
#include "image_blocks.h"
#include "image_rotate.h"
#include "image_rows.h"
#include "page_images.h"
#include "raster_codec.h"
#include "resampler.h"
#include "rop_rect.h"
#include "xl_ops.h"

namespace {

constexpr DWORD kRotateAbove = 64;

DWORD mirrorFlags(const RECTL* d) {
    return (d->right < d->left ? kMirrorX : 0) | (d->bottom < d->top ? kMirrorBottomUp : 0);
}

DWORD extent(LONG a, LONG b) { return DWORD(std::abs(INT64(b) - a)); }

// The rows unlocked and freed when the drawing ends.
struct LockedRows {
    HGLOBAL handle = nullptr;
    BYTE* rows = nullptr;
    ~LockedRows() {
        if (handle) GlobalUnlock(handle);
        Image_ReleaseRows(handle);
    }
};

BYTE jobCompression(const DrvPdev* pdev) {
    const BYTE c = pdev->imageCompression;
    return c == kImageJobJpeg || c == kImageJobLossless ? c : kImageJobNone;
}

// Whether rows go out in the lossless coding: under the lossless setting, and under the JPEG
// setting for what JPEG does not take (indexed pixels, ROPs with the page, an image JPEG did not
// shrink), which would otherwise go out raw.
bool losslessRows(const DrvPdev* pdev) { return jobCompression(pdev) != kImageJobNone; }

BYTE depthCode(DWORD bits) { return bits == 1 ? kDepth1 : bits == 4 ? kDepth4 : kDepth8; }

bool blackOrWhite(ULONG c) { return (c & 0xFFFFFF) == 0 || (c & 0xFFFFFF) == 0xFFFFFF; }

// BeginImage, the blocks and EndImage; EndImage also after a failed block.
bool sendImage(DrvPdev* pdev, BYTE mapping, BYTE depth, DWORD width, DWORD height, DWORD destWidth,
               DWORD destHeight, DWORD rowBytes, ImagePlacement* pl, const BYTE* rows) {
    if (Xl_BeginImage(pdev, mapping, depth, WORD(width), WORD(height), WORD(destWidth), WORD(destHeight)))
        return false;
    const BOOL sent = Image_SendRows(pdev, rowBytes, height, pl, rows);
    const int ended = Xl_EndImage(pdev);
    return sent && ended == 0;
}

bool fitsImage(DWORD w, DWORD h, DWORD dw, DWORD dh) {
    return w && h && w <= 0xFFFF && h <= 0xFFFF && dw <= 0xFFFF && dh <= 0xFFFF;
}

constexpr int kStoreHeld = 4;
constexpr POINTL kNoOrigin{0, 0};

bool selectDrawing(DrvPdev* pdev, BYTE rop3, const POINTL* origin, BRUSHOBJ* brush, CLIPOBJ* clip, const RECTL* r) {
    return Xl_SetRop(pdev, rop3) == 0 && Brush_Select(pdev, kRoleBrush, origin, brush, kNoRop4) &&
           Clip_Select(pdev, clip, r);
}

// Whether a colour image waits for the page's colour correction. Only what the module corrects
// waits: direct-colour source copies; the writer of held images draws nothing else.
bool holdsImage(const DrvPdev* pdev, DWORD bitsPerPixel, BOOL sourceCopy) {
    return pdev->imageList && sourceCopy && bitsPerPixel > 8 &&
           ClarixColor_StoreMode(static_cast<const ClarixColor*>(pdev->colourSetup)) == kStoreHeld;
}

// The image steps of the job's colour context over packed 3-byte pixels (rows or a palette), in
// place: 1 when they stay RGB, 2 when they became one grey byte each (at the buffer's start), 0
// on failure.
int convertColours(DrvPdev* pdev, BYTE* pixels, DWORD width, DWORD height) {
    if (!pdev->colourSetup) return 1;
    const int rc = ColorImage_ConvertRows(pdev->colourSetup, pixels, pixels, width, height);
    return rc == 1 || rc == 2 ? rc : 0;
}

// Whether the job prints grey: its colour steps turn every colour grey.
bool greyJob(const DrvPdev* pdev) {
    const auto* c = static_cast<const ClarixColor*>(pdev->colourSetup);
    return c && (c->runFlags & kRunGray);
}

// Whether the image steps leave the job's pixels as they are.
bool coloursKept(const DrvPdev* pdev) {
    const auto* c = static_cast<const ClarixColor*>(pdev->colourSetup);
    return !c || !(c->runFlags & (kRunSlot1 | kRunSlot2 | kRunImageTable | kRunGray));
}

// The first of a surface's rows that a JPEG block can code where they lie: a source copy of
// 24-bit blue-first pixels inside the bitmap, that nothing translates, mirrors, reduces, turns or
// corrects, under the JPEG setting; else none.
const BYTE* jpegInPlace(const DrvPdev* pdev, SURFOBJ* source, SIZEL size, POINTL origin, const RECTL* d,
                        XLATEOBJ* xlate, bool reduced, BOOL sourceCopy) {
    if (jobCompression(pdev) != kImageJobJpeg || !sourceCopy || reduced || mirrorFlags(d) ||
        Bmf_BitsPerPixel(source->iBitmapFormat) != 24 || Xlate_Classify(xlate, 24) != kXlateAsIs ||
        !coloursKept(pdev) || !source->pvScan0)
        return nullptr;
    if (pdev->imageRotation && DWORD(size.cx) > kRotateAbove && DWORD(size.cy) > kRotateAbove) return nullptr;
    if (origin.x < 0 || origin.y < 0 || INT64(origin.x) + size.cx > source->sizlBitmap.cx ||
        INT64(origin.y) + size.cy > source->sizlBitmap.cy)
        return nullptr;
    return static_cast<const BYTE*>(source->pvScan0) + INT64(source->lDelta) * origin.y + 3 * INT64(origin.x);
}

}  // namespace

BOOL Image_IsBlackWhite(SURFOBJ* source, SIZEL size, POINTL origin, XLATEOBJ* xlate, BRUSHOBJ* brush, BYTE rop3) {
    if ((rop3 != 0xB8 && rop3 != 0xE2) || !brush || brush->iSolidColor == 0xFFFFFFFF || !source ||
        !source->pvScan0 || size.cx <= 0 || size.cy <= 0)
        return FALSE;
    const DWORD b = Bmf_BitsPerPixel(source->iBitmapFormat);
    if (b == 1) {
        if (!xlate || !xlate->pulXlate || xlate->cEntries < 2) return FALSE;
        return blackOrWhite(xlate->pulXlate[0]) && blackOrWhite(xlate->pulXlate[1]);
    }
    if (b != 4 && b != 8 && b != 16 && b != 24 && b != 32) return FALSE;
    if (origin.x < 0 || origin.y < 0 || INT64(origin.x) + size.cx > source->sizlBitmap.cx ||
        INT64(origin.y) + size.cy > source->sizlBitmap.cy)
        return FALSE;
    const int code = Xlate_Classify(xlate, b);
    if (b == 16 && !(code & kXlateBitConvert)) return FALSE;  // 16-bit colours mean nothing untranslated
    std::vector<BYTE> rgb;
    if (b > 8) {
        try {
            rgb.resize(size_t(size.cx) * 3);
        } catch (const std::bad_alloc&) {
            return FALSE;
        }
    }
    const BYTE* row0 = static_cast<const BYTE*>(source->pvScan0) + INT64(source->lDelta) * origin.y;
    for (LONG y = 0; y < size.cy; ++y) {
        const BYTE* row = row0 + INT64(source->lDelta) * y;
        if (b <= 8) {
            for (LONG x = origin.x; x < origin.x + size.cx; ++x) {
                const DWORD index = b == 8 ? row[x] : (x & 1 ? row[x / 2] & 0x0F : row[x / 2] >> 4);
                if (!xlate || !xlate->pulXlate || index >= xlate->cEntries || !blackOrWhite(xlate->pulXlate[index]))
                    return FALSE;
            }
            continue;
        }
        const BYTE* p = row + size_t(origin.x) * (b / 8);
        if (code & kXlateBitConvert) {
            Row_ToRgb24(p, rgb.data(), xlate, code, b, DWORD(size.cx));
        } else if (b == 24) {
            std::memcpy(rgb.data(), p, rgb.size());
        } else {
            for (LONG x = 0; x < size.cx; ++x) std::memcpy(&rgb[3 * size_t(x)], p + size_t(x) * (b / 8), 3);
        }
        for (LONG x = 0; x < size.cx; ++x) {
            const BYTE* c = &rgb[3 * size_t(x)];
            const bool black = !c[0] && !c[1] && !c[2], white = c[0] == 0xFF && c[1] == 0xFF && c[2] == 0xFF;
            if (!black && !white) return FALSE;
        }
    }
    return TRUE;
}

BOOL Image_DrawMono(DrvPdev* pdev, SURFOBJ* source, SIZEL size, POINTL origin, const RECTL* d, XLATEOBJ* xlate,
                    const float*, ImageScale*) {
    if (!pdev || !source || !d) return FALSE;
    BYTE palette[6] = {0, 0, 0, 0xFF, 0xFF, 0xFF};
    if (Bmf_BitsPerPixel(source->iBitmapFormat) == 1 && xlate && xlate->pulXlate && xlate->cEntries >= 2)
        for (int n = 0; n < 2; ++n) std::memset(palette + 3 * n, (xlate->pulXlate[n] & 0xFFFFFF) == 0xFFFFFF ? 0xFF : 0, 3);
    const DWORD w = DWORD(size.cx), h = DWORD(size.cy), dw = extent(d->left, d->right), dh = extent(d->top, d->bottom);
    if (!fitsImage(w, h, dw, dh)) return FALSE;
    // A greyscale job takes the two colours as grey levels.
    const BYTE grey[2] = {palette[0], palette[3]};
    const bool gray = greyJob(pdev);
    if (gray ? Xl_SetColorSpacePalette(pdev, kSpaceGray, kDepth8, sizeof grey, grey)
             : Xl_SetColorSpacePalette(pdev, kSpaceRgb, kDepth8, sizeof palette, palette))
        return FALSE;
    LockedRows rows;
    rows.rows = Image_ExtractRows(source, w, h, origin, xlate, TRUE, &rows.handle, nullptr, mirrorFlags(d));
    if (!rows.rows) return FALSE;
    ImagePlacement pl{};
    pl.x = std::min(d->left, d->right), pl.y = std::min(d->top, d->bottom);
    pl.indexed = 1, pl.colourSpace = gray ? kSpaceGray : kSpaceRgb, pl.depthCode = kDepth1;
    pl.compression = losslessRows(pdev) ? kImageRunLength : kImageNoCompression;
    if (Xl_SetCursor(pdev, pl.x, pl.y)) return FALSE;
    return sendImage(pdev, 1, kDepth1, w, h, dw, dh, (w + 7) / 8, &pl, rows.rows);
}

BOOL Image_DrawColor(DrvPdev* pdev, SURFOBJ* source, SIZEL size, POINTL origin, const RECTL* d, XLATEOBJ* xlate,
                     const float* matrix, CLIPOBJ* clip, ImageScale* scale, BOOL sourceCopy) {
    if (!source) return TRUE;
    if (!pdev || !d) return FALSE;
    const DWORD b = Bmf_BitsPerPixel(source->iBitmapFormat);
    if (!b) return FALSE;
    const DWORD t = b <= 8 ? b : 24;
    const bool indexed = t <= 8;
    const bool reduced = scale && scale->reduce && !indexed;
    DWORD w = reduced ? scale->width : DWORD(size.cx), h = reduced ? scale->height : DWORD(size.cy);
    DWORD dw = extent(d->left, d->right), dh = extent(d->top, d->bottom);
    if (!fitsImage(w, h, dw, dh)) return FALSE;

    ImageRecord rec{};
    rec.format = indexed ? kRasterIndexedB : kRasterRgb24;
    rec.bitsPerComponent = BYTE(indexed ? t : 8);
    const RECTL r = Rect_Normalize(*d);
    bool hold = holdsImage(pdev, b, sourceCopy);
    ImagePlacement pl{};
    pl.x = std::min(d->left, d->right), pl.y = std::min(d->top, d->bottom);
    float m[6];
    for (int i = 0; i < 6; ++i) m[i] = matrix ? matrix[i] : (i == 0 || i == 3 ? 1.0f : 0.0f);

    // Coded from the surface's rows, the page is never copied; only an image the JPEG block
    // does not take is copied out for the other ways, with its census already taken.
    bool coloursTaken = false, jpegTried = false;
    if (const BYTE* first = hold ? nullptr : jpegInPlace(pdev, source, size, origin, d, xlate, reduced, sourceCopy)) {
        const INT64 stride = source->lDelta;
        for (DWORD y = 0; y < h; ++y)
            if (Image_AnalyseColours(pdev, first + stride * y, w, 1, nullptr, 0, rec.format, 24)) return FALSE;
        coloursTaken = jpegTried = true;
        std::memcpy(rec.matrix, m, sizeof m);
        rec.x = float(pl.x), rec.y = float(pl.y);
        rec.width = WORD(w), rec.height = WORD(h);
        rec.destWidth = WORD(dw), rec.destHeight = WORD(dh);
        rec.totalBytes = DWORD(UINT64(w) * 3 * h);
        pl.colourSpace = kSpaceRgb;
        pl.depthCode = kDepth8;
        if (!Image_SendJpegAt(pdev, &rec, &pl, first, stride)) {
            if (pdev->xlRaster.open) (void)Xl_EndImage(pdev);  // the call fails already
            return FALSE;
        }
        if (rec.dataForm == kImageDataJpeg) return Xl_EndImage(pdev) == 0;
    }
    LockedRows rows;
    auto extract = [&] {
        return Image_ExtractRows(source, DWORD(size.cx), DWORD(size.cy), origin, xlate, FALSE, &rows.handle,
                                 reduced ? scale : nullptr, mirrorFlags(d));
    };
    rows.rows = extract();
    if (!rows.rows && hold) {
        // The held images give their memory back, and this one is drawn at once in its own clip.
        if (PageOut_FlushImages(pdev, kFlushForMemory)) return FALSE;
        hold = false;
        rows.rows = extract();
        if (rows.rows && !selectDrawing(pdev, 0xCC, &kNoOrigin, nullptr, clip, &r)) return FALSE;
    }
    if (!rows.rows) return FALSE;
    DWORD rowBytes = Image_RowBytes(b, w, FALSE);
    BYTE* pixels = rows.rows;

    // The device reads an indexed image's palette as 2, 16 or 256 entries by its depth: a
    // translation with fewer entries leaves the rest black.
    if (indexed) {
        const DWORD entries = 1u << t;
        rec.paletteLength = WORD(entries * 3);
        for (DWORD i = 0; xlate && xlate->pulXlate && i < std::min<DWORD>(entries, xlate->cEntries); ++i) {
            const ULONG v = xlate->pulXlate[i];
            rec.palette[3 * i] = BYTE(v), rec.palette[3 * i + 1] = BYTE(v >> 8), rec.palette[3 * i + 2] = BYTE(v >> 16);
        }
    }
    if (!coloursTaken && Image_AnalyseColours(pdev, pixels, w, h, indexed ? rec.palette : nullptr, rec.paletteLength,
                                              rec.format, int(indexed ? t : 24)))
        return FALSE;

    if (hold) {
        std::memcpy(rec.matrix, m, sizeof m);
        rec.x = float(pl.x), rec.y = float(pl.y);
        rec.width = WORD(w), rec.height = WORD(h);
        rec.destWidth = WORD(dw), rec.destHeight = WORD(dh);
        rec.totalBytes = DWORD(UINT64(rowBytes) * h);
        rec.dataForm = losslessRows(pdev) ? kImageDataLossless : 0;
        const int added = ImageList_AddImage(pdev->imageList, clip, &r, &rec, &rows.rows, &rows.handle);
        if (added == 0) return TRUE;
        // Without room for a node the held images go first and this one follows at once.
        if (added != -2 || PageOut_FlushImages(pdev, kFlushForMemory) ||
            !selectDrawing(pdev, 0xCC, &kNoOrigin, nullptr, clip, &r))
            return FALSE;
    }
    // A held image takes these steps with the page's other images when they are written.
    const int converted =
        convertColours(pdev, indexed ? rec.palette : pixels, indexed ? rec.paletteLength / 3u : w, indexed ? 1 : h);
    if (!converted) return FALSE;
    // A grey answer: a grey palette of one byte an entry, or one grey byte a pixel.
    const bool gray = converted == 2;
    if (gray && indexed) {
        rec.format = kRasterIndexedA;
        rec.paletteLength = WORD(rec.paletteLength / 3u);
    } else if (gray) {
        rec.format = kRasterGray8;
        rowBytes = w;
    }
    const DWORD pixelBits = indexed ? t : gray ? 8 : 24;

    bool rotated = false;
    ImageBuffer* work = static_cast<ImageBuffer*>(pdev->imageBuffer);
    ImageBuffer local{};
    if (pdev->imageRotation && w > kRotateAbove && h > kRotateAbove) {
        BYTE* turned = nullptr;
        if (Image_Rotate90(work ? work : &local, w, h, rowBytes, pixelBits, pixels, 1, &turned) == 0) {
            rotated = true;
            pixels = turned;
            std::swap(w, h);
            rowBytes = DWORD((UINT64(pixelBits) * w + 7) / 8);
            const LONG x = pl.x, y = pl.y;
            pl.x = -(y + LONG(dh)), pl.y = x;
            const float old[4] = {m[0], m[1], m[2], m[3]};
            m[0] = -old[1], m[1] = old[0], m[2] = -old[3], m[3] = old[2], m[4] = m[5] = 0;
            std::swap(dw, dh);
        }
    }
    struct LocalBuffer {
        ImageBuffer& b;
        ~LocalBuffer() {
            if (b.data) GlobalFree(b.data);
        }
    } freeLocal{local};
    std::memcpy(rec.matrix, m, sizeof m);
    rec.x = float(pl.x), rec.y = float(pl.y);
    rec.width = WORD(w), rec.height = WORD(h);
    rec.destWidth = WORD(dw), rec.destHeight = WORD(dh);
    rec.totalBytes = DWORD(UINT64(rowBytes) * h);
    pl.indexed = indexed ? 1 : 0;
    pl.colourSpace = gray ? kSpaceGray : kSpaceRgb;
    pl.depthCode = depthCode(indexed ? t : 8);

    if (rotated && Xl_SetPageRotation(pdev, 90)) return FALSE;
    auto restore = [&](bool ok) {
        if (rotated && Xl_SetPageRotation(pdev, 270)) ok = false;
        return ok ? TRUE : FALSE;
    };

    if (jobCompression(pdev) == kImageJobJpeg && sourceCopy && !indexed && !jpegTried) {
        if (!Image_SendJpeg(pdev, &rec, &pl, pixels)) {
            // A begun JPEG image is ended all the same.
            if (pdev->xlRaster.open) (void)Xl_EndImage(pdev);  // the call fails already
            return restore(false);
        }
        if (rec.dataForm == kImageDataJpeg) return restore(Xl_EndImage(pdev) == 0);
    }

    if (Xl_SetCursor(pdev, pl.x, pl.y)) return restore(false);
    if (indexed && gray) {
        if (Xl_SetColorSpacePalette(pdev, kSpaceGray, kDepth8, rec.paletteLength, rec.palette)) return restore(false);
    } else if (indexed) {
        BYTE rgb[768];
        for (DWORD i = 0; i < rec.paletteLength / 3u; ++i)
            rgb[3 * i] = rec.palette[3 * i + 2], rgb[3 * i + 1] = rec.palette[3 * i + 1], rgb[3 * i + 2] = rec.palette[3 * i];
        if (Xl_SetColorSpacePalette(pdev, kSpaceRgb, kDepth8, rec.paletteLength, rgb)) return restore(false);
    } else {
        if (Xl_SetColorSpace(pdev, gray ? kSpaceGray : kSpaceRgb)) return restore(false);
        pl.blueFirst = gray ? 0 : 1;
    }
    pl.compression = losslessRows(pdev) ? (pl.colourSpace == kSpaceGray ? kImageRunLength : kImageDeltaRow)
                                        : kImageNoCompression;
    return restore(sendImage(pdev, indexed ? 1 : 0, pl.depthCode, w, h, dw, dh, rowBytes, &pl, pixels));
}

BOOL Image_Draw(DrvPdev* pdev, CLIPOBJ* clip, SURFOBJ* source, SIZEL size, POINTL sp, const RECTL* destination,
                XLATEOBJ* xlate, BRUSHOBJ* brush, const POINTL* brushOrigin, BYTE rop3) {
    if (!pdev || !source || !destination) return FALSE;
    if (!xlate && source->iBitmapFormat != BMF_24BPP) return FALSE;
    // Only the part of the source inside its bitmap is drawn.
    LONG w = size.cx, h = size.cy;
    if (sp.x < 0) w += sp.x, sp.x = 0;
    if (sp.y < 0) h += sp.y, sp.y = 0;
    w = LONG(std::min<INT64>(w, INT64(source->sizlBitmap.cx) - sp.x));
    h = LONG(std::min<INT64>(h, INT64(source->sizlBitmap.cy) - sp.y));
    if (w <= 0 || h <= 0) return TRUE;  // nothing of the source lies in its bitmap
    SIZEL used{w, h};

    const BOOL mono = Image_IsBlackWhite(source, used, sp, xlate, brush, rop3);
    // The colour context decides whether this image joins the held ones; any other image sends
    // them out first, so that the page keeps its drawing order.
    const DWORD bits = Bmf_BitsPerPixel(source->iBitmapFormat);
    if (ColorPage_PrepareImage(pdev, bits <= 8 ? kRasterIndexedB : kRasterRgb24, DWORD(w), DWORD(h), bits, rop3))
        return FALSE;
    // A held image writes nothing now: its ROP, modes and clip go out when it is written.
    const bool held = !mono && holdsImage(pdev, bits, rop3 == 0xCC);
    POINTL origin{0, 0};
    if (brush && Rop3_NeedsBrush(rop3)) {
        if (brushOrigin) origin = *brushOrigin;
    } else {
        brush = nullptr;
    }
    const RECTL r = Rect_Normalize(*destination);
    if (!held && !selectDrawing(pdev, rop3, &origin, brush, clip, &r)) return FALSE;

    ImageScale scale{};
    if (Image_PlanDownsample(pdev, &scale, source, DWORD(w), DWORD(h), destination, kImageModeRop3, rop3) &&
        !Resampler_Setup(scale.resampler, DWORD(w), DWORD(h), scale.width, scale.height))
        scale.reduce = FALSE;
    const DWORD uw = scale.reduce ? scale.width : DWORD(w), uh = scale.reduce ? scale.height : DWORD(h);
    const DWORD dw = extent(destination->left, destination->right), dh = extent(destination->top, destination->bottom);
    const float matrix[6] = {dw ? float(uw) / float(dw) : 1.0f, 0, 0, dh ? float(uh) / float(dh) : 1.0f, 0, 0};
    const BOOL ok = mono ? Image_DrawMono(pdev, source, used, sp, destination, xlate, matrix, &scale)
                         : Image_DrawColor(pdev, source, used, sp, destination, xlate, matrix, clip, &scale,
                                           rop3 == 0xCC);
    Resampler_Destroy(scale.resampler);
    return ok;
}
