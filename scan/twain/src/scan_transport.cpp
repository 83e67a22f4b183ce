// The scan commands of the device link: the session's start ('O'), the page's parameters and
// window ('L', 'D', 'G', 'E', 'H'), the reads ('I') turned from the device's planes into bitmap
// order and scaled to the asked resolution, and the abort.
#include "scan_transport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "colour_matching.h"
#include "device_link.h"
#include "image_filter_binding.h"
#include "source_session.h"
#include "source_switches.h"

namespace twainsource {

namespace {

constexpr DWORD kSessionSettleMs = 200;
constexpr SHORT kPreviewResolution = 75;
constexpr DWORD kWindowRightEdge = 5120;  // 1/600 inch
constexpr DWORD kDeviceUnitsPerInch = 600;
constexpr BYTE kAbortPage = 0x80;
constexpr BYTE kParameters[8] = {0x03, 0x06, 0x01, 0x00, 0x02, 0x58, 0x00, 0x00};
constexpr BYTE kFeederParameter = 0x40;
constexpr DWORD kNoError = 0;
constexpr DWORD kCoverOpenFirst = 0x018000, kCoverOpenLast = 0x018002;
constexpr DWORD kNoOriginal = 0x023A00, kJam = 0x025300;

bool failed(DWORD r) { return LONG(r) < 0; }
bool sixteenBit(SHORT composition) { return (composition & 0xFF00) != 0; }
DWORD align32(DWORD v) { return (v + 31) / 32 * 32; }

StiCommandBlock blockOut(StiDirection direction, const BYTE* data, DWORD length) {
    return abif::MakeCommandBlock(0, direction, data, length);
}

bool isIdentity(const BYTE* table) {
    for (int i = 0; i < 256; ++i)
        if (table[i] != i) return false;
    return true;
}

bool lockFailureIsInUse(DWORD r) { return r == kStiInUse || r == kStiSharingViolation || r == kStiDeviceBusy; }

// Bytes a device line carries.
DWORD deviceLineBytes(const ScanState& s) {
    if (s.composition == kCompositionLineArt || s.composition == kCompositionHalftone)
        return align32(std::min(kWindowRightEdge, s.windowWidth) * DWORD(s.deviceResolution) / kDeviceUnitsPerInch) / 8;
    return TightLineBytes(s.composition, align32(s.widthDevice));
}

// The RAW copy's file in the user's temporary folder, made anew and only by us: an older copy is
// removed first, and a name someone else took in between is left alone (no copy then).
HANDLE createRawFile(const char* name) {
    char path[MAX_PATH] = {};
    const DWORD n = GetTempPathA(MAX_PATH, path);
    if (n == 0 || n + std::strlen(name) >= MAX_PATH) return INVALID_HANDLE_VALUE;
    std::strcat(path, name);
    (void)DeleteFileA(path);  // a missing one is what we want
    return CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool writeAll(HANDLE f, const void* data, DWORD length) {
    DWORD written = 0;
    return WriteFile(f, data, length, &written, nullptr) && written == length;
}

void closeRaw(ScanState& s) {
    if (s.rawFile != INVALID_HANDLE_VALUE) CloseHandle(s.rawFile);
    s.rawFile = INVALID_HANDLE_VALUE;
}

// The RAW copy of a chunk of device lines: at the first chunk of a page its file and header,
// then the lines, colour planes turned into pixel triplets in plane order. A failed write ends
// the copy, not the scan.
void copyRaw(ScanState& s, const BYTE* chunk, DWORD lines, DWORD lineBytes) {
    if (s.rawHeaderPending) {
        s.rawHeaderPending = false;
        closeRaw(s);
        if (!Switches().rawDataSave || s.composition == kCompositionGray16) return;
        const DWORD pageLines = DWORD(uint64_t(s.heightDevice) * kDeviceUnitsPerInch / DWORD(s.deviceResolution) *
                                      DWORD(s.deviceResolution) / kDeviceUnitsPerInch);
        char header[64];
        const char* name;
        if (s.composition == kCompositionLineArt || s.composition == kCompositionHalftone) {
            name = "TWAIN_RAW.PBM";
            std::snprintf(header, sizeof header, "P4\n%lu %lu\n", (unsigned long)(lineBytes * 8), (unsigned long)pageLines);
        } else if (s.composition == kCompositionGray) {
            name = "TWAIN_RAW.PGM";
            std::snprintf(header, sizeof header, "P5\n%lu %lu\n%d\n", (unsigned long)lineBytes, (unsigned long)pageLines, 255);
        } else {
            name = "TWAIN_RAW.PPM";
            const bool wide = s.composition == kCompositionColour48;
            std::snprintf(header, sizeof header, "P6\n%lu %lu\n%d\n", (unsigned long)(lineBytes / (wide ? 6 : 3)),
                          (unsigned long)pageLines, wide ? 65535 : 255);
        }
        s.rawFile = createRawFile(name);
        if (s.rawFile != INVALID_HANDLE_VALUE && !writeAll(s.rawFile, header, DWORD(std::strlen(header)))) closeRaw(s);
    }
    if (s.rawFile == INVALID_HANDLE_VALUE) return;
    const bool colour = s.composition == kCompositionColour || s.composition == kCompositionColour48;
    if (!colour) {
        if (!writeAll(s.rawFile, chunk, lines * lineBytes)) closeRaw(s);
        return;
    }
    const DWORD sample = s.composition == kCompositionColour48 ? 2 : 1, plane = lineBytes / 3, pixels = plane / sample;
    std::vector<BYTE> line(lineBytes);
    for (DWORD j = 0; j < lines && s.rawFile != INVALID_HANDLE_VALUE; ++j) {
        const BYTE* in = chunk + size_t(j) * lineBytes;
        for (DWORD x = 0; x < pixels; ++x)
            for (DWORD p = 0; p < 3; ++p) std::memcpy(&line[(x * 3 + p) * sample], in + p * plane + x * sample, sample);
        if (!writeAll(s.rawFile, line.data(), lineBytes)) closeRaw(s);
    }
}

}  // namespace

void ConvertDeviceLine(const ScanState& s, const BYTE* in, BYTE* out) {
    const DWORD plane = align32(s.widthDevice), w = s.widthDevice;
    switch (s.composition) {
    case kCompositionColour:
        for (DWORD x = 0; x < w; ++x) {
            out[3 * x] = in[2 * plane + x];
            out[3 * x + 1] = in[plane + x];
            out[3 * x + 2] = in[x];
        }
        break;
    case kCompositionColour48:
        for (DWORD x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) std::memcpy(out + 6 * x + 2 * c, in + 2 * ((2 - c) * plane + x), 2);
        break;
    case kCompositionGray16:
        for (DWORD x = 0; x < w; ++x) {
            out[2 * x] = in[2 * x + 1];
            out[2 * x + 1] = in[2 * x];
        }
        break;
    case kCompositionGray: std::memcpy(out, in, w); break;
    default:
        for (DWORD i = 0; i < (w + 7) / 8; ++i) out[i] = Switches().monoBitReverse ? BYTE(~in[i]) : in[i];
        break;
    }
}

namespace {

// Whether a reply to 'I' may be taken: good or busy, or a check whose reason is one the page
// survives; any other reason aborts the scan first.
bool replyPasses(const StiCommandBlock& b, DWORD error) {
    if (b.Status == kStiStatusGood || b.Status == kStiStatusBusy) return true;
    if (b.Status != kStiStatusCheck) return false;
    if (error == kNoError || (error >= kCoverOpenFirst && error <= kCoverOpenLast) || error == kNoOriginal ||
        error == kJam)
        return true;
    AbortScan(true);
    return false;
}

}  // namespace

ScanState& Scan() {
    static ScanState s;
    return s;
}

DWORD TightLineBytes(SHORT composition, DWORD width) {
    switch (composition) {
    case kCompositionLineArt:
    case kCompositionHalftone: return (width + 7) / 8;
    case kCompositionGray: return width;
    case kCompositionGray16: return 2 * width;
    case kCompositionColour48: return 6 * width;
    default: return 3 * width;
    }
}

SHORT ChooseDeviceResolution(SHORT composition, SHORT requested, bool preview, bool hardwareGray) {
    switch (composition) {
    case kCompositionGray16:
    case kCompositionColour48: return requested == 150 || requested == 300 || requested == 600 ? requested : 0;
    case kCompositionLineArt:
    case kCompositionHalftone: return requested;
    case kCompositionGray:
        if (hardwareGray) return preview ? kPreviewResolution : requested <= 300 ? 300 : 600;
        [[fallthrough]];
    case kCompositionColour:
        if (preview) return kPreviewResolution;
        return requested <= 150 ? 150 : requested <= 300 ? 300 : 600;
    default: return 0;
    }
}

void BuildScanWindow(const ScanRequest& r, const ScanState& s, BYTE window[48]) {
    std::memset(window, 0, 48);
    window[2] = BYTE(s.deviceResolution >> 8), window[3] = BYTE(s.deviceResolution);
    window[4] = window[2], window[5] = window[3];
    DWORD left = DWORD(r.frame.left) / 2;
    DWORD width = align32(s.widthDevice * kDeviceUnitsPerInch / DWORD(s.deviceResolution));
    if (left + width > kWindowRightEdge) {
        if (width > kWindowRightEdge) {
            width = kWindowRightEdge;
            left = 0;
        } else {
            left = kWindowRightEdge - width;
        }
    }
    stiPutBE32(window + 8, left);
    stiPutBE32(window + 12, DWORD(r.frame.top) / 2);
    stiPutBE32(window + 16, width);
    stiPutBE32(window + 20, s.heightDevice * kDeviceUnitsPerInch / DWORD(s.deviceResolution));
    if (r.composition == kCompositionLineArt || r.composition == kCompositionHalftone)
        window[25] = BYTE(r.threshold);
    window[26] = BYTE(r.composition);
    window[27] = sixteenBit(r.composition) ? 16 : r.composition <= kCompositionHalftone ? 1 : 8;
    window[28] = 0x40;
    window[29] = BYTE((r.sharpness << 6) | 0x32);
    std::memcpy(window + 32, window + 8, 16);
}

TW_UINT16 SendDeviceCommand(BYTE letter, StiCommandBlock& block) {
    DeviceLink& d = Device();
    block.Command = letter;
    for (;;) {
        const DWORD r = d.execute(block);
        const DWORD error = d.call(StiOpLastError, nullptr);
        if (!failed(r)) return TWCC_SUCCESS;
        if (block.Status == 0) {
            ReportDeviceError(nullptr, kReportPowerOff);
            return TWCC_OPERATIONERROR;
        }
        const int answer = ReportDeviceError(&block.Status, LONG(error));
        if (answer < 0) {
            AbortScan(true);
            return TWCC_OPERATIONERROR;
        }
        if (answer == 0) return TWCC_SUCCESS;
    }
}

TW_UINT16 BeginScanSession(bool feeder) {
    if (!OpenDevice()) {
        CloseDevice();
        return TWCC_OPERATIONERROR;
    }
    DeviceLink& d = Device();
    StiCommandBlock block{};
    if (!(d.flags & kScanLockHeld)) {
        DWORD r;
        while (failed(r = d.call(StiOpScanLock, &block)) && lockFailureIsInUse(r))
            if (ReportDeviceError(&block.Status, kReportInUse) != 1) return TWCC_OPERATIONERROR;
        if (failed(r)) {
            ReportDeviceError(&block.Status, LONG(d.call(StiOpLastError, nullptr)));
            return TWCC_OPERATIONERROR;
        }
        d.flags |= kScanLockHeld;
        Sleep(kSessionSettleMs);
    }
    if (failed(d.call(StiOpBeginScan, nullptr))) {
        AbortScan(true);
        ReportDeviceError(nullptr, kReportPowerOff);
        return TWCC_OPERATIONERROR;
    }
    if (feeder && !CheckOriginalsLoaded(true)) {
        AbortScan(true);
        return TWCC_OPERATIONERROR;
    }
    StiCommandBlock open = blockOut(StiDirNone, nullptr, 0);
    if (SendDeviceCommand(kStiCmdOpenSession, open) != TWCC_SUCCESS) {
        AbortScan(true);
        return TWCC_OPERATIONERROR;
    }
    return TWCC_SUCCESS;
}

TW_UINT16 StartScan(const ScanRequest& r) {
    ScanState& s = Scan();
    DeviceLink& d = Device();
    s.composition = r.composition;
    s.requestedResolution = r.xResolution;
    s.requestedWidth = r.widthPixels;
    s.requestedLines = r.lines;
    // The dialog's preview is scanned at the preview resolution whatever its own 50 dpi.
    s.deviceResolution =
        ChooseDeviceResolution(r.composition, r.xResolution, Session().previewScan, Switches().useHardwareGrayScale);
    if (s.deviceResolution == 0) return TWCC_OPERATIONERROR;
    if (sixteenBit(r.composition) && s.deviceResolution != r.xResolution) return TWCC_OPERATIONERROR;
    s.widthDevice = DWORD(int64_t(r.frame.right - r.frame.left) * s.deviceResolution / kBedUnitsPerInch);
    s.heightDevice = DWORD(int64_t(r.frame.bottom - r.frame.top) * s.deviceResolution / kBedUnitsPerInch);
    const bool colour = r.composition == kCompositionColour || sixteenBit(r.composition);
    if (colour && Switches().convertToSrgb && !PrepareColorTransform()) return TWCC_OPERATIONERROR;
    if (!(d.flags & kScanLockHeld)) {
        StiCommandBlock block{};
        if (failed(d.call(StiOpScanLock, &block))) {
            ReportDeviceError(&block.Status, LONG(d.call(StiOpLastError, nullptr)));
            return TWCC_OPERATIONERROR;
        }
        d.flags |= kScanLockHeld;
    }
    if (r.source != kSourceGlass && !CheckOriginalsLoaded(true)) {
        AbortScan(true);
        return TWCC_OPERATIONERROR;
    }

    const BYTE start[4] = {};
    BYTE area[48] = {0x20, 0x2E, BYTE(r.source != kSourceGlass ? kFeederParameter : 0)};
    BYTE window[48];
    BuildScanWindow(r, s, window);
    s.windowWidth = stiGetBE32(window + 16);
    StiCommandBlock b = blockOut(StiDirOut, start, sizeof start);
    if (SendDeviceCommand(kStiCmdStartAbort, b)) return TWCC_OPERATIONERROR;
    b = blockOut(StiDirOut, kParameters, sizeof kParameters);
    if (SendDeviceCommand(kStiCmdParameters, b)) return TWCC_OPERATIONERROR;
    b = blockOut(StiDirOut, area, sizeof area);
    if (SendDeviceCommand(kStiCmdParameters, b)) return TWCC_OPERATIONERROR;
    if (r.composition == kCompositionHalftone && (!r.toneTable || !isIdentity(r.toneTable))) {
        if (!r.toneTable) return TWCC_OPERATIONERROR;
        BYTE tables[768];
        for (int i = 0; i < 3; ++i) std::memcpy(tables + 256 * i, r.toneTable, 256);
        b = blockOut(StiDirOut, tables, sizeof tables);
        if (SendDeviceCommand(kStiCmdToneTable, b)) return TWCC_OPERATIONERROR;
    }
    b = blockOut(StiDirOut, window, sizeof window);
    if (SendDeviceCommand(kStiCmdWindow, b)) return TWCC_OPERATIONERROR;
    b = blockOut(StiDirNone, nullptr, 0);
    if (SendDeviceCommand(kStiCmdStartScan, b)) return TWCC_OPERATIONERROR;

    if (s.readBuffer.empty()) s.readBuffer.resize(d.readBufferSize);
    s.devLinesLeft = s.heightDevice;
    s.outLinesLeft = r.lines;
    s.outLinesDone = s.devLinesDone = 0;
    s.rawHeaderPending = true;
    s.scale = double(r.xResolution) / double(s.deviceResolution);
    return TWCC_SUCCESS;
}

int ReadScanBand(BYTE* dst, DWORD dstBytesPerLine, DWORD lines) {
    ScanState& s = Scan();
    DeviceLink& d = Device();
    const DWORD L = deviceLineBytes(s);
    if (L == 0 || s.readBuffer.size() < L) return 1;
    DWORD devLines = s.devLinesLeft;
    if (s.outLinesLeft > lines) {
        const double need = double(lines + s.outLinesDone) / s.scale - double(s.devLinesDone);
        devLines = std::max<DWORD>(1, need > 0 ? DWORD(need) : 0);
    }
    devLines = std::min(devLines, s.devLinesLeft);
    if (devLines == 0) return 1;
    const DWORD tight = TightLineBytes(s.composition, s.widthDevice);
    s.lineBuffer.resize(size_t(devLines) * std::max(L, tight));
    const DWORD linesPerChunk = DWORD(s.readBuffer.size() / L);
    for (DWORD done = 0; done < devLines;) {
        const DWORD n = std::min(linesPerChunk, devLines - done);
        const DWORD chunk = n * L;
        BYTE request[4];
        stiPutBE32(request, chunk);
        StiCommandBlock b = abif::MakeCommandBlock(0, StiDirBoth, request, sizeof request, s.readBuffer.data(), chunk);
        if (SendDeviceCommand(kStiCmdReadImage, b)) return 1;
        const DWORD error = d.call(StiOpLastError, nullptr);
        if (!replyPasses(b, error)) {
            ReportDeviceError(&b.Status, LONG(error));
            return 1;
        }
        // Fewer bytes than whole lines asked for would leave the rest of the buffer's earlier
        // lines in the image: the page ends instead.
        if (b.Status == kStiStatusGood && stiGetBE32(b.DataLength) != chunk) {
            AbortScan(true);
            return 1;
        }
        copyRaw(s, s.readBuffer.data(), n, L);
        for (DWORD i = 0; i < n; ++i)
            ConvertDeviceLine(s, s.readBuffer.data() + size_t(i) * L, s.lineBuffer.data() + size_t(done + i) * tight);
        done += n;
    }
    if (!ScaleLines(s.composition, s.lineBuffer.data(), s.widthDevice, devLines, dst, s.requestedWidth, lines))
        return 1;
    // The scaled lines are tight; the band's lines are DWORD-aligned.
    const DWORD out = TightLineBytes(s.composition, s.requestedWidth);
    for (DWORD i = lines; i-- > 1 && out != dstBytesPerLine;)
        std::memmove(dst + size_t(i) * dstBytesPerLine, dst + size_t(i) * out, out);
    s.devLinesDone += devLines;
    s.outLinesDone += lines;
    s.devLinesLeft -= devLines;
    s.outLinesLeft -= std::min(lines, s.outLinesLeft);
    return 0;
}

bool ScaleLines(SHORT composition, BYTE* src, DWORD srcWidth, DWORD srcLines, BYTE* dst, DWORD dstWidth,
                DWORD dstLines) {
    if (srcWidth == dstWidth && srcLines == dstLines) {
        std::memmove(dst, src, size_t(TightLineBytes(composition, srcWidth)) * srcLines);
        return true;
    }
    if (sixteenBit(composition) || !ImageFilter().zoomAndDelBack) return false;
    FgfParams p{};
    p.source = src;
    p.destination = dst;
    switch (composition) {
    case kCompositionLineArt: p.mode = kFgfBilevelThreshold; break;
    case kCompositionHalftone: p.mode = kFgfBilevelDiffusion; break;
    case kCompositionGray: p.mode = kFgfGray; break;
    default: p.mode = kFgfColor; break;
    }
    p.width = srcWidth;
    p.lines = srcLines;
    p.destWidth = dstWidth;
    p.destLines = dstLines;
    p.deleteBackground = 0;
    return ImageFilter().zoomAndDelBack(&p) != 0;
}

void AbortScan(bool abort) {
    DeviceLink& d = Device();
    if (d.loaded() && (d.flags & kScanLockHeld)) {
        const BYTE data[4] = {BYTE(abort ? kAbortPage : 0)};
        StiCommandBlock b = abif::MakeCommandBlock(kStiCmdStartAbort, StiDirOut, data, sizeof data);
        (void)d.execute(b);  // the page ends with the close either way
        (void)d.call(StiOpScanUnlock, nullptr);
        (void)d.call(StiOpScanUnlock, nullptr);
        d.flags &= BYTE(~kScanLockHeld);
    }
    CloseDevice();
    closeRaw(Scan());
    Scan().rawHeaderPending = false;
}

}  // namespace twainsource
