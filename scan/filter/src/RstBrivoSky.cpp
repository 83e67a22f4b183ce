// The sky search, the preferred sky colour and the pull towards it.
#include "RstBrivoSky.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "RstColorType.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"
#include "RstTransformColorMatrix.h"

namespace {

constexpr uint32_t kBlock = 5;  // pixels and lines of a block
constexpr float kNoBlockYet = 1000000.0f;
// Colours closer than this are already the target.
constexpr float kMinMove2 = 1.625625f;  // 1.275²

// The sceneFlags bit of a scene type; 0 for a value that has none.
uint8_t scene_bit(int32_t scene) {
    switch (scene) {
    case kBrivoSceneStandard: return 0x08;
    case kBrivoSceneLandscape: return 0x02;
    case kBrivoScenePortrait: return 0x01;
    case kBrivoSceneNight: return 0x04;
    case kBrivoNotRecorded: return 0x10;
    default: return 0;
    }
}

}  // namespace

BrivoSkyColor brivo_target_sky(const BrivoSkyColor& p, const BrivoSkyTuning& t) {
    float qr = t.targetRedRatio * p.b, qg = t.targetGreenRatio * p.b;
    const float qb = p.b;
    const float w = t.hueCloseness / (t.hueCloseness + (p.r - qr) * (p.r - qr) + (p.g - qg) * (p.g - qg));
    qr = p.r + w * (qr - p.r);
    qg = p.g + w * (qg - p.g);
    const float lp = float(0.3632899 * p.r + 0.5528789 * p.g + 0.0838313 * p.b);
    const float lq = float(0.3632899 * qr + 0.5528789 * qg + 0.0838313 * qb);
    const float l = lq + t.lumaCloseness / (t.lumaCloseness + lp * lp) * (lp - lq);
    const float cb = float(0.52908 * qb - 0.3197134 * qg - 0.2093666 * qr);
    const float cr = float(0.6354387 * qr - (0.102722 * qb + 0.5327168 * qg));
    BrivoSkyColor s;
    s.r = float(l + 0.03856 * cb + 1.01471 * cr);
    s.g = float(l - (0.28786 * cb + 0.66656 * cr));
    s.b = float(l + 1.73138 * cb - 0.00125 * cr);
    if (s.b > 255) {
        const float v = (255 - p.b) / (s.b - p.b);
        s.r = p.r + v * (s.r - p.r);
        s.g = p.g + v * (s.g - p.g);
        s.b = 255;
    }
    return s;
}

RstRead* RstBrivoAdjustMemorizedColorForExifPrint::create(RstRead* source, const BrivoExifInfo& exif,
                                                          const BrivoSkyTuning* tuning, bool) {
    RstCreateGuard guard(source);
    if (!brivo_check_source(source, "RstBrivoAdjustMemorizedColorForExifPrint::create()", false)) return nullptr;
    // The search reads its copy while the image branch waits, so it always buffers the page.
    RstRead* adjusted = RstBrivoAdjustSkyColorForExifPrint::create(source, exif, tuning, true);
    return adjusted ? rst_create_end(adjusted, guard) : nullptr;
}

RstRead* RstBrivoAdjustSkyColorForExifPrint::create(RstRead* source, const BrivoExifInfo& exif,
                                                    const BrivoSkyTuning* tuning, bool page_buffer) {
    RstCreateGuard guard(source);
    if (!brivo_check_source(source, "RstBrivoAdjustSkyColorForExifPrint::create()", false)) return nullptr;
    const BrivoSkyTuning t = tuning ? *tuning : BrivoSkyTuning{};
    if (!(uint8_t(t.sceneFlags) & scene_bit(exif.sceneType))) {
        guard.disarm();
        return source;
    }
    RstRead *image = nullptr, *analysis = nullptr;
    if (!brivo_split(source, page_buffer, image, analysis)) return nullptr;
    RstRead* reduced = brivo_reduce(analysis);
    BrivoSkyColor found, target;
    RstRead* search = reduced ? RstBrivoAnalyzeSkyColorForExifPrint::create(reduced, &found, &target, t) : nullptr;
    if (!search) {
        // A copy that could not be searched has no sky: the image stays as it is.
        analysis->release();
        return rst_create_end(image, guard);
    }
    search->release();
    RstRead* adjusted = RstClarixSelectiveColorAdjustment::create(image, &found, &target, t.radius);
    return adjusted ? rst_create_end(adjusted, guard) : nullptr;
}

RstRead* RstBrivoAnalyzeSkyColorForExifPrint::create(RstRead* source, BrivoSkyColor* found, BrivoSkyColor* target,
                                                     const BrivoSkyTuning& tuning) {
    static const char kText[] = "RstBrivoAnalyzeSkyColorForExifPrint::create()";
    RstCreateGuard guard(source);
    if (!found || !target) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (!brivo_check_source(source, kText, false)) return nullptr;
    *found = *target = BrivoSkyColor{};
    RstRead* rgb = RstTransformColorMatrix::create(source, brivo_ycc_to_rgb(), RstRGBColorType::instance());
    if (!rgb) return nullptr;
    return rst_create_end(new (std::nothrow) RstBrivoAnalyzeSkyColorForExifPrint(rgb, found, target, tuning), guard);
}

bool RstBrivoAnalyzeSkyColorForExifPrint::initiate() {
    const RstHeader h(first_input());
    const size_t n = size_t(h.width) * 3;
    std::unique_ptr<unsigned char[]> memory(new (std::nothrow) unsigned char[kBlock * size_t(line_size_) + 1]);
    std::unique_ptr<uint32_t[]> sums(new (std::nothrow) uint32_t[n + 1]);
    if (!memory || !sums) {
        rst_report(RST_ERROR_MEMORY, "RstBrivoAnalyzeSkyColorForExifPrint::initiate()");
        return false;
    }
    unsigned char* ring[kBlock];
    for (uint32_t i = 0; i < kBlock; ++i) ring[i] = memory.get() + i * size_t(line_size_);
    for (uint32_t i = 0; i + 1 < kBlock; ++i)
        if (first_input()->read(ring[i]) != line_size_) return false;
    float best = kNoBlockYet;
    const int32_t divisor = tuning_.blockPixels;
    for (uint32_t y = kBlock - 1; y < h.height; ++y) {
        if (first_input()->read(ring[kBlock - 1]) != line_size_) return false;
        for (size_t b = 0; b < n; ++b) {
            uint32_t s = 0;
            for (uint32_t i = 0; i < kBlock; ++i) s += ring[i][b];
            sums[b] = s;
        }
        for (size_t o = 0; o + 3 * kBlock <= n; o += 3 * kBlock) {
            int32_t r = 0, g = 0, bl = 0;
            for (uint32_t k = 0; k < kBlock; ++k) {
                r += int32_t(sums[o + 3 * k]);
                g += int32_t(sums[o + 3 * k + 1]);
                bl += int32_t(sums[o + 3 * k + 2]);
            }
            if (!(bl > tuning_.minBlueSum && g < bl && r < bl && std::min(r, g) + tuning_.minBlueExcess < bl)) continue;
            const float mr = float(r) / float(divisor), mg = float(g) / float(divisor), mb = float(bl) / float(divisor);
            float spread = 0;
            for (uint32_t i = 0; i < kBlock; ++i)
                for (uint32_t k = 0; k < kBlock; ++k) {
                    const unsigned char* p = ring[i] + o + 3 * k;
                    spread += (mr - p[0]) * (mr - p[0]) + (mg - p[1]) * (mg - p[1]) + (mb - p[2]) * (mb - p[2]);
                }
            // Strictly smaller: of equally uniform blocks the first found stays.
            if (spread < best) {
                best = spread;
                *found_ = {mr, mg, mb};
            }
        }
        std::rotate(ring, ring + 1, ring + kBlock);
    }
    if (found_->b != 0) *target_ = brivo_target_sky(*found_, tuning_);
    return true;
}

RstRead* RstClarixSelectiveColorAdjustment::create(RstRead* source, const BrivoSkyColor* found,
                                                   const BrivoSkyColor* target, float radius) {
    static const char kText[] = "RstClarixSelectiveColorAdjustment::create()";
    RstCreateGuard guard(source);
    if (!source || !found || !target) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const float dr = found->r - target->r, dg = found->g - target->g, db = found->b - target->b;
    if (dr * dr + dg * dg + db * db < kMinMove2 || radius <= 0) {
        guard.disarm();
        return source;
    }
    if (!brivo_check_source(source, kText, true)) return nullptr;
    return rst_create_end(new (std::nothrow) RstClarixSelectiveColorAdjustment(source, *found, *target, radius), guard);
}

RstClarixSelectiveColorAdjustment::RstClarixSelectiveColorAdjustment(RstRead* source, const BrivoSkyColor& found,
                                                                     const BrivoSkyColor& target, float radius)
    : RstProcess(source), found_(found), target_(target), radius_(radius), width_(RstHeader(source).width),
      line_size_(source->read_size()) {}

bool RstClarixSelectiveColorAdjustment::initiate() {
    const float dr = target_.r - found_.r, dg = target_.g - found_.g, db = target_.b - found_.b;
    dist_ = std::sqrt(dr * dr + dg * dg + db * db);
    reach_ = radius_ + dist_;
    k1_ = dist_ / (radius_ * radius_);
    k2_ = dist_ / (radius_ * (dist_ + radius_));
    const float d = std::sqrt(dr * dr + db * db);
    // Colours that differ in green only have no direction in the red-blue plane: the frame is
    // then taken along green itself, which is still orthonormal.
    const float cosine = d > 0 ? dr / d : 1.0f, sine = d > 0 ? db / d : 0.0f;
    const float a = d / dist_, b = dg / dist_;
    const double rows[3][3] = {{a * cosine, b, a * sine}, {-b * cosine, a, -b * sine}, {-sine, 0, cosine}};
    RstMatrixD p(4, 4, true);
    for (uint32_t i = 0; i < 3; ++i) {
        for (uint32_t j = 0; j < 3; ++j) p.at(i, j) = rows[i][j];
        p.at(i, 3) = -(rows[i][0] * found_.r + rows[i][1] * found_.g + rows[i][2] * found_.b);
    }
    p.at(3, 3) = 1;
    const RstMatrixD& m = brivo_ycc_to_rgb_8bit();
    const RstMatrixD forward = p * m;
    std::unique_ptr<RstMatrixD> m_inverse = m.inverse(), p_inverse = p.inverse();
    if (!m_inverse || !p_inverse) return false;  // the frame is orthonormal and M regular
    const RstMatrixD backward = *m_inverse * *p_inverse;
    for (uint32_t i = 0; i < 3; ++i)
        for (uint32_t j = 0; j < 4; ++j) {
            forward_[i][j] = float(forward.at(i, j));
            backward_[i][j] = float(backward.at(i, j) + (j == 3 ? 0.5 : 0.0));
        }
    return true;
}

int RstClarixSelectiveColorAdjustment::read(unsigned char* line) {
    const int n = first_input()->read(line);
    if (n != line_size_) return 0;
    const float* f0 = forward_[0];
    const float* f1 = forward_[1];
    const float* f2 = forward_[2];
    for (uint32_t x = 0; x < width_; ++x) {
        unsigned char* px = line + size_t(x) * 3;
        const float y = px[0], cb = px[1], cr = px[2];
        float g = f0[0] * y + f0[1] * cb + f0[2] * cr + f0[3];
        if (!(-radius_ < g && g < reach_)) continue;
        const float d = f1[0] * y + f1[1] * cb + f1[2] * cr + f1[3];
        const float l = f2[0] * y + f2[1] * cb + f2[2] * cr + f2[3];
        const float m = radius_ - (std::fabs(l) + std::fabs(d));
        if (!(m > 0)) continue;
        g += g > 0 ? m * (reach_ - g) * k2_ : m * (radius_ + g) * k1_;
        for (int c = 0; c < 3; ++c) {
            const float* b = backward_[c];
            const float v = b[0] * g + b[1] * d + b[2] * l + b[3];
            // Colours near the edge of the range can be carried past it: they are held at the edge.
            px[c] = static_cast<unsigned char>(std::clamp(static_cast<int>(std::trunc(std::clamp(v, -1.0f, 256.0f))), 0, 255));
        }
    }
    return n;
}
