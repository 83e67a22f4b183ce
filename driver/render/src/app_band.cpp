// JPEG bands of the application escape: the input's records, the marker walk and the image
// operators. An application's offsets are not trusted: every record is read only once it is
// known to lie inside the input.
#include "app_band.h"

#include <cstring>

#include "app_escape.h"
#include "clip.h"
#include "doc_control.h"
#include "drvpdev.h"
#include "page_setup.h"
#include "xl_ops.h"

namespace {

// The largest piece of data one write hands the writer.
inline constexpr DWORD kWriteSlice = 0xFF00;
inline constexpr BYTE kFillEvenOdd = 1, kOpaque = 0, kDepth8 = 2, kDirectPixel = 0;
inline constexpr BYTE kSpaceGray = 1, kSpaceSrgb = 6, kCompressJpeg = 2;
inline constexpr WORD kJpegPadding = 3;
inline constexpr DWORD kTenthsPerInch = 254, kPageColour = 2;

WORD u16(const BYTE* p) { return WORD(p[0] | p[1] << 8); }
DWORD u32(const BYTE* p) {
    DWORD v;
    std::memcpy(&v, p, 4);
    return v;
}

bool isFrame(BYTE marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The record checks every piece must pass: reserved fields clear and the format's size the source's.
bool recordsSound(const BandInput& b) {
    return b.reserved1 == 0 && b.reserved2 == 0 && b.formatWidth == b.sourceWidth && b.formatHeight == b.sourceHeight;
}

// The document's printable size in dots, across and down as the page lies.
void printableDots(const DrvPdev* pdev, LONG* width, LONG* height) {
    const SheetLayout& d = pdev->pageState.document;
    const bool turned = pdev->pageState.landscape != 0;
    const LONG across = turned ? d.printHeight : d.printWidth, down = turned ? d.printWidth : d.printHeight;
    *width = pdev->resolutionX ? LONG(across * LONG(pdev->resolutionX) / LONG(kTenthsPerInch)) : across;
    *height = pdev->resolutionY ? LONG(down * LONG(pdev->resolutionY) / LONG(kTenthsPerInch)) : down;
}

bool selectRect(DrvPdev* pdev, LONG left, LONG top, LONG right, LONG bottom) {
    CLIPOBJ clip{};
    clip.iDComplexity = DC_RECT;
    clip.rclBounds = RECTL{left, top, right, bottom};
    return Clip_Select(pdev, &clip, nullptr) != FALSE;
}

// The band's set-up and the image's beginning, written with a group's first piece.
int beginBand(DrvPdev* pdev, const BandInput& b, DWORD components) {
    LONG x, y;
    const LONG w = b.destWidth, h = b.destHeight;
    switch (b.rotation) {
    case 0: x = b.x, y = b.y; break;
    case 90: x = b.y, y = -b.x - h; break;
    case 180: x = -b.x - w, y = -b.y - h; break;
    case 270: x = -b.y - w, y = b.x; break;
    default: return kBandUnusable;
    }
    if (b.rect) {
        if (!selectRect(pdev, u16(b.rect), u16(b.rect + 2), u16(b.rect + 4), u16(b.rect + 6))) return -1;
    } else {
        // Without a rectangle the band may cover the whole printable page.
        LONG pw, ph;
        printableDots(pdev, &pw, &ph);
        if (!Clip_Select(pdev, nullptr, nullptr) || !selectRect(pdev, 0, 0, pw + 1, ph + 1)) return -1;
    }
    if (Xl_SetFillMode(pdev, kFillEvenOdd) || Xl_SetPaintTxMode(pdev, kOpaque) || Xl_SetSourceTxMode(pdev, kOpaque) ||
        Xl_SetRop(pdev, BYTE(b.rop >> 16)) || Xl_SetColorSpace(pdev, components == 1 ? kSpaceGray : kSpaceSrgb))
        return -1;
    if (b.rotation && Xl_SetPageRotation(pdev, SHORT(360 - b.rotation))) return -1;
    if (Xl_SetCursor(pdev, x, y) ||
        Xl_BeginImage(pdev, kDirectPixel, kDepth8, b.sourceWidth, b.sourceHeight, b.destWidth, b.destHeight) ||
        Xl_ReadImage(pdev, 0, b.sourceHeight, kCompressJpeg, kJpegPadding, b.total))
        return -1;
    return 1;
}

}  // namespace

const BYTE* AppEscape_Field(const BYTE* input, DWORD offset, DWORD size, DWORD length) {
    if (!input || offset == 0 || UINT64(offset) + length > size) return nullptr;
    return input + offset;
}

bool Band_Parse(const BYTE* input, DWORD inSize, BandInput* out) {
    if (!input || !out || inSize < kBandHeaderSize) return false;
    BandInput b{};
    b.size = u32(input);
    if (b.size < kBandHeaderSize || b.size > inSize) return false;
    b.total = u32(input + 8), b.pieceOffset = u32(input + 12), b.pieceLength = u32(input + 16);
    b.group = u16(input + 20), b.rotation = u16(input + 22);
    const DWORD rectAt = u32(input + 24);
    if (rectAt && !(b.rect = AppEscape_Field(input, rectAt, b.size, kBandRectSize))) return false;
    const BYTE* r = AppEscape_Field(input, u32(input + 4), b.size, kBandRasterSize);
    if (!r) return false;
    b.x = LONG(u32(r)), b.y = LONG(u32(r + 4));
    b.destWidth = u16(r + 8), b.destHeight = u16(r + 10), b.reserved1 = u16(r + 12), b.reserved2 = u16(r + 14);
    b.sourceWidth = u16(r + 16), b.sourceHeight = u16(r + 18);
    b.rop = u32(r + 28);
    const BYTE* f = AppEscape_Field(input, u32(r + 24), b.size, kBandFormatSize);
    if (!f) return false;
    b.formatWidth = u32(f), b.formatHeight = u32(f + 4), b.format = u32(f + 8);
    // The piece's data must lie inside the input, whatever the group's length says.
    b.data = AppEscape_Field(input, u32(r + 20), b.size, b.pieceLength);
    if (!b.data) return false;
    *out = b;
    return true;
}

INT32 Jpeg_FindFF(const BYTE* data, DWORD start, DWORD end) {
    if (!data) return -1;
    for (DWORD i = start; i + 1 < end; ++i)
        if (data[i] == 0xFF && data[i + 1] != 0) return INT32(i);
    return -1;
}

int Jpeg_CountComponents(const BYTE* data, DWORD* componentsOut, DWORD length) {
    if (componentsOut) *componentsOut = 0;
    if (!data || !componentsOut) return -1;
    int flags = 0;
    DWORD at = 0;
    for (;;) {
        const INT32 found = Jpeg_FindFF(data, at, length);
        if (found < 0) return -1;
        const DWORD i = DWORD(found);
        const BYTE marker = data[i + 1];
        if (marker == 0xD8) {
            // A start of image anywhere but first: not a stream of its own.
            if (i != 0 || flags) return flags;
            flags |= 1;
            at = i + 2;
        } else if (!(flags & 1)) {
            return flags;
        } else if (marker >= 0xD0 && marker <= 0xD7) {
            at = i + 2;
        } else if (marker == 0xD9) {
            return flags | 2;
        } else {
            if (isFrame(marker)) {
                if (UINT64(i) + 9 >= length) return -1;
                *componentsOut = data[i + 9];
                return 0;
            }
            if (UINT64(i) + 3 >= length) return -1;
            at = i + 2 + (DWORD(data[i + 2]) << 8 | data[i + 3]);
            if (at > length) return -1;
        }
    }
}

int Band_JpegAllowed(DrvPdev*, const BYTE* input, DWORD size) {
    BandInput b;
    if (!Band_Parse(input, size, &b) || !recordsSound(b)) return 0;
    if (b.format != kBandFormatJpeg || b.pieceOffset != 0) return 0;
    if (b.rotation != 0 && b.rotation != 90 && b.rotation != 180 && b.rotation != 270) return 0;
    DWORD components = 0;
    return Jpeg_CountComponents(b.data, &components, b.pieceLength) == 0 && components > 1 ? 1 : 0;
}

int Band_Write(DrvPdev* pdev, const BYTE* input, DWORD size, bool complete) {
    if (!pdev) return -1;
    BandInput b;
    if (!Band_Parse(input, size, &b) || !recordsSound(b)) return kBandUnusable;
    if (!pdev->extState.colourModeActive && Band_JpegAllowed(pdev, input, size))
        (void)Page_SetColourMode(pdev, kPageColour);  // cannot fail: a valid mode on a valid PDEV
    if (b.format != kBandFormatJpeg) return -1;
    if (b.pieceOffset == 0) {
        // A stream whose frame cannot be found is no band: refused before anything is written.
        DWORD components = 0;
        if (Jpeg_CountComponents(b.data, &components, b.pieceLength) != 0 || components == 0) return -1;
        const int begun = beginBand(pdev, b, components);
        if (begun != 1) return begun;
    }
    // The whole piece goes, in slices: ReadImage announced the group's whole length.
    for (DWORD done = 0; done < b.pieceLength;) {
        const DWORD n = b.pieceLength - done < kWriteSlice ? b.pieceLength - done : kWriteSlice;
        if (Xl_ImageData(pdev, n, b.data + done)) return -1;
        done += n;
    }
    if (complete) {
        if (Xl_EndImage(pdev)) return -1;
        if (b.rotation && Xl_SetPageRotation(pdev, SHORT(b.rotation))) return -1;
    }
    return 1;
}

int Band_Flush(DrvPdev* pdev) { return PageOut_FlushImages(pdev, 0) ? -1 : 1; }
