// MemXferStrip, and the memory and file transfers over it.
#include "memory_transfer.h"

#include <wingdi.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "image_filter_binding.h"
#include "image_path.h"
#include "localisation.h"
#include "native_transfer.h"
#include "place_lines.h"
#include "progress_window.h"
#include "scan_bands.h"
#include "scan_request.h"
#include "source_switches.h"
#include "device_link.h"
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

struct Strip {
    DWORD rowBytes = 0, columns = 0, rows = 0, firstRow = 0;
};

// One strip into `out` (`length` bytes): kBandMore, kBandLast, kBandFailed or kBandCancelled.
int nextStrip(SourceSession& s, StripImage& m, BYTE* out, DWORD length, bool rgbOrder, Strip& strip,
              TW_UINT16& condition) {
    const TransferSettings& t = s.settings;
    const ScanRequest& r = m.request;
    const DWORD rowBytes = DeliveredLineBytes(t, r.widthPixels);
    const DWORD rows = rowBytes ? length / rowBytes : 0;
    if (rows == 0 || !out) {
        condition = TWCC_LOWMEMORY;
        return kBandFailed;
    }
    // As many band lines as the buffer takes rows: a gray or black-and-white page scanned in
    // colour needs three or twenty-four times its bytes here.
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
    PlaceLines(PlacedImage{out, r.widthPixels, count, rowBytes, t.pixelType, false},
               BandLines{m.work.data(), r.widthPixels, BandLineBytes(), 0, count, r.composition}, t);
    if (rgbOrder && t.pixelType == TWPT_RGB)
        SwapRedBlue(out, count, r.widthPixels, rowBytes, r.composition == kCompositionColour48 ? 2 : 1);
    strip = Strip{rowBytes, r.widthPixels, count, first};
    // A window gone is the user's Cancel: the page is abandoned at the device.
    if (!StepProgress(int(count))) {
        EndAcquire(true);
        condition = TWCC_SUCCESS;
        return kBandCancelled;
    }
    if (got != kBandLast) (void)PumpProgress();  // a Cancel it lets through shows at the next step
    return got;
}

// Starts the strips of a page: 0, or the condition with the result to give.
TW_UINT16 beginStrips(SourceSession& s, StripImage& m, TW_UINT16& rc) {
    const TransferSettings& t = s.settings;
    if (!BuildScanRequest(t, Switches().useHardwareGrayScale, m.request)) {
        rc = TWRC_FAILURE;
        return TWCC_OPERATIONERROR;
    }
    BuildMasterToneTable(t, m.request.autoExposure != 0, m.tone);
    m.request.toneTable = m.tone;
    if (const TW_UINT16 c = BeginAcquire(m.request, 0)) {
        rc = TWRC_CANCEL;
        return c;
    }
    if (!OpenProgress(double(m.request.lines))) {
        EndAcquire(true);
        rc = TWRC_FAILURE;
        return TWCC_OPERATIONERROR;
    }
    m.running = true;
    return TWCC_SUCCESS;
}

TW_UINT16 resultOf(int got) {
    switch (got) {
    case kBandMore: return TWRC_SUCCESS;
    case kBandLast: return TWRC_XFERDONE;
    case kBandCancelled: return TWRC_CANCEL;
    default: return TWRC_FAILURE;
    }
}

// Rotation and flip held at 0 while a strip transfer call runs, put back after it. A page
// rotated a quarter turn carries its width and lines exchanged; held straight it is the frame
// as it lies on the glass again, so the strips are scanned and sized as DAT_SETUPMEMXFER
// announced them.
class StraightStrips {
public:
    explicit StraightStrips(TransferSettings& s)
        : t(s), rotation(s.rotation), flip(s.flipVertical), width(s.widthPixels), lines(s.lengthLines),
          lineBytes(s.bytesPerLine), size(s.imageSize) {
        if (rotation == 1 || rotation == 2) {
            std::swap(t.widthPixels, t.lengthLines);
            RecomputeSizes(t);
        }
        t.rotation = 0;
        t.flipVertical = 0;
    }
    ~StraightStrips() {
        t.rotation = rotation;
        t.flipVertical = flip;
        t.widthPixels = width;
        t.lengthLines = lines;
        t.bytesPerLine = lineBytes;
        t.imageSize = size;
    }

private:
    TransferSettings& t;
    SHORT rotation;
    LONG flip;
    DWORD width, lines, lineBytes, size;
};

}  // namespace

TW_UINT16 MemoryTransfer(SourceSession& s, pTW_IMAGEMEMXFER x) {
    if (!x) {
        s.conditionCode = TWCC_BADVALUE;
        return TWRC_FAILURE;
    }
    StripImage& m = strips();
    TW_UINT16 condition = TWCC_SUCCESS, rc = TWRC_SUCCESS;
    {
        StraightStrips straight(s.settings);
        if (!m.running) condition = beginStrips(s, m, rc);
        if (m.running) {
            Strip strip;
            BYTE* out = lockBuffer(x->Memory);
            rc = resultOf(nextStrip(s, m, out, x->Memory.Length, true, strip, condition));
            if (out) unlockBuffer(x->Memory);
            x->Compression = TWCP_NONE;
            x->BytesPerRow = strip.rowBytes;
            x->Columns = strip.columns;
            x->Rows = strip.rows;
            x->XOffset = 0;
            x->YOffset = strip.firstRow;
            x->BytesWritten = strip.rowBytes * strip.rows;
        }
    }
    if (rc == TWRC_SUCCESS) return rc;
    CloseProgress(rc != TWRC_XFERDONE);
    m.running = false;
    m.work = {};
    s.state = kStateTransferring;
    s.conditionCode = rc == TWRC_CANCEL || (rc == TWRC_XFERDONE && !condition) ? TWCC_SUCCESS : TWCC_OPERATIONERROR;
    ApplyCountRules(s, rc);
    return rc;
}

int PreviewStrip(SourceSession& s, BYTE* out, DWORD length, DWORD& rowBytes, DWORD& rows) {
    StripImage& m = strips();
    TW_UINT16 condition = TWCC_SUCCESS, rc = TWRC_SUCCESS;
    if (!m.running && beginStrips(s, m, rc) != TWCC_SUCCESS) return kBandFailed;
    Strip strip;
    const int got = nextStrip(s, m, out, length, true, strip, condition);
    rowBytes = strip.rowBytes;
    rows = strip.rows;
    if (got != kBandMore) {
        CloseProgress(got != kBandLast);
        m.running = false;
        m.work = {};
    }
    return got;
}

namespace {

// The BMP's file: written under a name of its own beside the asked one and put in its place
// whole, so that a failure or a kill leaves the file that was there, or none.
class BmpFile {
public:
    explicit BmpFile(const char* name) : target(name) {
        part = target + ".part";
        (void)DeleteFileA(part.c_str());  // a leftover of a killed transfer
        file = CreateFileA(part.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    }
    ~BmpFile() {
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        if (!kept) (void)DeleteFileA(part.c_str());
    }
    bool open() const { return file != INVALID_HANDLE_VALUE; }
    bool writeAt(uint64_t offset, const void* data, DWORD length) {
        LARGE_INTEGER at;
        at.QuadPart = LONGLONG(offset);
        DWORD written = 0;
        return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && WriteFile(file, data, length, &written, nullptr) &&
               written == length;
    }
    // Closes the file and puts it at its name; false when that fails.
    bool keep() {
        const BOOL closed = CloseHandle(file);
        file = INVALID_HANDLE_VALUE;
        WCHAR from[MAX_PATH] = {}, to[MAX_PATH] = {};
        kept = closed && MultiByteToWideChar(CP_ACP, 0, part.c_str(), -1, from, MAX_PATH) > 0 &&
               MultiByteToWideChar(CP_ACP, 0, target.c_str(), -1, to, MAX_PATH) > 0 &&
               MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING);
        return kept;
    }

private:
    std::string target, part;
    HANDLE file = INVALID_HANDLE_VALUE;
    bool kept = false;
};

constexpr DWORD kFileStripLines = 100;

}  // namespace

TW_UINT16 FileTransfer(SourceSession& s) {
    TransferSettings& t = s.settings;
    if (t.composition == kCompositionGray16 || t.composition == kCompositionColour48) {
        s.conditionCode = TWCC_OPERATIONERROR;
        return TWRC_FAILURE;
    }
    // Strips are never rotated or flipped, so the file's header describes the straight page too.
    StraightStrips straight(t);
    BmpFile file(t.fileName);
    if (!file.open()) {
        s.conditionCode = TWCC_LOWMEMORY;
        return TWRC_FAILURE;
    }
    const DWORD headerBytes = BitmapHeaderBytes(t);
    BITMAPFILEHEADER f{};
    f.bfType = 0x4D42;  // "BM"
    f.bfSize = t.imageSize + DWORD(sizeof f) + headerBytes;
    f.bfOffBits = DWORD(sizeof f) + headerBytes;
    std::vector<BYTE> head(sizeof f + headerBytes);
    std::memcpy(head.data(), &f, sizeof f);
    WriteBitmapHeader(t, head.data() + sizeof f);
    if (!file.writeAt(0, head.data(), DWORD(head.size()))) {
        s.conditionCode = TWCC_LOWMEMORY;
        return TWRC_FAILURE;
    }
    StripImage& m = strips();
    TW_UINT16 condition = TWCC_SUCCESS, rc = TWRC_SUCCESS;
    {
        condition = beginStrips(s, m, rc);
        std::vector<BYTE> buffer(size_t(kFileStripLines) * t.bytesPerLine);
        while (m.running && rc == TWRC_SUCCESS) {
            Strip strip;
            rc = resultOf(nextStrip(s, m, buffer.data(), DWORD(buffer.size()), false, strip, condition));
            if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) break;
            // Rows lie bottom-up in the file.
            for (DWORD j = 0; j < strip.rows && rc != TWRC_FAILURE; ++j) {
                const uint64_t row = uint64_t(t.lengthLines) - 1 - (strip.firstRow + j);
                if (!file.writeAt(f.bfOffBits + row * strip.rowBytes, &buffer[size_t(j) * strip.rowBytes], strip.rowBytes)) {
                    condition = TWCC_LOWMEMORY;
                    rc = TWRC_FAILURE;
                }
            }
        }
    }
    CloseProgress(rc != TWRC_XFERDONE);
    m.running = false;
    m.work = {};
    if (rc == TWRC_XFERDONE && !file.keep()) rc = TWRC_FAILURE;
    if (rc == TWRC_FAILURE) s.conditionCode = condition ? condition : TWCC_OPERATIONERROR;
    else s.conditionCode = TWCC_SUCCESS;
    if (rc != TWRC_FAILURE) s.state = kStateTransferring;
    // After the page, or a cancel: another only while the feeder holds originals, whichever of the
    // feeder's sources the page came from (CAP_FEEDERENABLED chooses 1), as for the native
    // transfer. A failure ends the transfers too, so that the device is released.
    const bool more = rc == TWRC_XFERDONE && t.source != kSourceGlass && CheckOriginalsLoaded(false);
    t.pendingXfers = more ? 1 : 0;
    if (!more) EndTransfers(t);
    return rc;
}

}  // namespace twainsource
