// devconfig's bindings of devoptions and the port-address resolver.
#include "adc_library.h"

#include <cstring>

namespace adc {

namespace {

// One lock for every device of the process, so that no two calls meet inside the resolver
// and the resolver is not freed while one of its calls or threads runs.
CRITICAL_SECTION g_resolverLock;
LONG g_resolverUsers = 0;

struct ResolverLock {
    ResolverLock() { EnterCriticalSection(&g_resolverLock); }
    ~ResolverLock() { LeaveCriticalSection(&g_resolverLock); }
    ResolverLock(const ResolverLock&) = delete;
    ResolverLock& operator=(const ResolverLock&) = delete;
};

}  // namespace

bool libraryPath(const char* folder, const char* name, char (&path)[kMaxPath + 1]) {
    path[0] = '\0';
    if (!name) return false;
    const size_t n = std::strlen(name);
    if (n >= 2 && name[1] == ':') {
        // A longer path would name another file once cut.
        if (n > size_t(kMaxPath)) return false;
        std::memcpy(path, name, n + 1);
        return true;
    }
    const size_t d = std::strlen(folder);
    if (d + n + 1 > size_t(kMaxPath)) return false;
    std::memcpy(path, folder, d);
    std::memcpy(path + d, name, n + 1);
    return true;
}

AdcLibrary::AdcLibrary(const char* name) {
    if (!libraryPath(module().folder, name, path_)) path_[0] = '\0';
}

AdcLibrary::~AdcLibrary() {
    if (module_) FreeLibrary(module_);
}

bool AdcLibrary::load() {
    if (module_) return true;
    if (!path_[0]) return false;
    // Libraries beside the loaded one are found before those beside devconfig.
    module_ = LoadLibraryExA(path_, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    clearBindings();
    return module_ != nullptr;
}

void AdcLibrary::unload() {
    if (!module_) return;
    clearBindings();
    FreeLibrary(module_);
    module_ = nullptr;
}

// --- devoptions ---

OptionLibrary::~OptionLibrary() { unload(); }

void OptionLibrary::clearBindings() { fn_ = {}; }

// Each call loads devoptions when needed and binds the name on first use; a missing library or
// name gives the answer devconfig stands in with, and the pointer is looked up again next time.
#define ADC_BOUND(field, name) (load() ? bind(fn_.field, name) : nullptr)

LONG OptionLibrary::init(PswHandle* handle) {
    auto f = ADC_BOUND(init, "PSWInit");
    return kept(f ? f(handle) : -1);
}
void OptionLibrary::unInit(PswHandle handle) {
    if (auto f = ADC_BOUND(unInit, "PSWUnInit")) f(handle);
}
LONG OptionLibrary::findDeviceSNMP(PswHandle h, const char* address, LONG protocol, DWORD timeout, DWORD retries,
                                   LONG* count) {
    auto f = ADC_BOUND(findDeviceSNMP, "PSWFindDeviceSNMP");
    return kept(f ? f(h, address, protocol, timeout, retries, count) : -1);
}
LONG OptionLibrary::findAddFilter(PswHandle h, const char* prefix) {
    auto f = ADC_BOUND(findAddFilter, "PSWFindAddFilter");
    return kept(f ? f(h, prefix) : -1);
}
void OptionLibrary::findClearFilter(PswHandle h) {
    if (auto f = ADC_BOUND(findClearFilter, "PSWFindClearFilter")) f(h);
}
SHORT OptionLibrary::getDeviceNext(PswHandle h, char* address, char* modelName, BYTE* flag, char* sysObjectID) {
    auto f = ADC_BOUND(getDeviceNext, "PSWGetDeviceNext");
    return f ? f(h, address, modelName, flag, sysObjectID) : 0;
}
LONG OptionLibrary::initDevice(PswHandle h, const char* address, LONG protocol, DWORD timeout, DWORD retries) {
    auto f = ADC_BOUND(initDevice, "PSWInitDevice");
    return kept(f ? f(h, address, protocol, timeout, retries) : -1);
}
SHORT OptionLibrary::isSupportedOID(PswHandle h, const char* prefix) {
    if (!load()) return 0;
    // A devoptions without the check accepts every printer.
    auto f = bind(fn_.isSupportedOID, "PSWIsSupportedOID");
    return f ? f(h, prefix) : 1;
}
LONG OptionLibrary::refreshOptions(PswHandle h) {
    auto f = ADC_BOUND(refreshOptions, "PSWRefreshOptions");
    return kept(f ? f(h) : -1);
}
LONG OptionLibrary::getBoolean(PswHandle h, const char* name, SHORT index, SHORT* value) {
    auto f = ADC_BOUND(getBoolean, "PSWGetOptionValueBoolean");
    return kept(f ? f(h, name, index, value) : -1);
}
LONG OptionLibrary::getInteger(PswHandle h, const char* name, SHORT index, LONG* value) {
    auto f = ADC_BOUND(getInteger, "PSWGetOptionValueInteger");
    return kept(f ? f(h, name, index, value) : -1);
}
LONG OptionLibrary::getUInteger(PswHandle h, const char* name, SHORT index, DWORD* value) {
    auto f = ADC_BOUND(getUInteger, "PSWGetOptionValueUInteger");
    return kept(f ? f(h, name, index, value) : -1);
}
LONG OptionLibrary::getString(PswHandle h, const char* name, SHORT index, char* text) {
    auto f = ADC_BOUND(getString, "PSWGetOptionValueString");
    return kept(f ? f(h, name, index, text) : -1);
}
SHORT OptionLibrary::transportAvailable(LONG protocol) {
    auto f = ADC_BOUND(transportAvailable, "PSWTransportAvailable");
    return f ? f(protocol) : 0;
}
LONG OptionLibrary::commandString(PswHandle h, const char* command, const char* text) {
    auto f = ADC_BOUND(commandString, "PSWCommandString");
    return f ? f(h, command, text) : -1;
}

#undef ADC_BOUND

// --- the port-address resolver ---

PortResolverLibrary::PortResolverLibrary(const char* name) : AdcLibrary(name) {
    if (InterlockedIncrement(&g_resolverUsers) == 1) InitializeCriticalSection(&g_resolverLock);
    load();
}

PortResolverLibrary::~PortResolverLibrary() {
    unload();
    if (InterlockedDecrement(&g_resolverUsers) == 0) DeleteCriticalSection(&g_resolverLock);
}

void PortResolverLibrary::unload() {
    if (!module_) return;
    {
        ResolverLock lock;
        wait_ = nullptr;
        if (WaitFn wait = bind(wait_, "WaitForRunningThreads")) wait();
    }
    clearBindings();
    FreeLibrary(module_);
    module_ = nullptr;
}

void PortResolverLibrary::clearBindings() {
    ResolverLock lock;
    address_ = ipAddress_ = nullptr;
    wait_ = nullptr;
}

int PortResolverLibrary::call(AddressFn PortResolverLibrary::*slot, const char* name, const char* port,
                              char* address) {
    if (!load()) return -1;
    AddressFn f = bind(this->*slot, name);
    if (!f) return -1;
    char answer[kResolverAnswerBytes] = {};
    int result;
    {
        ResolverLock lock;
        result = f(port, answer);
    }
    // The answer is read only within its 48 bytes: one without its terminator there is no address.
    const void* end = std::memchr(answer, '\0', sizeof answer);
    if (!end) return -1;
    std::memcpy(address, answer, size_t(static_cast<const char*>(end) - answer) + 1);
    return result;
}

bool PortResolverLibrary::addressFromPort(const char* port, char* address, LONG* protocol) {
    switch (call(&PortResolverLibrary::address_, "GetAddressFromPort", port, address)) {
    case 0: *protocol = kProtocolTcpIp; return true;
    case 1: *protocol = kProtocolIpx; return true;
    case 2: *protocol = 4; return true;
    case 3: *protocol = 3; return true;
    default: return false;
    }
}

bool PortResolverLibrary::ipAddressFromPort(const char* port, char* address) {
    const int r = call(&PortResolverLibrary::ipAddress_, "GetIPAddressFromPort", port, address);
    return r >= 0 && r <= 3;
}

LONG resolverLockUsers() { return g_resolverUsers; }

}  // namespace adc
