// MemXferStrip and the memory transfer's results.
#include "memory_transfer.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "image_filter_binding.h"
#include "native_transfer.h"
#include "place_lines.h"
#include "scan_bands.h"
#include "scan_request.h"
#include "source_switches.h"
#include "tone_tables.h"
#include "transfer_setup.h"

namespace twainsource {

namespace {

// The image being delivered in strips, from its first strip to its last.
struct StripImage {
    bool running = false;
    ScanRequest request;
    BYTE tone[256] = {};
    std::vector<BYTE> work;
};

StripImage& strips() {
    static StripImage m;
    return m;
}

// The application's buffer: a pointer, or a handle the source locks for the call.
BYTE* lockBuffer(const TW_MEMORY& m) {
    if (m.Flags & TWMF_HANDLE) return static_cast<BYTE*>(GlobalLock(static_cast<HGLOBAL>(m.TheMem)));
    return static_cast<BYTE*>(m.TheMem);
}
void unlockBuffer(const TW_MEMORY& m) {
    if (m.Flags & TWMF_HANDLE) GlobalUnlock(static_cast<HGLOBAL>(m.TheMem));
}

// The first and third sample of each pixel exchanged: bitmap order to RGB.
void swapRedBlue(BYTE* rows, DWORD count, DWORD width, DWORD stride, DWORD sampleBytes) {
    for (DWORD j = 0; j < count; ++j)
        for (DWORD x = 0; x < width; ++x) {
            BYTE* p = rows + size_t(j) * stride + size_t(x) * 3 * sampleBytes;
            for (DWORD k = 0; k < sampleBytes; ++k) std::swap(p[k], p[2 * sampleBytes + k]);
        }
}

// One strip: kBandMore, kBandLast, kBandFailed or kBandCancelled, with the reply filled.
int nextStrip(SourceSession& s, StripImage& m, pTW_IMAGEMEMXFER x, TW_UINT16& condition) {
    const TransferSettings& t = s.settings;
    const ScanRequest& r = m.request;
    const DWORD rowBytes = DeliveredLineBytes(t, r.widthPixels);
    const DWORD rows = rowBytes ? x->Memory.Length / rowBytes : 0;
    if (rows == 0) {
        condition = TWCC_LOWMEMORY;
        return kBandFailed;
    }
    // As many band lines as the application's buffer takes rows: a gray or black-and-white page
    // scanned in colour needs three or twenty-four times its bytes here.
    m.work.resize(size_t(rows) * BandLineBytes());
    DWORD first = 0, count = 0;
    const int got = NextLines(m.work.data(), DWORD(m.work.size()), first, count, condition);
    if (got == kBandFailed || got == kBandCancelled) return got;
    if (r.composition == kCompositionColour && t.pixelType == TWPT_GRAY && ImageFilter().fullToGray) {
        FgfParams p{};
        p.source = p.destination = m.work.data();
        p.mode = kFgfGray;
        p.width = r.widthPixels;
        p.lines = count;
        (void)ImageFilter().fullToGray(&p);  // an unconverted band still places its first channel
    }
    BYTE* out = lockBuffer(x->Memory);
    if (!out) {
        condition = TWCC_LOWMEMORY;
        return kBandFailed;
    }
    PlaceLines(PlacedImage{out, r.widthPixels, count, rowBytes, t.pixelType, false},
               BandLines{m.work.data(), r.widthPixels, BandLineBytes(), 0, count, r.composition}, t);
    if (t.pixelType == TWPT_RGB)
        swapRedBlue(out, count, r.widthPixels, rowBytes, r.composition == kCompositionColour48 ? 2 : 1);
    unlockBuffer(x->Memory);
    x->Compression = TWCP_NONE;
    x->BytesPerRow = rowBytes;
    x->Columns = r.widthPixels;
    x->Rows = count;
    x->XOffset = 0;
    x->YOffset = first;
    x->BytesWritten = rowBytes * count;
    return got;
}

}  // namespace

TW_UINT16 MemoryTransfer(SourceSession& s, pTW_IMAGEMEMXFER x) {
    if (!x) {
        s.conditionCode = TWCC_BADVALUE;
        return TWRC_FAILURE;
    }
    TransferSettings& t = s.settings;
    // Strips are never rotated or flipped: both are held at 0 for the call.
    const SHORT rotation = t.rotation;
    const LONG flip = t.flipVertical;
    t.rotation = 0;
    t.flipVertical = 0;
    StripImage& m = strips();
    TW_UINT16 condition = TWCC_SUCCESS;
    int got = kBandFailed;
    if (!m.running) {
        // The progress window is the one the transfer would show; without it the transfer cannot run.
        if (s.showProgress || !BuildScanRequest(t, Switches().useHardwareGrayScale, m.request)) {
            condition = TWCC_OPERATIONERROR;
        } else {
            BuildMasterToneTable(t, m.request.autoExposure != 0, m.tone);
            m.request.toneTable = m.tone;
            condition = BeginAcquire(m.request, 0);
            if (condition != TWCC_SUCCESS) got = kBandCancelled;
            else m.running = true;
        }
    }
    if (m.running) got = nextStrip(s, m, x, condition);
    t.rotation = rotation;
    t.flipVertical = flip;

    TW_UINT16 rc;
    switch (got) {
    case kBandMore: return TWRC_SUCCESS;
    case kBandLast: rc = TWRC_XFERDONE; break;
    case kBandCancelled: rc = TWRC_CANCEL; break;
    default: rc = TWRC_FAILURE; break;
    }
    m.running = false;
    m.work = {};
    s.state = kStateTransferring;
    s.conditionCode = rc == TWRC_CANCEL ? TWCC_SUCCESS : condition ? TWCC_OPERATIONERROR : TWCC_SUCCESS;
    if (rc == TWRC_FAILURE && s.conditionCode == TWCC_SUCCESS) s.conditionCode = TWCC_OPERATIONERROR;
    // A failed image releases the device as the last page does: the count rules end it.
    ApplyCountRules(s, rc == TWRC_FAILURE ? TW_UINT16(TWRC_CANCEL) : rc);
    return rc;
}

}  // namespace twainsource
