// Writing three A4 pages at 300 dpi into memory: our TIFF writer beside libtiff writing the same
// pages, in the same run, for 1-bit G4, 8-bit PackBits, RGB JPEG quality 75 (the text page and
// the photo page, RGB photometric, each side's file size and PSNR given) and uncompressed RGB.
// Each pair reports MB/s of pixels taken in; the ratio (libtiff time / ours, of each side's best
// CPU time over the repetitions) is printed per coding at the end.
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../memory_tiff.h"
#include "InputStorage.h"
#include "MemoryOutputStorage.h"
#include "RstCreateGuard.h"
#include "RstJPEGOption.h"
#include "RstTestSources.h"
#include "RstWriteTIFF.h"
#include "bench_pages.h"
#include "bench_ratio.h"
#include "bilevel_page.h"

namespace {

constexpr uint32_t kWidth = bilevel_page::kWidth, kHeight = bilevel_page::kHeight, kPages = 3;
// A multiple of 16, as libtiff's JPEG coder needs for its strips.
constexpr uint32_t kRowsPerStrip = 320;

enum Coding { kG4, kPackBits, kJpeg, kRaw, kJpegPhoto };

struct PageSet {
    int bits, samples;
    std::vector<uint8_t> pixels;
    size_t row() const { return (size_t(kWidth) * bits * samples + 7) / 8; }
};

// 1-bit: the text page (1 = black); 8-bit: the same text on a light paper tone; RGB: a
// colour gradient with the text in dark blue.
const PageSet& pages(Coding c) {
    static std::map<int, PageSet> sets;
    auto it = sets.find(c);
    if (it != sets.end()) return it->second;
    const std::vector<uint8_t>& text = bilevel_page::page();
    const auto black = [&](uint32_t x, uint32_t y) { return (text[y * bilevel_page::kStride + x / 8] >> (7 - x % 8)) & 1; };
    PageSet p;
    if (c == kJpegPhoto) {
        const bench_pages::Page& photo = bench_pages::page("photo_300");
        p = {8, 3, photo.data};
    } else if (c == kG4) {
        p = {1, 1, text};
    } else if (c == kPackBits) {
        p = {8, 1, std::vector<uint8_t>(size_t(kWidth) * kHeight)};
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) p.pixels[size_t(y) * kWidth + x] = black(x, y) ? 20 : 235;
    } else {
        p = {8, 3, std::vector<uint8_t>(size_t(kWidth) * kHeight * 3)};
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) {
                uint8_t* px = &p.pixels[(size_t(y) * kWidth + x) * 3];
                const bool b = black(x, y);
                px[0] = b ? 10 : uint8_t(200 + x * 50 / kWidth);
                px[1] = b ? 20 : uint8_t(210 + y * 40 / kHeight);
                px[2] = b ? 120 : 230;
            }
    }
    return sets.emplace(c, std::move(p)).first->second;
}

int encode_type(Coding c) {
    switch (c) {
    case kG4: return RST_ENCODE_MMR;
    case kPackBits: return RST_ENCODE_PACKBITS;
    case kJpeg:
    case kJpegPhoto: return RST_ENCODE_JPEG;
    default: return RST_ENCODE_RAW;
    }
}

bool is_jpeg(Coding c) { return c == kJpeg || c == kJpegPhoto; }

// The PSNR of a file's pages, as libtiff decodes them, against the pages given.
double psnr(const std::vector<uint8_t>& file, const PageSet& p) {
    bench_tiff::MemFile f;
    f.data = file;
    TIFF* t = bench_tiff::mem_open(f, "r");
    if (!t) return 0;
    double squares = 0;
    size_t samples = 0;
    std::vector<uint8_t> line(p.row());
    do {
        for (uint32_t y = 0; y < kHeight; ++y) {
            if (TIFFReadScanline(t, line.data(), y, 0) != 1) break;
            const uint8_t* want = p.pixels.data() + p.row() * y;
            for (size_t i = 0; i < line.size(); ++i) squares += double(line[i] - want[i]) * double(line[i] - want[i]);
            samples += line.size();
        }
    } while (TIFFReadDirectory(t));
    TIFFClose(t);
    return samples && squares > 0 ? 10 * std::log10(255.0 * 255.0 * double(samples) / squares) : 99;
}

void BM_Ours(benchmark::State& state) {
    const Coding c = static_cast<Coding>(state.range(0));
    const PageSet& p = pages(c);
    const RstEncodeJPEGOption jpeg(75, 0x11101110);
    const RstWriteTIFFOption option(300, 300, encode_type(c), kRowsPerStrip, is_jpeg(c) ? &jpeg : nullptr);
    size_t bytes = 0;
    std::vector<uint8_t> last;
    for (auto _ : state) {
        MemoryOutputStorage storage(8192);
        RstWriteTIFFMultiPageManager* m = RstWriteTIFFMultiPageManager::create(&storage, kPages, 0x4949);
        for (uint32_t i = 0; i < kPages; ++i) {
            RstWrite* w = RstWriteTIFF::create(
                RstTestRowSource::create(rst_test_header(kWidth, kHeight, p.bits, p.samples), p.pixels.data(), p.row()), m,
                &option);
            while (w->write() != 0) {
            }
            w->release();
        }
        m->dispose();
        bytes = static_cast<size_t>(storage.size());
        if (is_jpeg(c) && last.empty()) {
            state.PauseTiming();
            last.resize(bytes);
            std::unique_ptr<InputStorage> in(storage.input_storage());
            if (!in || in->read(last.data(), static_cast<int>(bytes)) != static_cast<int>(bytes)) last.clear();
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPages * int64_t(p.row() * kHeight));
    state.counters["file_bytes"] = double(bytes);
    if (is_jpeg(c)) state.counters["psnr_db"] = psnr(last, p);
}

void BM_Libtiff(benchmark::State& state) {
    const Coding c = static_cast<Coding>(state.range(0));
    const PageSet& p = pages(c);
    const uint16_t compression = c == kG4        ? COMPRESSION_CCITTFAX4
                                 : c == kPackBits ? COMPRESSION_PACKBITS
                                 : is_jpeg(c)     ? COMPRESSION_JPEG
                                                  : COMPRESSION_NONE;
    std::vector<uint8_t> row(p.row());
    size_t bytes = 0;
    // Room for the pages made once, as our storage reuses its chunks from round to round.
    bench_tiff::MemFile f;
    f.data.reserve(kPages * p.row() * kHeight + (size_t(1) << 20));
    for (auto _ : state) {
        TIFF* t = bench_tiff::mem_open(f, "w");
        for (uint32_t i = 0; i < kPages; ++i) {
            TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kWidth);
            TIFFSetField(t, TIFFTAG_IMAGELENGTH, kHeight);
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, p.bits);
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, p.samples);
            TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, p.samples == 3 ? PHOTOMETRIC_RGB
                                                 : p.bits == 1  ? PHOTOMETRIC_MINISWHITE
                                                                : PHOTOMETRIC_MINISBLACK);
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kRowsPerStrip);
            TIFFSetField(t, TIFFTAG_XRESOLUTION, 300.0);
            TIFFSetField(t, TIFFTAG_YRESOLUTION, 300.0);
            TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
            if (is_jpeg(c)) TIFFSetField(t, TIFFTAG_JPEGQUALITY, 75);
            for (uint32_t y = 0; y < kHeight; ++y) {
                std::memcpy(row.data(), p.pixels.data() + row.size() * y, row.size());
                TIFFWriteScanline(t, row.data(), y, 0);
            }
            TIFFWriteDirectory(t);
        }
        TIFFClose(t);
        bytes = f.data.size();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPages * int64_t(p.row() * kHeight));
    state.counters["file_bytes"] = double(bytes);
    if (is_jpeg(c)) state.counters["psnr_db"] = psnr(f.data.vector(), p);
}

const char* const kNames[] = {"g4_1bit", "packbits_8bit", "jpeg_q75_rgb", "none_rgb", "jpeg_q75_photo_rgb"};

}  // namespace

int main(int argc, char** argv) {
    TIFFSetWarningHandler(nullptr);
    std::vector<bench_ratio::Pair> pairs;
    for (int c = kG4; c <= kJpegPhoto; ++c) {
        const std::string ours = std::string("BM_Ours/") + kNames[c], peer = std::string("BM_Libtiff/") + kNames[c];
        benchmark::RegisterBenchmark(ours.c_str(), BM_Ours)->Arg(c)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(peer.c_str(), BM_Libtiff)->Arg(c)->Unit(benchmark::kMillisecond);
        pairs.push_back({std::string("write ") + kNames[c], ours + "/" + std::to_string(c), peer + "/" + std::to_string(c)});
    }
    return bench_ratio::main(argc, argv, pairs);
}
