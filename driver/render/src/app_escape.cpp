// The application escape extension: its switch, object table, band sequencing, colour mode,
// layout overrides and private block. The overrides are only remembered here; the job's
// device mode takes them when the job begins (app_layout).
#include "app_escape.h"

#include <cstring>

#include "app_band.h"
#include "colour_census.h"
#include "doc_control.h"
#include "drvpdev.h"
#include "drvservices.h"
#include "rd_settings.h"

namespace {

inline constexpr DWORD kVersion20 = 0x2000000, kVersion21 = 0x2010000;
inline constexpr WORD kBandGroupLast = 0x3FFF;
inline constexpr ULONG kBlockLimit = 0xFFFC;
inline constexpr WORD kEscControl = 4209, kEscBand = 4210, kEscColour = 4211, kEscLayout = 4212,
                      kEscVersionA = 4213, kEscVersionB = 4215;
inline constexpr WORD kSetNoColourEscape = 5202;  // one byte: 1 withholds the colour escape
inline constexpr DWORD kFieldDuplex = 0x1000;     // public field bit of setting 6
inline constexpr DWORD kObjectQuerySize = 18, kControlSize = 8, kLayoutSize = 8;
inline constexpr INT32 kLayoutChoiceBits = 0xC;

// check-driver-numbers: table begin (the objects the stream versions offer, first match wins)
constexpr AppObjectRow kObjects[] = {
    {kAppObjectControl, kEscControl, kVersion20, 15, 65280, 65280},
    {kAppObjectBand, kEscBand, kVersion21, 16, 0, 0},
    {kAppObjectBand, kEscBand, kVersion20, 0, 0, 0},
    {kAppObjectColour, kEscColour, kVersion21, 31, 0, 0},
    {kAppObjectLayout, kEscLayout, kVersion20, 799, 139, 0},
    {4357, kEscVersionA, kVersion20, 0, 0, 0},
    {4358, kEscVersionB, kVersion20, 0, 0, 0},
    {4359, kEscVersionB, kVersion20, 0, 0, 0},
};
// check-driver-numbers: table end


WORD readU16(const void* p) {
    WORD v;
    std::memcpy(&v, p, 2);
    return v;
}
DWORD readU32(const void* p) {
    DWORD v;
    std::memcpy(&v, p, 4);
    return v;
}



bool available(DrvPdev* pdev, WORD object) { return AppExt_QueryObject(pdev, object, nullptr) == 0; }

bool docStarted(const DrvPdev* pdev) { return (pdev->ddiFlags & kDdiDocStarted) != 0; }

}  // namespace


int AppExt_QueryObject(DrvPdev* pdev, WORD object, AppObjectRow* rowOut) {
    if (!pdev) return -1;
    if (object == kAppObjectBand && Pdev_GetSetting(pdev, kSetCopyCountLocked)) return -1;
    const EscapeExtState& ext = pdev->extState;
    if (object == kAppObjectColour &&
        (pdev->tail.withholdColourEscape || !ext.extColourDevice || BYTE(Pdev_GetSetting(pdev, kSetNoColourEscape)) == 1))
        return -1;
    const DWORD version = ext.extVersion < kVersion20 ? kVersion20 : ext.extVersion > kVersion21 ? kVersion21 : ext.extVersion;
    for (const AppObjectRow& row : kObjects) {
        if (row.object != object || row.minimumVersion > version) continue;
        if (rowOut) {
            *rowOut = row;
            if (object == kAppObjectLayout && !ext.extSetting4103) rowOut->flags &= ~kLayoutChoiceBits;
        }
        return 0;
    }
    return -1;
}

int AppEscape_Control(DrvPdev* pdev, ULONG inSize, const void* input, ULONG outSize, void* output) {
    if (!pdev || !input) return kAppFailed;
    if (inSize < kControlSize || readU32(input) != kControlSize) return kAppBadSize;
    const BYTE* in = static_cast<const BYTE*>(input);
    const WORD function = readU16(in + 4), argument = readU16(in + 6);
    switch (function) {
    case kAppEnable: pdev->extState.extEnabled = 1; return kAppDone;
    case kAppDisable: pdev->extState.extEnabled = 0; return kAppDone;
    case kAppQueryObject: {
        if (!output) return kAppFailed;
        // The answer is written whole only into an output that holds it.
        const bool sized = outSize == kObjectQuerySize || (outSize >= 4 && readU32(output) == kObjectQuerySize);
        if (!sized || outSize < kObjectQuerySize) return kAppBadSize;
        AppObjectRow row;
        if (AppExt_QueryObject(pdev, argument, &row)) return kAppUnknownCode;
        BYTE* o = static_cast<BYTE*>(output);
        std::memcpy(o + 4, &row.escape, 2);
        std::memcpy(o + 6, &row.flags, 4);
        std::memcpy(o + 10, &row.valueA, 4);
        std::memcpy(o + 14, &row.valueB, 4);
        return kAppDone;
    }
    case kAppSignature:
        if (!output || outSize < 4) return kAppFailed;
        std::memcpy(output, &kAppSignatureValue, 4);
        return kAppDone;
    default: return kAppUnknownFunction;
    }
}

int AppEscape_ColourMode(DrvPdev* pdev, ULONG inSize, const void* input, bool query) {
    if (!pdev) return kAppUnavailable;
    EscapeExtState& ext = pdev->extState;
    if (query) return ext.extEnabled ? 1 : 0;
    if (!input) return kAppFailed;
    if (!ext.extEnabled || !available(pdev, kAppObjectColour)) return kAppUnavailable;
    if (inSize < 6) return kAppBadSize;
    const WORD code = readU16(static_cast<const BYTE*>(input) + 4);
    switch (code) {
    case kColourChoose:
    case kColourLeave:
        if (docStarted(pdev)) return kAppNotNow;
        ext.colourModeActive = code == kColourChoose ? 1 : 0;
        if (code == kColourChoose) ext.colourMode = 0;
        return kAppDone;
    case kColourMono:
    case kColourFull:
    case kColourAuto:
        if (!ext.colourModeActive) return kAppNotNow;
        ext.colourMode = code == kColourMono ? 1 : code == kColourFull ? 2 : 0;
        return kAppDone;
    default: return kAppUnknownCode;
    }
}

int AppEscape_Layout(DrvPdev* pdev, ULONG inSize, const void* input, ULONG outSize, void* output, bool query) {
    if (!pdev) return kAppUnavailable;
    EscapeExtState& ext = pdev->extState;
    if (query) return ext.extEnabled ? 1 : 0;
    if (!input) return kAppFailed;
    if (!ext.extEnabled || !available(pdev, kAppObjectLayout)) return kAppUnavailable;
    if (inSize < kLayoutSize || readU32(input) != kLayoutSize) return kAppBadSize;
    const BYTE* in = static_cast<const BYTE*>(input);
    const WORD function = readU16(in + 4), value = readU16(in + 6);
    switch (function) {
    case kLayoutGetDuplex: {
        if (!output || outSize < 2) return kAppBadSize;
        const WORD duplex = Pdev_GetSetting16(pdev, kSetDuplex);
        if (duplex < 1 || duplex > 3) return kAppFailed;
        const WORD answer = WORD(kDuplexOff + duplex - 1);
        std::memcpy(output, &answer, 2);
        return kAppDone;
    }
    case kLayoutSetDuplex:
        switch (value) {
        case kDuplexOff: ext.overrideDuplex = 1; return kAppDone;
        case kDuplexLongEdge:
        case kDuplexShortEdge:
            if (!(Pdev_GetSetting(pdev, kSetFields) & kFieldDuplex)) return kAppNotNow;
            ext.overrideDuplex = value == kDuplexLongEdge ? 2 : 3;
            return kAppDone;
        case kDuplexAsDevmode: ext.overrideDuplex = kNoOverride; return kAppDone;
        default: return kAppBadValue;
        }
    case kLayoutGetNup: {
        if (!output || outSize < 2) return kAppBadSize;
        WORD answer = 0;
        if (!Pdev_GetSetting16(pdev, kSetPosterBooklet)) {
            answer = Pdev_GetSetting16(pdev, kSetPagesPerSheet);
            // A device mode without pages per sheet prints one page a sheet, as the job does.
            if (answer == 0) answer = 1;
            if (answer > 32 || (answer & (answer - 1))) return kAppFailed;
        }
        std::memcpy(output, &answer, 2);
        return kAppDone;
    }
    case kLayoutSetNup: {
        if (value == 0) {
            ext.overrideNup = ext.overrideNupOrder = ext.overrideOrientation = ext.overrideLayoutMode =
                ext.overridePosterTiles = kNoOverride;
            return kAppDone;
        }
        if (value > 32 || (value & (value - 1))) return kAppBadValue;
        ext.overrideNup = value;
        ext.overrideNupOrder = value == 1 ? 0 : value == 2 ? 1 : 3;
        ext.overrideOrientation = 1;
        ext.overrideLayoutMode = kNoOverride;
        ext.overridePosterTiles = 0;
        return kAppDone;
    }
    default: return kAppUnknownCode;
    }
}

int AppEscape_StoreBlock(DrvPdev* pdev, ULONG inSize, const void* input, bool query) {
    if (!pdev) return kAppUnavailable;
    if (query) return pdev->extState.extEnabled ? 1 : 0;
    if (!input || inSize < 4) return kAppFailed;
    const DWORD size = readU32(input);
    // The size is the application's word for what follows it: it must not run past the input.
    if (size > kBlockLimit || UINT64(size) + 4 > inSize) return kAppBadSize;
    PrivateBlock& block = pdev->block5031;
    if (size >= 1 && size <= 3) {
        if (block.data) GlobalFree(block.data);
        block = PrivateBlock{};
        return kAppFailed;
    }
    if (size != block.size || !block.data) {
        if (block.data) GlobalFree(block.data);
        block = PrivateBlock{};
        if (size == 0) return kAppDone;
        block.data = static_cast<BYTE*>(GlobalAlloc(GPTR, size));
        if (!block.data) return kAppFailed;
    }
    std::memcpy(block.data, static_cast<const BYTE*>(input) + 4, size);
    block.size = size;
    return kAppDone;
}

int AppEscape_Band(DrvPdev* pdev, ULONG inSize, const void* input, bool query) {
    if (!pdev) return kAppUnavailable;
    EscapeExtState& ext = pdev->extState;
    if (query) return ext.extEnabled ? 1 : 0;
    if (!ext.extEnabled) return kAppUnavailable;
    const BYTE* in = static_cast<const BYTE*>(input);
    BandInput band;
    if (!Band_Parse(in, inSize, &band)) return kAppBadSize;
    if (!available(pdev, kAppObjectBand) || band.rop != kBandRopSrcCopy) return kAppUnavailable;
    if (Doc_EnsurePage(pdev)) return kAppFailed;
    const bool first = ext.bandGroup == 0;
    const WORD group = AppLayout_BandSequence(pdev, in);
    if (!group) return kAppBadSize;
    // What the drawing code still holds goes before the band's image opens.
    int rc = first ? Band_Flush(pdev) : 1;
    if (rc == 1) rc = Band_Write(pdev, in, band.size, ext.bandGroup == 0);
    if (rc != 1) {
        // The rest of a group whose piece was not written must not follow it into the page.
        AppLayout_DropBand(&ext);
        return rc;
    }
    (void)Page_ForceColour(pdev);  // refuses only a page whose colour mode is already set
    (void)Census_Stop(&pdev->census);  // cannot fail on the PDEV's own census
    return group;
}

WORD AppLayout_BandSequence(DrvPdev* pdev, const BYTE* header) {
    if (!pdev || !header) return 0;
    EscapeExtState& ext = pdev->extState;
    const DWORD total = readU32(header + 8), offset = readU32(header + 12), length = readU32(header + 16);
    const WORD group = readU16(header + 20);
    if (!ext.bandGroup) {
        if (offset != 0 || group != 0) return 0;
        ext.bandSequence = ext.bandSequence >= kBandGroupLast ? 1 : WORD(ext.bandSequence + 1);
        ext.bandGroup = ext.bandSequence;
        ext.bandReceived = 0;
        ext.bandTotal = total;
    } else if (group != ext.bandGroup) {
        AppLayout_DropBand(&ext);
        return 0;
    }
    if (offset != ext.bandReceived) return 0;
    // A piece that would run past the group's length is refused and not counted.
    if (UINT64(ext.bandReceived) + length > ext.bandTotal) return 0;
    ext.bandReceived += length;
    const WORD answer = ext.bandGroup;
    if (ext.bandReceived == ext.bandTotal) AppLayout_DropBand(&ext);
    return answer;
}

void AppLayout_DropBand(EscapeExtState* ext) {
    if (!ext) return;
    ext->bandGroup = 0;
    ext->bandTotal = ext->bandReceived = 0;
}

