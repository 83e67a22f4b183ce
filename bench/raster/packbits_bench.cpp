// PackBits rows of the generated A4 pages (make_pages.py): 1-bit pages (text, Floyd-Steinberg
// and clustered-dot halftones, 300 and 600 dpi) and two 8-bit gray pages at 300 dpi (the text
// on a light paper tone, and the photo's gray), coded and decoded row by row by our stages
// beside libtiff's PackBits codec over a memory TIFF, one strip, in one run. Both sides decode
// the same bytes (ours, written to libtiff's strip raw) and both decoded pages are checked
// against the page. The ratio lines at the end are libtiff's time / ours.
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../memory_tiff.h"
#include "RstHeader.h"
#include "RstPackBits.h"
#include "RstTestSources.h"
#include "bench_pages.h"
#include "bench_ratio.h"

namespace {

using bench_pages::Page;

const char* const kPages[] = {"text_300",  "fs_300",  "cluster_300",    "text_600",
                              "fs_600",    "cluster_600", "gray_text_300", "gray_photo_300"};
constexpr int kPageCount = sizeof(kPages) / sizeof(kPages[0]);

struct Sheet {
    const Page* page;
    int bits;
};

// The gray pages come from the generated ones: the text at 20 on 235, and the photo's luma.
const Page& gray_page(const std::string& name) {
    static std::map<std::string, Page> made;
    auto it = made.find(name);
    if (it != made.end()) return it->second;
    Page g;
    if (name == "gray_text_300") {
        const Page& t = bench_pages::page("text_300");
        g.width = t.width, g.height = t.height, g.stride = t.width;
        g.data.resize(size_t(g.stride) * g.height);
        for (uint32_t y = 0; y < g.height; ++y)
            for (uint32_t x = 0; x < g.width; ++x)
                g.data[size_t(y) * g.stride + x] = (t.row(y)[x / 8] >> (7 - x % 8)) & 1 ? 20 : 235;
    } else {
        const Page& p = bench_pages::page("photo_300");
        g.width = p.width, g.height = p.height, g.stride = p.width;
        g.data.resize(size_t(g.stride) * g.height);
        for (uint32_t y = 0; y < g.height; ++y)
            for (uint32_t x = 0; x < g.width; ++x) {
                const uint8_t* px = p.row(y) + 3 * x;
                g.data[size_t(y) * g.stride + x] = uint8_t((77 * px[0] + 150 * px[1] + 29 * px[2]) >> 8);
            }
    }
    return made.emplace(name, std::move(g)).first->second;
}

Sheet sheet(int i) {
    const std::string name = kPages[i];
    if (name.rfind("gray", 0) == 0) return {&gray_page(name), 8};
    return {&bench_pages::page(name), 1};
}

// A sheet's header; eight-bit sheets are gray.
RstHeader header_of(const Sheet& s, int encode = RST_ENCODE_RAW) {
    return rst_test_header(s.page->width, s.page->height, s.bits, 1, encode);
}

void ours_encode(const Sheet& s, std::vector<uint8_t>& out) {
    RstRead* enc = RstPackBits::create(RstTestRowSource::create(header_of(s), s.page->row(0), s.page->stride));
    std::vector<uint8_t> row(size_t(enc->read_size()));
    out.clear();
    for (int n; (n = enc->read(row.data())) > 0;) out.insert(out.end(), row.begin(), row.begin() + n);
    enc->release();
}

using bench_tiff::MemFile;
using bench_tiff::mem_open;

TIFF* open_page(MemFile& f, const Sheet& s) {
    TIFF* t = mem_open(f, "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, s.page->width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, s.page->height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, s.bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, s.bits == 1 ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, s.page->height);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
    return t;
}

void BM_Encode_Ours(benchmark::State& state) {
    const Sheet s = sheet(int(state.range(0)));
    std::vector<uint8_t> out;
    out.reserve(s.page->data.size() * 2);
    for (auto _ : state) {
        ours_encode(s, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["coded_bytes"] = double(out.size());
    state.SetLabel(kPages[state.range(0)]);
}

// libtiff codes the strip a row at a time, as ours does.
void BM_Encode_Libtiff(benchmark::State& state) {
    const Sheet s = sheet(int(state.range(0)));
    std::vector<uint8_t> page = s.page->data;  // libtiff may scribble on what it codes
    size_t bytes = 0;
    MemFile f;
    f.data.reserve(page.size() * 2);
    for (auto _ : state) {
        TIFF* t = open_page(f, s);
        TIFFWriteEncodedStrip(t, 0, page.data(), tmsize_t(page.size()));
        TIFFClose(t);
        bytes = f.data.size();
    }
    state.counters["file_bytes"] = double(bytes);
    state.SetLabel(kPages[state.range(0)]);
}

void BM_Decode_Ours(benchmark::State& state) {
    const Sheet s = sheet(int(state.range(0)));
    std::vector<uint8_t> code;
    ours_encode(s, code);
    std::vector<uint8_t> image(s.page->data.size());
    for (auto _ : state) {
        RstRead* dec =
            RstUnPackBits::create(RstTestChunkSource::create(header_of(s, RST_ENCODE_PACKBITS), code.data(), code.size()));
        for (uint32_t y = 0; y < s.page->height && dec->read(image.data() + size_t(y) * s.page->stride) > 0; ++y) {
        }
        benchmark::DoNotOptimize(image.data());
        dec->release();
    }
    if (image != s.page->data) state.SkipWithError("decoded page differs");
    state.SetLabel(kPages[state.range(0)]);
}

void BM_Decode_Libtiff(benchmark::State& state) {
    const Sheet s = sheet(int(state.range(0)));
    std::vector<uint8_t> code;
    ours_encode(s, code);
    MemFile f;
    TIFF* w = open_page(f, s);
    TIFFWriteRawStrip(w, 0, code.data(), tmsize_t(code.size()));
    TIFFClose(w);
    std::vector<uint8_t> image(s.page->data.size());
    for (auto _ : state) {
        TIFF* t = mem_open(f, "r");
        TIFFReadEncodedStrip(t, 0, image.data(), tsize_t(image.size()));
        benchmark::DoNotOptimize(image.data());
        TIFFClose(t);
    }
    if (image != s.page->data) state.SkipWithError("libtiff's decoded page differs");
    state.SetLabel(kPages[state.range(0)]);
}

void Pages(benchmark::internal::Benchmark* b) { b->DenseRange(0, kPageCount - 1)->Unit(benchmark::kMillisecond); }
BENCHMARK(BM_Encode_Ours)->Apply(Pages);
BENCHMARK(BM_Encode_Libtiff)->Apply(Pages);
BENCHMARK(BM_Decode_Ours)->Apply(Pages);
BENCHMARK(BM_Decode_Libtiff)->Apply(Pages);

}  // namespace

int main(int argc, char** argv) {
    std::vector<bench_ratio::Pair> pairs;
    for (const char* dir : {"Encode", "Decode"})
        for (int p = 0; p < kPageCount; ++p) {
            const std::string arg = "/" + std::to_string(p);
            pairs.push_back({std::string("PackBits ") + (dir[0] == 'E' ? "encode " : "decode ") + kPages[p] + " vs libtiff",
                             std::string("BM_") + dir + "_Ours" + arg, std::string("BM_") + dir + "_Libtiff" + arg});
        }
    return bench_ratio::main(argc, argv, pairs);
}
