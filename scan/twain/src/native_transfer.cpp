// The native transfer (header, palette, the band loop into a bottom-up bitmap) and the count
// rules after a page.
#include "native_transfer.h"

#include <wingdi.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "device_link.h"
#include "image_filter_binding.h"
#include "place_lines.h"
#include "progress_window.h"
#include "scan_bands.h"
#include "scan_request.h"
#include "source_switches.h"
#include "tone_fix.h"
#include "tone_tables.h"

namespace twainsource {

namespace {

constexpr DWORD kMinWorkLines = 20;
constexpr LONG kCentimetresPerMetreX100 = 10000;

int paletteEntries(WORD pixelType) {
    switch (pixelType) {
    case TWPT_BW: return 2;
    case TWPT_GRAY:
    case TWPT_PALETTE: return 256;
    default: return 0;
    }
}

TW_UINT16 fail(SourceSession& s, TW_UINT16 code) {
    s.conditionCode = code;
    return TWRC_FAILURE;
}

// The band loop into the bitmap's pixels; TWRC_XFERDONE, TWRC_CANCEL or TWRC_FAILURE.
TW_UINT16 scanInto(SourceSession& s, const ScanRequest& r, BYTE* pixels) {
    const TransferSettings& t = s.settings;
    const DWORD lineBytes = BandLineBytes();
    std::vector<BYTE> work(size_t(lineBytes) * std::max(kMinWorkLines, Device().readBufferSize / lineBytes));
    const bool rotated = t.rotation == 1 || t.rotation == 2;
    const PlacedImage image{pixels, rotated ? r.lines : r.widthPixels, rotated ? r.widthPixels : r.lines,
                            AlignedLineBytes(rotated ? r.lines : r.widthPixels, t.bitsPerPixel), t.pixelType, true};
    for (;;) {
        DWORD first = 0, count = 0;
        TW_UINT16 condition = TWCC_SUCCESS;
        const int got = NextLines(work.data(), DWORD(work.size()), first, count, condition);
        if (got == kBandFailed || got == kBandCancelled) {
            s.conditionCode = condition;
            if (got == kBandCancelled || Device().cancelledAtDevice) return TWRC_CANCEL;
            return TWRC_FAILURE;
        }
        if (r.composition == kCompositionColour && t.pixelType == TWPT_GRAY && ImageFilter().fullToGray) {
            FgfParams p{};
            p.source = p.destination = work.data();
            p.mode = kFgfGray;
            p.width = r.widthPixels;
            p.lines = count;
            (void)ImageFilter().fullToGray(&p);  // an unconverted band still places its first channel
        }
        PlaceLines(image, BandLines{work.data(), r.widthPixels, lineBytes, first, count, r.composition}, t);
        // A window gone is the user's Cancel: the page is abandoned at the device.
        if (!StepProgress(int(count))) {
            EndAcquire(true);
            s.conditionCode = TWCC_SUCCESS;
            return TWRC_CANCEL;
        }
        if (got == kBandLast) return TWRC_XFERDONE;
        (void)PumpProgress();  // a Cancel it lets through shows at the next step
    }
}

}  // namespace

DWORD BitmapHeaderBytes(const TransferSettings& t) {
    return DWORD(sizeof(BITMAPINFOHEADER) + paletteEntries(t.pixelType) * sizeof(RGBQUAD));
}

void WriteBitmapHeader(const TransferSettings& t, BYTE* out) {
    const int entries = paletteEntries(t.pixelType);
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = LONG(t.widthPixels);
    h.biHeight = LONG(t.lengthLines);
    h.biPlanes = 1;
    h.biBitCount = WORD(t.bitsPerPixel);
    h.biCompression = BI_RGB;
    h.biSizeImage = t.imageSize;
    const LONG dpi = LONG(t.xResolution) * 100 / std::max<SHORT>(1, t.scalePercent);
    h.biXPelsPerMeter = h.biYPelsPerMeter = dpi * kCentimetresPerMetreX100 / 254;
    h.biClrUsed = DWORD(entries);
    std::memcpy(out, &h, sizeof h);
    for (int i = 0; i < entries; ++i) {
        const RGBQUAD q = SourcePaletteEntry(t.pixelType, i);
        std::memcpy(out + sizeof h + i * sizeof q, &q, sizeof q);
    }
}

RGBQUAD SourcePaletteEntry(WORD pixelType, int i) {
    switch (pixelType) {
    case TWPT_BW: return i == 0 ? RGBQUAD{0, 0, 0, 0} : RGBQUAD{255, 255, 255, 0};
    case TWPT_PALETTE:
        return RGBQUAD{BYTE((i & 3) * 85), BYTE(((i >> 2) & 7) * 3643 / 100), BYTE((i >> 5) * 3643 / 100), 0};
    default: return RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    }
}

TW_UINT16 NativeTransfer(SourceSession& s, TW_MEMREF data) {
    TransferSettings& t = s.settings;
    if (t.composition == kCompositionGray16 || t.composition == kCompositionColour48)
        return fail(s, TWCC_OPERATIONERROR);
    if (!data) return fail(s, TWCC_BADVALUE);
    ScanRequest r;
    if (!BuildScanRequest(t, Switches().useHardwareGrayScale, r)) return fail(s, TWCC_OPERATIONERROR);
    if (!OpenProgress(double(r.lines))) return fail(s, TWCC_OPERATIONERROR);

    const uint64_t headerBytes = BitmapHeaderBytes(t);
    const uint64_t total = headerBytes + 2 * uint64_t(t.imageSize);
    HGLOBAL dib = total <= 0xFFFFFFFFull ? GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, SIZE_T(total)) : nullptr;
    if (!dib) {
        CloseProgress(true);
        return fail(s, TWCC_LOWMEMORY);
    }
    auto* bytes = static_cast<BYTE*>(GlobalLock(dib));
    WriteBitmapHeader(t, bytes);

    // The device's tone table ('G', halftone only): the master level, or auto exposure.
    BYTE tone[256];
    BuildMasterToneTable(t, r.autoExposure != 0, tone);
    r.toneTable = tone;
    TW_UINT16 rc;
    if (const TW_UINT16 c = BeginAcquire(r, t.rotation)) {
        s.conditionCode = c;
        rc = TWRC_CANCEL;
    } else {
        rc = scanInto(s, r, bytes + headerBytes);
    }
    CloseProgress(rc != TWRC_XFERDONE);
    GlobalUnlock(dib);
    if (rc == TWRC_XFERDONE) *static_cast<TW_HANDLE*>(data) = dib;
    else GlobalFree(dib);

    if (rc != TWRC_FAILURE) s.state = kStateTransferring;
    ApplyCountRules(s, rc);
    return rc;
}

void EndTransfers(TransferSettings& t) {
    if (t.colourCorrection) ReleaseToneFix(t.colourCorrection);
    t.colourCorrection = nullptr;
    EndAcquire(false);
}

void ApplyCountRules(SourceSession& s, TW_UINT16 rc) {
    TransferSettings& t = s.settings;
    // A failed page ends the transfers as a cancel does, so that the device is released rather
    // than kept open for a feeder page the application will not ask for.
    if (rc == TWRC_CANCEL || rc == TWRC_FAILURE) t.pendingXfers = 0;
    else if (t.pendingXfers != -1) --t.pendingXfers;
    // Only the feeder has more pages to give: a glass page is the last whatever the feeder holds.
    else t.pendingXfers = (t.source != kSourceGlass && CheckOriginalsLoaded(false)) ? -1 : 0;
    if (t.pendingXfers == 0) EndTransfers(t);
}

}  // namespace twainsource
