// The main job's PostScript road, as an application prints: CreateDC on the M714e's PostScript
// queue (added as a person adds it, `m714e-printers add --postscript`), StartDoc, the main job's
// sample page drawn on each page, EndDoc and the spool file, a PJL-wrapped PostScript job, for
// one and ten pages; the same page on the PCL XL queue beside it; and the peer: Ghostscript's
// ps2write writing the same job's PostScript again from that spool file (its program started
// for each job, as a person runs it). Every row is timed per page, whole jobs (the one-page job
// carries each side's start, the ten-page one spreads it). The ratio lines are the peer's time
// over ours (above 1: ours is faster), by wall time.
//
//     taskset -c 14 build/bin/ps_road_bench
//
// Three repetitions (unless --benchmark_repetitions says otherwise) are interleaved at random
// across the rows, and each row's best counts.
#include <benchmark/benchmark.h>
#include <windows.h>
#include <wingdi.h>
#include <winspool.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench_job.h"
#include "bench_printer.h"
#include "bench_ratio.h"
#include "m714e_install.h"
#include "sample_page.h"
#include "win/plat.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char16_t* kPsQueue = u"Corvane M714e PS";

// The main job's page: a bar and a frame, its three lines of text and its rules and shapes.
void drawPage(HDC dc) {
    (void)Rectangle(dc, 600, 600, 4060, 900);
    const POINT frame[] = {{4800, 300}, {4800, 6300}, {300, 6300}, {300, 300}};
    (void)Polyline(dc, frame, 4);
    m714e::hosts::drawSampleText(dc);
    m714e::hosts::drawSampleShapes(dc);
}

// One job of `pages` pages on `printer`, from CreateDC to the spool file; the file.
fs::path printJob(const char16_t* printer, int pages) {
    HDC dc = CreateDCW(nullptr, printer, nullptr, nullptr);
    if (!dc) std::abort();
    DOCINFOW doc{sizeof doc, u"M714e sample page", nullptr, nullptr, 0};
    const int job = StartDocW(dc, &doc);
    if (job <= 0) std::abort();
    for (int p = 0; p < pages; ++p) {
        if (StartPage(dc) <= 0) std::abort();
        drawPage(dc);
        if (EndPage(dc) <= 0) std::abort();
    }
    if (EndDoc(dc) <= 0) std::abort();
    DeleteDC(dc);
    char name[64];
    std::snprintf(name, sizeof name, "C:\\Windows\\System32\\spool\\PRINTERS\\%05u.SPL", unsigned(job));
    return plat::hostPath(plat::fromUtf8(name));
}

// A program run to its end without a shell; its exit status.
int runProgram(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = -1;
    if (spawned != 0 || waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> ps2write(const fs::path& job) {
    return {"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=ps2write", "-sOutputFile=/dev/null", job.string()};
}

// The two queues, added once; a job of each that its reader takes, or the bench ends at once.
void setUpMachine() {
    static bool done = false;
    if (done) return;
    done = true;
    benchjob::installDejaVu();
    ClosePrinter(benchprinter::add(true));
    const fs::path printers = fs::read_symlink("/proc/self/exe").parent_path() / "m714e-printers";
    if (runProgram({printers.string(), "add", "--postscript"}) != 0) std::abort();
    const fs::path job = printJob(kPsQueue, 1);
    const std::string head = [&] {
        std::string bytes(64, '\0');
        FILE* f = std::fopen(job.string().c_str(), "rb");
        if (!f) std::abort();
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
        std::fclose(f);
        return bytes;
    }();
    if (head.rfind("\x1b%-12345X@PJL", 0) != 0 || runProgram(ps2write(job)) != 0) std::abort();
    fs::remove(job);
}

void timeRoad(benchmark::State& state, const char16_t* printer) {
    setUpMachine();
    const int pages = int(state.range(0));
    size_t bytes = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const fs::path job = printJob(printer, pages);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds / pages);
        std::error_code ec;
        bytes = size_t(fs::file_size(job, ec));
        fs::remove(job, ec);
    }
    state.counters["job bytes"] = double(bytes);
}

void BM_PostScriptRoad(benchmark::State& state) { timeRoad(state, kPsQueue); }
void BM_PclXlRoad(benchmark::State& state) { timeRoad(state, m714e::hosts::kPrinterName); }

// The peer: ps2write on our spool file of the same pages, made before the timing.
void BM_Ps2writeOfTheSpoolFile(benchmark::State& state) {
    setUpMachine();
    const int pages = int(state.range(0));
    static std::map<int, fs::path> jobs;
    if (!jobs.count(pages)) jobs[pages] = printJob(kPsQueue, pages);
    const std::vector<std::string> command = ps2write(jobs[pages]);
    for (auto _ : state) {
        const auto start = Clock::now();
        if (runProgram(command) != 0) {
            state.SkipWithError("ps2write failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count() / pages);
    }
}

BENCHMARK(BM_PostScriptRoad)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PclXlRoad)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ps2writeOfTheSpoolFile)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("M714E_HOST_ROOT")) {
        static std::string root = (fs::temp_directory_path() / "m714e-ps-road-bench").string();
        fs::remove_all(root);
        fs::create_directories(root);
        setenv("M714E_HOST_ROOT", root.c_str(), 1);
    }
    if (!std::getenv("XDG_CACHE_HOME")) {
        static std::string cache = std::string(std::getenv("M714E_HOST_ROOT")) + "/cache";
        fs::create_directories(cache);
        setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    }
    static char repetitions[] = "--benchmark_repetitions=3";
    std::vector<char*> args = bench_ratio::interleaved_rounds(argc, argv, repetitions);
    int n = int(args.size());
    return bench_ratio::main(
        n, args.data(),
        {{"ps2write of the spool file / PostScript road, 1 page", "BM_PostScriptRoad/1/manual_time",
          "BM_Ps2writeOfTheSpoolFile/1/manual_time"},
         {"ps2write of the spool file / PostScript road, 10 pages", "BM_PostScriptRoad/10/manual_time",
          "BM_Ps2writeOfTheSpoolFile/10/manual_time"},
         {"PCL XL road / PostScript road, 1 page", "BM_PostScriptRoad/1/manual_time", "BM_PclXlRoad/1/manual_time"},
         {"PCL XL road / PostScript road, 10 pages", "BM_PostScriptRoad/10/manual_time",
          "BM_PclXlRoad/10/manual_time"}});
}
