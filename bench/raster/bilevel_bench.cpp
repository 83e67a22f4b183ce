// G4 (T.6) encode and decode of an A4 page of text at 300 dpi: ours beside libtiff's, in the
// same run, over the same page.
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstring>
#include <random>
#include <vector>

#include "RstDecodeCCITT.h"
#include "RstDecodeRLE.h"
#include "RstEncodeCCITT.h"
#include "RstHeader.h"
#include "../memory_tiff.h"
#include "bilevel_page.h"

namespace {

using bilevel_page::kHeight;
using bilevel_page::kStride;
using bilevel_page::kWidth;
using bilevel_page::page;

class PageSource : public RstRead {
public:
    void header(RstHeader& h) override {
        h.width = kWidth;
        h.height = kHeight;
        h.bits_per_sample = 1;
        h.samples_per_pixel = 1;
        h.encode_type = RST_ENCODE_RAW;
        h.color_type = RstColorType::gray_reverse();
    }
    int read(unsigned char* buf) override {
        if (y_ >= kHeight) return 0;
        std::memcpy(buf, page().data() + size_t(y_++) * kStride, kStride);
        return int(kStride);
    }
    void reset() override { y_ = 0; }
    int read_size() override { return int(kStride); }

private:
    uint32_t y_ = 0;
};

class BytesSource : public RstRead {
public:
    explicit BytesSource(const std::vector<uint8_t>& d) : d_(d) {}
    void header(RstHeader& h) override {
        h.width = kWidth;
        h.height = kHeight;
        h.bits_per_sample = 1;
        h.samples_per_pixel = 1;
        h.encode_type = RST_ENCODE_MMR;
        h.color_type = RstColorType::gray_reverse();
    }
    int read(unsigned char* buf) override {
        size_t n = std::min<size_t>(1024, d_.size() - pos_);
        if (n) std::memcpy(buf, d_.data() + pos_, n);
        pos_ += n;
        return int(n);
    }
    void reset() override { pos_ = 0; }
    int read_size() override { return 1024; }

private:
    const std::vector<uint8_t>& d_;
    size_t pos_ = 0;
};

std::vector<uint8_t> our_g4() {
    RstRead* enc = RstEncodeMMR::create(new PageSource, nullptr);
    std::vector<uint8_t> out, buf(size_t(enc->read_size()));
    for (int n; (n = enc->read(buf.data())) > 0;) out.insert(out.end(), buf.begin(), buf.begin() + n);
    enc->release();
    return out;
}

using bench_tiff::MemFile;
using bench_tiff::mem_open;

MemFile libtiff_g4() {
    MemFile f;
    TIFF* t = mem_open(f, "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kHeight);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    for (uint32_t y = 0; y < kHeight; ++y)
        TIFFWriteScanline(t, const_cast<uint8_t*>(page().data() + size_t(y) * kStride), y);
    TIFFClose(t);
    return f;
}

void BM_G4Encode_Ours(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) bytes = our_g4().size();
    state.counters["coded_bytes"] = double(bytes);
    state.SetItemsProcessed(int64_t(state.iterations()) * kHeight);
}

void BM_G4Encode_Libtiff(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) bytes = libtiff_g4().data.size();
    state.counters["file_bytes"] = double(bytes);
    state.SetItemsProcessed(int64_t(state.iterations()) * kHeight);
}

void BM_G4Decode_Ours(benchmark::State& state) {
    const std::vector<uint8_t> strip = our_g4();
    std::vector<uint8_t> line(kStride);
    for (auto _ : state) {
        RstRead* dec = RstDecodeRLE::create(RstDecodeMMR::create(new BytesSource(strip), nullptr));
        while (dec->read(line.data()) > 0) benchmark::DoNotOptimize(line.data());
        dec->release();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kHeight);
}

void BM_G4Decode_Libtiff(benchmark::State& state) {
    MemFile f = libtiff_g4();
    std::vector<uint8_t> image(size_t(kStride) * kHeight);
    for (auto _ : state) {
        TIFF* t = mem_open(f, "r");
        TIFFReadEncodedStrip(t, 0, image.data(), tsize_t(image.size()));
        benchmark::DoNotOptimize(image.data());
        TIFFClose(t);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kHeight);
}

BENCHMARK(BM_G4Encode_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_G4Encode_Libtiff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_G4Decode_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_G4Decode_Libtiff)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
