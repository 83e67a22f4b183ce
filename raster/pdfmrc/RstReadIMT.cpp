// The IMT header parse, the canvas built from its records and the thumbnail reader.
#include "RstReadIMT.h"

#include <cmath>
#include <memory>
#include <new>

#include "MoveInMoveOutInputStorage.h"
#include "MovableInputStreamBound.h"
#include "RstColorType.h"
#include "RstContext.h"
#include "RstGenerateConstantColorRaster.h"
#include "RstMRCCanvas.h"
#include "RstReadCode.h"
#include "RstReadRaw.h"
#include "RstStatus.h"

namespace {

constexpr int kLittleEndian = 1;
constexpr int kPlacementBytes = 28;
constexpr int kRecordRest = 64;  // the sixteen words after the object type
constexpr char kInit[] = "RstReadIMSHeaderCore::init()";
constexpr char kObject[] = "RstReadIMSHeaderCore::first_object()";
constexpr char kCanvas[] = "RstReadIMSToMRCCanvasCore::convert_to_canvas()";
constexpr char kReader[] = "RstReadIMSToMRCCanvasCore::create_object_reader()";
constexpr char kThumb[] = "RstReadIMSThumbCore::create_thumbnail_reader()";

// A window over data bytes position … position + count of the data storage with its own
// position, so the objects' readers can be read in any order.
using DataView = MovableInputStreamBound<MoveInMoveOutInputStorage>;

// Whether the record's data lies inside the data storage.
bool data_inside(InputStorage* data, const RstIMSObject& r) {
    const int64_t size = data->size();
    return size >= 0 && uint64_t(r.position) + r.num_bytes <= uint64_t(size);
}

// A reader of the record's data from `at` (the view or the storage moved there), the storage
// given to it when `owned`. Raw rows must fit in the data the record names.
RstRead* data_reader(InputStorage* storage, const RstIMSObject& r, const char* text, bool owned) {
    const RstHeader& h = r.header;
    if (h.encode_type == RST_ENCODE_RAW) {
        const uint64_t line = RstIMSObject::line_bytes_of(h.width, h.samples_per_pixel, h.bits_per_sample);
        const uint64_t per_line = r.line_bytes ? r.line_bytes : line;
        if (per_line < line || per_line > INT32_MAX || per_line * h.height > r.num_bytes) {
            if (owned) delete storage;
            rst_report(RST_ERROR_IO, text);
            return nullptr;
        }
        return owned ? static_cast<RstRead*>(rst_create_input_owning_raw_read(storage, h, int(per_line), false, false))
                     : RstReadRaw::create(storage, h, int(per_line), false, false);
    }
    if (h.encode_type == RST_ENCODE_MH || h.encode_type == RST_ENCODE_MMR || h.encode_type == RST_ENCODE_JPEG) {
        if (r.num_bytes > INT32_MAX) {
            if (owned) delete storage;
            rst_report(RST_ERROR_IO, text);
            return nullptr;
        }
        return owned ? static_cast<RstRead*>(rst_create_input_owning_code_read(storage, h, int(r.num_bytes), false))
                     : RstReadCode::create(storage, h, int(r.num_bytes), false);
    }
    if (owned) delete storage;
    return nullptr;
}

}  // namespace

RstReadIMSHeaderCore::RstReadIMSHeaderCore(InputStorage* storage) : in_(storage, kLittleEndian) {}

bool RstReadIMSHeaderCore::remains(int n) {
    const int skipped = in_.skip(n);
    in_.move(-skipped);
    return skipped == n;
}

void RstReadIMSHeaderCore::init() {
    if (!remains(RstIMS::kHeaderBytes)) {
        state_ = RST_ERROR_IO;
        rst_report(RST_ERROR_IO, kInit, this);
        return;
    }
    if (!word(magic) || (magic != RstIMS::kMagicIMS && magic != RstIMS::kMagicIMT) || !word(version) ||
        version != RstIMS::kVersion) {
        state_ = kNotThisFormat;
        return;
    }
    (void)(word(x_dim) && word(y_dim) && word(x_res) && word(y_res) && word(sub_sampling));
    if (sub_sampling < RstIMS::kNoSubSampling || sub_sampling > RstIMS::kSub411 || x_dim == 0 || y_dim == 0 ||
        x_res == 0 || y_res == 0) {
        state_ = kWarned;
        rst_report(kWarned, kInit, this);
    }
    if (!first_object()) {
        if (state_ > 0) state_ = kNoObjects;
        return;
    }
    do {
        before_next_object();
    } while (first_object());
}

bool RstReadIMSHeaderCore::first_object() {
    RstIMSObject r;
    const bool whole = word(r.object_type);
    if (whole && r.object_type == RstIMS::kTerminator) {
        uint32_t count = 0;
        if (!word(count)) {
            state_ = RST_ERROR_IO;
            rst_report(RST_ERROR_IO, kObject, this);
            return false;
        }
        if (count != objects.size() + 1) {
            state_ = RST_ERROR_UNSUITABLE;
            rst_report(RST_ERROR_UNSUITABLE, kObject, this);
            return false;
        }
        try {
            r.num_bytes = count;
            objects.push_back(r);
        } catch (const std::bad_alloc&) {
            state_ = RST_ERROR_MEMORY;
            rst_report(RST_ERROR_MEMORY, kObject, this);
        }
        return false;
    }
    if (!whole || !remains(kRecordRest)) {
        state_ = RST_ERROR_IO;
        rst_report(RST_ERROR_IO, kObject, this);
        return false;
    }
    uint32_t w[16];
    for (uint32_t& v : w) (void)word(v);
    r.x_offset = int32_t(w[0]);
    r.y_offset = int32_t(w[1]);
    r.x_extent = int32_t(w[2]);
    r.y_extent = int32_t(w[3]);
    r.w = w[4];
    r.h = w[5];
    r.line_bytes = w[6];
    r.compression = w[7];
    r.color_space = w[8];
    for (int i = 0; i < 3; ++i) {
        r.white[i] = w[9 + i];
        r.sep[i] = w[12 + i];
    }
    r.num_bytes = w[15];
    if (!set_position_and_ctm(r)) return false;
    if (!r.is_valid()) {
        state_ = kWarned;
        rst_report(kWarned, kInit, this);
    }
    r.to_header();
    try {
        objects.push_back(r);
    } catch (const std::bad_alloc&) {
        state_ = RST_ERROR_MEMORY;
        rst_report(RST_ERROR_MEMORY, kObject, this);
        return false;
    }
    return true;
}

bool RstReadIMTHeader::set_position_and_ctm(RstIMSObject& r) {
    const int skipped = in_.skip(kPlacementBytes);
    in_.move(-skipped);
    if (skipped != kPlacementBytes) {
        state_ = RST_ERROR_IO;
        rst_report(RST_ERROR_IO, "RstReadIMTHeader::set_position_and_ctm", this);
        return false;
    }
    uint32_t e = 0, f = 0;
    (void)(in_.read_value(&r.position, 4) && in_.read_value(&r.ctm_a, 4) && in_.read_value(&r.ctm_b, 4) &&
           in_.read_value(&r.ctm_c, 4) && in_.read_value(&r.ctm_d, 4) && in_.read_value(&e, 4) &&
           in_.read_value(&f, 4));
    r.ctm_e = int32_t(e);
    r.ctm_f = int32_t(f);
    return true;
}

RstRead* RstReadIMSToMRCCanvasCore::create_object_reader(InputStorage* data, const RstIMSObject& r,
                                                         const RstReadIMSHeaderCore&) {
    // The data is checked against the storage before a view of it is made.
    if (!data_inside(data, r)) {
        rst_report(RST_ERROR_IO, kReader);
        return nullptr;
    }
    DataView* view = new (std::nothrow) DataView(data, int(r.position), int(uint64_t(r.position) + r.num_bytes));
    if (!view) {
        rst_report(RST_ERROR_MEMORY, kReader);
        return nullptr;
    }
    return data_reader(view, r, kReader, true);
}

namespace {

// A placement size in whole pixels, rounded half up; sizes no page has (infinite, not a number,
// beyond 32 bits) count as 0, and the object then lies off the page.
int64_t whole_pixels(float v) {
    const double r = std::trunc(double(v) + 0.5);
    return std::isfinite(r) && std::fabs(r) < 2147483648.0 ? int64_t(r) : 0;
}

// The record's rectangle: IMT records by their placement, IMS ones by offset and extent.
void rectangle(const RstIMSHeader& h, const RstIMSObject& r, int32_t& left, int32_t& right, int32_t& top,
               int32_t& bottom) {
    if (h.magic == RstIMS::kMagicIMT) {
        left = r.ctm_e;
        right = int32_t(int64_t(r.ctm_e) + whole_pixels(r.ctm_a) - 1);
        top = int32_t(int64_t(r.ctm_f) - whole_pixels(std::fabs(r.ctm_d)));
        bottom = int32_t(int64_t(r.ctm_f) - 1);
    } else {
        left = r.x_offset;
        right = int32_t(int64_t(r.x_offset) + r.x_extent - 1);
        top = r.y_offset;
        bottom = int32_t(int64_t(r.y_offset) + r.y_extent - 1);
    }
}

struct Released {
    void operator()(RstRead* s) const {
        if (s) s->release();
    }
};
using StageHold = std::unique_ptr<RstRead, Released>;

}  // namespace

RstMRCCanvas* RstReadIMSToMRCCanvasCore::convert_to_canvas(InputStorage* data, const RstReadIMSHeaderCore& h) {
    if (h.objects.empty()) {
        rst_report(RST_ERROR_UNSUITABLE, kCanvas);
        return nullptr;
    }
    const RstMRCCanvas::ConstantColor white({255}, RstColorType::gray(), 8);
    std::unique_ptr<RstMRCCanvas> canvas(RstMRCCanvas::create(int32_t(h.x_dim), int32_t(h.y_dim), white));
    if (!canvas) return nullptr;
    auto refuse = [](int status) {
        rst_report(status, kCanvas);
        return nullptr;
    };
    const size_t records = h.objects.size() - 1;  // the terminator is last
    for (size_t i = 0; i < records; ++i) {
        const RstIMSObject& r = h.objects[i];
        int32_t left, right, top, bottom;
        rectangle(h, r, left, right, top, bottom);
        RstMRCCanvas::MRCObject* object = nullptr;
        switch (r.object_type) {
        case RstIMS::kImage:
        case RstIMS::kBilevelImage: {
            if (r.object_type == RstIMS::kImage ? !r.is_valid_image() : !r.is_valid_bilevel_image())
                return refuse(RST_ERROR_UNSUITABLE);
            StageHold image(create_object_reader(data, r, h));
            if (!image) return nullptr;
            object = RstMRCCanvas::UnmaskedImage::create(image.get(), left, right, top, bottom);
            if (object) image.release();
            break;
        }
        case RstIMS::kMask: {
            if (!r.is_valid_mask() || i + 1 >= records || !h.objects[i + 1].is_valid_image())
                return refuse(RST_ERROR_UNSUITABLE);
            StageHold mask(create_object_reader(data, r, h));
            if (!mask) return nullptr;
            StageHold image(create_object_reader(data, h.objects[++i], h));
            if (!image) return nullptr;
            object = RstMRCCanvas::MaskedImage::create(image.get(), mask.get(), left, right, top, bottom);
            if (object) {
                image.release();
                mask.release();
            }
            break;
        }
        case RstIMS::kColorMask:
        case RstIMS::kColorRectangle: {
            const int channels = r.header.color_type ? r.header.color_type->channels() : 0;
            if (r.object_type == RstIMS::kColorMask && !r.is_valid_color_mask()) return refuse(RST_ERROR_UNSUITABLE);
            // A colour needs a colour type of one or three channels to go into.
            if (channels != 1 && channels != 3) return refuse(RST_ERROR_UNSUITABLE);
            RstIMSObject bilevel = r;
            bilevel.header.bits_per_sample = 1;
            bilevel.header.samples_per_pixel = 1;
            bilevel.header.color_type = RstColorType::gray_reverse();
            StageHold mask;
            if (r.object_type == RstIMS::kColorMask) {
                mask.reset(create_object_reader(data, bilevel, h));
            } else {
                // A rectangle carries no data; its all-set mask must lie on the page.
                if (r.w > h.x_dim || r.h > h.y_dim) return refuse(RST_ERROR_UNSUITABLE);
                bilevel.header.encode_type = RST_ENCODE_RAW;
                const unsigned char set = 1;
                mask.reset(RstGenerateConstantColorRaster(bilevel.header, &set));
            }
            if (!mask) return nullptr;
            std::vector<unsigned char> values = {uint8_t(r.sep[0])};
            if (channels == 3) values = {uint8_t(r.sep[0]), uint8_t(r.sep[1]), uint8_t(r.sep[2])};
            const RstMRCCanvas::ConstantColor colour(values, r.header.color_type, 8);
            object = RstMRCCanvas::MaskedColor::create(colour, mask.get(), left, right, top, bottom);
            if (object) mask.release();
            break;
        }
        case RstIMS::kThumbnail: continue;
        default: return refuse(RST_ERROR_COMBINATION);
        }
        if (!object) return nullptr;
        const size_t before = canvas->objects().size();
        try {
            canvas->append(object);
        } catch (const std::bad_alloc&) {
            object->dispose();
        }
        if (canvas->objects().size() != before + 1) return refuse(RST_ERROR_MEMORY);
    }
    if (!canvas->objects().empty() && h.objects.front().object_type == RstIMS::kBilevelImage) {
        // White in the bilevel page's own terms.
        if (h.objects.front().color_space == RstIMS::kGrayReverse1)
            canvas->set_background(RstMRCCanvas::ConstantColor({0}, RstColorType::gray_reverse(), 1));
        else
            canvas->set_background(RstMRCCanvas::ConstantColor({1}, RstColorType::gray(), 1));
    }
    return canvas.release();
}

RstReadIMTHeader* RstReadIMTToMRCCanvas::private_header(InputStorage* storage) {
    static const char kText[] = "RstReadIMTToMRCCanvas::private_header()";
    if (!storage || storage->is_closed()) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    std::unique_ptr<RstReadIMTHeader> header;
    try {
        header.reset(new RstReadIMTHeader(storage));
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, kText);
        return nullptr;
    }
    const int state = header->state();
    if (state == RstReadIMSHeaderCore::kParsed) return header.release();
    if (state == RstReadIMSHeaderCore::kNotThisFormat) return nullptr;
    rst_report(state, kText);
    return state > 1 ? header.release() : nullptr;
}

namespace {

template <class Result, class Make>
Result* with_header(InputStorage* imt, InputStorage* data, const RstReadIMSHeaderCore* header, const char* text,
                    Make make) {
    if (!imt || !data || imt->is_closed() || data->is_closed()) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    if (header) return make(*header);
    std::unique_ptr<RstReadIMTHeader, void (*)(RstReadIMTHeader*)> parsed(RstReadIMTToMRCCanvas::private_header(imt),
                                                                        [](RstReadIMTHeader* p) { RstPrivateHeader::dispose(p); });
    if (!parsed) {
        rst_report(RST_ERROR_NOT_FORMAT, text);
        return nullptr;
    }
    return make(*parsed);
}

}  // namespace

RstMRCCanvas* RstReadIMTToMRCCanvas::create(InputStorage* imt, InputStorage* data, const RstReadIMSHeaderCore* header) {
    return with_header<RstMRCCanvas>(imt, data, header, "RstReadIMTToMRCCanvas::create()",
                                     [data](const RstReadIMSHeaderCore& h) {
                                         return RstReadIMSToMRCCanvasCore::convert_to_canvas(data, h);
                                     });
}

RstRead* RstReadIMSThumbCore::create_thumbnail_reader(InputStorage* data, const RstReadIMSHeaderCore& h) {
    for (const RstIMSObject& r : h.objects) {
        if (r.object_type != RstIMS::kThumbnail) continue;
        if (!r.is_valid_thumbnail()) {
            rst_report(RST_ERROR_UNSUITABLE, kThumb);
            return nullptr;
        }
        if (!data_inside(data, r)) {
            rst_report(RST_ERROR_IO, kThumb);
            return nullptr;
        }
        data->move(int(int64_t(r.position) - data->tell()));
        return data_reader(data, r, kThumb, false);
    }
    return nullptr;
}

RstRead* RstReadIMTThumb::create(InputStorage* imt, InputStorage* data, const RstReadIMSHeaderCore* header) {
    return with_header<RstRead>(imt, data, header, "RstReadIMTThumb::create()", [data](const RstReadIMSHeaderCore& h) {
        return RstReadIMSThumbCore::create_thumbnail_reader(data, h);
    });
}
