// TransferSettings' defaults and the sizes its setters keep in step.
#include "transfer_settings.h"

#include <cstring>

namespace twainsource {

DWORD AlignedLineBytes(DWORD pixels, int bitsPerPixel) {
    const uint64_t bits = uint64_t(pixels) * uint64_t(bitsPerPixel > 0 ? bitsPerPixel : 0);
    return DWORD(((bits + 31) / 32) * 4);
}

void RecomputeSizes(TransferSettings& s) {
    s.bytesPerLine = AlignedLineBytes(s.widthPixels, s.bitsPerPixel);
    const uint64_t size = uint64_t(s.lengthLines) * s.bytesPerLine;
    s.imageSize = size > 0xFFFFFFFFull ? 0xFFFFFFFFu : DWORD(size);
}

void RecomputeGeometry(TransferSettings& s) {
    const int64_t width = int64_t(s.frame.right) - s.frame.left;
    const int64_t height = int64_t(s.frame.bottom) - s.frame.top;
    s.widthPixels = DWORD(width > 0 ? width * s.xResolution / kBedUnitsPerInch : 0);
    s.lengthLines = DWORD(height > 0 ? height * s.yResolution / kBedUnitsPerInch : 0);
    RecomputeSizes(s);
}

void ResetToneSettings(TransferSettings& s) {
    for (LevelSet& l : s.levels) l = LevelSet{255, 0, 100, 0, 255};
    for (auto& table : s.toneTables)
        for (int i = 0; i < 256; ++i) table[i] = BYTE(i);
}

void ResetTransferSettings(TransferSettings& s, HMODULE module) {
    std::memset(&s, 0, sizeof s);
    s.xferMech = 0;
    s.physicalWidth = float(kGlassWidth) / kBedUnitsPerInch;
    s.physicalHeight = float(kGlassHeight) / kBedUnitsPerInch;
    s.pixelType = 2;
    s.bitDepthBw = 1;
    s.bitDepthGray = 8;
    s.bitDepthRgb = 24;
    s.bitDepthPalette = 8;
    s.bitOrder = 1;
    s.xResolution = s.yResolution = 300;
    s.pendingXfers = -1;
    s.imageFileFormat = 2;
    s.indicators = 1;
    s.uiControllable = 1;
    s.bitsPerPixel = 24;
    s.frame = Frame{0, 0, kGlassWidth, kGlassHeight};
    s.threshold = 195;
    ResetToneSettings(s);
    s.scalePercent = 100;
    s.masterGamma = 100;
    s.composition = kCompositionColour;
    RecomputeGeometry(s);

    DefaultTransferFileName(module, s.fileName);
}

void DefaultTransferFileName(HMODULE module, char name[256]) {
    name[0] = 0;
    char path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(module, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    char* dot = std::strrchr(path, '.');
    char* slash = std::strrchr(path, '\\');
    if (dot && (!slash || dot > slash) && size_t(dot - path) + 4 < 256) {
        std::memcpy(name, path, size_t(dot - path) + 1);
        std::strcpy(name + (dot - path) + 1, "tmp");
    }
}

}  // namespace twainsource
