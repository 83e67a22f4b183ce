// The printer install engine installing the M714e queue from the install medium on a fresh
// machine (the driver from its INF and cabinet, the standard TCP/IP port, the queue), beside
// CUPS' lpadmin adding a queue of the M714e's PPD on a socket:// device to a private cupsd the
// benchmark starts under `timeout` with its own ServerRoot in a temporary folder. Each round
// makes a fresh host root and medium and loads its documents (untimed), runs the engine once,
// then lpadmin once; both
// are wall-clock times (lpadmin and cupsd are processes of their own). Should the private cupsd
// not start, the benchmark says so and reports the engine alone.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "InstallerContext.h"
#include "PrinterInstallEngine.h"
#include "ResourceLoader.h"
#include "bench_pair.h"
#include "win/plat.h"

namespace fs = std::filesystem;

namespace {

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

const fs::path kBin = fs::read_symlink("/proc/self/exe").parent_path();
const char16_t kProgramFolder[] = u"C:\\Media\\M714e\\installer64\\";

int run(const std::string& command) { return std::system(command.c_str()); }

// The private cupsd: its ServerRoot, its programs' folder (the system's, with a socket backend
// that only has to exist: no job is printed) and the loopback port it listens on.
class PrivateCups {
public:
    PrivateCups() {
        root_ = fs::temp_directory_path() / ("queue-install-bench-cups-" + std::to_string(getpid()));
        for (const char* d : {"cache", "state", "spool", "log", "tmp", "ppd", "bin/backend"}) fs::create_directories(root_ / d);
        fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
        for (const auto& e : fs::directory_iterator("/usr/lib/cups"))
            if (e.path().filename() != "backend") fs::create_symlink(e.path(), root_ / "bin" / e.path().filename());
        for (const auto& e : fs::directory_iterator("/usr/lib/cups/backend"))
            fs::create_symlink(e.path(), root_ / "bin/backend" / e.path().filename());
        std::ofstream(root_ / "bin/backend/socket") << "#!/bin/sh\nexit 1\n";
        fs::permissions(root_ / "bin/backend/socket", fs::perms::owner_all);
        port_ = 30000 + getpid() % 20000;
        std::ofstream(root_ / "cupsd.conf") << "Listen 127.0.0.1:" << port_
                                            << "\nServerName 127.0.0.1\nLogLevel warn\nBrowsing Off\nWebInterface No\n"
                                               "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n"
                                               "</Location>\n<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                               "    Allow all\n  </Limit>\n</Policy>\n";
        std::ofstream(root_ / "cups-files.conf")
            << "ServerRoot " << root_.string() << "\nCacheDir " << (root_ / "cache").string() << "\nStateDir "
            << (root_ / "state").string() << "\nRequestRoot " << (root_ / "spool").string() << "\nTempDir "
            << (root_ / "tmp").string() << "\nErrorLog " << (root_ / "log/error_log").string() << "\nAccessLog "
            << (root_ / "log/access_log").string() << "\nPageLog " << (root_ / "log/page_log").string()
            << "\nServerBin " << (root_ / "bin").string() << "\nDataDir /usr/share/cups\n";
        pid_ = fork();
        if (pid_ == 0) {
            execl("/usr/bin/timeout", "timeout", "600", "/usr/sbin/cupsd", "-f", "-c", (root_ / "cupsd.conf").c_str(), "-s",
                  (root_ / "cups-files.conf").c_str(), (char*)nullptr);
            _exit(127);
        }
        for (int i = 0; i < 100 && !up_; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            up_ = run("lpstat -h 127.0.0.1:" + std::to_string(port_) + " -r >/dev/null 2>&1") == 0;
        }
    }
    ~PrivateCups() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    bool up() const { return up_; }
    // One queue of the M714e's PPD on the device's raw socket.
    bool addQueue(int n) const {
        return run("lpadmin -h 127.0.0.1:" + std::to_string(port_) + " -p M714e-" + std::to_string(n) +
                   " -v socket://192.0.2.10 -P '" M714E_PPD "' -E 2>/dev/null") == 0;
    }

private:
    fs::path root_;
    int port_ = 0;
    pid_t pid_ = -1;
    bool up_ = false;
};

// A fresh machine with the medium laid out and rundll32 with printui staged.
void freshMachine(const fs::path& root) {
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(root);
    setenv("M714E_HOST_ROOT", root.c_str(), 1);
    if (run("'" M714E_SOURCE_DIR "/scripts/make-install-media' '" + root.string() + "' --build '" M714E_BUILD_DIR
            "' >/dev/null") != 0 ||
        run("'" + (kBin / "m714e-install").string() + "' rundll32 >/dev/null") != 0)
        std::abort();
}

// setupmain's start on the medium: its documents and language library loaded (untimed).
bool loadMedium(InstallerContext& record) {
    ResetInstallerSettings();
    TextResourceLoader::m_apResourceLoader.reset();
    if (!SetCurrentDirectoryW(reinterpret_cast<const WCHAR*>(kProgramFolder))) return false;
    Installer().ProgramFolder = reinterpret_cast<const WCHAR*>(kProgramFolder);
    return LoadInstallerConfiguration(record, nullptr);
}

// The engine's install of the M714e's record at 192.0.2.10 from the loaded medium.
bool engineInstall(InstallerContext& record) {
    CPrinterList list;
    CommunicationsLibrary::Printer p;
    CopyFieldA(p.IPAddress, "192.0.2.10");
    CopyFieldA(p.ConnectionType, "IP");
    CopyFieldA(p.Model, "Corvane M714e");
    CopyFieldA(p.SysObjectID, "1.3.6.1.4.1.32473.1.714");
    CopyFieldA(p.Name, "Corvane M714e");
    p.Reserved4 = 1;
    list.AddItem(&p);
    CommunicationsLibrary::Printer* selected = list.GetItem(0);
    CFinish finish;
    CFinish* slot = &finish;
    PrinterInstallEngine engine(&list, record.AdminRoot.get(), record.ModelRoot.get(), record.FilesRoot.get(),
                                record.CoreRoot.get(), record.Options.get(), &selected, &slot);
    PerformPrinterInstall(&engine, kInstallFull);
    return finish.Succeeded == 1 && finish.Entries.size() == 1;
}

void BM_QueueInstall(benchmark::State& state) {
    PrivateCups cups;
    if (!cups.up()) std::fprintf(stderr, "queue_install_bench: the private cupsd did not start; the engine is reported alone\n");
    bench_pair::Record r{cups.up() ? "M714e queue from the medium: install engine / lpadmin on a private cupsd"
                                   : "M714e queue from the medium: install engine (no private cupsd)",
                         {}, {}};
    const fs::path base = fs::temp_directory_path() / ("queue-install-bench-" + std::to_string(getpid()));
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        freshMachine(base / std::to_string(n));
        InstallerContext record;
        if (!loadMedium(record)) {
            state.SkipWithError("the medium's documents did not load");
            break;
        }
        state.ResumeTiming();
        double t = now();
        if (!engineInstall(record)) {
            state.SkipWithError("the engine did not install the queue");
            break;
        }
        const double mine = now() - t;
        double theirs = 0;
        if (cups.up()) {
            t = now();
            if (!cups.addQueue(n)) {
                state.SkipWithError("lpadmin did not add the queue");
                break;
            }
            theirs = now() - t;
        }
        state.SetIterationTime(mine);
        r.ours.push_back(mine);
        if (cups.up()) r.peer.push_back(theirs);
        ++n;
    }
    if (!r.peer.empty()) {
        state.counters["peer_ms"] = bench_pair::median(r.peer) * 1e3;
        state.counters["ratio"] = bench_pair::median(r.peer) / bench_pair::median(r.ours);
    }
    state.SetLabel(r.label);
    if (!r.peer.empty()) bench_pair::records().push_back(std::move(r));
    std::error_code ec;
    fs::remove_all(base, ec);
}
BENCHMARK(BM_QueueInstall)->Iterations(bench_pair::kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench_pair::main(argc, argv); }
