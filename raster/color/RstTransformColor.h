// RstTransformColor: the stage that pulls each line of its source and runs it through one
// colour transformer; a list of transformers becomes a chain of such stages. Also the two
// parameter records of the L*a*b* conversions.
#pragma once
#include <cstdint>
#include <list>
#include <memory>

#include "ColorTransformer.h"
#include "RstCountedPtr.h"
#include "RstRead.h"

class RstColorType;

// Transformers in the order they are applied, shared by reference count.
class ColorTransformerList : public std::list<RstCountedPtr<ColorTransformer>> {
public:
    // Takes ownership of transformer (none appends an empty element).
    void append(ColorTransformer* transformer);
    // The inverses of the elements, last first; an empty list and the reason when one has none.
    ColorTransformerList inverse(int32_t* reason = nullptr) const;
};

struct RstLabChannelRange {
    int32_t bits;
    int32_t range;   // span of the channel in L*a*b* units that the full code range stands for
    int32_t offset;  // the code of the channel's zero
};
struct RstLabRange {
    RstLabChannelRange channel[3];  // L*, a*, b*
};
extern const RstLabRange rst_itu_lab_default_range;
extern const RstLabRange rst_lab_default_range;

struct RstXYZ {
    double X, Y, Z;
};
extern const RstXYZ rst_d50_white;

class RstTransformColor : public RstProcess {
public:
    // Takes transformer in every case (freed on failure). color_type none keeps the source's.
    static RstTransformColor* create(RstRead* source, ColorTransformer* transformer,
                                     const RstColorType* color_type);
    // Builds one stage per element but the last on source, and returns the last of them (the
    // source itself for a one-element list); none after reporting.
    static RstRead* create_previous(RstRead* source, const ColorTransformerList& list);

    RstTransformColor(RstRead* source, ColorTransformer* transformer, const RstColorType* color_type);
    ~RstTransformColor() override;

    void header(RstHeader& out) override;
    bool initiate() override;
    int read(unsigned char* line) override;
    int skip(int count) override { return source_skip(count); }
    void reset() override { source_reset(); }
    int read_size() override { return static_cast<int>(output_line_size_); }

    const ColorTransformer* transformer() const { return transformer_.get(); }

protected:
    // The list form: the stage runs a clone of the list's last transformer over the stage
    // create_previous built (the caller passes that stage as source).
    static ColorTransformer* clone_last(const ColorTransformerList& list);

private:
    uint32_t input_pixel_bits_ = 0;
    uint32_t output_pixel_bits_ = 0;
    uint32_t output_line_size_ = 0;
    std::unique_ptr<unsigned char[]> input_line_;
    std::unique_ptr<ColorTransformer> transformer_;
    const RstColorType* color_type_;
};
