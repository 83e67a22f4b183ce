// Test helper: a scanner profile that is not sRGB's (other primaries, gamma 1.8) written over
// the installed one, so that matching to sRGB changes every colour.
#pragma once

#include <lcms2.h>

#include <string>

namespace m714e::test {

// False when lcms2 cannot make or save the profile.
inline bool writeOtherScannerProfile(const std::string& path) {
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.67, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.14, 0.08, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.8);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE other = cmsCreateRGBProfile(&white, &primaries, curves);
    const bool saved = other && cmsSaveProfileToFile(other, path.c_str());
    if (other) cmsCloseProfile(other);
    cmsFreeToneCurve(gamma);
    return saved;
}

}  // namespace m714e::test
