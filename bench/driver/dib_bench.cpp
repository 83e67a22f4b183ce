// drvui's bitmap-file loader on an A4 300-dpi 24-bit BMP, plainly and turned gray, beside the
// raster library's BMP reader (its header record, then the rows read from a buffered file
// storage into memory) on the same file, in the same run; the ratio is the reader's time over
// the plain load's.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../raster/bench_ratio.h"
#include "BufferedFileInputStorage.h"
#include "RstReadBMPHeader.h"
#include "dib_file.h"
#include "win/plat.h"

namespace {

constexpr LONG kWidth = 2480, kHeight = 3508;  // A4 at 300 dpi

// The page, written once: a colour field, so the gray walk does real work.
const std::string& pagePath() {
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        const std::string p = std::string(tmp ? tmp : "/tmp") + "/m714e-dib-bench.bmp";
        const DWORD stride = DWORD(kWidth * 3 + 3) / 4 * 4, size = stride * DWORD(kHeight), off = 54;
        std::vector<BYTE> file(off + size);
        const DWORD total = DWORD(file.size());
        file[0] = 'B', file[1] = 'M';
        std::memcpy(&file[2], &total, 4);
        std::memcpy(&file[10], &off, 4);
        BITMAPINFOHEADER h{sizeof h, kWidth, kHeight, 1, 24, BI_RGB, size, 11811, 11811, 0, 0};
        std::memcpy(&file[14], &h, sizeof h);
        for (LONG y = 0; y < kHeight; ++y)
            for (LONG x = 0; x < kWidth; ++x) {
                BYTE* px = &file[off + size_t(y) * stride + size_t(x) * 3];
                px[0] = BYTE(x), px[1] = BYTE(y), px[2] = BYTE(x + y);
            }
        FILE* f = std::fopen(p.c_str(), "wb");
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
        return p;
    }();
    return path;
}

void load(benchmark::State& state, BOOL gray) {
    const std::u16string path = plat::fromUtf8(pagePath());
    Dib_SetGray(gray);
    for (auto _ : state) {
        HGLOBAL block = Dib_LoadFile(path.c_str());
        if (!block) {
            state.SkipWithError("the page did not load");
            break;
        }
        benchmark::DoNotOptimize(block);
        GlobalFree(block);
    }
    Dib_SetGray(FALSE);
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 3);
}

void BM_DibLoadPlain(benchmark::State& state) { load(state, FALSE); }
void BM_DibLoadGray(benchmark::State& state) { load(state, TRUE); }

void BM_RasterBmpReader(benchmark::State& state) {
    const std::string path = pagePath();
    for (auto _ : state) {
        BufferedFileInputStorage in;
        if (!in.open(path)) {
            state.SkipWithError("the page did not open");
            break;
        }
        RstReadBMPHeader header(&in);
        if (header.status <= 0) {
            state.SkipWithError("the raster library refused the page");
            break;
        }
        std::vector<BYTE> rows(header.image_size);
        size_t done = 0;
        while (done < rows.size()) {
            const int n = in.read(rows.data() + done, int(std::min<size_t>(rows.size() - done, 1 << 20)));
            if (n <= 0) break;
            done += size_t(n);
        }
        benchmark::DoNotOptimize(rows.data());
        in.close();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 3);
}

BENCHMARK(BM_DibLoadPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RasterBmpReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DibLoadGray)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_ratio::main(argc, argv,
                             {{"A4 300 dpi 24-bit BMP: raster library's reader / Dib_LoadFile", "BM_DibLoadPlain",
                               "BM_RasterBmpReader"},
                              {"the same, Dib_LoadFile turning it gray", "BM_DibLoadGray", "BM_RasterBmpReader"}});
}
