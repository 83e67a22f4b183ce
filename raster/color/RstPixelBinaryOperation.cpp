// Pixel binary operations: the command path (colour maps, clip, depth and colour type), the
// creation fronts and their variants, and the line walks.
#include "RstPixelBinaryOperation.h"

#include <algorithm>
#include <new>

#include "RstApplyColormap.h"
#include "RstClip.h"
#include "RstColorType.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstPixelNot.h"
#include "RstPixelOperationRLE.h"
#include "RstReinterpret.h"
#include "RstStatus.h"
#include "RstTransformColorTo.h"

namespace {

const char kUnifyText[] = "RstPixelBinaryOperationCommand::unify_attribute()";


bool maps_equal(const RstHeader& h1, const RstHeader& h2) {
    if (!h1.colormap || !h2.colormap) return !h1.colormap && !h2.colormap;
    return h1.colormap.get() == h2.colormap.get() || *h1.colormap == *h2.colormap;
}

enum MapRule { kNoMaps, kEqualMaps };

// The checks every creation makes of its pair: two sources (-2), one layout, unsigned
// components, raw lines or run lists, one colour type and the colour-map rule (-3); with
// same_size also one width and height (-3).
bool check_pair(std::vector<RstRead*>* sources, const char* text, MapRule maps, bool same_size, RstHeader& h1,
                RstHeader& h2) {
    if (!sources || sources->size() != 2 || !(*sources)[0] || !(*sources)[1]) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return false;
    }
    h1 = RstHeader((*sources)[0]);
    h2 = RstHeader((*sources)[1]);
    const bool coding = h1.encode_type == RST_ENCODE_RAW || h1.encode_type == RST_ENCODE_RUN_LIST;
    bool agree = h1.bits_per_sample == h2.bits_per_sample && h1.samples_per_pixel == h2.samples_per_pixel &&
                 h1.component_kind == RST_COMPONENT_UINT && h2.component_kind == RST_COMPONENT_UINT &&
                 h1.encode_type == h2.encode_type && coding && h1.color_type == h2.color_type;
    if (same_size) agree = agree && h1.width == h2.width && h1.height == h2.height;
    agree = agree && (maps == kNoMaps ? !h1.colormap && !h2.colormap : maps_equal(h1, h2));
    if (!agree) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return false;
    }
    return true;
}

bool covers_base(const RstHeader& h1, const RstHeader& h2, uint32_t x, uint32_t y) {
    return x == 0 && y == 0 && h1.width == h2.width && h1.height == h2.height;
}

bool inside(const RstHeader& h1, const RstHeader& h2, uint32_t x, uint32_t y) {
    return uint64_t{x} + h2.width <= h1.width && uint64_t{y} + h2.height <= h1.height;
}

bool one_bit(const RstHeader& h) { return h.bits_per_sample == 1 && h.samples_per_pixel == 1; }

// The base lets go and the overlay, which covers it whole, is the result.
RstRead* overlay_itself(std::vector<RstRead*>* sources) {
    (*sources)[0]->release();
    return (*sources)[1];
}

RstRead* guarded_end(RstRead* result, RstCreateGuard& guard) {
    if (result) guard.disarm();
    return result;
}

using Front = RstRead* (*)(std::vector<RstRead*>*, uint32_t, uint32_t);
using SameSize = RstRead* (*)(std::vector<RstRead*>*);

// A family's creation front: the same-size case, the overlay inside the base, then the variant
// by depth and column class. one_bit_aligned and one_bit_shifted may be one function.
RstRead* create_front(std::vector<RstRead*>* sources, uint32_t x, uint32_t y, const char* text, MapRule maps,
                      SameSize same, Front bytes, Front one_bit_aligned, Front one_bit_shifted) {
    std::vector<RstRead*> none;
    RstCreateGuard guard(sources ? *sources : none);
    RstHeader h1, h2;
    if (!check_pair(sources, text, maps, false, h1, h2)) return nullptr;
    if (covers_base(h1, h2, x, y)) return guarded_end(same(sources), guard);
    if (!inside(h1, h2, x, y)) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    RstRead* result = nullptr;
    if (h1.bits_per_sample == 8) result = bytes(sources, x, y);
    else if (h1.bits_per_sample == 1) result = (x % 8 ? one_bit_shifted : one_bit_aligned)(sources, x, y);
    else rst_report(RST_ERROR_ARGUMENT, text);
    return guarded_end(result, guard);
}

// A variant's own creation: the front's checks with its text, then its column class and depth.
// The byte-wise walks read raw lines: run lists off the origin are refused (-50).
template <class Make>
RstRead* create_variant(std::vector<RstRead*>* sources, uint32_t x, uint32_t y, const char* text, MapRule maps,
                        RstOverlayWalk walk, SameSize same, Make make) {
    std::vector<RstRead*> none;
    RstCreateGuard guard(sources ? *sources : none);
    RstHeader h1, h2;
    if (!check_pair(sources, text, maps, false, h1, h2)) return nullptr;
    if (same && covers_base(h1, h2, x, y)) return guarded_end(same(sources), guard);
    if (!inside(h1, h2, x, y) || (walk == RstOverlayWalk::kAligned && x % 8 != 0) ||
        (walk == RstOverlayWalk::kShifted && x % 8 == 0)) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    if (walk == RstOverlayWalk::kBytes ? h1.bits_per_sample != 8 : !one_bit(h1)) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return nullptr;
    }
    if (h1.encode_type != RST_ENCODE_RAW) {
        rst_report(RST_ERROR_COMBINATION, text);
        return nullptr;
    }
    return rst_create_end(make(), guard);
}

template <class Make>
RstRead* create_same_size(std::vector<RstRead*>* sources, const char* text, SameSize run_lists, Make make) {
    std::vector<RstRead*> none;
    RstCreateGuard guard(sources ? *sources : none);
    RstHeader h1, h2;
    if (!check_pair(sources, text, kNoMaps, true, h1, h2)) return nullptr;
    if (h1.encode_type == RST_ENCODE_RUN_LIST) return guarded_end(run_lists(sources), guard);
    return rst_create_end(make(), guard);
}

RstRead* and_run_lists(std::vector<RstRead*>* sources) { return RstPixelAndSameSizeRLE1::create(sources); }
RstRead* or_run_lists(std::vector<RstRead*>* sources) { return RstPixelOrSameSizeRLE1::create(sources); }

// One-bit subtraction: the base keeps its pixels where the overlay's are 0.
RstRead* and_not(std::vector<RstRead*>* sources, uint32_t x, uint32_t y, bool same_size) {
    std::vector<RstRead*> pair{(*sources)[0], RstPixelNot::create((*sources)[1])};
    if (!pair[1]) return nullptr;
    return same_size ? RstPixelAndSameSize::create(&pair) : RstPixelAnd::create(&pair, x, y);
}

}  // namespace

// The combining rules: base byte b, overlay bits v, the bits m that change. Each also names its
// leaves' create() texts by walk (bytes, aligned, shifted), whether colour maps may come along
// (equal ones), and the same-size stage an aligned or byte-wise leaf hands a full cover to.
struct RstPixelAndRule {
    static unsigned char apply(unsigned b, unsigned v, unsigned m) { return static_cast<unsigned char>(b & (v | ~m)); }
    static constexpr const char* kTexts[] = {"RstPixelAndN::create()", "RstPixelAnd1xoff8::create()",
                                             "RstPixelAnd1xoffnon8::create()"};
    static constexpr MapRule kMaps = kNoMaps;
    static constexpr SameSize kSameSize = &RstPixelAndSameSize::create;
};
struct RstPixelOrRule {
    static unsigned char apply(unsigned b, unsigned v, unsigned m) { return static_cast<unsigned char>(b | (v & m)); }
    static constexpr const char* kTexts[] = {"RstPixelOrN::create()", "RstPixelOr1xoff8::create()",
                                             "RstPixelOr1xoffnon8::create()"};
    static constexpr MapRule kMaps = kNoMaps;
    static constexpr SameSize kSameSize = &RstPixelOrSameSize::create;
};
struct RstPixelPasteRule {
    static unsigned char apply(unsigned b, unsigned v, unsigned m) {
        return static_cast<unsigned char>((b & ~m) | (v & m));
    }
    static constexpr const char* kTexts[] = {"RstPasteN::create()", "RstPaste1xoff8::create()",
                                             "RstPaste1xoffnon8::create()"};
    static constexpr MapRule kMaps = kEqualMaps;
    static constexpr SameSize kSameSize = &overlay_itself;
};
// Samples, whole bytes only; its one leaf checks under the front's text and has no same-size
// shortcut of its own (the front takes that case).
struct RstPixelSubRule {
    static unsigned char apply(unsigned b, unsigned v, unsigned) { return static_cast<unsigned char>(b > v ? b - v : 0); }
    static constexpr const char* kTexts[] = {"RstPixelSub::create()"};
    static constexpr MapRule kMaps = kNoMaps;
    static constexpr SameSize kSameSize = nullptr;
};

// ---- Commands

void RstPixelBinaryOperationCommandBasic::apply_colormap(RstRead*& source1, RstRead*& source2) {
    source1 = RstApplyColormap::create(source1);
    source2 = RstApplyColormap::create(source2);
}

bool RstPixelBinaryOperationCommandBasic::check_attribute(RstHeader h) {
    const bool layout = (h.bits_per_sample == 1 && h.samples_per_pixel == 1) ||
                        (h.bits_per_sample == 8 && (h.samples_per_pixel == 1 || h.samples_per_pixel == 3 ||
                                                    h.samples_per_pixel == 4));
    return layout && h.component_kind == RST_COMPONENT_UINT &&
           (h.encode_type == RST_ENCODE_RAW || h.encode_type == RST_ENCODE_RUN_LIST);
}

bool RstPixelBinaryOperationCommandBasic::change_depth_color(RstRead*& source1, RstRead*& source2) {
    if (!source1 || !source2 || !check_attribute(RstHeader(source1)) || !check_attribute(RstHeader(source2))) {
        rst_report(RST_ERROR_UNSUITABLE, "RstPixelBinaryOperationCommandBasic::change_depth_color()");
        return false;
    }
    const RstHeader h1(source1), h2(source2);
    if (h1.bits_per_sample == h2.bits_per_sample && h1.color_type != h2.color_type) {
        if (h1.bits_per_sample == 1) {
            const bool opposite = h1.color_type && h2.color_type &&
                                  ((h1.color_type->is_gray() && h2.color_type->is_gray_reverse()) ||
                                   (h1.color_type->is_gray_reverse() && h2.color_type->is_gray()));
            if (opposite) {
                source2 = RstPixelNot::create(source2);
                if (!source2) {
                    rst_report(RST_ERROR_MEMORY, kUnifyText);
                    return false;
                }
            }
            RstHeader relabelled(source2);
            relabelled.color_type = h1.color_type;
            source2 = RstReinterpret::create(source2, relabelled);
            return false;
        }
        if (h1.samples_per_pixel < h2.samples_per_pixel) {
            source1 = RstTransformColorTo::create(source1, h2.color_type);
            return true;
        }
        source2 = RstTransformColorTo::create(source2, h1.color_type);
        return false;
    }
    if (h1.bits_per_sample == h2.bits_per_sample && h1.samples_per_pixel != h2.samples_per_pixel) {
        rst_report(RST_ERROR_COMBINATION, kUnifyText);
        return false;
    }
    if (h1.bits_per_sample != h2.bits_per_sample) {
        // Bit 0 becomes 0 and bit 1 becomes 255, then the other source's colour type.
        const bool first = h1.bits_per_sample == 1;
        RstRead*& narrow = first ? source1 : source2;
        RstRead* widened = RstConvertBits1To8::create(narrow, 0, 255);
        narrow = widened ? RstTransformColorTo::create(widened, (first ? h2 : h1).color_type) : nullptr;
        return first;
    }
    return false;
}

bool RstPixelBinaryOperationCommand::unify_attribute(RstRead*& source1, RstRead*& source2, int32_t& x,
                                                     int32_t& y) {
    if (!source1 || !source2 || !check_attribute(RstHeader(source1)) || !check_attribute(RstHeader(source2))) {
        rst_report(RST_ERROR_UNSUITABLE, kUnifyText);
        return false;
    }
    const RstHeader h1(source1), h2(source2);
    const int64_t left = std::max<int64_t>(x, 0), right = std::min<int64_t>(int64_t{x} + h2.width, h1.width);
    const int64_t top = std::max<int64_t>(y, 0), bottom = std::min<int64_t>(int64_t{y} + h2.height, h1.height);
    // No overlap clips to nothing, which the clip refuses.
    source2 = RstClip::create(source2, static_cast<uint32_t>(std::max<int64_t>(-int64_t{x}, 0)),
                              static_cast<uint32_t>(std::max<int64_t>(-int64_t{y}, 0)),
                              static_cast<uint32_t>(std::max<int64_t>(right - left, 0)),
                              static_cast<uint32_t>(std::max<int64_t>(bottom - top, 0)));
    x = std::max(x, 0);
    y = std::max(y, 0);
    return change_depth_color(source1, source2);
}

RstRead* RstPixelBinaryOperationCommand::create_with(RstRead* source1, RstRead* source2, int32_t x, int32_t y,
                                                     const char* text, StageCreate stage) {
    RstCreateGuard guard(source1, source2);
    if (!source1 || !source2) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    apply_colormap(source1, source2);
    if (!source1 || !source2) return nullptr;
    unify_attribute(source1, source2, x, y);
    if (!source1 || !source2) return nullptr;
    std::vector<RstRead*> pair{source1, source2};
    return guarded_end(stage(&pair, static_cast<uint32_t>(x), static_cast<uint32_t>(y)), guard);
}

RstRead* RstPixelAndCommand::create(RstRead* source1, RstRead* source2, int32_t x, int32_t y) {
    return create_with(source1, source2, x, y, "RstPixelAndCommand::create()", &RstPixelAnd::create);
}

RstRead* RstPixelOrCommand::create(RstRead* source1, RstRead* source2, int32_t x, int32_t y) {
    return create_with(source1, source2, x, y, "RstPixelOrCommand::create()", &RstPixelOr::create);
}

RstRead* RstPixelSubCommand::create(RstRead* source1, RstRead* source2, int32_t x, int32_t y) {
    return create_with(source1, source2, x, y, "RstPixelSubCommand::create()", &RstPixelSub::create);
}

void RstPixelOpaqueCommand::apply_colormap(RstRead*& source1, RstRead*& source2) {
    const RstHeader h1(source1), h2(source2);
    const bool keep_indexes = h1.bits_per_sample == h2.bits_per_sample &&
                              h1.samples_per_pixel == h2.samples_per_pixel && h1.colormap && h2.colormap &&
                              maps_equal(h1, h2);
    if (!keep_indexes) RstPixelBinaryOperationCommandBasic::apply_colormap(source1, source2);
}

RstRead* RstPixelOpaqueCommand::create(RstRead* source1, RstRead* source2, int32_t x, int32_t y) {
    return create_with(source1, source2, x, y, "RstPixelOpaqueCommand::create()", &RstPaste::create);
}

// ---- The stage and its entry

RstPixelBinaryOperation::RstPixelBinaryOperation(const std::vector<RstRead*>& sources)
    : RstCompose(sources),
      line_size_(static_cast<uint32_t>(std::max(sources[0]->read_size(), 0))),
      overlay_line_size_(static_cast<uint32_t>(std::max(sources[1]->read_size(), 0))) {}

RstRead* RstPixelBinaryOperation::create(RstRead* source1, RstRead* source2, RstPixelBinaryOperationCommand* command,
                                         int32_t x, int32_t y) {
    static const char kText[] = "RstPixelBinaryOperation::create()";
    RstCreateGuard guard(source1, source2);
    if (!source1 || !source2 || !command) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h1(source1), h2(source2);
    const auto meets = [](int64_t offset, int64_t base_size, int64_t overlay_size) {
        return offset >= 0 ? offset < base_size : -offset < overlay_size;
    };
    if (meets(x, h1.width, h2.width) && meets(y, h1.height, h2.height))
        return guarded_end(command->create(source1, source2, x, y), guard);
    source2->release();
    guard.disarm();
    return source1;
}

bool RstPixelBinaryOperation::initiate() {
    overlay_line_.reset(new (std::nothrow) unsigned char[std::max<uint32_t>(overlay_line_size_, 1)]());
    if (!overlay_line_) {
        rst_report(RST_ERROR_MEMORY, "RstPixelBinaryOperation::initiate()");
        return false;
    }
    return true;
}

int RstPixelBinaryOperationSameSize::read(unsigned char* line) {
    if (!read_base(line) || !read_overlay()) return 0;
    combine_line(line);
    return static_cast<int>(line_size_);
}

int RstPixelBinaryOperationSameSize::skip(int count) {
    if (count == 0) return 0;
    return overlay()->skip(base()->skip(count));
}

void RstPixelBinaryOperationSameSize::reset() {
    base()->reset();
    overlay()->reset();
}

RstPixelBinaryOperationDifferentSize::RstPixelBinaryOperationDifferentSize(const std::vector<RstRead*>& sources,
                                                                           uint32_t x, uint32_t y)
    : RstPixelBinaryOperation(sources), x_(x), y_(y) {
    const RstHeader h(sources[1]);
    end_row_ = y + h.height;
    if (h.bits_per_sample == 1) {
        byte_offset_ = x / 8;
        overlay_bytes_ = h.width / 8;
        rest_bits_ = h.width % 8;
        shift_ = x % 8;
        if (shift_) back_shift_ = 8 - shift_;
        // The overlay covers base bits shift_ to end - 1 counted from the first byte touched.
        const uint32_t end = shift_ + h.width;
        touched_bytes_ = (end + 7) / 8;
        first_mask_ = static_cast<uint8_t>(0xFF >> shift_);
        last_mask_ = end % 8 ? static_cast<uint8_t>(0xFF << (8 - end % 8)) : 0xFF;
    } else {
        const uint32_t samples = static_cast<uint32_t>(h.samples_per_pixel);
        byte_offset_ = x * samples;
        overlay_bytes_ = h.width * samples;
    }
}

int RstPixelBinaryOperationDifferentSize::read(unsigned char* line) {
    if (!read_base(line)) return 0;
    if (y_ <= row_ && row_ < end_row_) {
        if (!read_overlay()) return 0;
        combine_line(line);
    }
    ++row_;
    return static_cast<int>(line_size_);
}

int RstPixelBinaryOperationDifferentSize::skip(int count) {
    if (count <= 0) return 0;
    const int skipped = base()->skip(count);
    // The overlay's rows between here and where the base now is.
    const int64_t overlay_rows = int64_t{row_} + skipped - std::max(y_, row_);
    if (overlay_rows > 0) (void)overlay()->skip(static_cast<int>(overlay_rows));
    row_ += static_cast<uint32_t>(std::max(skipped, 0));
    return skipped;
}

void RstPixelBinaryOperationDifferentSize::reset() {
    row_ = 0;
    base()->reset();
    overlay()->reset();
}

template <class Op>
void RstPixelBinaryOperationDifferentSize::combine_bytes(unsigned char* line) const {
    unsigned char* b = line + byte_offset_;
    const unsigned char* v = overlay_line_.get();
    for (uint32_t i = 0; i < overlay_bytes_; ++i) b[i] = Op::apply(b[i], v[i], 0xFF);
}

template <class Op>
void RstPixelBinaryOperationDifferentSize::combine_aligned(unsigned char* line) const {
    unsigned char* b = line + byte_offset_;
    const unsigned char* v = overlay_line_.get();
    for (uint32_t i = 0; i < overlay_bytes_; ++i) b[i] = Op::apply(b[i], v[i], 0xFF);
    if (rest_bits_) b[overlay_bytes_] = Op::apply(b[overlay_bytes_], v[overlay_bytes_], last_mask_);
}

template <class Op>
void RstPixelBinaryOperationDifferentSize::combine_shifted(unsigned char* line) const {
    unsigned char* b = line + byte_offset_;
    const unsigned char* v = overlay_line_.get();
    // Overlay bytes that hold pixels; none beyond them is read.
    const uint32_t overlay_bytes = overlay_bytes_ + (rest_bits_ ? 1 : 0);
    for (uint32_t k = 0; k < touched_bytes_; ++k) {
        unsigned bits = 0;
        if (k > 0) bits = static_cast<unsigned>(v[k - 1] << back_shift_);
        if (k < overlay_bytes) bits |= static_cast<unsigned>(v[k] >> shift_);
        unsigned mask = 0xFF;
        if (k == 0) mask &= first_mask_;
        if (k + 1 == touched_bytes_) mask &= last_mask_;
        b[k] = Op::apply(b[k], bits, mask);
    }
}

// ---- Same size

RstRead* RstPixelAndSameSize::create(std::vector<RstRead*>* sources) {
    return create_same_size(sources, "RstPixelAndSameSize::create()", &and_run_lists,
                            [&] { return new (std::nothrow) RstPixelAndSameSize(*sources); });
}

void RstPixelAndSameSize::combine_line(unsigned char* line) {
    const unsigned char* v = overlay_line_.get();
    // The size in a local: the byte stores could alias the member, which keeps the loop scalar.
    const uint32_t n = line_size_;
    for (uint32_t i = 0; i < n; ++i) line[i] = RstPixelAndRule::apply(line[i], v[i], 0xFF);
}

RstRead* RstPixelOrSameSize::create(std::vector<RstRead*>* sources) {
    return create_same_size(sources, "RstPixelOrSameSize::create()", &or_run_lists,
                            [&] { return new (std::nothrow) RstPixelOrSameSize(*sources); });
}

void RstPixelOrSameSize::combine_line(unsigned char* line) {
    const unsigned char* v = overlay_line_.get();
    const uint32_t n = line_size_;
    for (uint32_t i = 0; i < n; ++i) line[i] = RstPixelOrRule::apply(line[i], v[i], 0xFF);
}

RstRead* RstPixelSubSameSize::create(std::vector<RstRead*>* sources) {
    static const char kText[] = "RstPixelSubSameSize::create()";
    std::vector<RstRead*> none;
    RstCreateGuard guard(sources ? *sources : none);
    RstHeader h1, h2;
    if (!check_pair(sources, kText, kNoMaps, true, h1, h2)) return nullptr;
    if (h1.bits_per_sample == 8) return rst_create_end(new (std::nothrow) RstPixelSubSameSize(*sources), guard);
    if (h1.bits_per_sample == 1) return guarded_end(and_not(sources, 0, 0, true), guard);
    rst_report(RST_ERROR_ARGUMENT, kText);
    return nullptr;
}

void RstPixelSubSameSize::combine_line(unsigned char* line) {
    const unsigned char* v = overlay_line_.get();
    const uint32_t n = line_size_;
    for (uint32_t i = 0; i < n; ++i) line[i] = RstPixelSubRule::apply(line[i], v[i], 0xFF);
}

// ---- Fronts

RstRead* RstPixelAnd::create(std::vector<RstRead*>* sources, uint32_t x, uint32_t y) {
    return create_front(sources, x, y, "RstPixelAnd::create()", kNoMaps, &RstPixelAndSameSize::create,
                        &RstPixelAndN::create, &RstPixelAnd1xoff8::create, &RstPixelAnd1xoffnon8::create);
}

RstRead* RstPixelOr::create(std::vector<RstRead*>* sources, uint32_t x, uint32_t y) {
    return create_front(sources, x, y, "RstPixelOr::create()", kNoMaps, &RstPixelOrSameSize::create,
                        &RstPixelOrN::create, &RstPixelOr1xoff8::create, &RstPixelOr1xoffnon8::create);
}

namespace {
RstRead* sub_one_bit(std::vector<RstRead*>* sources, uint32_t x, uint32_t y) { return and_not(sources, x, y, false); }
}  // namespace

RstRead* RstPixelSub::create(std::vector<RstRead*>* sources, uint32_t x, uint32_t y) {
    return create_front(sources, x, y, "RstPixelSub::create()", kNoMaps, &RstPixelSubSameSize::create,
                        &RstPixelSubN::create, &sub_one_bit, &sub_one_bit);
}

RstRead* RstPaste::create(std::vector<RstRead*>* sources, uint32_t x, uint32_t y) {
    return create_front(sources, x, y, "RstPaste::create()", kEqualMaps, &overlay_itself, &RstPasteN::create,
                        &RstPaste1xoff8::create, &RstPaste1xoffnon8::create);
}

// ---- Leaves

template <class Rule, RstOverlayWalk Walk>
RstRead* RstPixelOverlay<Rule, Walk>::create(std::vector<RstRead*>* sources, uint32_t x, uint32_t y) {
    // A shifted overlay never starts at column 0, so it never covers the base whole.
    constexpr SameSize same = Walk == RstOverlayWalk::kShifted ? nullptr : Rule::kSameSize;
    return create_variant(sources, x, y, Rule::kTexts[static_cast<int>(Walk)], Rule::kMaps, Walk, same,
                          [&] { return new (std::nothrow) RstPixelOverlay(*sources, x, y); });
}

template <class Rule, RstOverlayWalk Walk>
void RstPixelOverlay<Rule, Walk>::combine_line(unsigned char* line) {
    if constexpr (Walk == RstOverlayWalk::kBytes) combine_bytes<Rule>(line);
    else if constexpr (Walk == RstOverlayWalk::kAligned) combine_aligned<Rule>(line);
    else combine_shifted<Rule>(line);
}

// The leaves that exist: AND, OR and paste in each walk; subtraction byte-wise only.
template class RstPixelOverlay<RstPixelAndRule, RstOverlayWalk::kBytes>;
template class RstPixelOverlay<RstPixelAndRule, RstOverlayWalk::kAligned>;
template class RstPixelOverlay<RstPixelAndRule, RstOverlayWalk::kShifted>;
template class RstPixelOverlay<RstPixelOrRule, RstOverlayWalk::kBytes>;
template class RstPixelOverlay<RstPixelOrRule, RstOverlayWalk::kAligned>;
template class RstPixelOverlay<RstPixelOrRule, RstOverlayWalk::kShifted>;
template class RstPixelOverlay<RstPixelPasteRule, RstOverlayWalk::kBytes>;
template class RstPixelOverlay<RstPixelPasteRule, RstOverlayWalk::kAligned>;
template class RstPixelOverlay<RstPixelPasteRule, RstOverlayWalk::kShifted>;
template class RstPixelOverlay<RstPixelSubRule, RstOverlayWalk::kBytes>;
