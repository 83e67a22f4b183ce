// Text output. A run is printed whole in one of three ways; when a device face cannot print
// every character of it, the whole run goes by download instead, so that a line never mixes
// resident and downloaded glyphs.
#include "text_out.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "brush.h"
#include "clip.h"
#include "ddd_access.h"
#include "ddd_records.h"
#include "ddd_settings.h"
#include "ddi_pending.h"
#include "device_fonts.h"
#include "doc_control.h"
#include "draw_modes.h"
#include "download_fonts.h"
#include "draw_failures.h"
#include "drvpdev.h"
#include "float_math.h"
#include "font_sub.h"
#include "rd_settings.h"
#include "rop_rect.h"
#include "ttf_file.h"
#include "ttf_vertical.h"
#include "xl_ops.h"

namespace {

constexpr BYTE kFillEvenOdd = 1;
constexpr WORD kSymbolCodeBase = 0xF000;  // a symbol font's private-use codes
constexpr WORD kSymbolCodeFirst = 0xF001, kSymbolCodeLast = 0xF0FF;
constexpr BYTE kCharSetShiftJis = 128, kCharSetSymbol = 2;
constexpr WCHAR kNoBreakSpace = 0xA0, kYenSign = 0xA5;
constexpr UINT kCodePageWestern = 1252;
constexpr DWORD kNoSolidColour = 0xFFFFFFFF;

const WCHAR* faceNameOf(const IFIMETRICS* ifi) {
    return ifi ? reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFaceName) : nullptr;
}

bool vertical(const WCHAR* faceName) { return faceName && faceName[0] == kTextVerticalMark; }

// A TrueType font prints as outlines unless the job asks for bitmaps.
BYTE downloadMode(DrvPdev* pdev, FONTOBJ* font) {
    return (font->flFontType & FO_TYPE_TRUETYPE) && Pdev_GetSetting16(pdev, kSetTrueTypeAsBitmaps) == 0
               ? kTextModeOutline
               : kTextModeBitmap;
}

SHORT clampShort(LONG v) { return SHORT(std::clamp<LONG>(v, -0x8000, 0x7FFF)); }

DWORD bitsOf(float f) {
    DWORD d;
    std::memcpy(&d, &f, sizeof d);
    return d;
}

// A face's description record as a measuring record of its own; null when it cannot be read.
DevFontRecord* faceRecord(DrvPdev* pdev, int face) {
    if (!pdev->deviceFaceRecords || face < 0 || DWORD(face) >= pdev->deviceFaceCount) return nullptr;
    DddValue* v = nullptr;
    if (Ddd_GetRecordById(1, pdev->dddMain, pdev->dddSecondary, kDddKindFont, pdev->deviceFaceRecords[face], &v))
        return nullptr;
    const BYTE* data = nullptr;
    DWORD size = 0;
    DevFontRecord* r = nullptr;
    if (DddValue_GetType11Data(v, &data, &size) == kDddOk && data) r = DevFontRecord_Create(pdev, data, size);
    DddValue_Free(&v, -1);
    return r;
}

void paintRect(DrvPdev* pdev, const RECTL& r, bool& ok) {
    const RECTL n = Rect_Normalize(r);
    ok = ok && !Xl_Rectangle(pdev, n.left, n.top, n.right, n.bottom);
}

bool isEnd(const RECTL& r) { return !r.left && !r.top && !r.right && !r.bottom; }

RECTL unite(RECTL a, const RECTL& b) {
    const RECTL n = Rect_Normalize(b);
    return RECTL{std::min(a.left, n.left), std::min(a.top, n.top), std::max(a.right, n.right),
                 std::max(a.bottom, n.bottom)};
}

bool textOut(DrvPdev* pdev, STROBJ* string, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
             BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* origin, MIX mix) {
    if (!Overlay_SkipsClip(pdev)) {
        // What the call paints: the string's box, its background and its bars.
        RECTL bounds = Rect_Normalize(string->rclBkGround);
        if (opaque) bounds = unite(bounds, *opaque);
        for (RECTL* r = extra; r && !isEnd(*r); ++r) bounds = unite(bounds, *r);
        if (!Clip_Select(pdev, Overlay_IsDrawing(pdev) ? nullptr : clip, &bounds)) return false;
    }
    if (opaque) {
        bool ok = Brush_Select(pdev, kRoleBrush, origin, back, Mix_ToRop4(mix)) && !Xl_SetPenNull(pdev) &&
                  !Xl_SetFillMode(pdev, kFillEvenOdd);
        paintRect(pdev, *opaque, ok);
        if (!ok) return false;
    }
    const int passes = Overlay_IsDrawing(pdev) && Overlay_IsTwoPass(pdev) ? 2 : 1;
    auto run = [&](ULONG count, GLYPHPOS* positions, const WCHAR* chars) {
        for (int pass = 0; pass < passes; ++pass)
            if (!Text_DrawRun(pdev, fore, count, positions, font, string, chars, mix, pass)) return false;
        return true;
    };
    const WCHAR* chars = string->pwszOrg;
    if (string->pgp) {
        if (!run(string->cGlyphs, string->pgp, chars)) return false;
    } else {
        STROBJ_vEnumStart(string);
        BOOL more;
        do {
            ULONG count = 0;
            GLYPHPOS* positions = nullptr;
            more = STROBJ_bEnum(string, &count, &positions);
            if (count && !run(count, positions, chars)) return false;
            // A string without its characters has none for the later runs either.
            if (chars) chars += count;
        } while (more);
    }
    if (extra) {
        bool ok = Brush_Select(pdev, kRoleBrush, origin, fore, Mix_ToRop4(mix)) && !Xl_SetPenNull(pdev) &&
                  !Xl_SetFillMode(pdev, kFillEvenOdd);
        for (RECTL* r = extra; ok && !isEnd(*r); ++r) paintRect(pdev, *r, ok);
        if (!ok) return false;
    }
    return true;
}

}  // namespace

BOOL Drv_TextOut(SURFOBJ* surface, STROBJ* string, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                 BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* origin, MIX mix) {
    DrvPdev* pdev = surface ? reinterpret_cast<DrvPdev*>(surface->dhpdev) : nullptr;
    if (!string || !font || !fore || !Pdev_IsValid(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (pdev->ddiFlags & kDdiJobFailed) return FALSE;
    const DWORD failures = Draw_WriterFailures(pdev);
    // Images held so far go first, so that the text lies over them; one that cannot be written
    // is the image code's failure, not the text's.
    (void)PageOut_FlushImages(pdev, 1);
    if (Doc_EnsurePage(pdev) == -1) return Draw_End(pdev, failures, false);
    return Draw_End(pdev, failures, textOut(pdev, string, font, clip, extra, opaque, fore, back, origin, mix));
}

BOOL Text_SetColour(DrvPdev* pdev, BRUSHOBJ* fore, MIX mix, int pass) {
    if (!pdev || !fore || Xl_SetRop(pdev, BYTE(Mix_ToRop4(mix)))) return FALSE;
    const DWORD colour = fore->iSolidColor == kNoSolidColour ? 0 : fore->iSolidColor;
    const bool overlay = Overlay_IsDrawing(pdev);
    if (overlay) {
        const BYTE list[3] = {BYTE(colour), BYTE(colour >> 8), BYTE(colour >> 16)};
        if (Image_AnalyseColours(pdev, list, 1, 1, nullptr, 0, 4, 24)) return FALSE;
    }
    if (Xl_SetPaintTxMode(pdev, 0) || Xl_SetSourceTxMode(pdev, 0)) return FALSE;
    const BOOL set = overlay && Overlay_IsTwoPass(pdev) ? Brush_SetOverlayPattern(pdev, kRoleBrush, colour, pass)
                                                         : Brush_SetSolid(pdev, colour, kRoleBrush, 1);
    return set && !Xl_SetFillMode(pdev, kFillEvenOdd);
}

int Text_SubstituteFont(DrvPdev* pdev, FONTOBJ* font, int* face) {
    *face = kTextFaceNone;
    if (!(font->flFontType & FO_TYPE_TRUETYPE) || !pdev->deviceFaceCount || !pdev->deviceFaces) return 0;
    if (Pdev_GetSetting16(pdev, kSetTrueTypeOption) != kTrueTypeSubstitute) return 0;
    const WORD which = Pdev_GetSetting16(pdev, kSetNoDeviceFonts);
    if (which != kSubstituteTableOnly && which != kSubstituteWithFallback) return 0;
    const WCHAR* name = faceNameOf(FONTOBJ_pifi(font));
    if (!name) return -1;
    ULONG index = 0;
    int rc = FontSub_Lookup(&pdev->fontSubTable, font, name, pdev->printer, pdev->deviceFaceCount, pdev->deviceFaces,
                            &index);
    if (rc == kFontMatchNone && which == kSubstituteTableOnly) return 0;
    if (rc == kFontMatchNone)
        rc = FontSub_LookupFallback(&pdev->fontSubTable, font, name, pdev->printer, pdev->deviceFaceCount,
                                    pdev->deviceFaces, &index);
    if (rc != kFontMatchFound) return -1;
    *face = int(index);
    return 0;
}

int Text_ChooseMode(DrvPdev* pdev, FONTOBJ* font, STROBJ* string, TextRun* run) {
    run->faceIndex = kTextFaceNone;
    if (!(string->flAccel & SO_GLYPHINDEX_TEXTOUT)) {
        if (font->flFontType & FO_TYPE_DEVICE) {
            const ULONG n = font->iFace;
            if (n < 1 || n > pdev->deviceFontCount || !pdev->deviceFonts || !pdev->deviceFonts[n - 1]) return -1;
            run->faceIndex = DevFont_FindFaceById(pdev, pdev->deviceFonts[n - 1]->fontId);
            if (run->faceIndex < 0) return -1;
            run->mode = kTextModeDevice;
            return 0;
        }
        int face = kTextFaceNone;
        if (Pdev_GetSetting16(pdev, kSetTrueTypeOption) == kTrueTypeSubstitute) {
            if (Text_SubstituteFont(pdev, font, &face)) return -1;
            if (face != kTextFaceNone) {
                run->faceIndex = face;
                run->mode = kTextModeDevice;
                return 0;
            }
        }
    }
    run->mode = downloadMode(pdev, font);
    return 0;
}

void Text_CheckDeviceChars(DrvPdev* pdev, FONTOBJ* font, TextRun* run) {
    if (run->faceIndex < 0 || DWORD(run->faceIndex) >= pdev->deviceFaceCount) return;
    const DeviceFace* face = pdev->deviceFaces[run->faceIndex];
    for (ULONG i = 0; i < run->codeCount; ++i) {
        WORD& c = run->codes[i];
        if (face->charSet == kCharSetShiftJis) {
            if (c == kNoBreakSpace) c = 0x20;
            else if (c == kYenSign) c = 0x5C;
        } else if (face->charSet == kCharSetSymbol && c >= kSymbolCodeFirst && c <= kSymbolCodeLast) {
            c = WORD(c - kSymbolCodeBase);
        }
    }
    if (font->flFontType & FO_TYPE_DEVICE) return;
    DevFontRecord* record = faceRecord(pdev, run->faceIndex);
    bool lacks = !record;
    for (ULONG i = 0; record && i < run->codeCount; ++i) {
        const WCHAR wide = WCHAR(run->codes[i]);
        char byte = 0;
        const int n = WideCharToMultiByte(kCodePageWestern, 0, &wide, 1, &byte, 1, nullptr, nullptr);
        if (n != 1 || (byte == '?' && wide != WCHAR('?'))) {
            lacks = true;
            continue;
        }
        const int width = CharWidthMap_Lookup(&record->map, WORD(BYTE(byte)));
        if (width == 0 || width == -1) {
            lacks = true;
            break;
        }
    }
    if (record) DevFontRecord_Free(pdev, record);
    if (lacks) {
        run->mode = downloadMode(pdev, font);
        run->faceIndex = kTextFaceNone;
    }
}

void Text_MakeFontName(FONTOBJ* font, const WCHAR* faceName, const DeviceFace* face, TextRun* run) {
    std::memset(run->fontName, 0, sizeof run->fontName);
    if (run->mode == kTextModeDevice) {
        if (face) {
            std::memcpy(run->fontName, face->xlName, kXlFontNameLength);
            run->symbolSet = face->symbolSet;
        }
        return;
    }
    ULONG length = 0;
    if (faceName)
        EngUnicodeToMultiByteN(run->fontName, kTextFaceNameMax, &length, const_cast<WCHAR*>(faceName),
                               ULONG(wcslen(faceName) * sizeof(WCHAR)));
    length = std::min<ULONG>(length, kTextFaceNameMax);
    run->fontName[length] = 0;
    char* at = run->fontName + length;
    char* const end = run->fontName + sizeof run->fontName;
    auto put = [&](const char* text) {
        const size_t n = std::min<size_t>(std::strlen(text), size_t(end - at - 1));
        std::memcpy(at, text, n);
        at += n;
        *at = 0;
    };
    if (run->mode == kTextModeOutline) {
        run->symbolSet = kXlSymbolSetOutline;
        const IFIMETRICS* ifi = FONTOBJ_pifi(font);
        put(":OL");
        if (ifi && (ifi->fsSelection & FM_SEL_BOLD)) put(":B");
        if (ifi && (ifi->fsSelection & FM_SEL_ITALIC)) put(":I");
        return;
    }
    run->symbolSet = kXlSymbolSetBitmap;
    char numbers[32];
    std::snprintf(numbers, sizeof numbers, ":%08X:%04X:%08X", unsigned(bitsOf(run->charSize)),
                  unsigned(run->angle) & 0xFFFF, unsigned(bitsOf(run->xScale)));
    put(numbers);
    put(":BM");
    if (font->flFontType & FO_SIM_BOLD) put(":B");
    if (font->flFontType & FO_SIM_ITALIC) put(":I");
    run->angle = 0;
    run->xScale = 1.0f;
}

int Text_SetupFont(DrvPdev* pdev, FONTOBJ* font, TextRun* run) {
    const IFIMETRICS* ifi = FONTOBJ_pifi(font);
    XFORMOBJ* xo = FONTOBJ_pxoGetXform(font);
    XFORML m{};
    if (!ifi || !xo) return -1;
    (void)XFORMOBJ_iGetXform(xo, &m);  // the matrix is filled for every kind of transform
    const XformParts parts = Xform_Decompose(m.eM11, m.eM12, m.eM21, m.eM22);
    run->angle = parts.angle;
    run->xScale = parts.xScale;
    run->yScale = parts.yScale;
    run->shearX = parts.shearX;
    run->shearY = parts.shearY;
    run->charSize = float(ifi->fwdUnitsPerEm);
    if (run->yScale != 0) {
        const float size = run->yScale < 0 ? -run->yScale : run->yScale;
        run->charSize = float(ifi->fwdUnitsPerEm) * size;
        run->xScale /= size;
        run->yScale = run->yScale < 0 ? -1.0f : 1.0f;
    }
    const DeviceFace* face =
        run->mode == kTextModeDevice && run->faceIndex >= 0 ? pdev->deviceFaces[run->faceIndex] : nullptr;
    const WCHAR* faceName = face ? face->faceName : faceNameOf(ifi);
    const bool isVertical = vertical(faceName);
    if (run->mode == kTextModeOutline && (isVertical || Ttf_ParseFile(pdev, font, faceName, &run->ttf)))
        run->mode = kTextModeBitmap;
    Text_MakeFontName(font, faceName, face, run);
    run->writingMode = run->subMode = isVertical ? 1 : 0;
    if (run->mode == kTextModeBitmap) {
        // The bitmaps carry the slant and the emboldening themselves.
        run->shearX = run->shearY = 0;
        run->boldValue = 0;
    } else {
        if (font->flFontType & FO_SIM_ITALIC) run->shearX += kTextItalicShear;
        run->boldValue = (font->flFontType & FO_SIM_BOLD) ? kTextBoldValue : 0;
    }
    return 0;
}

int Text_Emit(DrvPdev* pdev, STROBJ* string, ULONG count, const GLYPHPOS* gp, const TextRun* run) {
    if (!count || count > 0xFFFF) return -1;
    std::vector<SHORT> xs, ys;
    try {
        xs.assign(count, 0);
        ys.assign(count, 0);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    bool hasY = false;
    if (count > 1 && string->ulCharInc) {
        const LONG step = LONG(std::min<ULONG>(string->ulCharInc, 0x7FFF));
        const SHORT advance = SHORT((string->flAccel & SO_REVERSED) ? -step : step);
        const bool horizontal = string->flAccel & SO_HORIZONTAL;
        std::vector<SHORT>& list = horizontal ? xs : ys;
        std::fill(list.begin(), list.end() - 1, advance);
        hasY = !horizontal;
    } else if (count > 1) {
        for (ULONG i = 0; i + 1 < count; ++i) {
            xs[i] = clampShort(gp[i + 1].ptl.x - gp[i].ptl.x);
            ys[i] = clampShort(gp[i + 1].ptl.y - gp[i].ptl.y);
            hasY = hasY || gp[i + 1].ptl.y != gp[0].ptl.y;
        }
    }
    const BYTE subMode = run->subMode;
    const WORD nameLength = WORD(strnlen(run->fontName, sizeof run->fontName));
    if (Xl_SetCharBoldValue(pdev, run->boldValue) || Xl_SetCharShear(pdev, run->shearX, run->shearY) ||
        Xl_SetCharScale(pdev, run->xScale, run->yScale) || Xl_SetCharSubMode(pdev, 1, &subMode) ||
        Xl_SetCharAttributes(pdev, run->writingMode) ||
        Xl_SetFont(pdev, nameLength, reinterpret_cast<const BYTE*>(run->fontName), run->charSize, run->symbolSet) ||
        Xl_SetCursor(pdev, gp[0].ptl.x, gp[0].ptl.y) || Xl_SetCharAngle(pdev, SHORT(run->angle)))
        return -1;
    // X spacing goes with every run, zeros and all: a reader that gets none piles the glyphs
    // of a vertical run on one point.
    return Xl_Text(pdev, WORD(count), run->codes, TRUE, hasY, xs.data(), ys.data());
}

BOOL Text_DrawRun(DrvPdev* pdev, BRUSHOBJ* fore, ULONG count, GLYPHPOS* positions, FONTOBJ* font, STROBJ* string,
                  const WCHAR* characters, MIX mix, int pass) {
    if (!count) return TRUE;
    // Text takes at most 65535 codes in one operator.
    if (!characters || !positions || count > 0xFFFF) return FALSE;
    if (!Text_SetColour(pdev, fore, mix, pass)) return FALSE;
    std::vector<WORD> codes;
    try {
        codes.assign(characters, characters + count);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    TextRun run{};
    run.faceIndex = kTextFaceNone;
    run.codes = codes.data();
    run.codeCount = count;
    if (Text_ChooseMode(pdev, font, string, &run)) return FALSE;
    if (run.mode == kTextModeDevice) Text_CheckDeviceChars(pdev, font, &run);
    if (Text_SetupFont(pdev, font, &run)) return FALSE;
    if (run.mode != kTextModeDevice) {
        for (ULONG i = 0; i < count; ++i) codes[i] = WORD(positions[i].hg);
        if (run.mode == kTextModeOutline && run.writingMode == 1 &&
            Ttf_SubstituteVertical(pdev, &run.ttf, count, codes.data()))
            return FALSE;
        if (DownloadFont_Ensure(pdev, font, string, count, run.mode, &run, &run.ttf) ||
            DownloadFont_SendGlyphs(pdev, font, string, count, positions, run.mode, &run, &run.ttf, codes.data()))
            return FALSE;
    }
    return Text_Emit(pdev, string, count, positions, &run) == 0;
}
