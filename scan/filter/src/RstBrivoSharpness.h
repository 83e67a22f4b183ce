// The enhancement chain's first and last links: noise suppression, a 3 x 3 average of all three
// channels when the camera raised the gain or shot a night scene; and luma sharpening, a 7 x 7
// high-pass response looked up in a table with a dead zone and added to Y, its level taken from
// the camera's own sharpening, the image size or the detail measured in the image's centre.
// Every stage is pulled line by line through the filter frame's ring (edges repeated).
#pragma once

#include <cstdint>
#include <vector>

#include "BrivoAnalysisStage.h"
#include "BrivoRecords.h"
#include "RstFilter.h"
#include "RstKernel.h"

// Images smaller than 640 x 480 are never sharpened.
constexpr uint64_t kBrivoSharpenMinPixels = 640 * 480;
// Above 1280 x 960 the detail measure and the size rule read differently.
constexpr uint64_t kBrivoLargePixels = 1280 * 960;

// The weights of the 7 x 7 kernels (12 fraction bits, row by row).
void brivo_detail_weights(int32_t out[49]);
void brivo_boost_weights(int32_t out[49]);
// The boost kernel as the sharpening applies it (origin at the centre).
RstKernel brivo_boost_kernel();
// The 3 x 3 noise kernels.
extern const int32_t kBrivoNoisePlus[9];
extern const int32_t kBrivoNoiseBox[9];

// The correction table of level 1 to 5: indexed by the response + 128, holding the correction
// + 128.
void brivo_sharpness_table(int level, const BrivoSharpnessTuning& tuning, unsigned char out[256]);
// The level 0 to 4 of a mean detail response over an image of the given pixel count.
int brivo_detail_level(double mean, uint64_t pixels);

struct RstBrivoNoiseSuppression {
    // The three-channel convolution, or the source when the shooting information asks for none.
    // -2 no source, -3 not a YCbCr image without colour map.
    static RstRead* create(RstRead* source, const BrivoExifInfo& exif);
};

struct RstBrivoSharpnessForExifPrint {
    // The sharpening stage, or the image unchanged (the source, or the image branch of the
    // split the detail measure needed). tuning may be none. -2 no source, -3 not a YCbCr image.
    static RstRead* create(RstRead* source, const BrivoExifInfo& exif, const BrivoSharpnessTuning* tuning,
                           bool page_buffer);
    // The detail level 0..4 of a source's centre, or -1 when its measure could not be initiated
    // (a short line); the measure is released before it returns, the source with it.
    static int measure(RstRead* analysis, const BrivoSharpnessTuning& tuning);
};

struct RstClarixAbsoluteFilter {
    // The magnitude of the kernel's rounded response, limited to 255, of an 8-bit one-channel
    // image. -2 no source or no weights, -3 another image.
    static RstRead* create(RstRead* source, const RstKernel& kernel);
};

// A pass-through that adds every byte of an 8-bit one-channel image into a double while it is
// initiated.
class RstClarixSumAllPixels final : public BrivoAnalysisStage {
public:
    // None without a report when a line comes short. -2 no source or sum, -3 another image.
    static RstRead* create(RstRead* source, double* sum);
    bool initiate() override;

private:
    RstClarixSumAllPixels(RstRead* source, double* sum) : BrivoAnalysisStage(source), sum_(sum) {}

    double* sum_;
};

// Sharpens channel 0 of a YCbCr image: Y += table[response + 128] - 128, limited to 0..255.
class RstClarixSharpnessFilter final : public RstFilter<3> {
public:
    // The source itself for a 1 x 1 kernel of weight 4096. -2 no source, table or weights, -3
    // not a YCbCr image without colour map, -50 weights beyond 16 bits or sums beyond 32.
    static RstRead* creator(RstRead* source, const RstKernel& kernel, const unsigned char table[256]);
    // The rows of Y the sums read (-1 without memory).
    bool initiate() override;
    int read(unsigned char* line) override;

private:
    RstClarixSharpnessFilter(RstRead* source, const RstKernel& kernel, const unsigned char table[256]);

    RstKernel kernel_;
    unsigned char table_[256];
    std::vector<int16_t> luma_;  // kernel height rows of luma_stride_ samples
    std::vector<int16_t> weights16_;
    size_t luma_stride_ = 0;
};
