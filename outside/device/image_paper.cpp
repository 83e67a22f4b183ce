// Image files as sheets: netpbm's binary forms read by hand, PNG through libpng (whose longjmp
// is caught where it began), each checked for size and resolution before a pixel is kept.
#include "image_paper.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <fstream>
#include <iterator>

namespace m714e::device {

namespace {

constexpr double kMetresPerInch = 0.0254;
constexpr DWORD kDpi = 600;

bool sizeAllowed(DWORD w, DWORD h, std::string& error) {
    if (w == 0 || h == 0) return error = "the image is empty", false;
    if (w > kMaxSheetWidth || h > kMaxSheetHeight)
        return error = "the image is " + std::to_string(w) + " x " + std::to_string(h) +
                       " pixels, larger than the feeder's sheet (5100 x 8399 at 600 dpi)",
               false;
    return true;
}

// The next number of a netpbm header after whitespace and comments; false at the end or on
// anything else.
bool headerNumber(const std::vector<BYTE>& b, size_t& at, DWORD& out) {
    for (;;) {
        while (at < b.size() && std::strchr(" \t\r\n", b[at])) ++at;
        if (at < b.size() && b[at] == '#') {
            while (at < b.size() && b[at] != '\n') ++at;
            continue;
        }
        break;
    }
    if (at >= b.size() || b[at] < '0' || b[at] > '9') return false;
    uint64_t v = 0;
    while (at < b.size() && b[at] >= '0' && b[at] <= '9' && v < 100000000) v = v * 10 + (b[at++] - '0');
    out = DWORD(v);
    return v < 100000000;
}

struct PngRead {
    const std::vector<BYTE>* bytes;
    size_t at;
};

void readPng(png_structp png, png_bytep out, png_size_t n) {
    auto* r = static_cast<PngRead*>(png_get_io_ptr(png));
    if (r->bytes->size() - r->at < n) png_error(png, "the file ends early");
    std::memcpy(out, r->bytes->data() + r->at, n);
    r->at += n;
}

void pngError(png_structp png, png_const_charp message) {
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    *text = message;
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

}  // namespace

struct ImageLoader {
    static std::shared_ptr<ImagePaper> pnm(const std::vector<BYTE>& b, std::string& error) {
        const char kind = char(b[1]);
        size_t at = 2;
        DWORD w = 0, h = 0, maxval = 1;
        if (!headerNumber(b, at, w) || !headerNumber(b, at, h) || (kind != '4' && !headerNumber(b, at, maxval)))
            return error = "the netpbm header is incomplete", nullptr;
        if (maxval == 0 || maxval > 255) return error = "only 8-bit netpbm images are taken", nullptr;
        if (!sizeAllowed(w, h, error)) return nullptr;
        if (at >= b.size()) return error = "the file ends early", nullptr;
        ++at;  // the one whitespace after the header
        const size_t row = kind == '4' ? (w + 7) / 8 : kind == '5' ? w : size_t(w) * 3;
        if (b.size() - at < row * h) return error = "the file ends early", nullptr;
        auto p = std::make_shared<ImagePaper>();
        p->w = w, p->h = h;
        p->rgb.resize(size_t(w) * h * 3);
        for (DWORD y = 0; y < h; ++y) {
            const BYTE* in = &b[at + row * y];
            for (DWORD x = 0; x < w; ++x) {
                BYTE* out = &p->rgb[(size_t(y) * w + x) * 3];
                if (kind == '4') out[0] = out[1] = out[2] = (in[x / 8] & (0x80 >> (x % 8))) ? 0 : 255;
                else if (kind == '5') out[0] = out[1] = out[2] = BYTE(in[x] * 255 / maxval);
                else for (int c = 0; c < 3; ++c) out[c] = BYTE(in[3 * x + c] * 255 / maxval);
            }
        }
        return p;
    }

    static std::shared_ptr<ImagePaper> png(const std::vector<BYTE>& b, std::string& error) {
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, pngError, pngWarning);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        if (!png || !info) {
            png_destroy_read_struct(&png, &info, nullptr);
            return error = "no memory for the image", nullptr;
        }
        PngRead source{&b, 0};
        // Everything that owns memory lives outside the part libpng may leave by longjmp, so that
        // a failure half way frees it on the way out.
        std::shared_ptr<ImagePaper> p;
        std::vector<png_bytep> rows;
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_read_struct(&png, &info, nullptr);
            if (error.empty()) error = "the PNG cannot be read";
            else error = "the PNG cannot be read: " + error;
            return nullptr;
        }
        png_set_read_fn(png, &source, readPng);
        png_set_user_limits(png, kMaxSheetWidth, kMaxSheetHeight);
        png_read_info(png, info);
        const DWORD w = png_get_image_width(png, info), h = png_get_image_height(png, info);
        if (!sizeAllowed(w, h, error)) {
            png_destroy_read_struct(&png, &info, nullptr);
            return nullptr;
        }
        png_uint_32 xRes = 0, yRes = 0;
        int unit = 0;
        if (png_get_pHYs(png, info, &xRes, &yRes, &unit) && unit == PNG_RESOLUTION_METER) {
            const double xDpi = xRes * kMetresPerInch, yDpi = yRes * kMetresPerInch;
            if (xDpi < kDpi - 1 || xDpi > kDpi + 1 || yDpi < kDpi - 1 || yDpi > kDpi + 1) {
                png_destroy_read_struct(&png, &info, nullptr);
                error = "the image is at " + std::to_string(int(xDpi + 0.5)) + " dpi, not 600";
                return nullptr;
            }
        }
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_strip_alpha(png);
        png_set_gray_to_rgb(png);
        png_read_update_info(png, info);
        if (png_get_rowbytes(png, info) != size_t(w) * 3) png_error(png, "an unexpected pixel format");
        p = std::make_shared<ImagePaper>();
        p->w = w, p->h = h;
        p->rgb.resize(size_t(w) * h * 3);
        rows.resize(h);
        for (DWORD y = 0; y < h; ++y) rows[y] = &p->rgb[size_t(y) * w * 3];
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        return p;
    }
};

void ImagePaper::pixel(DWORD x, DWORD y, BYTE out[3]) const {
    if (x >= w || y >= h) {
        out[0] = out[1] = out[2] = 0xFF;
        return;
    }
    std::memcpy(out, &rgb[(size_t(y) * w + x) * 3], 3);
}

std::shared_ptr<ImagePaper> ImagePaper::fromBytes(const std::vector<BYTE>& b, std::string& error) {
    error.clear();
    if (b.size() >= 8 && png_sig_cmp(b.data(), 0, 8) == 0) return ImageLoader::png(b, error);
    if (b.size() >= 3 && b[0] == 'P' && (b[1] == '4' || b[1] == '5' || b[1] == '6')) return ImageLoader::pnm(b, error);
    error = "not a PNM (P4, P5, P6) or PNG image";
    return nullptr;
}

std::shared_ptr<ImagePaper> ImagePaper::fromFile(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return error = "cannot read " + file.string(), nullptr;
    const std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto p = fromBytes(bytes, error);
    if (!p) error = file.string() + ": " + error;
    return p;
}

}  // namespace m714e::device
