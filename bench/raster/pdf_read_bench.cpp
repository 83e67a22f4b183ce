// The PDF readers on G4 text pages (make_pages.py's A4 300 dpi text page, CCITT Group 4 coded
// once and written by our PDF writer 10, 50 and 200 times), beside poppler: the probe of every
// page beside `pdfinfo`, and every page read into a canvas with each layer's coded stream
// written to a file beside `pdfimages -all` writing the same streams to files. Both sides are
// whole processes, timed alike: ours is raster_pdf_read_once (beside this program) on the file,
// the peer its program; a row's time is its process's CPU time (user and system, from wait4),
// so that the shared machine's preemption falls on neither side; the rounds interleave.
// Before the rows run, every stream ours writes is compared with the one pdfimages extracts.
// The in-process rows time the probe and the extraction alone (CPU time); the last lines give
// each one's best time a page for the three documents and how far they lie apart.
// `--write N FILE` writes the document of N pages.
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
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "BufferedFileOutputStorage.h"
#include "FileInputStorage.h"
#include "MemoryInputStorage.h"
#include "MemoryOutputStorage.h"
#include "RstColorType.h"
#include "RstEncodeCCITT.h"
#include "RstMRCCanvas.h"
#include "RstRead.h"
#include "RstReadCode.h"
#include "RstReadPDF.h"
#include "RstTestSources.h"
#include "RstWritePDF.h"
#include "bench_pages.h"
#include "bench_ratio.h"
#include "canvas_streams.h"

namespace {

constexpr int kCounts[] = {10, 50, 200};

std::filesystem::path work_dir() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path d = std::filesystem::temp_directory_path() / ("pdf_read_bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// The text page coded once as G4 (1 = black, as the page holds it).
const std::vector<unsigned char>& g4_page(RstHeader& coded) {
    static RstHeader header;
    static const std::vector<unsigned char> bytes = [] {
        const bench_pages::Page& p = bench_pages::page("text_300");
        RstHeader h = rst_test_header(p.width, p.height, 1, 1);
        h.color_type = RstColorType::gray_reverse();
        RstRead* mmr = RstEncodeMMR::create(RstTestRowSource::create(h, p.data.data(), p.stride), nullptr);
        std::vector<unsigned char> out, buf(size_t(mmr->read_size()));
        for (int n; (n = mmr->read(buf.data())) > 0;) out.insert(out.end(), buf.begin(), buf.begin() + n);
        header = RstHeader(mmr);
        mmr->release();
        return out;
    }();
    coded = header;
    return bytes;
}

// A document of `pages` G4 pages written by our writer to `path`.
void write_document(int pages, const std::string& path) {
    RstHeader h;
    const std::vector<unsigned char>& code = g4_page(h);
    FILE* f = std::fopen(path.c_str(), "wb");
    BufferedFileOutputStorage out(f);
    RstPDFInfo info;
    auto* manager = static_cast<RstWritePDFManager*>(RstWritePDFManager::create(&out, &info));
    const RstWritePDFOption option(RST_ENCODE_MMR, 300, false, 75, 0, 0);
    for (int p = 0; p < pages; ++p) {
        MemoryOutputStorage held(65536);
        (void)held.write(code.data(), int(code.size()));
        MemoryInputStorage in(held);
        RstWrite* w = RstWritePDF::create(RstReadCode::create(&in, h, false), manager, &option);
        while (w->write() > 0) {
        }
        w->release();
    }
    manager->dispose();
    out.close();
}

// The document of `pages` G4 pages, written once per run.
const std::string& pdf_file(int pages) {
    static std::map<int, std::string> files;
    auto it = files.find(pages);
    if (it != files.end()) return it->second;
    const std::string path = (work_dir() / ("g4-" + std::to_string(pages) + ".pdf")).string();
    write_document(pages, path);
    return files[pages] = path;
}

long drain(RstRead* stage) {
    if (!stage) return 0;
    std::vector<unsigned char> buffer(size_t(stage->read_size()));
    long total = 0;
    for (int n; (n = stage->read(buffer.data())) > 0;) total += n;
    stage->release();
    return total;
}

struct ChainDeleter {
    void operator()(RstReadPDFHeader* h) const { RstPrivateHeader::dispose(h); }
};
using Chain = std::unique_ptr<RstReadPDFHeader, ChainDeleter>;

// The probe of every page: the number of pages whose header was read.
int probe(FileInputStorage& in) {
    Chain h(RstReadPDF::private_header(&in, 0));
    int pages = 0;
    for (RstReadPDFHeader* p = h.get(); p; p = p->next()) pages += p->state() == 1;
    return pages;
}

// Every page into a canvas, its streams drained, the probe's chain held as the document's
// readers share it; the number of streams.
int extract(FileInputStorage& in, long* bytes) {
    Chain h(RstReadPDF::private_header(&in, 0));
    const int pages = h && h->document_info() ? h->document_info()->page_count : 0;
    int streams = 0;
    *bytes = 0;
    EachStream d([&](RstRead* stage) {
        *bytes += drain(stage);
        ++streams;
    });
    for (int p = 1; p <= pages; ++p) {
        RstMRCCanvas* c = RstReadPDFToMRCCanvas::create(&in, uint32_t(p));
        for (RstMRCCanvas::MRCObject* o : c->objects()) (void)o->accept(d);
        delete c;
    }
    return streams;
}

struct Run {
    double cpu = 0, wall = 0;  // seconds; 0 when the process failed
};

// A whole process: its CPU time (user and system) and wall time.
Run run_process(const std::vector<std::string>& argv, bool quiet = true) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (quiet) {
            std::FILE* null = std::fopen("/dev/null", "w");
            if (null) dup2(fileno(null), 1), dup2(fileno(null), 2);
        }
        execvp(args[0], args.data());
        _exit(127);
    }
    Run r;
    int status = 0;
    rusage u{};
    if (pid < 0 || wait4(pid, &status, 0, &u) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return r;
    r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.cpu = double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
    return r;
}

// Our whole process: raster_pdf_read_once beside this program.
std::string g_once;

std::string out_folder(const std::string& side) {
    const std::filesystem::path d = work_dir() / side;
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d.string();
}

// The same streams: pdfimages' extracted files (its .params aside) and ours, in page order.
bool same_streams(int pages) {
    const std::string pdf = pdf_file(pages);
    const std::string mine = out_folder("check-ours"), theirs = out_folder("check-peer");
    if (run_process({g_once, "--extract", pdf, mine}).cpu <= 0) return false;
    if (run_process({"pdfimages", "-all", pdf, theirs + "/i"}).cpu <= 0) return false;
    auto list = [](const std::string& folder) {
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.path().extension() != ".params") files.push_back(e.path().string());
        std::sort(files.begin(), files.end());
        return files;
    };
    auto bytes = [](const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    };
    const std::vector<std::string> a = list(mine), b = list(theirs);
    if (a.size() != b.size() || int(a.size()) != pages) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (bytes(a[i]) != bytes(b[i])) return false;
    return true;
}

double cpu_now() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// The best CPU time a page of each in-process row, by page count: "probe" and "extract".
std::map<std::string, std::map<int, double>> g_page_seconds;

void keep_page_time(const char* row, int pages, double seconds) {
    double& best = g_page_seconds[row][pages];
    if (best == 0 || seconds / pages < best) best = seconds / pages;
}

void BM_OurProbe(benchmark::State& state) {
    const int pages = int(state.range(0));
    const std::string& pdf = pdf_file(pages);
    int probed = 0;
    for (auto _ : state) {
        const double start = cpu_now();
        FileInputStorage in;
        in.open(pdf);
        probed = probe(in);
        keep_page_time("probe", pages, cpu_now() - start);
    }
    if (probed != pages) state.SkipWithError("not every page was probed");
    state.counters["page"] = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_OurExtract(benchmark::State& state) {
    const int pages = int(state.range(0));
    const std::string& pdf = pdf_file(pages);
    int streams = 0;
    long bytes = 0;
    for (auto _ : state) {
        const double start = cpu_now();
        FileInputStorage in;
        in.open(pdf);
        streams = extract(in, &bytes);
        keep_page_time("extract", pages, cpu_now() - start);
    }
    if (streams != pages) state.SkipWithError("not every stream was read");
    state.counters["page"] = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["coded_bytes"] = double(bytes);
}

void process_row(benchmark::State& state, const std::vector<std::string>& argv, const char* what) {
    for (auto _ : state) {
        const Run r = run_process(argv);
        if (r.cpu <= 0) {
            state.SkipWithError(what);
            return;
        }
        state.counters["wall_ms"] = r.wall * 1e3;
        state.SetIterationTime(r.cpu);
    }
}

void BM_OurProbeProcess(benchmark::State& state) {
    process_row(state, {g_once, "--probe", pdf_file(int(state.range(0)))}, "our probe failed");
}
void BM_PdfinfoProcess(benchmark::State& state) {
    process_row(state, {"pdfinfo", pdf_file(int(state.range(0)))}, "pdfinfo failed");
}
void BM_OurExtractProcess(benchmark::State& state) {
    const int pages = int(state.range(0));
    process_row(state, {g_once, "--extract", pdf_file(pages), out_folder("ours-" + std::to_string(pages))},
                "our extraction failed");
}
void BM_PdfimagesProcess(benchmark::State& state) {
    const int pages = int(state.range(0));
    process_row(state, {"pdfimages", "-all", pdf_file(pages), out_folder("peer-" + std::to_string(pages)) + "/i"},
                "pdfimages failed");
}

void counts(benchmark::internal::Benchmark* b) {
    for (int n : kCounts) b->Arg(n);
}

BENCHMARK(BM_OurProbe)->Apply(counts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OurExtract)->Apply(counts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OurProbeProcess)->Apply(counts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PdfinfoProcess)->Apply(counts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OurExtractProcess)->Apply(counts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PdfimagesProcess)->Apply(counts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Each in-process row's best time a page for the three documents, and how far the slowest lies
// above the fastest.
void print_page_times() {
    std::printf("\n%-56s %10s %10s %10s %8s\n", "a page's CPU time in process (ms)", "10", "50", "200", "spread");
    for (const auto& [row, by_count] : g_page_seconds) {
        double low = 0, high = 0;
        std::printf("%-56s", (row + ", G4 pages").c_str());
        for (int n : kCounts) {
            auto it = by_count.find(n);
            const double t = it == by_count.end() ? 0 : it->second;
            std::printf(" %10.3f", t * 1e3);
            if (t > 0) low = low == 0 ? t : std::min(low, t), high = std::max(high, t);
        }
        std::printf(" %7.0f%%\n", low > 0 ? (high / low - 1) * 100 : 0.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--write") == 0) {
        write_document(std::atoi(argv[2]), argv[3]);
        return 0;
    }
    g_once = (std::filesystem::canonical("/proc/self/exe").parent_path() / "raster_pdf_read_once").string();
    bool identical = true;
    for (int n : kCounts) identical = same_streams(n) && identical;
    std::printf("every stream byte-identical to pdfimages -all's: %s\n", identical ? "yes" : "NO");
    static char kRepetitions[] = "--benchmark_repetitions=5";
    std::vector<char*> args = bench_ratio::interleaved_rounds(argc, argv, kRepetitions);
    int count = int(args.size());
    std::vector<bench_ratio::Pair> pairs;
    for (int n : kCounts) {
        const std::string a = std::to_string(n);
        pairs.push_back({"probe, " + a + " G4 pages, process CPU, vs pdfinfo",
                         "BM_OurProbeProcess/" + a + "/iterations:3/manual_time",
                         "BM_PdfinfoProcess/" + a + "/iterations:3/manual_time"});
        pairs.push_back({"extract, " + a + " G4 pages, process CPU, vs pdfimages -all",
                         "BM_OurExtractProcess/" + a + "/iterations:3/manual_time",
                         "BM_PdfimagesProcess/" + a + "/iterations:3/manual_time"});
    }
    const int status = bench_ratio::main(count, args.data(), pairs, &print_page_times);
    std::error_code ignored;
    std::filesystem::remove_all(work_dir(), ignored);
    return identical ? status : 1;
}
