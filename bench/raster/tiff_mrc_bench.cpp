// The TIFF-MRC page of an A4 page at 300 dpi, text on a photograph and on flat colour: our
// three-layer split and TIFF-MRC write beside libtiff writing the same RGB page as one plain
// JPEG TIFF (what `tiffcp -c jpeg` does) and beside `tiffcp -c jpeg` itself, in the same run.
// Each reports MB/s of pixels taken in; the in-process rows the most heap their own work held
// at once (heap_peak_mib, the page they read not counted) and the process's peak resident set
// after them, the tiffcp row its process's peak resident set. The ratios (peer time / ours)
// are printed at the end.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tiffio.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../memory_tiff.h"
#include "MemoryOutputStorage.h"
#include "RstCreateGuard.h"
#include "RstJPEGOption.h"
#include "RstTestSources.h"
#include "RstWriteTIFFMRC.h"
#include "bench_ratio.h"
#include "bilevel_page.h"
#include "text_photo_page.h"

// The heap's high-water mark: every allocation of the process (ours, libtiff's, the C++
// runtime's) passes through these, so a row can report the most its own work held at once.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace heap {

std::atomic<int64_t> live{0}, peak{0};

void* taken(void* p) {
    if (p) {
        const int64_t now = live += int64_t(malloc_usable_size(p));
        int64_t seen = peak.load();
        while (now > seen && !peak.compare_exchange_weak(seen, now)) {
        }
    }
    return p;
}

void given_back(void* p) {
    if (p) live -= int64_t(malloc_usable_size(p));
}

// The bytes held at most since the mark was set, above what was held when it was.
struct Mark {
    int64_t base = (peak.store(live.load()), live.load());
    double mib() const { return double(peak.load() - base) / (1024.0 * 1024.0); }
};

}  // namespace heap

extern "C" {
void* malloc(size_t n) { return heap::taken(__libc_malloc(n)); }
void* calloc(size_t n, size_t size) { return heap::taken(__libc_calloc(n, size)); }
void* realloc(void* p, size_t n) {
    heap::given_back(p);
    return heap::taken(__libc_realloc(p, n));
}
void* memalign(size_t alignment, size_t n) { return heap::taken(__libc_memalign(alignment, n)); }
void* aligned_alloc(size_t alignment, size_t n) { return heap::taken(__libc_memalign(alignment, n)); }
int posix_memalign(void** out, size_t alignment, size_t n) {
    void* p = heap::taken(__libc_memalign(alignment, n));
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void free(void* p) {
    heap::given_back(p);
    __libc_free(p);
}
}

namespace {

constexpr uint32_t kWidth = bilevel_page::kWidth, kHeight = bilevel_page::kHeight;
using text_photo_page::page;
constexpr uint32_t kRowsPerStrip = 512;

// FNV-1a over the file, so that a change meant to keep the output shows that it did.
uint32_t file_hash(const RstByteBuffer& b) {
    uint32_t h = 2166136261u;
    for (int i = 0, left = b.size(); i < b.chunk_count() && left > 0; ++i, left -= b.chunk_size())
        for (int k = 0; k < std::min(left, b.chunk_size()); ++k) h = (h ^ b.chunk(i)[k]) * 16777619u;
    return h;
}

double peak_mib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// The RGB page as one TIFF directory of 512-row strips, closed after it; false without a file.
bool write_page(TIFF* t, uint16_t compression, std::vector<uint8_t>& row) {
    if (!t) return false;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kRowsPerStrip);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 300.0);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 300.0);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (compression == COMPRESSION_JPEG) TIFFSetField(t, TIFFTAG_JPEGQUALITY, 75);
    for (uint32_t y = 0; y < kHeight; ++y) {
        std::memcpy(row.data(), page().data() + row.size() * y, row.size());
        TIFFWriteScanline(t, row.data(), y, 0);
    }
    TIFFWriteDirectory(t);
    TIFFClose(t);
    return true;
}

void BM_OursTIFFMRC(benchmark::State& state) {
    (void)page();
    const RstEncodeJPEGOption jpeg(75, RstJPEGTypes::kSampling444);
    const RstWriteTIFFMRCOption option(0, 300, 300, kRowsPerStrip, nullptr, &jpeg, &jpeg, 2, 1);
    size_t bytes = 0;
    double held = 0;
    uint32_t hash = 0;
    for (auto _ : state) {
        const heap::Mark mark;
        MemoryOutputStorage storage(8192);
        RstWriteTIFFMultiPageManager* m = RstWriteTIFFMultiPageManager::create(&storage, 1, 0x4949);
        RstWrite* w = RstWriteTIFFMRC::create(
            RstTestRowSource::create(rst_test_header(kWidth, kHeight, 8, 3), page().data(), size_t(kWidth) * 3), m, &option);
        while (w->write() != 0) {
        }
        w->release();
        m->dispose();
        bytes = size_t(storage.size());
        hash = file_hash(*storage.block());
        held = std::max(held, mark.mib());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page().size()));
    state.counters["file_bytes"] = double(bytes);
    state.counters["heap_peak_mib"] = held;
    std::printf("TIFF-MRC file: %zu bytes, FNV-1a %08x\n", bytes, unsigned(hash));
    state.counters["peak_rss_mib"] = peak_mib();
}

void BM_LibtiffJPEG(benchmark::State& state) {
    const std::vector<uint8_t>& p = page();
    bench_tiff::MemFile f;
    f.data.reserve(p.size() + (size_t(1) << 20));
    size_t bytes = 0;
    std::vector<uint8_t> row(size_t(kWidth) * 3);
    double held = 0;
    for (auto _ : state) {
        const heap::Mark mark;
        write_page(bench_tiff::mem_open(f, "w"), COMPRESSION_JPEG, row);
        bytes = f.data.size();
        held = std::max(held, mark.mib());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p.size()));
    state.counters["file_bytes"] = double(bytes);
    state.counters["heap_peak_mib"] = held;
    state.counters["peak_rss_mib"] = peak_mib();
}

// `tiffcp -c jpeg` itself on the page stored as an uncompressed TIFF, started once a round:
// its wall time and the peak resident set of its process, which holds its binary and libraries
// besides its buffers.
void BM_TiffcpJPEG(benchmark::State& state) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string dir = tmp && *tmp ? tmp : "/tmp";
    const std::string in = dir + "/m714e-tiff-mrc-bench-page.tif", out = dir + "/m714e-tiff-mrc-bench-jpeg.tif";
    std::vector<uint8_t> row(size_t(kWidth) * 3);
    if (!write_page(TIFFOpen(in.c_str(), "w"), COMPRESSION_NONE, row)) {
        state.SkipWithError("the page cannot be written");
        return;
    }
    const std::string rows = std::to_string(kRowsPerStrip);
    std::vector<std::string> args = {"tiffcp", "-c", "jpeg:75", "-r", rows, in, out};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    double peak = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawnp(&pid, "tiffcp", nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("tiffcp cannot be started");
            break;
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("tiffcp failed");
            break;
        }
        peak = std::max(peak, double(usage.ru_maxrss) / 1024.0);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page().size()));
    state.counters["peak_rss_mib"] = peak;
    std::remove(in.c_str());
    std::remove(out.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    TIFFSetWarningHandler(nullptr);
    // The peer first, so that the peak it reports is its own and ours comes after it.
    benchmark::RegisterBenchmark("BM_LibtiffJPEG", BM_LibtiffJPEG)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_TiffcpJPEG", BM_TiffcpJPEG)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_OursTIFFMRC", BM_OursTIFFMRC)->Unit(benchmark::kMillisecond);
    return bench_ratio::main(argc, argv,
                             {{"A4 300 dpi page: three-layer TIFF-MRC vs one JPEG TIFF", "BM_OursTIFFMRC", "BM_LibtiffJPEG"},
                              {"the same vs tiffcp -c jpeg (wall time)", "BM_OursTIFFMRC", "BM_TiffcpJPEG/manual_time"}});
}
