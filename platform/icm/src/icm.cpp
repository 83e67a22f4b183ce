// The colour management interface over lcms2. A profile handle holds the lcms2 profile read from
// its file; a transform holds the lcms2 transforms it has made for the pixel formats asked of it,
// each made once. Handles are checked against the live ones, so a stale one is refused.
#include "icm.h"

#include <lcms2.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "win/plat.h"

namespace {

constexpr const char16_t kColorDirectory[] = u"C:\\Windows\\System32\\spool\\drivers\\color";

struct Profile {
    cmsHPROFILE profile = nullptr;
    ~Profile() {
        if (profile) cmsCloseProfile(profile);
    }
};

struct Transform {
    cmsHPROFILE source = nullptr;  // owned
    cmsHPROFILE dest = nullptr;    // owned: a copy of the destination's, so that closing it is safe
    cmsUInt32Number intent = INTENT_PERCEPTUAL;
    std::map<std::pair<BMFORMAT, BMFORMAT>, cmsHTRANSFORM> made;
    ~Transform() {
        for (auto& m : made) cmsDeleteTransform(m.second);
        if (source) cmsCloseProfile(source);
        if (dest) cmsCloseProfile(dest);
    }
};

std::mutex guard;
std::set<Profile*> profiles;
std::set<Transform*> transforms;

Profile* liveProfile(HPROFILE h) {
    auto* p = static_cast<Profile*>(h);
    return profiles.count(p) ? p : nullptr;
}

Transform* liveTransform(HTRANSFORM h) {
    auto* t = static_cast<Transform*>(h);
    return transforms.count(t) ? t : nullptr;
}

BOOL failWith(DWORD error) {
    SetLastError(error);
    return FALSE;
}

HPROFILE openFile(const std::filesystem::path& path) {
    const std::string name = path.string();
    FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return SetLastError(ERROR_FILE_NOT_FOUND), nullptr;
    std::fclose(f);
    auto p = std::make_unique<Profile>();
    p->profile = cmsOpenProfileFromFile(name.c_str(), "r");
    if (!p->profile) return SetLastError(ERROR_INVALID_PROFILE), nullptr;
    std::lock_guard g(guard);
    profiles.insert(p.get());
    return p.release();
}

// A copy of a profile through its bytes, owned by the caller.
cmsHPROFILE copyOf(cmsHPROFILE p) {
    cmsUInt32Number n = 0;
    if (!cmsSaveProfileToMem(p, nullptr, &n) || n == 0) return nullptr;
    std::string bytes(n, '\0');
    if (!cmsSaveProfileToMem(p, bytes.data(), &n)) return nullptr;
    return cmsOpenProfileFromMem(bytes.data(), n);
}

double fixed230(FXPT2DOT30 v) { return double(v) / double(1 << 30); }

// The space of the end points and gammas: chromaticities of the three end points under D65.
cmsHPROFILE calibratedSpace(const CIEXYZTRIPLE& e, DWORD gammaRed, DWORD gammaGreen, DWORD gammaBlue) {
    auto xyY = [](const CIEXYZ& c) {
        const double X = fixed230(c.ciexyzX), Y = fixed230(c.ciexyzY), Z = fixed230(c.ciexyzZ);
        const double sum = X + Y + Z;
        return cmsCIExyY{sum > 0 ? X / sum : 0, sum > 0 ? Y / sum : 0, 1.0};
    };
    cmsCIExyYTRIPLE primaries{xyY(e.ciexyzRed), xyY(e.ciexyzGreen), xyY(e.ciexyzBlue)};
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    // The gammas are the encoding exponents in 16.16; the curves decode with their reciprocals.
    cmsToneCurve* curves[3];
    const DWORD gammas[3] = {gammaRed, gammaGreen, gammaBlue};
    for (int i = 0; i < 3; ++i) {
        const double g = double(gammas[i]) / 65536.0;
        curves[i] = cmsBuildGamma(nullptr, g > 0 ? 1.0 / g : 1.0);
    }
    cmsHPROFILE p = curves[0] && curves[1] && curves[2] ? cmsCreateRGBProfile(&white, &primaries, curves) : nullptr;
    for (cmsToneCurve* c : curves)
        if (c) cmsFreeToneCurve(c);
    return p;
}

cmsUInt32Number intentOf(LONG gamutMatch) {
    switch (gamutMatch) {
    case LCS_GM_BUSINESS: return INTENT_SATURATION;
    case LCS_GM_GRAPHICS: return INTENT_RELATIVE_COLORIMETRIC;
    case LCS_GM_ABS_COLORIMETRIC: return INTENT_ABSOLUTE_COLORIMETRIC;
    default: return INTENT_PERCEPTUAL;
    }
}

template <class LCS>
HTRANSFORM createTransform(const LCS* lcs, HPROFILE hDest, const std::filesystem::path& file) {
    if (!lcs || lcs->lcsSignature != LCS_SIGNATURE) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    std::lock_guard g(guard);
    Profile* dest = liveProfile(hDest);
    if (!dest) return SetLastError(ERROR_INVALID_HANDLE), nullptr;
    auto t = std::make_unique<Transform>();
    if (!file.empty()) t->source = cmsOpenProfileFromFile(file.string().c_str(), "r");
    if (!t->source && lcs->lcsCSType == LCS_sRGB) t->source = cmsCreate_sRGBProfile();
    if (!t->source && lcs->lcsCSType == LCS_CALIBRATED_RGB)
        t->source = calibratedSpace(lcs->lcsEndpoints, lcs->lcsGammaRed, lcs->lcsGammaGreen, lcs->lcsGammaBlue);
    t->dest = copyOf(dest->profile);
    if (!t->source || !t->dest) return SetLastError(ERROR_INVALID_PROFILE), nullptr;
    t->intent = intentOf(lcs->lcsIntent);
    transforms.insert(t.get());
    return t.release();
}

// The lcms2 pixel type of a bitmap format and its bytes a pixel; 0 for one not offered.
cmsUInt32Number lcmsType(BMFORMAT f, DWORD& bytes) {
    switch (f) {
    case BM_RGBTRIPLETS: bytes = 3; return TYPE_BGR_8;
    case BM_BGRTRIPLETS: bytes = 3; return TYPE_RGB_8;
    case BM_16b_RGB: bytes = 6; return TYPE_RGB_16;
    case BM_GRAY: bytes = 1; return TYPE_GRAY_8;
    case BM_16b_GRAY: bytes = 2; return TYPE_GRAY_16;
    default: bytes = 0; return 0;
    }
}

}  // namespace

extern "C" {

WINBASEAPI HPROFILE WINAPI OpenColorProfileW(PPROFILE pProfile, DWORD dwDesiredAccess, DWORD, DWORD) {
    if (!pProfile || pProfile->dwType != PROFILE_FILENAME || !pProfile->pProfileData || dwDesiredAccess != PROFILE_READ)
        return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    return openFile(plat::hostPath(static_cast<const char16_t*>(pProfile->pProfileData)));
}

WINBASEAPI HPROFILE WINAPI OpenColorProfileA(PPROFILE pProfile, DWORD dwDesiredAccess, DWORD, DWORD) {
    if (!pProfile || pProfile->dwType != PROFILE_FILENAME || !pProfile->pProfileData || dwDesiredAccess != PROFILE_READ)
        return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    return openFile(plat::hostPath(plat::fromUtf8(static_cast<const char*>(pProfile->pProfileData))));
}

WINBASEAPI BOOL WINAPI IsColorProfileValid(HPROFILE hProfile, PBOOL pbValid) {
    std::lock_guard g(guard);
    Profile* p = liveProfile(hProfile);
    if (!p || !pbValid) return failWith(ERROR_INVALID_PARAMETER);
    const cmsColorSpaceSignature space = cmsGetColorSpace(p->profile);
    *pbValid = (space == cmsSigRgbData || space == cmsSigGrayData) && cmsIsMatrixShaper(p->profile) ? TRUE
               : cmsIsCLUT(p->profile, INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT)                           ? TRUE
                                                                                                        : FALSE;
    return TRUE;
}

WINBASEAPI BOOL WINAPI CloseColorProfile(HPROFILE hProfile) {
    std::lock_guard g(guard);
    Profile* p = liveProfile(hProfile);
    if (!p) return failWith(ERROR_INVALID_HANDLE);
    profiles.erase(p);
    delete p;
    return TRUE;
}

WINBASEAPI HTRANSFORM WINAPI CreateColorTransformA(LPLOGCOLORSPACEA lcs, HPROFILE hDest, HPROFILE, DWORD) {
    std::filesystem::path file;
    if (lcs && lcs->lcsFilename[0]) file = plat::hostPath(plat::fromUtf8(std::string(lcs->lcsFilename, strnlen(lcs->lcsFilename, MAX_PATH))));
    return createTransform(lcs, hDest, file);
}

WINBASEAPI HTRANSFORM WINAPI CreateColorTransformW(LPLOGCOLORSPACEW lcs, HPROFILE hDest, HPROFILE, DWORD) {
    std::filesystem::path file;
    if (lcs && lcs->lcsFilename[0]) {
        std::u16string name;
        for (size_t i = 0; i < MAX_PATH && lcs->lcsFilename[i]; ++i) name.push_back(lcs->lcsFilename[i]);
        file = plat::hostPath(name);
    }
    return createTransform(lcs, hDest, file);
}

WINBASEAPI BOOL WINAPI TranslateBitmapBits(HTRANSFORM h, PVOID src, BMFORMAT in, DWORD width, DWORD height,
                                           DWORD inStride, PVOID dst, BMFORMAT out, DWORD outStride, PBMCALLBACKFN,
                                           LPARAM) {
    std::lock_guard g(guard);
    Transform* t = liveTransform(h);
    if (!t) return failWith(ERROR_INVALID_HANDLE);
    DWORD inBytes = 0, outBytes = 0;
    const cmsUInt32Number inType = lcmsType(in, inBytes), outType = lcmsType(out, outBytes);
    if (!inType || !outType || !src || !dst) return failWith(ERROR_INVALID_PARAMETER);
    if (T_COLORSPACE(inType) != (cmsGetColorSpace(t->source) == cmsSigGrayData ? PT_GRAY : PT_RGB) ||
        T_COLORSPACE(outType) != (cmsGetColorSpace(t->dest) == cmsSigGrayData ? PT_GRAY : PT_RGB))
        return failWith(ERROR_INVALID_PARAMETER);
    if (!inStride) inStride = (width * inBytes + 3) / 4 * 4;
    if (!outStride) outStride = (width * outBytes + 3) / 4 * 4;
    cmsHTRANSFORM& x = t->made[{in, out}];
    if (!x) x = cmsCreateTransform(t->source, inType, t->dest, outType, t->intent, 0);
    if (!x) return failWith(ERROR_INVALID_TRANSFORM);
    cmsDoTransformLineStride(x, src, dst, width, height, inStride, outStride, 0, 0);
    return TRUE;
}

WINBASEAPI BOOL WINAPI DeleteColorTransform(HTRANSFORM h) {
    std::lock_guard g(guard);
    Transform* t = liveTransform(h);
    if (!t) return failWith(ERROR_INVALID_HANDLE);
    transforms.erase(t);
    delete t;
    return TRUE;
}

WINBASEAPI BOOL WINAPI GetColorDirectoryW(PCWSTR machine, PWSTR buffer, PDWORD size) {
    if (machine || !size) return failWith(ERROR_INVALID_PARAMETER);
    const DWORD need = DWORD(sizeof kColorDirectory);
    if (!buffer || *size < need) {
        *size = need;
        return failWith(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, kColorDirectory, need);
    *size = need;
    return TRUE;
}

WINBASEAPI BOOL WINAPI GetColorDirectoryA(PCSTR machine, PSTR buffer, PDWORD size) {
    if (machine || !size) return failWith(ERROR_INVALID_PARAMETER);
    const std::string dir = plat::toUtf8(kColorDirectory);
    const DWORD need = DWORD(dir.size() + 1);
    if (!buffer || *size < need) {
        *size = need;
        return failWith(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, dir.c_str(), need);
    *size = need;
    return TRUE;
}

}  // extern "C"
