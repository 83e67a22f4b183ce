// The Pagefolio -lh4- compressor beside zlib's deflate at level 6, on the data it compresses in
// a document: the structure stream of a 300-page document (each page's three blocks as the
// page builder writes them) and thumbnail bitmaps made by the thumbnail writer from the
// generated pages at 12.5 dpi (the photo in 24-bit colour, the text page in 8-bit gray). Both
// compress the same bytes in the same run; MB/s of input, and the ratio lines are zlib's time /
// ours (above 1: ours is faster). The compressed sizes are printed as counters.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "PflCompressor.h"
#include "PflEncoder.h"
#include "PflPage.h"
#include "PflThumb.h"
#include "bench_pages.h"
#include "bench_ratio.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes structure_stream() {
    Bytes out;
    unsigned char buffer[1024];
    for (int i = 0; i < 300; ++i) {
        PflPage page;
        page.init(i + 1, nullptr);
        if (page.set_geometry(21000, 29700, (i % 4) * 90, 100 + i, 200, 0, 0, 100, 100) != 0) break;
        if (page.set_image(400000 + i * 37, 1700, 2338, i % 3 ? 3 : 1, 8, i % 3 ? 1 : 0, 5, 200, 200) != 0) break;
        page.set_image_index(i);
        PflEncoder e(buffer, sizeof buffer);
        page.write_structure(e, "Other", "RST3.7.2.1(with static runtime-lib)-tzps - Corvane M714e");
        out.insert(out.end(), buffer, buffer + e.length());
    }
    return out;
}

// The page at 12.5 dpi (every 24th pixel of a 300-dpi page) as the thumbnail writer's bitmap.
Bytes thumbnail(const std::string& name, bool colour) {
    const bench_pages::Page& p = bench_pages::page(name);
    const int w = static_cast<int>(p.width / 24), h = static_cast<int>(p.height / 24);
    PflCompressor compressor;
    if (compressor.create() != 0) return {};
    PflThumb thumb(&compressor, 256, 256);
    if (thumb.setup(w, h, 8, colour ? 3 : 1, colour, 0, 12.5f, 12.5f, false) != 0) return {};
    const bool bilevel = p.stride * 8 >= p.width && p.stride < p.width;
    Bytes row(static_cast<size_t>(w) * 3);
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = p.row(static_cast<uint32_t>(y * 24));
        for (int x = 0; x < w; ++x) {
            const uint32_t sx = static_cast<uint32_t>(x * 24);
            if (bilevel) {
                row[static_cast<size_t>(x)] = (src[sx / 8] >> (7 - sx % 8)) & 1 ? 0 : 255;
            } else if (colour) {
                for (int c = 0; c < 3; ++c) row[static_cast<size_t>(3 * x + c)] = src[3 * sx + static_cast<uint32_t>(c)];
            } else {
                row[static_cast<size_t>(x)] = static_cast<unsigned char>((77 * src[3 * sx] + 150 * src[3 * sx + 1] + 29 * src[3 * sx + 2]) >> 8);
            }
        }
        if (thumb.add_row(row.data()) != 0) return {};
    }
    Bytes bitmap(static_cast<size_t>(thumb.bitmap_size()));
    auto& disk = const_cast<PflDisk&>(thumb.disk());
    if (disk.read(bitmap.data(), static_cast<int>(bitmap.size()), 0) != thumb.bitmap_size()) return {};
    return bitmap;
}

const Bytes& data(int which) {
    static const Bytes sets[3] = {structure_stream(), thumbnail("photo_300", true), thumbnail("text_300", false)};
    return sets[which];
}

const char* const kNames[3] = {"structure", "thumb_rgb", "thumb_gray"};

int collect(void* user, const unsigned char* bytes, int n) {
    auto* out = static_cast<Bytes*>(user);
    out->insert(out->end(), bytes, bytes + n);
    return n;
}

void BM_lh4(benchmark::State& state) {
    const Bytes& in = data(static_cast<int>(state.range(0)));
    PflCompressor c;
    if (in.empty() || c.create() != 0) {
        state.SkipWithError("no data");
        return;
    }
    Bytes out;
    out.reserve(in.size() + 4096);
    for (auto _ : state) {
        out.clear();
        // Output leaves a piece at a time, as in a document: the caller takes it between calls.
        (void)c.start(collect, &out);
        size_t at = 0;
        while (at < in.size()) {
            const size_t before = out.size();
            const int n = static_cast<int>(std::min<size_t>(1024, in.size() - at));
            const int r = c.feed(in.data() + at, n);
            if (r > 0) at += static_cast<size_t>(r);
            else if (out.size() == before) at += static_cast<size_t>(n);
        }
        while (c.finish() > 0) {}
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in.size()));
    state.counters["in"] = static_cast<double>(in.size());
    state.counters["out"] = static_cast<double>(out.size());
    state.SetLabel(kNames[state.range(0)]);
}

void BM_deflate6(benchmark::State& state) {
    const Bytes& in = data(static_cast<int>(state.range(0)));
    if (in.empty()) {
        state.SkipWithError("no data");
        return;
    }
    Bytes out(compressBound(static_cast<uLong>(in.size())));
    uLongf size = 0;
    for (auto _ : state) {
        size = static_cast<uLongf>(out.size());
        if (compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()), 6) != Z_OK) {
            state.SkipWithError("deflate failed");
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in.size()));
    state.counters["in"] = static_cast<double>(in.size());
    state.counters["out"] = static_cast<double>(size);
    state.SetLabel(kNames[state.range(0)]);
}

BENCHMARK(BM_lh4)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_deflate6)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<bench_ratio::Pair> pairs;
    for (int i = 0; i < 3; ++i) {
        const std::string arg = "/" + std::to_string(i);
        pairs.push_back({std::string("-lh4- vs deflate 6: ") + kNames[i], "BM_lh4" + arg, "BM_deflate6" + arg});
    }
    return bench_ratio::main(argc, argv, pairs);
}
