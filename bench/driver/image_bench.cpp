// An A4 page image at 600 dpi, 24 bits (4960 x 7016 pixels, 104 MB), drawn through the blit
// path in each image compression mode of a job (none, lossless, JPEG), and reduced to 300 dpi
// by the area-averaging resampler on its way; beside libjpeg-turbo compressing the same pixels
// as cjpeg does (quality 83, optimised Huffman tables). MB/s of source pixels; the ratio line at
// the end is libjpeg-turbo's CPU time over the JPEG blit's.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "blt.h"
#include "clip.h"
#include "drvpdev.h"
#include "eng_testing.h"
#include "image_draw.h"
#include "image_rows.h"
#include "render_services.h"
#include "resampler.h"
#include "spool_writer.h"
#include "xl_ops.h"
#include "../raster/bench_ratio.h"

#define XMD_H
#define boolean jpeg_boolean
#include <cstdio>
#include <jpeglib.h>

namespace {

constexpr LONG kWidth = 4960, kHeight = 7016;

size_t gSunk = 0;
BOOL dropBytes(void*, HANDLE, const void*, DWORD length, DWORD* written) {
    gSunk += length;
    *written = length;
    return TRUE;
}

// A page of white margins, a photograph-like colour field and black text bars.
void paint(SURFOBJ* s) {
    for (LONG y = 0; y < kHeight; ++y) {
        BYTE* row = static_cast<BYTE*>(s->pvScan0) + INT64(s->lDelta) * y;
        for (LONG x = 0; x < kWidth; ++x) {
            BYTE* p = row + 3 * x;
            const bool photo = y > 600 && y < 3600 && x > 400 && x < 4560;
            const bool bar = y > 4000 && y < 6600 && (y / 60) % 2 == 0 && x > 400 && x < 400 + (y * 7 % 4000);
            if (photo) {
                p[0] = BYTE((x * 3 + y) >> 4), p[1] = BYTE((x ^ y) >> 3), p[2] = BYTE((y * 5 - x) >> 5);
            } else {
                std::memset(p, bar ? 0x00 : 0xFF, 3);
            }
        }
    }
}

struct Page {
    engtest::EngineObjects eng;
    SURFOBJ* source = nullptr;
    XLATEOBJ* xlate = nullptr;
    Page() {
        source = eng.bitmap(kWidth, kHeight, BMF_24BPP, true);
        xlate = eng.xlate(BMF_24BPP);
        paint(source);
    }
};

Page& page() {
    static Page p;
    return p;
}

struct Pdev {
    DrvPdev pdev{};
    SURFOBJ surface{};
    explicit Pdev(BYTE compression) {
        pdev.signature = pdev.signatureEnd = kPdevSignature;
        pdev.heap = HeapCreate(0, 0, 0);
        if (!pdev.heap || Pdev_CreateSpoolWriter(&pdev) != 0) std::abort();
        SpoolWriter_SetSink(pdev.spoolWriter, {dropBytes, nullptr});
        if (Pdev_OpenOutput(&pdev, reinterpret_cast<HANDLE>(1)) != 0) std::abort();
        Xl_ResetStateCache(&pdev);
        Clip_ResetState(&pdev);
        pdev.drawState = GState_Create(&pdev);
        pdev.resolutionX = pdev.resolutionY = 600;
        pdev.jobFlags = kJobDocStarted | kJobPageOpen;
        pdev.imageCompression = compression;
        surface.dhpdev = reinterpret_cast<DHPDEV>(&pdev);
        surface.iType = STYPE_DEVICE;
        surface.sizlBitmap = SIZEL{kWidth, kHeight};
        // The image is written in the page state the writer expects for an image: a colour
        // space known.
        if (Xl_SetColorSpace(&pdev, 2)) std::abort();
    }
    ~Pdev() {
        Clip_ResetState(&pdev);
        GState_Destroy(pdev.drawState);
        Pdev_DestroySpoolWriter(&pdev);
        HeapDestroy(pdev.heap);
    }
};

void throughBlit(benchmark::State& state, BYTE compression, bool reduce) {
    Page& p = page();
    size_t bytes = 0;
    for (auto _ : state) {
        Pdev d(compression);
        const size_t before = gSunk;
        RECTL dest{0, 0, kWidth, kHeight};
        POINTL at{0, 0};
        BOOL ok;
        if (!reduce) {
            ok = Drv_BitBlt(&d.surface, p.source, nullptr, nullptr, p.xlate, &dest, &at, nullptr, nullptr, nullptr,
                            kRop4SourceCopy);
        } else {
            // The plan the settings would make for a 300 dpi target.
            ImageScale scale{TRUE, kWidth / 2, kHeight / 2, Resampler_Create()};
            if (!Resampler_Setup(scale.resampler, kWidth, kHeight, scale.width, scale.height)) std::abort();
            const float m[6] = {0.5f, 0, 0, 0.5f, 0, 0};
            ok = Xl_SetRop(&d.pdev, 0xCC) == 0 &&
                 Image_DrawColor(&d.pdev, p.source, SIZEL{kWidth, kHeight}, at, &dest, p.xlate, m, nullptr, &scale, TRUE);
            Resampler_Destroy(scale.resampler);
        }
        if (!ok || SpoolWriter_Flush(d.pdev.spoolWriter)) std::abort();
        bytes = gSunk - before;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 3);
    state.counters["stream_MB"] = double(bytes) / 1e6;
}

void BM_BlitNone(benchmark::State& s) { throughBlit(s, kImageJobNone, false); }
void BM_BlitLossless(benchmark::State& s) { throughBlit(s, kImageJobLossless, false); }
void BM_BlitJpeg(benchmark::State& s) { throughBlit(s, kImageJobJpeg, false); }
void BM_BlitNoneAt300(benchmark::State& s) { throughBlit(s, kImageJobNone, true); }
void BM_BlitLosslessAt300(benchmark::State& s) { throughBlit(s, kImageJobLossless, true); }
void BM_BlitJpegAt300(benchmark::State& s) { throughBlit(s, kImageJobJpeg, true); }

// libjpeg-turbo as cjpeg -quality 83 -optimize runs it, on the page's pixels red first.
void BM_LibjpegTurboCjpeg(benchmark::State& state) {
    Page& p = page();
    std::vector<BYTE> rgb(size_t(kWidth) * kHeight * 3);
    for (LONG y = 0; y < kHeight; ++y) {
        const BYTE* row = static_cast<const BYTE*>(p.source->pvScan0) + INT64(p.source->lDelta) * y;
        BYTE* out = &rgb[size_t(y) * kWidth * 3];
        for (LONG x = 0; x < kWidth; ++x) out[3 * x] = row[3 * x + 2], out[3 * x + 1] = row[3 * x + 1], out[3 * x + 2] = row[3 * x];
    }
    size_t bytes = 0;
    for (auto _ : state) {
        jpeg_compress_struct c{};
        jpeg_error_mgr err{};
        c.err = jpeg_std_error(&err);
        jpeg_create_compress(&c);
        unsigned char* out = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&c, &out, &size);
        c.image_width = kWidth, c.image_height = kHeight, c.input_components = 3, c.in_color_space = JCS_RGB;
        jpeg_set_defaults(&c);
        c.optimize_coding = TRUE;
        jpeg_set_quality(&c, 83, TRUE);
        jpeg_start_compress(&c, TRUE);
        while (c.next_scanline < c.image_height) {
            JSAMPROW r = &rgb[size_t(c.next_scanline) * kWidth * 3];
            jpeg_write_scanlines(&c, &r, 1);
        }
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        bytes = size;
        std::free(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 3);
    state.counters["stream_MB"] = double(bytes) / 1e6;
}

BENCHMARK(BM_BlitNone)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BlitLossless)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BlitJpeg)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LibjpegTurboCjpeg)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BlitNoneAt300)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BlitLosslessAt300)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BlitJpegAt300)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return bench_ratio::main(argc, argv,
                             {{"A4 600 dpi page blit into JPEG vs libjpeg-turbo as cjpeg", "BM_BlitJpeg/iterations:3",
                               "BM_LibjpegTurboCjpeg/iterations:3"}});
}
