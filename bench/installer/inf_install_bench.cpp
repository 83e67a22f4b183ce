// Installing the M714e driver's files from its cabinet through SetupInstallFromInfSectionW (the
// INF's install section, every file checked and copied through a file queue), beside cabextract
// unpacking the same cabinet into a folder. cabextract runs as a program of its own, so both
// are timed in wall-clock time; each round runs ours once, then cabextract once, into emptied
// folders; the rounds and the ratio peer / ours print as bench_pair.h does.
#include <benchmark/benchmark.h>

#include <windows.h>
#include <setupapi.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_pair.h"
#include "win/plat.h"

namespace fs = std::filesystem;

namespace {

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

const fs::path& package() {
    static const fs::path folder = fs::read_symlink("/proc/self/exe").parent_path() / "m714e-driver";
    return folder;
}

void ours() {
    std::error_code ec;
    fs::remove_all(plat::hostPath(u"C:\\Bench\\ours"), ec);
    HINF inf = SetupOpenInfFileW(u"C:\\Bench\\m714e.inf", u"Printer", INF_STYLE_WIN4, nullptr);
    if (inf == INVALID_HANDLE_VALUE || !SetupSetDirectoryIdW(inf, 66000, u"C:\\Bench\\ours")) std::abort();
    PVOID context = SetupInitDefaultQueueCallback(nullptr);
    const BOOL ok = SetupInstallFromInfSectionW(nullptr, inf, u"M714E.PCL", SPINST_FILES, nullptr, u"C:\\Bench", 0x2010,
                                                SetupDefaultQueueCallbackW, context, nullptr, nullptr);
    SetupTermDefaultQueueCallback(context);
    SetupCloseInfFile(inf);
    if (!ok) std::abort();
}

void cabextract() {
    const fs::path out = plat::hostPath(u"C:\\Bench\\theirs");
    std::error_code ec;
    fs::remove_all(out, ec);
    fs::create_directories(out);
    const std::string command = "cabextract -q -d '" + out.string() + "' '" + plat::hostPath(u"C:\\Bench\\m714e.cab").string() + "'";
    if (std::system(command.c_str()) != 0) std::abort();
}

void BM_InfInstallFromCabinet(benchmark::State& state) {
    bench_pair::Record r{"M714e driver files: INF section install from m714e.cab / cabextract", {}, {}};
    const fs::path root = fs::temp_directory_path() / ("inf-install-bench-" + std::to_string(::getpid()));
    setenv("M714E_HOST_ROOT", root.c_str(), 1);
    fs::create_directories(plat::hostPath(u"C:\\Bench"));
    for (const char* file : {"m714e.inf", "m714e.cab"})
        fs::copy_file(package() / file, plat::hostPath(u"C:\\Bench") / file, fs::copy_options::overwrite_existing);
    ours();
    cabextract();
    for (auto _ : state) {
        double t = now();
        ours();
        const double mine = now() - t;
        t = now();
        cabextract();
        const double theirs = now() - t;
        state.SetIterationTime(mine);
        r.ours.push_back(mine);
        r.peer.push_back(theirs);
    }
    state.counters["peer_ms"] = bench_pair::median(r.peer) * 1e3;
    state.counters["ratio"] = bench_pair::median(r.peer) / bench_pair::median(r.ours);
    state.SetLabel(r.label);
    bench_pair::records().push_back(std::move(r));
    std::error_code ec;
    fs::remove_all(root, ec);
}
BENCHMARK(BM_InfInstallFromCabinet)->Iterations(bench_pair::kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench_pair::main(argc, argv); }
