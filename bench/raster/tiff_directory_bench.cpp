// A three-page fax file (1728 × 8, 1 bit, seventeen tags a page) laid out in memory: our tag
// model and directory writer beside libtiff's field setting and directory writing, in the same
// run, over the same pages.
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <vector>

#include "../memory_tiff.h"
#include "MemoryOutputStorage.h"
#include "tiff_page_fixture.h"

namespace {

constexpr uint32_t kWidth = 1728, kHeight = 8, kPages = 3;

void fill(TestPage& p, uint32_t number) {
    p.header.software = "m714e";
    p.header.date_time = "2026:12:17 08:00:00";
    p.header.page_number = {static_cast<uint16_t>(number), kPages};
    p.header.x_resolution_rational = {204, 1};
    p.header.y_resolution_rational = {196, 1};
}

void BM_OursDirectoryWriter(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<TestPage> pages;
        pages.reserve(kPages);
        for (uint32_t i = 0; i < kPages; ++i) {
            pages.emplace_back(kWidth, kHeight, 1, 1, 0, 0);
            fill(pages.back(), i);
        }
        std::vector<TestPage*> order;
        for (TestPage& p : pages) order.push_back(&p);
        const std::vector<unsigned char> file = write_file(order);
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_OursDirectoryWriter);

void BM_LibtiffDirectoryWriter(benchmark::State& state) {
    const std::vector<unsigned char> strip(kWidth / 8 * kHeight, 0);
    size_t bytes = 0;
    bench_tiff::MemFile f;
    for (auto _ : state) {
        TIFF* t = bench_tiff::mem_open(f, "w");
        for (uint32_t i = 0; i < kPages; ++i) {
            TIFFSetField(t, TIFFTAG_SUBFILETYPE, 0);
            TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kWidth);
            TIFFSetField(t, TIFFTAG_IMAGELENGTH, kHeight);
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
            TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
            TIFFSetField(t, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
            TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kHeight);
            TIFFSetField(t, TIFFTAG_XRESOLUTION, 204.0);
            TIFFSetField(t, TIFFTAG_YRESOLUTION, 196.0);
            TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
            TIFFSetField(t, TIFFTAG_PAGENUMBER, i, kPages);
            TIFFSetField(t, TIFFTAG_SOFTWARE, "m714e");
            TIFFSetField(t, TIFFTAG_DATETIME, "2026:12:17 08:00:00");
            TIFFWriteEncodedStrip(t, 0, const_cast<unsigned char*>(strip.data()), static_cast<tmsize_t>(strip.size()));
            TIFFWriteDirectory(t);
        }
        TIFFClose(t);
        bytes = f.data.size();
        benchmark::DoNotOptimize(f.data.data());
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_LibtiffDirectoryWriter);

}  // namespace

BENCHMARK_MAIN();
