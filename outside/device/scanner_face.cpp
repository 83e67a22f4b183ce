// The scanner face: a device line of pixel i holds the paper at (left + i * 600 / r) in 1/600
// inch from the bed's edge (a feeder sheet lies centred across the bed, a glass sheet at its
// corner), colour as three planes, gray as one, 1 bit most significant first with 1 darker than the
// threshold, 16-bit samples big-endian (v * 257, both bytes the 8-bit value).
//
// Halftone (composition 1) diffuses: each pixel's gray passes the 'G' table, then gets the error
// carried to it; it is dark (1) below the threshold, and the difference to its printed value (0
// dark, 255 light) goes on left to right in sixteenths, each share floored: 7 to the right, 3
// below left, 5 below, 1 below right. The window's whole line takes part, padding included.
#include "scanner_face.h"

#include <algorithm>
#include <cstring>

namespace m714e::device {

namespace {

constexpr DWORD kMasterDpi = 600;
constexpr BYTE kCompositionLineArt = 0, kCompositionHalftone = 1, kCompositionGray = 2;

DWORD get32(const BYTE* p) { return (DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | p[3]; }
WORD get16(const BYTE* p) { return WORD((p[0] << 8) | p[1]); }

// An empty glass: the lid's white.
class BlankPaper : public Paper {
public:
    void pixel(DWORD, DWORD, BYTE rgb[3]) const override { rgb[0] = rgb[1] = rgb[2] = 0xFF; }
    DWORD width() const override { return kBedWidth600; }
};

constexpr DWORD kMark = 300, kMarkInset = 100, kPatch = 400, kPatchStep = 500, kMargin = 600;
constexpr BYTE kColours[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 255, 255}, {255, 0, 255}, {255, 255, 0}};
constexpr BYTE kGrays[6] = {0, 51, 102, 153, 204, 255};
constexpr DWORD kColourRow = 600, kGrayRow = 1200, kRampTop = 1800, kRampBottom = 2200, kWedgeTop = 2400,
                kWedgeBottom = 2800;

// The device's gray is the luminance the suite's own gray conversions use (the Y row of sRGB's
// primaries, applied to the samples as they are), so that a gray scan reads alike whether the
// device or the host turns the colour gray.
BYTE grayOf(const BYTE rgb[3]) { return BYTE((rgb[0] * 2126 + rgb[1] * 7152 + rgb[2] * 722 + 5000) / 10000); }

}  // namespace

ChartPaper::ChartPaper(ChartSize size) {
    switch (size) {
    case ChartSize::A4: w = 4960, h = 7016; break;
    case ChartSize::Letter: w = 5100, h = 6600; break;
    default: w = 5100, h = 8400; break;
    }
    // Corner marks: red top left, green top right, blue bottom left, black bottom right.
    table.push_back({kMarkInset, kMarkInset, kMark, kMark, {255, 0, 0}});
    table.push_back({w - kMarkInset - kMark, kMarkInset, kMark, kMark, {0, 255, 0}});
    table.push_back({kMarkInset, h - kMarkInset - kMark, kMark, kMark, {0, 0, 255}});
    table.push_back({w - kMarkInset - kMark, h - kMarkInset - kMark, kMark, kMark, {0, 0, 0}});
    for (DWORD i = 0; i < 6; ++i) {
        table.push_back({kMargin + i * kPatchStep, kColourRow, kPatch, kPatch, {kColours[i][0], kColours[i][1], kColours[i][2]}});
        table.push_back({kMargin + i * kPatchStep, kGrayRow, kPatch, kPatch, {kGrays[i], kGrays[i], kGrays[i]}});
    }
}

bool ChartPaper::sizeOf(const std::string& name, ChartSize& size) {
    if (name == "A4") size = ChartSize::A4;
    else if (name == "Letter") size = ChartSize::Letter;
    else if (name == "Legal") size = ChartSize::Legal;
    else return false;
    return true;
}

void ChartPaper::pixel(DWORD x, DWORD y, BYTE rgb[3]) const {
    rgb[0] = rgb[1] = rgb[2] = 0xFF;
    if (x >= w || y >= h) return;
    for (const ChartPatch& p : table)
        if (x >= p.left && x < p.left + p.width && y >= p.top && y < p.top + p.height) {
            std::memcpy(rgb, p.rgb, 3);
            return;
        }
    if (x >= kMargin && x < w - kMargin) {
        const DWORD across = x - kMargin, span = w - 2 * kMargin;
        if (y >= kRampTop && y < kRampBottom) {
            rgb[0] = rgb[1] = rgb[2] = BYTE(255 * across / (span - 1));
        } else if (y >= kWedgeTop && y < kWedgeBottom) {
            // Line pairs that narrow from 32 pixels to 1 across the wedge.
            const DWORD period = 32 - 31 * across / span;
            if ((across / period) % 2 == 0) rgb[0] = rgb[1] = rgb[2] = 0;
        }
    }
}

// The paper a device starts with: the A4 chart on the glass and three in the feeder.
ScannerFace::ScannerFace() : glass(std::make_shared<ChartPaper>(ChartSize::A4)) {
    for (int i = 0; i < 3; ++i) feeder.push_back(glass);
    resetToneTable();
}

bool ScannerFace::setToneTable(const std::vector<BYTE>& data) {
    if (data.size() != 768) return false;
    std::memcpy(tone, data.data(), sizeof tone);
    return true;
}

void ScannerFace::resetToneTable() {
    for (int i = 0; i < 256; ++i) tone[i] = BYTE(i);
}

std::shared_ptr<const Paper> blankPaper() { return std::make_shared<BlankPaper>(); }

void ScannerFace::loadFeeder(std::vector<std::shared_ptr<const Paper>> sheets) {
    feeder.assign(sheets.begin(), sheets.end());
}

void ScannerFace::setGlass(std::shared_ptr<const Paper> sheet) { glass = std::move(sheet); }

bool ScannerFace::setWindow(const std::vector<BYTE>& d) {
    if (d.size() < 48) return false;
    ScanWindow w;
    w.xResolution = get16(&d[2]);
    w.yResolution = get16(&d[4]);
    w.left = get32(&d[8]);
    w.top = get32(&d[12]);
    w.width = get32(&d[16]);
    w.height = get32(&d[20]);
    w.threshold = d[25];
    w.composition = d[26];
    w.bitsPerSample = d[27];
    if (w.xResolution == 0 || w.yResolution == 0) return false;
    win = w;
    haveWindow = true;
    return true;
}

DWORD ScannerFace::linePixels() const { return (win.width * win.xResolution / kMasterDpi + 31) / 32 * 32; }
DWORD ScannerFace::pageLines() const {
    return DWORD((uint64_t(win.height) * win.yResolution + kMasterDpi - 1) / kMasterDpi);
}
DWORD ScannerFace::lineBytes() const {
    const DWORD n = linePixels();
    if (win.composition == kCompositionLineArt || win.composition == kCompositionHalftone) return n / 8;
    const DWORD sample = win.bitsPerSample == 16 ? 2 : 1;
    return win.composition == kCompositionGray ? n * sample : 3 * n * sample;
}

bool ScannerFace::startPage() {
    if (!haveWindow) return false;
    if (feederChosen) {
        if (feeder.empty()) return false;
        page = feeder.front();
        feeder.pop_front();
        ++taken;
        pageLeft = feederSheetLeft(page->width());
    } else {
        page = glass;
        pageLeft = 0;
    }
    pageFeeder = feederChosen;
    errorHere.assign(linePixels() + 2, 0);
    errorNext.assign(linePixels() + 2, 0);
    running = true;
    nextLine = 0;
    lineOffset = 0;
    line.assign(lineBytes(), 0);
    return true;
}

void ScannerFace::renderLine(DWORD j, BYTE* out) {
    const DWORD n = linePixels();
    const DWORD y = win.top + DWORD(uint64_t(j) * kMasterDpi / win.yResolution);
    const bool sixteen = win.bitsPerSample == 16;
    std::memset(out, 0, lineBytes());
    for (DWORD i = 0; i < n; ++i) {
        BYTE rgb[3];
        const DWORD x = win.left + DWORD(uint64_t(i) * kMasterDpi / win.xResolution);
        if (x >= pageLeft) page->pixel(x - pageLeft, y, rgb);
        else rgb[0] = rgb[1] = rgb[2] = 0xFF;  // the bed's white beside a centred sheet
        switch (win.composition) {
        case kCompositionLineArt:
            if (grayOf(rgb) < win.threshold) out[i / 8] |= BYTE(0x80 >> (i % 8));
            break;
        case kCompositionHalftone: {
            const int v = tone[grayOf(rgb)] + errorHere[i + 1];
            const bool dark = v < win.threshold;
            if (dark) out[i / 8] |= BYTE(0x80 >> (i % 8));
            const int e = v - (dark ? 0 : 255);
            errorHere[i + 2] += (e * 7) >> 4;
            errorNext[i] += (e * 3) >> 4;
            errorNext[i + 1] += (e * 5) >> 4;
            errorNext[i + 2] += e >> 4;
            break;
        }
        case kCompositionGray:
            if (sixteen) out[2 * i] = out[2 * i + 1] = grayOf(rgb);
            else out[i] = grayOf(rgb);
            break;
        default:
            for (DWORD c = 0; c < 3; ++c) {
                if (sixteen) out[2 * (c * n + i)] = out[2 * (c * n + i) + 1] = rgb[c];
                else out[c * n + i] = rgb[c];
            }
            break;
        }
    }
    if (win.composition == kCompositionHalftone) {
        errorHere.swap(errorNext);
        std::fill(errorNext.begin(), errorNext.end(), 0);
    }
}

std::vector<BYTE> ScannerFace::read(DWORD length) {
    std::vector<BYTE> out;
    if (!running) return out;
    const DWORD lines = pageLines(), bytes = DWORD(line.size());
    while (out.size() < length && nextLine < lines && bytes > 0) {
        if (lineOffset == 0) renderLine(nextLine, line.data());
        const DWORD n = std::min<DWORD>(bytes - lineOffset, length - DWORD(out.size()));
        out.insert(out.end(), line.begin() + lineOffset, line.begin() + lineOffset + n);
        lineOffset += n;
        if (lineOffset == bytes) lineOffset = 0, ++nextLine;
    }
    return out;
}

}  // namespace m714e::device
