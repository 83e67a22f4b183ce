// Pixel binary operations: an overlay laid onto a base at a column and row offset, each covered
// base pixel replaced by the AND, the OR, the difference or the overlay pixel itself (paste);
// the rest of the base passes unchanged, so the result has the base's header.
//
// Commands take any two sources and a signed offset, bring them to one depth, colour type and
// channel count, and clip the overlay to the base. The operation stages below them take two
// sources that already agree and an overlay inside the base; each family's create picks the
// variant by size, depth and column offset.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "RstHeader.h"
#include "RstRead.h"

class RstPixelBinaryOperationCommandBasic {
public:
    virtual ~RstPixelBinaryOperationCommandBasic() = default;
    // Colour-mapped sources become direct colour.
    virtual void apply_colormap(RstRead*& source1, RstRead*& source2);
    // Raw or run-list unsigned sources of 1 bit (1 sample) or 8 bits (1, 3 or 4 samples).
    virtual bool check_attribute(RstHeader header);
    // Brings source 2 (or, where it has fewer channels or bits, source 1) to the other's depth
    // and colour type; true when source 1 was replaced. -3 for sources check_attribute refuses,
    // -50 for one colour type with different channel counts.
    bool change_depth_color(RstRead*& source1, RstRead*& source2);
};

class RstPixelBinaryOperationCommand : public RstPixelBinaryOperationCommandBasic {
public:
    // The operation stage for two arbitrary sources; x and y may be negative.
    virtual RstRead* create(RstRead* source1, RstRead* source2, int32_t x, int32_t y) = 0;
    // Clips source 2 to the part on source 1, moves x and y into it, then change_depth_color.
    virtual bool unify_attribute(RstRead*& source1, RstRead*& source2, int32_t& x, int32_t& y);

protected:
    using StageCreate = RstRead* (*)(std::vector<RstRead*>*, uint32_t, uint32_t);
    // The path all four commands share, ending in the operation's stage creation.
    RstRead* create_with(RstRead* source1, RstRead* source2, int32_t x, int32_t y, const char* text,
                         StageCreate stage);
};

class RstPixelAndCommand : public RstPixelBinaryOperationCommand {
public:
    RstRead* create(RstRead* source1, RstRead* source2, int32_t x, int32_t y) override;
};

class RstPixelOrCommand : public RstPixelBinaryOperationCommand {
public:
    RstRead* create(RstRead* source1, RstRead* source2, int32_t x, int32_t y) override;
};

class RstPixelSubCommand : public RstPixelBinaryOperationCommand {
public:
    RstRead* create(RstRead* source1, RstRead* source2, int32_t x, int32_t y) override;
};

class RstPixelOpaqueCommand : public RstPixelBinaryOperationCommand {
public:
    // Two sources of one layout with equal colour maps keep their indexes; others as the basic.
    void apply_colormap(RstRead*& source1, RstRead*& source2) override;
    RstRead* create(RstRead* source1, RstRead* source2, int32_t x, int32_t y) override;
};

// Inputs in order: base, overlay.
class RstPixelBinaryOperation : public RstCompose {
public:
    // The command's stage when the overlay meets the base; otherwise the overlay is released and
    // the base returned. -2 without a source or command.
    static RstRead* create(RstRead* source1, RstRead* source2, RstPixelBinaryOperationCommand* command, int32_t x,
                           int32_t y);

    void header(RstHeader& out) override { base()->header(out); }
    bool initiate() override;
    int read_size() override { return static_cast<int>(line_size_); }
    // Combines the overlay line held in the buffer into line, the base line.
    virtual void combine_line(unsigned char* line) = 0;

protected:
    explicit RstPixelBinaryOperation(const std::vector<RstRead*>& sources);
    RstRead* base() const { return static_cast<RstRead*>(inputs()[0]); }
    RstRead* overlay() const { return static_cast<RstRead*>(inputs()[1]); }
    // Reads the base line into line and, when asked, the overlay line; false for a short line.
    bool read_base(unsigned char* line) { return base()->read(line) == static_cast<int>(line_size_); }
    bool read_overlay() { return overlay()->read(overlay_line_.get()) == static_cast<int>(overlay_line_size_); }

    uint32_t line_size_;
    std::unique_ptr<unsigned char[]> overlay_line_;
    uint32_t overlay_line_size_;
};

class RstPixelBinaryOperationSameSize : public RstPixelBinaryOperation {
public:
    int read(unsigned char* line) override;
    int skip(int count) override;
    void reset() override;

protected:
    using RstPixelBinaryOperation::RstPixelBinaryOperation;
};

class RstPixelBinaryOperationDifferentSize : public RstPixelBinaryOperation {
public:
    int read(unsigned char* line) override;
    int skip(int count) override;
    void reset() override;

protected:
    RstPixelBinaryOperationDifferentSize(const std::vector<RstRead*>& sources, uint32_t x, uint32_t y);
    // The three combining walks; Op combines a base byte with an overlay byte in the bits of a
    // mask and keeps the others.
    template <class Op>
    void combine_bytes(unsigned char* line) const;
    template <class Op>
    void combine_aligned(unsigned char* line) const;
    template <class Op>
    void combine_shifted(unsigned char* line) const;

    uint32_t x_;
    uint32_t y_;
    uint32_t byte_offset_ = 0;
    uint32_t end_row_ = 0;
    uint32_t overlay_bytes_ = 0;
    uint32_t row_ = 0;
    uint32_t rest_bits_ = 0;
    uint32_t shift_ = 0;
    uint32_t back_shift_ = 0;
    // One-bit sources: the covered bits of the first and the last base byte touched, and how
    // many base bytes are touched.
    uint8_t first_mask_ = 0xFF;
    uint8_t last_mask_ = 0xFF;
    uint32_t touched_bytes_ = 0;
};

class RstPixelAndSameSize : public RstPixelBinaryOperationSameSize {
public:
    // Two sources of one header without colour maps; run lists go to the run-list AND.
    static RstRead* create(std::vector<RstRead*>* sources);
    void combine_line(unsigned char* line) override;

private:
    using RstPixelBinaryOperationSameSize::RstPixelBinaryOperationSameSize;
};

class RstPixelOrSameSize : public RstPixelBinaryOperationSameSize {
public:
    static RstRead* create(std::vector<RstRead*>* sources);
    void combine_line(unsigned char* line) override;

private:
    using RstPixelBinaryOperationSameSize::RstPixelBinaryOperationSameSize;
};

class RstPixelSubSameSize : public RstPixelBinaryOperationSameSize {
public:
    // Eight bits: base minus overlay, 0 when negative; one bit: base AND NOT overlay.
    static RstRead* create(std::vector<RstRead*>* sources);
    void combine_line(unsigned char* line) override;

private:
    using RstPixelBinaryOperationSameSize::RstPixelBinaryOperationSameSize;
};

// The creation fronts take exactly two sources (base first) that agree in depth, channels,
// unsigned components, coding (raw or run lists) and colour type, without colour maps (paste:
// none or equal ones), and an overlay inside the base: -2 for a missing source or an overlay
// outside, -3 for headers that do not agree.
class RstPixelAnd {
public:
    static RstRead* create(std::vector<RstRead*>* sources, uint32_t x, uint32_t y);
};

class RstPixelOr {
public:
    static RstRead* create(std::vector<RstRead*>* sources, uint32_t x, uint32_t y);
};

// Eight bits: base minus overlay, 0 when negative. One bit: the AND with the inverted overlay.
class RstPixelSub {
public:
    static RstRead* create(std::vector<RstRead*>* sources, uint32_t x, uint32_t y);
};

// The overlay replaces the base; at (0, 0) over the whole base the overlay itself is the result.
class RstPaste {
public:
    static RstRead* create(std::vector<RstRead*>* sources, uint32_t x, uint32_t y);
};

// The combining rules of the leaf stages, defined with the stages in RstPixelBinaryOperation.cpp.
struct RstPixelAndRule;
struct RstPixelOrRule;
struct RstPixelSubRule;
struct RstPixelPasteRule;

// How a leaf lays the overlay line on the base line: whole bytes (eight-bit samples), one-bit
// pixels from a column that is a multiple of 8, or from any other column (bits shifted).
enum class RstOverlayWalk { kBytes, kAligned, kShifted };

// A leaf stage: one combining rule laid one way. Its create checks as the fronts do, then the
// walk's column class (-2) and depth (-3); run lists are refused (-50). Only the instantiations
// named below exist (explicitly instantiated in RstPixelBinaryOperation.cpp).
template <class Rule, RstOverlayWalk Walk>
class RstPixelOverlay : public RstPixelBinaryOperationDifferentSize {
public:
    static RstRead* create(std::vector<RstRead*>* sources, uint32_t x, uint32_t y);
    void combine_line(unsigned char* line) override;

private:
    using RstPixelBinaryOperationDifferentSize::RstPixelBinaryOperationDifferentSize;
};

using RstPixelAnd1xoff8 = RstPixelOverlay<RstPixelAndRule, RstOverlayWalk::kAligned>;
using RstPixelAnd1xoffnon8 = RstPixelOverlay<RstPixelAndRule, RstOverlayWalk::kShifted>;
using RstPixelAndN = RstPixelOverlay<RstPixelAndRule, RstOverlayWalk::kBytes>;
using RstPixelOr1xoff8 = RstPixelOverlay<RstPixelOrRule, RstOverlayWalk::kAligned>;
using RstPixelOr1xoffnon8 = RstPixelOverlay<RstPixelOrRule, RstOverlayWalk::kShifted>;
using RstPixelOrN = RstPixelOverlay<RstPixelOrRule, RstOverlayWalk::kBytes>;
using RstPaste1xoff8 = RstPixelOverlay<RstPixelPasteRule, RstOverlayWalk::kAligned>;
using RstPaste1xoffnon8 = RstPixelOverlay<RstPixelPasteRule, RstOverlayWalk::kShifted>;
using RstPasteN = RstPixelOverlay<RstPixelPasteRule, RstOverlayWalk::kBytes>;
// Eight-bit subtraction at an offset; one-bit subtraction is an AND with the inverted overlay.
using RstPixelSubN = RstPixelOverlay<RstPixelSubRule, RstOverlayWalk::kBytes>;
