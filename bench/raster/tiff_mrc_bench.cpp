// The TIFF-MRC page of an A4 page at 300 dpi, text on a photograph and on flat colour: our
// three-layer split and TIFF-MRC write beside libtiff writing the same RGB page as one plain
// JPEG TIFF (what `tiffcp -c jpeg` does), in the same run. Each reports MB/s of pixels taken
// in and the process's peak resident set after it; the ratio (libtiff time / ours) is printed
// at the end.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "../memory_tiff.h"
#include "MemoryOutputStorage.h"
#include "RstCreateGuard.h"
#include "RstJPEGOption.h"
#include "RstTestSources.h"
#include "RstWriteTIFFMRC.h"
#include "bench_ratio.h"
#include "bilevel_page.h"

namespace {

constexpr uint32_t kWidth = bilevel_page::kWidth, kHeight = bilevel_page::kHeight;
constexpr uint32_t kRowsPerStrip = 512;

// The upper half a photograph (smooth colour with fine grain), the lower half flat colour,
// the text page in black and dark blue over both.
const std::vector<uint8_t>& page() {
    static const std::vector<uint8_t> p = [] {
        std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
        const std::vector<uint8_t>& text = bilevel_page::page();
        uint32_t grain = 12345;
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) {
                uint8_t* px = &rgb[(size_t(y) * kWidth + x) * 3];
                grain = grain * 1103515245 + 12345;
                const int g = int(grain >> 28) - 8;
                if (y < kHeight / 2) {
                    const double u = double(x) / kWidth, v = double(y) / kHeight;
                    px[0] = uint8_t(std::clamp(120 + 80 * std::sin(5 * u + v) + g, 0.0, 255.0));
                    px[1] = uint8_t(std::clamp(110 + 60 * std::cos(3 * v + u) + g, 0.0, 255.0));
                    px[2] = uint8_t(std::clamp(100 + 70 * std::sin(4 * u) + g, 0.0, 255.0));
                } else {
                    px[0] = 220, px[1] = 200, px[2] = 150;
                }
                if ((text[y * bilevel_page::kStride + x / 8] >> (7 - x % 8)) & 1) {
                    const bool blue = (y / 50) % 2;
                    px[0] = blue ? 20 : 10, px[1] = blue ? 30 : 10, px[2] = blue ? 140 : 10;
                }
            }
        return rgb;
    }();
    return p;
}

double peak_mib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

void BM_OursTIFFMRC(benchmark::State& state) {
    (void)page();
    const RstEncodeJPEGOption jpeg(75, RstJPEGTypes::kSampling444);
    const RstWriteTIFFMRCOption option(0, 300, 300, kRowsPerStrip, nullptr, &jpeg, &jpeg, 2, 1);
    size_t bytes = 0;
    for (auto _ : state) {
        MemoryOutputStorage storage(8192);
        RstWriteTIFFMultiPageManager* m = RstWriteTIFFMultiPageManager::create(&storage, 1, 0x4949);
        RstWrite* w = RstWriteTIFFMRC::create(
            RstTestRowSource::create(rst_test_header(kWidth, kHeight, 8, 3), page().data(), size_t(kWidth) * 3), m, &option);
        while (w->write() != 0) {
        }
        w->release();
        m->dispose();
        bytes = size_t(storage.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page().size()));
    state.counters["file_bytes"] = double(bytes);
    state.counters["peak_rss_mib"] = peak_mib();
}

void BM_LibtiffJPEG(benchmark::State& state) {
    const std::vector<uint8_t>& p = page();
    bench_tiff::MemFile f;
    f.data.reserve(p.size() + (size_t(1) << 20));
    size_t bytes = 0;
    std::vector<uint8_t> row(size_t(kWidth) * 3);
    for (auto _ : state) {
        TIFF* t = bench_tiff::mem_open(f, "w");
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kWidth);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, kHeight);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kRowsPerStrip);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, 300.0);
        TIFFSetField(t, TIFFTAG_YRESOLUTION, 300.0);
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(t, TIFFTAG_JPEGQUALITY, 75);
        for (uint32_t y = 0; y < kHeight; ++y) {
            std::memcpy(row.data(), p.data() + row.size() * y, row.size());
            TIFFWriteScanline(t, row.data(), y, 0);
        }
        TIFFWriteDirectory(t);
        TIFFClose(t);
        bytes = f.data.size();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p.size()));
    state.counters["file_bytes"] = double(bytes);
    state.counters["peak_rss_mib"] = peak_mib();
}

}  // namespace

int main(int argc, char** argv) {
    TIFFSetWarningHandler(nullptr);
    // The peer first, so that the peak it reports is its own and ours comes after it.
    benchmark::RegisterBenchmark("BM_LibtiffJPEG", BM_LibtiffJPEG)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_OursTIFFMRC", BM_OursTIFFMRC)->Unit(benchmark::kMillisecond);
    return bench_ratio::main(argc, argv, {{"A4 300 dpi page: three-layer TIFF-MRC vs one JPEG TIFF", "BM_OursTIFFMRC", "BM_LibtiffJPEG"}});
}
