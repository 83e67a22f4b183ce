// Baseline JPEG encoding of the generated A4 pages (make_pages.py), quality 75: the photo page
// at 300 and 600 dpi and the text page at 300 dpi in RGB 4:4:4 and 4:2:0, and the photo's gray.
// Our codec beside libjpeg-turbo's encoder (libjpeg62-turbo, its accurate integer transform) in
// the same run, with the same quality, sampling, Annex K tables and one restart interval per MCU
// row. Decoding of the photo and text pages as libjpeg-turbo codes them (q75: baseline 4:4:4 and
// 4:2:0, progressive 4:2:0, and the photo's 4:2:0 at 1/8 scale) to RGB rows beside
// libjpeg-turbo's decoder with its fast integer transform and replicated chroma, as our decoder
// does. Ours runs twice, with the kernels the processor allows and with the portable ones, whose
// bytes must be the same; the rows run interleaved in random order, repeated, and end with the
// ratios. Run once as is and once with JSIMD_FORCENONE=1 for libjpeg-turbo's portable path.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "ByteArrayInputStorage.h"
#include "RstColorType.h"
#include "RstOwnerPtr.h"
#include "RstReadJPEG.h"
#include "bench_pages.h"
#include "bench_ratio.h"
#include "jpeg_block_kernels.h"
#include "jpeg_codec.h"
#include "jpeg_decode_kernels.h"
#include "jpeg_decoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The pages by name: "photo_300", "photo_600", "text_300" in RGB (the text black on white), and
// "gray" (the 300 dpi photo's luma).
struct Page {
    uint32_t width = 0, height = 0;
    int components = 3;
    Bytes pixels;
};

const Page& page(const std::string& name) {
    static std::map<std::string, Page> pages;
    auto it = pages.find(name);
    if (it != pages.end()) return it->second;
    Page p;
    const bench_pages::Page& source = bench_pages::page(name == "gray" ? "photo_300" : name);
    p.width = source.width;
    p.height = source.height;
    p.components = name == "gray" ? 1 : 3;
    p.pixels.resize(size_t(p.width) * p.height * size_t(p.components));
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x) {
            uint8_t* to = p.pixels.data() + (size_t(y) * p.width + x) * size_t(p.components);
            if (name.rfind("text", 0) == 0) {
                const uint8_t v = (source.row(y)[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
                to[0] = to[1] = to[2] = v;
            } else if (p.components == 1) {
                const uint8_t* px = source.row(y) + 3 * x;
                to[0] = uint8_t((77 * px[0] + 150 * px[1] + 29 * px[2]) >> 8);
            } else {
                std::memcpy(to, source.row(y) + 3 * x, 3);
            }
        }
    return pages.emplace(name, std::move(p)).first->second;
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

size_t ours(const Page& p, int kind, Sink& sink) {
    static const JpegCodecOutputOps ops = {put_byte, write_block, tell, seek};
    sink.at = 0;
    int status = 0;
    const int components = p.components;
    JpegCodecContext* c = JpegCodec_CreateEncoder(&ops, nullptr, nullptr, &sink, p.width, p.height, 300, 300,
                                                  components, kind, 75, components == 3, nullptr, nullptr, &status);
    JpegCodec_StartEncoder(c);
    for (uint32_t y = 0; y < p.height; ++y) JpegCodec_WriteRow(c, p.pixels.data() + size_t(y) * p.width * components);
    JpegCodec_CloseEncoder(c);
    return sink.at;
}

// libjpeg-turbo coding the page: h × v luma sampling, progressive or baseline with one restart
// interval per MCU row.
size_t turbo(const Page& p, int h, int v, bool progressive, Bytes& out) {
    const int components = p.components;
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* buffer = out.data();
    unsigned long size = out.size();
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = p.width;
    info.image_height = p.height;
    info.input_components = components;
    info.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 75, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    else
        info.restart_in_rows = 1;
    if (components == 3) {
        info.comp_info[0].h_samp_factor = h;
        info.comp_info[0].v_samp_factor = v;
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(p.pixels.data() + size_t(info.next_scanline) * p.width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const size_t n = size;
    if (buffer != out.data()) free(buffer);
    return n;
}

void report(benchmark::State& state, const Page& p, size_t bytes) {
    state.SetBytesProcessed(int64_t(state.iterations()) * p.width * p.height * p.components);
    state.counters["jpeg_bytes"] = double(bytes);
}

// The PSNR of a JPEG file against the page, as libjpeg decodes it.
double psnr(const Bytes& jpeg, const Page& p) {
    jpeg_decompress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), jpeg.size());
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    Bytes row(size_t(info.output_width) * info.output_components);
    double squares = 0;
    while (info.output_scanline < info.output_height) {
        const uint32_t y = info.output_scanline;
        JSAMPROW r = row.data();
        jpeg_read_scanlines(&info, &r, 1);
        const uint8_t* want = p.pixels.data() + size_t(y) * p.width * p.components;
        for (size_t i = 0; i < row.size(); ++i) squares += double(row[i] - want[i]) * double(row[i] - want[i]);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    const double n = double(p.width) * p.height * p.components;
    return squares > 0 ? 10 * std::log10(255.0 * 255.0 * n / squares) : 99;
}

// Our file of the page with the portable kernels, to hold every other build's to.
const Bytes& portable_file(const std::string& name, int kind) {
    static std::map<std::string, Bytes> files;
    Bytes& f = files[name + "/" + std::to_string(kind)];
    if (f.empty()) {
        Sink sink;
        sink.bytes.resize(16 << 20);
        jpeg_force_portable_kernels(true);
        f.assign(sink.bytes.begin(), sink.bytes.begin() + ptrdiff_t(ours(page(name), kind, sink)));
        jpeg_force_portable_kernels(false);
    }
    return f;
}

void BM_Ours(benchmark::State& state, const std::string& name, int kind, bool portable) {
    const Page& p = page(name);
    const Bytes& want = portable_file(name, kind);
    Sink sink;
    sink.bytes.resize(16 << 20);
    jpeg_force_portable_kernels(portable);
    size_t n = 0;
    for (auto _ : state) benchmark::DoNotOptimize(n = ours(p, kind, sink));
    jpeg_force_portable_kernels(false);
    if (n != want.size() || !std::equal(want.begin(), want.end(), sink.bytes.begin()))
        state.SkipWithError("the file differs from the portable kernels' file");
    report(state, p, n);
    state.counters["psnr_db"] = psnr(want, p);
}

void BM_Turbo(benchmark::State& state, const std::string& name, int h, int v) {
    const Page& p = page(name);
    Bytes out(64 << 20);
    size_t n = 0;
    for (auto _ : state) benchmark::DoNotOptimize(n = turbo(p, h, v, false, out));
    report(state, p, n);
    state.counters["psnr_db"] = psnr(Bytes(out.begin(), out.begin() + ptrdiff_t(n)), p);
}

// A page as libjpeg-turbo codes it at q75: baseline or progressive, 4:4:4 or 4:2:0.
const Bytes& coded_page(const std::string& name, bool progressive, bool subsampled) {
    static std::map<std::string, Bytes> coded;
    Bytes& b = coded[name + (progressive ? "/p" : "/b") + (subsampled ? "420" : "444")];
    if (!b.empty()) return b;
    Bytes out(64 << 20);
    const int f = subsampled ? 2 : 1;
    const size_t n = turbo(page(name), f, f, progressive, out);
    b.assign(out.begin(), out.begin() + ptrdiff_t(n));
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

struct Decode {
    std::string page;
    bool progressive, subsampled;
    int scale;
};

void BM_DecodeOurs(benchmark::State& state, Decode d, bool portable) {
    const Page& p = page(d.page);
    const Bytes& jpeg = coded_page(d.page, d.progressive, d.subsampled);
    Bytes row(size_t(p.width) * 3);
    Bytes pixels[2];
    for (int k = 0; k < 2; ++k) {
        jpeg_force_portable_decode_kernels(k == 1);
        decode_ours(jpeg, d.scale, row, &pixels[k]);
    }
    jpeg_force_portable_decode_kernels(false);
    if (pixels[0] != pixels[1]) state.SkipWithError("the pixels differ from the portable kernels' pixels");
    jpeg_force_portable_decode_kernels(portable);
    for (auto _ : state) benchmark::DoNotOptimize(decode_ours(jpeg, d.scale, row));
    jpeg_force_portable_decode_kernels(false);
    state.SetBytesProcessed(int64_t(state.iterations()) * p.width * p.height * 3);
}

void BM_DecodeTurbo(benchmark::State& state, Decode d) {
    const Page& p = page(d.page);
    const Bytes& jpeg = coded_page(d.page, d.progressive, d.subsampled);
    Bytes row(size_t(p.width) * 3);
    for (auto _ : state) benchmark::DoNotOptimize(decode_turbo(jpeg, d.scale, row));
    state.SetBytesProcessed(int64_t(state.iterations()) * p.width * p.height * 3);
}

// The same page through the reading front's stage, as the pipeline reads a JFIF file: the stage
// and its storage window on top of the decoder.
void BM_ReadJPEGStage(benchmark::State& state) {
    const Page& p = page("photo_300");
    const Bytes& jpeg = coded_page("photo_300", false, true);
    Bytes row(size_t(p.width) * 3);
    const RstJPEGOption rgb(nullptr, RstColorType::rgb(), 0);
    for (auto _ : state) {
        ByteArrayInputStorage in(jpeg.data(), int(jpeg.size()));
        RstOwnerPtr<RstRead> reader(RstReadJPEG::create(&in, nullptr, &rgb));
        int lines = 0;
        while (reader->read(row.data()) > 0) ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * p.width * p.height * 3);
}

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
    const auto encode = [&](const std::string& row, const std::string& name, int kind, int h, int v) {
        for (const bool portable : {false, true}) {
            const std::string ours = "BM_Ours/" + row + (portable ? "_portable" : "");
            benchmark::RegisterBenchmark(ours.c_str(), BM_Ours, name, kind, portable)->Unit(benchmark::kMillisecond);
            pairs.push_back({"encode " + row + (portable ? ", portable kernels" : "") + " vs libjpeg-turbo", ours,
                             "BM_Turbo/" + row});
        }
        benchmark::RegisterBenchmark(("BM_Turbo/" + row).c_str(), BM_Turbo, name, h, v)->Unit(benchmark::kMillisecond);
    };
    for (const char* name : {"photo_300", "photo_600", "text_300"}) {
        encode(std::string(name) + "_444", name, 0, 1, 1);
        encode(std::string(name) + "_420", name, 2, 2, 2);
    }
    encode("gray_300", "gray", 0, 1, 1);
    const auto decode = [&](const std::string& row, const Decode& d) {
        for (const bool portable : {false, true}) {
            const std::string ours = "BM_DecodeOurs/" + row + (portable ? "_portable" : "");
            benchmark::RegisterBenchmark(ours.c_str(), BM_DecodeOurs, d, portable)->Unit(benchmark::kMillisecond);
            pairs.push_back({"decode " + row + (portable ? ", portable kernels" : "") + " vs libjpeg-turbo", ours,
                             "BM_DecodeTurbo/" + row});
        }
        benchmark::RegisterBenchmark(("BM_DecodeTurbo/" + row).c_str(), BM_DecodeTurbo, d)->Unit(benchmark::kMillisecond);
    };
    for (const char* name : {"photo_300", "text_300"}) {
        decode(std::string(name) + "_baseline_444", {name, false, false, 1});
        decode(std::string(name) + "_baseline_420", {name, false, true, 1});
        decode(std::string(name) + "_progressive_420", {name, true, true, 1});
    }
    decode("photo_300_baseline_420_eighth", {"photo_300", false, true, 8});
    return bench_ratio::main(count, args.data(), pairs);
}
