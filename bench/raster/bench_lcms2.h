// lcms2 as the benchmarks' peer for 3-D tables: a device link holding one table as its single
// 16-bit CLUT stage, applied 8-bit RGB to 8-bit RGB with flags 0.
#pragma once

#include <lcms2.h>

#include <cstdint>
#include <vector>

namespace bench_lcms2 {

// table: grid³ entries of 3 bytes in codec order (channel 0 the slowest axis, as lcms2 orders
// its CLUT). The caller deletes the transform.
inline cmsHTRANSFORM device_link(const std::vector<uint8_t>& table, uint32_t grid) {
    std::vector<cmsUInt16Number> wide(table.size());
    for (size_t i = 0; i < table.size(); ++i) wide[i] = cmsUInt16Number(table[i] * 257);
    cmsHPROFILE link = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(link, 4.3);
    cmsSetDeviceClass(link, cmsSigLinkClass);
    cmsSetColorSpace(link, cmsSigRgbData);
    cmsSetPCS(link, cmsSigRgbData);
    cmsPipeline* pipe = cmsPipelineAlloc(nullptr, 3, 3);
    cmsPipelineInsertStage(pipe, cmsAT_BEGIN, cmsStageAllocCLut16bit(nullptr, grid, 3, 3, wide.data()));
    cmsWriteTag(link, cmsSigAToB0Tag, pipe);
    cmsPipelineFree(pipe);
    cmsHTRANSFORM t = cmsCreateTransform(link, TYPE_RGB_8, nullptr, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    cmsCloseProfile(link);
    return t;
}

}  // namespace bench_lcms2
