// How fast the renderer turns drawing into PCL XL: a page's worth of operators and image rows
// into a spool writer that sends nothing (MB/s of stream produced), once with the writer's
// discard switch and once through the 2048-byte buffer into a sink that drops the bytes; the
// PackBits row encoder beside libtiff's PackBits encoder on the same rows (noise rows, and the
// generated A4 pages of the raster benchmarks: 1-bit text and halftone, the photo's gray); and
// delta rows of those pages, each row against the one before, beside memcpy of the rows. The
// ratio lines at the end are the peer's time / ours.
#include <benchmark/benchmark.h>

#include <tiffio.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "drvpdev.h"
#include "raster_codec.h"
#include "spool_writer.h"
#include "xl_encode.h"
#include "xl_ops.h"
#include "xl_points.h"
#include "../memory_tiff.h"
#include "../raster/bench_pages.h"
#include "../raster/bench_ratio.h"

namespace {

size_t gSunk = 0;
BOOL dropBytes(void*, HANDLE, const void*, DWORD length, DWORD* written) {
    gSunk += length;
    *written = length;
    return TRUE;
}

struct Pdev {
    DrvPdev pdev{};
    Pdev(bool discard) {
        pdev.signature = pdev.signatureEnd = kPdevSignature;
        // A benchmark without its writer would measure nothing: stop at once.
        if (Pdev_CreateSpoolWriter(&pdev) != 0) std::abort();
        SpoolWriter_SetSink(pdev.spoolWriter, {dropBytes, nullptr});
        if (Pdev_OpenOutput(&pdev, reinterpret_cast<HANDLE>(1)) != 0) std::abort();
        pdev.spoolWriter->discard = discard ? 1 : 0;
        Xl_ResetStateCache(&pdev);
    }
    ~Pdev() { Pdev_DestroySpoolWriter(&pdev); }
};

// One band of drawing: vector shapes, a polyline, text and an RLE image block; the bytes of
// stream it makes.
size_t drawBand(DrvPdev* p, const std::vector<XlPoint>& line, const std::vector<BYTE>& image) {
    size_t bytes = 0;
    auto count = [&](int r) { bytes += r == 0 ? 1 : 0; };
    for (int i = 0; i < 50; ++i) {
        count(Xl_SetBrushRgb(p, BYTE(i), BYTE(2 * i), 3));
        count(Xl_Rectangle(p, 100 * i, 200, 100 * i + 80, 600));
        count(Xl_SetCursor(p, 100 * i, 700));
    }
    XlPoint current{0, 0};
    count(Xl_LinePolyline(p, DWORD(line.size()), line.data(), &current));
    const WORD text[12] = {'P', 'C', 'L', ' ', 'X', 'L', ' ', 'b', 'e', 'n', 'c', 'h'};
    for (int i = 0; i < 20; ++i) count(Xl_Text(p, 12, text, 0, 0, nullptr, nullptr));
    count(Xl_BeginImage(p, 0, 0, 2400, 16, 2400, 16));
    count(Xl_ReadImage(p, 0, 16, 1, 4, DWORD(image.size())));
    count(Xl_ImageData(p, DWORD(image.size()), image.data()));
    count(Xl_EndImage(p));
    return bytes;
}

std::vector<BYTE> rows(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<BYTE> r(size_t(width) * height);
    for (size_t i = 0; i < r.size(); ++i) r[i] = random() % 8 == 0 ? BYTE(random()) : BYTE(i / 64 % 2 ? 0 : 255);
    return r;
}

void encoderThroughput(benchmark::State& state, bool discard) {
    Pdev pdev(discard);
    std::vector<XlPoint> line;
    for (int i = 0; i < 500; ++i) line.push_back({i * 10, (i * 37) % 300});
    std::vector<BYTE> raw = rows(2400, 16, 1);
    std::vector<BYTE> image(raw.size() * 3 / 2);
    DWORD total = 0;
    BYTE* at = image.data();
    for (int y = 0; y < 16; ++y) at = Raster_RleRowPad(at, raw.data() + 2400 * y, 2400, nullptr, 0, &total);
    image.resize(total);
    // The bytes of one band, measured through a writer that keeps everything in memory.
    size_t before = gSunk;
    Pdev measure(false);
    drawBand(&measure.pdev, line, image);
    if (SpoolWriter_Flush(measure.pdev.spoolWriter) != 0) std::abort();  // the size would be wrong
    const size_t bandBytes = gSunk - before;
    for (auto _ : state) {
        benchmark::DoNotOptimize(drawBand(&pdev.pdev, line, image));
        Xl_ResetStateCache(&pdev.pdev);  // every band sends its state again
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bandBytes));
}
void Encoder_Discard(benchmark::State& state) { encoderThroughput(state, true); }
void Encoder_BufferedSink(benchmark::State& state) { encoderThroughput(state, false); }
BENCHMARK(Encoder_Discard);
BENCHMARK(Encoder_BufferedSink);

constexpr int kWidth = 4961, kHeight = 64;  // an A4 row at 600 dots per inch

void Rle_Renderer(benchmark::State& state) {
    std::vector<BYTE> src = rows(kWidth, kHeight, 2);
    std::vector<BYTE> out(kWidth * 2);
    for (auto _ : state)
        for (int y = 0; y < kHeight; ++y)
            benchmark::DoNotOptimize(Raster_RleEncode(out.data(), src.data() + size_t(kWidth) * y, kWidth));
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(Rle_Renderer);

// libtiff's PackBits encoder on the same rows, into memory.
void Rle_Libtiff(benchmark::State& state) {
    std::vector<BYTE> src = rows(kWidth, kHeight, 2);
    bench_tiff::MemFile m;
    m.data.reserve(src.size() * 2);
    for (auto _ : state) {
        TIFF* tif = bench_tiff::mem_open(m, "w");
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kHeight);
        TIFFWriteEncodedStrip(tif, 0, src.data(), tmsize_t(src.size()));
        TIFFClose(tif);
        benchmark::DoNotOptimize(m.data.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(Rle_Libtiff);

// The generated pages as rows: 1-bit pages as they are, the photo as its gray (luma).
struct Sheet {
    const char* name;
    std::vector<BYTE> data;
    uint32_t stride = 0, height = 0;
};
const char* const kSheets[] = {"text_300", "fs_300", "cluster_300", "gray_photo_300"};
constexpr int kSheetCount = sizeof(kSheets) / sizeof(kSheets[0]);

const Sheet& sheet(int i) {
    static std::vector<Sheet> made(kSheetCount);
    Sheet& s = made[size_t(i)];
    if (!s.data.empty()) return s;
    s.name = kSheets[i];
    if (std::string(s.name) == "gray_photo_300") {
        const bench_pages::Page& p = bench_pages::page("photo_300");
        s.stride = p.width, s.height = p.height;
        s.data.resize(size_t(s.stride) * s.height);
        for (uint32_t y = 0; y < p.height; ++y)
            for (uint32_t x = 0; x < p.width; ++x) {
                const uint8_t* px = p.row(y) + 3 * x;
                s.data[size_t(y) * s.stride + x] = uint8_t((77 * px[0] + 150 * px[1] + 29 * px[2]) >> 8);
            }
    } else {
        const bench_pages::Page& p = bench_pages::page(s.name);
        s.stride = p.stride, s.height = p.height, s.data = p.data;
    }
    return s;
}

void PageRle_Renderer(benchmark::State& state) {
    const Sheet& s = sheet(int(state.range(0)));
    std::vector<BYTE> out(size_t(s.stride) * 2);
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (uint32_t y = 0; y < s.height; ++y) bytes += Raster_RleEncode(out.data(), s.data.data() + size_t(s.stride) * y, s.stride);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["coded_bytes"] = double(bytes);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.data.size()));
    state.SetLabel(s.name);
}

// libtiff codes the strip a row at a time, as the renderer does.
void PageRle_Libtiff(benchmark::State& state) {
    const Sheet& s = sheet(int(state.range(0)));
    std::vector<BYTE> page = s.data;  // libtiff may scribble on what it codes
    const bool bits = std::string(s.name) != "gray_photo_300";
    bench_tiff::MemFile m;
    m.data.reserve(page.size() * 2);
    for (auto _ : state) {
        TIFF* tif = bench_tiff::mem_open(m, "w");
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, bits ? s.stride * 8 : s.stride);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, s.height);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits ? 1 : 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, s.height);
        TIFFWriteEncodedStrip(tif, 0, page.data(), tmsize_t(page.size()));
        TIFFClose(tif);
        benchmark::DoNotOptimize(m.data.data());
    }
    state.counters["file_bytes"] = double(m.data.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.data.size()));
    state.SetLabel(s.name);
}

// Each row against the one before it, as an image block codes its rows.
void PageDelta_Renderer(benchmark::State& state) {
    const Sheet& s = sheet(int(state.range(0)));
    std::vector<BYTE> out(size_t(s.stride) * 2 + 16), seed(s.stride);
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        std::memset(seed.data(), 0, seed.size());
        for (uint32_t y = 0; y < s.height; ++y) {
            DWORD total = 0;
            if (!Raster_DeltaRowUpdate(out.data(), s.data.data() + size_t(s.stride) * y, seed.data(), s.stride, &total)) std::abort();
            bytes += total;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["coded_bytes"] = double(bytes);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.data.size()));
    state.SetLabel(s.name);
}

void PageDelta_Memcpy(benchmark::State& state) {
    const Sheet& s = sheet(int(state.range(0)));
    std::vector<BYTE> out(size_t(s.stride) * 2 + 16);
    for (auto _ : state) {
        for (uint32_t y = 0; y < s.height; ++y) {
            std::memcpy(out.data(), s.data.data() + size_t(s.stride) * y, s.stride);
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.data.size()));
    state.SetLabel(s.name);
}

void Sheets(benchmark::internal::Benchmark* b) { b->DenseRange(0, kSheetCount - 1)->Unit(benchmark::kMillisecond); }
BENCHMARK(PageRle_Renderer)->Apply(Sheets);
BENCHMARK(PageRle_Libtiff)->Apply(Sheets);
BENCHMARK(PageDelta_Renderer)->Apply(Sheets);
BENCHMARK(PageDelta_Memcpy)->Apply(Sheets);

}  // namespace

int main(int argc, char** argv) {
    std::vector<bench_ratio::Pair> pairs = {{"PackBits noise rows vs libtiff", "Rle_Renderer", "Rle_Libtiff"}};
    for (int p = 0; p < kSheetCount; ++p) {
        const std::string arg = "/" + std::to_string(p);
        pairs.push_back({std::string("PackBits rows ") + kSheets[p] + " vs libtiff", "PageRle_Renderer" + arg,
                         "PageRle_Libtiff" + arg});
        pairs.push_back({std::string("delta rows ") + kSheets[p] + " vs memcpy", "PageDelta_Renderer" + arg,
                         "PageDelta_Memcpy" + arg});
    }
    return bench_ratio::main(argc, argv, pairs);
}
