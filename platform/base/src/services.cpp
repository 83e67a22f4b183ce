// The service control manager over the machine's services: each one's state and, while a stop
// or a start is under way, the platform-clock time it ends at, in one state file under the host
// root that every process reads and writes under a lock; every state entered is appended to a
// history. No service runs for real: a stop and a start are state changes that take their time.
#include <windows.h>
#include <winsvc.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "win/plat.h"
#include "win/plat_clock.h"
#include "win/plat_services.h"
#include "win/plat_whole_file.h"

namespace {

// The services this machine has, running when nothing is recorded of them.
constexpr const char16_t* kServices[] = {u"Spooler"};

struct Entry {
    DWORD state = SERVICE_RUNNING;
    int64_t until = 0;  // when a pending state ends
};

std::u16string folded(std::u16string_view name) {
    std::u16string out(name);
    for (char16_t& c : out)
        if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
    return out;
}

const char16_t* knownService(std::u16string_view name) {
    for (const char16_t* s : kServices)
        if (folded(s) == folded(name)) return s;
    return nullptr;
}

std::filesystem::path stateFile() { return plat::hostRoot() / "services" / "state"; }
std::filesystem::path historyFile() { return plat::hostRoot() / "services" / "history"; }

// Holds the machine-wide lock of the service records; a killed holder's lock goes with it.
class Locked {
public:
    Locked() {
        std::error_code ec;
        plat::createOwnerDirectories(plat::hostRoot() / "services", ec);
        fd_ = ::open((plat::hostRoot() / "services" / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~Locked() {
        if (fd_ >= 0) ::close(fd_);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    int fd_ = -1;
};

std::map<std::u16string, Entry> readStates() {
    std::map<std::u16string, Entry> states;
    std::ifstream in(stateFile());
    std::string name;
    Entry e;
    while (in >> name >> e.state >> e.until) states[plat::fromUtf8(name)] = e;
    return states;
}

void writeStates(const std::map<std::u16string, Entry>& states) {
    std::ostringstream out;
    for (const auto& [name, e] : states) out << plat::toUtf8(name) << ' ' << e.state << ' ' << e.until << '\n';
    (void)plat::writeOwnerFileWhole(stateFile(), out.str());
}

void record(const std::u16string& name, DWORD state, int64_t at) {
    const std::filesystem::path file = historyFile();
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::string line = plat::toUtf8(name) + ' ' + std::to_string(state) + ' ' + std::to_string(at) + '\n';
    (void)!::write(fd, line.data(), line.size());
    ::close(fd);
}

DWORD envMs(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v) return 1000;
    char* end = nullptr;
    const unsigned long ms = std::strtoul(v, &end, 10);
    return *end == 0 && ms < 0x7FFFFFFF ? DWORD(ms) : 1000;
}

// The service's state now, a pending state that has run its time ended and recorded.
Entry current(std::map<std::u16string, Entry>& states, const std::u16string& name, bool& changed) {
    Entry& e = states[name];
    const int64_t now = plat::currentClock().wallFileTime();
    if ((e.state == SERVICE_STOP_PENDING || e.state == SERVICE_START_PENDING) && now >= e.until) {
        e.state = e.state == SERVICE_STOP_PENDING ? SERVICE_STOPPED : SERVICE_RUNNING;
        record(name, e.state, e.until);
        e.until = 0;
        changed = true;
    }
    return e;
}

struct Manager : plat::KernelObject {};
struct Service : plat::KernelObject {
    std::u16string name;
    DWORD access;
};

void fill(LPSERVICE_STATUS status, const Entry& e) {
    if (!status) return;
    *status = SERVICE_STATUS{};
    status->dwServiceType = SERVICE_WIN32_SHARE_PROCESS;
    status->dwCurrentState = e.state;
    status->dwControlsAccepted = e.state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
    const int64_t now = plat::currentClock().wallFileTime();
    status->dwWaitHint = e.until > now ? DWORD((e.until - now) / 10000) : 0;
}

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

std::shared_ptr<Service> serviceOf(SC_HANDLE handle) {
    auto service = plat::lookupHandleAs<Service>(reinterpret_cast<HANDLE>(handle));
    if (!service) SetLastError(ERROR_INVALID_HANDLE);
    return service;
}

}  // namespace

namespace plat {

std::vector<ServiceStateChange> serviceHistory() {
    Locked lock;
    std::vector<ServiceStateChange> out;
    std::ifstream in(historyFile());
    std::string name;
    DWORD state = 0;
    int64_t at = 0;
    while (in >> name >> state >> at) out.push_back({plat::fromUtf8(name), state, at});
    return out;
}

bool serviceRunning(std::u16string_view service) {
    const char16_t* known = knownService(service);
    if (!known) return false;
    std::error_code ec;
    if (!std::filesystem::exists(stateFile(), ec)) return true;  // never stopped on this machine
    Locked lock;
    auto states = readStates();
    bool changed = false;
    const Entry e = current(states, known, changed);
    if (changed) writeStates(states);
    return e.state == SERVICE_RUNNING;
}

DWORD serviceStopMs() { return envMs("M714E_SERVICE_STOP_MS"); }
DWORD serviceStartMs() { return envMs("M714E_SERVICE_START_MS"); }

}  // namespace plat

extern "C" WINBASEAPI SC_HANDLE WINAPI OpenSCManagerW(LPCWSTR lpMachineName, LPCWSTR lpDatabaseName, DWORD) {
    // Only this machine's own active database is there.
    if (lpMachineName && *lpMachineName) {
        std::u16string machine(lpMachineName);
        while (!machine.empty() && machine[0] == u'\\') machine.erase(0, 1);
        if (folded(machine) != folded(plat::hostComputerName())) {
            SetLastError(RPC_S_SERVER_UNAVAILABLE);
            return nullptr;
        }
    }
    if (lpDatabaseName && *lpDatabaseName && folded(lpDatabaseName) != folded(u"ServicesActive")) {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    return reinterpret_cast<SC_HANDLE>(plat::registerHandle(std::make_shared<Manager>()));
}

extern "C" WINBASEAPI SC_HANDLE WINAPI OpenServiceW(SC_HANDLE hSCManager, LPCWSTR lpServiceName, DWORD dwDesiredAccess) {
    if (!plat::lookupHandleAs<Manager>(reinterpret_cast<HANDLE>(hSCManager))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!lpServiceName) {
        SetLastError(ERROR_INVALID_ADDRESS);
        return nullptr;
    }
    const char16_t* known = knownService(lpServiceName);
    if (!known) {
        SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
        return nullptr;
    }
    auto service = std::make_shared<Service>();
    service->name = known;
    service->access = dwDesiredAccess;
    return reinterpret_cast<SC_HANDLE>(plat::registerHandle(service));
}

extern "C" WINBASEAPI BOOL WINAPI CloseServiceHandle(SC_HANDLE hSCObject) {
    const auto object = plat::lookupHandle(reinterpret_cast<HANDLE>(hSCObject));
    if (!std::dynamic_pointer_cast<Manager>(object) && !std::dynamic_pointer_cast<Service>(object))
        return fail(ERROR_INVALID_HANDLE);
    plat::unregisterHandle(reinterpret_cast<HANDLE>(hSCObject));
    return TRUE;
}

extern "C" WINBASEAPI BOOL WINAPI QueryServiceStatus(SC_HANDLE hService, LPSERVICE_STATUS lpServiceStatus) {
    auto service = serviceOf(hService);
    if (!service) return FALSE;
    if (!lpServiceStatus) return fail(ERROR_INVALID_ADDRESS);
    if (!(service->access & SERVICE_QUERY_STATUS)) return fail(ERROR_ACCESS_DENIED);
    Locked lock;
    auto states = readStates();
    bool changed = false;
    const Entry e = current(states, service->name, changed);
    if (changed) writeStates(states);
    fill(lpServiceStatus, e);
    return TRUE;
}

extern "C" WINBASEAPI BOOL WINAPI ControlService(SC_HANDLE hService, DWORD dwControl, LPSERVICE_STATUS lpServiceStatus) {
    auto service = serviceOf(hService);
    if (!service) return FALSE;
    const DWORD needs = dwControl == SERVICE_CONTROL_STOP ? SERVICE_STOP : dwControl == SERVICE_CONTROL_INTERROGATE
                                                                              ? SERVICE_INTERROGATE
                                                                              : SERVICE_PAUSE_CONTINUE;
    if (!(service->access & needs)) return fail(ERROR_ACCESS_DENIED);
    if (dwControl != SERVICE_CONTROL_STOP && dwControl != SERVICE_CONTROL_INTERROGATE)
        return fail(ERROR_INVALID_SERVICE_CONTROL);
    if (!plat::hostUserIsAdministrator()) return fail(ERROR_ACCESS_DENIED);
    Locked lock;
    auto states = readStates();
    bool changed = false;
    Entry e = current(states, service->name, changed);
    if (dwControl == SERVICE_CONTROL_INTERROGATE || e.state != SERVICE_RUNNING) {
        if (changed) writeStates(states);
        fill(lpServiceStatus, e);
        if (dwControl == SERVICE_CONTROL_INTERROGATE && e.state != SERVICE_STOPPED) return TRUE;
        return fail(e.state == SERVICE_STOPPED ? DWORD(ERROR_SERVICE_NOT_ACTIVE) : DWORD(ERROR_SERVICE_CANNOT_ACCEPT_CTRL));
    }
    const int64_t now = plat::currentClock().wallFileTime();
    e.state = SERVICE_STOP_PENDING;
    e.until = now + int64_t(plat::serviceStopMs()) * 10000;
    states[service->name] = e;
    record(service->name, e.state, now);
    writeStates(states);
    fill(lpServiceStatus, e);
    return TRUE;
}

extern "C" WINBASEAPI BOOL WINAPI StartServiceW(SC_HANDLE hService, DWORD, LPCWSTR*) {
    auto service = serviceOf(hService);
    if (!service) return FALSE;
    if (!(service->access & SERVICE_START) || !plat::hostUserIsAdministrator()) return fail(ERROR_ACCESS_DENIED);
    Locked lock;
    auto states = readStates();
    bool changed = false;
    Entry e = current(states, service->name, changed);
    if (e.state != SERVICE_STOPPED) {
        if (changed) writeStates(states);
        return fail(e.state == SERVICE_STOP_PENDING ? DWORD(ERROR_SERVICE_CANNOT_ACCEPT_CTRL) : DWORD(ERROR_SERVICE_ALREADY_RUNNING));
    }
    const int64_t now = plat::currentClock().wallFileTime();
    e.state = SERVICE_START_PENDING;
    e.until = now + int64_t(plat::serviceStartMs()) * 10000;
    states[service->name] = e;
    record(service->name, e.state, now);
    writeStates(states);
    return TRUE;
}
