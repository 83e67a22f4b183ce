// LCI doubling: an LC estimate of the 2 x enlargement refined three times against the source.
// Every refinement stage reads the source (input 0) beside the previous estimate (input 1),
// fits each 3 x 3 source template to a piece of the estimate by least squares and rewrites the
// template's 6 x 6 footprint from that piece; overlapping footprints are averaged. The 5:6
// stage matches pieces at a slightly different scale (5 x 5 or 7 x 7 estimate samples), the
// first 6:6 stage rewrites textured footprints at the same scale through a contrast curve, the
// second rewrites every footprint plainly. Each is pulled one output line per read over three
// source rows, a ring of estimate rows and six accumulation rows.
#pragma once

#include <cstdint>
#include <vector>

#include "RstRead.h"

// What the LCI front-end and its stages read during their create.
struct LciOptions {
    float contrast_strength;  // the local contrast curve's strength for textured templates
    bool use_lcca;            // the front-end conditions an 8-bit source by RstLCCA first
};

class RstScaleLCI : public RstCompose {
public:
    // One LCI doubling (a divider, an LC estimate, the three refinements): RstScaleLCI8 for one
    // sample per pixel, RstScaleLCI8x3 otherwise. -2 "RstScaleLCI::create()" for no source or
    // options.
    static RstRead* create(RstRead* source, bool other, const LciOptions* options);

    void header(RstHeader& out) override;
    // The shared rows and the stage's rings; false after -1 with the stage's text.
    bool initiate() override;
    int read(unsigned char* line) override;
    void reset() override;
    int read_size() override { return int(out_len_); }

    // The cubic contrast accumulation of a 6 x 6 window: the values between its extremes pushed
    // away from its middle by strength; equal values added plainly. into[u] + offset is row u.
    // With write_corner the window's last two values of its last two rows replace what is there.
    static void add_window_contrast(const float window[36], float strength, float* const into[6], size_t offset, size_t step,
                                    bool write_corner = false);
    // The 5:6 and second 6:6 stages clear only what no footprint writes first; this makes such a
    // stage clear whole rows and add everywhere, which must give the same sums.
    void clear_whole_rows() { limited_clearing_ = false; }
    // The number of footprints that cover output position p of an extent of 2n.
    static int coverage(uint32_t p, uint32_t n);

protected:
    RstScaleLCI(const std::vector<RstRead*>& inputs, const LciOptions& options, int samples, bool mean, uint32_t estimate_rows,
                const char* initiate_text);

    RstRead* input(int i) const { return static_cast<RstRead*>(inputs()[size_t(i)]); }
    // Reads the next line of input i into row; false when it came short.
    bool fetch(int i, unsigned char* row);
    // Reads the input lines of template row k and runs its pass when there is one.
    virtual bool advance(uint32_t k) = 0;
    virtual void emit(unsigned char* line) const = 0;
    // The coverage normalisation of A0 into line, bias added before truncation.
    void normalise(unsigned char* line, float bias) const;
    // Rotates the estimate ring by count rows.
    void rotate_estimate(int count);
    // Template values, sum and activity of channel c at column i.
    void take_template(uint32_t i, int c, int32_t t[9], int32_t& st, int32_t& vt) const;
    // Adds the window of channel c at footprint column i to A0 to A5, plainly or through the curve.
    void add_window(const float window[36], uint32_t i, int c, bool contrast);
    // Clears the accumulation rows before the first pass.
    void clear_accumulation();

    uint32_t width_, height_;
    int samples_;
    bool mean_;
    uint32_t src_len_, out_len_;
    float strength_;
    // Every template of every pass adds a footprint in every channel, so the first to reach
    // output pixels 2i + 4 and 2i + 5 of its last two rows is the one at column i: it writes
    // them, and a row entering the ring needs clearing only in its first four pixels.
    bool limited_clearing_ = false;
    uint32_t line_ = 0;
    unsigned char* rows_[3] = {};  // the template rows
    float* acc_[6] = {};
    std::vector<unsigned char*> est_;  // the estimate ring

private:
    void lay_rings();

    uint32_t estimate_rows_;
    const char* initiate_text_;
    bool failed_ = false;
    std::vector<unsigned char> row_store_, est_store_;
    std::vector<float> acc_store_;
};

// The 5:6 stage's class of a template t0 .. t8 of activity vt: narrow (5 x 5 patches) when
// vt < 80000 or when its diagonal contrasts are within 60 of each other beside a strong
// horizontal or vertical line (|Lh| or |Lv| of 220 or more); else wide (7 x 7).
bool rst_lci_narrow(const int32_t t[9], int32_t vt);

// The 5:6 stage's choice among its four candidates by their fits (Y and VD): the acceptable
// one (slope Y / VD in (-0.4, 0.4], or VD of 0 or less with slope 0) of the greatest score
// Y x slope, the earlier on equal scores; candidate 0 with slope 0 when none is acceptable.
struct RstLciChoice {
    int candidate;
    float slope;
};
RstLciChoice rst_lci_choose(const int32_t y[4], const int64_t vd[4]);
// The first estimate column of a wide (7 x 7) patch of the footprint starting at column x0 of
// an estimate 2 x width across: one before the footprint, held inside the image.
uint32_t rst_lci_wide_column(uint32_t x0, uint32_t width);

// The doublings of one layout; the doubling types the LC chain step builds from.
struct RstScaleLCI8 {
    // One gray doubling. -2 for no source or options, -3 unless raw unsigned 8-bit one-sample
    // lines without a colour map, at least 5 x 5; both "RstScaleLCI8::create()".
    static RstRead* create(RstRead* source, bool other, const LciOptions* options);
};

struct RstScaleLCI8x3 {
    // As RstScaleLCI8 for RGB lines, "RstScaleLCI8x3::create()".
    static RstRead* create(RstRead* source, bool other, const LciOptions* options);
};

// The refinement stages by their names: inputs are the source and the estimate (2W x 2H of the
// same layout). -2 for a list of other than two inputs or no options, -3 for inputs the stage
// does not take, both "<name>::create()"; other is not read (the name gives the form).
#define M714E_LCI_STAGE(Name) \
    struct Name {             \
        static RstRead* create(const std::vector<RstRead*>& inputs, bool other, const LciOptions* options); \
    };
M714E_LCI_STAGE(RstScaleLCI8_5To6)
M714E_LCI_STAGE(RstScaleLCI8_5To6_other)
M714E_LCI_STAGE(RstScaleLCI8x3_5To6)
M714E_LCI_STAGE(RstScaleLCI8x3_5To6_other)
M714E_LCI_STAGE(RstScaleLCI8_6To6_1)
M714E_LCI_STAGE(RstScaleLCI8_6To6_1_other)
M714E_LCI_STAGE(RstScaleLCI8x3_6To6_1)
M714E_LCI_STAGE(RstScaleLCI8x3_6To6_1_other)
M714E_LCI_STAGE(RstScaleLCI8_6To6_2)
M714E_LCI_STAGE(RstScaleLCI8_6To6_2_other)
M714E_LCI_STAGE(RstScaleLCI8x3_6To6_2)
M714E_LCI_STAGE(RstScaleLCI8x3_6To6_2_other)
#undef M714E_LCI_STAGE
