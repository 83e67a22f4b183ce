// DAT_IMAGEINFO, DAT_IMAGELAYOUT, DAT_PALETTE8, DAT_SETUPMEMXFER and DAT_SETUPFILEXFER.
#include "transfer_setup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "containers.h"
#include "device_link.h"
#include "native_transfer.h"

namespace twainsource {

namespace {

constexpr DWORD kSmallBuffer = 0xFFFF;
constexpr DWORD kMinStripLines = 3;
constexpr TW_UINT32 kNoLimit = 0xFFFFFFFF;

int deliveredBitsPerPixel(const TransferSettings& s) {
    if (s.composition == kCompositionColour48) return 48;
    switch (s.pixelType) {
    case TWPT_BW: return 1;
    case TWPT_RGB: return 24;
    default: return 8;
    }
}

constexpr double kCentimetresPerInch = 2.54;

// One edge of the frame (1/1200 inch) in the current unit; pixels are whole pixels first.
TW_FIX32 edgeInUnits(const TransferSettings& s, LONG v) {
    switch (s.units) {
    case TWUN_CENTIMETERS: return Fix32FromFloat(v * kCentimetresPerInch / kBedUnitsPerInch);
    case TWUN_PIXELS: return Fix32FromFloat(double(int64_t(v) * s.xResolution / kBedUnitsPerInch));
    default: return Fix32FromFloat(double(v) / kBedUnitsPerInch);
    }
}

// One edge in the current unit back in 1/1200 inch, truncated.
LONG edgeOnBed(const TransferSettings& s, TW_FIX32 f) {
    const double v = FloatFromFix32(f);
    switch (s.units) {
    case TWUN_CENTIMETERS: return LONG(v * kBedUnitsPerInch / kCentimetresPerInch);
    case TWUN_PIXELS: return LONG(int64_t(LONG(v)) * kBedUnitsPerInch / std::max<SHORT>(1, s.xResolution));
    default: return LONG(v * kBedUnitsPerInch);
    }
}

// A name of at most 255 characters into a 256-byte field, cut there when longer.
void copyName(char to[256], const char* from) { std::snprintf(to, 256, "%s", from); }

}  // namespace

MemoryStrips& MemoryStripSetup() {
    static MemoryStrips m;
    return m;
}

DWORD DeliveredLineBytes(const TransferSettings& s, DWORD width) {
    return AlignedLineBytes(width, deliveredBitsPerPixel(s));
}

TW_UINT16 OnImageLayout(SourceSession& s, TW_UINT16 msg, pTW_IMAGELAYOUT layout) {
    if (!layout) {
        s.conditionCode = TWCC_BADVALUE;
        return TWRC_FAILURE;
    }
    TransferSettings& t = s.settings;
    switch (msg) {
    case MSG_GET:
    case MSG_GETCURRENT:
        layout->Frame = TW_FRAME{edgeInUnits(t, t.frame.left), edgeInUnits(t, t.frame.top), edgeInUnits(t, t.frame.right),
                                 edgeInUnits(t, t.frame.bottom)};
        layout->DocumentNumber = 0;
        layout->PageNumber = layout->FrameNumber = 1;
        return TWRC_SUCCESS;
    case MSG_GETDEFAULT:
        layout->Frame = TW_FRAME{};
        layout->DocumentNumber = layout->PageNumber = layout->FrameNumber = 1;
        return TWRC_SUCCESS;
    case MSG_SET: {
        const TW_FRAME f = layout->Frame;
        if (FloatFromFix32(f.Left) > FloatFromFix32(f.Right) || FloatFromFix32(f.Top) > FloatFromFix32(f.Bottom)) {
            s.conditionCode = TWCC_BADPROTOCOL;
            return TWRC_FAILURE;
        }
        t.frame = Frame{edgeOnBed(t, f.Left), edgeOnBed(t, f.Top), edgeOnBed(t, f.Right), edgeOnBed(t, f.Bottom)};
        // The lines follow the vertical resolution, as everywhere else the frame is measured.
        RecomputeGeometry(t);
        if (t.widthPixels == 0 || t.lengthLines == 0) {
            t.frame = Frame{0, 0, kGlassWidth, kGlassHeight};
            RecomputeGeometry(t);
            s.conditionCode = TWCC_OPERATIONERROR;
            return TWRC_FAILURE;
        }
        return TWRC_SUCCESS;
    }
    default: s.conditionCode = TWCC_BADPROTOCOL; return TWRC_FAILURE;
    }
}

TW_UINT16 OnPalette8(SourceSession& s, pTW_PALETTE8 palette) {
    if (!palette) {
        s.conditionCode = TWCC_BADVALUE;
        return TWRC_FAILURE;
    }
    // The bitmap's own palette: black and white, the gray ramp or the 3-3-2 palette; the pixel
    // types without one (RGB) and the entries beyond black and white's two get the gray ramp's
    // and white, as the native transfer would write them.
    palette->NumColors = 256;
    palette->PaletteType = TWPA_RGB;
    for (int i = 0; i < 256; ++i) {
        const RGBQUAD q = SourcePaletteEntry(s.settings.pixelType, i);
        palette->Colors[i] = TW_ELEMENT8{TW_UINT8(i), q.rgbRed, q.rgbGreen, q.rgbBlue};
    }
    return TWRC_SUCCESS;
}

TW_UINT16 OnImageInfo(SourceSession& s, pTW_IMAGEINFO info) {
    if (!info) {
        s.conditionCode = TWCC_BADVALUE;
        return TWRC_FAILURE;
    }
    const TransferSettings& t = s.settings;
    std::memset(info, 0, sizeof *info);
    const TW_INT16 dpi = TW_INT16(LONG(t.xResolution) * 100 / std::max<SHORT>(1, t.scalePercent));
    info->XResolution = TW_FIX32{dpi, 0};
    info->YResolution = TW_FIX32{dpi, 0};
    info->ImageWidth = TW_INT32(t.widthPixels);
    info->ImageLength = TW_INT32(t.lengthLines);
    info->BitsPerPixel = t.bitsPerPixel;
    info->Planar = FALSE;
    info->Compression = TWCP_NONE;
    info->PixelType = TW_INT16(t.pixelType);
    if (t.pixelType == TWPT_RGB) {
        info->SamplesPerPixel = 3;
        for (int i = 0; i < 4; ++i) info->BitsPerSample[i] = t.composition == kCompositionColour48 ? 16 : 8;
    } else {
        info->SamplesPerPixel = 1;
        info->BitsPerSample[0] = t.bitsPerPixel;
    }
    return TWRC_SUCCESS;
}

TW_UINT16 OnSetupMemXfer(SourceSession& s, pTW_SETUPMEMXFER setup) {
    if (!setup) {
        s.conditionCode = TWCC_BADVALUE;
        return TWRC_FAILURE;
    }
    const TransferSettings& t = s.settings;
    const bool rotated = t.rotation == 1 || t.rotation == 2;
    const DWORD width = rotated ? t.lengthLines : t.widthPixels, lines = rotated ? t.widthPixels : t.lengthLines;
    const DWORD stride = std::max<DWORD>(1, DeliveredLineBytes(t, width));
    const uint64_t size = uint64_t(stride) * (ConfiguredReadBufferSize() / stride);
    if (size <= kSmallBuffer) {
        setup->MinBufSize = kMinStripLines * stride;
        setup->Preferred = TW_UINT32(size);
    } else {
        setup->MinBufSize = setup->Preferred = std::max(stride, kSmallBuffer);
    }
    setup->MaxBufSize = kNoLimit;
    MemoryStrips& m = MemoryStripSetup();
    m.width = width;
    m.lines = lines;
    m.headerPending = true;
    return TWRC_SUCCESS;
}

TW_UINT16 OnSetupFileXfer(SourceSession& s, TW_UINT16 msg, pTW_SETUPFILEXFER setup) {
    if (!setup) {
        s.conditionCode = TWCC_BADVALUE;
        return TWRC_FAILURE;
    }
    TransferSettings& t = s.settings;
    char name[256] = {};
    switch (msg) {
    case MSG_GET: copyName(name, t.fileName); break;
    case MSG_GETDEFAULT: DefaultTransferFileName(s.instance, name); break;
    case MSG_SET:
        if (setup->Format != TWFF_BMP) {
            s.conditionCode = TWCC_BADPROTOCOL;
            return TWRC_FAILURE;
        }
        copyName(t.fileName, setup->FileName);
        return TWRC_SUCCESS;
    case MSG_RESET:
        DefaultTransferFileName(s.instance, t.fileName);
        copyName(name, t.fileName);
        break;
    default: s.conditionCode = TWCC_BADPROTOCOL; return TWRC_FAILURE;
    }
    std::memset(setup->FileName, 0, sizeof setup->FileName);
    copyName(setup->FileName, name);
    setup->Format = TWFF_BMP;
    setup->VRefNum = -1;
    return TWRC_SUCCESS;
}

}  // namespace twainsource
