// The enhancement chain's memorized-colour link: the most uniform block of sky blue of a
// reduced copy gives the found sky colour and, from it, a preferred one of the same blue level;
// the correcting stage then pulls every pixel inside a double cone around the segment between
// the two along it, the more the nearer it lies. The analysis works while it is initiated; the
// correction is pulled line by line.
#pragma once

#include <cstdint>

#include "BrivoAnalysisStage.h"
#include "BrivoRecords.h"

// A colour triple of the sky search, R, G, B in 8-bit units.
struct BrivoSkyColor {
    float r = 0, g = 0, b = 0;
};

// The preferred sky colour for a found one.
BrivoSkyColor brivo_target_sky(const BrivoSkyColor& found, const BrivoSkyTuning& tuning);

struct RstBrivoAdjustMemorizedColorForExifPrint {
    // The sky correction, always over a page buffer of its own. -2 no source, -3 not a YCbCr
    // image.
    static RstRead* create(RstRead* source, const BrivoExifInfo& exif, const BrivoSkyTuning* tuning,
                           bool page_buffer);
};

struct RstBrivoAdjustSkyColorForExifPrint {
    // The correcting stage; the image branch when no sky is to be corrected (none found, or
    // the reduced copy could not be searched); the source itself when the scene is not
    // selected; none when the split cannot be made. -2 no source, -3 not a YCbCr image.
    static RstRead* create(RstRead* source, const BrivoExifInfo& exif, const BrivoSkyTuning* tuning,
                           bool page_buffer);
};

class RstBrivoAnalyzeSkyColorForExifPrint final : public BrivoAnalysisStage {
public:
    // Searches a reduced YCbCr image for the sky while it is made; both triples stay 0 when no
    // block qualifies. None without a report when the copy cannot be read (under 4 lines, or
    // a short one). -2 no source or triple, -3 not a YCbCr image.
    static RstRead* create(RstRead* source, BrivoSkyColor* found, BrivoSkyColor* target,
                           const BrivoSkyTuning& tuning);
    bool initiate() override;

private:
    RstBrivoAnalyzeSkyColorForExifPrint(RstRead* source, BrivoSkyColor* found, BrivoSkyColor* target,
                                        const BrivoSkyTuning& tuning)
        : BrivoAnalysisStage(source), found_(found), target_(target), tuning_(tuning) {}

    BrivoSkyColor* found_;
    BrivoSkyColor* target_;
    BrivoSkyTuning tuning_;
};

class RstClarixSelectiveColorAdjustment final : public RstProcess {
public:
    // The source itself when the two colours lie within 1.275 of each other or radius is not
    // positive. -2 no source or triple, -3 not a YCbCr image without colour map.
    static RstRead* create(RstRead* source, const BrivoSkyColor* found, const BrivoSkyColor* target, float radius);
    void header(RstHeader& out) override { source_header(out); }
    bool initiate() override;
    int read(unsigned char* line) override;
    int skip(int count) override { return source_skip(count); }
    void reset() override { source_reset(); }
    int read_size() override { return line_size_; }

private:
    RstClarixSelectiveColorAdjustment(RstRead* source, const BrivoSkyColor& found, const BrivoSkyColor& target,
                                      float radius);

    BrivoSkyColor found_, target_;
    float radius_;
    uint32_t width_;
    int line_size_;
    float dist_ = 0, reach_ = 0, k1_ = 0, k2_ = 0;
    float forward_[3][4] = {};   // YCbCr to (along, across, across)
    float backward_[3][4] = {};  // back, with the rounding half added
};
