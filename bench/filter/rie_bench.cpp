// The edge-inventing enlargements, LC (method 12's chain), MEP (method 11's) and LCI (method
// 13's: LC and three refinements), doubling the generated A4 photo page from 300 to 600 dpi,
// gray (its luma) and RGB, beside what a user would do otherwise on the same page: PIL's
// resize(BICUBIC) and libvips' resize with the cubic and the lanczos3 kernel: other kernels,
// the same enlargement. LC and LCI rows against the same peer give the refinements' price. Each row pairs ours with
// its peer round by round (bench_pair.h); rie_peers.py, started once, serves the peers.
// MPixel/s counts output pixels.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "RstColorType.h"
#include "RstReadRaw.h"
#include "RstScaleRIELC.h"
#include "RstScaleRIELCI.h"
#include "RstScaleRIEMEP.h"
#include "bench_pages.h"
#include "bench_pair.h"

#ifndef RIE_PEERS_SCRIPT
#error "RIE_PEERS_SCRIPT names the peer runner"
#endif

namespace {

const bench_pages::Page& photo() { return bench_pages::page("photo_300"); }

// The page as RGB or as the peers' luma, (77 r + 150 g + 29 b) >> 8.
const std::vector<unsigned char>& pixels(bool rgb) {
    static std::vector<unsigned char> gray;
    const bench_pages::Page& page = photo();
    if (rgb) return page.data;
    if (gray.empty()) {
        gray.resize(size_t(page.width) * page.height);
        for (size_t i = 0; i < gray.size(); ++i) {
            const unsigned char* px = page.data.data() + 3 * i;
            gray[i] = static_cast<unsigned char>((77 * px[0] + 150 * px[1] + 29 * px[2]) >> 8);
        }
    }
    return gray;
}

// The pages are read (and made, the first time) before any timing starts.
const bool kPagesMade = pixels(false).size() > 0;

bench_pair::Peer& peer() {
    static bench_pair::Peer p(bench_pair::python(RIE_PEERS_SCRIPT, {bench_pages::folder()}));
    return p;
}

enum class Method { kLC, kMEP, kLCI };

const char* name_of(Method m) { return m == Method::kLC ? "LC" : m == Method::kMEP ? "MEP" : "LCI"; }

// Pulls the whole doubling; false unless it gave every line.
bool enlarge(Method method, bool rgb) {
    static constexpr LcOptions kLc = {5000, true};
    static constexpr MepOptions kMep = {1.6f, 30, true, false};
    static constexpr LciOptions kLci = {0.3f, true};
    const bench_pages::Page& page = photo();
    RstHeader h;
    h.width = page.width;
    h.height = page.height;
    h.bits_per_sample = 8;
    h.samples_per_pixel = rgb ? 3 : 1;
    h.color_type = rgb ? RstColorType::rgb() : RstColorType::gray();
    RstRead* src = RstReadRawFromByteArray::create(pixels(rgb).data(), h, int(page.width) * h.samples_per_pixel, false, false);
    const int32_t w = int32_t(2 * page.width);
    RstRead* r = method == Method::kLC    ? RstScaleRIELC::create(src, w, 2 * page.height, &kLc)
                 : method == Method::kMEP ? RstScaleRIEMEP::create(src, w, 2 * page.height, &kMep)
                                          : RstScaleRIELCI::create(src, w, 2 * page.height, &kLci);
    std::vector<unsigned char> line(size_t(r->read_size()));
    uint32_t lines = 0;
    while (r->read(line.data()) > 0) ++lines, benchmark::DoNotOptimize(line.data());
    r->release();
    return lines == 2 * page.height;
}

void BM_Rie(benchmark::State& state, Method method, bool rgb, const char* peer_name, const char* job) {
    bool whole = true;
    const std::string label = std::string(name_of(method)) + " 2x photo_300 " + (rgb ? "rgb" : "gray") +
                              " vs " + peer_name;
    bench_pair::rounds(state, label, peer(), std::string(job) + (rgb ? "_rgb" : "_gray"), [&] { whole &= enlarge(method, rgb); });
    if (!whole) state.SkipWithError("the enlargement ended early");
    const bench_pages::Page& page = photo();
    state.counters["MPixel/s"] =
        benchmark::Counter(4.0 * page.width * page.height * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

void register_rows() {
    const std::pair<const char*, const char*> peers[] = {
        {"PIL resize(BICUBIC)", "pil"}, {"vips resize cubic", "vips_cubic"}, {"vips resize lanczos3", "vips_lanczos3"}};
    for (Method m : {Method::kLC, Method::kMEP, Method::kLCI})
        for (bool rgb : {false, true})
            for (const auto& [name, job] : peers)
                benchmark::RegisterBenchmark((std::string("BM_Rie/") + name_of(m) + "/" + (rgb ? "rgb/" : "gray/") + job).c_str(),
                                             BM_Rie, m, rgb, name, job)
                    ->Iterations(bench_pair::kRounds)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
}

const bool kRegistered = (register_rows(), true);

}  // namespace

int main(int argc, char** argv) { return bench_pair::main(argc, argv); }
