// devconfig's two run-time bindings: devoptions (loaded on first use, each PSW* function bound
// by name on its first call) and the port-address resolver (loaded with the device, every call
// inside one process-wide lock). A library or function that is missing answers what devconfig
// gives itself in its place.
#pragma once

#include "adc_module.h"
#include "devoptions.h"

namespace adc {

// The path a library name stands for: the name itself when it carries a drive letter
// ("C:..."), else the name in devconfig's folder; false (path empty) when that exceeds 259
// characters, or for a null name.
[[nodiscard]] bool libraryPath(const char* folder, const char* name, char (&path)[kMaxPath + 1]);

class AdcLibrary {
public:
    explicit AdcLibrary(const char* name);
    virtual ~AdcLibrary();
    // Loads the library when it is not loaded; whether it is loaded now.
    virtual bool load();
    virtual void unload();
    // Forgets every bound function: after each load and before each unload.
    virtual void clearBindings() = 0;

    const char* path() const { return path_; }
    bool loaded() const { return module_ != nullptr; }

protected:
    // The function by name, cached in `slot`; null when the library or the name is missing.
    template <class F> F bind(F& slot, const char* name) {
        // Through void (*)(), the type a function pointer is cast by to become another's.
        if (!slot && module_) slot = reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module_, name)));
        return slot;
    }
    HMODULE module_ = nullptr;

private:
    char path_[kMaxPath + 1] = {};
};

class OptionLibrary final : public AdcLibrary {
public:
    using AdcLibrary::AdcLibrary;
    ~OptionLibrary() override;
    void clearBindings() override;

    LONG init(PswHandle* handle);
    void unInit(PswHandle handle);
    LONG findDeviceSNMP(PswHandle h, const char* address, LONG protocol, DWORD timeout, DWORD retries, LONG* count);
    LONG findAddFilter(PswHandle h, const char* prefix);
    void findClearFilter(PswHandle h);
    SHORT getDeviceNext(PswHandle h, char* address, char* modelName, BYTE* flag, char* sysObjectID);
    LONG initDevice(PswHandle h, const char* address, LONG protocol, DWORD timeout, DWORD retries);
    SHORT isSupportedOID(PswHandle h, const char* prefix);
    LONG refreshOptions(PswHandle h);
    LONG getBoolean(PswHandle h, const char* name, SHORT index, SHORT* value);
    LONG getInteger(PswHandle h, const char* name, SHORT index, LONG* value);
    LONG getUInteger(PswHandle h, const char* name, SHORT index, DWORD* value);
    LONG getString(PswHandle h, const char* name, SHORT index, char* text);
    SHORT transportAvailable(LONG protocol);
    LONG commandString(PswHandle h, const char* command, const char* text);

    // The result of the last devoptions call that reports a status.
    LONG lastResult() const { return lastResult_; }

private:
    LONG kept(LONG result) { return lastResult_ = result; }
    LONG lastResult_ = 0;
    struct {
        decltype(&PSWInit) init;
        decltype(&PSWUnInit) unInit;
        decltype(&PSWFindDeviceSNMP) findDeviceSNMP;
        decltype(&PSWFindAddFilter) findAddFilter;
        decltype(&PSWFindClearFilter) findClearFilter;
        decltype(&PSWGetDeviceNext) getDeviceNext;
        decltype(&PSWInitDevice) initDevice;
        decltype(&PSWIsSupportedOID) isSupportedOID;
        decltype(&PSWRefreshOptions) refreshOptions;
        decltype(&PSWGetOptionValueBoolean) getBoolean;
        decltype(&PSWGetOptionValueInteger) getInteger;
        decltype(&PSWGetOptionValueUInteger) getUInteger;
        decltype(&PSWGetOptionValueString) getString;
        decltype(&PSWTransportAvailable) transportAvailable;
        decltype(&PSWCommandString) commandString;
    } fn_ = {};
};

// What the resolver's answer stands for as devconfig uses it.
constexpr LONG kProtocolTcpIp = 1;
constexpr LONG kProtocolIpx = 2;
constexpr size_t kResolverAnswerBytes = 48;

class PortResolverLibrary final : public AdcLibrary {
public:
    // Joins the process-wide resolver lock (creating it for the first user).
    explicit PortResolverLibrary(const char* name);
    // Waits for the resolver's threads, unloads it, and leaves the lock (deleting it with the last user).
    ~PortResolverLibrary() override;
    void unload() override;
    void clearBindings() override;

    // The address behind a printer port and its protocol (1 TCP/IP, 2 IPX, 3 and 4 kinds that
    // devoptions refuses); false for no address. `address` holds 48 bytes.
    bool addressFromPort(const char* port, char* address, LONG* protocol);
    // The same for TCP/IP only.
    bool ipAddressFromPort(const char* port, char* address);

private:
    using AddressFn = int (*)(const char*, char*);
    using WaitFn = void (*)();
    int call(AddressFn PortResolverLibrary::*slot, const char* name, const char* port, char* address);
    AddressFn address_ = nullptr;
    AddressFn ipAddress_ = nullptr;
    WaitFn wait_ = nullptr;
};

// Users of the resolver lock now: a test's view of the lock's life.
LONG resolverLockUsers();

}  // namespace adc
