// Reading a three-page A4 300 dpi TIFF file from memory: our reader (page headers, strip
// readers, decoders) beside libtiff decoding the same strips in the same run, for 1-bit G4,
// 8-bit LZW with the horizontal predictor and without it (the LZW decoder alone), 8-bit JPEG
// and uncompressed RGB of the text page, and LZW with and without the predictor of the photo
// page in gray and in colour, where the strings are short. libtiff writes the files, so both
// read the same bytes. Each row reports MB/s of pixels delivered; the ratio (libtiff time /
// ours) is printed per coding at the end.
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../memory_tiff.h"
#include "ByteArrayInputStorage.h"
#include "RstOwnerPtr.h"
#include "RstReadTIFF.h"
#include "bench_pages.h"
#include "bench_ratio.h"
#include "bilevel_page.h"

namespace {

constexpr uint32_t kWidth = bilevel_page::kWidth, kHeight = bilevel_page::kHeight, kPages = 3;
constexpr uint32_t kRowsPerStrip = 64;

enum Coding {
    kG4,
    kLzwPredictor,
    kJpeg,
    kRaw,
    kLzw,
    kPhotoGrayLzw,
    kPhotoGrayLzwPredictor,
    kPhotoRgbLzw,
    kPhotoRgbLzwPredictor,
    kCodings
};
const char* const kNames[] = {"g4_1bit",        "lzw_predictor_8bit",        "jpeg_8bit",
                              "none_rgb",       "lzw_8bit",                  "lzw_photo_gray",
                              "lzw_predictor_photo_gray", "lzw_photo_rgb", "lzw_predictor_photo_rgb"};

bool is_photo(Coding c) { return c >= kPhotoGrayLzw; }
bool is_lzw(Coding c) { return c == kLzw || c == kLzwPredictor || is_photo(c); }
bool has_predictor(Coding c) {
    return c == kLzwPredictor || c == kPhotoGrayLzwPredictor || c == kPhotoRgbLzwPredictor;
}

struct Page {
    int bits, samples;
    std::vector<uint8_t> pixels;
    size_t row() const { return (size_t(kWidth) * bits * samples + 7) / 8; }
};

// The generated photo page (make_pages.py), in colour or as its luma.
Page photo_page(bool rgb) {
    const bench_pages::Page& photo = bench_pages::page("photo_300");
    Page p{8, rgb ? 3 : 1, {}};
    p.pixels.resize(p.row() * kHeight);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const uint8_t* px = photo.row(y) + 3 * x;
            uint8_t* to = p.pixels.data() + (size_t(y) * kWidth + x) * p.samples;
            if (rgb)
                std::memcpy(to, px, 3);
            else
                *to = uint8_t((77 * px[0] + 150 * px[1] + 29 * px[2]) >> 8);
        }
    return p;
}

// The text page, as bits, on a paper tone with a gradient, or in colour; the photo page.
Page make_page(Coding c) {
    if (is_photo(c)) return photo_page(c == kPhotoRgbLzw || c == kPhotoRgbLzwPredictor);
    const std::vector<uint8_t>& text = bilevel_page::page();
    const auto black = [&](uint32_t x, uint32_t y) { return (text[y * bilevel_page::kStride + x / 8] >> (7 - x % 8)) & 1; };
    if (c == kG4) return {1, 1, text};
    Page p{8, c == kRaw ? 3 : 1, {}};
    p.pixels.resize(p.row() * kHeight);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            for (int s = 0; s < p.samples; ++s)
                p.pixels[(size_t(y) * kWidth + x) * p.samples + s] =
                    black(x, y) ? uint8_t(20 + s * 30) : uint8_t(180 + (x + y * (s + 1)) % 70);
    return p;
}

// The three-page file of a coding, written by libtiff once.
const std::vector<uint8_t>& file(Coding c) {
    static std::map<int, std::vector<uint8_t>> files;
    auto it = files.find(c);
    if (it != files.end()) return it->second;
    const Page p = make_page(c);
    bench_tiff::MemFile f;
    TIFF* t = bench_tiff::mem_open(f, "w");
    std::vector<uint8_t> row(p.row());
    for (uint32_t i = 0; i < kPages; ++i) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kWidth);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, kHeight);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, p.bits);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, p.samples);
        TIFFSetField(t, TIFFTAG_COMPRESSION, c == kG4 ? COMPRESSION_CCITTFAX4
                                             : is_lzw(c)  ? COMPRESSION_LZW
                                             : c == kJpeg ? COMPRESSION_JPEG
                                                          : COMPRESSION_NONE);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, p.samples == 3 ? PHOTOMETRIC_RGB
                                             : p.bits == 1  ? PHOTOMETRIC_MINISWHITE
                                                            : PHOTOMETRIC_MINISBLACK);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kRowsPerStrip);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, 300.0);
        TIFFSetField(t, TIFFTAG_YRESOLUTION, 300.0);
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        if (has_predictor(c)) TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        if (c == kJpeg) TIFFSetField(t, TIFFTAG_JPEGQUALITY, 75);
        for (uint32_t y = 0; y < kHeight; ++y) {
            std::memcpy(row.data(), p.pixels.data() + row.size() * y, row.size());
            TIFFWriteScanline(t, row.data(), y, 0);
        }
        TIFFWriteDirectory(t);
    }
    TIFFClose(t);
    return files.emplace(c, f.data.vector()).first->second;
}

void BM_Ours(benchmark::State& state) {
    const Coding c = static_cast<Coding>(state.range(0));
    const std::vector<uint8_t>& bytes = file(c);
    size_t delivered = 0;
    for (auto _ : state) {
        delivered = 0;
        ByteArrayInputStorage storage(bytes.data(), static_cast<int>(bytes.size()));
        std::unique_ptr<RstReadTIFFHeader> first(RstReadTIFF::private_header(&storage, 0, kTIFFValidateTolerant));
        for (RstReadTIFFFXHeader* page = first.get(); page; page = page->next()) {
            RstOwnerPtr<RstRead> stage(RstReadTIFF::create(&storage, page));
            std::vector<uint8_t> line(static_cast<size_t>(stage->read_size()));
            int n;
            while ((n = stage->read(line.data())) > 0) delivered += static_cast<size_t>(n);
        }
        benchmark::DoNotOptimize(delivered);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(delivered));
}

void BM_Libtiff(benchmark::State& state) {
    const Coding c = static_cast<Coding>(state.range(0));
    const std::vector<uint8_t>& bytes = file(c);
    size_t delivered = 0;
    // The file is copied once: its bytes are only read, and a copy per round would time the
    // copy (a quarter of a gigabyte for the uncompressed pages) rather than libtiff.
    bench_tiff::MemFile f;
    f.data = bytes;
    for (auto _ : state) {
        delivered = 0;
        TIFF* t = bench_tiff::mem_open(f, "r");
        do {
            std::vector<uint8_t> line(static_cast<size_t>(TIFFScanlineSize(t)));
            uint32_t h = 0;
            TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
            for (uint32_t y = 0; y < h; ++y)
                if (TIFFReadScanline(t, line.data(), y, 0) == 1) delivered += line.size();
        } while (TIFFReadDirectory(t));
        TIFFClose(t);
        benchmark::DoNotOptimize(delivered);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(delivered));
}

}  // namespace

int main(int argc, char** argv) {
    TIFFSetWarningHandler(nullptr);
    std::vector<bench_ratio::Pair> pairs;
    for (int c = kG4; c < kCodings; ++c) {
        const std::string ours = std::string("BM_Ours/") + kNames[c], peer = std::string("BM_Libtiff/") + kNames[c];
        benchmark::RegisterBenchmark(ours.c_str(), BM_Ours)->Arg(c)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(peer.c_str(), BM_Libtiff)->Arg(c)->Unit(benchmark::kMillisecond);
        pairs.push_back({std::string("read ") + kNames[c], ours + "/" + std::to_string(c), peer + "/" + std::to_string(c)});
    }
    return bench_ratio::main(argc, argv, pairs);
}
