// The library's kernel scalers (cubic convolution, B-spline, quadratic) on the generated A4
// photo page, gray (its luma) and RGB, from 300 to 600 dpi and from 600 to 300 dpi, beside PIL
// resize(BICUBIC), OpenCV resize(INTER_CUBIC), ImageMagick's resize with its cubic of b = 0, c = 1
// and libvips' resize: other kernels, the same work on the same page. Each of our rows is
// paired round by round (bench_pair.h) with each peer, which scale_peers.py runs in its one
// process, started once, on one thread. MPixel/s counts output pixels.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "RstColorType.h"
#include "RstReadRaw.h"
#include "RstScale2D.h"
#include "RstScaleBS.h"
#include "RstScaleCC.h"
#include "bench_pages.h"
#include "bench_pair.h"
#include "bench_ratio.h"
#include "bench_stage.h"

#ifndef SCALE_PEERS_SCRIPT
#error "SCALE_PEERS_SCRIPT names the peer runner"
#endif

namespace {

const uint32_t kA4[2][2] = {{2480, 3508}, {4960, 7016}};  // 300 and 600 dpi

struct Job {
    bool rgb;
    int from, to;  // dpi
    std::string name() const { return std::string(rgb ? "rgb" : "gray") + "_" + std::to_string(from) + "_" + std::to_string(to); }
    const uint32_t* target() const { return kA4[to == 600]; }
};

// The photo page at a resolution, as RGB or as the peers' luma.
const std::vector<unsigned char>& pixels(bool rgb, int dpi) {
    static std::map<std::pair<bool, int>, std::vector<unsigned char>> pages;
    std::vector<unsigned char>& p = pages[{rgb, dpi}];
    if (p.empty()) {
        const bench_pages::Page& page = bench_pages::page("photo_" + std::to_string(dpi));
        if (rgb) return p = page.data;
        p.resize(size_t(page.width) * page.height);
        for (size_t i = 0; i < p.size(); ++i) {
            const uint8_t* px = page.data.data() + 3 * i;
            p[i] = static_cast<unsigned char>((77 * px[0] + 150 * px[1] + 29 * px[2]) >> 8);
        }
    }
    return p;
}

using Front = RstRead* (*)(RstRead*, int32_t, uint32_t);

// One scaling of the job's page, drained.
struct Scale {
    Scale(Front front, Job job) : front(front), job(job), page(pixels(job.rgb, job.from)) {
        const uint32_t* size = kA4[job.from == 600];
        h.width = size[0];
        h.height = size[1];
        h.bits_per_sample = 8;
        h.samples_per_pixel = job.rgb ? 3 : 1;
        h.color_type = job.rgb ? RstColorType::rgb() : RstColorType::gray();
        stride = int(size[0]) * h.samples_per_pixel;
    }
    void run() {
        RstRead* src = RstReadRawFromByteArray::create(page.data(), h, stride, false, false);
        bench_stage::drain(front(src, int32_t(job.target()[0]), job.target()[1]));
    }
    Front front;
    Job job;
    const std::vector<unsigned char>& page;
    RstHeader h;
    int stride = 0;
};

void BM_Scale(benchmark::State& state, Front front, Job job) {
    Scale scale(front, job);
    for (auto _ : state) scale.run();
    state.counters["MPixel/s"] = benchmark::Counter(double(job.target()[0]) * job.target()[1] * 1e-6,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

bench_pair::Peer& peer() {
    static bench_pair::Peer p(bench_pair::python(SCALE_PEERS_SCRIPT, {bench_pages::folder()}));
    return p;
}

// One of our scalers paired round by round with one peer on the same job.
void BM_ScalePair(benchmark::State& state, Front front, Job job, std::string peer_job, std::string label) {
    Scale scale(front, job);
    bench_pair::rounds(state, label, peer(), peer_job, [&] { scale.run(); });
}

const Job kJobs[] = {{false, 300, 600}, {false, 600, 300}, {true, 300, 600}, {true, 600, 300}};
const std::pair<const char*, Front> kMethods[] = {{"CC", RstScaleCC::create}, {"BS", RstScaleBS::create}, {"2D", RstScale2D::create}};
const std::pair<const char*, const char*> kPeers[] = {
    {"pil", "PIL resize(BICUBIC)"}, {"opencv", "OpenCV INTER_CUBIC"}, {"magick", "ImageMagick ResizeImage cubic"}, {"vips", "vips resize cubic"}};

// Each of our rows alone, then paired with each peer.
std::vector<bench_ratio::Pair> register_rows() {
    for (const Job& job : kJobs)
        for (const auto& m : kMethods) {
            const std::string ours = std::string(m.first) + "/" + job.name();
            benchmark::RegisterBenchmark(("BM_Scale/" + ours).c_str(), BM_Scale, m.second, job)->Unit(benchmark::kMillisecond);
            for (const auto& p : kPeers)
                benchmark::RegisterBenchmark(("BM_ScalePair/" + ours + "/" + p.first).c_str(), BM_ScalePair, m.second, job,
                                             std::string(p.first) + "_" + job.name(),
                                             std::string(m.first) + " " + job.name() + " vs " + p.second)
                    ->Iterations(bench_pair::kRounds)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
        }
    return {};
}

}  // namespace

int main(int argc, char** argv) { return bench_ratio::main(argc, argv, register_rows(), bench_pair::print_records); }
