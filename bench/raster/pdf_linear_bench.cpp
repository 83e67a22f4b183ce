// The linearised PDF writer on 20 A4 300 dpi photo pages (make_pages.py), JPEG quality 75 with
// thumbnails, beside the plain writer on the same pages followed by `qpdf --linearize` of its
// file. Each side runs as whole processes (this program again with --once, and qpdf), their
// rounds interleaved; wall time from start to exit and peak resident memory come from the
// kernel's account of each child. The ratio rows at the end: peer time / ours, and peer peak
// memory / ours.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BufferedFileInputStorage.h"
#include "BufferedFileOutputStorage.h"
#include "RstColorType.h"
#include "RstReadRaw.h"
#include "RstWritePDF.h"
#include "bench_pages.h"
#include "bench_ratio.h"

namespace {

constexpr uint32_t kWidth = 2480, kHeight = 3508;
constexpr int kLine = kWidth * 3;
constexpr int kPages = 20;

std::filesystem::path work_dir() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path d = std::filesystem::temp_directory_path() / ("pdf_linear_bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// The photo page at 300 dpi, made by make_pages.py when missing; the offset of its rows, -1
// when it is no such page.
long page_file(std::string& path) { return bench_pages::photo_file("photo_300", kWidth, kHeight, path); }

// The 20 pages into one file, linearised or plain.
int write_file(const std::string& page, long offset, const std::string& out_path, bool linearize) {
    FILE* f = std::fopen(out_path.c_str(), "wb");
    if (!f) return 1;
    BufferedFileOutputStorage out(f);
    auto* manager = static_cast<RstWritePDFManager*>(RstWritePDFManager::create(&out, nullptr, linearize));
    const RstWritePDFOption option(RST_ENCODE_JPEG, 300, true, 75, 3, 0);
    RstHeader h;
    h.width = kWidth;
    h.height = kHeight;
    h.bits_per_sample = 8;
    h.samples_per_pixel = 3;
    h.color_type = RstColorType::rgb();
    for (int i = 0; i < kPages; ++i) {
        BufferedFileInputStorage in;
        in.open(page);
        (void)in.seek(int(offset));
        RstWrite* w = RstWritePDF::create(RstReadRaw::create(&in, h, kLine, false, false), manager, &option);
        while (w->write() > 0) {
        }
        w->release();
    }
    manager->dispose();
    out.close();
    return 0;
}

struct Child {
    double seconds = 0;
    long peak_kib = 0;
};

// One program run to its exit: wall time and its own peak resident set.
Child run(const std::vector<std::string>& args) {
    Child c;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage u{};
    if (pid < 0 || wait4(pid, &status, 0, &u) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return c;
    c.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    c.peak_kib = u.ru_maxrss;
    return c;
}

std::string g_self;
Child g_ours_peak, g_peer_peak;

Child ours() {
    std::string page;
    page_file(page);
    return run({g_self, "--once", page, (work_dir() / "linear.pdf").string(), "linear"});
}

// The plain writer, then qpdf over its file; the peer's peak is the greater of the two.
Child peer() {
    std::string page;
    page_file(page);
    const std::string plain = (work_dir() / "plain.pdf").string();
    const Child a = run({g_self, "--once", page, plain, "plain"});
    const Child b = run({"qpdf", "--linearize", plain, (work_dir() / "qpdf.pdf").string()});
    if (a.seconds <= 0 || b.seconds <= 0) return {};
    return {a.seconds + b.seconds, std::max(a.peak_kib, b.peak_kib)};
}

void BM_OurLinearWriter(benchmark::State& state) {
    for (auto _ : state) {
        const Child c = ours();
        if (c.seconds <= 0) {
            state.SkipWithError("our process did not run");
            return;
        }
        g_ours_peak.peak_kib = std::max(g_ours_peak.peak_kib, c.peak_kib);
        state.SetIterationTime(c.seconds);
    }
}

void BM_PlainWriterThenQpdfLinearize(benchmark::State& state) {
    for (auto _ : state) {
        const Child c = peer();
        if (c.seconds <= 0) {
            state.SkipWithError("the plain writer or qpdf did not run");
            return;
        }
        g_peer_peak.peak_kib = std::max(g_peer_peak.peak_kib, c.peak_kib);
        state.SetIterationTime(c.seconds);
    }
}

BENCHMARK(BM_OurLinearWriter)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWriterThenQpdfLinearize)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void print_memory() {
    std::printf("%-56s %10s %10s %10s\n", "peak memory (KiB)", "ours", "peer", "ratio");
    std::printf("%-56s %10ld %10ld %10.2f\n", "20 A4 300 dpi JPEG pages, linearised", g_ours_peak.peak_kib,
                g_peer_peak.peak_kib, g_ours_peak.peak_kib > 0 ? double(g_peer_peak.peak_kib) / double(g_ours_peak.peak_kib) : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--once") == 0) {
        std::string page;
        const long offset = page_file(page);
        if (offset < 0) return 1;
        return write_file(argv[2], offset, argv[3], std::strcmp(argv[4], "linear") == 0);
    }
    g_self = argv[0];
    std::string page;
    if (page_file(page) < 0) {
        std::fprintf(stderr, "%s is no %u x %u RGB page\n", page.c_str(), kWidth, kHeight);
        return 1;
    }
    static char kRepetitions[] = "--benchmark_repetitions=3";
    std::vector<char*> args = bench_ratio::interleaved_rounds(argc, argv, kRepetitions);
    int count = int(args.size());
    const int status = bench_ratio::main(count, args.data(),
                                         {{"linearised PDF, 20 A4 300 dpi JPEG pages + thumbnails",
                                           "BM_OurLinearWriter/iterations:1/manual_time",
                                           "BM_PlainWriterThenQpdfLinearize/iterations:1/manual_time"}},
                                         print_memory);
    std::filesystem::remove_all(work_dir());
    return status;
}
