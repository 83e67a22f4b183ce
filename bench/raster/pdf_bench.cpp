// The PDF sink on an A4 600 dpi RGB page, as the scan program writes it (JPEG quality 75, 4:2:2,
// with its thumbnail, the page divider holding the page), beside cjpeg | img2pdf making a PDF of
// the same page in the same run. Both read the page from one PPM file and write a PDF file.
// Time: the ratio row at the end (peer time / ours). Peak memory: each side runs once more in a
// process of its own, and the peak resident sets are printed with their ratio.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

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

// A colour gradient with dark bands of text-like strokes, as a PPM file; the offset of its rows.
long page_file(std::string& path) {
    path = (work_dir() / "page.ppm").string();
    const std::string head = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
    if (!std::filesystem::exists(path)) {
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(head.data(), 1, head.size(), f);
        std::vector<unsigned char> row(kLine);
        for (uint32_t y = 0; y < kHeight; ++y) {
            const bool band = (y / 40) % 3 == 1;
            for (uint32_t x = 0; x < kWidth; ++x) {
                const bool ink = band && ((x * 7 + y * 3) / 11) % 5 == 0;
                row[x * 3] = ink ? 20 : static_cast<unsigned char>(180 + x * 60 / kWidth);
                row[x * 3 + 1] = ink ? 30 : static_cast<unsigned char>(190 + y * 50 / kHeight);
                row[x * 3 + 2] = ink ? 90 : 225;
            }
            std::fwrite(row.data(), 1, row.size(), f);
        }
        std::fclose(f);
    }
    return static_cast<long>(head.size());
}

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

const PeerResult& peer() {
    static PeerResult r = [] {
        std::string page;
        page_file(page);
        PeerResult p;
        const std::string cmd = std::string("/usr/bin/python3 ") + PDF_PEERS_SCRIPT + " " + page + " " +
                                (work_dir() / "peer.pdf").string();
        if (FILE* f = popen(cmd.c_str(), "r")) {
            if (std::fscanf(f, "%lf %ld", &p.seconds, &p.peak_kib) != 2) p.seconds = 0;
            pclose(f);
        }
        return p;
    }();
    return r;
}

void BM_OurPdfSink(benchmark::State& state) {
    std::string page;
    const long offset = page_file(page);
    long size = 0;
    for (auto _ : state) size = write_ours(page, offset, (work_dir() / "ours.pdf").string(), int(state.range(0)));
    state.counters["file_bytes"] = double(size);
}

void BM_CjpegImg2pdf(benchmark::State& state) {
    const PeerResult& p = peer();
    if (p.seconds <= 0) {
        state.SkipWithError("cjpeg | img2pdf did not run");
        return;
    }
    for (auto _ : state) state.SetIterationTime(p.seconds);
}

// 3: the scan program's divider, which holds the page while the thumbnail reads it; 0: none,
// the image branch reading the page again.
BENCHMARK(BM_OurPdfSink)->Arg(3)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CjpegImg2pdf)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Our sink once in a process of its own: its peak resident set in KiB.
long our_peak(const char* self, int buffering) {
    std::string page;
    page_file(page);
    const std::string cmd = std::string(self) + " --peak-once " + page + " " + (work_dir() / "once.pdf").string() + " " +
                            std::to_string(buffering);
    long kib = 0;
    if (FILE* f = popen(cmd.c_str(), "r")) {
        if (std::fscanf(f, "%ld", &kib) != 1) kib = 0;
        pclose(f);
    }
    return kib;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--peak-once") == 0) {
        const std::string head = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
        write_ours(argv[2], static_cast<long>(head.size()), argv[3], std::atoi(argv[4]));
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        std::printf("%ld\n", u.ru_maxrss);
        return 0;
    }
    const char* peer_row = "BM_CjpegImg2pdf/iterations:1/manual_time";
    const int status = bench_ratio::main(
        argc, argv,
        {{"PDF sink, A4 600 dpi RGB, JPEG q75 + thumbnail, page held", "BM_OurPdfSink/3/iterations:3", peer_row},
         {"PDF sink, A4 600 dpi RGB, JPEG q75 + thumbnail, page re-read", "BM_OurPdfSink/0/iterations:3", peer_row}});
    std::printf("%-56s %10s %10s %10s\n", "peak memory (KiB)", "ours", "peer", "ratio");
    for (int buffering : {3, 0}) {
        const long ours = our_peak(argv[0], buffering), theirs = peer().peak_kib;
        std::printf("%-56s %10ld %10ld %10.2f\n", buffering ? "PDF sink, page held" : "PDF sink, page re-read", ours,
                    theirs, ours > 0 ? double(theirs) / double(ours) : 0.0);
    }
    std::filesystem::remove_all(work_dir());
    return status;
}
