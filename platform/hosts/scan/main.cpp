// m714e-scan: the scan-button road as a person walks it, as one command on the simulated
// machine. It installs the scan side (the TWAIN source, the WIA device with its event ties, the
// scan-button application registered by a run of its own), seeds the menu settings a user would
// choose (the output folder <host root>/scans/button, A4 paper, and the options given), starts
// the simulated M714e with paper in its feeder and, for each button in turn, refills the feeder,
// starts the still-image event host for one event, presses the button and waits a bounded time
// for the host, which ends the application it started when that time has passed. Each step is
// reported as the main job reports its own; the files each button wrote are named.
//
// Every process is started through CreateProcessW and ended by its own handle; their output goes
// to <host root>/m714e-scan.log, so the report stays the steps alone, but for what their message
// boxes said (a box nobody can answer is a line of its program's standard error), which a failed
// step names. The machine has one scanner:
// a second road on the same machine waits for the first (a named mutex, which a killed road
// cannot leave held).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "host_errors.h"
#include "m714e_install.h"
#include "win/plat.h"
#include "wtext.h"

namespace {

namespace fs = std::filesystem;

enum Status { kDone = 0, kStepFailed = 1, kBadArguments = 2 };

const char kUsage[] =
    "usage: m714e-scan [--button N] [--paper FILE...] [--dpi N] [--colour 0-3]\n"
    "         run the scan-button road on the simulated M714e: install the scan side, start the\n"
    "         device with paper in its feeder, start the still-image event host and press\n"
    "         buttons 1-5 in turn (or button N alone), each writing its files to\n"
    "         <host root>/scans/button; the feeder holds three A4 chart sheets unless --paper\n"
    "         names image files, one a sheet; --dpi (75, 100, 150, 200, 300, 400, 600) and\n"
    "         --colour (0 colour, 1 gray, 2 black and white by error diffusion, 3 black and\n"
    "         white by threshold) are stored as the user's choice before the presses\n"
    "       m714e-scan --help\n"
    "exit status: 0 every step passed; 1 a step failed (its line says why); 2 bad arguments\n";

constexpr WCHAR kMenuSettings[] = WTEXT("Software\\Corvane\\M714e\\TwainDriver\\MenuSettings");
constexpr WCHAR kRegisteredApplications[] =
    WTEXT("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\StillImage\\Registered Applications");
constexpr int kResolutions[] = {75, 100, 150, 200, 300, 400, 600};
// The machine's one simulated M714e serves one road at a time: every road that starts it (this
// one, the main job's address book road) takes this turn for as long as it runs.
constexpr WCHAR kRoadMutex[] = WTEXT("M714e simulated device road");
constexpr DWORD kRoadWaitMs = 1800000;

// What a button writes: its kind, the extension of its files and whether each page is a file.
struct Destination {
    const char* kind;
    const char* extension;
    bool filePerPage;
};
constexpr Destination kDestinations[] = {
    {"JPEG", ".jpg", true}, {"BMP", ".bmp", true}, {"TIFF", ".tif", false}, {"PDF", ".pdf", false},
    {"Pagefolio", ".pfl", false}};

// The bound a button's event has, from the press to its files (the host ends its application
// then), and the margin after it for the host to end.
constexpr DWORD kEventBoundMs = 240000;
constexpr DWORD kHostMarginMs = 15000;

int failures = 0;

void report(bool ok, const std::string& step, const std::string& detail) {
    std::printf("  [%s] %s%s%s\n", ok ? " ok " : "FAIL", step.c_str(), detail.empty() ? "" : ": ", detail.c_str());
    std::fflush(stdout);
    if (!ok) ++failures;
}

int usage(FILE* to, int status) {
    std::fputs(kUsage, to);
    return status;
}

struct Options {
    std::vector<int> buttons{1, 2, 3, 4, 5};
    std::vector<std::string> paper;
    int dpi = 0;      // 0: the settings' own
    int colour = -1;  // -1: the settings' own
};

bool number(const char* text, long low, long high, int& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (*end || v < low || v > high) return false;
    out = int(v);
    return true;
}

// The options, or false with the reason printed.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        int n = 0;
        if (name == "--button" && number(value, 1, 5, n)) {
            o.buttons = {n};
            ++i;
        } else if (name == "--dpi" && number(value, 1, 100000, n) &&
                   std::find(std::begin(kResolutions), std::end(kResolutions), n) != std::end(kResolutions)) {
            o.dpi = n;
            ++i;
        } else if (name == "--colour" && number(value, 0, 3, n)) {
            o.colour = n;
            ++i;
        } else if (name == "--paper" && value && std::strncmp(value, "--", 2) != 0) {
            o.paper.clear();
            for (; i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0; ++i) {
                std::error_code ec;
                if (!fs::is_regular_file(argv[i + 1], ec)) {
                    std::fprintf(stderr, "m714e-scan: the paper file %s cannot be read\n", argv[i + 1]);
                    return false;
                }
                o.paper.push_back(fs::absolute(argv[i + 1]).string());
            }
        } else {
            std::fprintf(stderr, "m714e-scan: %s is no option here, or its value is missing or out of range\n",
                         name.c_str());
            return false;
        }
    }
    return true;
}

// The processes this run starts: their output to the log, each waited for a bounded time and
// ended by its own handle when that has passed.
class Processes {
public:
    explicit Processes(const fs::path& logFile) : logFile_(logFile) {
        log_ = CreateFileW(plat::windowsPath(logFile).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    ~Processes() {
        if (log_ != INVALID_HANDLE_VALUE) CloseHandle(log_);
    }
    // Starts the command line; null with the reason when it could not be.
    HANDLE start(const std::u16string& commandLine, std::string& why) {
        std::u16string line = commandLine;
        STARTUPINFOW start{};
        start.cb = sizeof start;
        if (log_ != INVALID_HANDLE_VALUE) {
            start.dwFlags = STARTF_USESTDHANDLES;
            start.hStdOutput = start.hStdError = log_;
        }
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &process)) {
            why = m714e::hosts::windowsError(GetLastError());
            return nullptr;
        }
        CloseHandle(process.hThread);
        return process.hProcess;
    }
    // The exit code of the process within the bound; -1 with the reason when it was not started
    // or had to be ended. The handle is closed.
    static int finish(HANDLE process, DWORD boundMs, std::string& why) {
        if (WaitForSingleObject(process, boundMs) != WAIT_OBJECT_0) {
            TerminateProcess(process, 1);
            WaitForSingleObject(process, 5000);
            CloseHandle(process);
            why = "it still ran after " + std::to_string(boundMs / 1000) + " s and was ended";
            return -1;
        }
        DWORD code = 0;
        GetExitCodeProcess(process, &code);
        CloseHandle(process);
        return int(code);
    }
    int run(const std::u16string& commandLine, DWORD boundMs, std::string& why) {
        const HANDLE process = start(commandLine, why);
        return process ? finish(process, boundMs, why) : -1;
    }
    // Where the log ends now: what the started programs write after this comes after it.
    uint64_t logEnd() const {
        LARGE_INTEGER size{};
        return log_ != INVALID_HANDLE_VALUE && GetFileSizeEx(log_, &size) ? uint64_t(size.QuadPart) : 0;
    }
    // What the programs' message boxes said since `from`: a box that nobody could answer is a
    // line of its program's standard error, "<program>: message box "<caption>": <text>". Each
    // as <program> said "<text>", joined by "; ".
    std::string boxesSince(uint64_t from) const {
        std::ifstream in(logFile_, std::ios::binary);
        in.seekg(std::streamoff(from));
        std::string line, said;
        const std::string marker = ": message box \"";
        while (std::getline(in, line)) {
            const size_t at = line.find(marker);
            const size_t text = at == std::string::npos ? at : line.find("\": ", at + marker.size());
            if (text == std::string::npos) continue;
            said += (said.empty() ? "" : "; ") + line.substr(0, at) + " said \"" + line.substr(text + 3) + "\"";
        }
        return said;
    }

private:
    HANDLE log_ = INVALID_HANDLE_VALUE;
    fs::path logFile_;
};

bool writeNumber(HKEY key, const WCHAR* name, DWORD value) {
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
           ERROR_SUCCESS;
}

// The menu settings of the road: its folder and A4 paper, the dpi and colour given.
bool seedSettings(const Options& o, const std::u16string& folder, std::string& why) {
    HKEY key = nullptr;
    LONG rc = RegCreateKeyExW(HKEY_CURRENT_USER, kMenuSettings, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) {
        why = m714e::hosts::windowsError(DWORD(rc));
        return false;
    }
    // The folder as the settings page stores it: ANSI text.
    const std::string ansi = plat::toUtf8(folder);
    bool ok = RegSetValueExA(key, "Output folder", 0, REG_SZ, reinterpret_cast<const BYTE*>(ansi.c_str()),
                             DWORD(ansi.size() + 1)) == ERROR_SUCCESS;
    ok = writeNumber(key, WTEXT("Paper size"), 0) && ok;
    if (o.dpi) ok = writeNumber(key, WTEXT("Resolution"), DWORD(o.dpi)) && ok;
    if (o.colour >= 0) ok = writeNumber(key, WTEXT("Color mode"), DWORD(o.colour)) && ok;
    RegCloseKey(key);
    if (!ok) why = "a value could not be written";
    return ok;
}

bool registered(std::string& command) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRegisteredApplications, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    WCHAR text[MAX_PATH * 2] = {};
    DWORD type = 0, size = sizeof text - sizeof(WCHAR);
    const bool found = RegQueryValueExW(key, m714e::hosts::kScanButtonApplication, nullptr, &type,
                                        reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS && type == REG_SZ;
    RegCloseKey(key);
    command = plat::toUtf8(text);
    return found;
}

std::set<fs::path> filesIn(const fs::path& folder) {
    std::set<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) out.insert(e.path());
    return out;
}

std::string feederPaper(const Options& o) {
    if (o.paper.empty()) return "chart:A4x3";
    std::string joined;
    for (const std::string& p : o.paper) joined += (joined.empty() ? "" : ",") + p;
    return joined;
}

// One button's event: the feeder refilled, the host started for one event, the press, and the
// files it wrote checked against what the button writes.
void pressStep(Processes& processes, const Options& o, int button, const fs::path& folder) {
    const Destination& d = kDestinations[button - 1];
    const std::string step = "button " + std::to_string(button) + " (" + d.kind + ")";
    const std::set<fs::path> before = filesIn(folder);
    const uint64_t logFrom = processes.logEnd();
    // A failed step names what the programs told the user, when they did.
    auto failed = [&](const std::string& detail) {
        const std::string said = processes.boxesSince(logFrom);
        report(false, step, detail + (said.empty() ? "" : "; " + said));
    };
    std::string why;
    const std::u16string paper = plat::fromUtf8(feederPaper(o));
    if (processes.run(WTEXT("m714e-device ctl feeder \"") + paper + WTEXT("\""), 30000, why) != 0)
        return failed("the feeder could not be refilled" + (why.empty() ? "" : ": " + why));
    const HANDLE host = processes.start(WTEXT("m714e-sti --events 1 --timeout ") +
                                            plat::fromUtf8(std::to_string(kEventBoundMs)),
                                        why);
    if (!host) return failed("the event host m714e-sti could not be started: " + why);
    if (processes.run(WTEXT("m714e-device ctl press ") + plat::fromUtf8(std::to_string(button)), 30000, why) != 0) {
        TerminateProcess(host, 1);
        Processes::finish(host, 5000, why);
        return failed("the press did not reach the device");
    }
    const int hostStatus = Processes::finish(host, kEventBoundMs + kHostMarginMs, why);
    std::vector<fs::path> written, partial;
    for (const fs::path& p : filesIn(folder))
        if (!before.count(p)) (p.extension() == d.extension ? written : partial).push_back(p);
    const size_t expected = d.filePerPage ? (o.paper.empty() ? 3 : o.paper.size()) : 1;
    std::string names;
    for (const fs::path& p : written) names += (names.empty() ? "" : ", ") + p.filename().string();
    if (hostStatus != 0)
        return failed(hostStatus < 0 ? "the event host " + why
                                     : "the event host ended with " + std::to_string(hostStatus) +
                                           " (the application outlived its bound or did not start; see the log)");
    if (!partial.empty())
        return failed("it left " + partial.front().filename().string() + ", which is no " + d.kind + " file");
    if (written.size() != expected)
        return failed(std::to_string(written.size()) + " " + d.extension + " files written, " +
                      std::to_string(expected) + " expected" + (names.empty() ? "" : ": " + names));
    report(true, step, names);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return usage(stdout, kDone);
    Options o;
    if (!parse(argc, argv, o)) return usage(stderr, kBadArguments);

    const fs::path root = plat::hostRoot();
    const fs::path folder = root / "scans" / "button";
    const fs::path logFile = root / "m714e-scan.log";
    const HANDLE road = CreateMutexW(nullptr, FALSE, kRoadMutex);
    const DWORD turn = road ? WaitForSingleObject(road, kRoadWaitMs) : WAIT_FAILED;
    if (turn != WAIT_OBJECT_0 && turn != WAIT_ABANDONED) {
        std::fprintf(stderr, "m714e-scan: another road on this machine did not end within %lu s\n",
                     static_cast<unsigned long>(kRoadWaitMs / 1000));
        return kStepFailed;
    }
    std::error_code ec;
    plat::createOwnerDirectories(folder, ec);
    const bool folderMade = fs::is_directory(folder, ec);
    Processes processes(logFile);
    std::printf("m714e-scan: the scan-button road (the started programs' output in %s)\n", logFile.c_str());

    bool installed = m714e::hosts::stageScanner();
    DWORD error = installed ? 0 : GetLastError();
    installed = installed && (m714e::hosts::installWiaDevice() || ((error = GetLastError()), false));
    report(installed, "scan side installed", installed ? "the TWAIN source and the WIA device with its event ties"
                                                       : m714e::hosts::windowsError(error));
    // The scan-button application registers itself when it runs without an event.
    std::string why, command;
    const uint64_t registrationFrom = processes.logEnd();
    const int registration = installed ? processes.run(WTEXT("scandock"), 30000, why) : -1;
    const bool registeredOk = registration == 0 && registered(command);
    const std::string said = processes.boxesSince(registrationFrom);
    report(registeredOk, "scan-button application registered",
           registeredOk ? command
                        : (registration < 0 ? "scandock could not be run" + (why.empty() ? "" : ": " + why)
                                            : "scandock ended with " + std::to_string(registration)) +
                              (said.empty() ? "" : "; " + said));
    const std::u16string windowsFolder = plat::windowsPath(folder);
    const bool seeded = folderMade ? seedSettings(o, windowsFolder, why)
                                   : ((why = "the output folder " + plat::toUtf8(windowsFolder) + " could not be made"), false);
    report(seeded, "menu settings", seeded ? "output folder " + plat::toUtf8(windowsFolder) + ", A4" +
                                                 (o.dpi ? ", " + std::to_string(o.dpi) + " dpi" : "") +
                                                 (o.colour >= 0 ? ", colour mode " + std::to_string(o.colour) : "")
                                           : why);

    const std::u16string paper = plat::fromUtf8(feederPaper(o));
    HANDLE device = registeredOk && seeded ? processes.start(WTEXT("m714e-device --feeder \"") + paper + WTEXT("\""), why)
                                           : nullptr;
    bool ready = false;
    for (int i = 0; device && i < 200 && !ready; ++i) {
        if (WaitForSingleObject(device, 0) == WAIT_OBJECT_0) break;
        std::string ignored;
        ready = processes.run(WTEXT("m714e-device ctl status"), 10000, ignored) == 0;
        if (!ready) Sleep(50);
    }
    if (registeredOk && seeded)
        report(ready, "simulated device m714e-device started",
               ready ? "paper in its feeder: " + feederPaper(o)
                     : device ? "it did not answer (see the log)" : "m714e-device could not be started: " + why);
    if (ready)
        for (int button : o.buttons) pressStep(processes, o, button, folder);
    if (device) {
        std::string ended;
        const bool stopped = TerminateProcess(device, 0) || WaitForSingleObject(device, 0) == WAIT_OBJECT_0;
        Processes::finish(device, 10000, ended);
        report(stopped, "simulated device stopped", "");
    }
    std::printf("m714e-scan: %s\n", failures ? "a step failed" : "every step passed");
    ReleaseMutex(road);
    CloseHandle(road);
    return failures ? kStepFailed : kDone;
}
