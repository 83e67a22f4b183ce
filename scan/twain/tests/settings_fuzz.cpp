// Fuzz body over the source's stored settings as another program may leave them: the first
// byte chooses DefaultScanMode (64 bytes) or a favourite (UserSet's 376 bytes, GammaDataAmount,
// then GammaPoints of any length), which pass the loads' decoding and the range check. Every
// record that comes out must be within its ranges and its curves' tables built from points
// that are -1 or levels.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "registry_settings.h"
#include "scan_settings.h"

namespace {

using namespace twainsource;

void require(bool ok) {
    if (!ok) std::abort();
}

bool frameWithin(const RECT& r, LONG height) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= kGlassWidth && r.bottom <= height;
}

void checkRecord(const ScanSettings& s) {
    const LONG bed = s.scanSource == 2 ? kFeederHeight : kGlassHeight;
    require(frameWithin(s.scanArea, bed) && frameWithin(s.previewArea, bed));
    require(frameWithin(s.glassScanArea, kGlassHeight) && frameWithin(s.glassPreviewArea, kGlassHeight));
    require(frameWithin(s.feederScanArea, kFeederHeight) && frameWithin(s.feederPreviewArea, kFeederHeight));
    require(s.scanSource >= 0 && s.scanSource <= 2 && s.scalePercent >= 25 && s.scalePercent <= 400);
    require(s.imageType == 0 || s.imageType == 3 || s.imageType == 4 || s.imageType == 6 || s.imageType == 7);
    require(s.resolutionX >= 50 && s.resolutionX <= 9600 && s.resolutionY >= 50 && s.resolutionY <= 9600);
    require(s.threshold >= 0 && s.threshold <= 255 && s.units >= 0 && s.units <= 5);
    for (const LevelSet& l : s.levels)
        require(l.inHighlight >= 0 && l.inHighlight <= 255 && l.gamma >= 0 && l.gamma <= 1000);
    for (const ToneCurve& c : s.toneCurves) {
        require(c.points[0] == 0 && c.points[255] == 255);
        for (int i = 1; i < 255; ++i) require(c.points[i] == -1 || (c.points[i] >= 0 && c.points[i] <= 255));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool favourite = data[0] & 1;
    ++data, --size;
    ScanSettings s{};
    if (!favourite) {
        BYTE stored[kDefaultScanModeBytes] = {};
        std::memcpy(stored, data, std::min<size_t>(size, sizeof stored));
        UnpackDefaultScanMode(stored, s);
        checkRecord(s);
        return 0;
    }
    if (size < kFavouriteBytes + 4) return 0;
    InitialiseScanSettings(s);
    UnpackFavourite(data, s);
    DWORD amount;
    std::memcpy(&amount, data + kFavouriteBytes, 4);
    const BYTE* points = data + kFavouriteBytes + 4;
    const DWORD length = DWORD(size - kFavouriteBytes - 4);
    for (ToneCurve& c : s.toneCurves) ResetToneCurve(c);
    // As the load reads it: the amount's bytes in the compact form, else the full 4096.
    if (amount >= kFullPointsBytes || (amount ? amount : kFullPointsBytes) != length) return 0;
    if (!ApplyPoints(points, length, amount != 0, s)) return 0;
    CheckLoadedSettings(s);
    checkRecord(s);
    return 0;
}
