// Colour matching: the page's transform from the scanner's space (its profile in the colour
// directory, with the scanner's end points and gammas) to the sRGB profile.
#include "colour_matching.h"

#include <icm.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "localisation.h"
#include "transfer_settings.h"
#include "source_session.h"
#include "twainsource_ids.h"

namespace twainsource {

namespace {

HPROFILE destination = nullptr;
HTRANSFORM transform = nullptr;
// The matching's scratch lines, grown to the largest band and kept.
std::vector<BYTE> matchingBuffer;
std::vector<WORD> wideBuffer;

constexpr DWORD kLogColorSpaceVersion = 0x400;
// LCS_SIGNATURE's value, 'PSOC': Windows' own header spells it as a multi-character literal,
// which its compilers warn of where it is used.
constexpr DWORD kLogColorSpaceSignature = 0x50534F43;
constexpr double kGamma = 0.45;

FXPT2DOT30 fixed230(double v) { return FXPT2DOT30(v * double(1 << 30) + 0.5); }
CIEXYZ endPoint(double x, double y, double z) { return CIEXYZ{fixed230(x), fixed230(y), fixed230(z)}; }

// A profile name without a drive colon or backslash lies in the colour directory.
bool profilePath(const char* name, char* out, size_t size) {
    if (std::strchr(name, ':') || std::strchr(name, '\\')) return std::snprintf(out, size, "%s", name) < int(size);
    char directory[MAX_PATH] = {};
    DWORD n = sizeof directory;
    if (!GetColorDirectoryA(nullptr, directory, &n)) return false;
    return std::snprintf(out, size, "%s\\%s", directory, name) < int(size);
}

}  // namespace

bool PrepareColorTransform() {
    ReleaseColorTransform();
    HMODULE module = Session().instance;
    char name[MAX_PATH] = {}, path[MAX_PATH] = {};
    LoadLocalizedString(module, IDS_SRGB_PROFILE, name, sizeof name);
    if (!profilePath(name, path, sizeof path)) return false;
    PROFILE file{PROFILE_FILENAME, path, DWORD(std::strlen(path) + 1)};
    destination = OpenColorProfileA(&file, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
    BOOL valid = FALSE;
    if (!destination || !IsColorProfileValid(destination, &valid) || !valid) {
        ReleaseColorTransform();
        return false;
    }
    LOGCOLORSPACEA space{};
    space.lcsSignature = kLogColorSpaceSignature;
    space.lcsVersion = kLogColorSpaceVersion;
    space.lcsSize = sizeof space;
    space.lcsCSType = LCS_CALIBRATED_RGB;
    space.lcsIntent = LCS_GM_IMAGES;
    space.lcsEndpoints = CIEXYZTRIPLE{endPoint(0.64, 0.33, 0.03), endPoint(0.30, 0.60, 0.10), endPoint(0.15, 0.06, 0.79)};
    space.lcsGammaRed = space.lcsGammaGreen = space.lcsGammaBlue = DWORD(kGamma * 65536.0 + 0.5);
    char scanner[MAX_PATH] = {}, directory[MAX_PATH] = {};
    DWORD n = sizeof directory;
    LoadLocalizedString(module, IDS_SCANNER_PROFILE, scanner, sizeof scanner);
    if (!GetColorDirectoryA(nullptr, directory, &n) ||
        std::snprintf(space.lcsFilename, sizeof space.lcsFilename, "%s\\%s", directory, scanner) >= int(sizeof space.lcsFilename)) {
        ReleaseColorTransform();
        return false;
    }
    transform = CreateColorTransformA(&space, destination, nullptr, BEST_MODE | ENABLE_GAMUT_CHECKING);
    if (!transform) ReleaseColorTransform();
    return transform != nullptr;
}

void ReleaseColorTransform() {
    if (transform) (void)DeleteColorTransform(transform);  // nothing more to do with it
    if (destination) (void)CloseColorProfile(destination);
    transform = nullptr;
    destination = nullptr;
}

HTRANSFORM PreparedColorTransform() { return transform; }

namespace {

// 48-bit bands hold each pixel as blue, green, red, each sample with its two bytes as the device
// sent them, most significant first; the interface's 16-bit RGB is red first in machine order.
// Turns `lines` such lines into tight 16-bit RGB pixels in `rgb`.
void wideToRgb(const BYTE* band, DWORD width, DWORD lines, DWORD stride, WORD* rgb) {
    for (DWORD j = 0; j < lines; ++j) {
        const BYTE* in = band + size_t(j) * stride;
        for (DWORD x = 0; x < width; ++x, in += 6, rgb += 3)
            for (int c = 0; c < 3; ++c) rgb[c] = WORD((in[2 * (2 - c)] << 8) | in[2 * (2 - c) + 1]);
    }
}

// The other way: tight 16-bit RGB pixels back into the band's lines.
void rgbToWide(const WORD* rgb, DWORD width, DWORD lines, DWORD stride, BYTE* band) {
    for (DWORD j = 0; j < lines; ++j) {
        BYTE* out = band + size_t(j) * stride;
        for (DWORD x = 0; x < width; ++x, out += 6, rgb += 3)
            for (int c = 0; c < 3; ++c) {
                out[2 * (2 - c)] = BYTE(rgb[c] >> 8);
                out[2 * (2 - c) + 1] = BYTE(rgb[c]);
            }
    }
}

}  // namespace

void MatchColors(BYTE* band, DWORD width, DWORD lines, DWORD stride, SHORT composition, bool hardwareGray) {
    if (!transform || !band || width == 0 || lines == 0) return;
    BMFORMAT format;
    DWORD pixelBytes;
    switch (composition) {
    case kCompositionColour48: format = BM_16b_RGB, pixelBytes = 6; break;
    case kCompositionGray16: format = BM_16b_GRAY, pixelBytes = 2; break;
    case kCompositionColour: format = BM_RGBTRIPLETS, pixelBytes = 3; break;
    case kCompositionLineArt:
    case kCompositionHalftone:
    case kCompositionGray:
        if (hardwareGray) return;
        format = BM_RGBTRIPLETS, pixelBytes = 3;
        break;
    default: return;
    }
    // The band's lines are DWORD-aligned: they are matched at their own distance, not at
    // width x bytes per pixel, which would shift every line after the first.
    if (stride < width * pixelBytes) return;
    if (composition == kCompositionColour48) {
        // Matched as tight machine-order RGB in the first half of the scratch, into its second.
        const size_t pixels = size_t(width) * lines;
        if (wideBuffer.size() < pixels * 6) wideBuffer.resize(pixels * 6);
        WORD* in = wideBuffer.data();
        WORD* out = in + pixels * 3;
        wideToRgb(band, width, lines, stride, in);
        if (TranslateBitmapBits(transform, in, format, width, lines, width * 6, out, format, width * 6, nullptr, 0))
            rgbToWide(out, width, lines, stride, band);
        return;
    }
    const size_t size = size_t(stride) * lines;
    if (matchingBuffer.size() < size) matchingBuffer.resize(size);
    if (TranslateBitmapBits(transform, band, format, width, lines, stride, matchingBuffer.data(), format, stride,
                            nullptr, 0))
        for (DWORD j = 0; j < lines; ++j)
            std::memcpy(band + size_t(j) * stride, &matchingBuffer[size_t(j) * stride], size_t(width) * pixelBytes);
}

}  // namespace twainsource
