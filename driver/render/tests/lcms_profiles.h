// Profiles made by lcms2 for the colour engine's tests and benchmarks: matrix-shaper RGB
// profiles from a white temperature, primaries and one gamma, and a scanner profile whose A2B0
// is a lut16 to Lab sampled through lcms2 from sRGB.
#pragma once

#include <lcms2.h>

namespace lcmsprofiles {

// Adobe-RGB-like primaries, and those of sRGB but for a green of (0.30, 0.60).
inline constexpr cmsCIExyYTRIPLE kWidePrimaries = {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
inline constexpr cmsCIExyYTRIPLE kSrgbLikePrimaries = {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};

// A matrix-shaper profile with the white of `kelvin`, and the same curve of `gamma` for each
// channel; `version2` marks it version 2.1, otherwise it keeps lcms2's own version.
inline cmsHPROFILE rgb(double kelvin, const cmsCIExyYTRIPLE& primaries, double gamma, bool version2) {
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, kelvin);
    cmsToneCurve* g = cmsBuildGamma(nullptr, gamma);
    cmsToneCurve* curves[3] = {g, g, g};
    cmsHPROFILE h = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(g);
    if (h && version2) cmsSetProfileVersion(h, 2.1);
    return h;
}

// A version 2 scanner profile whose A2B0 is a lut16 to Lab: a device RGB of low contrast with a
// blue cast and input curves of gamma 1.8, sampled from sRGB. `outputCurves` ends the lut with
// identity curves; the media white point and the colorant tags are there on request. Null when
// a tag cannot be written.
inline cmsHPROFILE scanner(bool outputCurves, bool withWhite, bool withColorants) {
    cmsHPROFILE h = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(h, 2.1);
    cmsSetDeviceClass(h, cmsSigInputClass);
    cmsSetColorSpace(h, cmsSigRgbData);
    cmsSetPCS(h, cmsSigLabData);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile(), lab = cmsCreateLab2Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_16, lab, TYPE_Lab_16, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsPipeline* lut = cmsPipelineAlloc(nullptr, 3, 3);
    cmsToneCurve* g = cmsBuildGamma(nullptr, 1.8);
    cmsToneCurve* in[3] = {g, g, g};
    cmsPipelineInsertStage(lut, cmsAT_BEGIN, cmsStageAllocToneCurves(nullptr, 3, in));
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 17, 3, 3, nullptr);
    cmsStageSampleCLut16bit(
        clut,
        [](const cmsUInt16Number In[], cmsUInt16Number Out[], void* cargo) -> cmsInt32Number {
            // Kept inside the sRGB gamut, where lcms2 (interpolating L*a*b*) and the engine
            // (interpolating clamped linear light) agree.
            auto inside = [](cmsUInt16Number v, int low) { return cmsUInt16Number(low + v * 0.6); };
            const cmsUInt16Number rgb[3] = {inside(In[0], 14000), inside(In[1], 12000), inside(In[2], 18000)};
            cmsDoTransform(static_cast<cmsHTRANSFORM>(cargo), rgb, Out, 1);
            return 1;
        },
        toLab, 0);
    cmsPipelineInsertStage(lut, cmsAT_END, clut);
    if (outputCurves) {
        cmsToneCurve* id = cmsBuildGamma(nullptr, 1.0);
        cmsToneCurve* out[3] = {id, id, id};
        cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, out));
        cmsFreeToneCurve(id);
    }
    bool ok = cmsWriteTag(h, cmsSigAToB0Tag, lut);
    if (withWhite) ok = cmsWriteTag(h, cmsSigMediaWhitePointTag, cmsD50_XYZ()) && ok;
    if (withColorants) {
        cmsCIEXYZ red = {0.4361, 0.2225, 0.0139};
        for (cmsTagSignature s : {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag})
            ok = cmsWriteTag(h, s, &red) && ok;
    }
    cmsPipelineFree(lut);
    cmsFreeToneCurve(g);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    if (!ok) {
        cmsCloseProfile(h);
        return nullptr;
    }
    return h;
}

}  // namespace lcmsprofiles
