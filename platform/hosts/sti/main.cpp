// m714e-sti: the still-image service's event side for the M714e on this machine. It loads the
// scanner's WIA driver on port \\.\Usbscan0 as the service does, arms the driver's
// notifications and, for each event the driver reports, starts the application registered for
// that event with the device and the event on its command line, as the service starts it:
//   <registered command line> /StiDevice:<device> /StiEvent:{GUID}
// The device key's Events subkeys tie an event (value "GUID") to the registered applications
// (value "LaunchApplications": names of the Registered Applications key, comma-separated, or
// "*" for any); the first of them that is registered is started, and the host serves on while
// it runs. When the host stops serving, what it started has the rest of the host's time bound to
// end; each process still running then is ended by its own handle and reported, never waited for
// beyond the bound (without a bound the host waits for them); whatever still runs when the host
// ends, killed or not, is killed with it. raise starts the application and leaves it running. Both the host and raise install the device as the scan-side install leaves
// it, its event ties with it.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "m714e_install.h"
#include "plat_sti.h"
#include "wia_device.h"
#include "win/plat.h"
#include "wtext.h"

namespace {

// The device's name as the service gives it to applications: its instance under the imaging class.
constexpr WCHAR kDeviceName[] = WTEXT("{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0000");
constexpr WCHAR kRegisteredApplications[] =
    WTEXT("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\StillImage\\Registered Applications");

enum Status { kDone = 0, kNotDone = 1, kFailed = 2 };

const char kUsage[] =
    "usage: m714e-sti [--timeout MS] [--events N]\n"
    "         serve the device's events: each starts the application registered for it; ends\n"
    "         after N events or when MS milliseconds have passed (neither: runs until stopped),\n"
    "         ending what it started that still runs when the MS have passed\n"
    "       m714e-sti raise {GUID}\n"
    "         start the application registered for the event, as a press would\n"
    "       m714e-sti --help\n"
    "exit status: 0 done; 1 no application is registered for a raised event, or the time\n"
    "passed before N events or before a started application ended; 2 bad arguments, or the device or a program could not be started\n";

int usage(FILE* to, int status) {
    std::fputs(kUsage, to);
    return status;
}

std::string guidText(const GUID& g) {
    WCHAR text[39] = {};
    StringFromGUID2(g, text, 39);
    return plat::toUtf8(text);
}

std::u16string readText(HKEY key, const WCHAR* name) {
    WCHAR text[1024] = {};
    DWORD type = 0, size = sizeof text - sizeof(WCHAR);
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return {};
    return std::u16string(text);
}

// The application names the device's registrations give the event, in their order.
std::vector<std::u16string> applicationsFor(const GUID& event) {
    std::vector<std::u16string> names;
    HKEY events = nullptr;
    const std::u16string path = std::u16string(m714e::hosts::kWiaDeviceKey) + WTEXT("\\Events");
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &events) != ERROR_SUCCESS) return names;
    WCHAR sub[256];
    for (DWORD i = 0;; ++i) {
        DWORD length = 256;
        if (RegEnumKeyExW(events, i, sub, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        HKEY one = nullptr;
        if (RegOpenKeyExW(events, sub, 0, KEY_READ, &one) != ERROR_SUCCESS) continue;
        GUID registered{};
        const std::u16string text = readText(one, WTEXT("GUID")), apps = readText(one, WTEXT("LaunchApplications"));
        RegCloseKey(one);
        if (FAILED(IIDFromString(text.c_str(), &registered)) || !IsEqualGUID(registered, event)) continue;
        for (size_t at = 0; at <= apps.size();) {
            size_t comma = apps.find(u',', at);
            if (comma == std::u16string::npos) comma = apps.size();
            std::u16string name = apps.substr(at, comma - at);
            while (!name.empty() && name.front() == u' ') name.erase(0, 1);
            while (!name.empty() && name.back() == u' ') name.pop_back();
            if (!name.empty()) names.push_back(name);
            at = comma + 1;
        }
    }
    RegCloseKey(events);
    return names;
}

// The command line registered under the name, or of the first registered application for "*".
std::u16string registeredCommand(const std::u16string& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRegisteredApplications, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    std::u16string command;
    if (name != WTEXT("*")) {
        command = readText(key, name.c_str());
    } else {
        WCHAR value[256];
        for (DWORD i = 0; command.empty(); ++i) {
            DWORD length = 256;
            if (RegEnumValueW(key, i, value, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            command = readText(key, value);
        }
    }
    RegCloseKey(key);
    return command;
}

// A started application, kept until the host has seen it end or ended it.
struct Started {
    HANDLE process;
    DWORD id;
    std::string name;
};

// The job of what the host starts while it serves: killed with the host's end however the host
// ends, also killed, so no scan runs on for a host that is gone.
HANDLE startedJob() {
    static HANDLE job = [] {
        HANDLE made = CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (made && !SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
            CloseHandle(made);
            made = nullptr;
        }
        return made;
    }();
    return job;
}

// Starts the event's application, keeping its process in `started` when given (and in the
// host's job, to end with the host), else leaving it to run; kNotDone when none is registered
// for it.
Status launch(const GUID& event, std::vector<Started>* started = nullptr) {
    const std::string eventText = guidText(event);
    for (const std::u16string& name : applicationsFor(event)) {
        const std::u16string registered = registeredCommand(name);
        if (registered.empty()) continue;
        std::u16string line = registered + WTEXT(" /StiDevice:") + kDeviceName + WTEXT(" /StiEvent:") +
                              plat::fromUtf8(eventText);
        STARTUPINFOW start{};
        start.cb = sizeof start;
        PROCESS_INFORMATION process{};
        // Held until it is in the job: a host killed at once must not leave it running outside.
        const HANDLE job = started ? startedJob() : nullptr;
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, job ? CREATE_SUSPENDED : 0, nullptr, nullptr,
                            &start, &process)) {
            std::fprintf(stderr, "m714e-sti: %s could not be started for %s (error %lu)\n",
                         plat::toUtf8(registered).c_str(), eventText.c_str(), static_cast<unsigned long>(GetLastError()));
            return kFailed;
        }
        if (started && !(job && AssignProcessToJobObject(job, process.hProcess)))
            std::fprintf(stderr, "m714e-sti: %s (process %lu) would not end with the host (error %lu)\n",
                         plat::toUtf8(name).c_str(), static_cast<unsigned long>(process.dwProcessId),
                         static_cast<unsigned long>(GetLastError()));
        if (job) ResumeThread(process.hThread);
        CloseHandle(process.hThread);
        if (started)
            started->push_back({process.hProcess, process.dwProcessId, plat::toUtf8(name)});
        else
            CloseHandle(process.hProcess);
        std::printf("%s: started %s (process %lu): %s\n", eventText.c_str(), plat::toUtf8(name).c_str(),
                    static_cast<unsigned long>(process.dwProcessId), plat::toUtf8(line).c_str());
        std::fflush(stdout);
        return kDone;
    }
    std::fprintf(stderr, "m714e-sti: no application is registered for %s\n", eventText.c_str());
    return kNotDone;
}

// Reports how each started application ended: waited for until `end` (0: no bound), those still
// running then ended by their own handles. false when one had to be ended.
bool finish(std::vector<Started>& started, ULONGLONG end) {
    bool allEnded = true;
    for (Started& p : started) {
        const ULONGLONG now = GetTickCount64();
        const DWORD wait = end == 0 ? INFINITE : now >= end ? 0 : DWORD(end - now);
        if (WaitForSingleObject(p.process, wait) != WAIT_OBJECT_0) {
            allEnded = false;
            const bool ended = TerminateProcess(p.process, 1) && WaitForSingleObject(p.process, 5000) == WAIT_OBJECT_0;
            std::fprintf(stderr, "m714e-sti: %s (process %lu) still ran when the time bound passed%s\n",
                         p.name.c_str(), static_cast<unsigned long>(p.id),
                         ended ? " and was ended" : "; it could not be ended");
        } else {
            DWORD code = 0;
            GetExitCodeProcess(p.process, &code);
            std::printf("process %lu ended with exit code %lu\n", static_cast<unsigned long>(p.id),
                        static_cast<unsigned long>(code));
        }
        CloseHandle(p.process);
    }
    std::fflush(stdout);
    started.clear();
    return allEnded;
}

// The events of the device until N have started their applications or the time has passed (0: none).
int serve(DWORD timeoutMs, long events) {
    m714e::hosts::WiaDevice d;
    if (!d.open("m714e-sti")) return kFailed;
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HRESULT hr = d.usd->SetNotificationHandle(ready);
    if (FAILED(hr)) {
        std::fprintf(stderr, "m714e-sti: the device's notifications could not be armed (0x%08lX)\n",
                     static_cast<unsigned long>(hr));
        CloseHandle(ready);
        return kFailed;
    }
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    long handled = 0;
    std::vector<Started> started;
    while (events == 0 || handled < events) {
        const ULONGLONG now = GetTickCount64();
        if (timeoutMs && now >= end) break;
        if (WaitForSingleObject(ready, timeoutMs ? DWORD(end - now) : INFINITE) != WAIT_OBJECT_0) break;
        STINOTIFY notify{};
        notify.dwSize = sizeof notify;
        // A packet that names no event leaves the wait armed.
        if (d.usd->GetNotificationData(&notify) != S_OK) continue;
        // An event without an application is reported and the service goes on, as for any press.
        if (launch(notify.guidNotificationCode, &started) == kDone) ++handled;
    }
    (void)d.usd->SetNotificationHandle(nullptr);
    CloseHandle(ready);
    const bool allEnded = finish(started, timeoutMs ? end : 0);
    if (events && handled < events) {
        std::fprintf(stderr, "m714e-sti: %lu ms passed after %ld of %ld events\n", static_cast<unsigned long>(timeoutMs),
                     handled, events);
        return kNotDone;
    }
    return allEnded ? kDone : kNotDone;
}

bool number(const char* text, unsigned long max, unsigned long* out) {
    if (!text || !*text || *text == '-') return false;
    char* end = nullptr;
    *out = std::strtoul(text, &end, 10);
    return !*end && *out <= max;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return usage(stdout, kDone);
    if (argc >= 2 && std::strcmp(argv[1], "raise") == 0) {
        GUID event{};
        if (argc != 3 || FAILED(IIDFromString(plat::fromUtf8(argv[2]).c_str(), &event))) {
            std::fprintf(stderr, "m714e-sti: raise takes one event GUID in braces\n");
            return usage(stderr, kFailed);
        }
        if (!m714e::hosts::installWiaDevice()) {
            std::fprintf(stderr, "m714e-sti: the WIA device could not be installed (error %lu)\n",
                         static_cast<unsigned long>(GetLastError()));
            return kFailed;
        }
        return launch(event);
    }
    unsigned long timeout = 0, events = 0;
    // Each option is a pair: the name, then its value.
    for (int i = 1; i < argc; i += 2) {
        const bool ok = i + 1 < argc && ((std::strcmp(argv[i], "--timeout") == 0 && number(argv[i + 1], 0x7FFFFFFF, &timeout)) ||
                                         (std::strcmp(argv[i], "--events") == 0 && number(argv[i + 1], 1000000, &events)));
        if (!ok) {
            std::fprintf(stderr, "m714e-sti: %s is no option here, or its value is missing or out of range\n", argv[i]);
            return usage(stderr, kFailed);
        }
    }
    if (CoInitializeEx(nullptr, COINIT_MULTITHREADED) != S_OK) return kFailed;
    const int status = serve(DWORD(timeout), long(events));
    CoUninitialize();
    return status;
}
