// The IMS stream writer: header, records with their padded data, thumbnail and terminator.
#include "RstWriteIMS.h"

#include <memory>
#include <new>

#include "MemoryInputStorage.h"
#include "MemoryOutputStorage.h"
#include "RstColorType.h"
#include "RstContext.h"
#include "RstConvertColorValue.h"
#include "RstCreateGuard.h"
#include "RstDivide.h"
#include "RstJPEGMarkerRecords.h"
#include "RstOwnerPtr.h"
#include "RstReadJPEGHeader.h"
#include "RstStatus.h"
#include "RstWriteCode.h"
#include "RstWriteRaw.h"

namespace {

constexpr char kCreate[] = "RstWriteIMS::create()";
constexpr char kWrite[] = "RstWriteIMS::write()";
constexpr char kWriteObject[] = "RstWriteIMS::write_object()";
constexpr char kWriteImage[] = "RstWriteIMS::write_image()";
constexpr int kLittleEndian = 1;
constexpr int kProbeChunk = 8192;

// Runs a writer stage to its end.
void drain(RstWrite* writer) {
    while (writer->write() > 0) {
    }
}

}  // namespace

RstWriteIMS::RstWriteIMS(RstMRCCanvas* canvas, OutputStorage* storage, RstRead* thumbnail, uint32_t x_res,
                         uint32_t y_res)
    : out_(storage, kLittleEndian), canvas_(canvas), thumbnail_(thumbnail), x_res_(x_res), y_res_(y_res) {}

RstWriteIMS* RstWriteIMS::create(RstMRCCanvas* canvas, OutputStorage* storage, RstRead* thumbnail, uint32_t x_res,
                                 uint32_t y_res) {
    // The writer owns what it is given from here on, also when it refuses.
    std::unique_ptr<RstMRCCanvas> canvas_hold(canvas);
    StageHold thumbnail_hold(thumbnail);
    if (!canvas || !storage || storage->is_closed() || x_res == 0 || y_res == 0) {
        rst_report(RST_ERROR_ARGUMENT, kCreate);
        return nullptr;
    }
    RstOwnerPtr<RstWriteIMS> owner(new (std::nothrow) RstWriteIMS(canvas, storage, thumbnail, x_res, y_res));
    if (owner.get()) {
        canvas_hold.release();
        thumbnail_hold.release();
    }
    return rst_create_end(owner);
}

RstWriteIMS::~RstWriteIMS() {
    delete canvas_;
    if (thumbnail_) thumbnail_->release();
}

void RstWriteIMS::header(RstHeader& out) {
    out = RstHeader();
    out.width = static_cast<uint32_t>(canvas_->width);
    out.height = static_cast<uint32_t>(canvas_->height);
    out.bits_per_sample = 8;
    out.samples_per_pixel = 1;
    out.encode_type = kRstEncodeIMS;
    out.color_type = RstColorType::gray();
}

bool RstWriteIMS::word(uint32_t value) { return out_.write_value(&value, 4); }

int RstWriteIMS::write() {
    if (objects_ != 0) return 0;
    const int start = out_.tell();
    bool whole = word(RstIMS::kMagicIMS) && word(RstIMS::kVersion) && word(static_cast<uint32_t>(canvas_->width)) &&
                 word(static_cast<uint32_t>(canvas_->height)) && word(x_res_) && word(y_res_);
    const int sub_sampling_at = out_.tell();
    whole = whole && word(RstIMS::kNoSubSampling);
    if (!whole) {
        rst_report(RST_ERROR_IO, kWrite, this);
        return 0;
    }
    for (RstMRCCanvas::MRCObject* object : canvas_->objects()) {
        const int result = object->accept(*this);
        if (result == 1) continue;
        rst_report(result, kWrite, this);
        if (result < 1) return 0;
    }
    if (objects_ == 1 && sub_sampling_ != RstIMS::kNoSubSampling) {
        const int end = out_.tell();
        out_.seek(sub_sampling_at);
        whole = word(static_cast<uint32_t>(sub_sampling_));
        out_.seek(end);
        if (!whole) {
            rst_report(RST_ERROR_IO, kWrite, this);
            return 0;
        }
    }
    if (thumbnail_) {
        const RstHeader h(thumbnail_);
        RstRead* thumbnail = thumbnail_;
        thumbnail_ = nullptr;
        const int result = write_object(thumbnail, 0, static_cast<int32_t>(h.width) - 1, 0,
                                        static_cast<int32_t>(h.height) - 1, RstIMS::kThumbnail, nullptr);
        if (result != 1) {
            rst_report(RST_ERROR_IO, kWrite, this);
            return 0;
        }
    }
    ++objects_;
    if (!word(RstIMS::kTerminator) || !word(objects_)) {
        rst_report(RST_ERROR_IO, kWrite, this);
        return 0;
    }
    return out_.tell() - start;
}

int& RstWriteIMS::visit(int& result, RstMRCCanvas::UnmaskedImage& object) {
    RstRead* image = object.image();
    const bool bilevel = image && RstHeader(image).bits_per_sample == 1;
    result = write_object(image, object.left, object.right, object.top, object.bottom,
                          bilevel ? RstIMS::kBilevelImage : RstIMS::kImage, nullptr);
    return result;
}

int& RstWriteIMS::visit(int& result, RstMRCCanvas::MaskedImage& object) {
    result = write_object(object.mask(), object.left, object.right, object.top, object.bottom, RstIMS::kMask, nullptr);
    // A failed mask leaves no image behind it: a lone type 1 record would show unmasked.
    if (result > 0)
        result = write_object(object.image(), object.left, object.right, object.top, object.bottom, RstIMS::kImage,
                              nullptr);
    return result;
}

int& RstWriteIMS::visit(int& result, RstMRCCanvas::MaskedColor& object) {
    result = write_object(object.mask(), object.left, object.right, object.top, object.bottom, RstIMS::kColorMask,
                          &object.colour());
    return result;
}

int RstWriteIMS::write_object(RstRead* source, int32_t left, int32_t right, int32_t top, int32_t bottom,
                              uint32_t type, const RstMRCCanvas::ConstantColor* color) {
    if (!source) return RST_ERROR_UNSUITABLE;
    StageHold hold(source);
    const RstHeader h(source);
    RstIMSObject o;
    o.object_type = type;
    o.x_offset = left;
    o.y_offset = top;
    o.x_extent = right - left + 1;
    o.y_extent = bottom - top + 1;
    o.w = h.width;
    o.h = h.height;
    o.compression = RstIMS::compression_of(h.encode_type);
    const RstColorType* type_of_space = color ? color->color_type : h.color_type;
    o.color_space = color ? RstIMS::color_space_of(color->color_type, color->bits)
                          : RstIMS::color_space_of(h.color_type, h.bits_per_sample);
    if (o.compression == RstIMS::kUncompressed || o.compression == RstIMS::kUncompressed2 ||
        o.compression == RstIMS::kUncompressed3)
        o.line_bytes = RstIMSObject::line_bytes_of(h.width, h.samples_per_pixel, h.bits_per_sample);
    unsigned char white[3] = {255, 255, 255};
    // A colour type without a code is refused below; it is not converted first.
    if (o.color_space != RstIMS::kNoColorSpace) {
        const unsigned char rgb_white[3] = {255, 255, 255};
        const int channels = type_of_space->channels();
        if (channels < 1 || channels > 3 ||
            !rst_convert_color_value(rgb_white, RstColorType::rgb(), type_of_space, white, channels))
            o.color_space = RstIMS::kNoColorSpace;
    }
    for (int i = 0; i < 3; ++i) o.white[i] = white[i];
    if (color) {
        const size_t n = color->values.size();
        if (n != 1 && n != 3) {
            rst_report(RST_ERROR_UNSUITABLE, kWriteObject, this);
            return RST_ERROR_UNSUITABLE;
        }
        o.sep[0] = color->values[0];
        if (n == 3) {
            o.sep[1] = color->values[1];
            o.sep[2] = color->values[2];
        }
    }
    o.num_bytes = 0;
    if (!o.is_valid()) return RST_ERROR_INCONSISTENT;

    const uint32_t words[RstIMS::kRecordWords - 1] = {
        o.object_type,
        static_cast<uint32_t>(o.x_offset),
        static_cast<uint32_t>(o.y_offset),
        static_cast<uint32_t>(o.x_extent),
        static_cast<uint32_t>(o.y_extent),
        o.w,
        o.h,
        o.line_bytes,
        o.compression,
        o.color_space,
        o.white[0],
        o.white[1],
        o.white[2],
        o.sep[0],
        o.sep[1],
        o.sep[2],
    };
    bool whole = true;
    for (uint32_t v : words) whole = whole && word(v);
    const int num_bytes_at = out_.tell();
    whole = whole && word(0);
    if (!whole) {
        rst_report(RST_ERROR_IO, kWriteObject, this);
        return RST_ERROR_IO;
    }
    const int n = write_image(static_cast<RstRead*>(hold.release()));
    if (n == 0) {
        rst_report(RST_ERROR_IO, kWriteObject, this);
        return RST_ERROR_IO;
    }
    const int end = out_.tell();
    out_.seek(num_bytes_at);
    whole = word(static_cast<uint32_t>(n));
    out_.seek(end);
    const int padding = ((n + 3) & ~3) - n;
    const unsigned char zeros[3] = {0, 0, 0};
    if (!whole || out_.write(zeros, padding) != padding) {
        rst_report(RST_ERROR_IO, kWriteObject, this);
        return RST_ERROR_IO;
    }
    ++objects_;
    return 1;
}

int RstWriteIMS::write_image(RstRead* source) {
    // A stage that refuses a source leaves it to its caller; only a made stage takes it.
    StageHold hold(source);
    const int start = out_.tell();
    const RstHeader h(source);
    if (h.encode_type == RST_ENCODE_RAW) {
        RstWriteRaw* writer = RstWriteRaw::create(source, &out_, h.line_size(), false, false);
        if (!writer) return 0;
        hold.release();
        {
            // The line writers buffer a storage they do not know; what they wrote is all out
            // only once they are let go.
            StageHold writer_hold(writer);
            drain(writer);
        }
        return out_.tell() - start;
    }
    RstRoot* made = RstDivide::create(source, RstDivide::kFullBuffer, 0);
    if (!made) return 0;
    hold.release();
    StageHold divider(made);
    auto* d = static_cast<RstDivide*>(made);
    StageHold first(d->new_reader());
    StageHold second(d->new_reader());
    divider.reset();  // the branches keep it
    if (!first || !second) return 0;
    RstWriteCode* writer = RstWriteCode::create(static_cast<RstRead*>(first.get()), &out_, false);
    if (!writer) return 0;
    first.release();
    {
        StageHold writer_hold(writer);
        drain(writer);
    }
    const int length = out_.tell() - start;
    if (h.encode_type == RST_ENCODE_JPEG && objects_ == 0 && !thumbnail_)
        probe_sampling(second);
    return length;
}

void RstWriteIMS::probe_sampling(StageHold& reader) {
    MemoryOutputStorage memory(kProbeChunk);
    RstWriteCode* writer = RstWriteCode::create(static_cast<RstRead*>(reader.get()), &memory, false);
    if (!writer) return;
    reader.release();
    {
        StageHold writer_hold(writer);
        drain(writer);
    }
    MemoryInputStorage input(memory);
    RstReadJPEGHeader probe(&input, true);
    if (probe.status() <= 0 || probe.frame_header.components.empty()) {
        rst_report(RST_ERROR_IO, kWriteImage, this);
        return;
    }
    switch (RstJPEGSampling::packed_factors(probe.frame_header.components)) {
    case RstJPEGTypes::kSampling444: sub_sampling_ = RstIMS::kNoSubSampling; break;
    case RstJPEGTypes::kSampling422: sub_sampling_ = RstIMS::kSub422; break;
    case RstJPEGTypes::kSampling420: sub_sampling_ = RstIMS::kSub420; break;
    case RstJPEGTypes::kSampling411: sub_sampling_ = RstIMS::kSub411; break;
    default: rst_report(RST_ERROR_UNSUITABLE, kWriteImage, this); break;
    }
}
