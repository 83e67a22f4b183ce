// The objects of one PDF page, written byte for byte into the output storage.
#include "RstPDFObject.h"

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "OutputStorage.h"
#include "RstColorType.h"
#include "RstConvertColorValue.h"
#include "RstContext.h"
#include "RstHeader.h"
#include "RstOwnerPtr.h"
#include "RstStatus.h"
#include "RstTransformColor.h"
#include "RstWriteCode.h"
#include "RstWriteRaw.h"

namespace {

std::string format(const char* pattern, ...) {
    char text[256];
    va_list args;
    va_start(args, pattern);
    const int n = std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return std::string(text, n < 0 ? 0 : n < static_cast<int>(sizeof text) ? static_cast<size_t>(n) : sizeof text - 1);
}

long lab_bound(const RstLabChannelRange& c, bool maximum) {
    const double top = std::ldexp(1.0, c.bits) - 1;
    const double v = maximum ? (top - c.offset) * c.range / top : -(static_cast<double>(c.range) * c.offset) / top;
    return std::lround(v);  // half away from zero
}

// The colour converted to 8-bit samples of target.
bool convert_color(const RstMRCCanvas::ConstantColor& color, const RstColorType* target, unsigned char* out,
                   int channels) {
    return rst_convert_color_value(color.values.data(), color.color_type, target, out, channels);
}

}  // namespace

RstPDFObject::RstPDFObject(OutputStorage* storage) : storage(storage) {}

void RstPDFObject::reset_page() {
    page_number = resources_number = contents_number = contents_length_number = 0;
    image_number = image_length_number = thumbnail_number = thumbnail_length_number = colormap_number = 0;
    unmasked_numbers.clear();
    masked_image_numbers.clear();
    masked_color_numbers.clear();
    xobject_numbers.clear();
    unmasked_count = unmasked_next = masked_image_count = masked_image_next = masked_color_count = masked_color_next = 0;
    resolution = 200;
}

int32_t RstPDFObject::to_pixels(int32_t v) const {
    return static_cast<int32_t>(static_cast<int64_t>(resolution) * v * 10 / 25400);
}

double RstPDFObject::to_points(int64_t p) const {
    return static_cast<double>(p * 72) / (resolution ? resolution : 1);
}

int64_t RstPDFObject::position(const char* text, const void* object) {
    const int64_t at = storage->tell();
    // A file storage stops counting at 2^31 - 1, so that value stands for any position from
    // there up; a count kept in 32 bits that ran past 2^32 comes back below a position this
    // file has already passed. Either way the ten digits of the table would lie.
    if (at < lowest_position_ || at >= INT32_MAX) {
        rst_report(RST_ERROR_IO, text, object ? object : this);
        return -1;
    }
    lowest_position_ = at;
    return at;
}

bool RstPDFObject::write_storage(const std::string& text, bool lf) {
    std::string bytes = text;
    if (lf) bytes += '\n';
    const int n = static_cast<int>(bytes.size());
    if (storage->write(bytes.data(), n) != n) {
        rst_report(RST_ERROR_IO, "RstPDFObject::write_storage()", this);
        return false;
    }
    return true;
}

bool RstPDFObject::write_reference(int32_t number, int32_t generation, bool as_reference) {
    return write_storage(format("%d %d", number, generation) + (as_reference ? " R" : ""), true);
}

RstPDFObjectStart RstPDFObject::begin_object(int32_t number) {
    RstPDFObjectStart start;
    (void)begin_object(number, start);
    return start;
}

bool RstPDFObject::begin_object(int32_t number, RstPDFObjectStart& start) {
    start = {number, 0};
    const int64_t at = position("RstPDFObject::begin_object() - the file is too large for its cross-reference table");
    if (at < 0) return false;
    start.offset = static_cast<uint32_t>(at);
    return write_storage(format("%d %d obj", number, 0), true);
}

bool RstPDFObject::begin_stream() {
    if (!write_storage("stream", true)) return false;
    const int64_t at = position("RstPDFObject::begin_stream() - the file is too large for its cross-reference table");
    stream_start = at < 0 ? 0 : static_cast<uint32_t>(at);
    return at >= 0;
}

bool RstPDFObject::end_stream() {
    const int64_t at = position("RstPDFObject::end_stream() - the file is too large for its cross-reference table");
    stream_end = at < 0 ? 0 : static_cast<uint32_t>(at);
    return write_storage("\nendstream", true) && at >= 0;
}

bool RstPDFObject::write_object_len() {
    if (stream_end < stream_start) {
        rst_report(RST_ERROR_NOT_POSSIBLE, "RstPDFObject::write_object_len", this);
        return false;
    }
    return write_storage(format("%u", stream_end - stream_start), true) && write_storage("endobj", true);
}

void RstPDFObject::write_stage_data(RstRead* stage) {
    const RstHeader h(stage);
    RstWrite* writer = h.encode_type == RST_ENCODE_RAW ? static_cast<RstWrite*>(RstWriteRaw::create(
                                                             stage, storage, h.line_size(), false, false))
                                                       : RstWriteCode::create(stage, storage, false);
    RstOwnerPtr<RstWrite> owner(writer);
    if (!writer) return;
    while (writer->write() > 0) {
    }
}

bool RstPDFObject::output_object(const RstHeader& h, int32_t length_number) {
    bool ok = write_storage(format("/Width %u /Height %u /BitsPerComponent %d ", h.width, h.height, h.bits_per_sample),
                            false) &&
              write_storage("/Length ", false) && write_reference(length_number, 0, true);
    if (!ok) return false;
    switch (h.encode_type) {
    case RST_ENCODE_RAW:
        // 0 is white in reversed gray: the decode array says so, where a CCITT-only key would
        // be ignored on uncoded samples.
        if (h.color_type && h.color_type->is_gray_reverse()) return write_storage("/Decode [1 0]", true);
        return true;
    case RST_ENCODE_MH:
    case RST_ENCODE_MR:
    case RST_ENCODE_MMR:
        ok = write_storage("/Filter ", false) && write_storage("/CCITTFaxDecode /DecodeParms ", false) &&
             open_dict(true);
        if (!ok) return false;
        if (h.encode_type == RST_ENCODE_MH) ok = write_storage("/K 0", true);
        else if (h.encode_type == RST_ENCODE_MR) ok = write_storage(resolution <= 200 ? "/K 2 " : "/K 4 ", false);
        else ok = write_storage("/K -1 ", false);
        return ok && write_storage("/Columns " + std::to_string(static_cast<unsigned>(h.width)), false) && close_dict(true);
    case RST_ENCODE_JPEG: return write_storage("/Filter ", false) && write_storage("/DCTDecode", true);
    case RST_ENCODE_PNG: return write_storage("/Filter ", false) && write_storage("/FlateDecode", true);
    case RST_ENCODE_GIF_LZW: return write_storage("/Filter ", false) && write_storage("/LZWDecode", true);
    default:
        if (!write_storage("/Filter ", false)) return false;
        rst_report(RST_ERROR_ARGUMENT, "pdf_image::output_object", this);
        return false;
    }
}

bool RstPDFObject::write_color_space(const RstHeader& h) {
    std::string text = "/ColorSpace ";
    if (h.colormap)
        return write_storage(text + format("[/Indexed /DeviceRGB %u ", h.colormap->entries - 1), false) &&
               write_reference(colormap_number, 0, true) && close_array(true);
    const RstColorType* c = h.color_type;
    if (c && (c->is_gray() || c->is_gray_reverse())) {
        text += "/DeviceGray";
    } else if (c && c->is_lab()) {
        text += "[ /Lab <<";
        text += format(" /WhitePoint [%f %f %f]", rst_d50_white.X, rst_d50_white.Y, rst_d50_white.Z);
        if (c == RstLABColorType::instance()) {
            text += " /Range [-128 127 -128 127]";
        } else if (c == RstLABColorType::itu_instance()) {
            const RstLabRange& r = rst_itu_lab_default_range;
            text += format(" /Range [%ld %ld %ld %ld]", lab_bound(r.channel[1], false), lab_bound(r.channel[1], true),
                           lab_bound(r.channel[2], false), lab_bound(r.channel[2], true));
        }
        text += " >> ]";
    } else if (c && c->is_cmyk()) {
        text += "/DeviceCMYK";
    } else {
        text += "/DeviceRGB";
    }
    return write_storage(text, true);
}

void RstPDFObject::write_mask_color_space(const RstHeader& h, int32_t mask_number) {
    if (h.bits_per_sample == 1) {
        write_storage("/ImageMask true", true);
        return;
    }
    write_storage("/ColorSpace ", false);
    write_storage(h.samples_per_pixel == 1 ? "/DeviceGray" : "/DeviceRGB", false);
    write_storage(" /Mask ", false);
    write_reference(mask_number, 0, true);
}

RstPDFObjectStart RstPDFObject::write_page_object(int32_t parent, uint32_t width, uint32_t height, uint32_t rotation) {
    const RstPDFObjectStart start = begin_object(page_number);
    open_dict(true);
    write_storage("/Type /Page /Parent ", false);
    write_reference(parent, 0, true);
    write_storage("/Resources ", false);
    write_reference(resources_number, 0, true);
    write_storage("/Contents ", false);
    write_reference(contents_number, 0, true);
    double w = to_points(width), h = to_points(height);
    if (paper_width != 0 && paper_height != 0) {
        w = to_points(to_pixels(paper_width));
        h = to_points(to_pixels(paper_height));
    }
    write_storage("/MediaBox ", false);
    write_storage(format("[0 0 %5.2f %5.2f]", w, h), true);
    if (rotation != 0) {
        write_storage("/Rotate ", false);
        write_storage(format("%u", rotation), true);
    }
    if (thumbnail_number != 0) {
        write_storage("/Thumb ", false);
        write_reference(thumbnail_number, 0, true);
    }
    close_dict(true);
    end_object();
    return start;
}

RstPDFObjectStart RstPDFObject::write_resources(const RstHeader& h) {
    const RstPDFObjectStart start = begin_object(resources_number);
    open_dict(true);
    write_storage(std::string("/ProcSet [/PDF ") + (h.colormap ? "/ImageC /ImageI" : "/ImageC /ImageB"), false);
    close_array(true);
    write_storage("/XObject <</Imb ", false);
    write_reference(image_number, 0, true);
    close_dict(true);
    close_dict(true);
    end_object();
    return start;
}

RstPDFObjectStart RstPDFObject::write_mrc_resources(const RstHeader& h) {
    const RstPDFObjectStart start = begin_object(resources_number);
    open_dict(true);
    write_storage(std::string("/ProcSet [/PDF ") + (h.colormap ? "/ImageC /ImageI" : "/ImageC /ImageB"), false);
    close_array(true);
    write_storage("/XObject <<", false);
    for (size_t i = 0; i < xobject_numbers.size(); ++i) {
        write_storage(format("/Im%u ", static_cast<unsigned>(i)), false);
        write_reference(xobject_numbers[i], 0, true);
    }
    close_dict(true);
    close_dict(true);
    end_object();
    return start;
}

RstPDFObjectStart RstPDFObject::write_contents(uint32_t width, uint32_t height) {
    const RstPDFObjectStart start = begin_object(contents_number);
    open_dict(false);
    write_storage("/Length ", false);
    write_reference(contents_length_number, 0, true);
    close_dict(true);
    begin_stream();
    write_storage("", true);
    const int64_t base = paper_height != 0 ? static_cast<int64_t>(to_pixels(paper_height)) - height : 0;
    write_storage(format("q %4.2f 0 0 %4.2f %4.2f %4.2f cm /Imb Do Q", to_points(width), to_points(height),
                         to_points(to_pixels(offset_x)), to_points(base - to_pixels(offset_y))),
                  false);
    end_stream();
    end_object();
    return start;
}

bool RstPDFObject::write_contents_object(const RstMRCCanvas& canvas, int32_t& next_number, RstPDFObjectStart& start) {
    start = begin_object(contents_number);
    RstMRCCanvas::ObjectCounter counter;
    counter.count(canvas);
    unmasked_count = counter.unmasked_images;
    masked_image_count = counter.masked_images;
    masked_color_count = counter.masked_colors;
    try {
        unmasked_numbers.assign(static_cast<size_t>(unmasked_count) * 2, 0);
        masked_image_numbers.assign(static_cast<size_t>(masked_image_count) * 4, 0);
        masked_color_numbers.assign(static_cast<size_t>(masked_color_count) * 2, 0);
        xobject_numbers.assign(canvas.objects().size(), 0);
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, "RstPDFObject::write_contents_object", this);
        return false;
    }
    open_dict(false);
    write_storage("/Length ", false);
    write_reference(contents_length_number, 0, true);
    close_dict(true);
    begin_stream();
    unmasked_next = masked_image_next = masked_color_next = 0;
    const int32_t base = paper_height != 0 ? to_pixels(paper_height) : canvas.height;
    for (size_t i = 0; i < canvas.objects().size(); ++i) {
        RstMRCCanvas::MRCObject* o = canvas.objects()[i];
        numbers_taken = i == 0 ? image_number : next_number;
        if (o->accept(*this) != 1) return false;
        write_storage("", true);
        write_storage(format("q %4.2f 0 0 %4.2f %4.2f %4.2f cm /Im%u Do Q", to_points(o->width()), to_points(o->height()),
                             to_points(static_cast<int64_t>(o->left) + to_pixels(offset_x)),
                             to_points(static_cast<int64_t>(base) - o->bottom - 1 - to_pixels(offset_y)),
                             static_cast<unsigned>(i)),
                      false);
        if (i == 0) {
            xobject_numbers[i] = image_number;
        } else {
            xobject_numbers[i] = next_number;
            next_number += numbers_taken;
        }
    }
    unmasked_next = masked_image_next = masked_color_next = 0;
    end_stream();
    end_object();
    return true;
}

int& RstPDFObject::visit(int& result, RstMRCCanvas::UnmaskedImage&) {
    for (int k = 0; k < 2; ++k) unmasked_numbers[static_cast<size_t>(unmasked_next++)] = numbers_taken + k;
    numbers_taken = 2;
    return result = 1;
}

int& RstPDFObject::visit(int& result, RstMRCCanvas::MaskedImage&) {
    for (int k = 0; k < 4; ++k) masked_image_numbers[static_cast<size_t>(masked_image_next++)] = numbers_taken + k;
    numbers_taken = 4;
    return result = 1;
}

int& RstPDFObject::visit(int& result, RstMRCCanvas::MaskedColor& object) {
    if (!write_fill_color(object.colour())) return result = 0;
    for (int k = 0; k < 2; ++k) masked_color_numbers[static_cast<size_t>(masked_color_next++)] = numbers_taken + k;
    numbers_taken = 2;
    return result = 1;
}

bool RstPDFObject::write_fill_color(const RstMRCCanvas::ConstantColor& color) {
    const size_t n = color.values.size();
    if (!color.color_type || (n != 1 && n != 3 && n != 4)) return false;
    unsigned char v[3] = {0, 0, 0};
    if (n == 1) {
        if (color.color_type->is_gray() && !color.color_type->is_lstar()) v[0] = color.values[0];
        else if (!convert_color(color, RstColorType::gray(), v, 1)) return false;
        return write_storage(format("\n%5.2f g", v[0] / 255.0), false);
    }
    if (color.color_type->is_rgb()) {
        for (int i = 0; i < 3; ++i) v[i] = color.values[static_cast<size_t>(i)];
    } else if (!convert_color(color, RstColorType::rgb(), v, 3)) {
        return false;
    }
    return write_storage(format("\n%5.3f %5.3f %5.3f rg", v[0] / 255.0, v[1] / 255.0, v[2] / 255.0), false);
}

RstPDFObjectStart RstPDFObject::write_contents_length() {
    const RstPDFObjectStart start = begin_object(contents_length_number);
    write_object_len();
    return start;
}

bool RstPDFObject::begin_image_object(const RstHeader& h, int32_t length_number, RstPDFObjectStart& start) {
    return begin_object(image_number, start) && open_dict(true) &&
           write_storage("/Type /XObject /Subtype /Image", true) && output_object(h, length_number) &&
           write_color_space(h) && close_dict(true) && begin_stream();
}

void RstPDFObject::end_stream_object() {
    end_stream();
    end_object();
}

RstPDFObjectStart RstPDFObject::write_image_length() {
    const RstPDFObjectStart start = begin_object(image_length_number);
    write_object_len();
    return start;
}

RstPDFObjectStart RstPDFObject::write_thumbnail(RstRead* stage) {
    const RstPDFObjectStart start = begin_object(thumbnail_number);
    const RstHeader h(stage);
    open_dict(true);
    output_object(h, thumbnail_length_number);
    write_color_space(h);
    close_dict(true);
    begin_stream();
    write_stage_data(stage);
    end_stream_object();
    return start;
}

RstPDFObjectStart RstPDFObject::write_thumbnail_length() {
    const RstPDFObjectStart start = begin_object(thumbnail_length_number);
    write_object_len();
    return start;
}

RstPDFObjectStart RstPDFObject::write_colormap(const RstHeader& h) {
    const RstPDFObjectStart start = begin_object(colormap_number);
    const RstColormap& map = *h.colormap;
    open_dict(true);
    write_storage(format(" /Length %u", static_cast<unsigned>(map.byte_size())), true);
    close_dict(true);
    begin_stream();
    const int n = static_cast<int>(map.byte_size());
    if (storage->write(map.data, n) != n) rst_report(RST_ERROR_IO, "RstPDFObject::write_storage()", this);
    end_stream_object();
    return start;
}

void RstPDFObject::write_layer_image(RstRead* stage, int32_t length_number, bool masked) {
    const RstHeader h(stage);
    open_dict(true);
    write_storage("/Type /XObject /Subtype /Image", true);
    output_object(h, length_number);
    if (masked) write_mask_color_space(h, length_number + 1);
    else write_color_space(h);
    close_dict(true);
    begin_stream();
    write_stage_data(stage);
    end_stream_object();
}

RstPDFObjectStart RstPDFObject::put_layer(std::vector<int32_t>& numbers, int& next, RstRead* stage, bool masked) {
    if (static_cast<size_t>(next) + 1 >= numbers.size()) {
        rst_report(RST_ERROR_ARGUMENT, "RstPDFObject::put_layer() - more layers than the contents placed", this);
        return {};
    }
    const RstPDFObjectStart start = begin_object(numbers[static_cast<size_t>(next)]);
    ++next;
    write_layer_image(stage, numbers[static_cast<size_t>(next)], masked);
    return start;
}

RstPDFObjectStart RstPDFObject::put_length(std::vector<int32_t>& numbers, int& next) {
    if (static_cast<size_t>(next) >= numbers.size()) {
        rst_report(RST_ERROR_ARGUMENT, "RstPDFObject::put_length() - more layers than the contents placed", this);
        return {};
    }
    const RstPDFObjectStart start = begin_object(numbers[static_cast<size_t>(next)]);
    if (!write_object_len()) return {};
    ++next;
    return start;
}

RstPDFObjectStart RstPDFObject::put_unmasked_image(RstRead* stage) {
    return put_layer(unmasked_numbers, unmasked_next, stage, false);
}
RstPDFObjectStart RstPDFObject::put_unmasked_length() { return put_length(unmasked_numbers, unmasked_next); }
RstPDFObjectStart RstPDFObject::put_masked_image(RstRead* stage) {
    return put_layer(masked_image_numbers, masked_image_next, stage, true);
}
RstPDFObjectStart RstPDFObject::put_masked_image_length() {
    return put_length(masked_image_numbers, masked_image_next);
}
RstPDFObjectStart RstPDFObject::put_masked_color(RstRead* stage) {
    return put_layer(masked_color_numbers, masked_color_next, stage, true);
}
RstPDFObjectStart RstPDFObject::put_masked_color_length() {
    return put_length(masked_color_numbers, masked_color_next);
}
