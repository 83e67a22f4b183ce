// The library's kernel scalers (cubic convolution, B-spline, quadratic) on the generated A4
// photo page, gray (its luma) and RGB, from 300 to 600 dpi and from 600 to 300 dpi, beside PIL
// resize(BICUBIC), OpenCV resize(INTER_CUBIC), ImageMagick's -resize with the same Keys cubic
// and libvips' resize: other kernels, the same work on the same page. scale_peers.py times
// the peers on one thread each and is started by the first peer row of each job, so peers and
// ours alternate in this one run. MPixel/s counts output pixels.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "RstColorType.h"
#include "RstReadRaw.h"
#include "RstScale2D.h"
#include "RstScaleBS.h"
#include "RstScaleCC.h"
#include "bench_pages.h"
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

void BM_Scale(benchmark::State& state, Front front, Job job) {
    const uint32_t* size = kA4[job.from == 600];
    const std::vector<unsigned char>& page = pixels(job.rgb, job.from);
    RstHeader h;
    h.width = size[0];
    h.height = size[1];
    h.bits_per_sample = 8;
    h.samples_per_pixel = job.rgb ? 3 : 1;
    h.color_type = job.rgb ? RstColorType::rgb() : RstColorType::gray();
    const int stride = int(size[0]) * h.samples_per_pixel;
    for (auto _ : state) {
        RstRead* src = RstReadRawFromByteArray::create(page.data(), h, stride, false, false);
        bench_stage::drain(front(src, int32_t(job.target()[0]), job.target()[1]));
    }
    state.counters["MPixel/s"] = benchmark::Counter(double(job.target()[0]) * job.target()[1] * 1e-6,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

const std::map<std::string, double>& peer_times(const Job& job) {
    static std::map<std::string, std::map<std::string, double>> jobs;
    auto it = jobs.find(job.name());
    if (it != jobs.end()) return it->second;
    return jobs[job.name()] = bench_stage::read_peer_times(std::string("/usr/bin/python3 ") + SCALE_PEERS_SCRIPT + " '" +
                                                           bench_pages::folder() + "' " + (job.rgb ? "rgb " : "gray ") +
                                                           std::to_string(job.from) + " " + std::to_string(job.to));
}

void BM_Peer(benchmark::State& state, Job job, std::string peer) {
    const auto& times = peer_times(job);
    const auto it = times.find(peer);
    if (it == times.end()) {
        state.SkipWithError(("the peer runner gave no time for " + peer).c_str());
        return;
    }
    for (auto _ : state) state.SetIterationTime(it->second);
    state.counters["MPixel/s"] = benchmark::Counter(double(job.target()[0]) * job.target()[1] * 1e-6,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

const Job kJobs[] = {{false, 300, 600}, {false, 600, 300}, {true, 300, 600}, {true, 600, 300}};
const std::pair<const char*, Front> kMethods[] = {{"CC", RstScaleCC::create}, {"BS", RstScaleBS::create}, {"2D", RstScale2D::create}};
const std::pair<const char*, const char*> kPeers[] = {
    {"pil", "PIL resize(BICUBIC)"}, {"opencv", "OpenCV INTER_CUBIC"}, {"magick", "ImageMagick -resize Cubic"}, {"vips", "vips resize cubic"}};

// Registration order is run order: each job's peers right after our three rows of it.
std::vector<bench_ratio::Pair> register_rows() {
    std::vector<bench_ratio::Pair> pairs;
    for (const Job& job : kJobs) {
        for (const auto& m : kMethods)
            benchmark::RegisterBenchmark(("BM_Scale/" + std::string(m.first) + "/" + job.name()).c_str(), BM_Scale, m.second, job)
                ->Unit(benchmark::kMillisecond);
        for (const auto& p : kPeers)
            benchmark::RegisterBenchmark(("BM_Peer/" + std::string(p.first) + "/" + job.name()).c_str(), BM_Peer, job, std::string(p.first))
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        for (const auto& m : kMethods)
            for (const auto& p : kPeers)
                pairs.push_back({std::string(m.first) + " " + job.name() + " / " + p.second,
                                 "BM_Scale/" + std::string(m.first) + "/" + job.name(),
                                 "BM_Peer/" + std::string(p.first) + "/" + job.name() + "/iterations:1/manual_time"});
    }
    return pairs;
}

}  // namespace

int main(int argc, char** argv) { return bench_ratio::main(argc, argv, register_rows()); }
