// Baseline JPEG encoding of an A4 page at 300 dpi, quality 75: RGB in 4:4:4 and 4:2:0, and
// gray. Our codec beside libjpeg-turbo's encoder (libjpeg62-turbo) in the same run, with the
// same quality, sampling, Annex K tables and one restart interval per MCU row. Decoding of the
// same page (RGB q75 4:2:0, baseline and progressive, and at 1/8 scale) to RGB rows beside
// libjpeg-turbo's decoder with its fast integer transform and replicated chroma, as our
// decoder does. Ours runs twice, with the kernels the processor allows and with the portable
// ones, whose bytes must be the same; the rows run interleaved in random order, repeated, and
// end with the ratios. Run once as is and once with JSIMD_FORCENONE=1 for libjpeg-turbo's
// portable path.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "ByteArrayInputStorage.h"
#include "RstColorType.h"
#include "RstOwnerPtr.h"
#include "RstReadJPEG.h"
#include "bench_ratio.h"
#include "jpeg_block_kernels.h"
#include "jpeg_codec.h"
#include "jpeg_decode_kernels.h"
#include "jpeg_decoder.h"

namespace {

constexpr uint32_t kWidth = 2480, kHeight = 3508;

using Bytes = std::vector<uint8_t>;

// A scanned-photo-like page: smooth shading, edges and a little noise, the same for both.
const Bytes& page(int components) {
    static Bytes rgb, gray;
    Bytes& p = components == 3 ? rgb : gray;
    if (!p.empty()) return p;
    p.resize(size_t(kWidth) * kHeight * components);
    uint32_t state = 12345;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            for (int c = 0; c < components; ++c) {
                state = state * 1664525u + 1013904223u;
                const double base = 128 + 80 * std::sin(x / (37.0 + 11 * c)) * std::cos(y / (53.0 + 7 * c));
                const int edge = ((x / 160 + y / 120) % 2) ? 30 : -30;
                const int v = int(base) + edge + int((state >> 27) % 9) - 4;
                p[(size_t(y) * kWidth + x) * components + c] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
            }
    return p;
}

struct Sink {
    Bytes bytes;
    size_t at = 0;
};

int put_byte(void* u, int v) {
    Sink* s = static_cast<Sink*>(u);
    if (s->at >= s->bytes.size()) s->bytes.resize(s->bytes.size() * 2 + 1);
    s->bytes[s->at++] = uint8_t(v);
    return 1;
}
int32_t write_block(void* u, const uint8_t* b, int32_t n) {
    Sink* s = static_cast<Sink*>(u);
    if (s->at + size_t(n) > s->bytes.size()) s->bytes.resize((s->at + size_t(n)) * 2);
    std::memcpy(s->bytes.data() + s->at, b, size_t(n));
    s->at += size_t(n);
    return n;
}
int64_t tell(void* u) { return int64_t(static_cast<Sink*>(u)->at); }
int seek(void* u, int64_t p) {
    static_cast<Sink*>(u)->at = size_t(p);
    return 0;
}

size_t ours(int components, int kind, Sink& sink) {
    static const JpegCodecOutputOps ops = {put_byte, write_block, tell, seek};
    sink.at = 0;
    int status = 0;
    JpegCodecContext* c = JpegCodec_CreateEncoder(&ops, nullptr, nullptr, &sink, kWidth, kHeight, 300, 300,
                                                  components, kind, 75, components == 3, nullptr, nullptr, &status);
    JpegCodec_StartEncoder(c);
    const Bytes& p = page(components);
    for (uint32_t y = 0; y < kHeight; ++y) JpegCodec_WriteRow(c, p.data() + size_t(y) * kWidth * components);
    JpegCodec_CloseEncoder(c);
    return sink.at;
}

size_t turbo(int components, int h, int v, Bytes& out) {
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* buffer = out.data();
    unsigned long size = out.size();
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = kWidth;
    info.image_height = kHeight;
    info.input_components = components;
    info.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 75, TRUE);
    info.restart_in_rows = 1;
    if (components == 3) {
        info.comp_info[0].h_samp_factor = h;
        info.comp_info[0].v_samp_factor = v;
    }
    jpeg_start_compress(&info, TRUE);
    const Bytes& p = page(components);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(p.data() + size_t(info.next_scanline) * kWidth * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const size_t n = size;
    if (buffer != out.data()) free(buffer);
    return n;
}

void report(benchmark::State& state, int components, size_t bytes) {
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * components);
    state.counters["jpeg_bytes"] = double(bytes);
}

// Our file of the page with the portable kernels, to hold every other build's to.
const Bytes& portable_file(int components, int kind) {
    static Bytes files[2][4];
    Bytes& f = files[components == 3][kind];
    if (f.empty()) {
        Sink sink;
        sink.bytes.resize(16 << 20);
        jpeg_force_portable_kernels(true);
        f.assign(sink.bytes.begin(), sink.bytes.begin() + ptrdiff_t(ours(components, kind, sink)));
        jpeg_force_portable_kernels(false);
    }
    return f;
}

void BM_Ours(benchmark::State& state, int components, int kind, bool portable) {
    page(components);
    const Bytes& want = portable_file(components, kind);
    Sink sink;
    sink.bytes.resize(16 << 20);
    jpeg_force_portable_kernels(portable);
    size_t n = 0;
    for (auto _ : state) benchmark::DoNotOptimize(n = ours(components, kind, sink));
    jpeg_force_portable_kernels(false);
    if (n != want.size() || !std::equal(want.begin(), want.end(), sink.bytes.begin()))
        state.SkipWithError("the file differs from the portable kernels' file");
    report(state, components, n);
}

void BM_Turbo(benchmark::State& state, int components, int h, int v) {
    page(components);
    Bytes out(32 << 20);
    size_t n = 0;
    for (auto _ : state) benchmark::DoNotOptimize(n = turbo(components, h, v, out));
    report(state, components, n);
}

BENCHMARK_CAPTURE(BM_Ours, rgb_444, 3, 0, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ours, rgb_444_portable, 3, 0, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Turbo, rgb_444, 3, 1, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ours, rgb_420, 3, 2, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ours, rgb_420_portable, 3, 2, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Turbo, rgb_420, 3, 2, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ours, gray, 1, 0, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ours, gray_portable, 1, 0, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Turbo, gray, 1, 1, 1)->Unit(benchmark::kMillisecond);

// The page as libjpeg-turbo codes it, baseline or progressive, q75 4:2:0.
const Bytes& coded_page(bool progressive) {
    static Bytes coded[2];
    Bytes& b = coded[progressive];
    if (!b.empty()) return b;
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = kWidth;
    info.image_height = kHeight;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 75, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    const Bytes& p = page(3);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(p.data() + size_t(info.next_scanline) * kWidth * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    b.assign(buffer, buffer + size);
    free(buffer);
    return b;
}

struct Source {
    const Bytes* bytes;
    size_t at;
};
int src_get(void* u) {
    auto* s = static_cast<Source*>(u);
    return s->at < s->bytes->size() ? (*s->bytes)[s->at++] : -1;
}
int32_t src_read(void* u, uint8_t* b, int32_t n) {
    auto* s = static_cast<Source*>(u);
    const size_t k = std::min(size_t(n), s->bytes->size() - s->at);
    std::memcpy(b, s->bytes->data() + s->at, k);
    s->at += k;
    return int32_t(k);
}

// Every row of the page, or of the part that ends where pixels stops.
uint32_t decode_ours(const Bytes& jpeg, int scale, Bytes& row, Bytes* pixels = nullptr) {
    static const JpegCodecInputOps ops = {src_get, src_read, nullptr, nullptr};
    Source src{&jpeg, 0};
    int status = 0;
    JpegCodecContext* d = JpegCodec_CreateDecoder(&ops, nullptr, nullptr, &src, kJpegModeRGB, 0xFFFF, 0,
                                                  int64_t(jpeg.size()), scale, 0, &status);
    JpegCodec_ReadHeaders(d);
    JpegDecoderInfo info;
    JpegCodec_DecoderInfo(d, &info);
    for (uint32_t y = 0; y < info.height; ++y) {
        JpegCodec_ReadRow(d, row.data());
        if (pixels) pixels->insert(pixels->end(), row.begin(), row.begin() + ptrdiff_t(info.width) * 3);
    }
    JpegCodec_DestroyDecoder(d);
    return info.height;
}

uint32_t decode_turbo(const Bytes& jpeg, int scale, Bytes& row) {
    jpeg_decompress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), jpeg.size());
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    info.scale_num = 1;
    info.scale_denom = unsigned(scale);
    jpeg_start_decompress(&info);
    JSAMPROW r = row.data();
    while (info.output_scanline < info.output_height) jpeg_read_scanlines(&info, &r, 1);
    const uint32_t h = info.output_height;
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return h;
}

void BM_DecodeOurs(benchmark::State& state, bool progressive, int scale, bool portable) {
    const Bytes& jpeg = coded_page(progressive);
    Bytes row(size_t(kWidth) * 3);
    Bytes pixels[2];
    for (int p = 0; p < 2; ++p) {
        jpeg_force_portable_decode_kernels(p == 1);
        decode_ours(jpeg, scale, row, &pixels[p]);
    }
    jpeg_force_portable_decode_kernels(false);
    if (pixels[0] != pixels[1]) state.SkipWithError("the pixels differ from the portable kernels' pixels");
    jpeg_force_portable_decode_kernels(portable);
    for (auto _ : state) benchmark::DoNotOptimize(decode_ours(jpeg, scale, row));
    jpeg_force_portable_decode_kernels(false);
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 3);
}

void BM_DecodeTurbo(benchmark::State& state, bool progressive, int scale) {
    const Bytes& jpeg = coded_page(progressive);
    Bytes row(size_t(kWidth) * 3);
    for (auto _ : state) benchmark::DoNotOptimize(decode_turbo(jpeg, scale, row));
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 3);
}

// The same page through the reading front's stage, as the pipeline reads a JFIF file: the stage
// and its storage window on top of the decoder.
void BM_ReadJPEGStage(benchmark::State& state) {
    const Bytes& jpeg = coded_page(false);
    Bytes row(size_t(kWidth) * 3);
    const RstJPEGOption rgb(nullptr, RstColorType::rgb(), 0);
    for (auto _ : state) {
        ByteArrayInputStorage in(jpeg.data(), int(jpeg.size()));
        RstOwnerPtr<RstRead> reader(RstReadJPEG::create(&in, nullptr, &rgb));
        int lines = 0;
        while (reader->read(row.data()) > 0) ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 3);
}

// Throughput counts the page's full-size RGB bytes for every variant, scaled ones included.
BENCHMARK_CAPTURE(BM_DecodeOurs, baseline_420, false, 1, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeOurs, baseline_420_portable, false, 1, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeTurbo, baseline_420, false, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeOurs, progressive_420, true, 1, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeOurs, progressive_420_portable, true, 1, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeTurbo, progressive_420, true, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeOurs, baseline_420_eighth, false, 8, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeOurs, baseline_420_eighth_portable, false, 8, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeTurbo, baseline_420_eighth, false, 8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadJPEGStage)->Unit(benchmark::kMillisecond);

}  // namespace

// Interleaved, repeated rounds unless the command line says otherwise: each row's best round
// counts, so a busy moment of the shared machine falls on one round of one side, not on a side.
int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    bool repetitions = false, interleaving = false;
    for (int i = 1; i < argc; ++i) {
        repetitions = repetitions || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
        interleaving = interleaving || std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0;
    }
    static char kRepetitions[] = "--benchmark_repetitions=9";
    static char kInterleaving[] = "--benchmark_enable_random_interleaving=true";
    if (!repetitions) args.push_back(kRepetitions);
    if (!interleaving) args.push_back(kInterleaving);
    int count = int(args.size());
    std::vector<bench_ratio::Pair> pairs;
    const char* kEncode[] = {"rgb_444", "rgb_420", "gray"};
    for (const char* e : kEncode)
        for (const char* build : {"", "_portable"})
            pairs.push_back({std::string("encode ") + e + (build[0] ? ", portable kernels" : "") + " vs libjpeg-turbo",
                             std::string("BM_Ours/") + e + build, std::string("BM_Turbo/") + e});
    const char* kDecode[] = {"baseline_420", "progressive_420", "baseline_420_eighth"};
    for (const char* e : kDecode)
        for (const char* build : {"", "_portable"})
            pairs.push_back({std::string("decode ") + e + (build[0] ? ", portable kernels" : "") + " vs libjpeg-turbo",
                             std::string("BM_DecodeOurs/") + e + build, std::string("BM_DecodeTurbo/") + e});
    return bench_ratio::main(count, args.data(), pairs);
}
