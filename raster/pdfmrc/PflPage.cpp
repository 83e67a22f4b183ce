// PflPage: page records and page blocks.
#include "PflPage.h"

#include <algorithm>
#include <cmath>

#include "PflEncoder.h"
#include "PflOutputRing.h"
#include "PflThumb.h"

namespace {

constexpr int32_t kMaxCodedSize = 0x3200000;
constexpr int kRecordBuffer = 1024;

}  // namespace

int32_t PflPage::to_hmm(int32_t pixels, float scale, float resolution) {
    if (resolution <= 0) return 0;
    const double v = static_cast<double>(pixels) * scale * 25.4 / resolution;
    return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

int32_t PflPage::to_dpm(float resolution) {
    return static_cast<int32_t>(std::clamp(std::trunc(resolution * 39.37007874015748), -2147483648.0, 2147483647.0));
}

void PflPage::init(int32_t number, PflThumb* thumb) {
    *this = PflPage();
    number_ = number;
    thumb_ = thumb;
}

int PflPage::set_geometry(int32_t width, int32_t height, int32_t rotation, int32_t origin_x, int32_t origin_y,
                          int32_t second_x, int32_t second_y, float scale_x, float scale_y) {
    if (!(scale_x >= 8 && scale_x <= 400 && scale_y >= 8 && scale_y <= 400) || rotation % 90 != 0) return -1;
    page_width_ = width;
    page_height_ = height;
    rotation_ = rotation;
    origin_x_ = origin_x;
    origin_y_ = origin_y;
    second_x_ = second_x;
    second_y_ = second_y;
    scale_x_ = scale_x;
    scale_y_ = scale_y;
    return 0;
}

int PflPage::set_image(int32_t data_size, int32_t width, int32_t height, int32_t samples, int32_t bits, int32_t colour,
                       int32_t kind, float resolution_x, float resolution_y) {
    if (width < 1 || width > 65535 || height < 1 || height > 65535 || (colour != 0 && colour != 1) || data_size < 0)
        return -1;
    switch (kind) {
    case PFL_KIND_JPEG:
    case PFL_KIND_IMS:
        if (bits != 8 || (samples != 1 && samples != 3) || data_size > kMaxCodedSize || width > 65500 || height > 65500)
            return -1;
        break;
    case PFL_KIND_MH:
    case PFL_KIND_MMR:
        if (bits != 1 || samples != 1 || width < 9 || height < 2 ||
            static_cast<int64_t>(width) * height / 8 > 0xFA00000)
            return -1;
        break;
    case PFL_KIND_ROWS:
        if (bits != 8 || (samples != 1 && samples != 3)) return -1;
        break;
    default:
        break;
    }
    image_ = PflImageInfo{0, width, height, samples, bits, colour, kind, resolution_x, resolution_y};
    return set_image_size(data_size) < 0 ? -1 : 0;
}

int32_t PflPage::set_image_size(int32_t data_size) {
    if (data_size < 0) return -1;
    int64_t size = data_size;
    if (image_.kind == PFL_KIND_ROWS) size += image_.samples == 1 ? 1064 : 40;
    if ((image_.kind == PFL_KIND_JPEG || image_.kind == PFL_KIND_IMS) && size > kMaxCodedSize) return -1;
    if (size > INT32_MAX) return -1;
    image_.data_size = static_cast<int32_t>(size);
    return image_.data_size;
}

int PflPage::image_attributes(PflEncoder& e) const {
    int n = e.E(0, image_.kind);
    n += e.E(4, to_hmm(image_.width, scale_x_, image_.resolution_x));
    n += e.E(5, to_hmm(image_.height, scale_y_, image_.resolution_y));
    n += e.E(7, image_.width);
    n += e.E(8, image_.height);
    n += e.E(11, to_dpm(image_.resolution_x));
    n += e.E(12, to_dpm(image_.resolution_y));
    if (image_.kind == PFL_KIND_JPEG) n += e.E(13, 5);
    else if (image_.kind == PFL_KIND_IMS) n += e.E(13, 9);
    n += e.E(9, image_.data_size);
    n += e.EL(6, static_cast<uint32_t>(image_.data_size));
    return n;
}

int PflPage::write_image_record(PflOutputRing& ring) {
    PflEncoder counting;
    const int64_t a = static_cast<int64_t>(image_attributes(counting)) + image_.data_size;
    if (a > 0x7FFFFF00) return -1;
    const uint32_t a32 = static_cast<uint32_t>(a);
    const uint32_t s = static_cast<uint32_t>(3 + 1 + PflEncoder::size_L(a32));
    unsigned char buffer[kRecordBuffer + 1064];
    PflEncoder e(buffer, sizeof buffer);
    e.TL(0x64, a32 + s);
    e.TI(0x81, 0);
    e.TL(0x82, a32);
    image_attributes(e);
    if (image_.kind == PFL_KIND_ROWS) {
        const int depth = image_.samples * image_.bits;
        e.U32(40);
        e.U32(static_cast<uint32_t>(image_.width));
        e.U32(static_cast<uint32_t>(image_.height));
        e.raw("\x01\x00", 2);
        const unsigned char bpp[2] = {static_cast<unsigned char>(depth), 0};
        e.raw(bpp, 2);
        for (int i = 0; i < 6; ++i) e.U32(0);
        if (depth == 8)
            for (uint32_t i = 0; i < 256; ++i) e.U32(i * 0x010101u);
    }
    image_length_ = static_cast<int32_t>(a32);
    return ring.put(buffer, e.length()) == e.length() ? e.length() : -1;
}

int PflPage::set_thumbnail_source(int32_t width, int32_t height, int32_t bits, int32_t samples, int32_t colour,
                                  int32_t kind, float resolution, bool inverted) {
    thumbnail_ready_ = false;
    thumbnail_length_ = 0;
    if (!thumb_) return 0;
    if (width <= 0 || height <= 0 || (colour != 0 && colour != 1)) return -1;
    if (thumb_->setup(width, height, bits, samples, colour, kind, resolution, resolution, inverted) != 0) return -1;
    thumbnail_ready_ = true;
    return 0;
}

int PflPage::add_thumbnail_row(const unsigned char* row) {
    return thumbnail_ready_ ? thumb_->add_row(row) : -1;
}

int PflPage::thumbnail_attributes(PflEncoder& e) const {
    const bool packed = thumb_info_.compressed_size < thumb_info_.bitmap_size;
    const int32_t stored = packed ? thumb_info_.compressed_size : thumb_info_.bitmap_size;
    int n = e.E(0, 2);
    n += e.E(4, to_hmm(thumb_info_.width, 100, 12.5f));
    n += e.E(5, to_hmm(thumb_info_.height, 100, 12.5f));
    n += e.E(1, thumb_info_.bitmap_size);
    n += e.E(9, packed ? thumb_info_.compressed_size : 0);
    n += e.EL(6, static_cast<uint32_t>(stored));
    return n;
}

int PflPage::write_thumbnail_record(PflOutputRing& ring) {
    if (!thumbnail_ready_) return -1;
    const int64_t compressed = thumb_->measure();
    if (compressed < 0 || compressed > INT32_MAX) return -1;
    thumb_info_ = PflThumbInfo{thumb_->bitmap_size(), static_cast<int32_t>(compressed), thumb_->width(),
                               thumb_->height(),      thumb_->bits(),                  thumb_->samples(),
                               thumb_->colour(),      thumb_->kind(),                  12.5f,
                               12.5f};
    PflEncoder counting;
    const bool packed = thumb_info_.compressed_size < thumb_info_.bitmap_size;
    const int64_t a = static_cast<int64_t>(thumbnail_attributes(counting)) +
                      (packed ? thumb_info_.compressed_size : thumb_info_.bitmap_size);
    if (a > 0x7FFFFF00) return -1;
    const uint32_t a32 = static_cast<uint32_t>(a);
    const uint32_t s = static_cast<uint32_t>(3 + 1 + PflEncoder::size_L(a32));
    unsigned char buffer[kRecordBuffer];
    PflEncoder e(buffer, sizeof buffer);
    e.TL(0x64, a32 + s);
    e.TI(0x81, 0);
    e.TL(0x82, a32);
    thumbnail_attributes(e);
    thumbnail_length_ = static_cast<int32_t>(a32);
    return ring.put(buffer, e.length()) == e.length() ? e.length() : -1;
}

int PflPage::output_thumbnail(PflOutputRing& ring) { return thumbnail_ready_ ? thumb_->output(ring) : -1; }

int PflPage::write_structure(PflEncoder& e, const char* format, const char* name) const {
    const bool turned = (rotation_ / 90) % 2 != 0;
    const int32_t iw = to_hmm(image_.width, scale_x_, image_.resolution_x);
    const int32_t ih = to_hmm(image_.height, scale_y_, image_.resolution_y);
    const int32_t w = turned ? ih : iw;
    const int32_t h = turned ? iw : ih;
    int n = 0;

    // Page block.
    PflEncoder c;
    const int lastmid = c.DECL(2001, 2, "lastmid");
    c.reset();
    int content = c.EV2(5, turned ? page_height_ : page_width_, turned ? page_width_ : page_height_) + c.EV(3, number_) +
                  c.EV(2001, 1) + c.SCOPE(static_cast<uint32_t>(lastmid)) + lastmid;
    n += e.BLOCK(static_cast<uint32_t>(content), 2, 0x1301);
    n += e.EV2(5, turned ? page_height_ : page_width_, turned ? page_width_ : page_height_);
    n += e.EV(3, number_);
    n += e.EV(2001, 1);
    n += e.SCOPE(static_cast<uint32_t>(lastmid));
    n += e.DECL(2001, 2, "lastmid");

    // Layout block: where the image sits on the turned page.
    const int q = (rotation_ / 90) % 4;
    bool placed = true;
    int32_t x = 0, y = 0;
    switch (q) {
    case 0:
        x = origin_x_;
        y = origin_y_;
        break;
    case 1:
        x = page_height_ - origin_y_ - w;
        y = origin_x_;
        break;
    case 2:
        x = page_width_ - origin_x_ - w;
        y = page_height_ - origin_y_ - h;
        break;
    case 3:
        x = origin_y_;
        y = page_width_ - origin_x_ - h;
        break;
    default:
        placed = false;  // a negative quarter turn: no position is written
        break;
    }
    const int childdim = c.DECL(2001, 107, "childdim");
    content = (placed ? c.EV2(52, x, y) : 0) + c.EV2(2001, w, h) + c.SCOPE(static_cast<uint32_t>(childdim)) + childdim;
    n += e.BLOCK(static_cast<uint32_t>(content), 3, 0x1302);
    if (placed) n += e.EV2(52, x, y);
    n += e.EV2(2001, w, h);
    n += e.SCOPE(static_cast<uint32_t>(childdim));
    n += e.DECL(2001, 107, "childdim");

    // Image block.
    const double dx = std::trunc(image_.resolution_x * 100.0 / scale_x_ + 0.5);
    const double dy = std::trunc(image_.resolution_y * 100.0 / scale_y_ + 0.5);
    const int32_t dpi = static_cast<int32_t>(std::max(dx, dy));
    const bool jpeg_like = image_.kind == PFL_KIND_JPEG || image_.kind == PFL_KIND_IMS;
    const int32_t org = jpeg_like ? 22 : 21;
    const int32_t cmp = image_.kind == PFL_KIND_JPEG ? 5 : image_.kind == PFL_KIND_IMS ? 9 : 1;
    static const struct {
        int32_t id, type;
        const char* name;
    } kDecls[] = {{2001, 2, "dpi"}, {2002, 2, "org"}, {2003, 2, "cmp"}, {2004, 2, "dpt"}, {2005, 4, "pf"}, {2006, 4, "pv"}};
    int decls = 0;
    for (const auto& d : kDecls) decls += c.DECL(d.id, d.type, d.name);
    const auto image_content = [&](PflEncoder& out) {
        int k = out.EP2(7, image_index_, image_length_);
        if (thumbnail_length_ != 0) k += out.EP2(58, thumbnail_index_, thumbnail_length_);
        k += out.EV(3, 1);
        k += out.EV2(5, w, h);
        k += out.EV(14, image_.colour);
        k += out.EV(57, 1);
        k += out.EV(61, rotation_);
        k += out.EV(2001, dpi);
        k += out.EV(2002, org);
        k += out.EV(2003, cmp);
        k += out.EV(2004, image_.samples * image_.bits);
        k += out.ES(2005, format);
        k += out.ES(2006, name);
        k += out.SCOPE(static_cast<uint32_t>(decls));
        for (const auto& d : kDecls) k += out.DECL(d.id, d.type, d.name);
        return k;
    };
    PflEncoder measure;
    content = image_content(measure);
    n += e.BLOCK(static_cast<uint32_t>(content), 4, 0x8010);
    n += image_content(e);
    return n;
}
