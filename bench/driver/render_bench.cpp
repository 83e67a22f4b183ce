// How fast the renderer turns drawing into PCL XL: a page's worth of operators and image rows
// into a spool writer that sends nothing (MB/s of stream produced), once with the writer's
// discard switch and once through the 2048-byte buffer into a sink that drops the bytes; and
// the PackBits row encoder beside libtiff's PackBits encoder on the same rows.
#include <benchmark/benchmark.h>

#include <tiffio.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "drvpdev.h"
#include "raster_codec.h"
#include "spool_writer.h"
#include "xl_encode.h"
#include "xl_ops.h"
#include "xl_points.h"
#include "../memory_tiff.h"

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

}  // namespace

BENCHMARK_MAIN();
