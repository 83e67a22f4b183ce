// The chart's PNG: rows sampled one at a time into libpng, into a file beside the target that
// is renamed over it once complete.
#include "chart_png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <sys/stat.h>
#include <vector>

namespace m714e::device {

namespace {

constexpr DWORD kMasterDpi = 600;

// libpng's errors end the write through longjmp, caught where it began.
bool writeRows(std::FILE* f, const ChartPaper& chart, DWORD dpi, DWORD width, DWORD height, std::string& error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        error = "no memory for the picture";
        return false;
    }
    std::vector<png_byte> row(size_t(width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = "the picture could not be written";
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    const png_uint_32 perMetre = png_uint_32(dpi * 10000 / 254);
    png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    for (DWORD j = 0; j < height; ++j) {
        for (DWORD i = 0; i < width; ++i) chart.pixel(i * kMasterDpi / dpi, j * kMasterDpi / dpi, &row[size_t(i) * 3]);
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writeChartPng(const ChartPaper& chart, DWORD dpi, const std::filesystem::path& out, std::string& error) {
    if (dpi == 0 || dpi > 1200) {
        error = "the resolution must lie between 1 and 1200 dpi";
        return false;
    }
    const DWORD width = DWORD(uint64_t(chart.width()) * dpi / kMasterDpi);
    const DWORD height = DWORD(uint64_t(chart.height()) * dpi / kMasterDpi);
    const std::filesystem::path part = out.string() + ".part";
    const mode_t was = ::umask(077);
    std::FILE* f = std::fopen(part.c_str(), "wb");
    ::umask(was);
    if (!f) {
        error = "cannot create " + part.string();
        return false;
    }
    const bool written = writeRows(f, chart, dpi, width, height, error);
    const bool closed = std::fclose(f) == 0;
    std::error_code ec;
    if (!written || !closed) {
        if (written) error = "cannot write " + part.string();
        std::filesystem::remove(part, ec);
        return false;
    }
    std::filesystem::rename(part, out, ec);
    if (ec) {
        error = "cannot write " + out.string() + ": " + ec.message();
        std::filesystem::remove(part, ec);
        return false;
    }
    return true;
}

}  // namespace m714e::device
