// CCITT MH (T.4 one-dimensional), MR (T.4 two-dimensional, K = 4) and MMR (T.6) encode and
// decode of the generated A4 pages (make_pages.py: text, Floyd-Steinberg and clustered-dot
// halftones, at 300 and 600 dpi): ours beside libtiff's Fax3/Fax4 codec on the same page, in
// one run. Ours decodes to packed rows, as libtiff's strip read does. The ratio lines at the
// end are libtiff's time / ours. Run with --benchmark_repetitions=5 on a shared machine.
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstring>
#include <string>
#include <vector>

#include "RstDecodeCCITT.h"
#include "RstDecodeRLE.h"
#include "RstEncodeCCITT.h"
#include "RstHeader.h"
#include "../memory_tiff.h"
#include "RstTestSources.h"
#include "bench_pages.h"
#include "bench_ratio.h"

namespace {

using bench_pages::Page;

const char* const kPages[] = {"text_300", "fs_300", "cluster_300", "text_600", "fs_600", "cluster_600"};
const char* const kCodecs[] = {"MH", "MR", "MMR"};
constexpr int kCodes[] = {RST_ENCODE_MH, RST_ENCODE_MR, RST_ENCODE_MMR};

RstRead* encoder(int codec, RstRead* src) {
    switch (codec) {
    case 0: return RstEncodeMH::create(src, nullptr);
    case 1: return RstEncodeMR::create(src, nullptr);
    default: return RstEncodeMMR::create(src, nullptr);
    }
}

RstRead* decoder(int codec, RstRead* src) {
    switch (codec) {
    case 0: return RstDecodeMH::create(src, nullptr);
    case 1: return RstDecodeMR::create(src, nullptr);
    default: return RstDecodeMMR::create(src, nullptr);
    }
}

std::vector<uint8_t> ours_encode(int codec, const Page& p) {
    RstRead* enc =
        encoder(codec, RstTestRowSource::create(rst_test_header(p.width, p.height, 1, 1), p.row(0), p.stride));
    std::vector<uint8_t> out, buf(size_t(enc->read_size()));
    for (int n; (n = enc->read(buf.data())) > 0;) out.insert(out.end(), buf.begin(), buf.begin() + n);
    enc->release();
    return out;
}

using bench_tiff::MemFile;
using bench_tiff::mem_open;

// Into f, whose room stays from one round to the next, as our storages keep theirs.
void libtiff_encode(int codec, const Page& p, MemFile& f) {
    TIFF* t = mem_open(f, "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, p.width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, p.height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, p.height);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 300.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 300.0f);  // K = 4 for two-dimensional T.4, as ours
    TIFFSetField(t, TIFFTAG_COMPRESSION, codec == 2 ? COMPRESSION_CCITTFAX4 : COMPRESSION_CCITTFAX3);
    if (codec < 2) TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, codec == 1 ? GROUP3OPT_2DENCODING : 0);
    for (uint32_t y = 0; y < p.height; ++y) TIFFWriteScanline(t, const_cast<uint8_t*>(p.row(y)), y);
    TIFFClose(t);
}

// range(0): page, range(1): codec.
void BM_Encode_Ours(benchmark::State& state) {
    const Page& p = bench_pages::page(kPages[state.range(0)]);
    size_t bytes = 0;
    for (auto _ : state) bytes = ours_encode(int(state.range(1)), p).size();
    state.counters["coded_bytes"] = double(bytes);
    state.SetLabel(std::string(kCodecs[state.range(1)]) + " " + kPages[state.range(0)]);
}

void BM_Encode_Libtiff(benchmark::State& state) {
    const Page& p = bench_pages::page(kPages[state.range(0)]);
    size_t bytes = 0;
    MemFile f;
    f.data.reserve(p.data.size());
    for (auto _ : state) {
        libtiff_encode(int(state.range(1)), p, f);
        bytes = f.data.size();
    }
    state.counters["file_bytes"] = double(bytes);
    state.SetLabel(std::string(kCodecs[state.range(1)]) + " " + kPages[state.range(0)]);
}

void BM_Decode_Ours(benchmark::State& state) {
    const Page& p = bench_pages::page(kPages[state.range(0)]);
    const int codec = int(state.range(1));
    const std::vector<uint8_t> code = ours_encode(codec, p);
    std::vector<uint8_t> image(size_t(p.stride) * p.height);
    for (auto _ : state) {
        const RstHeader coded = rst_test_header(p.width, p.height, 1, 1, kCodes[codec]);
        RstRead* dec = RstDecodeRLE::create(decoder(codec, RstTestChunkSource::create(coded, code.data(), code.size())));
        for (uint32_t y = 0; y < p.height && dec->read(image.data() + size_t(y) * p.stride) > 0; ++y) {
        }
        benchmark::DoNotOptimize(image.data());
        dec->release();
    }
    if (image != p.data) state.SkipWithError("decoded page differs");
    state.SetLabel(std::string(kCodecs[codec]) + " " + kPages[state.range(0)]);
}

void BM_Decode_Libtiff(benchmark::State& state) {
    const Page& p = bench_pages::page(kPages[state.range(0)]);
    MemFile f;
    libtiff_encode(int(state.range(1)), p, f);
    std::vector<uint8_t> image(size_t(p.stride) * p.height);
    for (auto _ : state) {
        TIFF* t = mem_open(f, "r");
        TIFFReadEncodedStrip(t, 0, image.data(), tsize_t(image.size()));
        benchmark::DoNotOptimize(image.data());
        TIFFClose(t);
    }
    if (image != p.data) state.SkipWithError("libtiff's decoded page differs");
    state.SetLabel(std::string(kCodecs[state.range(1)]) + " " + kPages[state.range(0)]);
}

void Rows(benchmark::internal::Benchmark* b) { b->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1, 2}})->Unit(benchmark::kMillisecond); }
BENCHMARK(BM_Encode_Ours)->Apply(Rows);
BENCHMARK(BM_Encode_Libtiff)->Apply(Rows);
BENCHMARK(BM_Decode_Ours)->Apply(Rows);
BENCHMARK(BM_Decode_Libtiff)->Apply(Rows);

}  // namespace

int main(int argc, char** argv) {
    std::vector<bench_ratio::Pair> pairs;
    for (const char* dir : {"Decode", "Encode"})
        for (int c = 0; c < 3; ++c)
            for (int p = 0; p < 6; ++p) {
                const std::string args = "/" + std::to_string(p) + "/" + std::to_string(c);
                pairs.push_back({std::string(kCodecs[c]) + " " + (dir[0] == 'D' ? "decode " : "encode ") + kPages[p] +
                                     " vs libtiff",
                                 std::string("BM_") + dir + "_Ours" + args, std::string("BM_") + dir + "_Libtiff" + args});
            }
    return bench_ratio::main(argc, argv, pairs);
}
