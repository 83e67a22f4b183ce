// The scan-button road for one A4 colour page, press to finished file, at 300 and 600 dpi to
// JPEG (button 1) and to PDF (button 4): the simulated device, the still-image event host
// m714e-sti and the scandock it starts, as the road runs them. Beside it in each iteration, the
// peer makes the same kind of file from the chart the device scans (its PPM from
// `m714e-device chart`): `cjpeg -quality 75 -sample 1x1` for JPEG, `cjpeg | img2pdf` for PDF.
// The counters give each side's time per page, its peak memory (ru_maxrss through wait4: the
// device, and the event host with the scandock it waited for) and the ratios peer/ours, the
// memory one against the larger of our two processes.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path binDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

fs::path hostRoot() {
    static const fs::path root = [] {
        if (const char* set = std::getenv("M714E_HOST_ROOT"); set && *set) return fs::path(set);
        std::string pattern = (fs::temp_directory_path() / "scan-road-bench-XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        if (!made) std::abort();
        ::setenv("M714E_HOST_ROOT", made, 1);
        return fs::path(made);
    }();
    return root;
}

// A started program: its process and, when asked, the read end of its standard output.
struct Child {
    pid_t pid = -1;
    int out = -1;
};

Child spawn(const std::vector<std::string>& args, bool readOutput) {
    int fds[2] = {-1, -1};
    if (readOutput && ::pipe2(fds, O_CLOEXEC) != 0) return {};
    Child c;
    c.pid = ::fork();
    if (c.pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(readOutput ? fds[1] : null, 1);
        ::dup2(null, 2);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    if (readOutput) {
        ::close(fds[1]);
        c.out = fds[0];
    }
    return c;
}

// Waits for the program: its exit status, and its peak resident size in kB.
int finish(const Child& c, long* peakKb = nullptr) {
    if (c.out >= 0) ::close(c.out);
    int status = 0;
    rusage usage{};
    if (::wait4(c.pid, &status, 0, &usage) != c.pid) return -1;
    if (peakKb) *peakKb = usage.ru_maxrss;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int run(const std::vector<std::string>& args, long* peakKb = nullptr) { return finish(spawn(args, false), peakKb); }

std::string bin(const char* name) { return (binDir() / name).string(); }

fs::path scanFolder() { return hostRoot() / "scans" / "button"; }

void clearFolder() {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(scanFolder(), ec)) fs::remove(e.path(), ec);
}

// One press on a device with one chart sheet: seconds from the press to the host's end.
bool ourPage(int button, double& seconds, long& hostKb, long& deviceKb) {
    Child device = spawn({bin("m714e-device"), "--feeder", "chart:A4"}, true);
    char ready[6] = {};
    if (device.pid < 0 || ::read(device.out, ready, sizeof ready) != ssize_t(sizeof ready)) return false;
    Child host = spawn({bin("m714e-sti"), "--events", "1", "--timeout", "300000"}, false);
    const auto start = Clock::now();
    const bool pressed = run({bin("m714e-device"), "ctl", "press", std::to_string(button)}) == 0;
    const int hostStatus = finish(host, &hostKb);
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ::kill(device.pid, SIGTERM);
    finish(device, &deviceKb);
    return pressed && hostStatus == 0;
}

// The peer's file of the same page from the chart's PPM.
bool peerPage(int button, const fs::path& ppm, double& seconds, long& peakKb) {
    const std::string out = (hostRoot() / (button == 1 ? "peer.jpg" : "peer.pdf")).string();
    const std::string command =
        button == 1 ? "exec cjpeg -quality 75 -sample 1x1 '" + ppm.string() + "' > '" + out + "'"
                    : "cjpeg -quality 75 -sample 1x1 '" + ppm.string() + "' | img2pdf -o '" + out + "'";
    const auto start = Clock::now();
    const int status = run({"/bin/sh", "-c", command}, &peakKb);
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return status == 0;
}

void BM_ScanRoadPage(benchmark::State& state) {
    const int button = int(state.range(0)), dpi = int(state.range(1));
    // The scan side installed and the dpi stored as the user's choice, by one run of the road.
    if (run({bin("m714e-scan"), "--button", "1", "--dpi", std::to_string(dpi)}) != 0) {
        state.SkipWithError("m714e-scan could not set the road up");
        return;
    }
    const fs::path png = hostRoot() / ("chart-" + std::to_string(dpi) + ".png");
    const fs::path ppm = hostRoot() / ("chart-" + std::to_string(dpi) + ".ppm");
    if (run({bin("m714e-device"), "chart", "A4", std::to_string(dpi), png.string()}) != 0 ||
        run({"/bin/sh", "-c", "exec pngtopnm '" + png.string() + "' > '" + ppm.string() + "'"}) != 0) {
        state.SkipWithError("the chart's PPM could not be made");
        return;
    }
    double ours = 0, peer = 0;
    long hostKb = 0, deviceKb = 0, peerKb = 0;
    for (auto _ : state) {
        clearFolder();
        double a = 0, b = 0;
        long ka = 0, kd = 0, kb = 0;
        if (!ourPage(button, a, ka, kd)) {
            state.SkipWithError("the road did not write its file");
            return;
        }
        if (!peerPage(button, ppm, b, kb)) {
            state.SkipWithError("the peer did not write its file");
            return;
        }
        state.SetIterationTime(a);
        ours += a;
        peer += b;
        hostKb = std::max(hostKb, ka);
        deviceKb = std::max(deviceKb, kd);
        peerKb = std::max(peerKb, kb);
    }
    clearFolder();
    const double n = double(state.iterations());
    state.counters["ours_s/page"] = ours / n;
    state.counters["peer_s/page"] = peer / n;
    state.counters["time peer/ours"] = peer / ours;
    // The event host's figure holds the scandock it waited for (wait4 gives the larger of the two).
    state.counters["host+scandock_peak_MB"] = double(hostKb) / 1024;
    state.counters["device_peak_MB"] = double(deviceKb) / 1024;
    state.counters["peer_peak_MB"] = double(peerKb) / 1024;
    state.counters["memory peer/ours"] = double(peerKb) / double(std::max(hostKb, deviceKb));
}

BENCHMARK(BM_ScanRoadPage)
    ->ArgNames({"button", "dpi"})
    ->Args({1, 300})
    ->Args({1, 600})
    ->Args({4, 300})
    ->Args({4, 600})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // Every program the benchmark starts runs on its host root, chosen before the first.
    std::printf("host root: %s\n", hostRoot().c_str());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
