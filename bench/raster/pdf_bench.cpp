// The PDF sink on an A4 600 dpi RGB photo page (make_pages.py), as the scan program writes it
// (JPEG quality 75, 4:2:2, with its thumbnail, the page divider holding the page), beside
// cjpeg | img2pdf making a PDF of the same page. Both read the page from one PPM file and write
// a PDF file, each as whole processes: ours is this program started again on the page, the
// peer the pipeline its runner starts (img2pdf's interpreter start-up is the peer's, as our
// process start is ours); the rounds of the two interleave. The ratio rows at the end: peer
// time / ours, wall time. The sink is also timed in this process, for its own sake. Peak
// memory: each side's whole-process run, with their ratio.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BufferedFileInputStorage.h"
#include "BufferedFileOutputStorage.h"
#include "RstReadRaw.h"
#include "RstWritePDF.h"
#include "bench_pages.h"
#include "bench_ratio.h"

namespace {

constexpr uint32_t kWidth = 4960, kHeight = 7016;
constexpr int kLine = kWidth * 3;

std::filesystem::path work_dir() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path d = std::filesystem::temp_directory_path() / ("pdf_bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// The photo page at 600 dpi, made by make_pages.py when missing; the offset of its rows.
long page_file(std::string& path) { return bench_pages::photo_file("photo_600", kWidth, kHeight, path); }

// One PDF of the page through our sink; the file's size.
long write_ours(const std::string& page, long offset, const std::string& out_path, int buffering) {
    BufferedFileInputStorage in;
    in.open(page);
    // One row per read call, as a scanner hands over its rows.
    in.set_buffer_size(kLine);
    (void)in.seek(static_cast<int>(offset));
    RstHeader h;
    h.width = kWidth;
    h.height = kHeight;
    h.bits_per_sample = 8;
    h.samples_per_pixel = 3;
    h.color_type = RstColorType::rgb();
    FILE* f = std::fopen(out_path.c_str(), "wb");
    BufferedFileOutputStorage out(f);
    RstPDFInfo info;
    info.application = "Corvane M714e Scanner";
    auto* manager = static_cast<RstWritePDFManager*>(RstWritePDFManager::create(&out, &info));
    const RstWritePDFOption option(RST_ENCODE_JPEG, 600, true, 75, buffering, 0);
    RstWrite* w = RstWritePDF::create(RstReadRaw::create(&in, h, kLine, false, false), manager, &option);
    while (w->write() > 0) {
    }
    w->release();
    manager->dispose();
    const long size = out.size();
    out.close();
    return size;
}

struct PeerResult {
    double seconds = 0;
    long peak_kib = 0;
};

// One round of the peer's runner: a warm-up pipeline, then runs timed ones.
PeerResult run_peer(int runs) {
    std::string page;
    page_file(page);
    PeerResult p;
    const std::string cmd = std::string("/usr/bin/python3 ") + PDF_PEERS_SCRIPT + " " + page + " " +
                            (work_dir() / "peer.pdf").string() + " " + std::to_string(runs);
    if (FILE* f = popen(cmd.c_str(), "r")) {
        if (std::fscanf(f, "%lf %ld", &p.seconds, &p.peak_kib) != 2) p.seconds = 0;
        pclose(f);
    }
    return p;
}

const PeerResult& peer() {
    static const PeerResult r = run_peer(3);
    return r;
}

// Our sink once in a process of its own (this program with --once): its wall time in seconds
// from start to exit, and its peak resident set in KiB.
PeerResult run_ours(const char* self, int buffering) {
    std::string page;
    page_file(page);
    const std::string cmd = std::string(self) + " --once " + page + " " + (work_dir() / "once.pdf").string() + " " +
                            std::to_string(buffering);
    PeerResult r;
    const auto start = std::chrono::steady_clock::now();
    if (FILE* f = popen(cmd.c_str(), "r")) {
        if (std::fscanf(f, "%ld", &r.peak_kib) != 1) r.peak_kib = 0;
        if (pclose(f) == 0) r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return r;
}

const char* g_self = nullptr;

void BM_OurPdfSink(benchmark::State& state) {
    std::string page;
    const long offset = page_file(page);
    long size = 0;
    for (auto _ : state) size = write_ours(page, offset, (work_dir() / "ours.pdf").string(), int(state.range(0)));
    state.counters["file_bytes"] = double(size);
}

void BM_OurPdfProcess(benchmark::State& state) {
    for (auto _ : state) {
        const PeerResult r = run_ours(g_self, int(state.range(0)));
        if (r.seconds <= 0) {
            state.SkipWithError("our process did not run");
            return;
        }
        state.SetIterationTime(r.seconds);
    }
}

void BM_CjpegImg2pdf(benchmark::State& state) {
    for (auto _ : state) {
        const PeerResult p = run_peer(1);
        if (p.seconds <= 0) {
            state.SkipWithError("cjpeg | img2pdf did not run");
            return;
        }
        state.SetIterationTime(p.seconds);
    }
}

// 3: the scan program's divider, which holds the page while the thumbnail reads it; 0: none,
// the image branch reading the page again.
BENCHMARK(BM_OurPdfSink)->Arg(3)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OurPdfProcess)->Arg(3)->Arg(0)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CjpegImg2pdf)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--once") == 0) {
        const long offset = bench_pages::ppm_offset(argv[2], kWidth, kHeight);
        if (offset < 0) return 1;
        write_ours(argv[2], offset, argv[3], std::atoi(argv[4]));
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        std::printf("%ld\n", u.ru_maxrss);
        return 0;
    }
    g_self = argv[0];
    std::string page;
    if (page_file(page) < 0) {
        std::fprintf(stderr, "%s is no %u x %u RGB page\n", page.c_str(), kWidth, kHeight);
        return 1;
    }
    // Interleaved rounds unless the command line says otherwise.
    static char kRepetitions[] = "--benchmark_repetitions=5";
    std::vector<char*> args = bench_ratio::interleaved_rounds(argc, argv, kRepetitions);
    int count = int(args.size());
    const char* peer_row = "BM_CjpegImg2pdf/iterations:1/manual_time";
    const int status = bench_ratio::main(
        count, args.data(),
        {{"PDF sink process, A4 600 dpi photo, JPEG q75 + thumbnail, page held", "BM_OurPdfProcess/3/iterations:1/manual_time",
          peer_row},
         {"PDF sink process, A4 600 dpi photo, JPEG q75 + thumbnail, page re-read",
          "BM_OurPdfProcess/0/iterations:1/manual_time", peer_row}});
    std::printf("%-56s %10s %10s %10s\n", "peak memory (KiB)", "ours", "peer", "ratio");
    for (int buffering : {3, 0}) {
        const long ours = run_ours(argv[0], buffering).peak_kib, theirs = peer().peak_kib;
        std::printf("%-56s %10ld %10ld %10.2f\n", buffering ? "PDF sink, page held" : "PDF sink, page re-read", ours,
                    theirs, ours > 0 ? double(theirs) / double(ours) : 0.0);
    }
    std::filesystem::remove_all(work_dir());
    return status;
}
