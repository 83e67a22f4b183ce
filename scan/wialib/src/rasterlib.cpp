// rasterlib: the WIA driver's band steps over the raster library's pull pipeline. Each entry
// point takes the driver's padded rows, runs one short chain from a byte-array reader into a
// memory writer and puts the result back, never touching a row's padding.
#include "rasterlib.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "RstColorType.h"
#include "RstContext.h"
#include "RstHeader.h"
#include "RstReadRaw.h"
#include "RstReverseChannel.h"
#include "RstStatus.h"
#include "RstTransformColorLUT.h"
#include "RstTransformColorTo.h"
#include "RstWriteRaw.h"
#include "fgf_tables.h"

namespace {

constexpr int kDone = 1;
constexpr int kFailed = 0;
constexpr int kTableEntries = 256;
// Contrast turns the tone line about this input, so a contrast change keeps the light paper
// tones where they are.
constexpr double kPivot = 179.5;
constexpr double kMaxAngle = 45.0;
constexpr double kPi = 3.14159265358979323846;

// Set while the module is attached: the entry points refuse to run in a module that is being
// torn down, whose raster statics may already be gone.
bool g_ready = false;

size_t padded_row(int width, int bits) {
    const size_t w = size_t(width);
    switch (bits) {
    case 1: return (w + 31) / 32 * 4;
    case 8: return (w + 3) & ~size_t(3);
    case 24: return (3 * w + 3) & ~size_t(3);
    default: return w;
    }
}

size_t tight_row(int width, int bits) {
    const size_t w = size_t(width);
    switch (bits) {
    case 1: return (w + 7) / 8;
    case 24: return 3 * w;
    default: return w;
    }
}

// Releases a chain from its top: the writer once it exists holds every stage below it.
void release_chain(RstRead* top, RstWrite* writer) {
    if (writer)
        writer->release();
    else if (top)
        top->release();
}

// Runs reader → [reversal] → table → [reversal] → writer over tight rows of width × channels
// bytes and copies the result over them: 1, or the raster status, the rows then unchanged.
int run_table(BYTE* rows, int width, int lines, int channels, const BYTE* table) {
    const int rowBytes = width * channels;
    std::vector<BYTE> out(size_t(rowBytes) * size_t(lines));
    RstRead* top = nullptr;
    RstWrite* writer = nullptr;
    try {
        RstHeader h;
        h.width = uint32_t(width);
        h.height = uint32_t(lines);
        h.bits_per_sample = 8;
        h.samples_per_pixel = channels;
        const RstColorType* type = channels == 3 ? RstColorType::rgb() : RstColorType::gray();
        h.color_type = type;
        top = RstReadRawFromByteArray::create(rows, h, rowBytes, false, false);
        if (!top) return kFailed;
        // The table sees the samples in the raster library's channel order and goes back to the
        // bitmap's blue-green-red afterwards.
        if (channels == 3) {
            RstRead* next = RstReverseChannel::create(top, type);
            if (!next) { release_chain(top, nullptr); return kFailed; }
            top = next;
        }
        RstRead* lut = RstTransformColorLUT::create(top, table, nullptr);
        if (!lut) { release_chain(top, nullptr); return kFailed; }
        top = lut;
        if (channels == 3) {
            RstRead* next = RstReverseChannel::create(top, type);
            if (!next) { release_chain(top, nullptr); return kFailed; }
            top = next;
        }
        writer = RstWriteMemory::create(top, out.data(), rowBytes, int(out.size()));
        if (!writer) { release_chain(top, nullptr); return kFailed; }
        while (writer->write() > 0) {
        }
        release_chain(top, writer);
    } catch (const RstStatus& s) {
        release_chain(top, writer);
        return s.status();
    }
    std::memcpy(rows, out.data(), out.size());
    return kDone;
}

// The common frame of rst_Call and rst_lut: the caller's padded rows gathered into tight ones,
// the step run on those, and the tight rows put back, last first, whatever the step gave.
template <class Step>
int on_tight_rows(BYTE* data, int width, int lines, int bits, Step step) {
    if (!data || width <= 0 || lines <= 0) return kDone;
    const size_t padded = padded_row(width, bits), tight = tight_row(width, bits);
    std::unique_ptr<BYTE[]> rows(new (std::nothrow) BYTE[padded * size_t(lines)]);
    if (!rows) return kFailed;
    for (int y = 0; y < lines; ++y) std::memcpy(rows.get() + tight * y, data + padded * y, tight);
    const int result = g_ready ? step(rows.get()) : kFailed;
    for (int y = lines - 1; y >= 0; --y) std::memcpy(data + padded * y, rows.get() + tight * y, tight);
    return result;
}

// The brightness and contrast table: contrast c turns the identity line about the pivot by up
// to 45 degrees either way, brightness b is added after the slope for a lowered contrast and
// before it otherwise.
void brightness_contrast_table(int brightness, int contrast, BYTE* table) {
    const double angle = std::clamp(double(contrast) / 100.0 * kMaxAngle, -kMaxAngle, kMaxAngle);
    const double g = std::tan((angle + kMaxAngle) * kPi / 180.0);
    const double k = (1.0 - g) * kPivot;
    for (int i = 0; i < kTableEntries; ++i) {
        double v = contrast < 0 ? i * g + k + brightness : (i + brightness) * g + k;
        if (v < 0) v = 0;
        if (v >= 255) v = 255;
        table[i] = BYTE(v);
    }
}

}  // namespace

extern "C" {

__declspec(dllexport) int rst_Call(BYTE* data, int width, int lines, int bitsPerSample, int samplesPerPixel,
                                   int brightness, int contrast) {
    try {
        return on_tight_rows(data, width, lines, bitsPerSample * samplesPerPixel, [&](BYTE* rows) {
            if (bitsPerSample != 8 || (samplesPerPixel != 1 && samplesPerPixel != 3)) return kDone;
            BYTE table[3 * kTableEntries];
            brightness_contrast_table(brightness, contrast, table);
            std::memcpy(table + kTableEntries, table, kTableEntries);
            std::memcpy(table + 2 * kTableEntries, table, kTableEntries);
            return run_table(rows, width, lines, samplesPerPixel, table);
        });
    } catch (...) {
        return kFailed;
    }
}

__declspec(dllexport) int rst_lut(BYTE* data, int width, int lines, int kind, int bitsPerPixel) {
    try {
        return on_tight_rows(data, width, lines, bitsPerPixel, [&](BYTE* rows) {
            if (bitsPerPixel != 8 && bitsPerPixel != 24) {
                OutputDebugStringA("Woops!, ConvertLUT bits error\n");
                return kFailed;
            }
            const BYTE* table = kind != kRstLutFinal ? fgf_preview_highlight_table() : fgf_scan_highlight_table();
            const int result = run_table(rows, width, lines, bitsPerPixel == 24 ? 3 : 1, table);
            if (result < 0) OutputDebugStringA("Woops!, ConvertLUT RST error\n");
            return result;
        });
    } catch (...) {
        OutputDebugStringA("Woops!, ConvertLUT exception error\n");
        return kFailed;
    }
}

// The gray is computed with each pixel's first byte taken as red; the caller's colour rows are
// only read, so a band the driver still holds stays as it was.
__declspec(dllexport) int rst_RGB24toGrayscale(BYTE* colour, BYTE* gray, int width, int lines) {
    if (!g_ready) return kFailed;
    if (!colour || !gray || width <= 0 || lines <= 0) return kDone;
    const size_t colourRow = padded_row(width, 24), grayRow = padded_row(width, 8);
    RstRead* top = nullptr;
    RstWrite* writer = nullptr;
    try {
        std::vector<BYTE> out(size_t(width) * size_t(lines));
        RstHeader h;
        h.width = uint32_t(width);
        h.height = uint32_t(lines);
        h.bits_per_sample = 8;
        h.samples_per_pixel = 3;
        h.color_type = RstColorType::rgb();
        top = RstReadRawFromByteArray::create(colour, h, int(colourRow), false, false);
        if (!top) return kFailed;
        RstRead* next = RstTransformColorTo::create(top, RstColorType::gray());
        if (!next) { release_chain(top, nullptr); return kFailed; }
        top = next;
        writer = RstWriteMemory::create(top, out.data(), width, int(out.size()));
        if (!writer) { release_chain(top, nullptr); return kFailed; }
        while (writer->write() > 0) {
        }
        release_chain(top, writer);
        for (int y = 0; y < lines; ++y) std::memcpy(gray + grayRow * y, out.data() + size_t(width) * y, size_t(width));
        return kDone;
    } catch (const RstStatus& s) {
        release_chain(top, writer);
        return s.status();
    } catch (...) {
        release_chain(top, writer);
        OutputDebugStringA("Woops!, RGB24toGrayscale exception error\n");
        return kFailed;
    }
}

__declspec(dllexport) BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        g_ready = true;
    } else if (reason == DLL_PROCESS_DETACH) {
        g_ready = false;
    }
    return TRUE;
}

}  // extern "C"
