// RstReadPNGHeader: libpng set up over a window of the storage, the header read and the
// reading transformations applied to the image description.
#include "RstReadPNGHeader.h"

#include <png.h>

#include <csetjmp>
#include <new>

#include "RstColorType.h"
#include "RstContext.h"
#include "RstResolution.h"

RstReadPNGHeader::RstReadPNGInfo::RstReadPNGInfo(InputStorage* storage) : window_(storage) { setup(this); }

RstReadPNGHeader::RstReadPNGInfo::~RstReadPNGInfo() {
    if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
}

void RstReadPNGHeader::RstReadPNGInfo::on_error(png_structp png, png_const_charp) {
    auto* self = static_cast<RstReadPNGInfo*>(png_get_error_ptr(png));
    // A short read has already said why.
    if (self->status == 1) self->status = 0;
    // Back to the error point here: a handler that returns makes libpng print the text.
    png_longjmp(png, 1);
}

// Warnings are what libpng says of files it reads correctly (an unusual profile, a
// superfluous chunk); they do not make the header unusable.
void RstReadPNGHeader::RstReadPNGInfo::on_warning(png_structp, png_const_charp) {}

void RstReadPNGHeader::RstReadPNGInfo::on_read(png_structp png, png_bytep buffer, size_t length) {
    auto* self = static_cast<RstReadPNGInfo*>(png_get_io_ptr(png));
    const int n = length > INT32_MAX ? 0 : self->window_.read(buffer, static_cast<int>(length));
    if (static_cast<size_t>(n) != length) {
        self->status = RST_ERROR_IO;
        // Nothing of the missing bytes may be parsed.
        png_error(png, "short read");
    }
}

int RstReadPNGHeader::RstReadPNGInfo::setup(RstReadPNGInfo* self) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, self, &on_error, &on_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    self->png_ = png;
    self->info_ = info;
    if (!info) {
        self->status = RST_ERROR_MEMORY;
        return 0;
    }
    const int p0 = self->window_.tell();
    if (setjmp(png_jmpbuf(png))) {
        if (self->status != RST_ERROR_IO) self->status = RST_ERROR_NOT_FORMAT;
        return 0;
    }
    // Chunk lengths come from the file, and libpng allocates what a text, profile or other
    // variable chunk claims (a length past its limit is only a warning) before it finds the
    // data short. The header needs none of them: they are passed over in small reads.
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    static const png_byte kUnneeded[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf\0pCAL\0sCAL\0hIST";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kUnneeded, static_cast<int>(sizeof kUnneeded / 5));
    png_set_read_fn(png, self, &on_read);
    png_read_info(png, info);

    if (setjmp(png_jmpbuf(png))) {
        if (self->status != RST_ERROR_IO) self->status = RST_ERROR_UNSUPPORTED_VARIANT;
        return 0;
    }
    const int depth = png_get_bit_depth(png, info);
    const int type = png_get_color_type(png, info);
    png_set_strip_16(png);
    if (depth == 2 || depth == 4 || (depth == 1 && type == kPalette)) png_set_packing(png);
    if (depth == 2 || depth == 4) png_set_expand(png);

    png_color_16p file_background = nullptr;
    if (png_get_bKGD(png, info, &file_background) && file_background) {
        png_set_background(png, file_background, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
    } else {
        png_color_16 white{0, 255, 255, 255, 255};
        png_set_background(png, &white, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
    }
    double file_gamma = 0.45455;
    int intent = 0;
    double stored_gamma = 0;
    if (!png_get_sRGB(png, info, &intent) && png_get_gAMA(png, info, &stored_gamma)) file_gamma = stored_gamma;
    png_set_gamma(png, 2.2, file_gamma);

    png_read_update_info(png, info);
    return self->window_.tell() - p0;
}

RstHeader& RstReadPNGHeader::RstReadPNGInfo::rst_header(RstHeader& out) const {
    out = RstHeader();
    if (!info_) return out;
    out.width = png_get_image_width(png_, info_);
    out.height = png_get_image_height(png_, info_);
    out.bits_per_sample = png_get_bit_depth(png_, info_);
    out.samples_per_pixel = png_get_channels(png_, info_);
    const int type = png_get_color_type(png_, info_);
    out.color_type = type == kGray || type == kGrayAlpha ? RstColorType::gray() : RstColorType::rgb();
    out.component_kind = RST_COMPONENT_UINT;
    out.encode_type = RST_ENCODE_PNG;
    png_colorp palette = nullptr;
    int entries = 0;
    if (type == kPalette && png_get_PLTE(png_, info_, &palette, &entries) && entries > 0) {
        RstColormap* map = new (std::nothrow) RstColormap(8, 3, static_cast<uint32_t>(entries));
        if (!map || !map->data) {
            delete map;
            rst_report(RST_ERROR_MEMORY, "RstReadPNGHeader::RstReadPNGInfo::rst_header()");
            return out;
        }
        for (int e = 0; e < entries; ++e) {
            map->data[3 * e] = palette[e].red;
            map->data[3 * e + 1] = palette[e].green;
            map->data[3 * e + 2] = palette[e].blue;
        }
        out.colormap = RstCountedPtr<RstColormap>(map);
    }
    return out;
}

int32_t RstReadPNGHeader::RstReadPNGInfo::resolution(bool x) const {
    png_uint_32 x_ppu = 0, y_ppu = 0;
    int unit = 0;
    if (!info_ || !png_get_pHYs(png_, info_, &x_ppu, &y_ppu, &unit) || unit != PNG_RESOLUTION_METER) return 0;
    return rst_dpi_from_ppm(x ? x_ppu : y_ppu);
}

int32_t RstReadPNGHeader::RstReadPNGInfo::x_resolution() const { return resolution(true); }
int32_t RstReadPNGHeader::RstReadPNGInfo::y_resolution() const { return resolution(false); }

RstReadPNGHeader::RstReadPNGHeader(InputStorage* storage) {
    try {
        info = RstCountedPtr<RstReadPNGInfo>(new RstReadPNGInfo(storage));
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, "RstReadPNGHeader::RstReadPNGHeader()");
    }
}
