// The registry settings: the version check, DefaultScanMode and the favourites. Every stored
// value is outside input (the user, other programs): it is read with its type and size checked,
// and a wrong one counts as absent.
#include "registry_settings.h"

#include <winreg.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>

#include "localisation.h"
#include "source_session.h"
#include "source_switches.h"
#include "tone_curves.h"
#include "twainsource_ids.h"

namespace twainsource {

namespace {

constexpr char kUserSetName[] = "UserSet%02d";
constexpr char kAmountName[] = "GammaDataAmount%02d";
constexpr char kPointsName[] = "GammaPoints%02d";
constexpr DWORD kCompactHead = 16, kCompactTail = 16, kPointBytes = 8;

std::string text(UINT id, bool localised) {
    char buffer[256] = {};
    if (localised) LoadLocalizedString(Session().instance, id, buffer, sizeof buffer);
    else LoadStringA(Session().instance, id, buffer, sizeof buffer);
    return buffer;
}
std::string driverKey() { return text(IDS_REG_DRIVER_KEY, true); }
std::string userKey() { return text(IDS_REG_USER_KEY, true); }
std::string slotName(const char* format, int n) {
    char name[32];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

class Key {
public:
    Key() = default;
    Key(const Key&) = delete;
    ~Key() {
        if (h) RegCloseKey(h);
    }
    bool open(const std::string& path, REGSAM access) {
        return RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, access, &h) == ERROR_SUCCESS;
    }
    bool create(const std::string& path, REGSAM access) {
        return RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                               &h, nullptr) == ERROR_SUCCESS;
    }
    bool close() {
        const bool ok = !h || RegCloseKey(h) == ERROR_SUCCESS;
        h = nullptr;
        return ok;
    }
    // A value of exactly `type`, at most `size` bytes into `out`: its length, or -1 when absent
    // or of another type or larger.
    long read(const std::string& name, DWORD type, void* out, DWORD size) const {
        DWORD got = 0, length = size;
        if (RegQueryValueExA(h, name.c_str(), nullptr, &got, static_cast<BYTE*>(out), &length) != ERROR_SUCCESS ||
            got != type)
            return -1;
        return long(length);
    }
    bool readDword(const std::string& name, DWORD& v) const { return read(name, REG_DWORD, &v, sizeof v) == sizeof v; }
    bool write(const std::string& name, DWORD type, const void* data, DWORD size) const {
        return RegSetValueExA(h, name.c_str(), 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
    }
    bool writeDword(const std::string& name, DWORD v) const { return write(name, REG_DWORD, &v, sizeof v); }
    bool remove(const std::string& name) const { return RegDeleteValueA(h, name.c_str()) == ERROR_SUCCESS; }
    HKEY h = nullptr;
};

void readSwitch(const Key& k, UINT id, bool& sw) {
    DWORD v = 0;
    if (k.readDword(text(id, false), v)) sw = v != 0;
}

template <class T>
void put(BYTE* at, const T& v) {
    std::memcpy(at, &v, sizeof v);
}
template <class T>
void get(const BYTE* at, T& v) {
    std::memcpy(&v, at, sizeof v);
}

bool definedPoint(LONG p) { return p != -1; }

}  // namespace

bool CheckRegistryVersion() {
    const std::string path = driverKey();
    bool old = false;
    {
        Key k;
        if (!k.open(path, KEY_READ)) {
            Key made;
            if (made.create(path, KEY_SET_VALUE)) (void)made.writeDword(text(IDS_REG_VERSION, false), kRegistryVersion);
            return false;
        }
        DWORD version = 0;
        if (!k.readDword(text(IDS_REG_VERSION, false), version)) {
            Key all;
            if (!all.open(path, KEY_ALL_ACCESS) || !all.writeDword(text(IDS_REG_VERSION, false), kRegistryVersion))
                return false;
        } else {
            old = version != kRegistryVersion;
        }
        readSwitch(k, IDS_REG_HARDWARE_GRAY, Switches().useHardwareGrayScale);
        readSwitch(k, IDS_REG_MONO_REVERSE, Switches().monoBitReverse);
        if (!k.close()) return false;
    }
    if (!old) return true;
    (void)RegDeleteKeyA(HKEY_CURRENT_USER, userKey().c_str());  // there may be none
    if (RegDeleteKeyA(HKEY_CURRENT_USER, path.c_str()) != ERROR_SUCCESS) return false;
    Key made;
    if (made.create(path, KEY_SET_VALUE)) (void)made.writeDword(text(IDS_REG_VERSION, false), kRegistryVersion);
    return false;
}

void PackDefaultScanMode(const ScanSettings& s, BYTE out[kDefaultScanModeBytes]) {
    std::memset(out, 0, kDefaultScanModeBytes);
    put(out + 0, s.scanArea);
    put(out + 16, s.imageType);
    put(out + 20, s.resolutionX);
    put(out + 24, s.resolutionY);
    put(out + 28, s.scanSource == 0 ? s.scanArea : s.glassScanArea);
    put(out + 44, s.scanSource >= 1 ? s.scanArea : s.feederScanArea);
    put(out + 60, s.scanSource);
}

bool LoadDefaultScanMode(ScanSettings& s) {
    if (!CheckRegistryVersion()) return false;
    BYTE stored[kDefaultScanModeBytes];
    {
        Key k;
        if (!k.open(driverKey(), KEY_READ) ||
            k.read(text(IDS_REG_DEFAULT_SCAN_MODE, false), REG_BINARY, stored, sizeof stored) != long(sizeof stored))
            return false;
        readSwitch(k, IDS_REG_CONVERT_SRGB, Switches().convertToSrgb);
        readSwitch(k, IDS_REG_RAW_SAVE, Switches().rawDataSave);
    }
    UnpackDefaultScanMode(stored, s);
    return true;
}

void UnpackDefaultScanMode(const BYTE in[kDefaultScanModeBytes], ScanSettings& s) {
    InitialiseScanSettings(s);
    RECT glass, feeder;
    get(in + 16, s.imageType);
    get(in + 20, s.resolutionX);
    get(in + 24, s.resolutionY);
    get(in + 28, glass);
    get(in + 44, feeder);
    get(in + 60, s.scanSource);
    const bool onGlass = s.scanSource <= 0;
    s.scanArea = onGlass ? glass : feeder;
    s.previewArea = onGlass ? s.glassPreviewArea : s.feederPreviewArea;
    s.glassScanArea = glass;
    s.feederScanArea = feeder;
    CheckLoadedSettings(s);
}

bool SaveDefaultScanMode(const ScanSettings& s) {
    BYTE out[kDefaultScanModeBytes];
    PackDefaultScanMode(s, out);
    Key k;
    return k.create(driverKey(), KEY_SET_VALUE) &&
           k.write(text(IDS_REG_DEFAULT_SCAN_MODE, false), REG_BINARY, out, sizeof out) && k.close();
}

void PackFavourite(const ScanSettings& f, BYTE out[kFavouriteBytes]) {
    std::memset(out, 0, kFavouriteBytes);
    put(out + 0, LONG(1));
    std::memcpy(out + 4, f.favouriteName, std::min<size_t>(24, strnlen(f.favouriteName, 23)));
    put(out + 30, f.imageType);
    put(out + 32, f.resolutionX);
    put(out + 36, f.resolutionY);
    put(out + 40, f.resolutionIsUserSet);
    put(out + 44, f.userResolutions);
    put(out + 68, f.scalePercent);
    put(out + 72, f.scaleIsCustom);
    put(out + 80, f.customWidth);
    put(out + 144, f.customHeight);
    put(out + 208, f.autoExposure);
    put(out + 212, f.signedAdjust);
    put(out + 214, f.threshold);
    put(out + 216, f.levels);
    put(out + 256, f.sharpness);
    put(out + 258, f.rotation);
    put(out + 260, f.inversion);
    put(out + 264, f.flipVertical);
    put(out + 268, f.negative);
    put(out + 272, f.scanSource);
    put(out + 276, f.scanArea);
    put(out + 292, f.previewArea);
    put(out + 308, f.feederScanArea);
    put(out + 324, f.feederPreviewArea);
    put(out + 340, f.glassScanArea);
    put(out + 356, f.glassPreviewArea);
    std::memcpy(out + 372, f.toneCurves[0].table, 4);
}

void UnpackFavourite(const BYTE in[kFavouriteBytes], ScanSettings& f) {
    std::memset(f.favouriteName, 0, sizeof f.favouriteName);
    std::memcpy(f.favouriteName, in + 4, 24);
    f.favouriteName[24] = 0;
    get(in + 30, f.imageType);
    get(in + 32, f.resolutionX);
    get(in + 36, f.resolutionY);
    get(in + 40, f.resolutionIsUserSet);
    get(in + 44, f.userResolutions);
    get(in + 68, f.scalePercent);
    get(in + 72, f.scaleIsCustom);
    get(in + 80, f.customWidth);
    get(in + 144, f.customHeight);
    get(in + 208, f.autoExposure);
    get(in + 212, f.signedAdjust);
    get(in + 214, f.threshold);
    get(in + 216, f.levels);
    get(in + 256, f.sharpness);
    get(in + 258, f.rotation);
    get(in + 260, f.inversion);
    get(in + 264, f.flipVertical);
    get(in + 268, f.negative);
    get(in + 272, f.scanSource);
    get(in + 276, f.scanArea);
    get(in + 292, f.previewArea);
    get(in + 308, f.feederScanArea);
    get(in + 324, f.feederPreviewArea);
    get(in + 340, f.glassScanArea);
    get(in + 356, f.glassPreviewArea);
}

std::vector<BYTE> CompactPoints(const ScanSettings& f) {
    DWORD counts[4] = {};
    for (int c = 0; c < 4; ++c) counts[c] = DWORD(std::count_if(f.toneCurves[c].points, f.toneCurves[c].points + 256, definedPoint));
    const DWORD length = kCompactHead + kPointBytes * (counts[0] + counts[1] + counts[2] + counts[3]) + kCompactTail;
    if (length >= kFullPointsBytes) return {};
    std::vector<BYTE> out(length, 0);
    std::memcpy(out.data(), counts, sizeof counts);
    size_t at = kCompactHead;
    for (int c = 0; c < 4; ++c)
        for (LONG x = 0; x < 256; ++x)
            if (definedPoint(f.toneCurves[c].points[x])) {
                put(&out[at], x);
                put(&out[at + 4], f.toneCurves[c].points[x]);
                at += kPointBytes;
            }
    return out;
}

std::vector<BYTE> FullPoints(const ScanSettings& f) {
    std::vector<BYTE> out(kFullPointsBytes);
    for (int c = 0; c < 4; ++c) std::memcpy(&out[size_t(c) * 1024], f.toneCurves[c].points, 1024);
    return out;
}

bool ApplyPoints(const BYTE* data, DWORD length, bool compact, ScanSettings& f) {
    if (!compact) {
        if (length != kFullPointsBytes) return false;
        for (int c = 0; c < 4; ++c) std::memcpy(f.toneCurves[c].points, data + size_t(c) * 1024, 1024);
    } else {
        // The counts are checked against the stored length before a point is read.
        if (length < kCompactHead + kCompactTail) return false;
        DWORD counts[4];
        std::memcpy(counts, data, sizeof counts);
        uint64_t total = 0;
        for (DWORD n : counts) total += n;
        if (kCompactHead + kPointBytes * total + kCompactTail != length) return false;
        for (ToneCurve& curve : f.toneCurves) {
            std::fill(curve.points, curve.points + 256, -1);
            curve.points[0] = 0;
            curve.points[255] = 255;
        }
        size_t at = kCompactHead;
        for (int c = 0; c < 4; ++c)
            for (DWORD i = 0; i < counts[c]; ++i, at += kPointBytes) {
                LONG x, y;
                get(data + at, x);
                get(data + at + 4, y);
                if (x < 0 || x > 255) return false;
                f.toneCurves[c].points[x] = y;
            }
    }
    for (ToneCurve& curve : f.toneCurves) ToneCurveFromPoints(curve);
    return true;
}

bool SaveFavourite(const ScanSettings& f, int n) {
    if (n < 1 || n > kFavourites) return false;
    BYTE record[kFavouriteBytes];
    PackFavourite(f, record);
    Key k;
    if (!k.create(userKey(), KEY_SET_VALUE) || !k.write(slotName(kUserSetName, n), REG_BINARY, record, sizeof record))
        return false;
    std::vector<BYTE> points = CompactPoints(f);
    const DWORD amount = DWORD(points.size());
    if (points.empty()) points = FullPoints(f);
    return k.writeDword(slotName(kAmountName, n), amount) &&
           k.write(slotName(kPointsName, n), REG_BINARY, points.data(), DWORD(points.size())) && k.close();
}

bool LoadFavourite(ScanSettings& f, int n) {
    if (n < 1 || n > kFavourites) return false;
    Key k;
    BYTE record[kFavouriteBytes];
    DWORD amount = 0;
    if (!k.create(userKey(), KEY_READ) ||
        k.read(slotName(kUserSetName, n), REG_BINARY, record, sizeof record) != long(sizeof record) ||
        !k.readDword(slotName(kAmountName, n), amount) || amount >= kFullPointsBytes)
        return false;
    std::vector<BYTE> points(amount ? amount : kFullPointsBytes);
    const long got = k.read(slotName(kPointsName, n), REG_BINARY, points.data(), DWORD(points.size()));
    if (got != long(points.size())) return false;
    ScanSettings loaded = f;
    UnpackFavourite(record, loaded);
    for (ToneCurve& c : loaded.toneCurves) ResetToneCurve(c);
    if (!ApplyPoints(points.data(), DWORD(got), amount != 0, loaded)) return false;
    // A favourite is as much outside input as the last settings: the same ranges hold, and the
    // tables are built again from the points the check kept.
    CheckLoadedSettings(loaded);
    for (ToneCurve& c : loaded.toneCurves) ToneCurveFromPoints(c);
    f = loaded;
    return true;
}

bool FavouriteExists(int n) {
    static ScanSettings scratch;
    return LoadFavourite(scratch, n);
}

bool DeleteFavourite(int n) {
    if (n < 1 || n > kFavourites) return false;
    int last = 0;
    while (last < kFavourites && FavouriteExists(last + 1)) ++last;
    if (n > last) return false;
    // Each later favourite moves down one slot: a stop between two steps leaves the one being
    // moved in both its slots, never in none.
    static ScanSettings moved;
    for (int i = n; i < last; ++i) {
        InitialiseScanSettings(moved);
        if (!LoadFavourite(moved, i + 1) || !SaveFavourite(moved, i)) return false;
    }
    Key k;
    if (!k.open(userKey(), KEY_SET_VALUE)) return false;
    // The record first: without it the slot is empty at once, whatever its points still hold.
    return k.remove(slotName(kUserSetName, last)) && k.remove(slotName(kAmountName, last)) &&
           k.remove(slotName(kPointsName, last));
}

}  // namespace twainsource
