// The band machinery: BeginAcquire, FillBand, NextLines, EndAcquire.
#include "scan_bands.h"

#include <algorithm>
#include <cstring>

#include "colour_matching.h"
#include "image_path.h"
#include "source_session.h"
#include "device_link.h"
#include "scan_transport.h"
#include "source_switches.h"

namespace twainsource {

namespace {

constexpr DWORD kMaxSide = 30000;
constexpr SIZE_T kMaxBand = 0x70000000;
constexpr DWORD kMinLinesPerRead = 20;
constexpr DWORD kBitsPerByte = 8;

struct Band {
    HGLOBAL memory = nullptr;
    DWORD lines = 0;       // lines the band holds
    DWORD lineBytes = 0;
    DWORD width = 0;
    DWORD filled = 0;      // lines in the band now
    DWORD handedOut = 0;   // of those, lines given to the transfer
    DWORD linesDone = 0;   // lines of the image read so far
    DWORD imageLines = 0;
    DWORD linesPerRead = 0;
    DWORD linesBefore = 0; // image lines handed out before the band's first
    SHORT composition = 0;
    SHORT rotation = 0;
    bool last = false;
};

Band& band() {
    static Band b;
    return b;
}

// Fills the band from the device: kBandMore when full, kBandLast when it holds the last lines.
int FillBand(TW_UINT16& condition) {
    Band& b = band();
    if (b.linesDone >= b.imageLines) return kBandLast;
    auto* lines = static_cast<BYTE*>(GlobalLock(b.memory));
    if (!lines) {
        condition = TWCC_LOWMEMORY;
        return kBandFailed;
    }
    b.linesBefore += b.filled;
    b.filled = b.handedOut = 0;
    while (b.filled < b.lines && b.linesDone < b.imageLines) {
        const DWORD n = std::min({b.linesPerRead, b.lines - b.filled, b.imageLines - b.linesDone});
        if (ReadScanBand(lines + size_t(b.filled) * b.lineBytes, b.lineBytes, n) != 0) {
            GlobalUnlock(b.memory);
            condition = TWCC_OPERATIONERROR;
            return kBandFailed;
        }
        // The new lines pass the band path: matching, correction, the filter and the negative.
        const BandScan scan{b.composition, Switches().useHardwareGrayScale, Session().previewScan};
        if (const TW_UINT16 c = ProcessBand(Session().settings, scan, lines + size_t(b.filled) * b.lineBytes, b.width,
                                            n, b.lineBytes)) {
            GlobalUnlock(b.memory);
            condition = c;
            return kBandFailed;
        }
        b.filled += n;
        b.linesDone += n;
    }
    GlobalUnlock(b.memory);
    b.last = b.linesDone >= b.imageLines;
    return b.last ? kBandLast : kBandMore;
}

}  // namespace

DWORD BandLineBytes() { return band().lineBytes; }

TW_UINT16 BeginAcquire(const ScanRequest& r, SHORT rotation) {
    if (r.widthPixels > kMaxSide || r.lines > kMaxSide || r.widthPixels == 0 || r.lines == 0) return TWCC_BUMMER;
    Band& b = band();
    b = Band{};
    // A cancel at the panel belongs to the page it ended, not to the ones after it.
    Device().cancelledAtDevice = false;
    b.composition = r.composition;
    b.rotation = rotation;
    b.width = r.widthPixels;
    b.imageLines = r.lines;
    b.lineBytes = r.bytesPerLine;
    DWORD lines = r.lines;
    bool failedOnce = false;
    HGLOBAL memory = nullptr;
    while (lines > 0) {
        const SIZE_T size = SIZE_T(lines) * b.lineBytes;
        if (size < kMaxBand && (memory = GlobalAlloc(GMEM_MOVEABLE, size))) break;
        failedOnce = true;
        --lines;
    }
    if (memory && failedOnce) {
        // Half of the largest band that fits, so that the rest of the transfer finds memory.
        GlobalFree(memory);
        lines = std::max<DWORD>(1, lines / 2);
        memory = GlobalAlloc(GMEM_MOVEABLE, SIZE_T(lines) * b.lineBytes);
    }
    if (!memory) return TWCC_LOWMEMORY;
    b.memory = memory;
    b.lines = lines;
    b.linesPerRead = std::max(kMinLinesPerRead, Device().readBufferSize / r.widthPixels);
    if (r.composition == kCompositionLineArt || r.composition == kCompositionHalftone) b.linesPerRead *= kBitsPerByte;
    if (Device().flags == 0)
        if (const TW_UINT16 c = BeginScanSession(r.source != kSourceGlass)) return c;
    return StartScan(r);
}

int NextLines(BYTE* dst, DWORD bufferBytes, DWORD& firstLine, DWORD& lineCount, TW_UINT16& condition) {
    Band& b = band();
    if (b.handedOut >= b.filled) {
        if (b.last) return kBandLast;
        const int r = FillBand(condition);
        if (r == kBandFailed || r == kBandCancelled) return r;
    }
    const auto* lines = static_cast<const BYTE*>(GlobalLock(b.memory));
    if (!lines) {
        condition = TWCC_LOWMEMORY;
        return kBandFailed;
    }
    const DWORD fit = std::min(bufferBytes / b.lineBytes, b.filled - b.handedOut);
    if (fit == 0) {
        GlobalUnlock(b.memory);
        condition = TWCC_LOWMEMORY;
        return kBandFailed;
    }
    std::memcpy(dst, lines + size_t(b.handedOut) * b.lineBytes, size_t(fit) * b.lineBytes);
    GlobalUnlock(b.memory);
    firstLine = b.linesBefore + b.handedOut;
    lineCount = fit;
    b.handedOut += fit;
    return b.last && b.handedOut >= b.filled ? kBandLast : kBandMore;
}

void EndAcquire(bool abort) {
    Band& b = band();
    if (b.memory) GlobalFree(b.memory);
    b = Band{};
    AbortScan(abort);
    ScanState& s = Scan();
    s.readBuffer = {};
    s.lineBuffer = {};
    ReleaseColorTransform();
}

}  // namespace twainsource
