// The enhancement chain's core correction: a reduced copy is measured (R, G, B and H, S, L
// histograms, optionally neighbouring pixel pairs), and from the measures and the shooting
// information the levels, brightness, contrast and saturation corrections are baked into one
// 33 x 33 x 33 YCbCr table, through which the full image is pulled with interpolation. All
// measuring happens inside the create.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "BrivoAnalysisStage.h"
#include "BrivoRecords.h"
#include "RstHistogram.h"

constexpr uint32_t kClarixGrid = 33;
constexpr uint32_t kClarixGridPoints = kClarixGrid * kClarixGrid * kClarixGrid;
constexpr size_t kClarixTableBytes = size_t(kClarixGridPoints) * 3;

// The grid value of index 0..32: 0, 8, ..., 248, 255.
inline unsigned char clarix_grid_value(uint32_t i) { return static_cast<unsigned char>(i * 8 > 255 ? 255 : i * 8); }

struct RstBrivoCoreForExifPrint {
    // The table look-up over the image branch, or the image branch itself when the image is
    // not corrected (also when its reduced copy cannot be read). tuning may be none. -2 no
    // source, -3 not a YCbCr image.
    static RstRead* create(RstRead* source, const BrivoExifInfo& exif, const BrivoCoreTuning* tuning, bool page_buffer);
    // Measures the branch's reduced copy into the R, G, B and H, S, L histograms and, with
    // photo_test, the pair counts; the branch and what was built on it are released. False
    // when the copy could not be read.
    static bool measure(RstRead* analysis, bool photo_test, std::vector<RstHistogramData>& rgb,
                        std::vector<RstHistogramData>& hsl, PhotoCounts& counts);
};

// The parameters of one image.
struct RstBrivoCoreParamForExifPrint {
    bool apply = false;
    std::unique_ptr<unsigned char[]> table;  // kClarixTableBytes when apply
    BrivoExifInfo exif;
    int32_t saturationMode = 2;
    BrivoCoreTuning tuning;

    // Decides and, when the image is to be corrected, builds the table. -2 without counters or
    // with a histogram set not of three; -1 when a table cannot be had.
    void init(const std::vector<RstHistogramData>& rgb, const std::vector<RstHistogramData>& hsl,
              const PhotoCounts* counts, const RstMatrixD& matrix);
};

// Counts neighbouring pixel pairs of every other line of an HSL image while it is initiated.
class RstClarixCountIGIndex final : public BrivoAnalysisStage {
public:
    // None without a report when a line comes short. -2 no source or counters, -3 not an
    // 8-bit HSL image.
    static RstRead* create(RstRead* source, PhotoCounts* counts);
    bool initiate() override;
    // The pairs of one line of n bytes.
    static void count_line(const unsigned char* line, size_t n, PhotoCounts& counts);

private:
    RstClarixCountIGIndex(RstRead* source, PhotoCounts* counts) : BrivoAnalysisStage(source), counts_(counts) {}

    PhotoCounts* counts_;
};

// Changes the saturation of HSL pixels by a table, optionally by lightness too.
class RstClarixCorrectSaturation final : public RstProcess {
public:
    // saturation: 256 bytes; lightness: 65,536 bytes (row: saturation after the first table,
    // column: lightness) or none. Both are copied. -2 no source or saturation table, -3 not an
    // 8-bit HSL image, -1 no memory for the copies.
    static RstRead* create(RstRead* source, const unsigned char* saturation, const unsigned char* lightness);
    void header(RstHeader& out) override { source_header(out); }
    int read(unsigned char* line) override;
    int skip(int count) override { return source_skip(count); }
    void reset() override { source_reset(); }
    int read_size() override { return line_size_; }

private:
    RstClarixCorrectSaturation(RstRead* source, std::unique_ptr<unsigned char[]> saturation,
                               std::unique_ptr<unsigned char[]> lightness);

    std::unique_ptr<unsigned char[]> saturation_;
    std::unique_ptr<unsigned char[]> lightness_;
    int line_size_;
    uint32_t width_;
};
